// glypher set-icon: Change Icon in File(s) for host paths.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/icon_id.h"
#include "geos/chgicon.h"
#include "platform/dosfs.h"
#include "platform/platform.h"
#include "shell/cmd_env.h"
#include "shell/command.h"
#include "shell/host_files.h"

namespace cmd {

namespace {

using clock_type = std::chrono::steady_clock;

// The progress bar of a terminal: files done, total, rate, redrawn about ten times a second.
class ProgressBar {
public:
    // The clock starts here, after the walk that counts the files, so the rate covers the changing
    // of files alone.
    explicit ProgressBar(long total) : total_(total), start_(clock_type::now()) {}
    void step(long done) {
        const auto now = clock_type::now();
        // Skips a redraw within 100 ms of the last one, but not once done has reached the total,
        // so the finished state is drawn even if it comes right after another step.
        if (done < total_ && now - shown_ < std::chrono::milliseconds(100)) return;
        shown_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        // Guards the division for a step that comes before the clock has moved.
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        constexpr int width = 30;
        // Multiplying before dividing keeps the whole-number result useful: 45 of 60 files give 45
        // * 30 / 60 = 22 marks. A total of 0 counts as full instead of dividing by zero.
        const int filled = total_ > 0 ? static_cast<int>(done * width / total_) : width;
        std::string bar(static_cast<std::size_t>(filled), '#');
        // Fills up with dots, and also cuts: if the second walk meets more files than were
        // counted, say 12 of 10, the 36 marks are cut back to 30.
        bar.resize(width, '.');
        // The carriage return goes back to the start of the line and no newline follows, so each
        // drawing covers the one before.
        std::fprintf(stderr, "\r[%s] %ld/%ld files  %.0f files/s", bar.c_str(), done, total_,
                     rate);
        std::fflush(stderr);
        drawn_ = true;
    }
    // Clears the line, so that a message or the summary starts at its beginning.
    void clear() {
        // Without a bar on the line there is nothing to erase, and no escape sequence is sent.
        // After a clear the bar stays away until a later step passes the 100 ms test.
        if (!drawn_) return;
        std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

private:
    long total_;
    // shown_ starts at zero on the clock, not at the time of construction, so the first step does
    // not have to wait for 100 ms after the start.
    clock_type::time_point start_, shown_{};
    bool drawn_ = false;
};

// Stops at the first database that holds the ID. On false, why holds the message for the caller to
// print; on true it is left alone.
bool in_databases(const std::vector<Database>& databases, const IconId& id, std::string& why) {
    for (const Database& d : databases) {
        bool by_scan = false;
        for (const IconId& found : database_icons(d, by_scan))
            if (same_icon(found, id)) return true;
    }
    why = "no such icon in TOKEN_DA.000: " + printable_id(id) + " (--force writes it anyway)";
    return false;
}

// Words for each step at which change_file can stop. The step changed is no refusal and gives an
// empty string; run_set_icon does not ask for it.
std::string refusal(ChangeStep step, int16 code, const HostFile& f) {
    switch (step) {
    case ChangeStep::not_geos: return "not a GEOS file";
    case ChangeStep::cut_short: return "cut short: no whole GEOS header";
    case ChangeStep::open_failed:
        // The same code stands for two cases, so the host is asked whether the file can be read:
        // if it can, the denial concerned writing and the file is called read-only, otherwise
        // permission is missing altogether.
        if (code == status::access_denied)
            return ::access(f.host_path.c_str(), R_OK) == 0 ? "read-only: never written"
                                                            : "permission denied";
        return code_words(code);
    case ChangeStep::read_failed: return "cannot be read: " + code_words(code);
    case ChangeStep::write_failed:
        return "cannot be written: " + code_words(code) + " (the header is as it was)";
    // Still this step after the second lookup in run_set_icon, so the file is reported as missing.
    case ChangeStep::other_file: return code_words(status::file_missing);
    case ChangeStep::changed: break;
    }
    return {};
}

// Checks the ID, the databases and the note template before the first file is touched, so a
// failure in any of these leaves all files as they were. After that, a refused file is counted and
// the walk goes on.
int run_set_icon(const Args& args) {
    IconId icon{};
    std::string why;
    if (!parse_icon_id(args.positional[0], icon, why)) return usage_error(set_icon_command, why);
    // The first plain argument is the icon; the rest are the paths. The command table asks for at
    // least two, so there is one path or more.
    const std::vector<std::string> paths(args.positional.begin() + 1, args.positional.end());
    load_settings();
    const bool dry_run = args.has("--dry-run");
    // With --force the databases are not read at all, so a missing or damaged one does not stop
    // the command either.
    if (!args.has("--force")) {
        std::vector<Database> databases;
        if (!read_databases(set_icon_command, args, databases)) return some_failed;
        if (!in_databases(databases, icon, why)) {
            error(set_icon_command, why);
            return some_failed;
        }
    }
    char note_template[100];
    if (!change_note_template(set_icon_command, note_template)) return some_failed;
    int16 year = 0, month = 0, day = 0;
    // The date is fetched once for the whole run; change_file is given the year alone.
    plat::get_date(year, month, day);

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    long total = 0;
    // The total serves the bar alone, so the extra walk is left out when standard error is not a
    // terminal.
    if (terminal) {
        HostFiles count(set_icon_command, args.has("--recursive"), plat::dos::FindDetail::names);
        count.set_quiet(true); // the walk that changes the files names the problems
        count.walk(paths, [&](const HostFile&) {
            ++total;
            return true;
        });
    }
    // Built in either case, but its methods are called on a terminal only, so redirected output
    // gets no bar.
    ProgressBar bar(total);

    long done_files = 0, changed = 0, notes = 0, refused = 0;
    HostFiles walk(set_icon_command, args.has("--recursive"), plat::dos::FindDetail::names);
    walk.walk(paths, [&](const HostFile& f) {
        ++done_files;
        // A link that leads outside the given paths is refused here, before change_file is called.
        if (f.outside) {
            if (terminal) bar.clear();
            ++refused;
            error(set_icon_command, f.host_path + ": a link to outside the given paths");
        } else {
            HeaderChange change;
            int16 code = 0;
            const FileIdentity identity{f.resolved};
            // The write flag is off in a dry run, so the same call reports what would change. An
            // empty resolved path gives no identity to compare with, and null is passed instead.
            ChangeStep step = change_file(f.dos_path, icon, note_template, year, !dry_run, change,
                                          code, {}, f.resolved.empty() ? nullptr : &identity);
            // The DOS names of a folder on the way changed since the walk read it: the path is
            // looked up again, once.
            std::string again;
            // Another try is made only if the lookup succeeds and gives a different DOS path; with
            // the same path the step stays as it is and is reported below.
            if (step == ChangeStep::other_file && plat::dos::dos_path_of(f.host_path, again) &&
                again != f.dos_path)
                step = change_file(again, icon, note_template, year, !dry_run, change, code, {},
                                   &identity);
            if (step == ChangeStep::changed) {
                ++changed;
                if (change.notes_changed) ++notes;
                if (dry_run) {
                    // The bar and this line can share one terminal though they use different
                    // streams, so the bar has to go first.
                    if (terminal) bar.clear();
                    std::printf("%s: %s -> %s%s\n", f.host_path.c_str(),
                                printable_id(change.old_icon).c_str(), printable_id(icon).c_str(),
                                change.notes_changed ? ", change note" : "");
                }
            } else {
                if (terminal) bar.clear();
                ++refused;
                error(set_icon_command, f.host_path + ": " + refusal(step, code, f));
            }
        }
        // Refused files and outside links take a step as well, so the count can reach the total.
        if (terminal) bar.step(done_files);
        return true;
    });
    if (terminal) bar.clear();
    // Adds the problems the walk itself met to the files refused here, so both the summary and the
    // exit status cover them.
    const long failed = refused + walk.failures();
    // A dry run reads, for example: would change 3 files to GLYF,16431 (1 with a new change note),
    // nothing written; 0 refused.
    std::printf("%s %ld file%s to %s (%ld with a new change note)%s%ld refused\n",
                dry_run ? "would change" : "changed", changed, changed == 1 ? "" : "s",
                printable_id(icon).c_str(), notes, dry_run ? ", nothing written; " : "; ",
                failed);
    return failed > 0 ? some_failed : done;
}

} // namespace

// At least two plain arguments, the ID and one path; -1 sets no upper limit.
const Command set_icon_command = {
    "set-icon",
    "write an icon ID into the headers of GEOS files (Change Icon in File(s))",
    "glypher set-icon TOKEN,MANUF [--recursive] [--dry-run] [--force] [--tdb FILE] PATH...",
    "Writes the token TOKEN,MANUF into the header of each GEOS file among PATH (files and\n"
    "folders) exactly as Change Icon in File(s) does: the six bytes of the token, and a change\n"
    "note where the user notes are empty. Nothing else of a file changes. An ID that is not in\n"
    "the token database is refused unless --force. A file that is not a GEOS file, is cut\n"
    "short, is read-only, is a link to outside the given paths, or is not a regular file is\n"
    "named on standard error and left as it is; the others go on. On a terminal a progress\n"
    "bar runs on standard error; a summary ends the run.\n"
    "\n"
    "Options:\n"
    "  --recursive   also the files of the subfolders\n"
    "  --dry-run     say what would change (one line per file) and write nothing\n"
    "  --force       write an ID that the token database does not hold\n"
    "  --tdb FILE    the token database to look the ID up in (default: those of the\n"
    "                GeoWorks path of the settings)\n"
    "\n"
    "Example:\n"
    "  glypher set-icon --dry-run GLYF,16431 ~/geos/DOCUMENT\n",
    "--recursive --dry-run --force",
    "--tdb",
    2,
    -1,
    run_set_icon,
};

} // namespace cmd
