// Benchmark of the icon pictures: decoding every picture of the real token databases, and
// exporting them as PNG files, against a bare C program doing the same I/O (reading the file
// and touching each byte once; writing, flushing and renaming files of the same sizes). The
// figures are printed; the test checks only what the work produced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/real_tdb.h"
#include "tokens/export.h"
#include "tokens/pictures.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

std::string db_path(const char* name) {
    return test_support::real_tdb_folder() + "/" + name + "/TOKEN_DA.000";
}

// The bare C side of the decoding: read the file, touch every byte.
unsigned bare_read(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    static unsigned char buffer[1 << 20];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += buffer[i];
    return sum;
}

// The bare C side of the export: the same number of files of the same sizes, each written,
// flushed and renamed into place.
void bare_write(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string bytes(static_cast<std::size_t>(e.file_size()), 'x');
        const std::string name = (to / e.path().filename()).string();
        std::FILE* f = std::fopen((name + ".part").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        std::rename((name + ".part").c_str(), name.c_str());
    }
}

} // namespace

TEST(PicturesBenchmark, DecodingAndExportAgainstBareC) {
    SKIP_WITHOUT_REAL_TDB();
    constexpr int rounds = 20;
    for (const char* name : {"misc", "windemo"}) {
        const std::string path = db_path(name);
        // Decoding: read the file through the DOS-independent reader, decode every picture of
        // every live entry.
        auto start = clock_type::now();
        std::size_t pictures = 0;
        for (int r = 0; r < rounds; ++r) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            std::vector<std::uint8_t> bytes(1 << 20);
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
            std::fclose(f);
            TdbStructure s;
            ASSERT_EQ(read_tdb_structure(bytes, s), TdbStructError::none);
            pictures = 0;
            for (const TdbLiveEntry& e : s.entries) pictures += entry_pictures(bytes, s, e).size();
        }
        const double decode = seconds_since(start) / rounds;
        // The icon list's pictures: chosen from the headers, and each decoded when shown (all
        // of them here, as scrolling through the whole list does).
        std::vector<std::uint8_t> file_bytes;
        {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            file_bytes.resize(1 << 20);
            file_bytes.resize(std::fread(file_bytes.data(), 1, file_bytes.size(), f));
            std::fclose(f);
        }
        double choose = 0, show = 0;
        for (int r = 0; r < rounds; ++r) {
            clear_pictures();
            start = clock_type::now();
            ASSERT_GT(keep_file_pictures(file_bytes), 0);
            choose += seconds_since(start);
            start = clock_type::now();
            std::vector<IconId> ids;
            for (const auto& [key, kept] : icon_pictures.by_id) {
                IconId id{};
                for (int i = 0; i < 4; ++i) id.token[i] = static_cast<char>(key >> (8 * i));
                id.manufacturer = static_cast<int16>(key >> 32);
                ids.push_back(id);
            }
            for (const IconId& id : ids) ASSERT_NE(find_picture(id), nullptr);
            show += seconds_since(start);
        }
        clear_pictures();
        std::printf("[ bench ] %s: choosing the shown pictures %.3f ms, decoding them all when "
                    "shown %.3f ms\n",
                    name, choose / rounds * 1e3, show / rounds * 1e3);
        start = clock_type::now();
        unsigned sum = 0;
        for (int r = 0; r < rounds; ++r) sum += bare_read(path);
        const double bare = seconds_since(start) / rounds;
        EXPECT_GT(sum, 0u);
        EXPECT_GT(pictures, 0u);
        std::printf("[ bench ] %s: decoding %zu pictures %.2f ms, bare C read %.3f ms (%.0fx)\n",
                    name, pictures, decode * 1e3, bare * 1e3, decode / bare);

        // Export.
        char tmpl[] = "/tmp/glypher-bench-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const fs::path dir = tmpl;
        std::vector<ExportSource> sources(1);
        sources[0].name = path;
        {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            sources[0].bytes.resize(1 << 20);
            sources[0].bytes.resize(std::fread(sources[0].bytes.data(), 1, 1 << 20, f));
            std::fclose(f);
        }
        std::FILE* devnull = std::fopen("/dev/null", "w");
        start = clock_type::now();
        ASSERT_EQ(export_icons(sources, (dir / "ours").string(), devnull, devnull), 0);
        const double ours = seconds_since(start);
        std::fclose(devnull);
        start = clock_type::now();
        bare_write(dir / "ours", dir / "bare");
        const double bare_export = seconds_since(start);
        std::printf("[ bench ] %s: export %.0f ms, bare C writing the same files %.0f ms (%.2fx)\n",
                    name, ours * 1e3, bare_export * 1e3, ours / bare_export);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}
