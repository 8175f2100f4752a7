// Runs the real game headless: fixed seed, scripted keys, virtual clock, in-memory screen.
#pragma once

#include "backends/headless/headless.h"
#include "platform/graphics.h"
#include "platform/recording.h"
#include "tests/game_start.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Outcome {
    enum class Ending { Exited, Stalled, TooLong } How = Ending::Exited;
    int ExitCode = -1;
    std::string Output;
    std::string Diagnostic;
    int Pauses = 0;
    int EventWaits = 0;
    std::int64_t VirtualMs = 0;         // the time the pauses and waits took on the virtual clock
    std::vector<std::uint8_t> Recorded; // the game's recording, when the scenario kept one
};

struct Scenario {
    std::uint64_t Seed = 1;
    std::vector<ScriptedKey> Keys;
    std::function<void(int pauses)> OnPause;
    int MaxPauses = 20000;
    bool DisplayAvailable = true;
    std::filesystem::path Directory; // empty: the ready-to-run folder
    bool CloseWhenKeysRunOut = false;
    // Replayed: the seed and the keys come from the recording instead.
    std::optional<Recording> Replay;
    // Recorded into Outcome::Recorded. With UFO_KEEP_SCENARIOS naming a folder, every scenario is
    // recorded there too, named after its test, so that a failing test's game can be watched with
    // ufo --replay.
    bool Record = false;
};

// A scenario that replays the recording in file; the test fails at once on a bad file.
Scenario ReplayScenario(const std::filesystem::path& file);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);

// The screen's palette indexes, row by row, as a 64-bit FNV-1a hash: a picture's fingerprint
// that the window and page tests can take from their screenshots in the same way.
std::uint64_t PictureHash();

inline Scenario SeededScenario(std::uint64_t seed) {
    Scenario scenario;
    scenario.Seed = seed;
    return scenario;
}
inline Scenario FolderScenario(const std::filesystem::path& directory) {
    Scenario scenario;
    scenario.Directory = directory;
    return scenario;
}

// Runs entry (the whole game unless told otherwise) from a fresh start.
Outcome RunScenario(const Scenario& scenario, void (*entry)() = nullptr);

// Graphics started on a black screen, nothing else of the game.
void StartGraphics();

// Runs the start-up up to the drawn scene and leaves the game there, for tests that go on by
// calling the game's routines themselves. Keys are taken from the script as the game asks.
void StartScene(const Scenario& scenario);
// Runs a routine that may end the program, as RunScenario does.
Outcome RunRoutine(const std::function<void()>& routine);

// Key presses as the keyboard gives them.
constexpr KeyPress CharKey(char ch) {
    return KeyPress{static_cast<std::uint8_t>(ch), 0};
}
constexpr KeyPress ExtendedKey(std::uint8_t scan) {
    return KeyPress{0, scan};
}
constexpr KeyPress EscKey{27, 1};

std::filesystem::path DistDir();

// A scratch folder holding a copy of the game's files, removed with the object.
class GameFolder {
  public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;
    const std::filesystem::path& Path() const { return Path_; }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void Remove(const std::string& name) const;

  private:
    std::filesystem::path Path_;
};

// A copy of the screen, for comparing pictures.
using ScreenCopy = std::vector<std::uint8_t>;
ScreenCopy CopyScreen();
inline std::uint8_t Pixel(const ScreenCopy& screen, int x, int y) {
    return screen[y * ScreenWidth + x];
}

// An 8-bit BMP as the game's files are laid out, with the given rows (top row first).
std::vector<std::uint8_t> MakeBmp(int width, int height, const std::vector<std::uint8_t>& topDownPixels,
                                  int rowPadding = -1, int trailingBytes = 0);
