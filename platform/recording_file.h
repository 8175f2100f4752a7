// The file a recording is kept in: any path the player names, read whole or written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the whole file. tooLarge is set, and nothing read, when it holds more than limit bytes.
// Anything but a plain file (a folder, a named pipe, a device) is refused at once, without
// waiting for it. On failure why says what went wrong, for a diagnostic.
bool ReadWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes, bool& tooLarge,
                   const char*& why);

// Which file stands at a path, so that the end of a game can tell whether another program wrote
// there meanwhile. Exists is false where nothing stands.
struct FileStamp {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Identity = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StampOf(const char* path);

// Whether a recording can be kept at path, as far as can be known before the game: its folder
// exists and takes new files; what stands at path, if anything, is a plain file (no folder,
// named pipe, device or symbolic link) that this user may replace. stamp says what stands there.
bool CanWriteFile(const char* path, FileStamp& stamp, const char*& why);

// Writes the bytes under a temporary name beside path and then renames it to path, so that path
// holds either the old file or the whole new one, never part of it. What stands at path by then
// and is no plain file is left as it is, and the write fails.
bool WriteFileReplacing(const char* path, const std::vector<std::uint8_t>& bytes, const char*& why);
