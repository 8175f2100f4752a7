// The game's code page 437 bytes as the UTF-16 that Windows shows.
#pragma once

#include "platform/text.h"

inline wchar_t Cp437ToWide(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return static_cast<wchar_t>(code < 0x80 ? code : text_detail::UpperHalf[code - 0x80]);
}
