// Any bytes as a recorded game. The reader refuses what it cannot take without touching the
// recording; what it takes reads back the same once written again, and replays through the real
// game to an ending, never waiting for a key that the recording does not hold. The input is tried
// as it is and again with its checksum made right, so that the keys inside are reached too.
#include "backends/files/files_memory.h"
#include "backends/headless/headless.h"
#include "game/entry.h"
#include "platform/recording.h"
#include "tests/game_start.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Enough for the start, a crash and a landing; a longer game shows nothing new.
constexpr int MaxPauses = 400;

[[noreturn]] void Fail(const char* what, std::size_t size) {
    std::fprintf(stderr, "recording: %s (%zu bytes)\n", what, size);
    std::abort();
}

// The game's files, held in memory for the replays.
struct GameFile {
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};
std::vector<GameFile> GameFiles;

void LoadGameFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(UFO_DIST_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".bmp" && extension != ".pal") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        GameFiles.push_back({entry.path().filename().string(),
                             {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
}

void AddGameFiles() {
    MemoryStoreClear();
    for (const GameFile& file : GameFiles)
        MemoryStoreAdd(file.Name.c_str(), file.Bytes.data(), static_cast<std::int32_t>(file.Bytes.size()));
}

void Replay(const Recording& recording, std::size_t size) {
    ResetEverything();
    AddGameFiles();
    HeadlessConfig config;
    config.MaxPauses = MaxPauses;
    HeadlessStart(config);
    StartReplay(recording, false);
    try {
        RunGame();
        Fail("the game returned", size);
    } catch (const ProgramEnded&) {
    } catch (const ScenarioTooLong&) {
    } catch (const ScenarioStalled&) {
        Fail("the replay waited for a key", size);
    }
    if (HeadlessResult().Pauses > static_cast<int>(recording.Frames) + 1)
        Fail("the replay ran past the recorded frames", size);
    ResetRecording();
}

void Check(const std::uint8_t* data, std::size_t size) {
    Recording read;
    read.Seed = 0x5EED;
    const RecordingProblem problem = DecodeRecording(data, size, read);
    if (problem != RecordingProblem::None) {
        if (read.Seed != 0x5EED || !read.Reads.empty()) Fail("a refused file changed the recording", size);
        return;
    }
    const std::vector<std::uint8_t> again = EncodeRecording(read);
    Recording reread;
    if (DecodeRecording(again.data(), again.size(), reread) != RecordingProblem::None)
        Fail("a written recording was refused", size);
    if (reread.Seed != read.Seed || reread.Frames != read.Frames || reread.ExitCode != read.ExitCode ||
        reread.Reads != read.Reads || std::string(reread.GameVersion) != read.GameVersion)
        Fail("a written recording read back differently", size);
    if (again.size() > size) Fail("writing it again made it longer", size);
    Replay(read, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool loaded = (LoadGameFiles(), !GameFiles.empty());
    if (!loaded) Fail("no game files in " UFO_DIST_DIR, size);
    Check(data, size);
    if (size >= RecordingHeaderSize && size <= RecordingMaxBytes) {
        std::vector<std::uint8_t> sealed(data, data + size);
        std::uint32_t crc = RecordingCrc(sealed.data(), RecordingHeaderSize - 4);
        crc = RecordingCrc(sealed.data() + RecordingHeaderSize, size - RecordingHeaderSize, crc);
        for (int i = 0; i < 4; ++i)
            sealed[RecordingHeaderSize - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        // An input whose checksum was right already has just been tried as it is.
        if (!std::equal(sealed.begin(), sealed.end(), data)) Check(sealed.data(), sealed.size());
    }
    return 0;
}
