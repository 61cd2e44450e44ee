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

namespace plat::whole_file {

namespace {

// The temporary files that exist now, for the signal handler: written only while the signals
// it handles are blocked.
constexpr int slots = 4;
char pending[slots][PATH_MAX];
volatile std::sig_atomic_t pending_used[slots];

extern "C" void remove_pending(int signal_number) {
    for (int k = 0; k < slots; ++k)
        if (pending_used[k]) ::unlink(pending[k]);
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
                          (static_cast<std::uint64_t>(::getpid()) << 40) ^ ++counter * 0x9E3779B97F4A7C15ull;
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

bool write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // Room in a file name for ".", ".XXXXXXXX" and ".part".
    if (leaf.size() > NAME_MAX - 15) leaf.resize(NAME_MAX - 15);

    std::string temporary;
    int fd = -1, slot = -1, open_error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "." + leaf + "." + random_part() + ".part";
        SignalsHeld held;
        slot = take_slot(temporary);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    0666);
        open_error = errno;
        if (fd < 0) free_slot(slot);
        if (fd < 0 && open_error != EEXIST) break;
    }
    if (fd < 0) {
        error = failure(path, open_error);
        return false;
    }

    int write_error = 0;
    for (std::size_t done = 0; done < bytes.size() && write_error == 0;) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w > 0) done += static_cast<std::size_t>(w);
        else if (w == 0) write_error = ENOSPC;
        else if (errno != EINTR) write_error = errno;
    }
    if (write_error == 0 && ::fsync(fd) != 0) write_error = errno;
    if (::close(fd) != 0 && write_error == 0) write_error = errno;
    {
        SignalsHeld held;
        if (write_error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) write_error = errno;
        if (write_error != 0) ::unlink(temporary.c_str());
        free_slot(slot);
    }
    if (write_error != 0) {
        error = failure(path, write_error);
        return false;
    }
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
