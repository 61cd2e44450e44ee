// The settings and token databases of the commands.
#include "shell/cmd_env.h"

#include <array>
#include <cstring>

#include "common/fixed_text.h"
#include "common/records.h"
#include "geos/chgicon.h"
#include "geos/geosfile.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "settings/settings.h"
#include "shell/host_files.h"
#include "tokens/geospath.h"
#include "tokens/tdbscan.h"
#include "tokens/tdbstruct.h"
#include "ui/helpfile.h"

namespace cmd {

// Gathers what a command works on: the settings, put into the shared globals opt, nums and strs,
// and the token databases, each held as the bytes of its whole file. load_settings has to run
// before read_databases, which takes the GeoWorks path and the shared-database option from those
// globals. database_icons then needs nothing but the bytes. What cannot be read is reported
// through error and answered with false, so that the command can stop.
void load_settings() {
    GEOSINIT();
    split_program_path(plat::program_path());
    apply_default_settings();
    uint32_t size = 0;
    // INI_IO's status is not looked at, because it calls unpack_settings only on status 0: a
    // failed read or a file of the wrong length leaves the defaults set above.
    if (plat::files::file_size(settings_path(), size) == 0) {
        int16 status = 0;
        INI_IO(status, ini_read);
    }
    // read_databases tests the working copy opt.use_shared_tdb, which gets the saved value here.
    copy_saved_options();
    opt.settings_changed = false;
    nums.language = nums.saved_language == lang_german ? lang_german : lang_english;
}

namespace {

bool read_one(const Command& c, Database& d) {
    const int16 status = tdb_load_file(d.dos_path, d.bytes);
    if (status == 0) return true;
    std::string why = status == status::file_too_large
                          ? "too large for a token database (over 64 MiB)"
                          : code_words(status);
    std::string host;
    // name equals dos_path for the databases found through the settings; only then do the host
    // path and the hint about --tdb help the user.
    const std::string where =
        d.name == d.dos_path && plat::dos::host_path(d.dos_path, host) == 0 ? " (" + host + ")" : "";
    error(c, "cannot read the token database " + d.name + where + ": " + why +
                 (d.name == d.dos_path ? "; the GeoWorks path of the settings leads there, "
                                         "--tdb FILE names another"
                                       : ""));
    return false;
}

} // namespace

bool read_databases(const Command& c, const Args& args, std::vector<Database>& out) {
    out.clear();
    if (args.given("--tdb")) {
        Database d;
        d.name = args.value("--tdb");
        if (!plat::dos::dos_path_of(d.name, d.dos_path)) {
            error(c, "cannot read the token database " + d.name + ": no such file");
            return false;
        }
        if (!read_one(c, d)) return false;
        out.push_back(std::move(d));
        return true;
    }
    Text<141> path;
    LOCALTDB(strs.geoworks_path, path);
    Database local;
    local.dos_path = local.name = std::string(path.trim());
    if (!read_one(c, local)) return false;
    out.push_back(std::move(local));
    if (opt.use_shared_tdb) {
        Text<141> shared;
        shared.blank();
        int16 status = 0;
        GET_STDB(strs.geoworks_path, shared, status);
        // No shared database named is not an error, but one that is named and cannot be read fails
        // the whole call, with the local one already in out.
        if (status == 0 && !shared.trim().empty()) {
            Database d;
            d.dos_path = d.name = std::string(shared.trim());
            d.shared = true;
            if (!read_one(c, d)) return false;
            out.push_back(std::move(d));
        }
    }
    return true;
}

std::vector<IconId> database_icons(const Database& d, bool& by_scan) {
    std::vector<IconId> icons;
    TdbStructure s;
    by_scan = read_tdb_structure(d.bytes, s) != TdbStructError::none;
    if (!by_scan) {
        for (const TdbLiveEntry& e : s.entries) icons.push_back(e.id);
        return icons;
    }
    std::array<uint8, tdb_window_length> window{};
    // Ends at the first r that gives no window. Nothing removes duplicates.
    for (int32 r = 2; tdb_window_of(d.bytes, r, window); ++r)
        for (int16 i = 1; i <= tdb_last_candidate; i += tdb_candidate_step) {
            IconId id{};
            if (tdb_window_entry(window, i, id)) icons.push_back(id);
        }
    return icons;
}

bool change_note_template(const Command& c, char (&note_template)[100]) {
    if (!HLPCHECK()) {
        error(c, "the help file GLYPHER4.HLP (which holds the change note) is missing or "
                 "damaged in the program folder");
        return false;
    }
    const Text<384> record = HLPREC(chgicon::template_record);
    // note_template is a reference to an array, so sizeof is 100 and not a pointer's size. No NUL
    // is added.
    std::memcpy(note_template, record.c, sizeof note_template);
    return true;
}

} // namespace cmd
