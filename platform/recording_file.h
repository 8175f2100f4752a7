// The file a recording is kept in: any path the player names, read whole or written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the whole file. tooLarge is set, and nothing read, when it holds more than limit bytes.
// On failure why says what went wrong, for a diagnostic.
bool ReadWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes, bool& tooLarge,
                   const char*& why);

// Whether a file can be made at path: its folder exists and takes new files, and path is no folder.
bool CanWriteFile(const char* path, const char*& why);

// Writes the bytes under a temporary name beside path and then renames it to path, so that path
// holds either the old file or the whole new one, never part of it.
bool WriteFileReplacing(const char* path, const std::vector<std::uint8_t>& bytes, const char*& why);
