/*
 * Converts text between UTF-8 and UTF-16 within the caller's buffer. Both ways try the whole text
 * first, then ever shorter beginnings of it, cut only between characters. A capacity of 0 writes
 * nothing, not even the terminating zero.
 */
#include "backends/win32/win32_text.h"

#include <windows.h>

int Utf8ToWide(const char* bytes, std::size_t count, wchar_t* wide, std::size_t capacity) {
    if (capacity == 0) return 0;
    // Cut at a character's start, so that a text too long for the room loses whole characters.
    std::size_t fits = count;
    while (fits > 0) {
        const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(fits), nullptr, 0);
        // Strictly less, because the terminating zero needs a unit too: with a capacity of 4,
        // three units pass and four do not.
        if (units >= 0 && static_cast<std::size_t>(units) < capacity) break;
        --fits;
        // A byte of the form 10xxxxxx at the cut continues a character, so the cut moves back to
        // that character's first byte.
        while (fits > 0 && (static_cast<unsigned char>(bytes[fits]) & 0xC0) == 0x80)
            --fits;
    }
    const int units = fits == 0 ? 0
                                : MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(fits), wide,
                                                      static_cast<int>(capacity));
    wide[units > 0 ? units : 0] = L'\0';
    return units > 0 ? units : 0;
}

int WideToUtf8(const wchar_t* wide, char* bytes, std::size_t capacity) {
    if (capacity == 0) return 0;
    int length = 0;
    while (wide[length] != L'\0')
        ++length;
    // Whole characters only: a surrogate pair stays together.
    for (int take = length; take > 0; --take) {
        // The unit after the cut is the second half of a pair; cutting here would leave its first
        // half alone.
        if (take < length && wide[take] >= 0xDC00 && wide[take] <= 0xDFFF) continue;
        const int written = WideCharToMultiByte(CP_UTF8, 0, wide, take, bytes, static_cast<int>(capacity) - 1,
                                                nullptr, nullptr);
        if (written > 0) {
            bytes[written] = '\0';
            return written;
        }
    }
    bytes[0] = '\0';
    return 0;
}
