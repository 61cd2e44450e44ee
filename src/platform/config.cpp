// The configuration file glypher.conf: drive mappings and window options.
#include "platform/config.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::config {

namespace {

// Turns the text of glypher.conf into Settings and back, and carries them between the file and the
// run's options. classify sorts a line into one of these kinds; parse collects values from the
// result, and update uses the same sorting to pick the lines it replaces, so both agree on what a
// setting is. apply reads and parses at start-up and writes only to save drives; remember_window
// compares at the end of a session and rewrites through store. No state is kept between calls, so
// the file is read anew.
enum class Kind { comment, drive, scale, fullscreen, damaged };

// One classified line. Which field counts depends on kind: drive for a mapping, value for scale
// (1..16) or fullscreen (0 or 1), problem for a damaged line.
struct Line {
    Kind kind = Kind::comment;
    DriveMapping drive;
    int value = 0;
    std::string problem;
};

// The result is a view into the caller's text and must not outlive it. The casts keep bytes above
// 127 from reaching isspace as negative numbers.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// A relative or missing HOME falls back to the password database, then to "/".
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

Line damaged(std::string why) {
    Line l;
    l.kind = Kind::damaged;
    l.problem = std::move(why);
    return l;
}

Line classify(std::string_view raw) {
    std::string_view s = trim(raw);
    Line l;
    // Kind::comment is the default, so blank lines need no kind of their own.
    if (s.empty() || s.front() == '#') return l;
    // Only the first "=" splits, so a folder may contain one: "drive C = /a=b" gives the value
    // "/a=b".
    const std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) return damaged("\"setting = value\" expected");
    std::string key = lower(trim(s.substr(0, eq)));
    std::string_view value = trim(s.substr(eq + 1));
    // The blank after "drive" is required: "drivec" and a bare "drive" fall through to the unknown
    // setting at the end.
    if (key.rfind("drive", 0) == 0 && key.size() > 5 &&
        std::isspace(static_cast<unsigned char>(key[5]))) {
        std::string_view letter = trim(std::string_view(key).substr(5));
        if (letter.size() != 1 || letter[0] < 'a' || letter[0] > 'z')
            return damaged("a drive letter A..Z expected after \"drive\"");
        l.kind = Kind::drive;
        l.drive.letter = static_cast<char>(letter[0] - 'a' + 'A');
        constexpr std::string_view suffix = ":cdrom";
        // The suffix is compared in lower case but cut from the original value, since host folders
        // are case-sensitive.
        if (value.size() >= suffix.size() &&
            lower(value.substr(value.size() - suffix.size())) == suffix) {
            l.drive.cdrom = true;
            value = trim(value.substr(0, value.size() - suffix.size()));
        }
        // Tested after the suffix is cut, so that "drive D = :cdrom" is caught too.
        if (value.empty()) return damaged("the drive needs a folder");
        // Only the user's own "~" is expanded: with the home /home/me, "~/dos" becomes
        // /home/me/dos, while "~bob" is damaged.
        if (value == "~" || value.rfind("~/", 0) == 0)
            l.drive.host_dir = home_folder() + std::string(value.substr(1));
        else if (value.front() == '/')
            l.drive.host_dir = std::string(value);
        else
            return damaged("the folder of a drive must be an absolute path (/... or ~/...)");
        return l;
    }
    if (key == "scale") {
        int v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // from_chars stops at the first character that is no digit, so the end check is what
        // refuses "2x"; an empty value fails through ec.
        if (ec != std::errc() || end != value.data() + value.size() || v < 1 || v > 16)
            return damaged("scale needs a number 1..16");
        l.kind = Kind::scale;
        l.value = v;
        return l;
    }
    if (key == "fullscreen") {
        std::string v = lower(value);
        l.kind = Kind::fullscreen;
        if (v == "yes" || v == "on" || v == "true" || v == "1")
            l.value = 1;
        else if (v == "no" || v == "off" || v == "false" || v == "0")
            l.value = 0;
        else
            return damaged("fullscreen needs yes or no");
        return l;
    }
    return damaged("unknown setting \"" + std::string(trim(s.substr(0, eq))) + "\"");
}

// Calls f(line text, line number) for each line (the last one may lack its newline).
template <typename F> void each_line(std::string_view text, F f) {
    int number = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        // Without a newline nl is npos, and substr then takes all the rest.
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line, ++number);
        // Needed for the last line: npos + 1 wraps to 0, so nothing would be removed and the loop
        // would not end.
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

// Must stay readable by classify, as it is what the next start parses.
std::string drive_line(const DriveMapping& d) {
    return std::string("drive ") + d.letter + " = " + d.host_dir + (d.cdrom ? ":cdrom" : "");
}

std::string absolute(const std::string& dir) {
    char buf[PATH_MAX];
    // realpath resolves links but needs an existing folder; for a missing one the text is kept,
    // with the current folder put before a relative path.
    if (::realpath(dir.c_str(), buf)) return buf;
    if (!dir.empty() && dir[0] == '/') return dir;
    if (::getcwd(buf, sizeof buf)) return std::string(buf) + "/" + dir;
    return dir;
}

void report(const std::string& file, const std::vector<std::string>& problems) {
    // parse starts its entries for single lines with "line "; the entry that counts the rest
    // starts with a number and takes the other form.
    for (const auto& p : problems)
        if (p.rfind("line ", 0) == 0)
            std::fprintf(stderr, "glypher: %s, %s (line ignored)\n", file.c_str(), p.c_str());
        else
            std::fprintf(stderr, "glypher: %s: %s\n", file.c_str(), p.c_str());
}

bool make_folders(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::size_t slash = path.find_last_of('/');
    // The parents' result is not looked at, because the mkdir below fails if one is missing.
    // EEXIST there covers a folder made by someone else in the meantime.
    if (slash != std::string::npos && slash > 0) make_folders(path.substr(0, slash));
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Reads, updates and writes the file; problems of reading or writing go to standard error.
void store(const Settings& settings) {
    const std::string file = path();
    std::string text, error;
    // The order matters: after a failed read the write is skipped, or a file holding only the new
    // settings would replace the old one.
    if (!read(file, text, error) || !write(file, update(text, settings), error))
        std::fprintf(stderr, "glypher: %s\n", error.c_str());
}

} // namespace

Settings parse(std::string_view text, std::vector<std::string>& problems) {
    Settings s;
    long long unnamed = 0;
    auto problem = [&](int number, const std::string& what) {
        // With 7 damaged lines, 5 are named and the closing entry says "2 more damaged lines
        // ignored".
        if (problems.size() >= max_named_problems) {
            ++unnamed;
            return;
        }
        problems.push_back("line " + std::to_string(number) + ": " + what);
    };
    each_line(text, [&](std::string_view raw, int number) {
        Line l = classify(raw);
        switch (l.kind) {
        case Kind::comment: break;
        case Kind::damaged: problem(number, l.problem); break;
        case Kind::drive: {
            bool twice = false;
            // The first mapping of a letter wins; a later one is reported like a damaged line.
            for (const auto& d : s.drives) twice = twice || d.letter == l.drive.letter;
            if (twice)
                problem(number, std::string("drive ") + l.drive.letter + " is mapped twice");
            else
                s.drives.push_back(l.drive);
            break;
        }
        // Unlike drives, a repeated scale or fullscreen is no problem: the last one counts.
        case Kind::scale: s.scale = l.value; break;
        case Kind::fullscreen: s.fullscreen = l.value; break;
        }
    });
    if (unnamed > 0)
        problems.push_back(std::to_string(unnamed) + " more damaged line" +
                           (unnamed == 1 ? "" : "s") + " ignored");
    return s;
}

// In the callback below, return drops the old line and break keeps it. Settings left at their
// defaults therefore leave their lines alone.
std::string update(std::string_view text, const Settings& settings) {
    std::string out;
    bool drives_written = false, scale_written = false, fullscreen_written = false;
    auto put = [&](const std::string& line) { out += line + "\n"; };
    auto put_drives = [&] {
        for (const auto& d : settings.drives) put(drive_line(d));
        drives_written = true;
    };
    if (text.empty()) put("# Glypher: drive mappings and window options (see glypher(1))");
    each_line(text, [&](std::string_view raw, int) {
        Line l = classify(raw);
        switch (l.kind) {
        case Kind::drive:
            if (!settings.drives_set) break;
            // All mappings go where the first drive line stood, and the later drive lines vanish.
            // With drives_set and no drives, every valid drive line is removed.
            if (!drives_written) put_drives();
            return;
        case Kind::scale:
            if (settings.scale > 0) {
                if (!scale_written) put("scale = " + std::to_string(settings.scale));
                scale_written = true;
                return;
            }
            break;
        case Kind::fullscreen:
            if (settings.fullscreen >= 0) {
                if (!fullscreen_written)
                    put(std::string("fullscreen = ") + (settings.fullscreen ? "yes" : "no"));
                fullscreen_written = true;
                return;
            }
            break;
        default: break;
        }
        put(std::string(raw));
    });
    // Whatever found no line to replace is appended.
    if (settings.drives_set && !drives_written) put_drives();
    if (settings.scale > 0 && !scale_written) put("scale = " + std::to_string(settings.scale));
    if (settings.fullscreen >= 0 && !fullscreen_written)
        put(std::string("fullscreen = ") + (settings.fullscreen ? "yes" : "no"));
    return out;
}

std::string path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : home_folder() + "/.config";
    return base + "/glypher/glypher.conf";
}

bool read(const std::string& file, std::string& text, std::string& error) {
    text.clear();
    // Non-blocking, so that a FIFO of that name cannot hold the start.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // No file yet is the normal first run, not an error; text is empty then.
        if (errno == ENOENT) return true;
        error = "cannot read " + file + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // The open descriptor is examined rather than the name, so the file checked is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read " + file + ": it is not a file; the settings in it are not used";
        ::close(fd);
        return false;
    }
    if (st.st_size > static_cast<off_t>(max_file_size)) {
        error = "cannot read " + file + ": it is larger than 1 MB (" +
                std::to_string(static_cast<long long>(st.st_size)) +
                " bytes); the settings in it are not used";
        ::close(fd);
        return false;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The text may already hold a part of the file here, so callers must test the result
        // before using it.
        if (n < 0) {
            error = "cannot read " + file + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Grown since it was looked at.
        if (text.size() > max_file_size) {
            error = "cannot read " + file +
                    ": it is larger than 1 MB; the settings in it are not used";
            text.clear();
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool write(const std::string& file, const std::string& text, std::string& error) {
    const std::size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    auto fail = [&](const std::string& what) {
        error = "cannot write " + file + " (" + what + ": " + std::strerror(errno) +
                "); it is left as it was";
        return false;
    };
    if (!make_folders(folder)) return fail("cannot make " + folder);
    // In the same folder, so that rename stays within one file system and swaps the file in one
    // step. mkstemp replaces the X's in tmp, which then holds the real name.
    std::string tmp = file + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail("cannot make a temporary file");
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, and fail would report an old one.
            if (n == 0) errno = ENOSPC;
            // close and unlink can change errno, which fail still needs for its message.
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return fail("write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private; a settings file is as readable as any other.
    ::fchmod(fd, 0644);
    // The data is forced to disk before the rename, so that the name does not come to stand for a
    // file whose contents were not stored.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("write");
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("rename");
    }
    return true;
}

void apply(Options& options) {
    const std::string file = path();
    std::string text, error;
    if (!read(file, text, error)) {
        std::fprintf(stderr, "glypher: %s\n", error.c_str());
        // The options stay as the command line gave them, and --save-drives does not overwrite a
        // file that could not be read.
        return;
    }
    std::vector<std::string> problems;
    Settings s = parse(text, problems);
    report(file, problems);

    // The run's drives: the command line's, then the file's for the other letters.
    std::vector<DriveMapping> drives = options.drives;
    for (const auto& d : s.drives) {
        bool given = false;
        // Compared with the command line's drives only; parse has already made the file's letters
        // unique.
        for (const auto& c : options.drives) given = given || c.letter == d.letter;
        if (!given) drives.push_back(d);
    }
    options.drives = drives;
    if (options.scale_given == 0 && s.scale > 0) options.scale = s.scale;
    if (!options.window_given && s.fullscreen >= 0) options.fullscreen = s.fullscreen == 1;

    if (options.save_drives) {
        // Scale and fullscreen stay unset here, so update keeps their lines.
        Settings saved;
        saved.drives = drives;
        saved.drives_set = true;
        // Only the saved copy is changed. A relative folder would mean something else when the
        // next run starts elsewhere, and classify would refuse it.
        for (auto& d : saved.drives) d.host_dir = absolute(d.host_dir);
        if (!write(file, update(text, saved), error))
            std::fprintf(stderr, "glypher: %s\n", error.c_str());
        else
            std::fprintf(stderr, "glypher: drive mappings saved in %s\n", file.c_str());
    }
}

void remember_window(int scale_given, bool fullscreen) {
    std::string text, error;
    if (!read(path(), text, error)) return; // said at start-up
    std::vector<std::string> problems;
    Settings s = parse(text, problems);
    Settings changed;
    bool differs = false;
    // A scale of 0 means none was given, and the file's stays.
    if (scale_given > 0 && scale_given != s.scale) {
        changed.scale = scale_given;
        differs = true;
    }
    // A file without the setting counts as windowed: -1 compares as 0, so an ordinary windowed
    // session adds no line.
    if ((fullscreen ? 1 : 0) != (s.fullscreen < 0 ? 0 : s.fullscreen)) {
        changed.fullscreen = fullscreen ? 1 : 0;
        differs = true;
    }
    // store reads the file again and changes only the settings that differ.
    if (differs) store(changed);
}

} // namespace plat::config
