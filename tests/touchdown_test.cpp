#include "harness.h"

#include "crash/debris.h"
#include "game/flight.h"
#include "game/state.h"
#include "game/touchdown.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/program.h"

#include <gtest/gtest.h>

namespace {

enum class Verdict { LeftAlone, Bounced, Landed, Crashed };

const char* Name(Verdict verdict) {
    switch (verdict) {
    case Verdict::LeftAlone:
        return "left alone";
    case Verdict::Bounced:
        return "bounced";
    case Verdict::Landed:
        return "landed";
    case Verdict::Crashed:
        return "crashed";
    }
    return "?";
}

constexpr int Returned = 77; // exit code that marks a judgement that came back

struct Judged {
    Verdict Result;
    double VY;
};

// The craft (48 rows high) placed at x with its bottom `below` pixels under the ground line of
// its column, with the given speeds and fuel, judged once.
Judged Judge(double x, double below, double vx, double vy, std::int16_t fuel,
             std::initializer_list<std::pair<int, std::int16_t>> heights = {}) {
    Scenario scenario;
    scenario.MaxPauses = 3;
    StartScene(scenario);
    for (int i = 0; i < 9; ++i)
        Heights[i] = 50;
    for (auto [index, height] : heights)
        Heights[index] = height;
    const int column = static_cast<int>(x / 80);
    CraftX = x;
    CraftY = 479 - Heights[column] - 48 + below;
    CraftVX = vx;
    CraftVY = vy;
    Fuel = fuel;
    SaveBackground(static_cast<std::int16_t>(CraftX), static_cast<std::int16_t>(CraftY), Craft);
    DrawSprite(static_cast<std::int16_t>(CraftX), static_cast<std::int16_t>(CraftY), Craft);
    const double before = CraftVY;
    const Outcome outcome = RunRoutine([] {
        JudgeTouchdown();
        EndProgram(Returned);
    });
    Verdict verdict = Verdict::LeftAlone;
    if (outcome.ExitCode == Returned)
        verdict = CraftVY == before ? Verdict::LeftAlone : Verdict::Bounced;
    else if (outcome.How == Outcome::Ending::Stalled && outcome.Pauses == 0)
        verdict = Verdict::Landed; // waiting for the key after the congratulation
    else if (outcome.How == Outcome::Ending::TooLong && Pieces[1].Picture.Width > 0)
        verdict = Verdict::Crashed; // the pieces are flying
    return {verdict, CraftVY};
}

TEST(Touchdown, SpeedsAndFuelDecideTheOutcome) {
    constexpr double Tiny = 1e-9;
    struct Case {
        double VX, VY;
        std::int16_t Fuel;
        Verdict Expected;
    };
    const Case cases[] = {
        {2, 1, 50, Verdict::Bounced},
        {-2, 1, 50, Verdict::Bounced},
        {0, 2, 50, Verdict::Bounced},
        {2 + Tiny, 1, 50, Verdict::Crashed},
        {-2 - Tiny, 1, 50, Verdict::Crashed},
        {0, 2 + Tiny, 50, Verdict::Crashed},
        {1.5, 1, 50, Verdict::Bounced},
        {-1.5, 1, 50, Verdict::Bounced},
        {0, 1.5, 50, Verdict::Bounced},
        {1.5 - Tiny, 1.5 - Tiny, 50, Verdict::Landed},
        {-1.5 + Tiny, 0.01, 50, Verdict::Landed},
        {0, 0.5, 1, Verdict::Landed},
        {0, 0.1, 0, Verdict::Crashed},
        {1.9, 1.9, 50, Verdict::Bounced},
    };
    for (const Case& c : cases) {
        const Judged judged = Judge(300, 0.5, c.VX, c.VY, c.Fuel);
        EXPECT_EQ(judged.Result, c.Expected)
            << "VX " << c.VX << " VY " << c.VY << " fuel " << c.Fuel << ": got " << Name(judged.Result);
    }
}

TEST(Touchdown, OnlyADescendingCraftBelowTheGroundLineIsJudged) {
    struct Case {
        double Below, VY;
        Verdict Expected;
    };
    const Case cases[] = {{0, 1, Verdict::LeftAlone}, // bottom exactly on the line: not yet
                          {0.001, 1, Verdict::Landed},
                          {30, 0, Verdict::LeftAlone},
                          {30, -0.5, Verdict::LeftAlone},
                          {-5, 3, Verdict::LeftAlone}};
    for (const Case& c : cases) {
        const Judged judged = Judge(200, c.Below, 0, c.VY, 100);
        EXPECT_EQ(judged.Result, c.Expected) << c.Below << " " << c.VY << ": got " << Name(judged.Result);
    }
}

TEST(Touchdown, ABounceTurnsOnlyTheDownwardSpeed) {
    const Judged judged = Judge(250, 1, 0.3, 1.8, 42);
    EXPECT_EQ(judged.Result, Verdict::Bounced);
    EXPECT_DOUBLE_EQ(judged.VY, -0.9);
    EXPECT_DOUBLE_EQ(CraftVX, 0.3);
    EXPECT_EQ(Fuel, 42);
    EXPECT_DOUBLE_EQ(CraftY, 479 - 50 - 48 + 1);
}

TEST(Touchdown, ThePadOfTheColumnCountsAlsoOverItsSlope) {
    // Column 1: pad at height 30, its slope rising to 90. The craft's left edge over the slope
    // touches down at the pad's level, deep inside the drawn ground.
    EXPECT_EQ(Judge(130, 0.5, 0, 1, 9, {{1, 30}, {2, 90}}).Result, Verdict::Landed);
    EXPECT_EQ(Judge(130, -0.5, 0, 1, 9, {{1, 30}, {2, 90}}).Result, Verdict::LeftAlone);
    // Over a slope falling to the right, the touchdown comes in the air.
    EXPECT_EQ(Judge(159, 0.5, 0, 1, 9, {{1, 90}, {2, 20}}).Result, Verdict::Landed);
    // The column is that of the left edge: 79.9 is column 0, 80 column 1.
    EXPECT_EQ(Judge(79.9, 0.5, 0, 1, 9, {{0, 50}, {1, 99}}).Result, Verdict::Landed);
    StartScene(SeededScenario(1));
    for (int i = 0; i < 9; ++i)
        Heights[i] = 50;
    Heights[1] = 99;
    CraftX = 80;
    CraftY = 479 - 50 - 48 + 0.5; // below column 0's line, far below column 1's
    CraftVY = 1;
    Fuel = 9;
    EXPECT_EQ(RunRoutine([] { JudgeTouchdown(); }).How, Outcome::Ending::Stalled);
}

// The texts as they must stand over what the screen showed before.
void ExpectText(const ScreenCopy& before, const ScreenCopy& after, int x, int y, const Text& text) {
    for (int i = 0; i < text.Length; ++i)
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const bool set = FontBits[static_cast<std::uint8_t>(text.Chars[i])][row] & (0x80 >> column);
                const int px = x + 8 * i + column;
                const int py = y + row;
                ASSERT_EQ(Pixel(after, px, py), set ? 255 : Pixel(before, px, py)) << px << "," << py;
            }
}

TEST(Landed, FlushesTheKeysShowsTheTextsAndWaits) {
    Scenario scenario;
    // Come only while the game waits: the key that ends it, then the one that dismisses the picture.
    scenario.Keys = {{100000, CharKey('q')}, {100001, EscKey}};
    StartScene(scenario);
    PushKeyPress(ExtendedKey(72));
    PushKeyPress(CharKey('x'));
    const ScreenCopy before = CopyScreen();
    const Outcome outcome = RunRoutine([] { ShowLanded(); });
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(Key, 'x'); // the last code flushed
    EXPECT_GE(outcome.EventWaits, 1);
    const ScreenCopy after = CopyScreen();
    ExpectText(before, after, 200, 150, Cp437("Gratulálok sikeresen leszálltál!"));
    ExpectText(before, after, 195, 160, Cp437("A kilépéshez nyomj meg egy gombot!"));
    // Nothing else changed.
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        changed += after[i] != before[i];
    int lit = 0;
    for (int y = 150; y < 168; ++y)
        for (int x = 195; x < 467; ++x)
            lit += Pixel(after, x, y) == 255 && Pixel(before, x, y) != 255;
    EXPECT_EQ(changed, lit);
}

// A pilot in the pause: thrust up whenever the craft falls faster than it should.
void Pilot(int) {
    if (CraftVY > 0.4 && CraftY > 250) PushKeyPress(ExtendedKey(72));
}

TEST(WholeGame, WithoutKeysTheCraftCrashesAndEscEnds) {
    Scenario scenario;
    scenario.Seed = 11;
    scenario.Keys = {{0, CharKey(' ')}, {1500, EscKey}};
    double lastFlightVY = 0;
    int crashPause = 0;
    scenario.OnPause = [&](int pause) {
        if (Pieces[1].Picture.Width == 0)
            lastFlightVY = CraftVY;
        else if (crashPause == 0)
            crashPause = pause;
    };
    const Outcome outcome = RunScenario(scenario);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Pauses, 1500);
    EXPECT_GT(crashPause, 100);
    EXPECT_GT(lastFlightVY, 2);
}

TEST(WholeGame, AGentleLandingShowsTheCongratulationAndEndsAfterAKeyAndEsc) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        Scenario scenario;
        scenario.Seed = seed;
        scenario.Keys = {{0, CharKey(' ')}, {100000, CharKey('q')}, {100001, EscKey}};
        scenario.OnPause = Pilot;
        const Outcome outcome = RunScenario(scenario);
        EXPECT_EQ(outcome.ExitCode, 0) << seed;
        EXPECT_EQ(Pieces[1].Picture.Width, 0) << "crashed with seed " << seed;
        EXPECT_LT(Fuel, 200);
        int lit = 0;
        for (int x = 200; x < 456; ++x)
            lit += GetPixel(x, 152) == 255;
        EXPECT_GT(lit, 20) << seed;
    }
}

TEST(WholeGame, TheLastUnitPaidInTheFrameOfTheTouchdownCrashes) {
    // The craft is set just above the ground with one unit left and a gentle speed; an Up read
    // in that frame is paid in the next, which is the frame of the touchdown.
    for (bool thrust : {false, true}) {
        Scenario scenario;
        scenario.Seed = 4;
        scenario.Keys = {{0, CharKey(' ')}, {100000, CharKey('q')}, {100001, EscKey}};
        if (thrust) scenario.Keys.insert(scenario.Keys.begin() + 1, {1, ExtendedKey(72)});
        scenario.MaxPauses = 50;
        scenario.OnPause = [](int pause) {
            if (pause != 1) return;
            PlaceCraft(300, 479 - Heights[3] - 48 - 0.1, 0, 0.5);
            Fuel = 1;
        };
        const Outcome outcome = RunScenario(scenario);
        EXPECT_EQ(Fuel, thrust ? 0 : 1);
        if (thrust) {
            EXPECT_EQ(outcome.How, Outcome::Ending::TooLong);
            EXPECT_GT(Pieces[1].Picture.Width, 0);
        } else {
            EXPECT_EQ(outcome.ExitCode, 0);
            EXPECT_EQ(Pieces[1].Picture.Width, 0);
        }
    }
}

TEST(WholeGame, ABounceSendsTheCraftUpAndTheNextTouchdownIsJudgedAfresh) {
    Scenario scenario;
    scenario.Seed = 6;
    scenario.Keys = {{0, CharKey(' ')}, {100000, CharKey('q')}, {100001, EscKey}};
    scenario.MaxPauses = 400;
    std::vector<double> speeds;
    scenario.OnPause = [&speeds](int pause) {
        speeds.push_back(CraftVY);
        if (pause != 1) return;
        PlaceCraft(400, 479 - Heights[5] - 48 - 1, 0, 1.7);
    };
    const Outcome outcome = RunScenario(scenario);
    // 1.7 + 0.02 bounces up at 0.86; gravity brings the craft back down at about 0.86, which lands.
    ASSERT_GE(speeds.size(), 3u);
    EXPECT_NEAR(speeds[1], -0.86, 1e-9);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(Pieces[1].Picture.Width, 0);
    EXPECT_GT(outcome.Pauses, 50);
}

} // namespace
