/*
 * Checks the flying pieces of a crash from the smallest step up: one piece moved over flat or
 * stepped ground, the set-up and single frames compared with a predicted screen, then whole crash
 * sequences with keys, pauses and a missing picture. The tests work on shared globals, namely the
 * ground in Heights, the craft's place, Pieces and the screen, so graphics or a scene must be
 * started before these are set. SetUpDebris expects a craft already drawn over a saved background;
 * it takes the craft off and fills Pieces, which RunDebrisFrame then moves. Expected screens are
 * built on a copy of the scene.
 */
#include "harness.h"

#include "crash/debris.h"
#include "game/state.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/random.h"

#include <gtest/gtest.h>

namespace {

// Drops the fraction towards zero, so -2.5 becomes -2, not -3. The whole part must fit 16 bits, as
// converting a larger double is undefined.
std::int16_t Trunc(double value) {
    return static_cast<std::int16_t>(value);
}

// One piece of the given size with a solid picture, everything else zero.
Debris MakePiece(int width, int height, double x, double y, double vx, double vy) {
    // The braces zero the whole piece, which the tests rely on for the fields not set here.
    Debris piece{};
    piece.Picture.Width = static_cast<std::uint8_t>(width);
    piece.Picture.Height = static_cast<std::uint8_t>(height);
    piece.Picture.Transparent = true;
    piece.Picture.TransparentColor = 255;
    // Image is indexed by column first, then row. Colour 40 differs from the see-through 255, so
    // all of the piece is drawn until a test changes a pixel.
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
            piece.Picture.Image[c][r] = 40;
    piece.X = x;
    piece.Y = y;
    piece.VX = vx;
    piece.VY = vy;
    return piece;
}

TEST(DebrisStep, WallsTopGroundAndGravity) {
    struct Case {
        const char* Name;
        int Width, Height;
        double X, Y, VX, VY;
        double AfterX, AfterY, AfterVX, AfterVY;
    };
    // All heights 50: the ground line is row 429.
    const Case cases[] = {
        {"left wall", 10, 10, 0.5, 100, -3, 0, 0, 100, 1.5, 0.02},
        {"right wall: 620 stays", 20, 10, 619, 100, 1, 0, 620, 100, 1, 0.02},
        {"right wall: 621 goes to 618", 20, 10, 620, 100, 1, 0, 618, 100, -0.5, 0.02},
        {"top", 10, 10, 300, 2, 0, -6, 300, 0, 0, 3.02},
        {"ground: 419.5 bounces", 10, 10, 300, 419, 0, 0.5, 300, 419.5, 0, -0.26},
        {"ground: 419 exactly does not", 10, 10, 300, 418.5, 0, 0.5, 300, 419, 0, 0.52},
        {"at rest below the line", 10, 10, 300, 425, 0, 0, 300, 425, 0, -0.01},
        {"empty picture still moves and bounces", 0, 10, 639.5, 100, 2, 0, 638, 100, -1, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartGraphics();
        // Heights count up from row 479, hence 479 - 50 = 429. With all columns equal, a case's X
        // cannot change its ground.
        for (std::int16_t& height : Heights)
            height = 50;
        Debris piece = MakePiece(c.Width, c.Height, c.X, c.Y, c.VX, c.VY);
        MovePiece(piece);
        // Steps such as 0.02 have no exact binary form, so results are compared within a small
        // tolerance.
        EXPECT_NEAR(piece.X, c.AfterX, 1e-9);
        EXPECT_NEAR(piece.Y, c.AfterY, 1e-9);
        EXPECT_NEAR(piece.VX, c.AfterVX, 1e-9);
        EXPECT_NEAR(piece.VY, c.AfterVY, 1e-9);
    }
}

TEST(DebrisStep, TheGroundIsTheColumnOfTheLeftEdge) {
    for (auto [x, bounces] : {std::pair{79.9, false}, std::pair{80.0, true}}) {
        StartGraphics();
        for (std::int16_t& height : Heights)
            height = 20;
        Heights[1] = 99; // ground line 380 in column 1, 459 in column 0
        Debris piece = MakePiece(10, 10, x, 400, 0, 0.5);
        MovePiece(piece);
        EXPECT_EQ(piece.VY < 0, bounces) << x;
    }
}

// Below the line a piece bounces at every step: VY goes 0, -0.01, -0.005, -0.0075 and settles near
// -0.0067, where half of the speed plus gravity, turned round, gives the same speed again. Over
// 200 frames that lifts it about 1.3 rows.
TEST(DebrisStep, ARestingPieceBelowTheLineCreepsUp) {
    StartGraphics();
    for (std::int16_t& height : Heights)
        height = 50;
    Debris piece = MakePiece(10, 10, 300, 425, 0, 0);
    double last = piece.Y;
    for (int frame = 0; frame < 200; ++frame) {
        MovePiece(piece);
        // The first step moves by a speed of 0 and only then gets its upward speed, so Y first
        // shrinks on the second.
        if (frame > 0) {
            EXPECT_LT(piece.Y, last) << frame;
        }
        last = piece.Y;
    }
    EXPECT_LT(piece.Y, 424);
    EXPECT_GT(piece.Y + 10, 429 - 0.1);
}

TEST(DebrisStep, DrawsEveryColourButTheSeeThroughOneAtTheTruncatedPlace) {
    StartGraphics();
    for (std::int16_t& height : Heights)
        height = 20;
    Debris piece = MakePiece(3, 2, 10.9, 20.9, 0, 0);
    // Colour 0 must be drawn like any other; only 255 is skipped, which leaves 3 * 2 - 1 = 5
    // pixels put.
    piece.Picture.Image[0][0] = 0;
    piece.Picture.Image[1][0] = 255;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            PutPixel(x, y, 9);
    // Cleared after the backdrop is painted, so that only the piece's own pixels are counted.
    PixelCalls = {};
    MovePiece(piece);
    EXPECT_EQ(PixelCalls.Puts, 5u);
    EXPECT_EQ(GetPixel(10, 20), 0);
    EXPECT_EQ(GetPixel(11, 20), 9);
    EXPECT_EQ(GetPixel(12, 21), 40);
    EXPECT_EQ(GetPixel(13, 21), 9);
    Debris empty = MakePiece(0, 5, 30, 30, 1, 1);
    PixelCalls = {};
    MovePiece(empty);
    EXPECT_EQ(PixelCalls.Puts + PixelCalls.Gets, 0u);
}

// A scene with the craft drawn at (x, y), as the flight leaves it when the crash starts.
ScreenCopy SceneWithCraftAt(std::uint64_t seed, int x, int y) {
    StartScene(SeededScenario(seed));
    // Copied before the craft is drawn, so this is the screen that must come back once the craft
    // is taken off.
    const ScreenCopy scene = CopyScreen();
    CraftX = x + 0.25;
    CraftY = y + 0.75;
    // The background must be saved before the sprite is drawn, or removing the craft would put its
    // own pixels back.
    SaveBackground(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), Craft);
    DrawSprite(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), Craft);
    return scene;
}

TEST(Debris, StartsFromTheCraftWithTheTwentyEightDrawsInOrder) {
    const ScreenCopy scene = SceneWithCraftAt(21, 300, 200);
    SetUpDebris();
    // Replays the generator from the scene's seed. This has to follow SetUpDebris, which must draw
    // on from where the landscape left off.
    RandomSeed(21);
    for (int i = 0; i < 9; ++i)
        Random(80); // the landscape
    for (int p = 1; p <= PieceCount; ++p) {
        // VX runs from -8.0 to 8.0 and VY from -10.0 to -0.1, so every piece starts upwards. Two
        // statements keep VX's draw ahead of VY's.
        const double vx = (Random(161) - 80) / 10.0;
        const double vy = (Random(100) - 100) / 10.0;
        EXPECT_DOUBLE_EQ(Pieces[p].VX, vx) << p;
        EXPECT_DOUBLE_EQ(Pieces[p].VY, vy) << p;
        EXPECT_LT(Pieces[p].VY, 0);
        EXPECT_DOUBLE_EQ(Pieces[p].X, CraftX + DebrisOffsets[p].DX);
        EXPECT_DOUBLE_EQ(Pieces[p].Y, CraftY + DebrisOffsets[p].DY);
        EXPECT_TRUE(Pieces[p].Picture.Transparent);
        EXPECT_EQ(Pieces[p].Picture.TransparentColor, 255);
    }
    // The craft is off and no piece is drawn yet.
    EXPECT_EQ(CopyScreen(), scene);
}

// The scene with every piece laid where it stands, in order, the later ones on top.
ScreenCopy SceneWithPieces(const ScreenCopy& scene) {
    ScreenCopy expected = scene;
    for (int p = 1; p <= PieceCount; ++p) {
        LaySprite(expected, Pieces[p].Picture, Trunc(Pieces[p].X), Trunc(Pieces[p].Y));
    }
    return expected;
}

TEST(Debris, FramesShowTheSceneAndThePiecesWithTheHigherNumberOnTop) {
    const ScreenCopy scene = SceneWithCraftAt(8, 300, 200);
    SetUpDebris();
    for (int frame = 1; frame <= 6; ++frame) {
        // EndProgram ends the routine after one frame, so the screen can be checked between
        // frames.
        const Outcome outcome = RunRoutine([] {
            RunDebrisFrame();
            EndProgram(0);
        });
        ASSERT_EQ(outcome.ExitCode, 0);
        // A bounce off the left wall sets X to 0 and can leave stray background behind, which
        // would spoil the comparison below.
        for (int p = 1; p <= PieceCount; ++p)
            ASSERT_GT(Pieces[p].X, 0); // no wall yet
        ASSERT_EQ(CopyScreen(), SceneWithPieces(scene)) << "frame " << frame;
    }
}

TEST(Debris, AWallBounceLeavesACopyOfTheBlockSavedBeforeIt) {
    const ScreenCopy scene = SceneWithCraftAt(8, 300, 200);
    SetUpDebris();
    // Only piece 3 flies: against the left wall from X 0.5, so its background is saved from
    // column -2 while it is drawn from column 0.
    for (int p = 1; p <= PieceCount; ++p) {
        // Restoring needs the picture's real size, so it comes before the width is set to 0. An
        // empty picture still moves but touches no pixel.
        RestoreBackground(Trunc(Pieces[p].X), Trunc(Pieces[p].Y), Pieces[p].Picture);
        if (p != 3) Pieces[p].Picture.Width = 0;
    }
    Debris& piece = Pieces[3];
    piece.X = 0.5;
    piece.Y = 300;
    piece.VX = -3;
    piece.VY = 0;
    // The first frame starts by putting a saved block back, so piece 3 needs one from its new
    // place, column 0 and row 300.
    SaveBackground(0, 300, piece.Picture);
    RunRoutine([] {
        RunDebrisFrame();
        RunDebrisFrame();
        EndProgram(0);
    });
    // The first frame takes X to 0.5 - 3 = -2.5, which the wall turns into 0 with VX 1.5; the
    // second adds that 1.5. Drawn from column 1, the piece leaves column 0 in view.
    EXPECT_DOUBLE_EQ(piece.X, 1.5);
    // The second frame put the block saved at column -2 down at column 0: its two off-screen
    // columns now stand on the screen, left of the piece.
    for (int r = 0; r < piece.Picture.Height; ++r) {
        ASSERT_NE(Pixel(scene, 0, 300 + r), OffScreenColor);
        EXPECT_EQ(GetPixel(0, 300 + r), OffScreenColor) << r;
    }
}

// An extended key is two codes, a 0 and then its scan code, and so takes two frames: 'a', an
// extended key and Esc make 1 + 2 + 1 = 4.
TEST(Debris, KeysAreReadOneCodePerFrameAndOnlyEscEnds) {
    struct Case {
        std::vector<KeyPress> Waiting;
        int Frames;
    };
    const Case cases[] = {{{EscKey}, 1},
                          {{CharKey('a'), EscKey}, 2},
                          {{CharKey('a'), ExtendedKey(72), EscKey}, 4},
                          {{ExtendedKey(1), CharKey(' '), EscKey}, 4}};
    for (const Case& c : cases) {
        SceneWithCraftAt(5, 200, 150);
        for (KeyPress press : c.Waiting)
            PushKeyPress(press);
        const Outcome outcome = RunRoutine([] { CrashSequence(); });
        EXPECT_EQ(outcome.ExitCode, 0);
        EXPECT_EQ(outcome.Pauses, c.Frames);
        // Each frame of the pieces lasts its 10 ms pause; the start-up's waits count 1 ms each.
        EXPECT_EQ(outcome.VirtualMs, 10 * c.Frames + outcome.EventWaits);
    }
}

TEST(Debris, AMissingPieceEndsTheSetUpWithTheSceneAndNoPieceDrawn) {
    GameFolder folder;
    folder.Remove("crash9.bmp");
    // The scene is set up before the working directory changes, so only the crash itself looks for
    // its pictures in the folder that lacks one.
    const ScreenCopy scene = SceneWithCraftAt(5, 200, 150);
    std::filesystem::current_path(folder.Path());
    const Outcome outcome = RunRoutine([] { CrashSequence(); });
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_NE(outcome.Diagnostic.find("crash9.bmp"), std::string::npos);
    EXPECT_EQ(CopyScreen(), scene);
}

TEST(Debris, TheFlameOfTheLastFlightFrameStaysThroughout) {
    // The craft comes down hard with Up read in the frame before: the touchdown frame draws the
    // flame and crashes.
    Scenario scenario;
    scenario.Seed = 12;
    scenario.Keys = {{0, CharKey(' ')}, {1, ExtendedKey(72)}, {40, EscKey}};
    struct Seen {
        int FlameX = 0, FlameY = 0;
        std::vector<ScreenCopy> Screens;
        Sprite Flame{};
    };
    // Shared by the callback, which fills it during the run, and the checks after it; the copied
    // pointer keeps it alive for both.
    auto seen = std::make_shared<Seen>();
    scenario.OnPause = [seen](int pause) {
        if (pause == 1) {
            // Sets the craft's bottom, 48 rows below its top, half a row above the ground line of
            // column 3 (300 / 80), falling at 3.5, so that the next frame touches down.
            PlaceCraft(300, 479 - Heights[3] - 48 - 0.5, 0, 3.5);
        }
        // From the second pause on the touchdown frame has been drawn, so these screens show the
        // flame.
        if (pause >= 2) seen->Screens.push_back(CopyScreen());
        if (pause == 2) {
            seen->FlameX = Trunc(CraftX) + 6;
            seen->FlameY = Trunc(CraftY) + 48;
            seen->Flame = FlameDown;
        }
    };
    const Outcome outcome = RunScenario(scenario);
    ASSERT_EQ(outcome.ExitCode, 0);
    // A piece with a picture shows that the craft did crash and did not simply land.
    ASSERT_GT(Pieces[1].Picture.Width, 0);
    ASSERT_GT(seen->Screens.size(), 30u);
    // Every flame pixel is still there at the end unless a piece stands on it now.
    const ScreenCopy& last = seen->Screens.back();
    int kept = 0;
    for (int r = 0; r < seen->Flame.Height; ++r)
        for (int c = 0; c < seen->Flame.Width; ++c) {
            const std::uint8_t color = seen->Flame.Image[c][r];
            if (color == 255) continue;
            const int x = seen->FlameX + c;
            const int y = seen->FlameY + r;
            if (y >= 480) continue;
            bool covered = false;
            for (int p = 1; p <= PieceCount; ++p) {
                const int px = Trunc(Pieces[p].X);
                const int py = Trunc(Pieces[p].Y);
                // A piece covers its whole rectangle here, see-through pixels included, so a flame
                // pixel showing through one is left unchecked.
                covered |= x >= px && x < px + Pieces[p].Picture.Width && y >= py &&
                           y < py + Pieces[p].Picture.Height;
            }
            if (!covered) {
                EXPECT_EQ(Pixel(last, x, y), color) << x << "," << y;
                ++kept;
            }
        }
    // Without this the test would pass even if pieces hid the whole flame and nothing was
    // compared.
    EXPECT_GT(kept, 10);
}

} // namespace
