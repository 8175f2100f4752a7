#include "harness.h"

#include "game/entry.h"
#include "game/state.h"
#include "platform/graphics.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr std::uint8_t Sky = 227;
constexpr std::uint8_t Ground = 115;

// A scene drawn from chosen heights.
void DrawScene(const std::int16_t (&heights)[9]) {
    StartGraphics();
    for (int i = 0; i < 9; ++i)
        Heights[i] = heights[i];
    SetFillStyle(SolidFill, Sky);
    Bar(0, 0, 639, 479);
    DrawTerrain();
}

// The colours of one column from the given row down to the bottom.
std::vector<int> ColumnFrom(int x, int top) {
    std::vector<int> colors;
    for (int y = top; y < ScreenHeight; ++y)
        colors.push_back(GetPixel(x, y));
    return colors;
}

TEST(Terrain, PadsHaveThreeRimLinesOverTheFill) {
    struct Case {
        std::int16_t Height;
        int Rim; // row of the top rim line
    };
    for (Case c : {Case{20, 458}, Case{99, 379}, Case{50, 428}}) {
        const std::int16_t heights[9] = {c.Height, c.Height, c.Height, c.Height, c.Height,
                                         c.Height, c.Height, c.Height, c.Height};
        DrawScene(heights);
        for (int x : {0, 17, 39, 80, 279, 599}) {
            EXPECT_EQ(GetPixel(x, c.Rim - 1), Sky) << x;
            std::vector<int> expected = {112, 113, 114};
            expected.resize(ScreenHeight - c.Rim, Ground);
            EXPECT_EQ(ColumnFrom(x, c.Rim), expected) << "height " << c.Height << " column " << x;
        }
    }
}

TEST(Terrain, SlopesTakeRimColoursByDirection) {
    // Slope 0 climbs by one, slope 1 is level, slope 2 falls.
    const std::int16_t heights[9] = {30, 31, 31, 60, 60, 60, 60, 60, 40};
    DrawScene(heights);
    auto rimAt = [](int x) {
        int y = 0;
        while (GetPixel(x, y) == Sky)
            ++y;
        return std::vector<int>{GetPixel(x, y), GetPixel(x, y + 1), GetPixel(x, y + 2), GetPixel(x, y + 3)};
    };
    EXPECT_EQ(rimAt(60), (std::vector<int>{112, 113, 114, Ground}));  // climbing
    EXPECT_EQ(rimAt(140), (std::vector<int>{118, 117, 116, Ground})); // level
    EXPECT_EQ(rimAt(620), (std::vector<int>{118, 117, 116, Ground})); // falling: 60 to 40
    // The last slope reaches column 639 at the height of index 8: top rim on row 478 - 40.
    EXPECT_EQ(GetPixel(639, 477 - 40), Sky);
    EXPECT_EQ(GetPixel(639, 478 - 40), 118);
    EXPECT_EQ(GetPixel(639, 480 - 40), 116);
    // A slope's rim starts at its left column at the left pad's height.
    EXPECT_EQ(GetPixel(120, 478 - 31), 118);
}

TEST(Terrain, TheLandscapeComesFromTheFirstNineDrawsAfterTheSeed) {
    StartScene(SeededScenario(99));
    RandomSeed(99);
    for (int i = 0; i < 9; ++i) {
        const std::int16_t expected = static_cast<std::int16_t>(Random(80) + 20);
        EXPECT_EQ(Heights[i], expected) << i;
        EXPECT_GE(Heights[i], 20);
        EXPECT_LE(Heights[i], 99);
        if (i == 8) continue; // no pad of its own
        // Pads stand at the height drawn; the rest above is sky.
        EXPECT_EQ(GetPixel(80 * i + 20, 478 - Heights[i]), 112) << i;
        EXPECT_EQ(GetPixel(80 * i + 20, 477 - Heights[i]), Sky) << i;
    }
    EXPECT_EQ(Fuel, 200);
}

std::vector<std::uint8_t> PaletteBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 5 + 1);
    return bytes;
}

TEST(PaletteFile, SetsAllEntriesFromTheBytesAsStored) {
    for (std::size_t size : {768u, 769u, 1000u}) {
        GameFolder folder;
        folder.Write("Ufo.pal", PaletteBytes(size));
        StartGraphics();
        std::filesystem::current_path(folder.Path());
        LoadPalette();
        const auto expected = PaletteBytes(768);
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Display.Palette[i][k], expected[static_cast<std::size_t>(3 * i + k)])
                    << size << " " << i;
    }
}

TEST(PaletteFile, AShortFileSetsWhatItHoldsThenEndsWith100) {
    GameFolder folder;
    folder.Write("Ufo.pal", PaletteBytes(767));
    const Outcome outcome = RunScenario(FolderScenario(folder.Path()));
    EXPECT_EQ(outcome.ExitCode, 100);
    EXPECT_EQ(outcome.Output.substr(0, 20), "Runtime error 100 at");
    EXPECT_NE(outcome.Diagnostic.find("Ufo.pal"), std::string::npos);
    EXPECT_EQ(Display.Palette[254][2], PaletteBytes(767)[3 * 254 + 2]);
    EXPECT_EQ(Display.Palette[255][0], 0); // entry 255 never set
}

TEST(PaletteFile, AMissingFileEndsWith2AndNamesIt) {
    GameFolder folder;
    folder.Remove("Ufo.pal");
    const Outcome outcome = RunScenario(FolderScenario(folder.Path()));
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_EQ(outcome.Output.substr(0, 20), "Runtime error 002 at");
    EXPECT_NE(outcome.Diagnostic.find("Ufo.pal"), std::string::npos);
    EXPECT_NE(outcome.Diagnostic.find("no such file"), std::string::npos);
}

TEST(PaletteFile, EveryFileOperationHasItsOwnSite) {
    // A missing file fails at the open, a short one at one of the three reads.
    std::set<std::string> lines;
    for (std::size_t size : {0u, 765u, 766u, 767u}) {
        GameFolder folder;
        if (size == 0)
            folder.Remove("Ufo.pal");
        else
            folder.Write("Ufo.pal", PaletteBytes(size));
        lines.insert(RunScenario(FolderScenario(folder.Path())).Output);
    }
    EXPECT_EQ(lines.size(), 4u);
}

TEST(PaletteFile, TheShippedPaletteGivesTheSceneItsColours) {
    StartScene(Scenario{});
    // Sky, ground and text colours are what the scene needs to be seen.
    auto brightness = [](int index) {
        return Display.Palette[index][0] + Display.Palette[index][1] + Display.Palette[index][2];
    };
    EXPECT_EQ(brightness(255), 3 * 63);
    EXPECT_NE(brightness(227), brightness(115));
    EXPECT_GT(brightness(255) - brightness(115), 60); // white text stays readable on the gauge
    EXPECT_EQ(GetPixel(320, 10), Sky);
    EXPECT_EQ(GetPixel(320, 479), Ground);
}

} // namespace
