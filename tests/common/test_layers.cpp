// The layers link one way: every #include "<folder>/..." in src/ and tests/ names a layer that
// the including file's own layer stands on. A folder that is not in the table is reported too, so
// a new layer gets its place here before its first file lands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each layer and the layers it may include: those it links, directly or through another.
const std::map<std::string, std::set<std::string>> stands_on = {
    {"common", {}},
    {"platform", {"common"}},
    {"ui", {"common", "platform"}},
    {"lists", {"common", "platform", "ui"}},
    {"settings", {"common", "platform", "ui"}},
    {"geos", {"common", "platform", "ui", "lists"}},
    {"tokens", {"common", "platform", "ui", "lists", "geos"}},
    {"shell", {"common", "platform", "ui", "lists", "settings", "geos", "tokens"}},
};

// The header named by an #include "..." line, or "" for any other line.
std::string quoted_include(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const std::size_t end = line.find('"', i + 1);
    return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

// "file:line: what" for every include under root that reaches above the file's layer or outside
// the layers. The file's layer is its first folder below root; `aliases` gives folders that
// belong to a layer under another name.
std::vector<std::string> upward_includes(const fs::path& root,
                                         const std::map<std::string, std::string>& aliases = {}) {
    auto layer_of = [&](const std::string& folder) {
        auto a = aliases.find(folder);
        return a == aliases.end() ? folder : a->second;
    };
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = entry.path().lexically_relative(root);
        const std::string ext = relative.extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string where = relative.generic_string();
        if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) {
            found.push_back(where + ": a file outside the layer folders");
            continue;
        }
        const std::string layer = layer_of(relative.begin()->string());
        const auto allowed = stands_on.find(layer);
        if (allowed == stands_on.end()) {
            found.push_back(where + ": folder \"" + layer + "\" is no layer");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string header = quoted_include(line);
            const std::size_t slash = header.find('/');
            if (slash == std::string::npos) continue; // beside the file itself
            const std::string target = layer_of(header.substr(0, slash));
            if (target == layer || allowed->second.count(target)) continue;
            found.push_back(where + ":" + std::to_string(number) + ": " + layer + " includes " +
                            header + (stands_on.count(target) ? " from a higher layer"
                                                              : ", which is in no layer"));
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

TEST(Layers, EveryIncludeInTheSourcesPointsDown) {
    const fs::path project = GLYPHER_SOURCE_DIR;
    const auto found = upward_includes(project / "src");
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(Layers, EveryTestIncludesOnlyWhatItsLayerLinks) {
    // The shared test helpers stand on the platform layer.
    const fs::path project = GLYPHER_SOURCE_DIR;
    const auto found = upward_includes(project / "tests", {{"support", "platform"}});
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(Layers, TheCheckFindsWhatPointsUp) {
    struct Case {
        const char* file;
        const char* text;
        bool reported;
    } cases[] = {
        {"ui/down.cpp", "#include \"platform/platform.h\"\n#include \"common/status.h\"\n", false},
        {"ui/beside.cpp", "#include \"beside.h\"\n#include <geos/not_ours.h>\n", false},
        {"ui/up.cpp", "#include <string>\n  #  include \"geos/listbox.h\" // a comment\n", true},
        {"lists/sibling.h", "#include \"settings/settings.h\"\n", true},
        {"settings/sibling.cpp", "#include \"lists/swap.h\"\n", true},
        {"geos/down.cpp", "#include \"lists/swap.h\"\n#include \"ui/optdlg.h\"\n", false},
        {"geos/sideways.cpp", "#include \"settings/settings.h\"\n", true},
        {"tokens/unknown.cpp", "#include \"extras/thing.h\"\n", true},
        {"extras/new.cpp", "#include \"common/status.h\"\n", true},
        {"common/loose.txt", "#include \"shell/program.h\"\n", false},
    };
    const fs::path root =
        fs::temp_directory_path() / ("glypher-layers-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories((root / c.file).parent_path());
        std::ofstream(root / c.file) << c.text;
        const auto found = upward_includes(root);
        EXPECT_EQ(!found.empty(), c.reported) << c.file << "\n" << joined(found);
    }
    fs::remove_all(root);
}
