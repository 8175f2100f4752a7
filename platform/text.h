// Texts as the game keeps them: up to 255 bytes of code page 437, without allocation.
#pragma once

#include <cstdint>
#include <string_view>

// The code page 437 byte of a Unicode character, or -1 when the code page lacks it.
// Control characters have no glyph worth typing and also give -1.
constexpr int UnicodeToCp437(char32_t ch);

struct Text {
    static constexpr int Capacity = 255;

    std::uint8_t Length = 0;
    char Chars[Capacity + 1] = {}; // always zero-terminated after Length

    constexpr std::string_view View() const { return {Chars, Length}; }
    constexpr const char* CStr() const { return Chars; }

    // Longer results are cut at the capacity, as a short string of the game's language would be.
    constexpr Text& operator+=(std::string_view more) {
        for (char ch : more) {
            if (Length == Capacity) break;
            Chars[Length++] = ch;
        }
        Chars[Length] = '\0';
        return *this;
    }
    constexpr Text& operator+=(const Text& more) { return *this += more.View(); }
    friend constexpr Text operator+(Text left, const Text& right) { return left += right; }
    friend constexpr Text operator+(Text left, std::string_view right) { return left += right; }
    friend constexpr bool operator==(const Text& a, const Text& b) { return a.View() == b.View(); }
};

constexpr Text MakeText(std::string_view bytes) {
    Text text;
    text += bytes;
    return text;
}

// The decimal text of a 16-bit signed integer: "-" for negatives, no leading zeros or blanks.
constexpr Text IntToText(std::int16_t value) {
    char digits[8];
    int count = 0;
    std::int32_t magnitude = value < 0 ? -std::int32_t{value} : value;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    Text text;
    if (value < 0) text += "-";
    while (count > 0) {
        char digit[1] = {digits[--count]};
        text += std::string_view(digit, 1);
    }
    return text;
}

namespace text_detail {
// Unicode characters of code page 437's upper half, 0x80 to 0xFF.
inline constexpr char32_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Decodes one UTF-8 sequence at bytes[at]; returns the character (0xFFFD when malformed) and
// advances at past it.
constexpr char32_t DecodeUtf8(std::string_view bytes, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(bytes[at++]);
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF8) return 0xFFFD;
    char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if (at >= bytes.size()) return 0xFFFD;
        const auto next = static_cast<unsigned char>(bytes[at]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        ch = (ch << 6) | (next & 0x3F);
        ++at;
    }
    return ch;
}
// Never defined and not constant: reached while a constant is worked out, it stops the build and
// the compiler's message names it. (A throw would too, but the Windows exe is built without
// exceptions.)
void CharacterMissingFromCodePage437();

} // namespace text_detail

constexpr int UnicodeToCp437(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
    for (int i = 0; i < 128; ++i)
        if (text_detail::UpperHalf[i] == ch) return 0x80 + i;
    return -1;
}

// Turns UTF-8 into code page 437, dropping what the code page lacks; writes at most capacity
// bytes into out and returns how many.
constexpr int Utf8ToCp437(std::string_view utf8, std::uint8_t* out, int capacity) {
    int count = 0;
    std::size_t at = 0;
    while (at < utf8.size() && count < capacity) {
        const int code = UnicodeToCp437(text_detail::DecodeUtf8(utf8, at));
        if (code >= 0) out[count++] = static_cast<std::uint8_t>(code);
    }
    return count;
}

// A game text written readably in the source and stored as code page 437 bytes. Used in constant
// initialisers, so a character the code page lacks stops the build.
consteval Text Cp437(const char* utf8) {
    std::string_view source(utf8);
    Text text;
    std::size_t at = 0;
    while (at < source.size()) {
        const int code = UnicodeToCp437(text_detail::DecodeUtf8(source, at));
        if (code < 0) text_detail::CharacterMissingFromCodePage437();
        const char byte[1] = {static_cast<char>(code)};
        text += std::string_view(byte, 1);
    }
    return text;
}
