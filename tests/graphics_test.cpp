/*
 * Checks the drawing routines pixel by pixel on a started screen, reading results back through
 * GetPixel, the font's bits or the shared Display. The fixture starts the graphics before each of
 * its tests, and its colour count scans the whole screen, so a test that also checks chosen points
 * catches stray pixels elsewhere. This works because each test draws in colours the screen does
 * not yet hold. The tests outside the fixture read tables or conversions directly, or run the
 * start of the graphics themselves to see it fail or succeed.
 */
#include "harness.h"

#include "platform/font.h"
#include "platform/graphics.h"

#include <gtest/gtest.h>

namespace {

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override { StartGraphics(); }
    // Adds one for every pixel of exactly this palette index on the whole screen, so a drawing
    // must use an index the background lacks.
    static int CountColor(std::uint8_t color) {
        int count = 0;
        for (const auto& row : Display.Pixels)
            for (std::uint8_t pixel : row)
                count += pixel == color;
        return count;
    }
};

TEST_F(GraphicsTest, BarFillsBothCornersAndNothingOutside) {
    SetFillStyle(SolidFill, 7);
    Bar(10, 20, 12, 21);
    // Both corners are inclusive: columns 10 to 12 times rows 20 and 21 make 6 pixels.
    EXPECT_EQ(CountColor(7), 6);
    for (int x : {10, 11, 12})
        for (int y : {20, 21})
            EXPECT_EQ(GetPixel(x, y), 7) << x << "," << y;
    EXPECT_EQ(GetPixel(9, 20), 0);
    EXPECT_EQ(GetPixel(13, 21), 0);
    EXPECT_EQ(GetPixel(10, 22), 0);
}

TEST_F(GraphicsTest, LineDrawsBothEndPoints) {
    struct Case {
        int x1, y1, x2, y2, pixels;
    };
    // The count is the longer of the two distances plus one: (50, 50) to (89, 30) spans 39 columns
    // and 20 rows, so 40 pixels, and a line from a point to itself still draws 1.
    const Case cases[] = {
        {0, 0, 39, 0, 40}, {5, 5, 5, 5, 1}, {100, 10, 60, 10, 41}, {50, 50, 89, 30, 40}, {7, 3, 7, 12, 10}};
    for (const Case& c : cases) {
        // Starts afresh for each case, because all lines share colour 9 and earlier ones would add
        // to the count.
        StartGraphics();
        SetColor(9);
        Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(GetPixel(c.x1, c.y1), 9);
        EXPECT_EQ(GetPixel(c.x2, c.y2), 9);
        EXPECT_EQ(CountColor(9), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST_F(GraphicsTest, WritesOutsideTheScreenAreClippedAndReadsGiveAFixedValue) {
    SetFillStyle(SolidFill, 3);
    Bar(630, 470, 700, 480); // reaches past the right and the bottom edge
    // Only columns 630 to 639 and rows 470 to 479 are on the screen.
    EXPECT_EQ(CountColor(3), 10 * 10);
    SetColor(4);
    Line(-10, -10, 10, 10);
    // Of the diagonal's 21 points, (0, 0) to (10, 10) are visible.
    EXPECT_EQ(CountColor(4), 11);
    PutPixel(-1, 0, 5);
    // In row-by-row storage x = 640 would run on into the next row, so the count below covers the
    // whole screen rather than the nearby pixels.
    PutPixel(640, 0, 5);
    PutPixel(0, 480, 5);
    PutPixel(32767, -32768, 5);
    EXPECT_EQ(CountColor(5), 0);
    EXPECT_EQ(GetPixel(-1, 0), OffScreenColor);
    EXPECT_EQ(GetPixel(639, 480), OffScreenColor);
    EXPECT_EQ(GetPixel(-32768, 32767), OffScreenColor);
}

TEST_F(GraphicsTest, FillPolyFillsASlopeAndOutlinesIt) {
    // The landscape's slope: bottom edge on the clipped row 480, top edge falling to the right.
    SetFillStyle(SolidFill, 115);
    SetColor(116);
    const PointType corners[4] = {{40, 480}, {79, 480}, {79, 441}, {40, 421}};
    FillPoly(4, corners);
    for (int x = 40; x <= 79; ++x) {
        // The top edge runs from (40, 421) to (79, 441); the column is solid from there down.
        int top = 0;
        // The bound ends the search in an empty column at 480, which then fails the tolerance
        // below.
        while (top < ScreenHeight && GetPixel(x, top) == 0)
            ++top;
        // The edge falls 20 rows over 39 columns: at x = 60 the ideal is about 431.3, so a top of
        // 431 or 432 passes.
        const double ideal = 421 + (x - 40) * 20.0 / 39.0;
        EXPECT_NEAR(top, ideal, 1.0) << "column " << x;
        for (int y = top; y <= 479; ++y)
            ASSERT_NE(GetPixel(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(GetPixel(39, 470), 0);
    EXPECT_EQ(GetPixel(80, 470), 0);
    // The outline is drawn in the current colour over the fill.
    EXPECT_EQ(GetPixel(40, 421), 116);
    EXPECT_EQ(GetPixel(79, 441), 116);
    EXPECT_EQ(GetPixel(40, 450), 116);
    // Well below the top edge and away from both sides, so the fill colour must remain here.
    EXPECT_EQ(GetPixel(60, 460), 115);
}

TEST_F(GraphicsTest, TextSetsOnlyGlyphPixelsInEightByEightCells) {
    // A background other than 0 shows whether unlit glyph pixels leave what was there before.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            PutPixel(x, y, 50);
    SetColor(255);
    OutTextXY(3, 4, Cp437("AÜé"));
    const std::uint8_t codes[3] = {'A', 0x9A, 0x82};
    for (int i = 0; i < 3; ++i)
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                // The highest bit of a row is its leftmost pixel.
                const bool set = FontBits[codes[i]][row] & (0x80 >> column);
                EXPECT_EQ(GetPixel(3 + 8 * i + column, 4 + row), set ? 255 : 50)
                    << i << " " << row << " " << column;
            }
    // The loop above looks only inside the three cells; the total rules out lit pixels anywhere
    // else.
    EXPECT_EQ(CountColor(255), [&] {
        int bits = 0;
        for (std::uint8_t code : codes)
            for (std::uint8_t row : FontBits[code])
                bits += __builtin_popcount(row);
        return bits;
    }());
}

TEST(Font, EveryTextCharacterHasAGlyphAndAccentsDiffer) {
    for (int code = 0x21; code <= 0x7E; ++code) {
        int bits = 0;
        for (std::uint8_t row : FontBits[code])
            bits += __builtin_popcount(row);
        EXPECT_GT(bits, 0) << "code " << code;
    }
    const std::pair<char, std::uint8_t> accented[] = {{'a', 0xA0}, {'e', 0x82}, {'i', 0xA1}, {'o', 0xA2},
                                                      {'o', 0x94}, {'u', 0xA3}, {'u', 0x81}, {'U', 0x9A}};
    for (auto [plain, code] : accented)
        EXPECT_NE(FontBits[static_cast<std::uint8_t>(plain)], FontBits[code]) << int(code);
    EXPECT_NE(FontBits[0x81], FontBits[0x9A]); // ü and Ü
}

TEST_F(GraphicsTest, PaletteEntriesKeepTheBytesAsGiven) {
    SetRGBPalette(0, 1, 2, 3);
    // 200 and 64 do not fit in six bits, yet must be stored unreduced.
    SetRGBPalette(255, 200, 64, 63);
    EXPECT_EQ(Display.Palette[0][0], 1);
    EXPECT_EQ(Display.Palette[0][2], 3);
    EXPECT_EQ(Display.Palette[255][0], 200);
    EXPECT_EQ(Display.Palette[255][1], 64);
}

TEST(Dac, SixBitComponentsExpandToEightBits) {
    // Only the low six bits count: 64 gives the level of 0, and 127 and 255 that of 63.
    const std::pair<int, int> cases[] = {{0, 0},    {1, 4},  {31, 125},  {32, 130},
                                         {63, 255}, {64, 0}, {127, 255}, {255, 255}};
    for (auto [component, level] : cases)
        EXPECT_EQ(DacLevel(static_cast<std::uint8_t>(component)), level) << component;
}

TEST(GraphicsStart, AFailedStartEndsAtTheFirstDrawingWithTheLibrarysLine) {
    Scenario scenario;
    scenario.DisplayAvailable = false;
    const Outcome outcome = RunScenario(scenario);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Output, "BGI Error: Graphics not initialized (use InitGraph)\r\n");
}

TEST(GraphicsStart, OnlyTheBuiltInDriverOpensTheWindow) {
    ResetEverything();
    HeadlessStart({});
    EXPECT_LT(InstallUserDriver("vga", nullptr), 0);
    // A number that did not come from installing the driver, so the start must be refused.
    std::int16_t driver = 9;
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_FALSE(Display.Started);
    driver = InstallUserDriver("SVGA256", nullptr);
    InitGraph(driver, mode, "");
    EXPECT_TRUE(Display.Started);
    // Counts over both InitGraph calls, so the refused one opened no window.
    EXPECT_EQ(HeadlessResult().WindowOpens, 1);
}

} // namespace
