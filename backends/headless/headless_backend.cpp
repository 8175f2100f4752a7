/*
 * Runs the game without a real window or clock: calls that would wait only advance counters in
 * Record and push scripted keys. HeadlessStart must come first, as it resets the state that all
 * the calls share. A run ends by an exception that unwinds through the game code to the test.
 */
#include "backends/headless/headless.h"

#include "backends/backend.h"
#include "backends/common/cp437_text.h"
#include "platform/graphics.h"

#include <utility>

namespace {

HeadlessConfig Config;
HeadlessRecord Record;
std::size_t NextScripted;
// A game that asks for events this often without a pause or a wait is spinning: it would hang.
constexpr int SpinningPolls = 1'000'000;
int PollsSincePause;

// Keys go out strictly in list order: with frames 5 and 3, the second waits behind the first until
// pause 5.
void DeliverDueKeys() {
    while (NextScripted < Config.Keys.size() && Config.Keys[NextScripted].Frame <= Record.Pauses)
        PushKeyPress(Config.Keys[NextScripted++].Press);
}

} // namespace

void HeadlessStart(HeadlessConfig config) {
    Config = std::move(config);
    Record = HeadlessRecord{};
    NextScripted = 0;
    PollsSincePause = 0;
}

const HeadlessRecord& HeadlessResult() {
    return Record;
}

bool BackendOpenWindow() {
    if (!Config.DisplayAvailable) return false;
    ++Record.WindowOpens;
    return true;
}

// The pause is counted before keys are delivered, so a key for frame 1 arrives in the first pause,
// ahead of OnPause.
void BackendPause(int ms) {
    Record.VirtualMs += ms;
    ++Record.Pauses;
    PollsSincePause = 0;
    DeliverDueKeys();
    if (Config.OnPause) Config.OnPause(Record.Pauses);
    if (Record.Pauses >= Config.MaxPauses) throw ScenarioTooLong{};
}

void BackendPollEvents() {
    if (++PollsSincePause > SpinningPolls) throw ScenarioStalled{};
    DeliverDueKeys();
}

void BackendWaitForEvent() {
    // While the game waits, time runs on until the script's next key.
    ++Record.EventWaits;
    PollsSincePause = 0;
    if (NextScripted >= Config.Keys.size()) {
        if (Config.CloseWhenKeysRunOut) BackendExit(0);
        throw ScenarioStalled{};
    }
    // The next key is handed over whatever its Frame says; the clock moves 1 ms and the pause
    // count stays.
    ++Record.VirtualMs;
    PushKeyPress(Config.Keys[NextScripted++].Press);
}

void BackendLeave(int exitCode) {
    throw ProgramEnded{exitCode};
}

std::uint64_t BackendClockSeed() {
    return Config.Seed;
}

void BackendWriteOutput(const char* bytes, std::size_t count) {
    Record.Output.append(bytes, count);
}

void BackendWriteDiagnostic(const char* line) {
    Record.Diagnostic += line;
}

void BackendShowEnded(const char* title) {
    Record.EndedTitle = Utf8Text(title).CStr();
}
