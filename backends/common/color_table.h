// The palette as the display takes it: 256 colours of 32 bits, made once a present and looked up
// once a pixel. Each backend names where its display wants the components.
#pragma once

#include <cstdint>

// Where each eight-bit component sits in a 32-bit colour, and the bits every colour carries
// besides (an opaque alpha).
struct PixelLayout {
    int RedShift;
    int GreenShift;
    int BlueShift;
    std::uint32_t Always;
};

// 0xAARRGGBB as a number: a streaming texture of ARGB8888.
inline constexpr PixelLayout ArgbNumbers{16, 8, 0, 0xFF000000u};
// Red, green, blue, alpha in memory, on a little-endian machine: a canvas's image data.
inline constexpr PixelLayout RgbaBytes{0, 8, 16, 0xFF000000u};
// Blue, green, red, zero in memory, on a little-endian machine: a DIB's colour table.
inline constexpr PixelLayout BgrZeroBytes{16, 8, 0, 0};

// The colours of palette (six bits a component, as SetRGBPalette keeps them) at their VGA DAC
// levels, laid out as layout says.
void FillColorTable(const std::uint8_t (&palette)[256][3], PixelLayout layout, std::uint32_t (&colors)[256]);
