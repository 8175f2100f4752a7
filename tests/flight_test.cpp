#include "harness.h"

#include "asset_source.h"
#include "game/entry.h"
#include "game/flight.h"
#include "game/state.h"
#include "platform/font.h"
#include "sprite/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr KeyPress Up = ExtendedKey(72);
constexpr KeyPress Left = ExtendedKey(75);
constexpr KeyPress Right = ExtendedKey(77);
constexpr KeyPress Space = CharKey(' ');

std::int16_t Trunc(double value) {
    return static_cast<std::int16_t>(value);
}

// What one pause saw of the game.
struct FrameView {
    double X, Y, VX, VY;
    std::int16_t Fuel;
    std::uint8_t Key;
    std::int64_t VirtualMs; // when the pause ended
    ScreenCopy Screen;
    std::shared_ptr<Sprite> Flames[3]; // down, left, right, as drawn in this frame
};

struct Flight {
    Outcome Ended;
    std::vector<FrameView> Frames; // Frames[n - 1] is the n-th pause
};

// Flies with the given keys, recording every pause, until Esc or the frame limit.
Flight Fly(std::vector<ScriptedKey> keys, int frames, std::function<void(int)> poke = nullptr,
           const std::filesystem::path& folder = {}, bool screens = false) {
    Scenario scenario;
    scenario.Seed = 3;
    scenario.Keys = std::move(keys);
    scenario.Directory = folder;
    scenario.MaxPauses = frames + 1;
    auto flight = std::make_shared<Flight>();
    scenario.OnPause = [flight, poke, screens](int pause) {
        FrameView view{CraftX, CraftY, CraftVX, CraftVY, Fuel, Key, HeadlessResult().VirtualMs, {}, {}};
        if (screens) {
            view.Screen = CopyScreen();
            view.Flames[0] = std::make_shared<Sprite>(FlameDown);
            view.Flames[1] = std::make_shared<Sprite>(FlameLeft);
            view.Flames[2] = std::make_shared<Sprite>(FlameRight);
        }
        flight->Frames.push_back(std::move(view));
        if (poke) poke(pause);
    };
    flight->Ended = RunScenario(scenario);
    return *flight;
}

// The gauge as it must read: the text in colour 255 over a bar of colour 115.
void ExpectGauge(const ScreenCopy& screen, const std::string& cp437) {
    for (int y = 469; y <= 479; ++y)
        for (int x = 0; x <= 150; ++x) {
            std::uint8_t expected = 115;
            const int cell = x / 8;
            if (y < 477 && cell < static_cast<int>(cp437.size()) &&
                (FontBits[static_cast<std::uint8_t>(cp437[static_cast<std::size_t>(cell)])][y - 469] &
                 (0x80 >> (x % 8))))
                expected = 255;
            ASSERT_EQ(Pixel(screen, x, y), expected) << "gauge at " << x << "," << y << " for " << cp437;
        }
}

TEST(Flight, WithoutKeysTheCraftDriftsRightAndFalls) {
    const Flight flight = Fly({{0, Space}}, 60);
    ASSERT_GE(flight.Frames.size(), 60u);
    double y = 100;
    double vy = 0.1;
    for (int n = 1; n <= 60; ++n) {
        const FrameView& frame = flight.Frames[static_cast<std::size_t>(n - 1)];
        y += vy;
        vy += 0.02;
        EXPECT_DOUBLE_EQ(frame.X, n);
        EXPECT_DOUBLE_EQ(frame.VX, 1);
        EXPECT_NEAR(frame.Y, y, 1e-9);
        EXPECT_NEAR(frame.VY, 0.1 + 0.02 * n, 1e-9);
        EXPECT_EQ(frame.Fuel, 200);
        // A frame lasts its pause and nothing else on the virtual clock.
        if (n > 1) {
            EXPECT_EQ(frame.VirtualMs - flight.Frames[static_cast<std::size_t>(n - 2)].VirtualMs, 10) << n;
        }
    }
    // The one wait at the prompt counts a millisecond on the virtual clock.
    EXPECT_EQ(flight.Ended.VirtualMs, 10 * flight.Ended.Pauses + flight.Ended.EventWaits);
    ExpectGauge(CopyScreen(), "\x9Azemanyag : 200 l.");
}

TEST(Flight, TheStartPromptShowsUntilAKeyAndIsCoveredBySky) {
    Scenario scenario;
    scenario.MaxPauses = 2;
    const Outcome waiting = RunScenario(scenario); // no key at all: the game waits at the prompt
    EXPECT_EQ(waiting.How, Outcome::Ending::Stalled);
    EXPECT_EQ(waiting.Pauses, 0);
    int lit = 0;
    for (int y = 150; y < 158; ++y)
        for (int x = 150; x < 494; ++x)
            lit += GetPixel(x, y) == 255;
    EXPECT_GT(lit, 300);
    const Flight flight = Fly({{0, Space}}, 1, nullptr, {}, true);
    for (int y = 150; y <= 160; ++y)
        for (int x = 150; x <= 500; ++x)
            ASSERT_EQ(Pixel(flight.Frames[0].Screen, x, y), 227) << x << "," << y;
}

TEST(Flight, AnArrowAnsweringThePromptThrustsInTheFirstFrameAndFlamesInTheSecond) {
    const Flight flight = Fly({{0, Up}}, 3, nullptr, {}, true);
    ASSERT_GE(flight.Frames.size(), 3u);
    EXPECT_NEAR(flight.Frames[0].VY, 0.12, 1e-9);
    EXPECT_EQ(flight.Frames[0].Fuel, 200);
    EXPECT_EQ(flight.Frames[0].Key, 0);
    // The poll of frame 1 read the scan code and thrust at once; frame 2 pays and shows the flame.
    EXPECT_NEAR(flight.Frames[1].VY, 0.12 - 0.25 + 0.02, 1e-9);
    EXPECT_EQ(flight.Frames[1].Fuel, 199);
    EXPECT_EQ(flight.Frames[1].Key, 72);
    const FrameView& second = flight.Frames[1];
    const int fx = Trunc(second.X) + 6;
    const int fy = Trunc(second.Y) + 48;
    int flamePixels = 0;
    const Sprite& flame = *second.Flames[0];
    for (int r = 0; r < flame.Height; ++r)
        for (int c = 0; c < flame.Width; ++c)
            if (flame.Image[c][r] != 255)
                flamePixels += Pixel(second.Screen, fx + c, fy + r) == flame.Image[c][r];
    EXPECT_GT(flamePixels, 20);
    ExpectGauge(second.Screen, "\x9Azemanyag : 199 l.");
}

TEST(Flight, LettersActAsArrowsOnlyInCapitals) {
    struct Case {
        KeyPress Press;
        double VX, VY; // change of velocity beyond drift and gravity
        int Paid;
    };
    const Case cases[] = {{CharKey('H'), 0, -0.25, 1}, {CharKey('K'), -0.1, 0, 1}, {CharKey('M'), 0.1, 0, 1},
                          {Up, 0, -0.25, 1},           {Left, -0.1, 0, 1},         {Right, 0.1, 0, 1},
                          {CharKey('h'), 0, 0, 0},     {CharKey('k'), 0, 0, 0},    {CharKey('m'), 0, 0, 0},
                          {ExtendedKey(80), 0, 0, 0},  {CharKey('x'), 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Press.Char) << "/" << int(c.Press.Scan));
        const Flight flight = Fly({{0, Space}, {5, c.Press}}, 8);
        ASSERT_GE(flight.Frames.size(), 7u);
        const FrameView& after = flight.Frames[6]; // the key was read in the poll of frame 5
        EXPECT_NEAR(after.VX, 1 + c.VX, 1e-9);
        EXPECT_NEAR(after.VY, 0.1 + 0.02 * 7 + c.VY, 1e-9);
        EXPECT_EQ(after.Fuel, 200 - c.Paid);
    }
}

TEST(Flight, OneKeyIsTakenPerFrameAndTheRestWait) {
    const Flight flight = Fly({{0, Space}, {3, Up}, {3, Up}, {3, Up}}, 8);
    const std::int16_t fuel[] = {200, 200, 200, 199, 198, 197, 197};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(flight.Frames[static_cast<std::size_t>(n - 1)].Fuel, fuel[n - 1]) << n;
}

TEST(Flight, TheLastUnitOfFuelThrustsButShowsNoFlame) {
    // Fuel is set to 1 in the pause of frame 3; Up read in that frame's poll still thrusts.
    const Flight flight = Fly(
        {{0, Space}, {3, Up}, {6, Up}, {8, Right}}, 10,
        [](int pause) {
            if (pause == 3) Fuel = 1;
        },
        {}, true);
    ASSERT_GE(flight.Frames.size(), 10u);
    EXPECT_NEAR(flight.Frames[3].VY, flight.Frames[2].VY - 0.25 + 0.02, 1e-9);
    EXPECT_EQ(flight.Frames[3].Fuel, 0);
    EXPECT_EQ(flight.Frames[3].Key, 72);
    // No flame below the craft in frame 4: the screen there is the scene's sky or ground.
    const FrameView& fourth = flight.Frames[3];
    const Sprite& flame = *fourth.Flames[0];
    for (int r = 0; r < flame.Height; ++r)
        for (int c = 0; c < flame.Width; ++c)
            if (flame.Image[c][r] != 255) {
                ASSERT_NE(Pixel(fourth.Screen, Trunc(fourth.X) + 6 + c, Trunc(fourth.Y) + 48 + r),
                          flame.Image[c][r]);
            }
    ExpectGauge(fourth.Screen, "\x9Azemanyag : 0 l.");
    // From then on the arrows do nothing.
    EXPECT_NEAR(flight.Frames[7].VY, flight.Frames[6].VY + 0.02, 1e-9);
    EXPECT_NEAR(flight.Frames[9].VX, 1, 1e-9);
    EXPECT_EQ(flight.Frames[9].Fuel, 0);
}

TEST(Flight, EscEndsTheFlightWhateverTheFuel) {
    const Flight full = Fly({{0, Space}, {4, EscKey}}, 20);
    EXPECT_EQ(full.Ended.ExitCode, 0);
    EXPECT_EQ(full.Ended.Pauses, 4);
    const Flight empty = Fly({{0, Space}, {4, Up}, {4, EscKey}}, 20, [](int pause) {
        if (pause == 1) Fuel = 0;
    });
    EXPECT_EQ(empty.Ended.ExitCode, 0);
    EXPECT_EQ(empty.Ended.Pauses, 5);
}

TEST(Flight, TheEdgesStopTheCraftAndTurnItsSpeedAcross) {
    struct Case {
        const char* Name;
        double X, Y, VX, VY;                     // placed after frame 1
        double AfterX, AfterY, AfterVX, AfterVY; // at the pause of frame 2
    };
    const Case cases[] = {
        {"left", 0.5, 200, -1, 0.5, 0, 200.5, 0.5, 0.52},
        {"right: to 638 - width", 600, 200, 5, 0.5, 602, 200.5, -2.5, 0.52},
        {"right: last column 639 still fits", 601, 200, 2, 0, 603, 200, 2, 0.02},
        {"top", 300, 0.5, 1, -1, 301, 0, 1, 0.52},
        {"top-left corner", 0.2, 0.2, -0.4, -0.4, 0, 0, 0.2, 0.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Flight flight = Fly({{0, Space}}, 3, [&c](int pause) {
            if (pause == 1) PlaceCraft(c.X, c.Y, c.VX, c.VY);
        });
        const FrameView& after = flight.Frames[1];
        EXPECT_NEAR(after.X, c.AfterX, 1e-9);
        EXPECT_NEAR(after.Y, c.AfterY, 1e-9);
        EXPECT_NEAR(after.VX, c.AfterVX, 1e-9);
        EXPECT_NEAR(after.VY, c.AfterVY, 1e-9);
    }
}

// The scene as the flight sees it: sky, landscape and gauge, with nothing on them.
ScreenCopy BareScene() {
    StartScene(SeededScenario(3));
    ShowFuel();
    return CopyScreen();
}

// The scene with the craft and the flame that the frame shows laid over it.
ScreenCopy ExpectedFrame(const ScreenCopy& scene, const FrameView& frame) {
    ScreenCopy expected = scene;
    auto lay = [&expected](const Sprite& sprite, int x, int y) { LaySprite(expected, sprite, x, y); };
    const int x = Trunc(frame.X);
    const int y = Trunc(frame.Y);
    lay(Craft, x, y);
    if (frame.Fuel > 0 && frame.Key == 72) lay(*frame.Flames[0], x + 6, y + 48);
    if (frame.Fuel > 0 && frame.Key == 77) lay(*frame.Flames[1], x - 20, y + 10);
    if (frame.Fuel > 0 && frame.Key == 75) lay(*frame.Flames[2], x + 36, y + 10);
    return expected;
}

// Compares a frame with the scene and its sprites, leaving out the gauge, which shows the fuel.
void ExpectNoTrail(const ScreenCopy& scene, const FrameView& frame, int n) {
    const ScreenCopy expected = ExpectedFrame(scene, frame);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            if (y >= 469 && x <= 150) continue;
            ASSERT_EQ(Pixel(frame.Screen, x, y), Pixel(expected, x, y))
                << "frame " << n << " at " << x << "," << y;
        }
}

TEST(Flight, TheCraftAndItsFlamesLeaveNoTrail) {
    const ScreenCopy scene = BareScene();
    std::vector<ScriptedKey> keys = {{0, Space}};
    // Thrust in all directions, sometimes frames apart and sometimes in a row.
    const KeyPress pattern[] = {Up, Up, Right, Up, Left, Left, Up, Right, Right, Up, Up, Up};
    for (int i = 0; i < 48; ++i)
        keys.push_back({2 + i * 2 + (i % 3 == 0), pattern[i % 12]});
    Flight flight = Fly(keys, 110, nullptr, {}, true);
    std::size_t checked = 0;
    for (; checked < flight.Frames.size(); ++checked) {
        if (flight.Frames[checked].Y + 48 > 360) break; // near the ground the touchdown takes over
        ExpectNoTrail(scene, flight.Frames[checked], static_cast<int>(checked + 1));
    }
    // Every thrust of the pattern (the last at pause 97) came while the craft was still well above
    // the ground.
    EXPECT_GE(checked, 98u);
}

TEST(Flight, FlamesBeyondTheScreenEdgesComeAndGoWithoutHarm) {
    const ScreenCopy scene = BareScene();
    struct Case {
        const char* Name;
        double X;
        KeyPress Press;
    };
    for (const Case& c :
         {Case{"left flame past column 0", 3, Right}, Case{"right flame past column 639", 602, Left}}) {
        SCOPED_TRACE(c.Name);
        const Flight flight = Fly(
            {{0, Space}, {2, c.Press}, {3, c.Press}, {4, c.Press}}, 8,
            [&c](int pause) {
                if (pause == 1) PlaceCraft(c.X, 150, 0, 0);
            },
            {}, true);
        // The frame after the craft was set down and every frame of the three thrusts.
        ASSERT_EQ(flight.Frames.size(), 9u);
        for (std::size_t n = 1; n < flight.Frames.size(); ++n)
            ExpectNoTrail(scene, flight.Frames[n], int(n + 1));
    }
}

TEST(Flight, TheFlamePictureAlternatesWhileThrustComesEveryFrame) {
    std::vector<assets::Picture> pictures;
    std::string error;
    ASSERT_TRUE(assets::ReadPictures(UFO_ASSETS_DIR, pictures, error)) << error;
    const assets::Picture& first = pictures[1];  // firedn1.bmp
    const assets::Picture& second = pictures[2]; // firedn2.bmp
    ASSERT_EQ(first.FileName, "firedn1.bmp");
    std::vector<ScriptedKey> keys = {{0, Space}};
    for (int frame = 1; frame <= 8; ++frame)
        keys.push_back({frame, Up});
    const Flight flight = Fly(keys, 9, nullptr, {}, true);
    auto shows = [](const FrameView& frame, const assets::Picture& picture) {
        const int x = Trunc(frame.X) + 6;
        const int y = Trunc(frame.Y) + 48;
        for (int r = 0; r < picture.Height; ++r)
            for (int c = 0; c < picture.Width; ++c)
                if (picture.At(c, r) != 255 && Pixel(frame.Screen, x + c, y + r) != picture.At(c, r))
                    return false;
        return true;
    };
    // Frame 2 shows picture 1 (loaded before the turn-over), frame 3 picture 2, and so on.
    for (int n = 2; n <= 9; ++n) {
        const FrameView& frame = flight.Frames[static_cast<std::size_t>(n - 1)];
        const bool odd = n % 2 == 1;
        EXPECT_TRUE(shows(frame, odd ? second : first)) << "frame " << n;
        EXPECT_FALSE(shows(frame, odd ? first : second)) << "frame " << n;
    }
}

TEST(Flight, AMissingSecondPictureEndsTheGameOnlyAfterTheFirstPayment) {
    for (const char* name : {"firedn2.bmp", "firelt2.bmp", "firert2.bmp"}) {
        SCOPED_TRACE(name);
        GameFolder folder;
        folder.Remove(name);
        const Flight idle = Fly({{0, Space}}, 30, nullptr, folder.Path());
        EXPECT_EQ(idle.Ended.How, Outcome::Ending::TooLong); // never needed without thrust
        const Flight flight = Fly({{0, Space}, {5, CharKey('K')}}, 30, nullptr, folder.Path());
        EXPECT_EQ(flight.Ended.ExitCode, 2);
        EXPECT_EQ(flight.Ended.Pauses, 6); // paid in frame 6, picture 2 first read in frame 7
        EXPECT_NE(flight.Ended.Diagnostic.find(name), std::string::npos);
    }
}

TEST(Flight, AMissingCraftPictureEndsTheStartUpAfterThePalette) {
    for (const char* name : {"ufo.bmp", "firedn1.bmp", "firelt1.bmp", "firert1.bmp"}) {
        SCOPED_TRACE(name);
        GameFolder folder;
        folder.Remove(name);
        const Outcome outcome = RunScenario(FolderScenario(folder.Path()));
        EXPECT_EQ(outcome.ExitCode, 2);
        EXPECT_EQ(Display.Palette[255][0], 63); // the palette was set
        EXPECT_EQ(GetPixel(320, 10), 0);        // the sky was not painted
    }
}

} // namespace
