// Recorded games. The game is a function of its seed and of what its keyboard calls answered, so
// a recording holds the seed and, for every key the game took, the frame it took it in. A replay
// answers the same calls with the same codes at the same frames, whatever the clock does.
// The file layout is described in docs/replay-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::uint16_t RecordingFormatVersion = 1;
constexpr std::size_t RecordingHeaderSize = 54;
// Far more than a player can type in days of play; a larger file is no recording of ours.
constexpr std::size_t RecordingMaxBytes = 32u << 20;
constexpr std::size_t RecordingMaxReads = 4u << 20;
constexpr std::uint32_t RecordingMaxFrames = 0x7FFFFFFF;
constexpr std::size_t RecordingVersionChars = 16;

// What the game took in one keyboard call, in the frame given by the number of pauses begun
// before it. NoKeyFound: KeyAvailable said no, kept where more keys of the same frame follow (or
// at the very end): it tells the keys the landing flushes from the one it then waits for.
constexpr std::int16_t NoKeyFound = -1;
struct RecordedRead {
    std::uint32_t Frame;
    std::int16_t Code; // 0 to 255, or NoKeyFound
    friend bool operator==(const RecordedRead&, const RecordedRead&) = default;
};

struct Recording {
    char GameVersion[RecordingVersionChars + 1] = {};
    std::uint64_t Seed = 0;
    std::uint32_t Frames = 0; // pauses begun when the game ended
    std::int32_t ExitCode = 0;
    std::vector<RecordedRead> Reads;
};

enum class RecordingProblem { None, NotARecording, NewerFormat, Truncated, Damaged, TooLarge };

// The player's words for a problem, without the file's name.
const char* RecordingProblemText(RecordingProblem problem);

// Checks and reads a whole file's bytes; on a problem the recording is left as it was.
RecordingProblem DecodeRecording(const std::uint8_t* bytes, std::size_t size, Recording& recording);
std::vector<std::uint8_t> EncodeRecording(const Recording& recording);

// CRC-32 as zip and PNG use it.
std::uint32_t RecordingCrc(const std::uint8_t* bytes, std::size_t size, std::uint32_t crc = 0);

// What is done with a finished recording: it returns false when the recording could not be kept
// (its own diagnostic written).
using RecordingSink = bool (*)(const std::vector<std::uint8_t>& bytes);

// Live play that keeps what the game takes; the sink gets the recording when the program ends.
void StartRecording(RecordingSink sink);
// The recorded game instead of the keyboard. holdLastPicture: when the recorded game is over, the
// last picture stays until the viewer presses Esc or Enter (the window); otherwise the program
// ends at once (tests).
void StartReplay(const Recording& recording, bool holdLastPicture);
// Neither: plain play, as at program start.
void ResetRecording();

bool RecordingOn();
bool Replaying();
// Within a replay's answer to one of the game's keyboard calls, where the backend looks at the
// viewer's keys: the calls tell what the game waits for, the look at each pause does not.
bool ReplayAnswersRead();
// The window's title while the game runs, code page 437: says so when it is a replay.
const char* GameTitle();

// Called by every backend when the program ends, before anything else: a recording is written
// now. Gives the exit code to end with, which differs only when the recording was asked for and
// could not be kept after a game that ended well.
int RecordingEnds(int exitCode);

// The keyboard's, the pause's, the random generator's and the ending's side of it.
std::uint64_t RecordingSeed(std::uint64_t clockSeed);
void RecordingPauseBegins();
void RecordingNoteAvailable(bool available);
void RecordingNoteKey(std::uint8_t code);
bool ReplayKeyAvailable();
std::uint8_t ReplayNextKey();
// The replayed game ended by itself with this code: checked against the recording's own frames
// and exit code, a disagreement ending with 2.
[[noreturn]] void ReplayEnds(int exitCode);
// The replay is over, ending with this code: the last picture stays when it is held.
[[noreturn]] void ShowReplayEnd(int exitCode);
