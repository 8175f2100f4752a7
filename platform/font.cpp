#include "font.h"

#include <array>

namespace font_detail {
// Never defined and not constant: reached while the font is worked out, they stop the build with
// their names.
void GlyphRowsHoldOnlyXAndDot();
void GlyphRowsAreEightCharactersLong();
} // namespace font_detail

namespace {

struct GlyphSource {
    unsigned char Code;
    const char* Rows[8];
};

// Each glyph drawn as 8 rows of 8 characters, 'X' for a set pixel.
constexpr GlyphSource GlyphSources[] = {
#include "font_glyphs.inc"
};

constexpr std::array<std::array<std::uint8_t, 8>, 256> BuildFont() {
    std::array<std::array<std::uint8_t, 8>, 256> bits{};
    for (const GlyphSource& glyph : GlyphSources)
        for (int row = 0; row < 8; ++row) {
            std::uint8_t line = 0;
            for (int column = 0; column < 8; ++column) {
                const char cell = glyph.Rows[row][column];
                if (cell != 'X' && cell != '.') font_detail::GlyphRowsHoldOnlyXAndDot();
                if (cell == 'X') line |= static_cast<std::uint8_t>(0x80 >> column);
            }
            if (glyph.Rows[row][8] != '\0') font_detail::GlyphRowsAreEightCharactersLong();
            bits[glyph.Code][row] = line;
        }
    return bits;
}

} // namespace

constinit const std::array<std::array<std::uint8_t, 8>, 256> FontBits = BuildFont();
