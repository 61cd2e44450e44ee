// Host files written whole: the PNG files of the export and of screenshots, the export's page.
//
// The bytes go into a new file beside the target, created with O_CREAT | O_EXCL | O_NOFOLLOW
// under a name nobody can guess in advance (".NAME.XXXXXXXX.part", eight random characters),
// so that nothing already there - a file, or a link to a file elsewhere - is ever written
// through. The file is flushed to the disk and renamed over the target (which replaces a link
// of that name, not the file it leads to). Until then the target is untouched; on a failure
// the temporary file is removed.
//
// While a temporary file exists its name is kept where a signal handler can reach it:
// remove_on_signal() makes SIGINT, SIGTERM and SIGHUP remove it before they end the program as
// they would have, so that a stopped export leaves no half-written or empty file behind. (A
// program with its own handlers for these signals, as the interactive one has, does not call
// it: there the signal only asks to quit, and the write ends normally first.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat::whole_file {

// Writes `bytes` as the file `path` (a host path). False with a message ("cannot write PATH:
// REASON") on failure.
bool write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

// Files written whole together, as the export writes its folder: each goes into its temporary
// file as it is added (not flushed), then commit() flushes the disk once for all of them and
// renames each over its target, so that a folder of hundreds of files costs one flush instead of
// one each. No target is touched before commit(); a batch dropped without commit(), or whose
// commit fails before the renames, removes its temporary files (so does a signal, as above).
// The files may lie in one folder or several on the same file system.
class Batch {
  public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // False with a message ("cannot write PATH: REASON"); the batch goes on with the others.
    bool add(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);
    // False with a message: when the flush failed no target changed; when a rename failed the
    // targets before it are in place, the rest are removed.
    bool commit(std::string& error);

  private:
    std::vector<std::string> temporaries_, targets_;
};

// Installs the handlers described above.
void remove_on_signal();

} // namespace plat::whole_file
