// Test support: the real token databases kept beside the project (../shared/data/geos/).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

// The folder of the real databases, "" when it is absent: ../shared/data/geos beside the
// project, or one level further up for a git worktree in a folder of worktrees.
inline std::string real_tdb_folder() {
    for (const char* up : {"/../shared/data/geos", "/../../shared/data/geos"}) {
        const std::string dir = std::string(GLYPHER_SOURCE_DIR) + up;
        std::ifstream probe(dir + "/misc/TOKEN_DA.000", std::ios::binary);
        if (probe) return dir;
    }
    return {};
}

// The bytes of <folder>/<name>/TOKEN_DA.000 ("misc", "windemo"); empty when absent.
inline std::vector<std::uint8_t> read_real_tdb(const std::string& name) {
    const std::string dir = real_tdb_folder();
    if (dir.empty()) return {};
    std::ifstream in(dir + "/" + name + "/TOKEN_DA.000", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace test_support

#define SKIP_WITHOUT_REAL_TDB()                                                                \
    do {                                                                                       \
        if (test_support::real_tdb_folder().empty())                                           \
            GTEST_SKIP() << "the real token databases (../shared/data/geos/) are absent";      \
    } while (0)
