// Host files written whole (see whole_file.h).
#include "platform/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

namespace plat::whole_file {

namespace {

// The temporary files that exist now, for the signal handler: written only while the signals
// it handles are blocked.
constexpr int slots = 4;
char pending[slots][PATH_MAX];
volatile std::sig_atomic_t pending_used[slots];
// And those of the batch being written (see Batch).
std::vector<std::string>* batch_pending = nullptr;

extern "C" void remove_pending(int signal_number) {
    for (int k = 0; k < slots; ++k)
        if (pending_used[k]) ::unlink(pending[k]);
    if (batch_pending)
        for (const std::string& name : *batch_pending) ::unlink(name.c_str());
    // SA_RESETHAND has put the default action back: the signal, blocked while this handler
    // runs, ends the program as it returns.
    ::raise(signal_number);
}

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

// The handled signals wait while a temporary file is made or renamed and its slot changes.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : handled) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

int take_slot(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int k = 0; k < slots; ++k)
        if (!pending_used[k]) {
            std::memcpy(pending[k], name.c_str(), name.size() + 1);
            pending_used[k] = 1;
            return k;
        }
    return -1;
}

void free_slot(int k) {
    if (k >= 0) pending_used[k] = 0;
}

// Eight characters of 0-9, A-Z, a-z from the kernel's random source (the clock and a counter
// where it has none).
std::string random_part() {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char raw[8];
    if (getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
        static unsigned counter = 0;
        std::uint64_t v = static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 40) ^
                          ++counter * 0x9E3779B97F4A7C15ull;
        for (unsigned char& c : raw) {
            c = static_cast<unsigned char>(v);
            v = v >> 8 | v << 56;
        }
    }
    std::string s;
    for (unsigned char c : raw) s += alphabet[c % 62];
    return s;
}

std::string failure(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

} // namespace

namespace {

// Where a temporary file's name is kept for the signal handler: a slot of its own, or the list
// of a batch.
struct Keeper {
    int slot = -1;
    std::vector<std::string>* batch = nullptr;
    bool keep(const std::string& name) {
        if (batch) {
            batch->push_back(name);
            return true;
        }
        slot = take_slot(name);
        return true;
    }
    void forget(const std::string& name) {
        if (batch) {
            if (!batch->empty() && batch->back() == name) batch->pop_back();
            return;
        }
        free_slot(slot);
    }
};

// The bytes into a new temporary file beside `path`, flushed to the disk when `flush`; its name
// in `temporary`, kept by `keeper` (who forgets it again on failure, the file removed). The
// errno of the failure, or 0.
int write_temporary(const std::string& path, std::span<const std::uint8_t> bytes, bool flush,
                    Keeper& keeper, std::string& temporary) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // Room in a file name for ".", ".XXXXXXXX" and ".part".
    if (leaf.size() > NAME_MAX - 15) leaf.resize(NAME_MAX - 15);

    int fd = -1, open_error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "." + leaf + "." + random_part() + ".part";
        SignalsHeld held;
        keeper.keep(temporary);
        fd = ::open(temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        open_error = errno;
        if (fd < 0) keeper.forget(temporary);
        if (fd < 0 && open_error != EEXIST) break;
    }
    if (fd < 0) return open_error;

    int write_error = 0;
    for (std::size_t done = 0; done < bytes.size() && write_error == 0;) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else if (w == 0)
            write_error = ENOSPC;
        else if (errno != EINTR)
            write_error = errno;
    }
    if (write_error == 0 && flush && ::fsync(fd) != 0) write_error = errno;
    if (::close(fd) != 0 && write_error == 0) write_error = errno;
    if (write_error != 0) {
        SignalsHeld held;
        ::unlink(temporary.c_str());
        keeper.forget(temporary);
    }
    return write_error;
}

} // namespace

bool write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    Keeper keeper;
    std::string temporary;
    int write_error = write_temporary(path, bytes, true, keeper, temporary);
    if (write_error == 0) {
        SignalsHeld held;
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            write_error = errno;
            ::unlink(temporary.c_str());
        }
        keeper.forget(temporary);
    }
    if (write_error != 0) {
        error = failure(path, write_error);
        return false;
    }
    return true;
}

Batch::Batch() {
    SignalsHeld held;
    if (!batch_pending) batch_pending = &temporaries_;
}

Batch::~Batch() {
    SignalsHeld held;
    for (const std::string& name : temporaries_) ::unlink(name.c_str());
    if (batch_pending == &temporaries_) batch_pending = nullptr;
}

bool Batch::add(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    Keeper keeper;
    // The batch's list is the signal handler's while this batch is the one it watches.
    std::vector<std::string> own;
    keeper.batch = batch_pending == &temporaries_ ? &temporaries_ : &own;
    std::string temporary;
    const int write_error = write_temporary(path, bytes, false, keeper, temporary);
    if (write_error != 0) {
        error = failure(path, write_error);
        return false;
    }
    if (keeper.batch == &own) {
        SignalsHeld held;
        temporaries_.push_back(temporary);
    }
    targets_.push_back(path);
    return true;
}

bool Batch::commit(std::string& error) {
    // One flush of the disk for every file, then the names; a failure of the flush leaves
    // every target as it was.
    if (!temporaries_.empty()) {
        const std::string& first = temporaries_.front();
        const std::size_t slash = first.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : first.substr(0, slash + 1);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int sync_error = fd < 0 ? errno : 0;
        if (fd >= 0 && ::syncfs(fd) != 0) sync_error = errno;
        if (sync_error != 0) {
            if (fd >= 0) ::close(fd);
            error = failure(targets_.front(), sync_error);
            return false;
        }
        for (std::size_t k = 0; k < temporaries_.size(); ++k) {
            SignalsHeld held;
            if (::rename(temporaries_[k].c_str(), targets_[k].c_str()) != 0) {
                error = failure(targets_[k], errno);
                temporaries_.erase(temporaries_.begin(),
                                   temporaries_.begin() + static_cast<long>(k));
                targets_.erase(targets_.begin(), targets_.begin() + static_cast<long>(k));
                ::close(fd);
                return false;
            }
        }
        // The new names reach the disk too.
        ::fsync(fd);
        ::close(fd);
    }
    SignalsHeld held;
    temporaries_.clear();
    targets_.clear();
    return true;
}

void remove_on_signal() {
    struct sigaction sa {};
    sa.sa_handler = remove_pending;
    sigemptyset(&sa.sa_mask);
    for (int s : handled) sigaddset(&sa.sa_mask, s);
    sa.sa_flags = SA_RESETHAND;
    for (int s : handled) sigaction(s, &sa, nullptr);
}

} // namespace plat::whole_file
