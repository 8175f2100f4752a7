// Ending the program, normally or on a fatal error.
#pragma once

#include <cstdint>

// Where in the program a fatal error happened, shown as SSSS:OOOO in the run-time error line.
// Every file operation has its own site so that the line tells them apart.
struct ErrorSite {
    std::uint16_t Segment;
    std::uint16_t Offset;
};

// Flushes standard output and ends the program; the window keeps its last picture until then.
[[noreturn]] void EndProgram(int exitCode);

// The game's work is done: standard output is flushed and the exit code fixed, but the last
// picture stays on show, titled so, until the player dismisses it with Esc or Enter (the key that
// ended the game among them) or closes the window. Any other key does nothing.
[[noreturn]] void EndProgramKeepingPicture(int exitCode, const char* title);

// Writes "Runtime error NNN at SSSS:OOOO." to standard output, detail (when given) to standard
// error, and ends the program with the error number as exit code.
[[noreturn]] void FatalError(int errorNumber, ErrorSite site, const char* detail);

// The exact run-time error line, CR LF included; line must hold at least 40 bytes.
void FormatRuntimeError(int errorNumber, ErrorSite site, char* line);

// Text on standard output, as the console of the game's platform would take it.
void WriteConsole(const char* text);
