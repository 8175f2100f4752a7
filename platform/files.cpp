/*
 * Serves a game file one byte at a time out of a buffer filled by positioned store reads, and
 * words the message when an operation fails. An open resets the GameFile and takes handle and size
 * from the store; a seek only moves Position; a read goes to the store when Position lies outside
 * the buffered bytes. Each file operation counts its call and asks the fault hook, so counts
 * include calls that fail. The folder state set by the last two functions decides whether opens
 * can succeed and which wording FileErrorDetail picks.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

FileCallCounts FileCalls;
int (*FileFault)(FileOperation operation);

namespace {

// A missing file is error 2 on every system the game runs on.
constexpr int NoSuchFile = 2;

char DataFolder[4096];    // empty: the files come from the current directory
char DataFolderKind[64];  // what the folder is to the player: "the game's data folder", ...
char CurrentFolder[4096]; // the current directory that held no palette
// Stays 0 while no data folder is set or the folder could be entered.
int DataFolderError;

// Out of the way of the byte reads, which are the loaders' inner loop.
[[gnu::noinline, gnu::cold]] int AskFault(FileOperation operation) {
    return FileFault(operation);
}

inline int Injected(FileOperation operation) {
    if (FileFault == nullptr) [[likely]]
        return 0;
    return AskFault(operation);
}

} // namespace

int FileOpen(GameFile& file, const Text& name) {
    ++FileCalls.Opens;
    // Resetting before the first return keeps a reused GameFile from serving the previous file's
    // bytes: with BufferLength 0, the first read must fetch.
    file.Handle = -1;
    file.Size = 0;
    file.Position = 0;
    file.BufferStart = 0;
    file.BufferLength = 0;
    // Copied before anything can fail, since FileErrorDetail names the file from here even when
    // the open did not succeed.
    std::memcpy(file.Name, name.Chars, name.Length);
    file.Name[name.Length] = '\0';
    if (const int error = Injected(FileOperation::Open)) return error;
    if (DataFolderError != 0) return DataFolderError;
    // A zero byte inside would cut the name short and open another file: such a name names none.
    const bool cut = std::memchr(name.Chars, '\0', name.Length) != nullptr;
    return StoreOpen(cut ? "" : file.Name, file.Handle, file.Size);
}

int FileSeek(GameFile& file, std::int32_t position) {
    ++FileCalls.Seeks;
    if (const int error = Injected(FileOperation::Seek)) return error;
    if (position < 0) return EINVAL;
    // The buffer is kept: with bytes 0 to 2047 held, a seek back to 100 costs no store read.
    file.Position = position;
    return 0;
}

int FileRead(GameFile& file, std::uint8_t& byte) {
    ++FileCalls.Reads;
    if (const int error = Injected(FileOperation::Read)) return error;
    const std::int32_t offset = file.Position - file.BufferStart;
    // With BufferStart 0 and 2048 bytes held, Position 2048 gives offset 2048 and fetches the next
    // block; a seek to before BufferStart gives a negative offset and fetches too.
    if (offset < 0 || offset >= file.BufferLength) {
        int got = 0;
        if (int error = StoreReadAt(file.Handle, file.Position, file.Buffer, GameFile::BufferSize, got))
            return error;
        file.BufferStart = file.Position;
        file.BufferLength = got;
        // Only an empty fetch means the end; a short one is served first. Position stays where it
        // was.
        if (got == 0) return ReadPastEnd;
    }
    // The index is worked out afresh, as a fetch has moved BufferStart and left offset stale.
    byte = file.Buffer[file.Position - file.BufferStart];
    ++file.Position;
    return 0;
}

int FilePosition(const GameFile& file, std::int32_t& position) {
    ++FileCalls.Positions;
    if (const int error = Injected(FileOperation::Position)) return error;
    position = file.Position;
    return 0;
}

int FileSize(const GameFile& file, std::int32_t& size) {
    ++FileCalls.Sizes;
    if (const int error = Injected(FileOperation::Size)) return error;
    size = file.Size;
    return 0;
}

int FileClose(GameFile& file) {
    ++FileCalls.Closes;
    // A failed close still lets the file go, as the system's does.
    const int error = StoreClose(file.Handle);
    file.Handle = -1;
    // Asked after the real close, so an injected failure leaks no handle.
    const int injected = Injected(FileOperation::Close);
    return injected != 0 ? injected : error;
}

const char* FileErrorDetail(const GameFile& file, const char* operation, int error) {
    static char
        detail[Text::Capacity + sizeof DataFolder + sizeof DataFolderKind + sizeof CurrentFolder + 192];
    const char* reason = error == ReadPastEnd ? "the file ends too early" : StoreErrorText(error);
    if (DataFolder[0] == '\0' && CurrentFolder[0] == '\0') {
        std::snprintf(detail, sizeof detail, "%s: cannot %s: %s", file.Name, operation, reason);
    } else if (DataFolder[0] == '\0' && error == NoSuchFile) {
        // The store's own words, which name the current directory, then its name.
        std::snprintf(detail, sizeof detail, "%s: cannot %s: %s %s", file.Name, operation, reason,
                      CurrentFolder);
    } else if (DataFolder[0] == '\0') {
        std::snprintf(detail, sizeof detail, "%s: cannot %s: %s, in the current directory %s", file.Name,
                      operation, reason, CurrentFolder);
    } else if (DataFolderError != 0) {
        // This case comes before the plain missing file: here error 2 means the folder itself is
        // missing.
        std::snprintf(detail, sizeof detail,
                      "%s: cannot %s: not in the current directory %s, and %s %s cannot be read: %s",
                      file.Name, operation, CurrentFolder, DataFolderKind, DataFolder,
                      error == NoSuchFile ? "no such folder" : reason);
    } else if (error == NoSuchFile) {
        std::snprintf(
            detail, sizeof detail,
            "%s: cannot %s: no such file in %s %s, read as the current directory %s holds no Ufo.pal",
            file.Name, operation, DataFolderKind, DataFolder, CurrentFolder);
    } else {
        std::snprintf(detail, sizeof detail,
                      "%s: cannot %s: %s, in %s %s, read as the current directory %s holds no Ufo.pal",
                      file.Name, operation, reason, DataFolderKind, DataFolder, CurrentFolder);
    }
    return detail;
}

void FileUseDataFolder(const char* folder, int error, const char* kind, const char* currentFolder) {
    // Without a folder, all four values are cleared, whatever the other arguments hold.
    std::snprintf(DataFolder, sizeof DataFolder, "%s", folder == nullptr ? "" : folder);
    std::snprintf(DataFolderKind, sizeof DataFolderKind, "%s", folder == nullptr ? "" : kind);
    std::snprintf(CurrentFolder, sizeof CurrentFolder, "%s", folder == nullptr ? "" : currentFolder);
    DataFolderError = folder == nullptr ? 0 : error;
}

void FileNameCurrentFolder(const char* currentFolder) {
    // Must come first, as it empties CurrentFolder as well.
    FileUseDataFolder(nullptr, 0, nullptr, nullptr);
    std::snprintf(CurrentFolder, sizeof CurrentFolder, "%s", currentFolder == nullptr ? "" : currentFolder);
}
