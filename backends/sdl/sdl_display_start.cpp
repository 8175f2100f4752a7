/*
 * Keeps the start of the display from hanging, and finds the words for why no window came up.
 * WatchDisplayStart notes the open descriptors and starts a thread that, once the limit passes,
 * shuts the sockets opened since and signals the starting thread. DisplayStartCutOff must follow
 * on the same start: it ends the thread, puts the SIGALRM handler back and tells whether the limit
 * struck. DescribeDisplayFailure takes that answer, reads the environment and, for an X display
 * that was not cut off, makes a connection of its own under a deadline to learn the reason. The
 * two watch calls share one heap object, Watch.
 */
#include "backends/sdl/sdl_display_start.h"

#include "backends/common/clock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <bitset>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace {

// Descriptors above this are not looked at: a process that has this many open is not starting.
constexpr int WatchedDescriptors = 1024;

// Lives from WatchDisplayStart to DisplayStartCutOff. Lock guards Over and CutOff while the thread
// runs; the other fields are filled by the starting thread.
struct StartWatch {
    std::mutex Lock;
    std::condition_variable Ended;
    // The condition the watcher waits on: a notification sent before it waits is not lost, and a
    // spurious wake-up does not end the watch.
    bool Over = false;
    bool CutOff = false;
    // Sockets the process held before the start, an inherited standard input for instance, are
    // spared by this.
    std::bitset<WatchedDescriptors> OpenBefore;
    pthread_t Starter{};
    struct sigaction PreviousAlarm {};
    std::thread Watcher;
};
// Null while no watch runs. The thread works on its own copy of the pointer, so only the callers
// touch this variable.
StartWatch* Watch = nullptr;

bool IsOpen(int descriptor) {
    return fcntl(descriptor, F_GETFD) != -1;
}

// A handler that does nothing still interrupts a blocking call. Ignoring SIGALRM would interrupt
// nothing, and its default action would end the process.
void Nothing(int) {}

// Every socket opened since the watch began is shut: whatever waits on it is woken with an end of
// file. A connect() still waiting for the far end is interrupted by a signal instead.
void CutOff(StartWatch& watch) {
    for (int descriptor = 0; descriptor < WatchedDescriptors; ++descriptor) {
        struct stat info {};
        // Shut but not closed: the number still belongs to the library that opened it, which finds
        // the end of file and can close it itself.
        if (!watch.OpenBefore[descriptor] && fstat(descriptor, &info) == 0 && S_ISSOCK(info.st_mode))
            shutdown(descriptor, SHUT_RDWR);
    }
    pthread_kill(watch.Starter, SIGALRM);
}

} // namespace

void WatchDisplayStart(int limitMs) {
    // A second call during a watch changes nothing; the first limit stays in force.
    if (Watch != nullptr) return;
    Watch = new StartWatch;
    // Taken before the thread exists, so the thread reads a finished list.
    for (int descriptor = 0; descriptor < WatchedDescriptors; ++descriptor)
        Watch->OpenBefore[descriptor] = IsOpen(descriptor);
    Watch->Starter = pthread_self();
    // Without SA_RESTART, so that the interrupted call returns.
    struct sigaction kick {};
    kick.sa_handler = Nothing;
    sigemptyset(&kick.sa_mask);
    // Installed before the thread can send the signal; the old action is kept for
    // DisplayStartCutOff.
    sigaction(SIGALRM, &kick, &Watch->PreviousAlarm);
    try {
        Watch->Watcher = std::thread([watch = Watch, limitMs] {
            std::unique_lock<std::mutex> hold(watch->Lock);
            // The lock is let go while waiting. True means the start ended in time, also when Over
            // was set before the wait began.
            if (watch->Ended.wait_for(hold, std::chrono::milliseconds(limitMs),
                                      [watch] { return watch->Over; }))
                return;
            // Lock is held until CutOff returns, so a DisplayStartCutOff that comes meanwhile
            // waits for the shutting to finish and then reports true.
            watch->CutOff = true;
            CutOff(*watch);
        });
    } catch (...) {
        // No thread to watch with (no memory, no threads left): the start goes unwatched.
    }
}

// Ends the watch, to be called whether or not the start succeeded. Without a watch, or a second
// time, it returns false.
bool DisplayStartCutOff() {
    if (Watch == nullptr) return false;
    {
        const std::lock_guard<std::mutex> hold(Watch->Lock);
        Watch->Over = true;
    }
    Watch->Ended.notify_one();
    // Not joinable when the thread could not be started. The join must come before the old SIGALRM
    // action returns, as a late signal would meet that action, and before the watch is deleted
    // under the thread.
    if (Watch->Watcher.joinable()) Watch->Watcher.join();
    sigaction(SIGALRM, &Watch->PreviousAlarm, nullptr);
    const bool cutOff = Watch->CutOff;
    delete Watch;
    Watch = nullptr;
    return cutOff;
}

namespace {

enum class Answer { Accepted, Refused, Silent, Unreachable, OutOfDescriptors, BadName };

// Error counts for Unreachable and OutOfDescriptors, Reason for Refused. A Verdict left at its
// defaults means a bad name, which AskDisplay relies on.
struct Verdict {
    Answer Kind = Answer::BadName;
    int Error = 0;      // errno of a failed connection
    std::string Reason; // the server's, when it refused
};

std::int64_t NowMs() {
    return MonotonicNs() / 1'000'000;
}

// True when poll reports something on the descriptor, which may be an error or a hang-up: the
// caller learns which from its next call. What is left is worked out anew each round, so
// interruptions do not push the deadline back.
bool WaitFor(int descriptor, short events, std::int64_t deadlineMs) {
    for (;;) {
        const std::int64_t left = deadlineMs - NowMs();
        if (left <= 0) return false;
        pollfd wait{descriptor, events, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

Verdict Failed(int error) {
    Verdict verdict;
    // The process's own limit and the system's are both told as a lack of descriptors, not as the
    // display's fault.
    verdict.Kind = error == EMFILE || error == ENFILE ? Answer::OutOfDescriptors : Answer::Unreachable;
    verdict.Error = error;
    return verdict;
}

// Connects without waiting past the deadline; the descriptor, or -1 with errno set.
int Connect(int family, const sockaddr* address, socklen_t length, std::int64_t deadlineMs) {
    // Non-blocking for its whole life, so later reads also go through WaitFor first.
    const int descriptor = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return -1;
    if (connect(descriptor, address, length) == 0) return descriptor;
    if (errno == EINPROGRESS) {
        if (!WaitFor(descriptor, POLLOUT, deadlineMs)) {
            close(descriptor);
            errno = ETIMEDOUT;
            return -1;
        }
        // Writable only means the attempt is over; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error == 0) return descriptor;
        errno = error;
    }
    // close may overwrite errno, which the callers read to choose the verdict.
    const int error = errno;
    close(descriptor);
    errno = error;
    return -1;
}

// The display's connection as the X library would make it: [protocol/][host]:number[.screen].
int ConnectTo(const std::string& name, std::int64_t deadlineMs, bool& badName) {
    std::string rest = name;
    std::string protocol;
    if (const auto slash = rest.find('/');
        slash != std::string::npos && rest[0] != '/' && slash < rest.rfind(':')) {
        // The slash must stand before the last colon: "tcp/host:0" gives protocol "tcp" and rest
        // "host:0", while a leading slash marks a socket path and stays in the name.
        protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos) {
        badName = true;
        return -1;
    }
    std::string host = rest.substr(0, colon);
    // The screen is dropped: "host:10.1" has its colon at 4 and its dot at 7, so two characters,
    // "10", are taken. Without a dot the count is huge and substr stops at the end.
    const std::string number = rest.substr(colon + 1, rest.find('.', colon) - colon - 1);
    char* end = nullptr;
    const long display = std::strtol(number.c_str(), &end, 10);
    // The highest display, 59535, gives port 65535, the last there is. A host still ending in a
    // colon comes from "host::0", a form not handled here.
    if (number.empty() || *end != '\0' || display < 0 || display > 59535 ||
        (!host.empty() && host.back() == ':')) {
        badName = true;
        return -1;
    }
    // "[::1]:0" was split at its last colon, so the host is "[::1]" and becomes "::1" for
    // getaddrinfo.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix" || host[0] == '/'))) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = host[0] == '/' ? host : "/tmp/.X11-unix/X" + std::to_string(display);
        // The one byte more is the zero in front of the abstract name, or the one that ends the
        // file's path.
        if (path.size() + 1 >= sizeof address.sun_path) {
            badName = true;
            return -1;
        }
        // The abstract name first, as the library does, then the file.
        std::memcpy(address.sun_path + 1, path.c_str(), path.size());
        // The length covers only the name, since in an abstract address trailing zeros would count
        // as part of it.
        int descriptor =
            Connect(AF_UNIX, reinterpret_cast<sockaddr*>(&address),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size()), deadlineMs);
        // The file is tried after a refusal, but not when descriptors or time ran out: it would
        // fare no better.
        if (descriptor >= 0 || errno == EMFILE || errno == ENFILE || errno == ETIMEDOUT) return descriptor;
        std::memset(address.sun_path, 0, sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size());
        return Connect(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address, deadlineMs);
    }
    addrinfo wanted{};
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + display);
    if (getaddrinfo(host.c_str(), port.c_str(), &wanted, &found) != 0 || found == nullptr) {
        // getaddrinfo has error codes of its own; this errno makes Failed report the host as
        // unreachable.
        errno = EHOSTUNREACH;
        return -1;
    }
    int descriptor = -1;
    // All addresses share one deadline, so a timeout ends the search instead of moving on to the
    // next.
    for (const addrinfo* at = found; at != nullptr && descriptor < 0; at = at->ai_next) {
        descriptor = Connect(at->ai_family, at->ai_addr, at->ai_addrlen, deadlineMs);
        if (errno == EMFILE || errno == ENFILE || errno == ETIMEDOUT) break;
    }
    const int error = errno;
    freeaddrinfo(found);
    errno = error;
    return descriptor;
}

// Asks the display for a connection and reads the first answer.
Verdict AskDisplay(const std::string& name, int limitMs) {
    const std::int64_t deadlineMs = NowMs() + limitMs;
    bool badName = false;
    const int descriptor = ConnectTo(name, deadlineMs, badName);
    if (badName) return {};
    if (descriptor < 0) {
        if (errno == ETIMEDOUT) return {Answer::Silent, 0, {}};
        return Failed(errno);
    }
    // The connection set-up, least significant byte first, protocol 11.0, no authorization.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Silent stands unless something below replaces it, as when the deadline passes without a
    // byte.
    Verdict verdict{Answer::Silent, 0, {}};
    if (send(descriptor, setup, sizeof setup, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof setup)) {
        unsigned char reply[8 + 256];
        std::size_t got = 0;
        // Eight bytes are the fixed head of the answer. More may be read at once, so part of the
        // reason can already be in the buffer.
        while (got < 8 && WaitFor(descriptor, POLLIN, deadlineMs)) {
            const ssize_t part = recv(descriptor, reply + got, sizeof reply - got, 0);
            if (part <= 0) break;
            got += static_cast<std::size_t>(part);
        }
        // No byte and time left: the reading stopped because the connection ended, not because the
        // display kept silent.
        if (got == 0 && NowMs() < deadlineMs) {
            verdict = {Answer::Refused, 0, "it closed the connection"};
        } else if (got > 0) {
            if (reply[0] == 1) {
                verdict.Kind = Answer::Accepted;
            } else {
                // The reason follows the first eight bytes.
                const std::size_t length = got >= 2 ? reply[1] : 0;
                // One byte holds the length, so at most 8 + 255 = 263 bytes are wanted and the 264
                // of the buffer suffice.
                while (got < 8 + length && WaitFor(descriptor, POLLIN, deadlineMs)) {
                    const ssize_t part = recv(descriptor, reply + got, sizeof reply - got, 0);
                    if (part <= 0) break;
                    got += static_cast<std::size_t>(part);
                }
                // Padding is cut off and a shortened answer is taken as far as it came: with
                // length 10 and 20 bytes read, min(12, 10) keeps 10.
                std::string reason(reinterpret_cast<const char*>(reply) + 8,
                                   got > 8 ? std::min(got - 8, length) : 0);
                while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
                    reason.pop_back();
                verdict = {Answer::Refused, 0, reason.empty() ? "it asks for authorization" : reason};
            }
        }
    } else {
        verdict = Failed(errno);
    }
    close(descriptor);
    return verdict;
}

// Also hands back the limit for the message. Above 1024 nothing is counted and 1024 is returned,
// which is plenty for the caller; no limit at all is taken as 1048576.
int FreeDescriptors(long& limit) {
    rlimit allowed{};
    limit = getrlimit(RLIMIT_NOFILE, &allowed) == 0 && allowed.rlim_cur != RLIM_INFINITY
                ? static_cast<long>(allowed.rlim_cur)
                : 1L << 20;
    if (limit > WatchedDescriptors) return WatchedDescriptors;
    int free = 0;
    for (int descriptor = 0; descriptor < limit; ++descriptor)
        if (!IsOpen(descriptor)) ++free;
    return free;
}

// The first of the video drivers asked for (SDL_VIDEODRIVER may list several), lower case.
std::string DriverAskedFor() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::string name = asked != nullptr ? asked : "";
    // "X11,wayland" becomes "x11"; without a comma find returns npos and the whole text stays.
    name = name.substr(0, name.find(','));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Why a Wayland display could not be had: its socket is looked for as the library looks for it.
std::string DescribeWaylandFailure(const char* fallback) {
    const char* named = std::getenv("WAYLAND_DISPLAY");
    const std::string name = named != nullptr && *named != '\0' ? named : "wayland-0";
    std::string path = name;
    // An absolute name is the socket's path itself and needs no XDG_RUNTIME_DIR.
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0')
            return "the Wayland display " + name + " cannot be found: XDG_RUNTIME_DIR is not set";
        path = std::string(runtime) + "/" + name;
    }
    struct stat info {};
    // Checked before connecting, so that a missing socket is told apart from one that nobody
    // answers on.
    if (stat(path.c_str(), &info) != 0)
        return "the Wayland display " + name + " is not there (no " + path + ")";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return "the Wayland display name " + path + " is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return std::string("out of file descriptors (") + std::strerror(errno) + ")";
    const bool answered = connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    close(descriptor);
    if (!answered)
        return "the Wayland display " + name + " refused the connection (" + std::strerror(error) + ")";
    // The socket took the connection, so the cause lies further on and only the caller's text can
    // name it.
    return std::string("the Wayland display ") + name + ": " + fallback;
}

} // namespace

std::string DescribeDisplayFailure(bool cutOff, int limitMs, const char* fallback) {
    const std::string asked = DriverAskedFor();
    if (asked == "wayland") return DescribeWaylandFailure(fallback);
    const char* named = std::getenv("DISPLAY");
    const std::string name = named != nullptr ? named : "";
    const std::string seconds = std::to_string(limitMs / 1000);
    // Known already; asking again could cost another whole limit.
    if (cutOff) return "the display " + name + " did not answer within " + seconds + " s";
    if (name.empty()) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // Wayland is blamed only when DISPLAY is empty or unset and X11 was not asked for by name.
        if (asked != "x11" && wayland != nullptr && *wayland != '\0') return DescribeWaylandFailure(fallback);
        if (asked == "x11" || !asked.empty()) return "no display named (DISPLAY is not set)";
        return "no display named (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    // Looked at again, by hand: the library does not say why it failed.
    const Verdict verdict = AskDisplay(name, limitMs);
    long limit = 0;
    // A few descriptors more than a connection takes: the library opens several while it starts.
    constexpr int DescriptorsToStart = 8;
    switch (verdict.Kind) {
    case Answer::BadName:
        return "the display name \"" + name + "\" is not valid";
    case Answer::Silent:
        return "the display " + name + " did not answer within " + seconds + " s";
    case Answer::Refused:
        return "the display " + name + " refused the connection: " + verdict.Reason;
    case Answer::Unreachable:
        return "the display " + name + " refused the connection (" + std::strerror(verdict.Error) + ")";
    case Answer::OutOfDescriptors:
        return std::string("out of file descriptors (") + std::strerror(verdict.Error) + ")";
    case Answer::Accepted:
        // The display answers now, so the process itself is looked at; AskDisplay has closed its
        // descriptor by this time. With a limit of 64 and 60 open, 4 are free, fewer than 8, and
        // the message names 64.
        if (FreeDescriptors(limit) < DescriptorsToStart)
            return "out of file descriptors (at most " + std::to_string(limit) + " may be open)";
        return fallback;
    }
    return fallback;
}

#else

// Without these POSIX calls no start is watched or cut off, and the caller's text is the whole
// explanation.
void WatchDisplayStart(int) {}
bool DisplayStartCutOff() {
    return false;
}
std::string DescribeDisplayFailure(bool, int, const char* fallback) {
    return fallback;
}

#endif
