// The backend that tests drive: an in-memory screen, a virtual clock and a scripted key stream.
#pragma once

#include "platform/keyboard.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScriptedKey {
    int Frame; // the press becomes available once this many pauses have passed
    KeyPress Press;
};

struct HeadlessConfig {
    std::uint64_t Seed = 1;
    bool DisplayAvailable = true;
    std::vector<ScriptedKey> Keys;
    // Called at the end of every pause with the number of pauses so far.
    std::function<void(int pauses)> OnPause;
    int MaxPauses = 100000;
    // When the game waits for a key and the script has none left, the player closes the window
    // instead of the scenario stalling.
    bool CloseWhenKeysRunOut = false;
};

// How a run ended, thrown out of the game code to the test.
struct ProgramEnded {
    int ExitCode;
};
struct ScenarioStalled {}; // the game waits for a key that the script does not have, or spins
struct ScenarioTooLong {}; // more pauses than MaxPauses

struct HeadlessRecord {
    std::string Output;
    std::string Diagnostic;
    int Pauses = 0;
    std::int64_t VirtualMs = 0;
    int EventWaits = 0;
    int WindowOpens = 0;
    std::string EndedTitle; // set when the last picture is kept on show, in UTF-8
};

// Starts a fresh run: a new script, the virtual clock at 0, nothing recorded yet.
void HeadlessStart(HeadlessConfig config);
const HeadlessRecord& HeadlessResult();
