// Any bytes as a sprite's picture file. The loader either fills the record's picture within its
// bounds or ends the program with one of its error numbers; it never writes anything else.
#include "platform/files_memory.h"
#include "platform/headless/headless.h"
#include "sprite/sprite.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint8_t Guard = 0xA5;
constexpr const char* FileName = "fuzz.bmp";
constexpr int ReadPastEnd = 100;
constexpr int ZeroHeight = 200;
constexpr int TooLarge = 201;

// The sprite between two stretches that nothing may write.
struct GuardedSprite {
    std::uint8_t Before[256];
    Sprite Picture;
    std::uint8_t After[256];
};
GuardedSprite Record;

bool Untouched(const void* bytes, std::size_t count) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        if (at[i] != Guard) return false;
    return true;
}

[[noreturn]] void Fail(const char* what, int exitCode) {
    std::fprintf(stderr, "LoadBitmap: %s (exit code %d, %u x %u)\n", what, exitCode, Record.Picture.Width,
                 Record.Picture.Height);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    HeadlessStart({});
    MemoryStoreClear();
    MemoryStoreAdd(FileName, data, static_cast<std::int32_t>(size));
    std::memset(&Record, Guard, sizeof Record);

    int exitCode = -1;
    try {
        LoadBitmap(MakeText(FileName), Record.Picture);
    } catch (const ProgramEnded& ended) {
        exitCode = ended.ExitCode;
    }

    const Sprite& sprite = Record.Picture;
    if (!Untouched(Record.Before, sizeof Record.Before) || !Untouched(Record.After, sizeof Record.After))
        Fail("wrote outside the sprite", exitCode);
    // Only the picture, its width and its height belong to the loader. Compared as bytes: the
    // guard is no valid bool.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&sprite);
    if (!Untouched(raw + offsetof(Sprite, Background),
                   offsetof(Sprite, Width) - offsetof(Sprite, Background)) ||
        !Untouched(raw + offsetof(Sprite, Transparent), sizeof(Sprite) - offsetof(Sprite, Transparent)))
        Fail("wrote more of the sprite than its picture and size", exitCode);

    const bool fits =
        sprite.Height != 0 && sprite.Width <= SpriteMaxWidth && sprite.Height <= SpriteMaxHeight;
    if (exitCode == -1) {
        if (!fits) Fail("accepted a picture the record cannot hold", exitCode);
        if (MemoryStoreOpenCount() != 0) Fail("left the file open", exitCode);
    } else {
        if (exitCode != ReadPastEnd && exitCode != ZeroHeight && exitCode != TooLarge)
            Fail("ended with an unexpected error number", exitCode);
        char line[32];
        std::snprintf(line, sizeof line, "Runtime error %03d at ", exitCode);
        if (HeadlessResult().Output.rfind(line, 0) != 0)
            Fail("ended without its run-time error line", exitCode);
        if ((exitCode == ZeroHeight || exitCode == TooLarge) && fits)
            Fail("refused a picture that fits", exitCode);
    }
    // Pixels are read only into the cells of a picture that fits.
    for (int column = 0; column < SpriteMaxWidth; ++column)
        for (int row = 0; row < SpriteMaxHeight; ++row) {
            const bool inside = fits && exitCode != ZeroHeight && exitCode != TooLarge &&
                                column < sprite.Width && row < sprite.Height;
            if (!inside && sprite.Image[column][row] != Guard)
                Fail("wrote a cell outside the picture", exitCode);
        }
    return 0;
}
