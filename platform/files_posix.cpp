// The operating system's files, confined to the current directory.
#include "files_posix.h"

#include "files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chain of links longer than this is refused, as the kernel refuses one.
constexpr int MaxLinkHops = 8;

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

int OpenRegular(const char* name, int& handle, std::int32_t& size) {
    int descriptor = -1;
    if (const int error = OpenInFolder(name, descriptor)) return error;
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        close(descriptor);
        return error;
    }
    handle = descriptor;
    // Sizes beyond 2 GiB do not fit the game's 32-bit arithmetic; they are cut to fit, which
    // only makes such a file read wrongly, never outside its bounds.
    size = info.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(info.st_size);
    return 0;
}

// What a look-up regardless of case found: the first match and how many there were.
struct CaseMatch {
    const char* Name;
    char Found[FolderNameCapacity];
    int Count;
};

void MatchEntry(const char* entry, void* context) {
    CaseMatch& match = *static_cast<CaseMatch*>(context);
    if (!SameIgnoringCase(entry, match.Name)) return;
    if (match.Count == 0 && std::strlen(entry) < sizeof match.Found) std::strcpy(match.Found, entry);
    ++match.Count;
}

} // namespace

int FolderOpenFlags() {
    return O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

bool IsPlainName(const char* name) {
    return name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

int OpenInFolderPortably(const char* name, int& descriptor) {
    // Two buffers, so that each link is read while the name of the one before is still whole.
    char targets[2][FolderNameCapacity];
    const char* current = name;
    for (int hop = 0;; ++hop) {
        const int result = openat(AT_FDCWD, current, FolderOpenFlags() | O_NOFOLLOW);
        if (result >= 0) {
            descriptor = result;
            return 0;
        }
        const int error = errno;
        if (error == ENOENT) return error;
        // O_NOFOLLOW refuses every link; one that names another entry of this directory is
        // followed by hand, and that entry is opened the same way.
        struct stat info {};
        if (fstatat(AT_FDCWD, current, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
            return error;
        char* target = targets[hop % 2];
        const ssize_t length = readlinkat(AT_FDCWD, current, target, FolderNameCapacity);
        if (length <= 0 || length >= static_cast<ssize_t>(FolderNameCapacity)) return error;
        target[length] = '\0';
        if (!IsPlainName(target) || hop == MaxLinkHops) return error;
        current = target;
    }
}

int StoreOpen(const char* name, int& handle, std::int32_t& size) {
    if (!IsPlainName(name)) return ENOENT;
    const int error = OpenRegular(name, handle, size);
    if (error != ENOENT) return error;
    CaseMatch match{name, {}, 0};
    if (!VisitFolder(MatchEntry, &match) || match.Count != 1) return ENOENT;
    return OpenRegular(match.Found, handle, size);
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
