// The 8 x 8 text font, in code page 437: FontBits[code][row], leftmost pixel in the top bit.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<std::array<std::uint8_t, 8>, 256> FontBits;
