// Where the game's output and its error lines go on platforms whose programs have the standard
// streams as they are: the window on POSIX systems and the page (whose streams the page shows).
#include "backends/backend.h"

#include <cstdio>

void BackendWriteOutput(const char* bytes, std::size_t count) {
    std::fwrite(bytes, 1, count, stdout);
}

void BackendWriteDiagnostic(const char* line) {
    std::fputs(line, stderr);
}
