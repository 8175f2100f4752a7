// Standard error sent nowhere for a while.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// The libraries under SDL write their own complaints straight to standard error while SDL probes
// for a display (no Wayland socket, no XDG_RUNTIME_DIR, ...). The game says itself what matters,
// so while this lives those lines go nowhere.
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        Saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (Saved < 0) return; // no standard error to quieten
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
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int Saved = -1;
};
