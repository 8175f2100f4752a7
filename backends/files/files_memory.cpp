// Files held in memory, for fuzzing and tests that need no real file.
#include "files_memory.h"

#include "platform/files.h"

#include <cerrno>
#include <cstring>

namespace {

// One slot of the table, whose index is the handle. Name is kept as a pointer just like Bytes, so
// both must outlive the entry.
struct MemoryFile {
    const char* Name;
    const std::uint8_t* Bytes;
    std::int32_t Size;
    bool Open;
};
constexpr int MaxMemoryFiles = 32;
MemoryFile Files[MaxMemoryFiles];
int FileCount;

int Operations;
int FailingOperation;
int FailingError;

// Counting runs on past the failing operation, so only that one fails. The first is 1, so a
// FailingOperation of 0 matches none.
int CountOperation(FileOperation) {
    ++Operations;
    return Operations == FailingOperation ? FailingError : 0;
}

} // namespace

void MemoryStoreFailOperation(int nth, int error) {
    Operations = 0;
    FailingOperation = nth;
    FailingError = error;
    FileFault = CountOperation;
}

int MemoryStoreOperations() {
    return Operations;
}

void MemoryStoreClear() {
    FileCount = 0;
    Operations = 0;
    // Disarms the failure but leaves the hook in FileFault.
    FailingOperation = 0;
}

void MemoryStoreAdd(const char* name, const std::uint8_t* bytes, std::int32_t size) {
    if (FileCount < MaxMemoryFiles) Files[FileCount++] = {name, bytes, size, false};
}

// Counts files, not opens: a file opened twice has one flag, and one close clears it.
int MemoryStoreOpenCount() {
    int open = 0;
    for (int i = 0; i < FileCount; ++i)
        open += Files[i].Open ? 1 : 0;
    return open;
}

int StoreOpen(const char* name, int& handle, std::int32_t& size) {
    // Case matters here, and of duplicate names the first added answers.
    for (int i = 0; i < FileCount; ++i)
        if (std::strcmp(Files[i].Name, name) == 0) {
            Files[i].Open = true;
            handle = i;
            size = Files[i].Size;
            return 0;
        }
    return ENOENT;
}

int StoreReadAt(int handle, std::int32_t position, std::uint8_t* bytes, int count, int& got) {
    const MemoryFile& file = Files[handle];
    got = 0;
    if (position < file.Size) {
        // A read near the end is cut short: size 10, position 8 and count 4 give 2. At or past the
        // end got stays 0, still a success.
        got = count < file.Size - position ? count : file.Size - position;
        std::memcpy(bytes, file.Bytes + position, static_cast<std::size_t>(got));
    }
    return 0;
}

int StoreClose(int handle) {
    Files[handle].Open = false;
    return 0;
}

const char* StoreErrorText(int error) {
    return std::strerror(error);
}
