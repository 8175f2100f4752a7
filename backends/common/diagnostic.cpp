#include "backends/common/diagnostic.h"

#include "backends/backend.h"

#include <cstdio>

void WriteDiagnostic(const char* what, const char* why) {
    char line[512];
    const bool because = why != nullptr && why[0] != '\0';
    const int length =
        std::snprintf(line, sizeof line, "ufo: %s%s%s\n", what, because ? ": " : "", because ? why : "");
    // A why too long for the line still ends it.
    if (length >= static_cast<int>(sizeof line)) line[sizeof line - 2] = '\n';
    BackendWriteDiagnostic(line);
}
