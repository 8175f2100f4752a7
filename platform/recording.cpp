#include "recording.h"

#include "backends/backend.h"
#include "day_game.h"
#include "keyboard.h"
#include "text.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t Magic[8] = {'U', 'F', 'O', 'R', 'E', 'C', '\r', '\n'};
constexpr std::size_t VersionAt = 8;
constexpr std::size_t GameVersionAt = 10;
constexpr std::size_t SeedAt = 26;
constexpr std::size_t FramesAt = 34;
constexpr std::size_t ExitCodeAt = 38;
constexpr std::size_t ReadCountAt = 42;
constexpr std::size_t BodyBytesAt = 46;
constexpr std::size_t CrcAt = 50;
// The checksum is the header's last field: 50 + 4 = 54, where the body begins.
static_assert(CrcAt + 4 == RecordingHeaderSize);

constexpr Text ReplayTitle = Cp437("Ufo - visszajátszás");
constexpr Text ReplayOverTitle = Cp437("Ufo - visszajátszás vége (kilépés: Esc vagy Enter)");
constexpr Text PlainTitle = Cp437("Ufo");

// A recording that contradicts itself ends as one that cannot be read does.
constexpr int DamagedCode = 2;

// A game taking a key in every frame for an hour stays within the first reservation.
constexpr std::size_t ReadsReserved = 1u << 16;

enum class Mode { Off, Record, Replay };

struct RecorderState {
    Mode How;
    RecordingSink Sink;
    Recording Kept;      // being filled while recording; the one played while replaying
    std::uint32_t Frame; // pauses begun
    std::size_t Next;    // the next read to give back in a replay
    int Fruitless;       // replayed KeyAvailable answers of no in a row, within one frame
    bool Overflowed;     // the game outgrew what a recording may hold
    bool Hold;
    bool Finished; // the recording has been handed to the sink
    bool AtRead;   // the viewer's keys are looked at for one of the game's keyboard calls
};
RecorderState Recorder;

// Takes one byte value through eight steps of the reflected CRC-32 polynomial. Index 0 gives 0 and
// index 1 does not, which RecordingCrc relies on to see whether its table is filled.
std::uint32_t CrcTable(std::uint32_t index) {
    std::uint32_t value = index;
    for (int bit = 0; bit < 8; ++bit)
        value = (value & 1u) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    return value;
}

// Numbers are stored lowest byte first whatever the machine's own order: 0x0102 becomes 02 01.
void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
std::uint32_t Get32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    // Goes from the highest byte down, so that byte 0 ends up lowest, the reverse of Put32.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}
std::uint64_t Get64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// Seven bits a byte, lowest first; the high bit says more follow.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    // For example 300 (0x12C) gives AC, its low seven bits with the high bit set, and then 02.
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}
// Takes five bytes at most, 35 bits, which is enough for a 32-bit frame difference shifted up by
// one. Fails when the bytes run out or the fifth still says more follow; at may have moved by
// then.
bool GetVarint(const std::uint8_t* bytes, std::size_t size, std::size_t& at, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (at >= size) return false;
        const std::uint8_t byte = bytes[at++];
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// Accepts printable ASCII padded with zeros to the field's end. A field filled to all 16
// characters has no zero and is accepted too.
bool PlainVersionText(const std::uint8_t* field) {
    std::size_t length = 0;
    while (length < RecordingVersionChars && field[length] != 0) {
        if (field[length] < 0x20 || field[length] > 0x7E) return false;
        ++length;
    }
    for (std::size_t i = length; i < RecordingVersionChars; ++i)
        if (field[i] != 0) return false;
    return true;
}

// Once the limit is reached reads are dropped and the flag is set; RecordingEnds then writes
// nothing, since a recording with a gap would replay as a different game.
void Keep(RecordedRead read) {
    if (Recorder.Kept.Reads.size() >= RecordingMaxReads) {
        Recorder.Overflowed = true;
        return;
    }
    Recorder.Kept.Reads.push_back(read);
}

// The replay shows the game, not the viewer's keys: only Esc counts, and ends it at once. atRead:
// for one of the game's keyboard calls rather than at a pause.
void WatchViewer(bool atRead) {
    Recorder.AtRead = atRead;
    BackendPollEvents();
    Recorder.AtRead = false;
    KeyPress press{};
    while (TakeKeyPress(press))
        if (press.Char == KeyEscape) BackendExit(0);
}

[[noreturn]] void ReplayOver(bool diverged) {
    if (diverged) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "ufo: the recorded game went on differently at frame %u; the replay stops there\n",
                      static_cast<unsigned>(Recorder.Frame));
        BackendWriteDiagnostic(line);
    }
    ShowReplayEnd(Recorder.Kept.ExitCode);
}

// Reads are in frame order, so looking at the next one is enough. One left behind in an earlier
// frame would never match again, which is why RecordingPauseBegins checks for it before it
// advances the frame.
bool ReadDue() {
    return Recorder.Next < Recorder.Kept.Reads.size() &&
           Recorder.Kept.Reads[Recorder.Next].Frame == Recorder.Frame;
}

// Both the reads and the pauses must be used up; a quiet stretch after the last key still has
// frames to show.
bool AllGiven() {
    return Recorder.Next >= Recorder.Kept.Reads.size() && Recorder.Frame >= Recorder.Kept.Frames;
}

} // namespace

std::uint32_t RecordingCrc(const std::uint8_t* bytes, std::size_t size, std::uint32_t crc) {
    static std::uint32_t table[256];
    // Filled on the first call; entry 1 is not zero afterwards.
    if (table[1] == 0)
        for (std::uint32_t i = 0; i < 256; ++i)
            table[i] = CrcTable(i);
    // Inverted here and again on return, so a result passed back in as crc carries on the sum: two
    // calls over two pieces give the checksum of the pieces joined.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

const char* RecordingProblemText(RecordingProblem problem) {
    switch (problem) {
    case RecordingProblem::None:
        return "a recording";
    case RecordingProblem::NotARecording:
        return "not a recorded game";
    case RecordingProblem::NewerFormat:
        return "recorded by a newer version of the game";
    case RecordingProblem::Truncated:
        return "cut short";
    case RecordingProblem::Damaged:
        return "damaged";
    case RecordingProblem::TooLarge:
        return "too large for a recorded game";
    }
    return "unreadable";
}

std::vector<std::uint8_t> EncodeRecording(const Recording& recording) {
    std::vector<std::uint8_t> bytes(RecordingHeaderSize, 0);
    std::uint32_t previous = 0;
    for (const RecordedRead& read : recording.Reads) {
        const std::uint64_t delta = read.Frame - previous;
        previous = read.Frame;
        if (read.Code == NoKeyFound) {
            PutVarint(bytes, delta << 1 | 1u);
        } else {
            PutVarint(bytes, delta << 1);
            bytes.push_back(static_cast<std::uint8_t>(read.Code));
        }
    }
    std::memcpy(bytes.data(), Magic, sizeof Magic);
    Put16(&bytes[VersionAt], RecordingFormatVersion);
    std::memcpy(&bytes[GameVersionAt], recording.GameVersion,
                std::strlen(recording.GameVersion) < RecordingVersionChars
                    ? std::strlen(recording.GameVersion)
                    : RecordingVersionChars);
    Put64(&bytes[SeedAt], recording.Seed);
    Put32(&bytes[FramesAt], recording.Frames);
    Put32(&bytes[ExitCodeAt], static_cast<std::uint32_t>(recording.ExitCode));
    Put32(&bytes[ReadCountAt], static_cast<std::uint32_t>(recording.Reads.size()));
    Put32(&bytes[BodyBytesAt], static_cast<std::uint32_t>(bytes.size() - RecordingHeaderSize));
    std::uint32_t crc = RecordingCrc(bytes.data(), CrcAt);
    crc = RecordingCrc(bytes.data() + RecordingHeaderSize, bytes.size() - RecordingHeaderSize, crc);
    Put32(&bytes[CrcAt], crc);
    return bytes;
}

RecordingProblem DecodeRecording(const std::uint8_t* bytes, std::size_t size, Recording& recording) {
    if (size < sizeof Magic) {
        // An empty file ends before its header, as one cut short anywhere in it does.
        return size == 0 || std::memcmp(bytes, Magic, size) == 0 ? RecordingProblem::Truncated
                                                                 : RecordingProblem::NotARecording;
    }
    if (std::memcmp(bytes, Magic, sizeof Magic) != 0) return RecordingProblem::NotARecording;
    if (size > RecordingMaxBytes) return RecordingProblem::TooLarge;
    if (size < RecordingHeaderSize) return RecordingProblem::Truncated;
    const std::uint16_t version = Get16(bytes + VersionAt);
    if (version == 0) return RecordingProblem::Damaged;
    if (version > RecordingFormatVersion) return RecordingProblem::NewerFormat;

    const std::uint32_t bodyBytes = Get32(bytes + BodyBytesAt);
    const std::uint32_t readCount = Get32(bytes + ReadCountAt);
    if (bodyBytes > RecordingMaxBytes - RecordingHeaderSize || readCount > RecordingMaxReads)
        return RecordingProblem::TooLarge;
    if (RecordingHeaderSize + bodyBytes > size) return RecordingProblem::Truncated;
    if (RecordingHeaderSize + bodyBytes < size) return RecordingProblem::Damaged;
    std::uint32_t crc = RecordingCrc(bytes, CrcAt);
    crc = RecordingCrc(bytes + RecordingHeaderSize, bodyBytes, crc);
    if (crc != Get32(bytes + CrcAt)) return RecordingProblem::Damaged;

    Recording read;
    if (!PlainVersionText(bytes + GameVersionAt)) return RecordingProblem::Damaged;
    std::memcpy(read.GameVersion, bytes + GameVersionAt, RecordingVersionChars);
    read.Seed = Get64(bytes + SeedAt);
    read.Frames = Get32(bytes + FramesAt);
    read.ExitCode = static_cast<std::int32_t>(Get32(bytes + ExitCodeAt));
    if (read.Frames > RecordingMaxFrames) return RecordingProblem::Damaged;
    // Every read takes a byte at least, so the count cannot ask for more than the body holds.
    if (readCount > bodyBytes) return RecordingProblem::Damaged;
    read.Reads.reserve(readCount);
    std::size_t at = RecordingHeaderSize;
    std::uint64_t frame = 0;
    for (std::uint32_t i = 0; i < readCount; ++i) {
        std::uint64_t value = 0;
        if (!GetVarint(bytes, size, at, value)) return RecordingProblem::Damaged;
        frame += value >> 1;
        if (frame > read.Frames) return RecordingProblem::Damaged;
        std::int16_t code = NoKeyFound;
        if ((value & 1u) == 0) {
            if (at >= size) return RecordingProblem::Damaged;
            code = bytes[at++];
        }
        read.Reads.push_back({static_cast<std::uint32_t>(frame), code});
    }
    if (at != size) return RecordingProblem::Damaged;
    recording = std::move(read);
    return RecordingProblem::None;
}

// Must come before the game asks for its seed, because RecordingSeed stores the seed just while
// recording is on.
void StartRecording(RecordingSink sink) {
    ResetRecording();
    Recorder.How = Mode::Record;
    Recorder.Sink = sink;
    std::snprintf(Recorder.Kept.GameVersion, sizeof Recorder.Kept.GameVersion, "%s", UFO_VERSION);
    Recorder.Kept.Reads.reserve(ReadsReserved);
}

void StartReplay(const Recording& recording, bool holdLastPicture) {
    ResetRecording();
    Recorder.How = Mode::Replay;
    Recorder.Kept = recording;
    Recorder.Hold = holdLastPicture;
}

void ResetRecording() {
    Recorder.Kept.Reads.clear();
    Recorder.Kept = Recording{};
    Recorder.How = Mode::Off;
    Recorder.Sink = nullptr;
    Recorder.Frame = 0;
    Recorder.Next = 0;
    Recorder.Fruitless = 0;
    Recorder.Overflowed = false;
    Recorder.Hold = false;
    Recorder.Finished = false;
    Recorder.AtRead = false;
}

bool RecordingOn() {
    return Recorder.How == Mode::Record;
}

bool Replaying() {
    return Recorder.How == Mode::Replay;
}

bool ReplayAnswersRead() {
    return Recorder.How == Mode::Replay && Recorder.AtRead;
}

const char* GameTitle() {
    if (!Replaying() && DayChosen()) return DayTitle();
    return Replaying() ? ReplayTitle.CStr() : PlainTitle.CStr();
}

int RecordingEnds(int exitCode) {
    if (Recorder.How != Mode::Record || Recorder.Finished) return exitCode;
    // Set before the sink runs, so that a further call on the way out does not write the recording
    // again.
    Recorder.Finished = true;
    // A game that ended with 0 gives 1 when its recording is lost; another code is kept, as it
    // already tells of a failure.
    const int failedCode = exitCode == 0 ? 1 : exitCode;
    if (Recorder.Overflowed) {
        BackendWriteDiagnostic("ufo: the game was too long to record; no recording was written\n");
        return failedCode;
    }
    Recorder.Kept.Frames = Recorder.Frame;
    Recorder.Kept.ExitCode = exitCode;
    if (Recorder.Sink != nullptr && !Recorder.Sink(EncodeRecording(Recorder.Kept))) return failedCode;
    return exitCode;
}

// A replay ignores the clock and gets the recorded seed; a recording notes the clock's seed as it
// passes through.
std::uint64_t RecordingSeed(std::uint64_t clockSeed) {
    if (Recorder.How == Mode::Replay) return Recorder.Kept.Seed;
    if (Recorder.How == Mode::Record) Recorder.Kept.Seed = clockSeed;
    return clockSeed;
}

void RecordingPauseBegins() {
    if (Recorder.How == Mode::Record) {
        // A no at the end of a frame says nothing a replay would not find by itself.
        std::vector<RecordedRead>& reads = Recorder.Kept.Reads;
        while (!reads.empty() && reads.back().Code == NoKeyFound && reads.back().Frame == Recorder.Frame)
            reads.pop_back();
        if (Recorder.Frame == RecordingMaxFrames)
            Recorder.Overflowed = true;
        else
            ++Recorder.Frame;
    } else if (Recorder.How == Mode::Replay) {
        WatchViewer(false);
        // Keys the recorded game took in this frame and this one did not: they part here.
        if (ReadDue()) ReplayOver(true);
        if (Recorder.Frame >= Recorder.Kept.Frames) ReplayOver(Recorder.Next < Recorder.Kept.Reads.size());
        ++Recorder.Frame;
        Recorder.Fruitless = 0;
    }
}

void RecordingNoteAvailable(bool available) {
    if (Recorder.How != Mode::Record || available) return;
    // The game asks twice in a row before anything waits (the flight's poll, then the landing's
    // flush); from the third no on it is waiting, and two stand for all of them.
    const std::vector<RecordedRead>& reads = Recorder.Kept.Reads;
    // Counts the noes at the end of the list that belong to this frame, up to two. Five noes and
    // then a key in one frame are thus kept as no, no, key.
    int noes = 0;
    for (auto at = reads.rbegin(); at != reads.rend() && noes < 2; ++at, ++noes)
        if (at->Code != NoKeyFound || at->Frame != Recorder.Frame) break;
    if (noes < 2) Keep({Recorder.Frame, NoKeyFound});
}

void RecordingNoteKey(std::uint8_t code) {
    if (Recorder.How == Mode::Record) Keep({Recorder.Frame, code});
}

bool ReplayKeyAvailable() {
    WatchViewer(true);
    if (ReadDue()) {
        if (Recorder.Kept.Reads[Recorder.Next].Code != NoKeyFound) return true;
        ++Recorder.Next;
        ++Recorder.Fruitless;
        return false;
    }
    if (AllGiven()) ReplayOver(false);
    // Asked again and again within one frame, the game is waiting for a key that the recording
    // does not have here.
    if (++Recorder.Fruitless > 2) ReplayOver(true);
    return false;
}

std::uint8_t ReplayNextKey() {
    WatchViewer(true);
    Recorder.Fruitless = 0;
    if (ReadDue() && Recorder.Kept.Reads[Recorder.Next].Code != NoKeyFound)
        return static_cast<std::uint8_t>(Recorder.Kept.Reads[Recorder.Next++].Code);
    ReplayOver(!AllGiven());
}

void ReplayEnds(int exitCode) {
    // The game ended by itself: where and how the recorded one ended, the header says. A header
    // that says otherwise was changed after the game, or the game was.
    if (exitCode != Recorder.Kept.ExitCode || Recorder.Frame != Recorder.Kept.Frames) {
        char line[240];
        std::snprintf(line, sizeof line,
                      "ufo: the recording says its game ended at frame %u with exit code %d, but it ended "
                      "at frame %u with %d; the recording is damaged\n",
                      static_cast<unsigned>(Recorder.Kept.Frames), static_cast<int>(Recorder.Kept.ExitCode),
                      static_cast<unsigned>(Recorder.Frame), exitCode);
        BackendWriteDiagnostic(line);
        exitCode = DamagedCode;
    }
    ShowReplayEnd(exitCode);
}

void ShowReplayEnd(int exitCode) {
    if (Recorder.Hold) {
        BackendShowEnded(ReplayOverTitle.CStr());
        for (;;) {
            BackendPollEvents();
            KeyPress press{};
            while (TakeKeyPress(press))
                if (press.Char == KeyEscape || press.Char == KeyEnter) BackendExit(exitCode);
            BackendWaitForEvent();
        }
    }
    BackendExit(exitCode);
}
