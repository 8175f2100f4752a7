// Reads the game's palette and pictures from their text sources in assets/ and
// turns pictures into 8-bit BMP files. Both the build step (make_assets) and the
// tests use it, so the shipped files and the sources can always be compared.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Picture {
    std::string FileName; // output name, e.g. "ufo.bmp", "firedn1.bmp", "crash7.bmp"
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels; // row-major, top row first: Pixels[row * Width + column]
    std::uint8_t At(int column, int row) const { return Pixels[row * Width + column]; }
};

// 768 bytes: red, green, blue of entry 0, then entry 1, ... each 0..63 (6 bits per component, as the display
// hardware takes them)
using Palette = std::array<std::uint8_t, 768>;

// Index drawn wherever a sprite is see-through; also the text colour.
inline constexpr std::uint8_t SeeThrough = 255;

// Largest picture the game's sprite code accepts.
inline constexpr int MaxWidth = 36;
inline constexpr int MaxHeight = 48;

// Reads <assetsDir>/palette.txt.
bool ReadPalette(const std::string& assetsDir, Palette& palette, std::string& error);

// All 21 game pictures, in this order: ufo.bmp, firedn1.bmp, firedn2.bmp, firelt1.bmp, firelt2.bmp,
// firert1.bmp, firert2.bmp, crash1.bmp ... crash14.bmp.
// Reads <assetsDir>/ufo.txt, flames.txt and crash_pieces.txt; the crash pieces are cut
// from the craft's picture.
bool ReadPictures(const std::string& assetsDir, std::vector<Picture>& pictures, std::string& error);

// A standard 8-bit BMP: 14-byte file header ("BM", file size, 0, 0, pixel offset 1078), 40-byte
// information header (size 40, width, positive height, 1 plane, 8 bits, no compression, image size,
// 2835 px/m both ways, 256 colours used, 0 important), a 256-entry colour table (B, G, R, 0) made from
// the palette with each 6-bit component v shown as (v << 2) | (v >> 4), then the rows bottom-up,
// each padded with zero bytes to a multiple of 4 bytes. Nothing after the last row.
std::vector<std::uint8_t> EncodeBmp(const Picture& picture, const Palette& palette);

} // namespace assets
