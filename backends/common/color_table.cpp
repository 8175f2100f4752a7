/*
 * Builds the 256 ready-made pixel values from the palette: each six-bit component goes through
 * DacLevel, then its shift, and Always is or-ed in.
 */
#include "backends/common/color_table.h"

#include "platform/graphics.h"

void FillColorTable(const std::uint8_t (&palette)[256][3], PixelLayout layout, std::uint32_t (&colors)[256]) {
    for (int i = 0; i < 256; ++i)
        colors[i] = layout.Always | std::uint32_t{DacLevel(palette[i][0])} << layout.RedShift |
                    std::uint32_t{DacLevel(palette[i][1])} << layout.GreenShift |
                    std::uint32_t{DacLevel(palette[i][2])} << layout.BlueShift;
}
