// The game's texts are code page 437 bytes, as everywhere on its platform; a window's title or
// the page's status line takes Unicode.
#pragma once

#include "platform/text.h"

#include <cstddef>

// The Unicode character of a code page 437 byte (the control range as ASCII).
constexpr char32_t Cp437ToUnicode(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x80 ? char32_t{code} : text_detail::UpperHalf[code - 0x80];
}

// Writes the zero-terminated code page 437 text as zero-terminated UTF-8 into out, which holds
// capacity bytes (at least 1); a character that would not fit whole ends the text there.
// Returns the bytes written, the terminator not counted.
inline std::size_t Cp437ToUtf8(const char* cp437, char* out, std::size_t capacity) {
    std::size_t length = 0;
    for (; *cp437 != '\0'; ++cp437) {
        const char32_t ch = Cp437ToUnicode(*cp437);
        char bytes[3];
        std::size_t count = 0;
        // Code page 437 lies wholly in the first 64K characters: three bytes at most.
        if (ch < 0x80) {
            bytes[count++] = static_cast<char>(ch);
        } else if (ch < 0x800) {
            bytes[count++] = static_cast<char>(0xC0 | ch >> 6);
            bytes[count++] = static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            bytes[count++] = static_cast<char>(0xE0 | ch >> 12);
            bytes[count++] = static_cast<char>(0x80 | (ch >> 6 & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (ch & 0x3F));
        }
        if (length + count + 1 > capacity) break;
        for (std::size_t i = 0; i < count; ++i)
            out[length++] = bytes[i];
    }
    out[length] = '\0';
    return length;
}

// A code page 437 text as UTF-8, for as long as the object lives; long texts are cut.
class Utf8Text {
  public:
    explicit Utf8Text(const char* cp437) { Cp437ToUtf8(cp437, Bytes_, sizeof Bytes_); }
    const char* CStr() const { return Bytes_; }

  private:
    char Bytes_[1024];
};
