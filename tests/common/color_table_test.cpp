// The palette's colours as each display takes them, read back as the display reads them.
#include "backends/common/color_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

// Four bytes in memory order. The defaulted comparison lets EXPECT_EQ match all four at once.
struct Bytes {
    std::uint8_t B[4];
    bool operator==(const Bytes&) const = default;
};

// Copies the number out byte by byte, so the order seen is the machine's own; the expected bytes
// below hold on a little-endian one.
Bytes InMemory(std::uint32_t color) {
    Bytes bytes{};
    std::memcpy(bytes.B, &color, sizeof color);
    return bytes;
}

// GoogleTest finds this by argument lookup when a comparison fails. The int{} matters: a
// std::uint8_t would be streamed as a character.
void PrintTo(const Bytes& bytes, std::ostream* out) {
    *out << int{bytes.B[0]} << ' ' << int{bytes.B[1]} << ' ' << int{bytes.B[2]} << ' ' << int{bytes.B[3]};
}

TEST(ColorTable, EachDisplayFindsTheComponentsWhereItLooks) {
    // Entry 7 is pure red, 8 pure green, 9 pure blue, 255 a mixed colour at the table's end.
    std::uint8_t palette[256][3] = {};
    palette[7][0] = 63;
    palette[8][1] = 63;
    palette[9][2] = 63;
    // Components run from 0 to 63 and must be widened to 0 to 255: 32, 16 and 1 become 130, 65 and
    // 4 (0x82, 0x41, 0x04). A bare shift by two would give 128, 64 and 4.
    palette[255][0] = 32;
    palette[255][1] = 16;
    palette[255][2] = 1;
    const struct {
        const char* Display;
        PixelLayout Layout;
        Bytes Red, Green, Blue, Mixed;
    } cases[] = {
        // A number 0xAARRGGBB: blue, green, red, alpha in little-endian memory.
        {"texture",
         ArgbNumbers,
         {0, 0, 255, 255},
         {0, 255, 0, 255},
         {255, 0, 0, 255},
         {0x04, 0x41, 0x82, 255}},
        {"canvas", RgbaBytes, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0x82, 0x41, 0x04, 255}},
        {"DIB", BgrZeroBytes, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0x04, 0x41, 0x82, 0}},
    };
    for (const auto& c : cases) {
        std::uint32_t colors[256];
        FillColorTable(palette, c.Layout, colors);
        EXPECT_EQ(InMemory(colors[7]), c.Red) << c.Display;
        EXPECT_EQ(InMemory(colors[8]), c.Green) << c.Display;
        EXPECT_EQ(InMemory(colors[9]), c.Blue) << c.Display;
        EXPECT_EQ(InMemory(colors[255]), c.Mixed) << c.Display;
        // Entry 0 was left all zero, so only the bits the layout sets in every colour remain.
        EXPECT_EQ(InMemory(colors[0]), InMemory(c.Layout.Always)) << c.Display << ": black";
    }
}

TEST(ColorTable, TheDacDropsTheUpperTwoBitsOfEachComponent) {
    std::uint8_t palette[256][3] = {};
    // Each component gets a different pair of upper bits, yet 96, 144 and 193 must count as 32, 16
    // and 1, the values of entry 2.
    palette[1][0] = 0x40 | 32;
    palette[1][1] = 0x80 | 16;
    palette[1][2] = 0xC0 | 1;
    palette[2][0] = 32;
    palette[2][1] = 16;
    palette[2][2] = 1;
    std::uint32_t colors[256];
    FillColorTable(palette, ArgbNumbers, colors);
    EXPECT_EQ(colors[1], colors[2]);
    // Equality alone would also pass if both entries were wrong alike, so the number itself is
    // pinned.
    EXPECT_EQ(colors[2], 0xFF824104u);
}

} // namespace
