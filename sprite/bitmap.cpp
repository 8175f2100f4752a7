#include "platform/files.h"
#include "platform/program.h"
#include "sprite/sprite.h"

#include <cstdio>

namespace {

constexpr std::int32_t WidthOffset = 18;
constexpr std::int32_t HeightOffset = 22;
constexpr std::int32_t PixelOffset = 1078; // 14-byte file header, 40-byte info header, 256 colours
constexpr int DivisionByZero = 200;
constexpr int RangeError = 201;

// One site per file operation, so that the run-time error line tells them apart.
constexpr ErrorSite OpenSite{0x0157, 0x0036};
constexpr ErrorSite SeekWidthSite{0x0157, 0x0052};
constexpr ErrorSite ReadWidthSite{0x0157, 0x0067};
constexpr ErrorSite SeekHeightSite{0x0157, 0x0083};
constexpr ErrorSite ReadHeightSite{0x0157, 0x0098};
constexpr ErrorSite SeekPixelsSite{0x0157, 0x00B4};
constexpr ErrorSite SizeSite{0x0157, 0x00C6};
constexpr ErrorSite ZeroHeightSite{0x0157, 0x00F1};
constexpr ErrorSite TooLargeSite{0x0157, 0x0109};
constexpr ErrorSite ReadPixelSite{0x0157, 0x0163};
constexpr ErrorSite PositionSite{0x0157, 0x019A};
constexpr ErrorSite SkipSite{0x0157, 0x01B2};
constexpr ErrorSite CloseSite{0x0157, 0x01E0};

} // namespace

void LoadBitmap(const Text& name, Sprite& sprite) {
    GameFile file;
    CheckFile(FileOpen(file, name), file, "open", OpenSite);
    CheckFile(FileSeek(file, WidthOffset), file, "seek", SeekWidthSite);
    CheckFile(FileRead(file, sprite.Width), file, "read the width", ReadWidthSite);
    CheckFile(FileSeek(file, HeightOffset), file, "seek", SeekHeightSite);
    CheckFile(FileRead(file, sprite.Height), file, "read the height", ReadHeightSite);
    CheckFile(FileSeek(file, PixelOffset), file, "seek", SeekPixelsSite);
    std::int32_t size = 0;
    CheckFile(FileSize(file, size), file, "query the size", SizeSite);
    if (sprite.Height == 0) {
        char detail[512];
        std::snprintf(detail, sizeof detail, "%s: the picture is 0 rows high", file.Name);
        FatalError(DivisionByZero, ZeroHeightSite, detail);
    }
    // A picture larger than the record would be written past its end: refuse it.
    if (sprite.Width > SpriteMaxWidth || sprite.Height > SpriteMaxHeight) {
        char detail[512];
        std::snprintf(detail, sizeof detail, "%s: the picture is %d x %d, larger than %d x %d", file.Name,
                      sprite.Width, sprite.Height, SpriteMaxWidth, SpriteMaxHeight);
        FatalError(RangeError, TooLargeSite, detail);
    }
    // The padding comes from the file size, not from the format's rule of whole 4-byte words,
    // and only its low 16 bits count, read as signed.
    const std::int32_t rowBytes = (size - PixelOffset) / std::int32_t{sprite.Height};
    const auto padding = static_cast<std::int16_t>(static_cast<std::uint16_t>(rowBytes - sprite.Width));
    for (int fileRow = 0; fileRow < sprite.Height; ++fileRow) {
        const int row = sprite.Height - 1 - fileRow; // rows are stored bottom-up
        for (int column = 0; column < sprite.Width; ++column)
            CheckFile(FileRead(file, sprite.Image[column][row]), file, "read a pixel", ReadPixelSite);
        if (padding > 0) {
            std::int32_t position = 0;
            CheckFile(FilePosition(file, position), file, "query the position", PositionSite);
            CheckFile(FileSeek(file, position + padding), file, "seek", SkipSite);
        }
    }
    CheckFile(FileClose(file), file, "close", CloseSite);
}
