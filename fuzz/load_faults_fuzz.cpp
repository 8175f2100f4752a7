// The loaders under failing file operations. The input's first four bytes choose the loader, the
// operation that fails (counted from the open, 1 for the open itself) and its error number; the
// rest is the file. A loader ends at the failed operation itself, with that number as the exit
// code and its run-time error line, and never writes outside its record; when the operation
// chosen comes after the last one, the load goes as it goes without a fault.
#include "fuzz/fuzz_support.h"
#include "game/entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using fuzz::Guard;
using fuzz::GuardedSprite;

constexpr std::size_t FaultBytes = 4;
constexpr const char* BitmapName = "fuzz.bmp";
constexpr const char* PaletteName = "Ufo.pal";

GuardedSprite Record;

struct Run {
    int ExitCode;
    int Operations;
    std::string Output;
    std::string Diagnostic;
};

[[noreturn]] void Fail(const char* what, const Run& run, int nth, int error) {
    std::fprintf(stderr, "load_faults: %s (operation %d failing with %d; exit code %d after %d operations)\n",
                 what, nth, error, run.ExitCode, run.Operations);
    std::abort();
}

Run Load(bool palette, const std::uint8_t* file, std::size_t size, int nth, int error) {
    fuzz::FreshRun();
    MemoryStoreAdd(palette ? PaletteName : BitmapName, file, static_cast<std::int32_t>(size));
    MemoryStoreFailOperation(nth, error);
    std::memset(&Record, Guard, sizeof Record);
    Run run{-1, 0, {}, {}};
    try {
        if (palette)
            LoadPalette();
        else
            LoadBitmap(MakeText(BitmapName), Record.Picture);
    } catch (const ProgramEnded& ended) {
        run.ExitCode = ended.ExitCode;
    }
    run.Operations = MemoryStoreOperations();
    run.Output = HeadlessResult().Output;
    run.Diagnostic = HeadlessResult().Diagnostic;
    MemoryStoreFailOperation(0, 0);
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = fuzz::StartGraphicsOnce();
    if (size < FaultBytes || size > 0x7FFFFFFF) return 0;
    const bool palette = (data[0] & 1) != 0;
    const int nth = data[1] | data[2] << 8;
    const int error = data[3] != 0 ? data[3] : 1;
    const std::uint8_t* file = data + FaultBytes;
    const std::size_t fileSize = size - FaultBytes;
    if (palette && !started) Fail("graphics did not start", {}, nth, error);

    const Run plain = Load(palette, file, fileSize, 0, 0);
    const Run faulty = Load(palette, file, fileSize, nth, error);

    if (!fuzz::StretchesUntouched(Record)) Fail("wrote outside the sprite", faulty, nth, error);
    if (nth == 0 || nth > plain.Operations) {
        if (faulty.ExitCode != plain.ExitCode || faulty.Operations != plain.Operations)
            Fail("a fault that never came changed the load", faulty, nth, error);
        return 0;
    }
    if (faulty.ExitCode != error) Fail("did not end with the failed operation's number", faulty, nth, error);
    if (faulty.Operations != nth) Fail("went on after a failed operation", faulty, nth, error);
    char line[32];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", error);
    if (faulty.Output.rfind(line, 0) != 0) Fail("ended without its run-time error line", faulty, nth, error);
    char number[32];
    std::snprintf(number, sizeof number, "(error %d)", error);
    if (faulty.Diagnostic.find(palette ? PaletteName : BitmapName) == std::string::npos ||
        faulty.Diagnostic.find(number) == std::string::npos)
        Fail("the diagnostic names neither the file nor the number", faulty, nth, error);
    return 0;
}
