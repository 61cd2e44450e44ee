// --export-icons.
#include "shell/export_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/records.h"
#include "platform/files.h"
#include "platform/options.h"
#include "platform/program_folder.h"
#include "platform/whole_file.h"
#include "settings/settings.h"
#include "tokens/export.h"
#include "tokens/geospath.h"
#include "tokens/tdbscan.h"

namespace {

// The file --tdb names, read as the DOS-path loader reads a database: a regular file of at most
// tdb_load_limit bytes. A FIFO, a device or a folder is refused at once (its open does not wait
// for a writer).
bool read_host_file(const std::string& path, ExportSource& source) {
    source.name = path;
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "glypher: cannot read the token database %s: %s\n", path.c_str(),
                     why.c_str());
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refuse(std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > tdb_load_limit) {
        ::close(fd);
        return refuse("larger than " + std::to_string(tdb_load_limit >> 20) + " MiB (" +
                      std::to_string(st.st_size) + " bytes)");
    }
    // A file that grows while it is read is still cut at the limit.
    source.bytes.assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t got = 0;
    int error = 0;
    while (got < source.bytes.size()) {
        const ssize_t r = ::pread(fd, source.bytes.data() + got, source.bytes.size() - got,
                                  static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) error = errno;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    source.bytes.resize(got);
    if (error != 0) return refuse(std::strerror(error));
    return true;
}

bool read_dos_file(std::string_view path, ExportSource& source) {
    const int16 status = tdb_load_file(path, source.bytes);
    // The name is set before the status is checked because the error message prints it.
    source.name = std::string(path);
    if (status == 0) return true;
    std::fprintf(
        stderr, "glypher: cannot read the token database %s (%s %d)\n", source.name.c_str(),
        status == status::not_found ? "not found, file-layer code" : "file-layer code", status);
    return false;
}

} // namespace

int run_export() {
    // A stop by a signal removes the file being written, so that no half-written or empty file
    // is left in the folder.
    plat::whole_file::remove_on_signal();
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
