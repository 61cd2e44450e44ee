// List entries travel in the arguments and results of the typed lists (lists/lists.h), never
// through the shared records: no file of src/ names a current-entry field of a list. The
// names are the fields the records once had; a file that brings one back fails here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "file:line: name" for every line under root that names one of the fields as a word.
std::vector<std::string> current_entry_fields(const fs::path& root) {
    static const std::regex field(
        R"(\b(current_file|current_icon|swap_folder|dir_entry_name|dir_entry_flag)\b)");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (std::regex_search(line, m, field))
                found.push_back(entry.path().lexically_relative(root).generic_string() + ":" +
                                std::to_string(number) + ": " + m[1].str());
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

} // namespace

TEST(ListEntries, NoSourceNamesACurrentEntryField) {
    const auto found = current_entry_fields(fs::path(GLYPHER_SOURCE_DIR) / "src");
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(ListEntries, TheCheckFindsTheFieldsAsWords) {
    struct Case {
        const char* text;
        bool reported;
    } cases[] = {
        {"    FileEntry current_file;\n", true},
        {"x = strs.current_icon;\n", true},
        {"SWAP_IO(folder_list, 2, 1, s); p = strs.swap_folder.trim();\n", true},
        {"nums.dir_entry_flag = 1;\n", true},
        {"Text<12> dir_entry_name;\n", true},
        {"const Read<FileEntry> got = FileList::read(n);\n", false},
        {"int16 current_file_count; bool my_current_icon;\n", false},
    };
    const fs::path root =
        fs::temp_directory_path() / ("glypher-entries-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "geos");
        std::ofstream(root / "geos/some.cpp") << c.text;
        EXPECT_EQ(!current_entry_fields(root).empty(), c.reported) << c.text;
    }
    fs::remove_all(root);
}
