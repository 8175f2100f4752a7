// The operating system's files, confined to the current directory.
#include "files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Opens name inside the current directory only: a symbolic link may not lead out of it.
int OpenBeneath(const char* name, int& handle, std::int32_t& size) {
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH;
    long result = syscall(SYS_openat2, AT_FDCWD, name, &how, sizeof how);
    if (result < 0 && errno == ENOSYS)
        result = openat(AT_FDCWD, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (result < 0) return errno;
    struct stat info {};
    if (fstat(static_cast<int>(result), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        close(static_cast<int>(result));
        return error;
    }
    handle = static_cast<int>(result);
    // Sizes beyond 2 GiB do not fit the game's 32-bit arithmetic; they are cut to fit, which
    // only makes such a file read wrongly, never outside its bounds.
    size = info.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(info.st_size);
    return 0;
}

bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a);
        const unsigned char y = static_cast<unsigned char>(*b);
        const unsigned char lowerX = (x >= 'A' && x <= 'Z') ? x + 32 : x;
        const unsigned char lowerY = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (lowerX != lowerY) return false;
    }
    return *a == *b;
}

// Finds the one entry of the current directory whose name matches regardless of case. Reads the
// directory into a fixed buffer, so that looking up allocates nothing.
bool FindIgnoringCase(const char* name, char* found, std::size_t capacity) {
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    alignas(8) static char entries[16384];
    int matches = 0;
    for (;;) {
        const long count = syscall(SYS_getdents64, directory, entries, sizeof entries);
        if (count <= 0) break;
        for (long at = 0; at < count;) {
            struct Entry {
                std::uint64_t Inode;
                std::int64_t Next;
                unsigned short Length;
                unsigned char Type;
                char Name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(entries + at);
            if (SameIgnoringCase(entry->Name, name) && std::strlen(entry->Name) < capacity) {
                std::strcpy(found, entry->Name);
                ++matches;
            }
            at += entry->Length;
        }
    }
    close(directory);
    return matches == 1;
}

} // namespace

int StoreOpen(const char* name, int& handle, std::int32_t& size) {
    if (name[0] == '\0' || std::strchr(name, '/') != nullptr || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0)
        return ENOENT;
    const int error = OpenBeneath(name, handle, size);
    if (error != ENOENT) return error;
    char actual[256];
    if (!FindIgnoringCase(name, actual, sizeof actual)) return ENOENT;
    return OpenBeneath(actual, handle, size);
}

int StoreReadAt(int handle, std::int32_t position, std::uint8_t* bytes, int count, int& got) {
    for (;;) {
        const ssize_t result = pread(handle, bytes, static_cast<std::size_t>(count), position);
        if (result >= 0) {
            got = static_cast<int>(result);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int StoreClose(int handle) {
    return close(handle) == 0 ? 0 : errno;
}

const char* StoreErrorText(int error) {
    if (error == ENOENT) return "no such file in the current directory";
    return std::strerror(error);
}
