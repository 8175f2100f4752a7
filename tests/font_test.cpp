// The accented capitals of the 8 x 8 font read as capitals beside their small letters.
#include "harness.h"

#include "platform/font.h"
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct AccentedPair {
    std::uint8_t Capital, Small, Plain; // code page 437
    int BodyTop;                        // the capital's body fills every row from here to 6
};
constexpr AccentedPair Pairs[] = {
    {0x8E, 0x84, 'A', 1}, // Ä ä
    {0x8F, 0x86, 'A', 1}, // Å å
    {0x90, 0x82, 'E', 1}, // É é
    {0x99, 0x94, 'O', 1}, // Ö ö
    {0x9A, 0x81, 'U', 1}, // Ü ü
    {0xA5, 0xA4, 'N', 2}, // Ñ ñ: the tilde takes two rows
};

// The glyphs as their source draws them, 'X' for a lit pixel: what the screen must show, read
// without the font's own packing into bits.
struct GlyphPicture {
    unsigned char Code;
    const char* Rows[8];
};
constexpr GlyphPicture GlyphPictures[] = {
#include "platform/font_glyphs.inc"
};

const GlyphPicture* PictureOf(std::uint8_t code) {
    for (const GlyphPicture& glyph : GlyphPictures)
        if (glyph.Code == code) return &glyph;
    return nullptr;
}

bool RowLit(std::uint8_t code, int row) {
    return FontBits[code][row] != 0;
}

int Ink(std::uint8_t code, int fromRow, int toRow) {
    int lit = 0;
    for (int row = fromRow; row <= toRow; ++row)
        lit += __builtin_popcount(FontBits[code][row]);
    return lit;
}

TEST(Font, AccentedCapitalsStandAHeadTallerThanTheirSmallLetters) {
    for (const AccentedPair& pair : Pairs) {
        const std::uint8_t capital = pair.Capital;
        // On the baseline like the plain capital, with nothing in the descender row.
        EXPECT_TRUE(RowLit(capital, 6)) << int{capital};
        EXPECT_FALSE(RowLit(capital, 7)) << int{capital};
        EXPECT_TRUE(RowLit(capital, 0)) << int{capital} << ": the mark stands in row 0";
        for (int row = pair.BodyTop; row <= 6; ++row)
            EXPECT_TRUE(RowLit(capital, row)) << int{capital} << ": the body has a gap in row " << row;
        // Where the small letter has at most its mark, the capital has its body.
        EXPECT_GE(Ink(capital, pair.BodyTop, pair.BodyTop + 1),
                  Ink(pair.Small, pair.BodyTop, pair.BodyTop + 1) + 3)
            << int{capital};
        EXPECT_NE(FontBits[capital], FontBits[pair.Plain]);
    }
}

// Each pair as the game draws it (plain capital, accented capital, small letter), enlarged eight
// times into accented_capitals.bmp in the build folder, for looking at.
TEST(Font, TheAccentedCapitalsAreShownEnlarged) {
    constexpr int Zoom = 8;
    constexpr int Width = 80; // two pairs to a line, three lines
    constexpr int Height = 56;
    StartGraphics();
    SetColor(255);
    for (int i = 0; i < 6; ++i) {
        const char text[] = {static_cast<char>(Pairs[i].Plain), static_cast<char>(Pairs[i].Capital),
                             static_cast<char>(Pairs[i].Small)};
        OutTextXY(static_cast<std::int16_t>(8 + (i % 2) * 40), static_cast<std::int16_t>(8 + (i / 2) * 16),
                  MakeText(std::string_view(text, 3)));
    }
    const int width = Width * Zoom;
    const int height = Height * Zoom;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t value =
                GetPixel(static_cast<std::int16_t>(x / Zoom), static_cast<std::int16_t>(y / Zoom));
            // A grid line between the font's pixels, so that they can be counted.
            const bool grid = x % Zoom == 0 || y % Zoom == 0;
            pixels[static_cast<std::size_t>(y * width + x)] = value == 255 ? 255 : grid ? 1 : 0;
            lit += value == 255 && x % Zoom == 0 && y % Zoom == 0;
        }
    // Every cell shows its glyph's picture, pixel for pixel.
    int expected = 0;
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t codes[] = {Pairs[i].Plain, Pairs[i].Capital, Pairs[i].Small};
        for (int k = 0; k < 3; ++k) {
            const GlyphPicture* glyph = PictureOf(codes[k]);
            ASSERT_NE(glyph, nullptr) << int{codes[k]};
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column) {
                    const bool on = glyph->Rows[row][column] == 'X';
                    expected += on;
                    const int x = 8 + (i % 2) * 40 + 8 * k + column;
                    const int y = 8 + (i / 2) * 16 + row;
                    EXPECT_EQ(GetPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 255, on)
                        << "glyph " << int{codes[k]} << " row " << row << " column " << column;
                }
        }
    }
    // And nothing else is lit.
    EXPECT_EQ(lit, expected);
    std::vector<std::uint8_t> bmp = MakeBmp(width, height, pixels);
    const std::uint8_t colours[][3] = {{40, 24, 16}, {64, 48, 40}}; // blue, green, red
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c)
            bmp[54 + 4 * i + c] = colours[i][c];
    for (int c = 0; c < 3; ++c)
        bmp[54 + 4 * 255 + c] = 255;
    const std::filesystem::path file = DistDir().parent_path() / "accented_capitals.bmp";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace
