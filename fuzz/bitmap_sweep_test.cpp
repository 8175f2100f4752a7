// Every picture size from 0 x 0 to 255 x 255, rows padded to whole words as the format lays
// them out: the loader gives back exactly the stored pixels or refuses the size, and it never
// writes past the picture in the record.
#include "fuzz/fuzz_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int HeaderSize = 1078;
constexpr int LargestSide = 255;
constexpr std::uint8_t Guard = 0x5A;
constexpr std::uint8_t PaddingByte = 0xEE;
constexpr const char* FileName = "sweep.bmp";
using fuzz::Loaded;

// The pixel at a column of a file row (bottom row first): neighbours differ in both directions,
// so that a read shifted by any number of bytes or rows shows.
std::uint8_t PatternAt(int width, int column, int fileRow) {
    return static_cast<std::uint8_t>((column * 7 + fileRow * 61 + width * 3 + 1) % 251);
}

void Put32(std::vector<std::uint8_t>& bytes, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The header and all 255 rows of a picture of this width; a picture of height h is its first
// HeaderSize + h * stride bytes, with the height and size fields set to match.
std::vector<std::uint8_t> Rows(int width, int stride) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(HeaderSize + LargestSide * stride), PaddingByte);
    std::memset(bytes.data(), 0, HeaderSize);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 10, HeaderSize);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(width));
    bytes[26] = 1;
    bytes[28] = 8;
    for (int fileRow = 0; fileRow < LargestSide; ++fileRow)
        for (int column = 0; column < width; ++column)
            bytes[static_cast<std::size_t>(HeaderSize + fileRow * stride + column)] =
                PatternAt(width, column, fileRow);
    return bytes;
}

// What is wrong with the record after loading a width x height picture, or nullptr.
const char* Fault(const fuzz::GuardedSprite& record, int exitCode, int width, int height) {
    const Sprite& sprite = record.Picture;
    const int expected = height == 0                                          ? 200
                         : width > SpriteMaxWidth || height > SpriteMaxHeight ? 201
                                                                              : Loaded;
    if (exitCode != expected) return expected == Loaded ? "refused" : "not refused as it should be";
    if (sprite.Width != width || sprite.Height != height) return "width or height misread";
    if (!fuzz::StretchesUntouched(record, Guard)) return "wrote outside the sprite";
    if (!fuzz::OnlyPictureAndSizeWritten(sprite, Guard))
        return "wrote more of the sprite than its picture and size";
    for (int column = 0; column < SpriteMaxWidth; ++column)
        for (int row = 0; row < SpriteMaxHeight; ++row) {
            const bool inside = exitCode == Loaded && column < width && row < height;
            // Rows are stored bottom-up.
            const std::uint8_t want = inside ? PatternAt(width, column, height - 1 - row) : Guard;
            if (sprite.Image[column][row] != want)
                return inside ? "a pixel differs" : "wrote a cell outside the picture";
        }
    if (exitCode == Loaded && MemoryStoreOpenCount() != 0) return "left the file open";
    return nullptr;
}

TEST(LoadBitmapSweep, EverySizeLoadsItsPixelsExactlyOrIsRefused) {
    static fuzz::GuardedSprite record;
    int faults = 0;
    int loaded = 0;
    for (int width = 0; width <= LargestSide; ++width) {
        const int stride = (width + 3) / 4 * 4;
        std::vector<std::uint8_t> file = Rows(width, stride);
        for (int height = 0; height <= LargestSide; ++height) {
            const int size = HeaderSize + height * stride;
            Put32(file, 2, static_cast<std::uint32_t>(size));
            Put32(file, 22, static_cast<std::uint32_t>(height));
            std::memset(&record, Guard, sizeof record);
            const int exitCode = fuzz::LoadBitmapFrom(FileName, file.data(), size, record.Picture);
            loaded += exitCode == Loaded;
            if (const char* fault = Fault(record, exitCode, width, height)) {
                if (++faults <= 10)
                    ADD_FAILURE() << width << " x " << height << ": " << fault << " (exit " << exitCode
                                  << ")";
            }
        }
    }
    EXPECT_EQ(faults, 0);
    // 1..48 rows of 0..36 columns.
    EXPECT_EQ(loaded, 37 * 48);
}

} // namespace
