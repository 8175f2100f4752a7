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
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// A test's name says which game it replays.
void PrintTo(const ShelfEntry& entry, std::ostream* out) {
    *out << entry.Name;
}

namespace {

constexpr KeyPress Up = ExtendedKey(72);
constexpr KeyPress Right = ExtendedKey(77);
// Enter is an ordinary key: its character 13 is read at once, with no zero before it.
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
    // The checksum covers the first 50 bytes and everything behind the header, but not its own
    // four bytes. The second call carries on from the result of the first.
    std::uint32_t crc = RecordingCrc(bytes.data(), 50);
    crc = RecordingCrc(bytes.data() + RecordingHeaderSize, bytes.size() - RecordingHeaderSize, crc);
    for (int i = 0; i < 4; ++i)
        bytes[50 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return bytes;
}

// Writes the value with its lowest byte first, as the format stores it. The vector must already
// reach to at + 4, since nothing grows it.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(RecordingFile, WhatIsWrittenReadsBackTheSame) {
    const std::vector<std::uint8_t> bytes = Encoded();
    // The line end belongs to the magic, so a copy made in text mode, which changes line ends, is
    // recognised as spoilt.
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
        {"an empty file", {}, RecordingProblem::Truncated},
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
    // The thrust at 20 needs this picture. The game then ends with 2, the number FileOpen gives
    // for a missing file.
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
    // A reference, so that the edits below reach the scenario that is run.
    Recording& recording = *replay.Replay;
    // The edit makes sense only if the last read is the Enter that answers the landing.
    ASSERT_EQ(recording.Reads.back().Code, 13);
    recording.Reads.back().Frame += 5;
    // The frame count moves along with the read, so that the read does not lie beyond the last
    // frame.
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

// A header edited after the game, its checksum made right again: the replay, which ends where the
// game itself ends, finds that the header says otherwise.
TEST(RecordAndReplay, AHeaderThatDisagreesWithTheReplayEndsWithCode2) {
    const struct {
        const char* What;
        std::size_t At;
        std::int64_t Change;
    } edits[] = {
        {"an exit code of 7", 38, 7},
        {"a thousand frames more", 34, 1000},
        {"a frame more", 34, 1},
    };
    for (const char* game : {"esc_in_flight", "landing_pad_3", "crash_left"}) {
        const std::vector<std::uint8_t> kept =
            ReadBytes(fs::path(UFO_REPLAYS_DIR) / (std::string(game) + ".ufo"));
        for (const auto& edit : edits) {
            std::vector<std::uint8_t> bytes = kept;
            const std::uint32_t was =
                static_cast<std::uint32_t>(bytes[edit.At] | bytes[edit.At + 1] << 8 |
                                           bytes[edit.At + 2] << 16 | bytes[edit.At + 3] << 24);
            Put32(bytes, edit.At,
                  edit.At == 38 ? static_cast<std::uint32_t>(edit.Change)
                                : was + static_cast<std::uint32_t>(edit.Change));
            bytes = Resealed(bytes);
            Recording recording;
            ASSERT_EQ(DecodeRecording(bytes.data(), bytes.size(), recording), RecordingProblem::None);
            Scenario replay;
            replay.Replay = recording;
            const Outcome outcome = RunScenario(replay);
            EXPECT_EQ(outcome.How, Outcome::Ending::Exited) << game << ", " << edit.What;
            EXPECT_EQ(outcome.ExitCode, 2) << game << ", " << edit.What;
            EXPECT_NE(outcome.Diagnostic.find("the recording is damaged"), std::string::npos)
                << game << ", " << edit.What << ": " << outcome.Diagnostic;
        }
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

// The directory gives its names in no fixed order, so compare the result directly only where at
// most one file is expected.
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
    const fs::path empty = scratch.Path() / "empty.ufo";
    std::ofstream{empty};
    const fs::path aFile = scratch.Path() / "notes.txt";
    std::ofstream(aFile) << "a file, not a folder\n";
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
        {"--replay", empty, "cut short"},
        {"--record", scratch.Path() / "no-such-folder" / "game.ufo", "its folder does not exist"},
        {"--record", scratch.Path(), "it is a folder"},
        {"--record", scratch.Path() / "game.ufo/", "a name ending in '/' names a folder"},
        {"--record", aFile / "game.ufo", "its folder is a file, not a folder"},
#ifndef _WIN32
        {"--replay", "/dev/null", "it is a device"},
        {"--record", aFile / "more" / "game.ufo", "a part of its folder is a file"},
        // The name fits, the temporary name beside it does not.
        {"--record", scratch.Path() / (std::string(250, 'n') + ".ufo"), "File name too long"},
#endif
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

#ifndef _WIN32
// What stands at a path, as far as a refusal must leave it: its kind, which file it is, its size
// and where a link leads.
struct Standing {
    mode_t Kind = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    std::string LeadsTo;
    bool operator==(const Standing&) const = default;
};

Standing StandingAt(const fs::path& path) {
    struct stat status {};
    Standing standing;
    if (lstat(path.c_str(), &status) != 0) return standing;
    standing = {static_cast<mode_t>(status.st_mode & S_IFMT), status.st_ino, status.st_size, ""};
    if (S_ISLNK(status.st_mode)) standing.LeadsTo = fs::read_symlink(path).string();
    return standing;
}

// Asks for a recording into target and checks that it is refused before the game, names the
// file and says why, and leaves whatever stands there and in its folder as it was.
void ExpectRecordRefused(const fs::path& target, const char* says, const char* what) {
    const Standing before = StandingAt(target);
    const std::vector<std::string> folderBefore = FilesIn(target.parent_path());
    ResetEverything();
    HeadlessStart({});
    const std::string file = target.string();
    const char* argv[] = {"ufo", "--record", file.c_str()};
    EXPECT_EQ(AnswerArguments(3, argv), 2) << what;
    const std::string said = HeadlessResult().Diagnostic;
    EXPECT_NE(said.find("cannot record into '" + file + "'"), std::string::npos) << what << ": " << said;
    EXPECT_NE(said.find(says), std::string::npos) << what << ": " << said;
    EXPECT_FALSE(RecordingOn()) << what;
    EXPECT_TRUE(StandingAt(target) == before) << what << " was changed";
    EXPECT_EQ(FilesIn(target.parent_path()), folderBefore) << what << ": a file was left beside it";
}

TEST(RecordedFile, RecordRefusesWhatIsNoPlainFileAndLeavesItAsItWas) {
    ScratchFolder scratch;
    const fs::path pipe = scratch.Path() / "pipe.ufo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const fs::path kept = scratch.Path() / "kept.ufo";
    std::ofstream(kept) << "a file of the player's\n";
    const fs::path link = scratch.Path() / "link.ufo";
    fs::create_symlink(kept, link);
    const fs::path dangling = scratch.Path() / "dangling.ufo";
    fs::create_symlink(scratch.Path() / "nowhere.ufo", dangling);
    ExpectRecordRefused(pipe, "it is a named pipe", "a named pipe");
    ExpectRecordRefused(link, "it is a symbolic link", "a link to a file");
    ExpectRecordRefused(dangling, "it is a symbolic link", "a link to nothing");
    EXPECT_EQ(ReadBytes(kept).size(), std::string("a file of the player's\n").size());
}

// Runs what in a child process, as the user uid when it is not 0, and gives the code it ended
// with and what it wrote; -1 when it had not ended after far longer than any refusal takes.
struct ChildEnd {
    int Code = -1;
    std::string Said;
};
ChildEnd InChild(const std::function<int()>& what, uid_t uid = 0) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(99);
        const int code = what();
        const std::string said = HeadlessResult().Diagnostic;
        if (write(channel[1], said.data(), said.size()) < 0) _exit(98);
        _exit(code & 0xFF);
    }
    close(channel[1]);
    ChildEnd end;
    std::string said;
    pollfd wait{channel[0], POLLIN, 0};
    constexpr int GivesUpAfterMs = 30000;
    bool waited = false; // the child's end of the pipe closes when it exits
    for (;;) {
        if (poll(&wait, 1, GivesUpAfterMs) <= 0) break;
        char chunk[512];
        const ssize_t count = read(channel[0], chunk, sizeof chunk);
        if (count <= 0) {
            waited = true;
            break;
        }
        said.append(chunk, static_cast<std::size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    if (!waited) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    if (!waited) return {-1, said};
    end.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.Said = said;
    return end;
}

int AskFor(const char* option, const std::string& file) {
    ResetEverything();
    HeadlessStart({});
    const char* argv[] = {"ufo", option, file.c_str()};
    return AnswerArguments(3, argv);
}

// Opening a named pipe for reading waits for a writer: a replay must not open it.
TEST(RecordedFile, ReplayRefusesAPipeOrASocketAtOnce) {
    ScratchFolder scratch;
    const fs::path pipe = scratch.Path() / "pipe.ufo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const fs::path socketFile = scratch.Path() / "socket.ufo";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketFile.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    const struct {
        fs::path File;
        const char* Says;
    } cases[] = {{pipe, "it is a named pipe"}, {socketFile, "it is a socket"}};
    for (const auto& c : cases) {
        const ChildEnd end = InChild([&c] { return AskFor("--replay", c.File.string()); });
        EXPECT_EQ(end.Code, 2) << c.File << (end.Code == -1 ? ": the replay waited on it" : "");
        EXPECT_NE(end.Said.find(c.Says), std::string::npos) << end.Said;
    }
    close(listener);
}

bool AsRoot() {
    return geteuid() == 0;
}

TEST(RecordedFile, AsRootRecordRefusesADeviceNode) {
    if (!AsRoot()) GTEST_SKIP() << "making a device node needs root";
    ScratchFolder scratch;
    // The node of the system's null device, made where nothing else uses it.
    const fs::path node = scratch.Path() / "null.ufo";
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "this system lets no device node be made here: " << std::strerror(errno);
    ExpectRecordRefused(node, "it is a device", "a device node");
}

// In a sticky folder only a file's owner may replace it: another user's recording there is refused
// before the game, not found out after it.
TEST(RecordedFile, AsRootAnotherUsersFileInAStickyFolderIsRefusedBeforeTheGame) {
    if (!AsRoot()) GTEST_SKIP() << "playing as two other users needs root";
    constexpr uid_t Owner = 65534;
    constexpr uid_t Player = 4242;
    ScratchFolder scratch;
    fs::permissions(scratch.Path(), static_cast<fs::perms>(01777));
    const auto ownedBy = [&scratch](const char* name, uid_t uid) {
        const fs::path file = scratch.Path() / name;
        std::ofstream(file) << "someone's game\n";
        EXPECT_EQ(chown(file.c_str(), uid, uid), 0);
        return file.string();
    };
    const struct {
        const char* What;
        std::string File;
        int Code;
    } cases[] = {
        {"another user's file", ownedBy("other.ufo", Owner), 2},
        {"the player's own file", ownedBy("own.ufo", Player), 255},
        {"a new name", (scratch.Path() / "new.ufo").string(), 255},
    };
    for (const auto& c : cases) {
        const Standing before = StandingAt(c.File);
        const ChildEnd end = InChild([&c] { return AskFor("--record", c.File); }, Player);
        EXPECT_EQ(end.Code, c.Code) << c.What << ": " << end.Said;
        if (c.Code == 2) {
            EXPECT_NE(end.Said.find("it belongs to another user"), std::string::npos)
                << c.What << ": " << end.Said;
        }
        EXPECT_TRUE(StandingAt(c.File) == before) << c.What << " was changed";
    }
    EXPECT_EQ(FilesIn(scratch.Path()).size(), 2u) << "a temporary file was left";
}

#endif

// Two games recording to one name: the one that ends later keeps its game, and says that it
// replaced the other's.
TEST(RecordedFile, TheLaterOfTwoGamesOnOneNameSaysItReplacedTheOthersFile) {
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / "game.ufo";
    for (const bool otherGameWrote : {false, true}) {
        std::ofstream(file) << "an older game\n";
        ResetEverything();
        HeadlessStart({});
        const std::string name = file.string();
        const char* record[] = {"ufo", "--record", name.c_str()};
        ASSERT_EQ(AnswerArguments(3, record), -1);
        if (otherGameWrote) {
            // As the other game keeps its own: a new file renamed over the name.
            const fs::path other = scratch.Path() / "other.tmp";
            std::ofstream(other) << "the other game\n";
            fs::rename(other, file);
        }
        const Outcome outcome = RunRoutine([] { BackendExit(0); });
        EXPECT_EQ(outcome.ExitCode, 0);
        const std::vector<std::uint8_t> bytes = ReadBytes(file);
        Recording recording;
        EXPECT_EQ(DecodeRecording(bytes.data(), bytes.size(), recording), RecordingProblem::None);
        EXPECT_EQ(HeadlessResult().Diagnostic.find("this game's recording replaced it") != std::string::npos,
                  otherGameWrote)
            << HeadlessResult().Diagnostic;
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
#ifndef _WIN32
    // A named pipe put at the name while the game ran stays a pipe.
    fs::create_directories(folder);
    ResetEverything();
    HeadlessStart({});
    const char* record[] = {"ufo", "--record", file.c_str()};
    ASSERT_EQ(AnswerArguments(3, record), -1);
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    const Outcome outcome = RunRoutine([] { BackendExit(0); });
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(HeadlessResult().Diagnostic.find("could not be kept"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(file)) << "the pipe was replaced";
    EXPECT_EQ(FilesIn(folder).size(), 1u) << "a temporary file was left";
#endif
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
    // The order counts as well as the names, because the scripted test below pairs the two lists
    // by position.
    EXPECT_EQ(names, scripted) << "the shelf's list is not the scripts' (run make_shelf)";
}

// Empty, since all a test needs is its line of the shelf's list, which it gets through GetParam.
class ShelfReplay : public ::testing::TestWithParam<ShelfEntry> {};

TEST_P(ShelfReplay, EndsOnItsPictureWithItsExitCode) {
    const ShelfEntry& entry = GetParam();
    // The name in the list is also the name of the recording's file.
    const Outcome outcome = RunScenario(ReplayScenario(fs::path(UFO_REPLAYS_DIR) / (entry.Name + ".ufo")));
    EXPECT_EQ(outcome.How, Outcome::Ending::Exited);
    EXPECT_EQ(outcome.ExitCode, entry.ExitCode);
    EXPECT_EQ(PictureHash(), entry.Hash) << "the game no longer plays as it was recorded";
    // A replay that strays from its recording says so here, which would show even if the last
    // picture happened to agree.
    EXPECT_EQ(outcome.Diagnostic, "");
}

// The list is read while the tests are being registered, before the first one runs. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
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
