// --export-icons.
#include "shell/export_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/records.h"
#include "platform/files.h"
#include "platform/options.h"
#include "platform/program_folder.h"
#include "settings/settings.h"
#include "tokens/export.h"
#include "tokens/geospath.h"
#include "tokens/tdbscan.h"

namespace {

bool read_host_file(const std::string& path, ExportSource& source) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "glypher: cannot read the token database %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    source.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "glypher: cannot read the token database %s\n", path.c_str());
        return false;
    }
    source.name = path;
    return true;
}

bool read_dos_file(std::string_view path, ExportSource& source) {
    const int16 status = tdb_load_file(path, source.bytes);
    source.name = std::string(path);
    if (status == 0) return true;
    std::fprintf(
        stderr, "glypher: cannot read the token database %s (%s %d)\n", source.name.c_str(),
        status == status::not_found ? "not found, file-layer code" : "file-layer code", status);
    return false;
}

} // namespace

int run_export() {
    const plat::Options& o = plat::options;
    std::vector<ExportSource> sources(1);
    if (!o.tdb.empty()) {
        if (!read_host_file(o.tdb, sources[0])) return 1;
    } else {
        // The settings as the program would start with them; without a settings file the
        // default GeoWorks path.
        split_program_path(plat::program_path());
        strs.geoworks_path = "C:\\GEOWORKS";
        uint32_t size = 0;
        if (plat::files::file_size(settings_path(), size) == 0) {
            int16 status = 0;
            INI_IO(status, 2);
            copy_saved_options();
        }
        Text<141> path;
        LOCALTDB(strs.geoworks_path, path);
        if (!read_dos_file(path.trim(), sources[0])) return 1;
        if (opt.use_shared_tdb) {
            Text<141> shared;
            shared.blank();
            int16 status = 0;
            GET_STDB(strs.geoworks_path, shared, status);
            ExportSource s;
            if (status == 0 && !shared.trim().empty()) {
                if (!read_dos_file(shared.trim(), s)) return 1;
                sources.push_back(std::move(s));
            }
        }
    }
    return export_icons(sources, o.export_icons, stderr, stdout);
}
