// Standard error sent nowhere for a while.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The libraries under SDL write their own complaints straight to standard error while SDL probes
// for a display (no Wayland socket, no XDG_RUNTIME_DIR, ...). The game says itself what matters,
// so while this lives those lines are only kept, for the game to look into (Heard), and what does
// not fit in a pipe is lost.
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        Saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (Saved < 0) return; // no standard error to quieten
        int ends[2] = {-1, -1};
        if (pipe(ends) == 0 && dup2(ends[1], STDERR_FILENO) >= 0) {
            Kept = ends[0];
            fcntl(Kept, F_SETFD, FD_CLOEXEC);
            fcntl(Kept, F_SETFL, O_NONBLOCK);
            // A library that says more than the pipe holds must not wait for a reader.
            fcntl(STDERR_FILENO, F_SETFL, fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
            close(ends[1]);
            return;
        }
        if (ends[0] >= 0) close(ends[0]);
        if (ends[1] >= 0) close(ends[1]);
        // Too few descriptors for a pipe: the lines go nowhere.
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0 || dup2(nowhere, STDERR_FILENO) < 0) {
            close(Saved);
            Saved = -1;
        }
        if (nowhere >= 0) close(nowhere);
    }
    ~QuietStandardError() {
        if (Saved < 0) return;
        std::fflush(stderr);
        dup2(Saved, STDERR_FILENO);
        close(Saved);
        if (Kept < 0) return;
        ssize_t got = 0;
        while (Size < sizeof Text - 1 && (got = read(Kept, Text + Size, sizeof Text - 1 - Size)) > 0)
            Size += static_cast<std::size_t>(got);
        Text[Size] = '\0';
        close(Kept);
    }
    // Whether the libraries said these words meanwhile; asked once this is gone.
    static bool Heard(const char* words) { return std::strstr(Text, words) != nullptr; }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int Saved = -1;
    int Kept = -1;
    static inline char Text[4096] = {};
    static inline std::size_t Size = 0;
};
