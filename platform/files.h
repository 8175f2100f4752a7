// File access as the game needs it: an existing file, read one byte at a time.
// Every operation gives 0 or an error number that FatalError can report.
#pragma once

#include "platform/program.h"
#include "text.h"

#include <cstdint>

// A read that finds the file ended.
constexpr int ReadPastEnd = 100;

// Where the bytes live: the operating system's files, or (for fuzzing) memory.
struct FileStore;

struct GameFile {
    static constexpr int BufferSize = 2048;

    int Handle = -1;
    std::int32_t Size = 0; // learnt at the open, which has to look at the file anyway
    std::int32_t Position = 0;
    // Bytes from BufferStart on, kept so that reading one byte at a time needs no system call.
    std::int32_t BufferStart = 0;
    std::int32_t BufferLength = 0;
    std::uint8_t Buffer[BufferSize];
    char Name[Text::Capacity + 1] = {};
};

// How often each operation was asked for: the loaders' cost is counted in them. FolderScans
// counts the listings of the whole directory that a look-up regardless of case needs. Wide enough
// never to wrap: a crash screen left alone, or a long fuzzing run, reads billions of bytes.
struct FileCallCounts {
    std::uint64_t Opens, Seeks, Reads, Positions, Sizes, Closes, FolderScans;
};
extern FileCallCounts FileCalls;

// Makes an operation fail on purpose, for fuzzing and tests: called before each operation, and a
// result other than 0 becomes that operation's error. The game leaves it empty.
enum class FileOperation { Open, Seek, Read, Position, Size, Close };
extern int (*FileFault)(FileOperation operation);

// Opens an existing file read-only. The name is looked up in the current directory as given,
// then as the one name there that matches regardless of letter case, as the file system the game
// was made for ignored case. The name found that way is remembered and tried first next time, so
// that the directory is listed again only when that name stops opening. Names holding a
// directory, or a zero byte that would cut the name short, are refused.
int FileOpen(GameFile& file, const Text& name);
// Setting the position past the end is no failure; the next read is.
int FileSeek(GameFile& file, std::int32_t position);
int FileRead(GameFile& file, std::uint8_t& byte);
int FilePosition(const GameFile& file, std::int32_t& position);
int FileSize(const GameFile& file, std::int32_t& size);
int FileClose(GameFile& file);

// "name: what failed" for the diagnostic line; the text lives until the next call.
const char* FileErrorDetail(const GameFile& file, const char* operation, int error);

// The installed game reads its files from its data folder when the current directory holds no
// palette, and the Windows game from its exe's folder: the diagnostics then name both folders,
// kind saying what the folder is ("the game's data folder"). An error other than 0 is why the
// folder could not be entered; every open fails with it, as neither place can give the files.
// nullptr forgets.
void FileUseDataFolder(const char* folder, int error, const char* kind, const char* currentFolder);

// The files come from the current directory, whose name the diagnostics then give: a game that
// could have read another folder tells the player which one it read. nullptr forgets.
void FileNameCurrentFolder(const char* currentFolder);

// A failed file operation (error not 0) ends the program with its run-time error at site, the
// file and the operation named on standard error.
void CheckFile(int error, const GameFile& file, const char* operation, ErrorSite site);

// What every store says of a file that is not there.
inline constexpr char NoSuchFileText[] = "no such file in the current directory";

// A file's size as a store gives it to the game. Sizes beyond 2 GiB do not fit the game's 32-bit
// arithmetic; they are cut to fit, which only makes such a file read wrongly, never outside its
// bounds.
constexpr std::int32_t StoreSize(std::int64_t bytes) {
    return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(bytes);
}

// The store underneath, provided by whichever store the program links.
int StoreOpen(const char* name, int& handle, std::int32_t& size);
int StoreReadAt(int handle, std::int32_t position, std::uint8_t* bytes, int count, int& got);
int StoreClose(int handle);
const char* StoreErrorText(int error);
