// The Windows store's rule for what a name of the current folder may lead to.
#pragma once

#include <cstdint>

// Whether an entry with these attributes (and, for a reparse point, this tag) is opened as one of
// the game's files: plain files and files whose data is kept elsewhere are; folders, and links of
// any kind, which could lead out of the folder, are not.
bool OpensAsGameFile(std::uint32_t attributes, std::uint32_t reparseTag);
