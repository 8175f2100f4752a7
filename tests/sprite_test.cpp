/*
 * Checks how bitmap files become sprites and how sprites are drawn, moved and taken off the
 * screen. Loader cases build small files in a temporary folder and compare the filled record, exit
 * code and file call counts; picture cases compare the shipped files with their sources. Drawing
 * cases then follow one cycle: save the background, draw, erase the trail for a coming shift, draw
 * at the new place, restore. The sprite carries its place and saved background from one call to
 * the next, so that order matters. Screen contents and the call counters FileCalls and PixelCalls
 * are shared state, which tests set up or clear before measuring.
 */
#include "harness.h"

#include "asset_source.h"
#include "crash/debris.h"
#include "game/entry.h"
#include "game/state.h"
#include "platform/files.h"
#include "platform/program.h"
#include "sprite/sprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Fills a sprite before loading, so that a byte the loader left alone can be told from one it
// wrote. A 16-bit field left alone reads 0xABAB.
constexpr std::uint8_t Untouched = 0xAB;

// A picture whose every pixel tells its place: column in the low bits, row above them.
std::vector<std::uint8_t> Numbered(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    // Values wrap at 256 and so can repeat: in a picture 36 wide, column 34 of row 6 gives 222 +
    // 34 = 256, stored as 0 like the first pixel. Neighbours still differ, by 1 along a row and 37
    // down a column, so a picture shifted by one cell shows.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            pixels[static_cast<std::size_t>(r * width + c)] = static_cast<std::uint8_t>(r * 37 + c);
    return pixels;
}

// One file and what loading it must leave behind. An empty Expected means that no pixel may be
// written, except with exit code 100, where the pixels are not compared.
struct LoadCase {
    const char* Name;
    std::vector<std::uint8_t> File;
    int ExitCode;      // -1: loads
    int Width, Height; // as read
    // Expected Image[c][r] for c < Width, r < Height.
    std::function<std::uint8_t(int c, int r)> Expected;
};

struct LoadResult {
    Outcome Ended;
    bool Loaded = false;
    Sprite Record{};
};

// Runs the loader as a routine that may end the program, and returns both the ending and the
// record as it stood then, so that failed loads can be inspected too.
LoadResult Load(const std::vector<std::uint8_t>& file) {
    GameFolder folder;
    folder.Write("test.bmp", file);
    StartGraphics();
    std::filesystem::current_path(folder.Path());
    // Static storage lets the lambda below name the sprite without capturing it. It also outlives
    // each call, hence the refill on the next line before every load.
    static Sprite sprite;
    std::memset(&sprite, Untouched, sizeof sprite);
    LoadResult result;
    // EndProgram(-1) is reached only if LoadBitmap returns, so exit code -1 means a completed
    // load. It cannot be confused with the error codes 100, 200 and 201 that the cases expect.
    result.Ended = RunRoutine([] {
        LoadBitmap(MakeText("test.bmp"), sprite);
        EndProgram(-1);
    });
    result.Loaded = result.Ended.ExitCode == -1;
    result.Record = sprite;
    return result;
}

std::vector<LoadCase> LoadCases() {
    std::vector<LoadCase> cases;
    const auto big = Numbered(36, 48);
    cases.push_back({"36x48, no padding: the first file row is row 47", MakeBmp(36, 48, big), -1, 36, 48,
                     [big](int c, int r) { return big[static_cast<std::size_t>(r * 36 + c)]; }});
    const auto small = Numbered(10, 5);
    // Five file rows of 12 bytes make 60 bytes for 50 pixels; the 10 left over, shared among 5
    // rows, give the padding of 2.
    cases.push_back({"10x5 in rows of 12 bytes: two bytes skipped after each row", MakeBmp(10, 5, small, 2),
                     -1, 10, 5,
                     [small](int c, int r) { return small[static_cast<std::size_t>(r * 10 + c)]; }});
    {
        // 4 x 2 without stored padding, then 4 trailing bytes: P = 4 / 2 = 2, so the second file row
        // (the top row) is read 2 bytes late: its first two pixels come from the bottom row's end.
        std::vector<std::uint8_t> file = MakeBmp(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 4);
        // The expected pixels are taken from the file's own bytes. The pixel area holds 5 6 7 8,
        // then 1 2 3 4, then the four trailing bytes. Reading 4 and skipping 2 gives row 1 as 5 6
        // 7 8, and row 0 as 3 4 followed by the first two trailing bytes.
        cases.push_back({"trailing bytes enlarge the padding", file, -1, 4, 2, [file](int c, int r) {
                             const std::size_t fileRow = static_cast<std::size_t>(1 - r);
                             // Pixel bytes start at 1078 in an 8-bit BMP: 14 and 40 bytes of
                             // headers, then 256 palette entries of 4 bytes.
                             return file[1078 + fileRow * (4 + 2) + static_cast<std::size_t>(c)];
                         }});
    }
    {
        const auto wide = Numbered(260, 2);
        // 260 is 256 + 4, so the width reads as 4. The area then has 520 - 4 * 2 = 512 bytes too
        // many, 256 for each of the 2 rows; 4 read and 256 skipped make 260, which keeps the rows
        // in step.
        cases.push_back({"260 wide: only the low byte counts, P = 256", MakeBmp(260, 2, wide), -1, 4, 2,
                         [wide](int c, int r) { return wide[static_cast<std::size_t>(r * 260 + c)]; }});
    }
    cases.push_back({"width 0: no pixel read", MakeBmp(0, 3, {}, 4), -1, 0, 3, nullptr});
    // The size is stored before the division fails, so the record must already show 5 and 0.
    cases.push_back({"height 0: division by zero", MakeBmp(5, 0, {}), 200, 5, 0, nullptr});
    {
        std::vector<std::uint8_t> tiny = MakeBmp(4, 4, Numbered(4, 4));
        // A BMP keeps its width from offset 18 on; bytes 0 to 17 remain, so the first byte of the
        // width is already past the end and both size fields keep the fill.
        tiny.resize(18);
        cases.push_back(
            {"under 19 bytes: the width cannot be read", tiny, 100, Untouched, Untouched, nullptr});
    }
    {
        std::vector<std::uint8_t> cut = MakeBmp(8, 8, Numbered(8, 8));
        // Keeps five whole rows and 3 bytes of the sixth, 43 of 64 pixel bytes. The header is
        // intact, so the size is still read as 8 x 8.
        cut.resize(1078 + 8 * 5 + 3);
        cases.push_back({"a cut pixel area", cut, 100, 8, 8, nullptr});
    }
    // This case and the next are one past the limit in one direction each. The size is stored, but
    // the refusal must come before the first pixel.
    cases.push_back(
        {"37 columns: larger than the record", MakeBmp(37, 10, Numbered(37, 10)), 201, 37, 10, nullptr});
    cases.push_back(
        {"49 rows: larger than the record", MakeBmp(10, 49, Numbered(10, 49)), 201, 10, 49, nullptr});
    return cases;
}

TEST(LoadBitmap, ReadsFilesExactlyAsTheyAreLaidOut) {
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.Name);
        const LoadResult result = Load(c.File);
        EXPECT_EQ(result.Loaded ? -1 : result.Ended.ExitCode, c.ExitCode) << result.Ended.Output;
        EXPECT_EQ(result.Record.Width, c.Width);
        EXPECT_EQ(result.Record.Height, c.Height);
        // Only Image, Width and Height are ever written.
        EXPECT_EQ(result.Record.X, static_cast<std::int16_t>(0xABAB));
        EXPECT_EQ(result.Record.Background[0][0], Untouched);
        EXPECT_EQ(result.Record.TransparentColor, Untouched);
        for (int col = 0; col < SpriteMaxWidth; ++col)
            for (int row = 0; row < SpriteMaxHeight; ++row) {
                // Expected is tested first: it is empty in the cases without pixels, and calling
                // an empty std::function throws.
                const bool inside = c.Expected && col < c.Width && row < c.Height;
                const std::uint8_t expected = inside ? c.Expected(col, row) : Untouched;
                // A completed load must match in every cell, including the untouched ones outside
                // the picture. After a read error (100) nothing is compared, since pixels may have
                // been stored before the file ran out.
                if (c.ExitCode == -1) {
                    ASSERT_EQ(result.Record.Image[col][row], expected) << col << "," << row;
                } else if (c.ExitCode != 100) {
                    ASSERT_EQ(result.Record.Image[col][row], Untouched) << "written before the refusal";
                }
            }
    }
}

TEST(LoadBitmap, AsksForEveryByteOnItsOwn) {
    struct Case {
        int Width, Height, Padding;
        int Positions; // one position query and one skip per row when rows are padded
    };
    for (const Case& c : {Case{36, 48, 0, 0}, Case{10, 5, 2, 5}, Case{7, 3, 1, 3}}) {
        GameFolder folder;
        folder.Write("count.bmp", MakeBmp(c.Width, c.Height, Numbered(c.Width, c.Height), c.Padding));
        StartGraphics();
        std::filesystem::current_path(folder.Path());
        static Sprite sprite;
        // Cleared right before the load, so that preparing the folder and the screen does not
        // count.
        FileCalls = {};
        LoadBitmap(MakeText("count.bmp"), sprite);
        EXPECT_EQ(FileCalls.Opens, 1);
        // One read per pixel and two more: the 10 x 5 picture takes 52 reads, and with its 5
        // padded rows 3 + 5 = 8 seeks.
        EXPECT_EQ(FileCalls.Reads, 2 + c.Width * c.Height);
        EXPECT_EQ(FileCalls.Seeks, 3 + c.Positions);
        EXPECT_EQ(FileCalls.Positions, c.Positions);
        EXPECT_EQ(FileCalls.Sizes, 1);
        EXPECT_EQ(FileCalls.Closes, 1);
    }
}

TEST(LoadBitmap, FailuresNameTheFileAndTheReason) {
    const LoadResult oversized = Load(MakeBmp(40, 50, Numbered(40, 50)));
    // 20 is the length of the expected text, so whatever follows "at" is not compared. The file
    // name and size are looked for in Diagnostic, apart from the program's own output.
    EXPECT_EQ(oversized.Ended.Output.substr(0, 20), "Runtime error 201 at");
    EXPECT_NE(oversized.Ended.Diagnostic.find("test.bmp"), std::string::npos);
    EXPECT_NE(oversized.Ended.Diagnostic.find("40 x 50"), std::string::npos);
    const LoadResult zero = Load(MakeBmp(5, 0, {}));
    EXPECT_EQ(zero.Ended.Output.substr(0, 20), "Runtime error 200 at");
    StartGraphics();
    Sprite sprite{};
    const Outcome missing = RunRoutine([&] { LoadBitmap(MakeText("nothere.bmp"), sprite); });
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Diagnostic.find("nothere.bmp"), std::string::npos);
}

TEST(LoadBitmap, AReloadChangesOnlyThePictureAndItsSize) {
    GameFolder folder;
    folder.Write("a.bmp", MakeBmp(6, 4, Numbered(6, 4)));
    folder.Write("b.bmp", MakeBmp(3, 7, Numbered(3, 7)));
    StartGraphics();
    std::filesystem::current_path(folder.Path());
    static Sprite sprite{};
    LoadBitmap(MakeText("a.bmp"), sprite);
    sprite.Transparent = true;
    sprite.TransparentColor = 255;
    SaveBackground(100, 50, sprite);
    // Set after SaveBackground, which would overwrite this cell of the 6 x 4 area. The cell also
    // lies inside the 3 x 7 picture loaded next, so a reload that touched the background would
    // show.
    sprite.Background[2][3] = 77;
    LoadBitmap(MakeText("b.bmp"), sprite);
    EXPECT_EQ(sprite.Width, 3);
    EXPECT_EQ(sprite.Height, 7);
    EXPECT_EQ(sprite.X, 100);
    EXPECT_EQ(sprite.Y, 50);
    EXPECT_EQ(sprite.Background[2][3], 77);
    EXPECT_TRUE(sprite.Transparent);
    // Row 6 did not exist in the first picture, so the value 6 * 37 + 2 = 224 can come only from
    // the second.
    EXPECT_EQ(sprite.Image[2][6], Numbered(3, 7)[6 * 3 + 2]);
}

TEST(ShippedPictures, LoadIntoExactlyThePixelsOfTheirSources) {
    std::vector<assets::Picture> pictures;
    std::string error;
    ASSERT_TRUE(assets::ReadPictures(UFO_ASSETS_DIR, pictures, error)) << error;
    // Later code counts on this order and number: picture 0 is the whole craft, and pictures 7 to
    // 20 are its 14 pieces.
    ASSERT_EQ(pictures.size(), 21u);
    StartGraphics();
    bool someWidthUnaligned = false;
    for (const assets::Picture& picture : pictures) {
        SCOPED_TRACE(picture.FileName);
        static Sprite sprite;
        LoadBitmap(MakeText(picture.FileName), sprite);
        ASSERT_EQ(sprite.Width, picture.Width);
        ASSERT_EQ(sprite.Height, picture.Height);
        ASSERT_LE(sprite.Width, 36);
        ASSERT_LE(sprite.Height, 48);
        // Rows whose width is not a multiple of 4 are padded in a BMP. At least one such picture
        // is required, or the shipped set would leave the skipping of padding untried.
        someWidthUnaligned |= picture.Width % 4 != 0;
        for (int r = 0; r < picture.Height; ++r)
            for (int c = 0; c < picture.Width; ++c)
                ASSERT_EQ(sprite.Image[c][r], picture.At(c, r)) << c << "," << r;
    }
    EXPECT_TRUE(someWidthUnaligned);
    EXPECT_EQ(pictures[0].Width, 36);
    EXPECT_EQ(pictures[0].Height, 48);
}

TEST(ShippedPictures, AStandardDecoderReadsThemWithTheSameSize) {
#ifdef _WIN32
    GTEST_SKIP() << "the decoder is a program of the build machine; the files are the same ones the build "
                    "machine's own run of this test checks";
#else
    if (std::system("command -v identify >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no identify (ImageMagick) on this machine";
#endif
    std::vector<assets::Picture> pictures;
    std::string error;
    ASSERT_TRUE(assets::ReadPictures(UFO_ASSETS_DIR, pictures, error)) << error;
    for (const assets::Picture& picture : pictures) {
        const std::string command =
            "identify -format '%w %h %z' '" + (DistDir() / picture.FileName).string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[64] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        // Closed before the assertion, which returns from the test on failure and would otherwise
        // leave the pipe open.
        const int status = pclose(pipe);
        ASSERT_TRUE(read && status == 0) << "identify failed on " << picture.FileName;
        // The format has no line end, so the line must be exactly width, height and depth, as in
        // "36 48 8".
        EXPECT_EQ(std::string(line),
                  std::to_string(picture.Width) + " " + std::to_string(picture.Height) + " 8")
            << picture.FileName;
    }
}

TEST(ShippedPictures, ThePiecesLaidAtTheirOffsetsShowTheCraft) {
    std::vector<assets::Picture> pictures;
    std::string error;
    ASSERT_TRUE(assets::ReadPictures(UFO_ASSETS_DIR, pictures, error)) << error;
    const assets::Picture& craft = pictures[0];
    // Starts as all 255, the see-through colour, so a cell still at 255 has not been covered by a
    // piece.
    std::vector<int> laid(36 * 48, 255);
    for (int p = 0; p < 14; ++p) {
        const assets::Picture& piece = pictures[7 + static_cast<std::size_t>(p)];
        for (int r = 0; r < piece.Height; ++r)
            for (int c = 0; c < piece.Width; ++c)
                if (piece.At(c, r) != 255) {
                    // The offsets of the pieces start at index 1: piece 0 is picture 7 with offset
                    // 1, piece 13 is picture 20 with offset 14.
                    const int x = DebrisOffsets[p + 1].DX + c;
                    const int y = DebrisOffsets[p + 1].DY + r;
                    ASSERT_TRUE(x < 36 && y < 48) << piece.FileName;
                    EXPECT_EQ(laid[static_cast<std::size_t>(y * 36 + x)], 255)
                        << "pieces overlap at " << x << "," << y;
                    laid[static_cast<std::size_t>(y * 36 + x)] = piece.At(c, r);
                }
    }
    // Comparing every cell finds both gaps between the pieces and pixels that the whole craft does
    // not have.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 36; ++x)
            EXPECT_EQ(laid[static_cast<std::size_t>(y * 36 + x)], craft.At(x, y)) << x << "," << y;
}

// --- drawing ---------------------------------------------------------------------------------

class DrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartGraphics();
        // A patterned scene, so that every misplaced pixel shows.
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
                Display.Pixels[y][x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 200);
        // A full reset, since one test calls SetUp repeatedly and must not inherit the place or
        // background of the previous round. Scene colours stay below 200, so the sprite's 250 and
        // 255 cannot be mistaken for scenery.
        sprite = Sprite{};
        sprite.Width = 5;
        sprite.Height = 4;
        sprite.Transparent = true;
        sprite.TransparentColor = 255;
        // A ring of colour 250 around a see-through middle, and a see-through corner.
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 4; ++r)
                sprite.Image[c][r] = (c == 0 || c == 4 || r == 0 || r == 3) ? 250 : 255;
        sprite.Image[4][3] = 255;
        scene = CopyScreen();
    }
    // The scene with the sprite's picture laid at (x, y).
    ScreenCopy SceneWithSprite(int x, int y) const {
        ScreenCopy expected = scene;
        LaySprite(expected, sprite, x, y);
        return expected;
    }
    Sprite sprite{};
    ScreenCopy scene;
};

TEST_F(DrawingTest, DrawingWhereTheBackgroundWasSavedReadsNothing) {
    SaveBackground(100, 100, sprite);
    EXPECT_EQ(PixelCalls.Gets, 20u);
    const Sprite saved = sprite;
    PixelCalls = {};
    DrawSprite(100, 100, sprite);
    EXPECT_EQ(PixelCalls.Gets, 0u);
    EXPECT_EQ(PixelCalls.Puts, 20u - 7u); // 6 see-through in the middle, one corner
    EXPECT_EQ(std::memcmp(saved.Background, sprite.Background, sizeof saved.Background), 0);
    EXPECT_EQ(CopyScreen(), SceneWithSprite(100, 100));
}

TEST_F(DrawingTest, DrawingOnePixelRightReadsOnlyTheNewColumn) {
    SaveBackground(100, 100, sprite);
    DrawSprite(100, 100, sprite);
    const Sprite before = sprite;
    PixelCalls = {};
    DrawSprite(101, 100, sprite);
    EXPECT_EQ(PixelCalls.Gets, 4u);
    for (int r = 0; r < 4; ++r) {
        // The old picture still covers columns 100 to 104 of the screen, so their background has
        // to come from the previous save, moved by one cell. Only column 105 shows untouched
        // scenery and may be read.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sprite.Background[c][r], before.Background[c + 1][r]);
        EXPECT_EQ(sprite.Background[4][r], Pixel(scene, 105, 100 + r));
    }
    EXPECT_EQ(sprite.X, 101);
}

TEST_F(DrawingTest, DrawingAwayFromTheSaveReadsTheScreenAndLeavesTheOldImage) {
    SaveBackground(100, 100, sprite);
    DrawSprite(100, 100, sprite);
    PixelCalls = {};
    DrawSprite(200, 150, sprite);
    EXPECT_EQ(PixelCalls.Gets, 20u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(sprite.Background[c][r], Pixel(scene, 200 + c, 150 + r));
    // DrawSprite does not take off the old picture, so both must be visible. Merging by difference
    // from the scene works because a drawn 250 differs from every scene colour.
    ScreenCopy both = SceneWithSprite(100, 100);
    const ScreenCopy second = SceneWithSprite(200, 150);
    for (std::size_t i = 0; i < both.size(); ++i)
        if (second[i] != scene[i]) both[i] = second[i];
    EXPECT_EQ(CopyScreen(), both);
}

TEST_F(DrawingTest, WithoutTransparencyEveryPixelIsDrawn) {
    sprite.Transparent = false;
    SaveBackground(10, 10, sprite);
    DrawSprite(10, 10, sprite);
    EXPECT_EQ(PixelCalls.Puts, 20u);
    // Cell (2, 1) is in the see-through middle; here its 255 is drawn like any other colour.
    EXPECT_EQ(GetPixel(12, 11), 255);
}

TEST_F(DrawingTest, EraseSpriteTrailPutsBackWhatTheMovedSpriteWillNotHide) {
    SaveBackground(100, 100, sprite);
    DrawSprite(100, 100, sprite);
    PixelCalls = {};
    EraseSpriteTrail(100, 100, 0, 0, sprite);
    EXPECT_EQ(PixelCalls.Puts, 0u);

    // One column to the right: column 0 whole, elsewhere where the moved cell is see-through and
    // the present one is not.
    EraseSpriteTrail(100, 100, 1, 0, sprite);
    // Column 0 gives 4. Of the rest, only column 4 in rows 1 and 2 counts, where the see-through
    // middle moves over the ring, so 6 in all. The counter was not cleared, but the call before
    // added nothing.
    int expectedPuts = 4;
    for (int c = 1; c < 5; ++c)
        for (int r = 0; r < 4; ++r)
            expectedPuts += sprite.Image[c - 1][r] == 255 && sprite.Image[c][r] != 255;
    EXPECT_EQ(PixelCalls.Puts, static_cast<std::uint64_t>(expectedPuts));

    // Shifts of at least the full width or height leave no overlap, so all 20 cells are put back,
    // see-through ones included.
    for (auto [dx, dy] :
         {std::pair{5, 0}, std::pair{-5, 0}, std::pair{0, 4}, std::pair{0, -4}, std::pair{9, -9}}) {
        PixelCalls = {};
        EraseSpriteTrail(100, 100, static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy), sprite);
        EXPECT_EQ(PixelCalls.Puts, 20u) << dx << "," << dy;
    }
    EXPECT_EQ(CopyScreen(), scene);
}

TEST_F(DrawingTest, MovingByAnyShiftLeavesNoTrailAndTakingOffRestoresTheScene) {
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            SetUp();
            SaveBackground(300, 200, sprite);
            DrawSprite(300, 200, sprite);
            // Must come before the second DrawSprite, which replaces the saved background and
            // place with those of the new position. Shifts of up to 3 always overlap the 5 x 4
            // picture, so each round mixes cells put back with cells drawn over.
            EraseSpriteTrail(300, 200, static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy), sprite);
            DrawSprite(static_cast<std::int16_t>(300 + dx), static_cast<std::int16_t>(200 + dy), sprite);
            ASSERT_EQ(CopyScreen(), SceneWithSprite(300 + dx, 200 + dy)) << dx << "," << dy;
            RestoreBackground(sprite.X, sprite.Y, sprite);
            ASSERT_EQ(CopyScreen(), scene) << dx << "," << dy;
        }
}

TEST_F(DrawingTest, AnEmptySpriteTouchesNoPixelButTakesItsPlace) {
    for (auto [width, height] : {std::pair{0, 4}, std::pair{5, 0}}) {
        sprite.Width = static_cast<std::uint8_t>(width);
        sprite.Height = static_cast<std::uint8_t>(height);
        PixelCalls = {};
        SaveBackground(7, 8, sprite);
        DrawSprite(9, 10, sprite);
        EraseSpriteTrail(9, 10, 1, 1, sprite);
        RestoreBackground(9, 10, sprite);
        EXPECT_EQ(PixelCalls.Gets + PixelCalls.Puts, 0u);
        // SaveBackground was given (7, 8), so (9, 10) shows that DrawSprite records the place even
        // with nothing to draw.
        EXPECT_EQ(sprite.X, 9);
        EXPECT_EQ(sprite.Y, 10);
    }
}

TEST_F(DrawingTest, SpritesPartlyOffTheScreenComeBackWhole) {
    SaveBackground(-3, 477, sprite);
    DrawSprite(-3, 477, sprite);
    // At first columns -3 to -1 are off the screen; after the shift by (2, -1) only column -1 is.
    EraseSpriteTrail(-3, 477, 2, -1, sprite);
    DrawSprite(-1, 476, sprite);
    EXPECT_EQ(CopyScreen(), SceneWithSprite(-1, 476));
    RestoreBackground(-1, 476, sprite);
    EXPECT_EQ(CopyScreen(), scene);
}

TEST(SpriteOverScene, TheCraftMovesOverTheRealSceneWithoutATrail) {
    StartScene(SeededScenario(5));
    const ScreenCopy scene = CopyScreen();
    static Sprite craft;
    // A copy, so the moves leave the game's own Craft as it was.
    craft = Craft;
    // Writes without clipping, so the whole craft must stay on the screen. The path keeps x
    // between 99 and 104 and y between 379 and 384.
    auto expectedAt = [&](int x, int y) {
        ScreenCopy expected = scene;
        for (int r = 0; r < craft.Height; ++r)
            for (int c = 0; c < craft.Width; ++c)
                if (craft.Image[c][r] != 255)
                    expected[static_cast<std::size_t>((y + r) * ScreenWidth + x + c)] = craft.Image[c][r];
        return expected;
    };
    SaveBackground(100, 380, craft);
    DrawSprite(100, 380, craft);
    EXPECT_EQ(CopyScreen(), expectedAt(100, 380));
    int x = 100;
    int y = 380;
    for (auto [dx, dy] :
         {std::pair{1, 1}, std::pair{3, -2}, std::pair{-2, 3}, std::pair{0, 2}, std::pair{-3, -3}}) {
        // Starts from the place the last DrawSprite recorded, while x and y are counted
        // separately, so a wrongly recorded place would show in the comparison.
        EraseSpriteTrail(craft.X, craft.Y, static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy),
                         craft);
        x += dx;
        y += dy;
        DrawSprite(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), craft);
        ASSERT_EQ(CopyScreen(), expectedAt(x, y)) << dx << "," << dy;
    }
    RestoreBackground(craft.X, craft.Y, craft);
    EXPECT_EQ(CopyScreen(), scene);
}

} // namespace
