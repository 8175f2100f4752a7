// The program's end, the same on every platform: only what comes after it is the backend's own.
#include "backends/backend.h"
#include "platform/recording.h"

#include <cstdio>

void BackendExit(int exitCode) {
    // First, while everything still stands: a recording that cannot be kept changes the exit code,
    // and its diagnostic must reach standard error before the streams are flushed.
    const int code = RecordingEnds(exitCode);
    // A backend may end the process without the C library's own flush.
    std::fflush(stdout);
    std::fflush(stderr);
    BackendLeave(code);
}
