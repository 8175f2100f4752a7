// The last picture that stays after a landing, and the endings that do not keep it.
#include "harness.h"

#include "crash/debris.h"
#include "game/state.h"
#include "platform/keyboard.h"
#include "platform/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Character code 13 with scan code 28; the up arrow below is an extended key, known by its scan
// code 72.
constexpr KeyPress EnterKey{13, 28};
constexpr KeyPress UpKey = ExtendedKey(72);
constexpr const char* Title = "landed";

// One row of the table: the keys waiting when the program ends, and whether they should let it
// exit.
struct KeptCase {
    const char* What;
    std::vector<KeyPress> Presses; // from the key that ended the game on
    bool Dismissed;
};

// Every key is queued before the ending runs, so the outcome depends on the queue alone: Exited if
// Esc or Enter is in it, Stalled if the keys run out first. The ending key itself counts too, as
// the second and third rows show.
TEST(LastPicture, OnlyEscOrEnterDismissesIt) {
    const KeptCase cases[] = {
        {"the ending key alone", {CharKey('q')}, false},
        {"Esc as the ending key", {EscKey}, true},
        {"Enter as the ending key", {EnterKey}, true},
        {"more thrust", {UpKey, UpKey, UpKey, CharKey('H'), CharKey(' ')}, false},
        // An extended key whose scan code is 27 (Alt+]) or 13 is not Esc or Enter.
        {"scan codes that look like Esc and Enter", {UpKey, ExtendedKey(27), ExtendedKey(13)}, false},
        {"Esc", {UpKey, EscKey}, true},
        {"Enter", {CharKey('q'), EnterKey}, true},
        {"Esc after other keys", {UpKey, UpKey, CharKey('x'), ExtendedKey(59), EscKey}, true},
    };
    for (const KeptCase& c : cases) {
        StartGraphics();
        for (const KeyPress& press : c.Presses)
            PushKeyPress(press);
        // A marker drawn before the ending; finding colour 42 there afterwards shows that the
        // picture was left alone.
        PutPixel(10, 10, 42);
        const Outcome outcome = RunRoutine([] { EndProgramKeepingPicture(0, Title); });
        EXPECT_EQ(HeadlessResult().EndedTitle, Title) << c.What;
        if (c.Dismissed) {
            EXPECT_EQ(outcome.How, Outcome::Ending::Exited) << c.What;
            EXPECT_EQ(outcome.ExitCode, 0) << c.What;
        } else {
            EXPECT_EQ(outcome.How, Outcome::Ending::Stalled) << c.What << ": the picture went";
        }
        EXPECT_EQ(GetPixel(10, 10), 42) << c.What << ": the picture changed";
    }
}

// Uses 3 because an exit code of 0 could not be told from a default.
TEST(LastPicture, KeepsTheExitCodeItWasGiven) {
    StartGraphics();
    PushKeyPress(CharKey('q'));
    PushKeyPress(EscKey);
    EXPECT_EQ(RunRoutine([] { EndProgramKeepingPicture(3, Title); }).ExitCode, 3);
}

// Runs at each pause and brakes the fall near the ground. At height 300 with speed 0.5 it presses
// Up; at height 200 with the same speed it lets the craft fall, since y grows downwards.
void Pilot(int) {
    if (CraftVY > 0.4 && CraftY > 250) PushKeyPress(UpKey);
}

// Both runs share the seed, the pilot and the thrust keys, so only the final Enter can explain the
// different outcomes.
TEST(LastPicture, AfterALandingTheCongratulationStaysUntilEscOrEnter) {
    for (bool dismiss : {false, true}) {
        Scenario scenario;
        scenario.Seed = 2;
        // Keys the script holds come only while the game waits: thrust that ends the
        // congratulation, more thrust, then (or not) Enter.
        scenario.Keys = {{0, CharKey(' ')}, {100000, UpKey}, {100001, UpKey}, {100002, UpKey}};
        if (dismiss) scenario.Keys.push_back({100003, EnterKey});
        scenario.OnPause = Pilot;
        const Outcome outcome = RunScenario(scenario);
        // A width above zero here would mean that the craft broke into pieces, and the rest of the
        // test would not be about a landing.
        EXPECT_EQ(Pieces[1].Picture.Width, 0) << "crashed";
        EXPECT_EQ(HeadlessResult().EndedTitle, "Ufo - leszálltál (kilépés: Esc vagy Enter)");
        if (dismiss) {
            EXPECT_EQ(outcome.How, Outcome::Ending::Exited);
            EXPECT_EQ(outcome.ExitCode, 0);
        } else {
            EXPECT_EQ(outcome.How, Outcome::Ending::Stalled) << "a thruster key ended the last picture";
        }
        // Counts pixels of colour 255 along row 152, from x 200 to 455. More than 20 of them are
        // taken as the text still being there.
        int lit = 0;
        for (int x = 200; x < 456; ++x)
            lit += GetPixel(x, 152) == 255;
        EXPECT_GT(lit, 20) << "the congratulation is gone";
    }
}

// The picture-keeping ending records a title, so an empty EndedTitle shows that these endings did
// not go through it.
TEST(LastPicture, OtherEndingsEndAtOnce) {
    struct Case {
        const char* What;
        std::vector<ScriptedKey> Keys;
        bool MissingPalette;
        int ExitCode;
    };
    const Case cases[] = {
        {"Esc in flight", {{0, CharKey(' ')}, {20, EscKey}}, false, 0},
        {"Esc among the pieces", {{0, CharKey(' ')}, {1500, EscKey}}, false, 0},
        {"a run-time error", {}, true, 2},
    };
    for (const Case& c : cases) {
        // Each case has its own folder, so the palette removed for the last one is not missing for
        // the others.
        GameFolder folder;
        if (c.MissingPalette) folder.Remove("Ufo.pal");
        Scenario scenario = FolderScenario(folder.Path());
        scenario.Seed = 11;
        scenario.Keys = c.Keys;
        const Outcome outcome = RunScenario(scenario);
        EXPECT_EQ(outcome.How, Outcome::Ending::Exited) << c.What;
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.What;
        EXPECT_EQ(HeadlessResult().EndedTitle, "") << c.What;
    }
}

} // namespace
