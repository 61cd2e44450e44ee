// What the pictures of a token database may cost: the shown picture chosen from the bitmaps'
// headers as from the decoded pictures, decoded only when looked up, the store's budget, and
// hostile databases read and exported in a child process with bounded memory and time.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/hostile_tdb.h"
#include "support/real_tdb.h"
#include "support/temp_drive.h"
#include "tokens/export.h"
#include "tokens/pictures.h"

using namespace test_support;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

// The most memory a child may use. AddressSanitizer reserves terabytes of address space and
// keeps freed memory in quarantine: there only the peak is checked, with room for the quarantine.
constexpr long memory_limit_mb = 256;
constexpr long sanitized_peak_mb = 1024;

struct ChildRun {
    bool finished = false; // within the time bound
    int exit_code = -1;
    long peak_mb = 0;
};

// Runs `work` in a child process with at most memory_limit_mb of address space; the child's
// exit code is what work returns. A child still running after `seconds` is killed.
ChildRun in_child(const std::function<int()>& work, int seconds = 60) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!address_sanitizer) {
            const rlim_t bytes = static_cast<rlim_t>(memory_limit_mb) << 20;
            rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        int code = 3;
        try {
            code = work();
        } catch (...) {
            code = 4;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ChildRun run;
    if (pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.finished = true;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_mb = usage.ru_maxrss / 1024;
    return run;
}

void expect_bounded(const ChildRun& run, const std::string& what) {
    EXPECT_TRUE(run.finished) << what << ": still running after the time bound";
    EXPECT_EQ(run.exit_code, 0) << what;
    EXPECT_LT(run.peak_mb, address_sanitizer ? sanitized_peak_mb : memory_limit_mb) << what;
}

Bytes moniker_of(const Bytes& bitmap) {
    return bitmap_moniker(bitmap);
}

// A simple bitmap with its rows as given.
Bytes plain_bitmap(int w, int h, std::uint8_t type, const Bytes& rows) {
    Bytes b;
    put16(b, 0, static_cast<unsigned>(w));
    put16(b, 2, static_cast<unsigned>(h));
    b.push_back(0);
    b.push_back(type);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

bool same_pixels(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.color == b.color && a.rgba == b.rgba;
}

// The picture choose_picture takes of every decoded picture of the entry (what the windows
// showed when every moniker was decoded), against the one chosen from the headers.
void expect_same_choice(const Bytes& file, const TdbStructure& s, PictureReader& reader,
                        const TdbLiveEntry& e) {
    const std::vector<Picture> all = entry_pictures(file, s, e);
    const int k = choose_picture(all);
    PictureChoice c;
    const bool chosen = reader.choose(e, c);
    ASSERT_EQ(chosen, k >= 0);
    if (!chosen) return;
    Picture p;
    std::size_t decoded = 0;
    ASSERT_TRUE(reader.decode(c, p, decoded));
    EXPECT_TRUE(same_pixels(p, all[static_cast<std::size_t>(k)]))
        << p.width << "x" << p.height << (p.color ? " colour" : " mono");
}

} // namespace

TEST(PictureChoice, FromTheHeadersAsFromEveryDecodedPicture) {
    // Entry 1: the best by its header (48 x 30 colour) has rows cut short, so the next best
    // reads (the larger colour one, not the first); a second reference to it changes nothing.
    // Entry 2: monochrome ones only, two of equal size: the first. Entry 3: only a picture
    // larger than any icon and a text moniker: none.
    TokenDb db({{"BEST", 1}, {"MONO", 2}, {"HUGE", 3}});
    const auto g = db.group;
    const auto cut = db.vm.add_item(g, moniker_of(plain_bitmap(48, 30, 0x01, Bytes(100, 0x11))));
    const auto small = db.vm.add_item(g, moniker_of(plain_bitmap(2, 1, 0x01, {0x12})));
    const auto large = db.vm.add_item(g, moniker_of(plain_bitmap(4, 2, 0x01, {1, 2, 3, 4})));
    const auto mono_a = db.vm.add_item(g, moniker_of(plain_bitmap(8, 2, 0x00, {0xF0, 0x0F})));
    const auto mono_b = db.vm.add_item(g, moniker_of(plain_bitmap(8, 2, 0x00, {0xAA, 0x55})));
    const auto text = db.vm.add_item(g, {0x01, 5, 0, 1, 0, 'A', 'r', 'i', 'a', 'l'});
    const ItemRef huge = own_item(db, moniker_of(packed_bitmap(512, 512, 0)));
    auto list = [&](std::vector<std::pair<std::uint16_t, std::uint16_t>> items) {
        Bytes b;
        for (auto [group, item] : items) {
            const std::size_t at = b.size();
            put16(b, at, 0);
            put16(b, at + 2, group);
            put16(b, at + 4, item);
        }
        return ItemRef{g, db.vm.add_item(g, b)};
    };
    set_list(db, 1, list({{g, small}, {g, cut}, {g, large}, {g, small}, {g, large}}));
    set_list(db, 2, list({{g, mono_a}, {g, mono_b}}));
    set_list(db, 3, list({{huge.group, huge.item}, {g, text}}));
    const Bytes file = db.build();
    TdbStructure s;
    ASSERT_EQ(read_tdb_structure(file, s), TdbStructError::none);
    PictureReader reader(file, s);
    for (const TdbLiveEntry& e : s.entries) {
        SCOPED_TRACE(std::string(e.id.token, 4));
        expect_same_choice(file, s, reader, e);
    }
    PictureChoice c;
    ASSERT_TRUE(reader.choose(s.entries[0], c));
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(reader.counts().too_large, 1);
    EXPECT_EQ(reader.counts().cut_short, 0);
    // The export's pictures of entry 1: each item once, in list order, the cut one left out.
    const std::vector<PictureChoice> all = reader.pictures(s.entries[0]);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].width, 2);
    EXPECT_EQ(all[1].width, 4);
}

TEST(PictureChoice, TheRealDatabasesShowWhatEveryDecodedPictureShowed) {
    SKIP_WITHOUT_REAL_TDB();
    for (const char* name : {"misc", "windemo"}) {
        SCOPED_TRACE(name);
        const Bytes file = read_real_tdb(name);
        TdbStructure s;
        ASSERT_EQ(read_tdb_structure(file, s), TdbStructError::none);
        PictureReader reader(file, s);
        for (const TdbLiveEntry& e : s.entries) expect_same_choice(file, s, reader, e);
        EXPECT_EQ(reader.counts().too_large, 0);
        EXPECT_EQ(reader.counts().cut_short, 0);
    }
}

TEST(PictureStoreTest, APictureIsDecodedWhenFirstLookedUp) {
    SKIP_WITHOUT_REAL_TDB();
    const Bytes file = read_real_tdb("misc");
    clear_pictures();
    ASSERT_EQ(keep_file_pictures(file), 90);
    EXPECT_EQ(icon_pictures.decodes, 0u);
    EXPECT_EQ(icon_pictures.decoded_bytes, 0u);
    IconId fldr{};
    std::memcpy(fldr.token, "FLDR", 4);
    const Picture* p = find_picture(fldr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 48);
    EXPECT_EQ(p->height, 30);
    EXPECT_TRUE(p->color);
    EXPECT_EQ(icon_pictures.decodes, 1u);
    EXPECT_EQ(icon_pictures.decoded_bytes, 48u * 30u * 4u);
    EXPECT_EQ(find_picture(fldr), p);
    EXPECT_EQ(icon_pictures.decodes, 1u);
    clear_pictures();
}

TEST(PictureStoreTest, DecodedPicturesStayWithinTheBudget) {
    // 200 pictures of 256 x 256 (256 KB each, 50 MB together): looked up one after the other,
    // the earlier ones are dropped and decoded again when looked up again.
    const Bytes file = many_pictures_db(200, 256);
    clear_pictures();
    ASSERT_EQ(keep_file_pictures(file), 200);
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < 200; ++k) {
            IconId id{};
            std::memcpy(id.token, hostile_token(k).data(), 4);
            id.manufacturer = 1;
            const Picture* p = find_picture(id);
            ASSERT_NE(p, nullptr) << k;
            EXPECT_EQ(p->rgba.size(), 256u * 256u * 4u);
            EXPECT_LE(icon_pictures.decoded_bytes, picture_store_budget);
        }
    EXPECT_EQ(icon_pictures.decodes, 400u);
    clear_pictures();
}

TEST(PictureLimitsTest, HostileDatabasesAreReadAndExportedInBoundedMemoryAndTime) {
    // Before, the first took 13 s and 8.2 GB, the second and the export aborted out of memory,
    // the third kept 417 MB of pictures, the last decoded for 41 minutes. The same with pictures
    // of 256 x 256, which are read: each item once.
    const struct {
        const char* what;
        std::function<Bytes()> make;
        int with_picture, too_large;
    } cases[] = {
        {"2,000 references to a 1024 x 1024 bitmap", [] { return many_references_db(2000); }, 0,
         1},
        {"10,919 references to it", [] { return many_references_db(max_references); }, 0, 1},
        {"100 entries of 1024 x 1024", [] { return many_pictures_db(100); }, 0, 100},
        {"2,700 entries sharing 10,919 bitmaps that do not read",
         [] { return bad_bitmaps_db(2700, max_references); }, 0, 1},
        {"10,919 references to a 256 x 256 bitmap",
         [] { return many_references_db(max_references, 256); }, 1, 0},
        {"2,700 entries sharing 10,919 bitmaps of 256 x 256 that do not read",
         [] { return bad_bitmaps_db(2700, max_references, 256); }, 0, 0},
    };
    TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.make();
        const ChildRun read = in_child([&] {
            clear_pictures();
            const FilePictures r = read_file_pictures(file);
            if (!r.readable || r.with_picture != c.with_picture ||
                r.counts.too_large != c.too_large || r.counts.cut_short != 0 ||
                r.counts.decoded != 0)
                return 1;
            // Every picture shown once.
            for (auto& [key, kept] : icon_pictures.by_id) {
                IconId id{};
                std::memcpy(id.token, &key, 4);
                id.manufacturer = static_cast<int16>(key >> 32);
                if (!find_picture(id)) return 2;
            }
            return 0;
        });
        expect_bounded(read, std::string("read: ") + c.what);
        const std::string out = dir.path + "/out" + std::to_string(n++);
        const ChildRun exported = in_child([&] {
            std::FILE* quiet = std::fopen("/dev/null", "w");
            const int code = export_icons({{"hostile", file}}, out, quiet, quiet);
            std::fclose(quiet);
            return code;
        });
        expect_bounded(exported, std::string("export: ") + c.what);
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            (void)e;
            ++files;
        }
        EXPECT_EQ(files, 1u + static_cast<std::size_t>(c.with_picture)); // index.html
    }
}

TEST(PictureLimitsTest, TheLimitsCutAnEntryOrAFileShort) {
    const Bytes file = many_references_db(max_references, 256);
    TdbStructure s;
    ASSERT_EQ(read_tdb_structure(file, s), TdbStructError::none);
    const struct {
        const char* what;
        PictureLimits limits;
        bool chosen;
    } cases[] = {
        {"the work of an entry", {1000, 1u << 26, 8u << 20, 512u << 20}, false},
        {"the work of the file", {1u << 20, 5000, 8u << 20, 512u << 20}, false},
        {"the decoded bytes of an entry", {1u << 20, 1u << 26, 100000, 512u << 20}, true},
        {"the decoded bytes of the file", {1u << 20, 1u << 26, 8u << 20, 100000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureReader reader(file, s, c.limits);
        PictureChoice choice;
        EXPECT_EQ(reader.choose(s.entries[0], choice), c.chosen);
        if (c.chosen) {
            Picture p;
            std::size_t decoded = 0;
            EXPECT_FALSE(reader.decode(choice, p, decoded));
            EXPECT_EQ(decoded, 0u);
        }
        EXPECT_EQ(reader.counts().cut_short, 1);
        EXPECT_LE(reader.counts().work, c.limits.file_work);
    }
}

TEST(PictureLimitsTest, TheReadingAsksWhetherToStopEveryFewMilliseconds) {
    // 2,700 entries whose pictures do not read: asked at the start and every 32 entries; a stop
    // ends the reading at once.
    const Bytes file = bad_bitmaps_db(2700, max_references, 256);
    int asked = 0;
    clear_pictures();
    FilePictures r = read_file_pictures(file, [&] {
        ++asked;
        return false;
    });
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(asked, (2700 + 31) / 32);
    asked = 0;
    r = read_file_pictures(file, [&] { return ++asked == 3; });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(asked, 3);
    clear_pictures();
}
