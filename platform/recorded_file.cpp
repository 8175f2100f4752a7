/*
 * Connects the recorder to files on disk, for recording a game and for showing one again.
 * Recording checks the path and remembers it before play, then hands over a sink that runs when
 * the program ends, so path and file stamp wait in file-level state between the two. Replaying
 * reads and decodes the whole file first, and starts only when both succeed.
 */
#include "recorded_file.h"

#include "arguments.h"
#include "backends/backend.h"
#include "recording.h"
#include "recording_file.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int RefusedCode = 2;

std::string RecordPath;
FileStamp FoundAtStart; // what stood at RecordPath when the game began

// The format needs two %s, path first and reason second; a line over 399 characters is cut. The
// code comes back so that a caller can refuse in one return.
int Refuse(const char* format, const char* path, const char* why) {
    char shown[121];
    ShowArgument(path, shown, sizeof shown);
    char line[400];
    std::snprintf(line, sizeof line, format, shown, why);
    BackendWriteDiagnostic(line);
    return RefusedCode;
}

bool WriteRecording(const std::vector<std::uint8_t>& bytes) {
    const char* why = "";
    // Another game recording to the same name, say, that ended first.
    const FileStamp now = StampOf(RecordPath.c_str());
    // The stamp is taken before this write, which would itself change what stands there.
    if (!WriteFileReplacing(RecordPath.c_str(), bytes, why)) {
        Refuse("ufo: the game could not be kept in '%s': %s\n", RecordPath.c_str(), why);
        return false;
    }
    // Only a warning: the recording was kept, so the exit code stays. A file that has vanished
    // since the start gives none.
    if (now.Exists && !(now == FoundAtStart))
        Refuse("ufo: '%s' %s\n", RecordPath.c_str(),
               "was written by another program while this game was played; this game's recording "
               "replaced it");
    return true;
}

} // namespace

int RecordToFile(const char* path) {
    const char* why = "";
    // Refused before the game, so that nobody plays a landing that cannot be kept.
    if (!CanWriteFile(path, FoundAtStart, why))
        return Refuse("ufo: cannot record into '%s': %s\n", path, why);
    // The sink receives bytes alone, so the path must be kept here for it.
    RecordPath = path;
    StartRecording(WriteRecording);
    return -1;
}

int ReplayFromFile(const char* path) {
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    const char* why = "";
    if (!ReadWholeFile(path, RecordingMaxBytes, bytes, tooLarge, why))
        return Refuse("ufo: cannot replay '%s': %s\n", path,
                      tooLarge ? RecordingProblemText(RecordingProblem::TooLarge) : why);
    Recording recording;
    const RecordingProblem problem = DecodeRecording(bytes.data(), bytes.size(), recording);
    if (problem != RecordingProblem::None)
        return Refuse("ufo: cannot replay '%s': %s\n", path, RecordingProblemText(problem));
    // Another version is no refusal: the replay still starts, and stops with a message if the game
    // goes differently.
    if (std::strcmp(recording.GameVersion, UFO_VERSION) != 0) {
        char line[200];
        std::snprintf(line, sizeof line, "ufo: recorded by version %s of the game; this is %s\n",
                      recording.GameVersion, UFO_VERSION);
        BackendWriteDiagnostic(line);
    }
    StartReplay(recording, true);
    return -1;
}
