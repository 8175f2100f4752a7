#include "program.h"

#include "backends/backend.h"
#include "keyboard.h"
#include "recording.h"

#include <cstdio>
#include <cstring>

void EndProgram(int exitCode) {
    if (Replaying()) ReplayEnds(exitCode);
    BackendExit(exitCode);
}

namespace {

// One press taken whole: the scan code of an extended key is no key of its own.
std::uint8_t NextPress() {
    const std::uint8_t code = NextKey();
    if (code == 0) NextKey();
    return code;
}

} // namespace

void EndProgramKeepingPicture(int exitCode, const char* title) {
    std::fflush(stdout);
    // A replay keeps saying that it is one; the keys below come from the recording.
    if (!Replaying()) BackendShowEnded(title);
    // The key that ended the game is still waiting and counts too: Esc or Enter closes at once,
    // while a player who was still tapping a thruster keeps the picture.
    for (;;) {
        const std::uint8_t code = NextPress();
        if (code == KeyEscape || code == KeyEnter) EndProgram(exitCode);
    }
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
