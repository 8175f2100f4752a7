/*
 * Runs game routines on the headless backend and turns whatever ends them into an Outcome. Prepare
 * resets the game, arms replay or recording, starts the backend with the scenario's script and
 * sets the working directory; RunRoutine then calls the routine and gathers the results.
 * StartScene stops after start-up, so a test can go on through RunRoutine. The recording and its
 * target file are variables shared by these steps, so scenarios must run one after another. The
 * other helpers make scratch folders, bitmaps and replay scenarios, or capture the screen.
 */
#include "harness.h"

#include "game/entry.h"
#include "game/state.h"
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path DistDir() {
    return fs::path(UFO_DIST_DIR);
}

namespace {

std::vector<std::uint8_t> LastRecording;

// Replaces the earlier bytes instead of adding to them, so the last recording handed over is the
// one RunRoutine reports.
bool KeepRecording(const std::vector<std::uint8_t>& bytes) {
    LastRecording = bytes;
    return true;
}

// Where UFO_KEEP_SCENARIOS asks for the recordings, named after the test that runs.
std::optional<fs::path> KeptScenarioFile() {
    const char* folder = std::getenv("UFO_KEEP_SCENARIOS");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (folder == nullptr || *folder == '\0' || test == nullptr) return std::nullopt;
    static std::string lastTest;
    static int count = 0;
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Scenarios of one test count up from 1, so its second file ends in "-2.ufo"; a new test name
    // starts again at 1.
    count = name == lastTest ? count + 1 : 1;
    lastTest = name;
    // Parameterised tests have slashes in their names, which would otherwise be taken for folders.
    for (char& ch : name)
        if (ch == '/') ch = '_';
    return fs::path(folder) / (name + "-" + std::to_string(count) + ".ufo");
}

std::optional<fs::path> KeptFile;

void Prepare(const Scenario& scenario) {
    ResetEverything();
    LastRecording.clear();
    KeptFile = scenario.Replay ? std::nullopt : KeptScenarioFile();
    // A replay wins over recording: with both asked for, nothing is recorded.
    if (scenario.Replay)
        StartReplay(*scenario.Replay, false);
    else if (scenario.Record || KeptFile)
        StartRecording(KeepRecording);
    HeadlessConfig config;
    config.Seed = scenario.Seed;
    config.Keys = scenario.Keys;
    config.OnPause = scenario.OnPause;
    config.MaxPauses = scenario.MaxPauses;
    config.DisplayAvailable = scenario.DisplayAvailable;
    config.CloseWhenKeysRunOut = scenario.CloseWhenKeysRunOut;
    HeadlessStart(std::move(config));
    const fs::path directory = scenario.Directory.empty() ? DistDir() : scenario.Directory;
    fs::current_path(directory);
}

} // namespace

// The routine has to end by throwing. If it returns, the logic_error passes all three handlers and
// reaches the test. ExitCode stays -1 unless the program exited.
Outcome RunRoutine(const std::function<void()>& routine) {
    Outcome outcome;
    try {
        routine();
        throw std::logic_error("a routine that ends the program returned");
    } catch (const ProgramEnded& ended) {
        outcome.How = Outcome::Ending::Exited;
        outcome.ExitCode = ended.ExitCode;
    } catch (const ScenarioStalled&) {
        outcome.How = Outcome::Ending::Stalled;
    } catch (const ScenarioTooLong&) {
        outcome.How = Outcome::Ending::TooLong;
    }
    const HeadlessRecord& record = HeadlessResult();
    outcome.Output = record.Output;
    outcome.Diagnostic = record.Diagnostic;
    outcome.Pauses = record.Pauses;
    outcome.EventWaits = record.EventWaits;
    outcome.VirtualMs = record.VirtualMs;
    outcome.Recorded = LastRecording;
    // An empty recording writes no file, so one kept earlier under the same name stays.
    if (KeptFile && !LastRecording.empty()) {
        std::ofstream out(*KeptFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(LastRecording.data()),
                  static_cast<std::streamsize>(LastRecording.size()));
    }
    return outcome;
}

Outcome RunScenario(const Scenario& scenario, void (*entry)()) {
    Prepare(scenario);
    return RunRoutine([entry] { entry != nullptr ? entry() : RunGame(); });
}

void StartGraphics() {
    ResetEverything();
    HeadlessStart({});
    fs::current_path(DistDir());
    StartGraphicsMode();
}

void StartScene(const Scenario& scenario) {
    Prepare(scenario);
    StartUp();
}

GameFolder::GameFolder() {
    std::random_device random;
    Path_ = fs::temp_directory_path() / ("ufo-test-" + std::to_string(random()) + std::to_string(getpid()));
    fs::create_directories(Path_);
    for (const auto& entry : fs::directory_iterator(DistDir()))
        if (entry.path().filename() != "ufo" && entry.path().filename() != "ufo.exe")
            fs::copy_file(entry.path(), Path_ / entry.path().filename());
}

// Leaves the folder before deleting it, as some systems refuse to remove the current directory.
// The error_code overloads keep the destructor from throwing.
GameFolder::~GameFolder() {
    std::error_code ignored;
    fs::current_path(DistDir(), ignored);
    fs::remove_all(Path_, ignored);
}

void GameFolder::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(Path_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void GameFolder::Remove(const std::string& name) const {
    fs::remove(Path_ / name);
}

ScreenCopy CopyScreen() {
    ScreenCopy copy(ScreenWidth * ScreenHeight);
    std::memcpy(copy.data(), Display.Pixels, copy.size());
    return copy;
}

std::vector<std::uint8_t> MakeBmp(int width, int height, const std::vector<std::uint8_t>& topDownPixels,
                                  int rowPadding, int trailingBytes) {
    // A negative rowPadding asks for rows filled up to a multiple of four: width 5 gets 3 bytes,
    // width 8 gets none. Zero or more is taken as given, so a test can make wrongly padded files.
    const int padding = rowPadding >= 0 ? rowPadding : (4 - width % 4) % 4;
    // 14 bytes of file header, 40 of picture header and 256 palette entries of 4 bytes make 1078;
    // the palette stays all zero.
    std::vector<std::uint8_t> bytes(1078, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    auto put32 = [&bytes](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put32(10, 1078);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 8;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // BMP rows run from the bottom up: with height 3, file row 0 takes picture row 2.
        const int row = height - 1 - fileRow;
        for (int column = 0; column < width; ++column)
            bytes.push_back(topDownPixels[static_cast<std::size_t>(row * width + column)]);
        bytes.insert(bytes.end(), static_cast<std::size_t>(padding), 0xEE);
    }
    bytes.insert(bytes.end(), static_cast<std::size_t>(trailingBytes), 0xDD);
    // The file size comes last because padding and trailing bytes count in it.
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Scenario ReplayScenario(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    Recording recording;
    const RecordingProblem problem = DecodeRecording(bytes.data(), bytes.size(), recording);
    if (problem != RecordingProblem::None)
        throw std::runtime_error(file.string() + ": " + RecordingProblemText(problem));
    Scenario scenario;
    // The cap is applied before the cast, so a huge frame count cannot turn negative; 100 frames
    // allow 102 pauses. Frames must be read before the recording is moved away.
    scenario.MaxPauses = static_cast<int>(std::min<std::uint32_t>(recording.Frames, 50'000'000)) + 2;
    scenario.Replay = std::move(recording);
    return scenario;
}

std::uint64_t PictureHash() {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const auto& row : Display.Pixels)
        for (const std::uint8_t index : row)
            hash = (hash ^ index) * 0x100000001B3ull;
    return hash;
}
