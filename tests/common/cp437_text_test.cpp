/*
 * Checks the conversion between code page 437 bytes and UTF-8 in both directions. Whole texts make
 * the round trip, each byte of the upper half is mapped to Unicode and back, and a short buffer
 * shows where a text is cut.
 */
#include "backends/common/cp437_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Cp437Text, TheGamesTextsBecomeUtf8AndBackUnchanged) {
    // Each text with its characters (one code page 437 byte each) and its UTF-8 bytes.
    const struct {
        const char* Utf8;
        int Characters;
        // The length without the closing zero: "Üzemanyag : " has 12 characters, and its Ü takes
        // two bytes, which makes 13.
        std::size_t Bytes;
    } texts[] = {
        {"Ufo - leszálltál (kilépés: Esc vagy Enter)", 42, 46},
        {"Gratulálok sikeresen leszálltál!", 32, 35},
        {"Üzemanyag : ", 12, 13},
        {"A játék elindításához nyomj meg egy gombot!", 43, 48},
        {"░▒▓│┤╡", 6, 18},
        {"αßΓπ ≡±≥≤ ⌠⌡÷≈°∙·√ⁿ²■", 21, 50},
        {"", 0, 0},
    };
    for (const auto& text : texts) {
        // Zero-filled and one byte larger than the limit passed below, so the text stays
        // terminated whatever the conversion writes.
        std::uint8_t cp437[256] = {};
        const int count = Utf8ToCp437(text.Utf8, cp437, 255);
        char back[512];
        const std::size_t length = Cp437ToUtf8(reinterpret_cast<const char*>(cp437), back, sizeof back);
        EXPECT_STREQ(back, text.Utf8);
        EXPECT_STREQ(Utf8Text(reinterpret_cast<const char*>(cp437)).CStr(), text.Utf8);
        EXPECT_EQ(length, text.Bytes) << text.Utf8;
        EXPECT_EQ(count, text.Characters) << text.Utf8;
    }
}

TEST(Cp437Text, EveryByteOfTheUpperHalfHasItsCharacter) {
    EXPECT_EQ(Cp437ToUnicode('A'), U'A');
    EXPECT_EQ(Cp437ToUnicode('\x81'), U'\u00FC');
    EXPECT_EQ(Cp437ToUnicode('\xA0'), U'\u00E1');
    EXPECT_EQ(Cp437ToUnicode('\xB0'), U'\u2591');
    EXPECT_EQ(Cp437ToUnicode('\xFF'), U'\u00A0');
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char32_t ch = Cp437ToUnicode(static_cast<char>(byte));
        // The way back must give the same byte, which also proves that no two upper bytes share a
        // character.
        EXPECT_EQ(UnicodeToCp437(ch), byte) << byte;
    }
}

TEST(Cp437Text, ATextTooLongIsCutBeforeACharacterThatWouldNotFitWhole) {
    const char cp437[] = "a\x82\xB0z"; // a, é (2 bytes), ░ (3 bytes), z
    // Capacity counts the closing zero: "aé░" needs 1 + 2 + 3 + 1 = 7 bytes, so at 6 the whole ░
    // is dropped.
    const struct {
        std::size_t Capacity;
        const char* Utf8;
    } cases[] = {
        {1, ""}, {2, "a"}, {3, "a"}, {4, "aé"}, {6, "aé"}, {7, "aé░"}, {8, "aé░z"}, {64, "aé░z"},
    };
    for (const auto& c : cases) {
        char out[64];
        // The filler makes a missing closing zero show up as a wrong text.
        std::memset(out, '#', sizeof out);
        const std::size_t length = Cp437ToUtf8(cp437, out, c.Capacity);
        EXPECT_STREQ(out, c.Utf8) << c.Capacity;
        EXPECT_EQ(length, std::strlen(c.Utf8)) << c.Capacity;
    }
}

} // namespace
