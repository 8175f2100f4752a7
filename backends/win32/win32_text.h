// The game's code page 437 bytes as the UTF-16 that Windows shows.
#pragma once

#include "backends/common/cp437_text.h"

// Code page 437 lies wholly in the first 64K characters: one UTF-16 unit each.
inline wchar_t Cp437ToWide(char byte) {
    return static_cast<wchar_t>(Cp437ToUnicode(byte));
}
