// Plain arithmetic on the attributes, so that the rule is tested on every build machine.
#include "backends/files/files_win32.h"

bool OpensAsGameFile(std::uint32_t attributes, std::uint32_t reparseTag) {
    constexpr std::uint32_t Directory = 0x10, ReparsePoint = 0x400;
    // A name surrogate (bit 29 of the tag) stands for another name: a symbolic link, a junction,
    // a mount point. Every other reparse point is a file whose data is kept elsewhere: a cloud
    // placeholder, a deduplicated or compressed file.
    constexpr std::uint32_t NameSurrogate = 0x20000000;
    if ((attributes & Directory) != 0) return false;
    return (attributes & ReparsePoint) == 0 || (reparseTag & NameSurrogate) == 0;
}
