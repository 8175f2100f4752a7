#include "backends/common/cp437_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Cp437Text, TheGamesTextsBecomeUtf8AndBackUnchanged) {
    const char* const texts[] = {
        "Ufo - leszálltál (kilépés: Esc vagy Enter)",
        "Gratulálok sikeresen leszálltál!",
        "Üzemanyag : ",
        "A játék elindításához nyomj meg egy gombot!",
        "░▒▓│┤╡",
        "αßΓπ ≡±≥≤ ⌠⌡÷≈°∙·√ⁿ²■",
        "",
    };
    for (const char* utf8 : texts) {
        std::uint8_t cp437[256] = {};
        const int count = Utf8ToCp437(utf8, cp437, 255);
        char back[512];
        const std::size_t length = Cp437ToUtf8(reinterpret_cast<const char*>(cp437), back, sizeof back);
        EXPECT_STREQ(back, utf8);
        EXPECT_STREQ(Utf8Text(reinterpret_cast<const char*>(cp437)).CStr(), utf8);
        EXPECT_EQ(length, std::string(utf8).size()) << utf8;
        EXPECT_LT(count, static_cast<int>(length) + 1) << utf8;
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
        EXPECT_EQ(UnicodeToCp437(ch), byte) << byte;
    }
}

TEST(Cp437Text, ATextTooLongIsCutBeforeACharacterThatWouldNotFitWhole) {
    const char cp437[] = "a\x82\xB0z"; // a, é (2 bytes), ░ (3 bytes), z
    const struct {
        std::size_t Capacity;
        const char* Utf8;
    } cases[] = {
        {1, ""}, {2, "a"}, {3, "a"}, {4, "aé"}, {6, "aé"}, {7, "aé░"}, {8, "aé░z"}, {64, "aé░z"},
    };
    for (const auto& c : cases) {
        char out[64];
        std::memset(out, '#', sizeof out);
        const std::size_t length = Cp437ToUtf8(cp437, out, c.Capacity);
        EXPECT_STREQ(out, c.Utf8) << c.Capacity;
        EXPECT_EQ(length, std::strlen(c.Utf8)) << c.Capacity;
    }
}

} // namespace
