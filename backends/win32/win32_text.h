// Texts as Windows shows them: the game's code page 437 bytes, and the UTF-8 of the streams (the
// arguments, the diagnostics), each turned into the UTF-16 of the system's calls.
#pragma once

#include "backends/common/cp437_text.h"

#include <cstddef>

// Code page 437 lies wholly in the first 64K characters: one UTF-16 unit each.
inline wchar_t Cp437ToWide(char byte) {
    return static_cast<wchar_t>(Cp437ToUnicode(byte));
}

// UTF-8 bytes into at most capacity - 1 UTF-16 units and a terminating zero; what is not UTF-8
// shows as the replacement character. Gives the units written, the zero not counted.
int Utf8ToWide(const char* bytes, std::size_t count, wchar_t* wide, std::size_t capacity);

// A zero-terminated UTF-16 text into at most capacity - 1 bytes of UTF-8 and a zero, never cutting
// a character in two. Gives the bytes written, the zero not counted.
int WideToUtf8(const wchar_t* wide, char* bytes, std::size_t capacity);
