// Recorded games at their edges, through the program's own options: the smallest recording the
// game writes (a game closed at its prompt), and the last picture of a replay, which stays until
// Esc or Enter and then ends with the recorded game's exit code.
#include "harness.h"

#include "game/entry.h"
#include "platform/arguments.h"
#include "platform/recording.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr KeyPress Up = ExtendedKey(72);
constexpr KeyPress Enter{13, 28};
constexpr const char* OverTitle = "Ufo - visszajátszás vége (kilépés: Esc vagy Enter)";
// A viewer's key that comes only once the game waits: after the last recorded frame.
constexpr int Later = 1'000'000;

class ScratchFile {
  public:
    ScratchFile()
        : Folder_(fs::temp_directory_path() /
                  ("ufo-replay-edges-" + std::to_string(std::random_device()()))) {
        fs::create_directories(Folder_);
    }
    ~ScratchFile() {
        std::error_code ignored;
        fs::remove_all(Folder_, ignored);
    }
    std::string Path() const { return (Folder_ / "game.ufo").string(); }

  private:
    fs::path Folder_;
};

// `ufo OPTION FILE` run in folder with the player's (or the viewer's) keys; the window is closed
// when the keys run out.
Outcome RunUfo(const char* option, const std::string& file, std::vector<ScriptedKey> keys,
               const fs::path& folder = DistDir()) {
    ResetEverything();
    HeadlessConfig config;
    config.Keys = std::move(keys);
    config.CloseWhenKeysRunOut = true;
    HeadlessStart(config);
    fs::current_path(folder);
    const char* argv[] = {"ufo", option, file.c_str()};
    EXPECT_EQ(AnswerArguments(3, argv), -1) << option;
    return RunRoutine([] { RunGame(); });
}

TEST(RecordingEdges, AGameClosedAtItsPromptRecordsTheSmallestGameAndReplaysToThePrompt) {
    ScratchFile file;
    const Outcome live = RunUfo("--record", file.Path(), {});
    ASSERT_EQ(live.How, Outcome::Ending::Exited);
    EXPECT_EQ(live.ExitCode, 0);
    EXPECT_EQ(live.Pauses, 0);
    const std::uint64_t prompt = PictureHash();

    const std::vector<std::uint8_t> bytes = ReadBytes(file.Path());
    Recording recording;
    ASSERT_EQ(DecodeRecording(bytes.data(), bytes.size(), recording), RecordingProblem::None);
    EXPECT_EQ(recording.Frames, 0u);
    EXPECT_EQ(recording.ExitCode, 0);
    for (const RecordedRead& read : recording.Reads)
        EXPECT_EQ(read.Code, NoKeyFound) << "a key that nobody pressed";

    // The viewer's Up and Space do not end the last picture; Enter does.
    const Outcome replayed =
        RunUfo("--replay", file.Path(), {{Later, Up}, {Later, CharKey(' ')}, {Later, Enter}});
    EXPECT_EQ(replayed.How, Outcome::Ending::Exited);
    EXPECT_EQ(replayed.ExitCode, 0);
    EXPECT_EQ(replayed.Pauses, 0);
    EXPECT_EQ(replayed.EventWaits, 3) << "the last picture did not wait for Enter";
    EXPECT_EQ(replayed.Diagnostic, "");
    EXPECT_EQ(HeadlessResult().EndedTitle, OverTitle);
    EXPECT_EQ(PictureHash(), prompt);
}

// A game that ended on a missing picture (exit code 2), replayed where the files are whole: the
// last picture stays until Esc or Enter, and either ends with the recorded 2; Esc during the replay
// stops it with 0.
TEST(RecordingEdges, TheLastPictureEndsOnEscOrEnterWithTheRecordedExitCode) {
    ScratchFile file;
    {
        GameFolder folder;
        folder.Remove("firedn2.bmp");
        const Outcome live = RunUfo("--record", file.Path(), {{0, CharKey(' ')}, {20, Up}}, folder.Path());
        ASSERT_EQ(live.ExitCode, 2);
    }
    const struct {
        const char* What;
        std::vector<ScriptedKey> Keys;
        int ExitCode;
        int EventWaits;
        bool Held;
    } cases[] = {
        {"Enter", {{Later, Enter}}, 2, 1, true},
        {"Esc", {{Later, EscKey}}, 2, 1, true},
        {"other keys, then Enter",
         {{Later, Up}, {Later, CharKey('q')}, {Later, CharKey(' ')}, {Later, Enter}},
         2,
         4,
         true},
        {"the viewer's thrust in flight, then Esc", {{5, Up}, {8, Up}, {Later, EscKey}}, 2, 1, true},
        {"Esc during the replay", {{10, EscKey}}, 0, 0, false},
    };
    for (const auto& c : cases) {
        const Outcome replayed = RunUfo("--replay", file.Path(), c.Keys);
        EXPECT_EQ(replayed.How, Outcome::Ending::Exited) << c.What;
        EXPECT_EQ(replayed.ExitCode, c.ExitCode) << c.What;
        EXPECT_EQ(replayed.EventWaits, c.EventWaits) << c.What;
        EXPECT_EQ(HeadlessResult().EndedTitle, c.Held ? OverTitle : "") << c.What;
        EXPECT_EQ(replayed.Output, "") << c.What << ": the replay has no run-time error of its own";
    }
}

} // namespace
