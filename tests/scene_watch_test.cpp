// What the page tells a reader who cannot see the picture: the texts on the screen as the game
// wrote them, and the scene told from the game's calls, checked against the game's own state.
#include "harness.h"

#include "backends/common/scene_watch.h"
#include "crash/debris.h"
#include "game/state.h"
#include "platform/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Returns the texts as one string, with a newline between them and none after the last.
std::string Lines() {
    char out[600];
    ScreenTextLines(out, sizeof out);
    return out;
}

TEST(ScreenTexts, ATextStaysUntilAFillCoversAnyOfItOrATextIsWrittenOverIt) {
    // Write uses X1, Y1 and Chars, Fill uses the four corners, and Clear uses none of them.
    struct Step {
        enum { Write, Fill, Clear } What;
        int X1, Y1, X2, Y2;
        const char* Chars;
    };
    // Characters are 8 by 8 pixels, so "abc" at 10, 20 covers columns 10 to 33 and rows 20 to 27.
    // A fill from 33, 27 touches its last pixel, while one from column 34 or row 28 misses it. The
    // "d" at 26, 24 overlaps only the "c", yet the whole of "abc" goes. Reading order is by row,
    // then by column.
    const struct {
        const char* Name;
        std::vector<Step> Steps;
        std::string Lines;
    } cases[] = {
        {"written", {{Step::Write, 10, 20, 0, 0, "abc"}}, "abc"},
        {"in reading order",
         {{Step::Write, 300, 40, 0, 0, "c"},
          {Step::Write, 10, 40, 0, 0, "b"},
          {Step::Write, 500, 30, 0, 0, "a"}},
         "a\nb\nc"},
        {"a fill over its last pixel",
         {{Step::Write, 10, 20, 0, 0, "abc"}, {Step::Fill, 33, 27, 40, 40, ""}},
         ""},
        {"a fill over its first pixel",
         {{Step::Write, 10, 20, 0, 0, "abc"}, {Step::Fill, 0, 0, 10, 20, ""}},
         ""},
        {"a fill just beside",
         {{Step::Write, 10, 20, 0, 0, "abc"},
          {Step::Fill, 34, 20, 40, 27, ""},
          {Step::Fill, 10, 28, 33, 30, ""}},
         "abc"},
        {"the gauge redrawn",
         {{Step::Write, 0, 469, 0, 0, "200"},
          {Step::Fill, 0, 469, 150, 479, ""},
          {Step::Write, 0, 469, 0, 0, "199"}},
         "199"},
        {"a text over another", {{Step::Write, 10, 20, 0, 0, "abc"}, {Step::Write, 26, 24, 0, 0, "d"}}, "d"},
        {"a text beside another",
         {{Step::Write, 10, 20, 0, 0, "abc"}, {Step::Write, 34, 20, 0, 0, "d"}},
         "abc\nd"},
        {"the screen cleared", {{Step::Write, 10, 20, 0, 0, "abc"}, {Step::Clear, 0, 0, 0, 0, ""}}, ""},
        {"the code page's letters",
         {{Step::Write, 0, 0, 0, 0,
           "\x9A"
           "zemanyag \xA0\x82\xA1"}},
         "Üzemanyag áéí"},
    };
    for (const auto& c : cases) {
        // Starts each case with no texts; otherwise those of the case before would still be
        // listed.
        StartGraphics();
        for (const Step& step : c.Steps) {
            if (step.What == Step::Write) OutTextXY(step.X1, step.Y1, MakeText(step.Chars));
            if (step.What == Step::Fill) Bar(step.X1, step.Y1, step.X2, step.Y2);
            if (step.What == Step::Clear) ClearDevice();
        }
        EXPECT_EQ(Lines(), c.Lines) << c.Name;
    }
}

TEST(ScreenTexts, TheSameTextAgainIsAWriteButNoChangeAndTheOldestGivesWayWhenFull) {
    StartGraphics();
    OutTextXY(0, 0, MakeText("a"));
    const std::uint32_t changes = ScreenTexts.Changes;
    OutTextXY(0, 0, MakeText("a"));
    // Writes counts the repeated text and Changes does not, so the watch can see that a frame drew
    // the gauge even when its number stayed the same.
    EXPECT_EQ(ScreenTexts.Changes, changes);
    EXPECT_EQ(ScreenTexts.Writes, 2u);
    // With "a" already there this makes one text more than Most, so "a" has to go. The rows are 10
    // pixels apart and the letters 8 high, so no text is dropped for being covered.
    for (int i = 1; i <= ScreenTextsState::Most; ++i)
        OutTextXY(0, static_cast<std::int16_t>(10 * i), MakeText(std::string(1, static_cast<char>('a' + i))));
    EXPECT_EQ(ScreenTexts.Count, ScreenTextsState::Most);
    EXPECT_EQ(Lines().substr(0, 4), "b\nc\n");
}

TEST(SceneWatch, TheCallsTellTheScene) {
    struct Call {
        bool Pause;
        int Writes; // texts written before the call
    };
    // Writes is a running total, and what counts is its growth between calls. Pauses at 3, 4, 4
    // end with a frame that wrote nothing, which means a crash. Pauses at 3, 4 and then a key wait
    // at 6 mean texts written after the last frame, a landing. A key wait without growth leaves
    // the scene as it was.
    const struct {
        const char* Name;
        std::vector<Call> Calls;
        GameScene Scene;
    } cases[] = {
        {"nothing yet", {}, GameScene::Starting},
        {"a wait before any frame", {{false, 2}}, GameScene::Prompt},
        {"the first frame", {{false, 2}, {true, 3}}, GameScene::Flight},
        {"frames writing the gauge", {{true, 3}, {true, 4}, {true, 5}}, GameScene::Flight},
        {"a frame writing nothing", {{true, 3}, {true, 4}, {true, 4}}, GameScene::Crashed},
        {"the pieces go on", {{true, 3}, {true, 4}, {true, 4}, {true, 4}}, GameScene::Crashed},
        {"a wait after a frame's texts", {{true, 3}, {true, 4}, {false, 6}}, GameScene::Landed},
        {"a wait while the pieces fly", {{true, 3}, {true, 3}, {false, 3}}, GameScene::Crashed},
        {"a wait in flight with nothing written", {{true, 3}, {true, 4}, {false, 4}}, GameScene::Flight},
    };
    for (const auto& c : cases) {
        // The scene depends on the calls before, so each case needs its own watch.
        SceneWatch watch;
        for (const Call& call : c.Calls) {
            if (call.Pause)
                SceneAtPause(watch, call.Writes);
            else
                SceneAtKeyWait(watch, call.Writes);
        }
        EXPECT_EQ(static_cast<int>(watch.Scene), static_cast<int>(c.Scene)) << c.Name;
    }
}

// The whole game, the watch told of every frame as a backend tells it: its scene follows the
// game's own state, and the texts are the gauge as drawn.
TEST(SceneWatch, FollowsTheGameThroughACrashAndALanding) {
    for (bool pilot : {false, true}) {
        Scenario scenario;
        scenario.Seed = 3;
        scenario.Keys = {{0, CharKey(' ')}, {100000, CharKey('q')}, {100001, EscKey}};
        // Esc has to come late enough to leave more than 100 crashed frames for the check at the
        // end.
        if (!pilot) scenario.Keys = {{0, CharKey(' ')}, {1500, EscKey}};
        // OnPause holds the watch and the counters by reference, and they are read again after
        // RunScenario returns, so they live outside the callback.
        SceneWatch watch;
        int mismatches = 0;
        int crashedFrames = 0;
        std::string gaugeMismatch;
        scenario.OnPause = [&](int) {
            // The landing run presses its key only below row 250 and while falling faster than
            // 0.4; the other run never does, and crashes.
            if (pilot && CraftVY > 0.4 && CraftY > 250) PushKeyPress(ExtendedKey(72));
            const bool piecesFly = Pieces[1].Picture.Width != 0;
            // Taken before SceneAtPause, which may change the scene; the test below needs the old
            // one to excuse the frame of the crash.
            const GameScene before = watch.Scene;
            SceneAtPause(watch, ScreenTexts.Writes);
            // The frame of the crash still drew the gauge: the watch tells it at the next one.
            if ((watch.Scene == GameScene::Crashed) != piecesFly &&
                !(piecesFly && before == GameScene::Flight))
                ++mismatches;
            if (watch.Scene == GameScene::Crashed) ++crashedFrames;
            if (!piecesFly) {
                // The whole of Lines must equal the gauge, so a text left over from before the
                // flight would fail here too. Only the first mismatch is kept for the message.
                const std::string expected = "Üzemanyag : " + std::to_string(Fuel) + " l.";
                if (Lines() != expected && gaugeMismatch.empty())
                    gaugeMismatch = Lines() + " at fuel " + std::to_string(Fuel);
            }
        };
        const Outcome outcome = RunScenario(scenario);
        EXPECT_EQ(outcome.ExitCode, 0) << (pilot ? "landing" : "crash");
        EXPECT_EQ(mismatches, 0) << (pilot ? "landing" : "crash");
        EXPECT_EQ(gaugeMismatch, "");
        if (pilot) {
            EXPECT_EQ(crashedFrames, 0);
            // OnPause reports only pauses, so the final key wait is told here by hand, with the
            // texts still as the game left them.
            SceneAtKeyWait(watch, ScreenTexts.Writes);
            EXPECT_EQ(static_cast<int>(watch.Scene), static_cast<int>(GameScene::Landed));
            EXPECT_EQ(Lines(),
                      "Gratulálok sikeresen leszálltál!\nA kilépéshez nyomj meg egy gombot!\nÜzemanyag : " +
                          std::to_string(Fuel) + " l.");
        } else {
            // A watch that never left Flight would be excused at every frame above and give no
            // mismatch; this count catches it.
            EXPECT_GT(crashedFrames, 100);
            // No text has been written since the last frame, so the wait must not turn the crash
            // into a landing.
            SceneAtKeyWait(watch, ScreenTexts.Writes);
            EXPECT_EQ(static_cast<int>(watch.Scene), static_cast<int>(GameScene::Crashed));
        }
    }
}

// However little room the caller gives, the lines end inside it and nothing beyond is written.
TEST(ScreenTexts, TheLinesFitAnyRoomGiven) {
    StartGraphics();
    OutTextXY(0, 0,
              MakeText("\x9A"
                       "zemanyag"));
    OutTextXY(0, 20, MakeText("ab"));
    OutTextXY(0, 40, MakeText("cd"));
    const std::string whole = Lines();
    // With Ü as two bytes, whole is 16 bytes long, so it first fits in a room of 17, with its
    // closing zero. Room 2 has space for only half of the Ü. The rooms start at 1 because the zero
    // itself needs a byte.
    for (std::size_t room = 1; room <= whole.size() + 2; ++room) {
        char out[64];
        // None of the texts contains this character, so a write past the room shows up in the loop
        // below.
        std::memset(out, '#', sizeof out);
        const std::size_t length = ScreenTextLines(out, room);
        EXPECT_LT(length, room);
        EXPECT_EQ(out[length], '\0') << "room " << room;
        if (room > whole.size()) {
            EXPECT_EQ(out, whole);
        }
        for (std::size_t i = room; i < sizeof out; ++i)
            ASSERT_EQ(out[i], '#') << "written at " << i << " of a room of " << room;
    }
}

} // namespace
