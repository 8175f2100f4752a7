// Any bytes as a sprite's picture file. The loader either fills the record's picture within its
// bounds or ends the program with one of its error numbers; it never writes anything else.
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using fuzz::Guard;
using fuzz::Loaded;

constexpr const char* FileName = "fuzz.bmp";
constexpr int ZeroHeight = 200;
constexpr int TooLarge = 201;

fuzz::GuardedSprite Record;

// Aborts so that the fuzzer keeps the input. The sizes printed are the record's own, and until the
// loader writes them they still hold guard bytes.
[[noreturn]] void Fail(const char* what, int exitCode) {
    std::fprintf(stderr, "LoadBitmap: %s (exit code %d, %u x %u)\n", what, exitCode, Record.Picture.Width,
                 Record.Picture.Height);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A size over 0x7FFFFFFF would turn negative in the cast to 32 bits below.
    if (size > 0x7FFFFFFF) return 0;
    std::memset(&Record, Guard, sizeof Record);
    const int exitCode =
        fuzz::LoadBitmapFrom(FileName, data, static_cast<std::int32_t>(size), Record.Picture);

    const Sprite& sprite = Record.Picture;
    if (!fuzz::StretchesUntouched(Record)) Fail("wrote outside the sprite", exitCode);
    if (!fuzz::OnlyPictureAndSizeWritten(sprite))
        Fail("wrote more of the sprite than its picture and size", exitCode);

    // Judged by the sizes the loader left in the record. A height of 0 does not fit, while a width
    // of 0 does.
    const bool fits =
        sprite.Height != 0 && sprite.Width <= SpriteMaxWidth && sprite.Height <= SpriteMaxHeight;
    if (exitCode == Loaded) {
        if (!fits) Fail("accepted a picture the record cannot hold", exitCode);
        if (MemoryStoreOpenCount() != 0) Fail("left the file open", exitCode);
    } else {
        if (exitCode != ReadPastEnd && exitCode != ZeroHeight && exitCode != TooLarge)
            Fail("ended with an unexpected error number", exitCode);
        char line[32];
        std::snprintf(line, sizeof line, "Runtime error %03d at ", exitCode);
        // A backward search that may start only at position 0 tests for a prefix, such as "Runtime
        // error 200 at " for a height of 0.
        if (HeadlessResult().Output.rfind(line, 0) != 0)
            Fail("ended without its run-time error line", exitCode);
        // A file can end early whatever its sizes, so only the two refusals have to agree with
        // them.
        if ((exitCode == ZeroHeight || exitCode == TooLarge) && fits)
            Fail("refused a picture that fits", exitCode);
    }
    // Pixels are read only into the cells of a picture that fits.
    for (int column = 0; column < SpriteMaxWidth; ++column)
        for (int row = 0; row < SpriteMaxHeight; ++row) {
            // A refused picture may change no cell, while one cut short may have filled some of
            // its own. For 3 x 2 those are columns 0 to 2 with rows 0 and 1.
            const bool inside = fits && exitCode != ZeroHeight && exitCode != TooLarge &&
                                column < sprite.Width && row < sprite.Height;
            if (!inside && sprite.Image[column][row] != Guard)
                Fail("wrote a cell outside the picture", exitCode);
        }
    return 0;
}
