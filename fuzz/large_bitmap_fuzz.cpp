// Picture files of up to 16 MiB made from a few bytes: the low bytes of the width and the height
// and a 24-bit file size. Such sizes give row paddings of 32,768 and more, whose low 16 bits read
// as signed are what the loader skips, and which no input of a few kilobytes can reach. Every
// pixel and every ending is compared with a model of the loader's steps.
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using fuzz::Guard;
using fuzz::Loaded;

constexpr std::int32_t MaxFileSize = 16 << 20;
constexpr std::int32_t WidthOffset = 18;
constexpr std::int32_t HeightOffset = 22;
constexpr std::int32_t PixelOffset = 1078;
constexpr int ZeroHeight = 200;
constexpr int TooLarge = 201;
constexpr const char* FileName = "large.bmp";

// Neighbouring bytes differ and no short stretch repeats, so that a read from the wrong place
// shows in the picture.
std::uint8_t PatternAt(std::int32_t position) {
    std::uint32_t x = static_cast<std::uint32_t>(position) * 2654435761u;
    x ^= x >> 15;
    return static_cast<std::uint8_t>(x ^ (x >> 8));
}

std::uint8_t* MakeFile() {
    static std::uint8_t bytes[MaxFileSize];
    for (std::int32_t i = 0; i < MaxFileSize; ++i)
        bytes[i] = PatternAt(i);
    return bytes;
}

struct Picture {
    std::uint8_t Image[SpriteMaxWidth][SpriteMaxHeight];
    int ExitCode;
};

// The loader's steps over the file as a plain model: the padding is the low 16 bits, as signed,
// of the bytes per row less the width.
void Model(int width, int height, std::int32_t size, Picture& picture) {
    std::memset(picture.Image, Guard, sizeof picture.Image);
    picture.ExitCode = Loaded;
    if (height == 0) {
        picture.ExitCode = ZeroHeight;
        return;
    }
    if (width > SpriteMaxWidth || height > SpriteMaxHeight) {
        picture.ExitCode = TooLarge;
        return;
    }
    const std::int32_t perRow = (size - PixelOffset) / height - width;
    const int padding = static_cast<std::int16_t>(static_cast<std::uint16_t>(perRow & 0xFFFF));
    std::int64_t position = PixelOffset;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        for (int column = 0; column < width; ++column) {
            if (position >= size) {
                picture.ExitCode = ReadPastEnd;
                return;
            }
            picture.Image[column][height - 1 - fileRow] = PatternAt(static_cast<std::int32_t>(position));
            ++position;
        }
        if (padding > 0) position += padding;
    }
}

fuzz::GuardedSprite Record;

[[noreturn]] void Fail(const char* what, int width, int height, std::int32_t size, int exitCode) {
    std::fprintf(stderr, "large_bitmap: %s (%d x %d, %d bytes, exit code %d)\n", what, width, height, size,
                 exitCode);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::uint8_t* const file = MakeFile();
    if (size < 5) return 0;
    const int width = data[0];
    const int height = data[1];
    const std::int32_t fileSize = (data[2] | data[3] << 8 | data[4] << 16) % (MaxFileSize + 1);
    file[WidthOffset] = static_cast<std::uint8_t>(width);
    file[HeightOffset] = static_cast<std::uint8_t>(height);

    std::memset(&Record, Guard, sizeof Record);
    const int exitCode = fuzz::LoadBitmapFrom(FileName, file, fileSize, Record.Picture);

    static Picture expected;
    // A file too short for the width or the height ends at that read.
    if (fileSize <= WidthOffset || fileSize <= HeightOffset) {
        if (exitCode != ReadPastEnd)
            Fail("read a header byte past the end", width, height, fileSize, exitCode);
        return 0;
    }
    Model(width, height, fileSize, expected);
    if (exitCode != expected.ExitCode)
        Fail("ended otherwise than the model", width, height, fileSize, exitCode);
    if (!fuzz::StretchesUntouched(Record))
        Fail("wrote outside the sprite", width, height, fileSize, exitCode);
    if (Record.Picture.Width != width || Record.Picture.Height != height)
        Fail("misread the width or the height", width, height, fileSize, exitCode);
    if (std::memcmp(Record.Picture.Image, expected.Image, sizeof expected.Image) != 0)
        Fail("a pixel differs from the model", width, height, fileSize, exitCode);
    if (exitCode == Loaded && MemoryStoreOpenCount() != 0)
        Fail("left the file open", width, height, fileSize, exitCode);
    return 0;
}
