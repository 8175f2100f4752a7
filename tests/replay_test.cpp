// Recorded games: the file's layout and its refusals, recording and replaying through the real
// game, and the shelf of recorded games, each of which must end on its own last picture.
#include "harness.h"

#include "backends/backend.h"
#include "backends/common/cp437_text.h"
#include "game/entry.h"
#include "game/state.h"
#include "platform/arguments.h"
#include "platform/keyboard.h"
#include "platform/recorded_file.h"
#include "platform/recording.h"
#include "tests/replays/shelf_games.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A test's name says which game it replays.
void PrintTo(const ShelfEntry& entry, std::ostream* out) {
    *out << entry.Name;
}

namespace {

constexpr KeyPress Up = ExtendedKey(72);
constexpr KeyPress Right = ExtendedKey(77);
constexpr KeyPress Enter{13, 28};

Recording Sample() {
    Recording recording;
    std::strcpy(recording.GameVersion, "9.8.7");
    recording.Seed = 0x0123456789ABCDEFull;
    recording.Frames = 70000;
    recording.ExitCode = -3;
    recording.Reads = {{0, 32}, {5, 0},     {5, 72},     {5, NoKeyFound},
                       {5, 13}, {200, 255}, {69999, 27}, {70000, NoKeyFound}};
    return recording;
}

std::vector<std::uint8_t> Encoded() {
    return EncodeRecording(Sample());
}

// The checksum made right again after an edit, so that a test reaches the check behind it.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> bytes) {
    std::uint32_t crc = RecordingCrc(bytes.data(), 50);
    crc = RecordingCrc(bytes.data() + RecordingHeaderSize, bytes.size() - RecordingHeaderSize, crc);
    for (int i = 0; i < 4; ++i)
        bytes[50 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return bytes;
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(RecordingFile, WhatIsWrittenReadsBackTheSame) {
    const std::vector<std::uint8_t> bytes = Encoded();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "UFOREC\r\n");
    // Small: a frame number and a code take a byte or two each.
    EXPECT_LT(bytes.size(), RecordingHeaderSize + 2 * Sample().Reads.size() + 8);
    Recording read;
    ASSERT_EQ(DecodeRecording(bytes.data(), bytes.size(), read), RecordingProblem::None);
    const Recording sample = Sample();
    EXPECT_STREQ(read.GameVersion, sample.GameVersion);
    EXPECT_EQ(read.Seed, sample.Seed);
    EXPECT_EQ(read.Frames, sample.Frames);
    EXPECT_EQ(read.ExitCode, sample.ExitCode);
    EXPECT_EQ(read.Reads, sample.Reads);
}

TEST(RecordingFile, RefusesWhatIsNoWholeRecordingOfThisFormat) {
    const std::vector<std::uint8_t> good = Encoded();
    auto with = [&good](auto change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    const struct {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        RecordingProblem Problem;
    } cases[] = {
        {"an empty file", {}, RecordingProblem::NotARecording},
        {"a picture", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, RecordingProblem::NotARecording},
        {"a text", std::vector<std::uint8_t>(100, 'a'), RecordingProblem::NotARecording},
        {"text-mode line ends", with([](auto& b) { b.erase(b.begin() + 6); }),
         RecordingProblem::NotARecording},
        {"the magic cut short", {'U', 'F', 'O'}, RecordingProblem::Truncated},
        {"the header cut short", with([](auto& b) { b.resize(30); }), RecordingProblem::Truncated},
        {"the keys cut short", with([](auto& b) { b.pop_back(); }), RecordingProblem::Truncated},
        {"a byte too many", with([](auto& b) { b.push_back(0); }), RecordingProblem::Damaged},
        {"a changed seed", with([](auto& b) { b[30] ^= 1; }), RecordingProblem::Damaged},
        {"a changed key", with([](auto& b) { b.back() ^= 4; }), RecordingProblem::Damaged},
        {"a changed checksum", with([](auto& b) { b[52] ^= 0x80; }), RecordingProblem::Damaged},
        {"format 0", Resealed(with([](auto& b) { b[8] = 0; })), RecordingProblem::Damaged},
        {"a newer format", Resealed(with([](auto& b) { b[8] = 2; })), RecordingProblem::NewerFormat},
        {"a newer format, damaged beyond", with([](auto& b) {
             b[9] = 1;
             b[30] ^= 1;
         }),
         RecordingProblem::NewerFormat},
        {"a version that is no text", Resealed(with([](auto& b) { b[12] = 7; })), RecordingProblem::Damaged},
        {"a key beyond the last frame", Resealed(with([](auto& b) { Put32(b, 34, 69000); })),
         RecordingProblem::Damaged},
        {"more keys than the body holds", Resealed(with([](auto& b) { Put32(b, 42, 100); })),
         RecordingProblem::Damaged},
        {"fewer keys than the body holds", Resealed(with([](auto& b) { Put32(b, 42, 3); })),
         RecordingProblem::Damaged},
        {"a frame count beyond any game", Resealed(with([](auto& b) { Put32(b, 34, 0x80000000u); })),
         RecordingProblem::Damaged},
        {"a body of gigabytes", with([](auto& b) { Put32(b, 46, 0xFFFFFF00u); }), RecordingProblem::TooLarge},
        {"millions of keys", with([](auto& b) { Put32(b, 42, 0x7FFFFFFFu); }), RecordingProblem::TooLarge},
        {"a file beyond the limit", with([](auto& b) { b.resize(RecordingMaxBytes + 1); }),
         RecordingProblem::TooLarge},
    };
    for (const auto& c : cases) {
        Recording read = Sample();
        read.Seed = 42;
        EXPECT_EQ(DecodeRecording(c.Bytes.data(), c.Bytes.size(), read), c.Problem) << c.What;
        EXPECT_EQ(read.Seed, 42u) << c.What << ": a refused file changed the recording";
    }
}

// Plays a scripted game live while recording it, then replays the recording.
struct Pair {
    Outcome Live;
    std::uint64_t LiveHash;
    Outcome Replayed;
    std::uint64_t ReplayedHash;
};

Pair PlayAndReplay(Scenario live, const std::vector<ScriptedKey>& viewerKeys = {}) {
    live.Record = true;
    Pair pair;
    pair.Live = RunScenario(live);
    pair.LiveHash = PictureHash();
    Recording recording;
    EXPECT_EQ(DecodeRecording(pair.Live.Recorded.data(), pair.Live.Recorded.size(), recording),
              RecordingProblem::None);
    Scenario replay;
    replay.Seed = live.Seed + 1000; // the clock's seed differs; the recording's must win
    replay.Replay = recording;
    replay.Keys = viewerKeys;
    replay.MaxPauses = live.MaxPauses;
    replay.Directory = live.Directory;
    pair.Replayed = RunScenario(replay);
    pair.ReplayedHash = PictureHash();
    return pair;
}

TEST(RecordAndReplay, TheReplayEndsLikeTheGameOnTheSamePicture) {
    const struct {
        const char* What;
        std::vector<ScriptedKey> Keys;
        bool CloseWhenKeysRunOut;
    } cases[] = {
        {"Esc in flight", {{0, CharKey(' ')}, {30, Up}, {31, Right}, {50, EscKey}}, false},
        // The arrow that starts the game gives its thrust in the first frame.
        {"an arrow as the start key", {{0, Up}, {1, Up}, {40, EscKey}}, false},
        // Presses faster than the frames wait in the type-ahead and are taken one per frame.
        {"a burst of keys in one frame",
         {{0, CharKey(' ')}, {20, Up}, {20, Up}, {20, Right}, {20, CharKey('x')}, {20, Up}, {60, EscKey}},
         false},
        {"a crash and Esc among the pieces",
         {{0, CharKey(' ')}, {400, CharKey('q')}, {401, Up}, {420, EscKey}},
         false},
        {"a crash and the window closed among the pieces", {{0, CharKey(' ')}}, true},
    };
    for (const auto& c : cases) {
        Scenario live = SeededScenario(7);
        live.Keys = c.Keys;
        live.CloseWhenKeysRunOut = c.CloseWhenKeysRunOut;
        live.MaxPauses = 2000;
        if (c.CloseWhenKeysRunOut)
            live.OnPause = [](int pauses) {
                if (pauses == 500) BackendExit(0);
            };
        const Pair pair = PlayAndReplay(live);
        ASSERT_EQ(pair.Live.How, Outcome::Ending::Exited) << c.What;
        EXPECT_EQ(pair.Replayed.How, Outcome::Ending::Exited) << c.What;
        EXPECT_EQ(pair.Replayed.ExitCode, pair.Live.ExitCode) << c.What;
        EXPECT_EQ(pair.Replayed.Pauses, pair.Live.Pauses) << c.What;
        EXPECT_EQ(pair.ReplayedHash, pair.LiveHash) << c.What << ": the last pictures differ";
    }
}

// The landing drains the keys that wait, then waits for one more: a replay must tell the two apart,
// and must stop where the game stopped when the window was closed on the picture.
TEST(RecordAndReplay, TheLandingsKeysAreTakenAsTheGameTookThem) {
    for (const ShelfGame& game : ShelfGames()) {
        if (game.Name.rfind("landing", 0) != 0 && game.Name.rfind("bounce", 0) != 0) continue;
        for (const bool extraKeys : {false, true}) {
            Scenario live = game.Play;
            if (extraKeys) {
                // Thrust still waiting at the touchdown, drained by the landing; then keys that do not
                // dismiss the picture before the one that does.
                live.Keys.insert(live.Keys.end() - (live.CloseWhenKeysRunOut ? 0 : 1),
                                 {{999'990, Up}, {999'991, CharKey('q')}});
            }
            const Pair pair = PlayAndReplay(live);
            ASSERT_EQ(pair.Live.How, Outcome::Ending::Exited) << game.Name;
            EXPECT_EQ(pair.Replayed.How, Outcome::Ending::Exited)
                << game.Name << (extraKeys ? " with keys" : "");
            EXPECT_EQ(pair.ReplayedHash, pair.LiveHash) << game.Name << (extraKeys ? " with keys" : "");
            EXPECT_EQ(HeadlessResult().EndedTitle, "") << "a replay's title says it is one";
        }
    }
}

TEST(RecordAndReplay, TheViewersKeysDoNotSteerButEscEndsTheReplay) {
    Scenario live = SeededScenario(11);
    live.Keys = {{0, CharKey(' ')}, {10, Up}, {25, Up}, {80, EscKey}};
    live.MaxPauses = 2000;
    const Pair steered =
        PlayAndReplay(live, {{0, Up}, {5, Right}, {12, Up}, {13, CharKey('H')}, {30, Enter}});
    EXPECT_EQ(steered.Replayed.Pauses, steered.Live.Pauses);
    EXPECT_EQ(steered.ReplayedHash, steered.LiveHash) << "a viewer's thrust changed the replay";

    const Pair stopped = PlayAndReplay(live, {{40, EscKey}});
    EXPECT_EQ(stopped.Replayed.How, Outcome::Ending::Exited);
    EXPECT_EQ(stopped.Replayed.ExitCode, 0);
    EXPECT_EQ(stopped.Replayed.Pauses, 40);
}

TEST(RecordAndReplay, ARunTimeErrorIsRecordedWithItsExitCode) {
    GameFolder folder;
    folder.Remove("firedn2.bmp");
    Scenario live = FolderScenario(folder.Path());
    live.Keys = {{0, CharKey(' ')}, {20, Up}};
    const Pair pair = PlayAndReplay(live);
    ASSERT_EQ(pair.Live.ExitCode, 2);
    EXPECT_EQ(pair.Replayed.ExitCode, 2);
    EXPECT_EQ(pair.ReplayedHash, pair.LiveHash);
}

// Replayed where the files are whole, the game that ended on a missing picture stops where the
// recorded one stopped, with its exit code.
TEST(RecordAndReplay, AReplayStopsWhereTheRecordedGameStopped) {
    GameFolder folder;
    folder.Remove("firedn2.bmp");
    Scenario live = FolderScenario(folder.Path());
    live.Keys = {{0, CharKey(' ')}, {20, Up}};
    live.Record = true;
    const Outcome recorded = RunScenario(live);
    ASSERT_EQ(recorded.ExitCode, 2);
    Recording recording;
    ASSERT_EQ(DecodeRecording(recorded.Recorded.data(), recorded.Recorded.size(), recording),
              RecordingProblem::None);
    Scenario replay;
    replay.Replay = recording;
    const Outcome replayed = RunScenario(replay);
    EXPECT_EQ(replayed.How, Outcome::Ending::Exited);
    EXPECT_EQ(replayed.ExitCode, 2);
    EXPECT_EQ(replayed.Pauses, recorded.Pauses);
    EXPECT_EQ(replayed.Output, "") << "the replay has no run-time error of its own";
}

// The landing waits for a key; a recording that has it only in a later frame (which no game can
// record) must end the replay there rather than leave it spinning.
TEST(RecordAndReplay, AWaitThatTheRecordingDoesNotAnswerEndsTheReplay) {
    Scenario replay = ReplayScenario(fs::path(UFO_REPLAYS_DIR) / "landing_pad_3.ufo");
    Recording& recording = *replay.Replay;
    ASSERT_EQ(recording.Reads.back().Code, 13);
    recording.Reads.back().Frame += 5;
    recording.Frames += 5;
    const Outcome outcome = RunScenario(replay);
    EXPECT_EQ(outcome.How, Outcome::Ending::Exited);
    EXPECT_NE(outcome.Diagnostic.find("went on differently"), std::string::npos) << outcome.Diagnostic;
}

// A recording that passes the checks but does not fit the game (edited, or made by a changed game)
// must end the replay, never leave it waiting for ever.
TEST(RecordAndReplay, ARecordingThatDoesNotFitTheGameEndsTheReplay) {
    std::mt19937 random(29);
    for (int trial = 0; trial < 40; ++trial) {
        Recording recording;
        recording.Seed = random();
        recording.Frames = random() % 600;
        recording.ExitCode = 5;
        std::uint32_t frame = 0;
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            frame = std::min<std::uint32_t>(recording.Frames, frame + random() % 40);
            const int code = static_cast<int>(random() % 5);
            recording.Reads.push_back(
                {frame, code == 4 ? NoKeyFound : std::int16_t(std::array{0, 72, 13, 27}[code])});
        }
        Scenario replay;
        replay.Replay = recording;
        replay.MaxPauses = 700;
        const Outcome outcome = RunScenario(replay);
        EXPECT_EQ(outcome.How, Outcome::Ending::Exited) << "trial " << trial;
        EXPECT_LE(outcome.Pauses, static_cast<int>(recording.Frames) + 1) << "trial " << trial;
    }
}

class ScratchFolder {
  public:
    ScratchFolder()
        : Path_(fs::temp_directory_path() / ("ufo-replay-" + std::to_string(std::random_device()()))) {
        fs::create_directories(Path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(Path_, ignored);
    }
    const fs::path& Path() const { return Path_; }

  private:
    fs::path Path_;
};

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(RecordedFile, RecordWritesTheFileOnceAtTheEndAndReplayShowsIt) {
    ScratchFolder scratch;
    const std::string file = (scratch.Path() / "game.ufo").string();
    ResetEverything();
    HeadlessConfig config;
    config.Seed = 5;
    config.Keys = {{0, CharKey(' ')}, {15, Up}, {30, EscKey}};
    config.OnPause = [&scratch](int) {
        EXPECT_EQ(FilesIn(scratch.Path()).size(), 0u) << "written before the end";
    };
    HeadlessStart(config);
    fs::current_path(DistDir());
    const char* record[] = {"ufo", "--record", file.c_str()};
    ASSERT_EQ(AnswerArguments(3, record), -1);
    const Outcome live = RunRoutine([] { RunGame(); });
    const std::uint64_t liveHash = PictureHash();
    EXPECT_EQ(live.ExitCode, 0);
    EXPECT_EQ(FilesIn(scratch.Path()), std::vector<std::string>{"game.ufo"}) << "a temporary file stayed";

    ResetEverything();
    HeadlessStart({});
    const char* replay[] = {"ufo", "--replay", file.c_str()};
    ASSERT_EQ(AnswerArguments(3, replay), -1);
    ASSERT_TRUE(Replaying());
    EXPECT_EQ(Utf8Text(GameTitle()).CStr(), std::string("Ufo - visszajátszás"));
    ResetRecording();
    Scenario again = ReplayScenario(file);
    const Outcome replayed = RunScenario(again);
    EXPECT_EQ(replayed.ExitCode, 0);
    EXPECT_EQ(PictureHash(), liveHash);
}

TEST(RecordedFile, FilesThatCannotBeUsedAreRefusedWithExitCode2) {
    ScratchFolder scratch;
    const fs::path notRecording = scratch.Path() / "palette.pal";
    std::ofstream(notRecording) << "just some text\n";
    const fs::path cut = scratch.Path() / "cut.ufo";
    {
        std::vector<std::uint8_t> bytes = Encoded();
        bytes.resize(bytes.size() - 2);
        std::ofstream(cut, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path large = scratch.Path() / "large.ufo";
    fs::resize_file((std::ofstream(large) << "UFOREC\r\n", large), RecordingMaxBytes + 1);
    const struct {
        const char* Option;
        fs::path File;
        const char* Says;
    } cases[] = {
        {"--replay", scratch.Path() / "missing.ufo", "cannot replay"},
        {"--replay", scratch.Path(), "it is a folder"},
        {"--replay", notRecording, "not a recorded game"},
        {"--replay", cut, "cut short"},
        {"--replay", large, "too large"},
        {"--record", scratch.Path() / "no-such-folder" / "game.ufo", "its folder does not exist"},
        {"--record", scratch.Path(), "it is a folder"},
    };
    for (const auto& c : cases) {
        ResetEverything();
        HeadlessStart({});
        const std::string file = c.File.string();
        const char* argv[] = {"ufo", c.Option, file.c_str()};
        EXPECT_EQ(AnswerArguments(3, argv), 2) << c.Option << " " << file;
        EXPECT_NE(HeadlessResult().Diagnostic.find(c.Says), std::string::npos) << HeadlessResult().Diagnostic;
        EXPECT_FALSE(Replaying() || RecordingOn()) << c.Option << " " << file;
    }
}

TEST(RecordedFile, AGameThatCannotBeKeptEndsWithAnErrorCode) {
    ScratchFolder scratch;
    const fs::path folder = scratch.Path() / "gone";
    fs::create_directories(folder);
    const std::string file = (folder / "game.ufo").string();
    for (const int gameCode : {0, 2}) {
        ResetEverything();
        HeadlessStart({});
        fs::create_directories(folder);
        const char* record[] = {"ufo", "--record", file.c_str()};
        ASSERT_EQ(AnswerArguments(3, record), -1);
        fs::remove_all(folder); // taken away while the game ran
        const Outcome outcome = RunRoutine([gameCode] { BackendExit(gameCode); });
        EXPECT_EQ(outcome.ExitCode, gameCode == 0 ? 1 : gameCode);
        EXPECT_NE(HeadlessResult().Diagnostic.find("could not be kept"), std::string::npos);
    }
}

// The shelf: every recorded game replays to its own last picture and exit code.
std::vector<ShelfEntry> Shelf() {
    return ReadShelfList(fs::path(UFO_REPLAYS_DIR) / "shelf.txt");
}

TEST(Shelf, HoldsEveryKindOfEnding) {
    std::vector<std::string> names;
    for (const ShelfEntry& entry : Shelf())
        names.push_back(entry.Name);
    std::vector<std::string> scripted;
    for (const ShelfGame& game : ShelfGames())
        scripted.push_back(game.Name);
    EXPECT_EQ(names, scripted) << "the shelf's list is not the scripts' (run make_shelf)";
}

class ShelfReplay : public ::testing::TestWithParam<ShelfEntry> {};

TEST_P(ShelfReplay, EndsOnItsPictureWithItsExitCode) {
    const ShelfEntry& entry = GetParam();
    const Outcome outcome = RunScenario(ReplayScenario(fs::path(UFO_REPLAYS_DIR) / (entry.Name + ".ufo")));
    EXPECT_EQ(outcome.How, Outcome::Ending::Exited);
    EXPECT_EQ(outcome.ExitCode, entry.ExitCode);
    EXPECT_EQ(PictureHash(), entry.Hash) << "the game no longer plays as it was recorded";
    EXPECT_EQ(outcome.Diagnostic, "");
}

INSTANTIATE_TEST_SUITE_P(Recorded, ShelfReplay, ::testing::ValuesIn(Shelf()),
                         [](const auto& info) { return info.param.Name; });

// Played again by its script, each game gives the recording on the shelf: the recorder keeps the
// same reads, and the live game ends on the picture that the replay ends on.
TEST(Shelf, ScriptedPlayRecordsWhatIsOnTheShelf) {
    const std::vector<ShelfEntry> shelf = Shelf();
    const std::vector<ShelfGame> games = ShelfGames();
    ASSERT_EQ(shelf.size(), games.size());
    for (std::size_t i = 0; i < games.size(); ++i) {
        const Outcome live = RunScenario(games[i].Play);
        EXPECT_EQ(live.ExitCode, shelf[i].ExitCode) << games[i].Name;
        EXPECT_EQ(PictureHash(), shelf[i].Hash) << games[i].Name;
        Recording made;
        Recording kept;
        ASSERT_EQ(DecodeRecording(live.Recorded.data(), live.Recorded.size(), made), RecordingProblem::None);
        const std::vector<std::uint8_t> bytes =
            ReadBytes(fs::path(UFO_REPLAYS_DIR) / (games[i].Name + ".ufo"));
        ASSERT_EQ(DecodeRecording(bytes.data(), bytes.size(), kept), RecordingProblem::None) << games[i].Name;
        EXPECT_EQ(made.Seed, kept.Seed) << games[i].Name;
        EXPECT_EQ(made.Frames, kept.Frames) << games[i].Name;
        EXPECT_EQ(made.Reads, kept.Reads) << games[i].Name;
    }
}

} // namespace
