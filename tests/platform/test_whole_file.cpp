// Files written whole together (whole_file::Batch): nothing in place before the commit, all of it
// after, and no temporary file left behind either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "support/temp_drive.h"

namespace fs = std::filesystem;
using plat::whole_file::Batch;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// The names in the folder, sorted.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(WholeFileBatch, TheTargetsChangeOnlyAtTheCommitAndAllTogether) {
    test_support::TempDir dir;
    const fs::path d = dir.path;
    std::ofstream(d / "b.png") << "old";
    std::string error;
    {
        Batch batch;
        ASSERT_TRUE(batch.add((d / "a.png").string(), bytes("first"), error)) << error;
        ASSERT_TRUE(batch.add((d / "b.png").string(), bytes("second"), error)) << error;
        // A folder that is not there: that file fails, the others go on.
        EXPECT_FALSE(batch.add((d / "missing" / "c.png").string(), bytes("x"), error));
        EXPECT_NE(error.find("missing/c.png"), std::string::npos) << error;
        EXPECT_EQ(read(d / "b.png"), "old");
        EXPECT_FALSE(fs::exists(d / "a.png"));
        EXPECT_EQ(names(d).size(), 3u); // b.png and two temporary files
        ASSERT_TRUE(batch.commit(error)) << error;
    }
    EXPECT_EQ(names(d), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(read(d / "a.png"), "first");
    EXPECT_EQ(read(d / "b.png"), "second");
}

TEST(WholeFileBatch, ABatchDroppedWithoutItsCommitLeavesNothing) {
    test_support::TempDir dir;
    const fs::path d = dir.path;
    std::ofstream(d / "keep.png") << "old";
    std::string error;
    {
        Batch batch;
        ASSERT_TRUE(batch.add((d / "keep.png").string(), bytes("new"), error)) << error;
        ASSERT_TRUE(batch.add((d / "index.html").string(), bytes("page"), error)) << error;
    }
    EXPECT_EQ(names(d), std::vector<std::string>{"keep.png"});
    EXPECT_EQ(read(d / "keep.png"), "old");
}
