// Any bytes as the palette file. Every complete colour before the file ends is set as read, the
// rest stays as it was, and a file shorter than 256 colours ends the program with error 100.
#include "fuzz/fuzz_support.h"
#include "game/entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using fuzz::Guard;

constexpr const char* FileName = "Ufo.pal";
constexpr std::size_t PaletteBytes = 256 * 3;

[[noreturn]] void Fail(const char* what, std::size_t size, int exitCode) {
    std::fprintf(stderr, "LoadPalette: %s (%zu bytes, exit code %d)\n", what, size, exitCode);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Graphics start with the first input and serve the later ones too, so the last check below
    // makes sure that no load has stopped them.
    static const bool started = fuzz::StartGraphicsOnce();
    if (!started) Fail("graphics did not start", size, 0);
    if (size > 0x7FFFFFFF) return 0;
    fuzz::FreshRun();
    MemoryStoreAdd(FileName, data, static_cast<std::int32_t>(size));
    // Filled anew for each input, since the palette outlives a run: a colour the loader leaves
    // alone must show the guard, not what an earlier input set.
    std::memset(Display.Palette, Guard, sizeof Display.Palette);

    int exitCode = -1;
    try {
        LoadPalette();
    } catch (const ProgramEnded& ended) {
        exitCode = ended.ExitCode;
    }

    // The division rounds down, so 7 bytes hold 2 complete colours and the seventh byte must
    // change nothing. Bytes after the 768th play no part.
    const std::size_t complete = size >= PaletteBytes ? 256 : size / 3;
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t k = 0; k < 3; ++k) {
            // Colour i starts at byte 3 * i. The test against complete comes first and keeps the
            // index inside the data.
            const std::uint8_t expected = i < complete ? data[3 * i + k] : Guard;
            if (Display.Palette[i][k] != expected) Fail("a colour differs from the file", size, exitCode);
        }
    if (size >= PaletteBytes) {
        if (exitCode != -1) Fail("refused a whole palette", size, exitCode);
        if (MemoryStoreOpenCount() != 0) Fail("left the file open", size, exitCode);
    } else {
        if (exitCode != ReadPastEnd) Fail("a short palette did not end with error 100", size, exitCode);
        if (HeadlessResult().Output.rfind("Runtime error 100 at 0100:", 0) != 0)
            Fail("ended without its run-time error line", size, exitCode);
    }
    if (!Display.Started) Fail("graphics stopped", size, exitCode);
    return 0;
}
