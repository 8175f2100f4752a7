#include "program.h"

#include "backend.h"

#include <cstdio>
#include <cstring>

void EndProgram(int exitCode) {
    BackendExit(exitCode);
}

void FormatRuntimeError(int errorNumber, ErrorSite site, char* line) {
    std::snprintf(line, 40, "Runtime error %03d at %04X:%04X.\r\n", errorNumber % 1000, site.Segment,
                  site.Offset);
}

void FatalError(int errorNumber, ErrorSite site, const char* detail) {
    char line[40];
    FormatRuntimeError(errorNumber, site, line);
    BackendWriteOutput(line, std::strlen(line));
    if (detail != nullptr) {
        char diagnostic[400];
        std::snprintf(diagnostic, sizeof diagnostic, "ufo: %s (error %d)\n", detail, errorNumber);
        BackendWriteDiagnostic(diagnostic);
    }
    EndProgram(errorNumber);
}

void WriteConsole(const char* text) {
    BackendWriteOutput(text, std::strlen(text));
}
