// Texts as Windows shows them: the game's code page 437 bytes, and the UTF-8 of the streams (the
// arguments, the diagnostics), each turned into the UTF-16 of the system's calls.
#pragma once

#include "platform/text.h"

#include <cstddef>

inline wchar_t Cp437ToWide(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return static_cast<wchar_t>(code < 0x80 ? code : text_detail::UpperHalf[code - 0x80]);
}

// UTF-8 bytes into at most capacity - 1 UTF-16 units and a terminating zero; what is not UTF-8
// shows as the replacement character. Gives the units written, the zero not counted.
int Utf8ToWide(const char* bytes, std::size_t count, wchar_t* wide, std::size_t capacity);

// A zero-terminated UTF-16 text into at most capacity - 1 bytes of UTF-8 and a zero, never cutting
// a character in two. Gives the bytes written, the zero not counted.
int WideToUtf8(const wchar_t* wide, char* bytes, std::size_t capacity);
