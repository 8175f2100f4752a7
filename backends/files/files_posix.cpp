// The operating system's files, confined to the current directory.
#include "files_posix.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chain of links longer than this is refused, as the kernel refuses one.
constexpr int MaxLinkHops = 8;
// Room for a link's target or a directory's path.
constexpr std::size_t LinkCapacity = 4096;

// The reason of the last refused open, for the diagnostic that follows it at once.
int RefusedError;
const char* RefusedReason;
char ManyMatches[3 * FolderNameCapacity + 96];

// Which entry answered a name asked for regardless of case. The flames are opened in every frame,
// and listing a large directory three times a frame would slow the game down.
struct Answer {
    char Asked[FolderNameCapacity]; // empty: a free slot
    char OnDisk[FolderNameCapacity];
};
constexpr int AnswerCapacity = 32; // the game asks for 22 names
Answer Answers[AnswerCapacity];
int NextReplaced;

Answer* FindAnswer(const char* asked) {
    for (Answer& answer : Answers)
        if (std::strcmp(answer.Asked, asked) == 0) return &answer;
    return nullptr;
}

void Remember(const char* asked, const char* onDisk) {
    Answer* slot = FindAnswer("");
    if (slot == nullptr) {
        slot = &Answers[NextReplaced];
        NextReplaced = (NextReplaced + 1) % AnswerCapacity;
    }
    std::strcpy(slot->Asked, asked);
    std::strcpy(slot->OnDisk, onDisk);
}

// The browser's file system numbers its errors its own way. The game reports the numbers of the
// system it is mostly played on, so that a missing file is error 2 everywhere, as it always was.
struct ErrorNumber {
    int Native;
    int Reported;
};
#ifdef __EMSCRIPTEN__
constexpr ErrorNumber Renumbered[] = {{ENOENT, 2},  {EIO, 5},     {ENXIO, 6},         {EBADF, 9},
                                      {EACCES, 13}, {EXDEV, 18},  {ENOTDIR, 20},      {EISDIR, 21},
                                      {EINVAL, 22}, {EMFILE, 24}, {ENAMETOOLONG, 36}, {ELOOP, 40}};
#else
constexpr ErrorNumber Renumbered[] = {{0, 0}};
#endif

int Reported(int native) {
    for (const ErrorNumber& number : Renumbered)
        if (number.Native == native) return number.Reported;
    return native;
}

int Native(int reported) {
    for (const ErrorNumber& number : Renumbered)
        if (number.Reported == reported) return number.Native;
    return reported;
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

// The name within the current directory that an absolute path names, or nullptr when the path
// leads elsewhere. Some systems give every link's target as an absolute path.
const char* EntryOfCurrentDirectory(const char* path) {
    static char directory[LinkCapacity];
    if (getcwd(directory, sizeof directory) == nullptr) return nullptr;
    std::size_t length = std::strlen(directory);
    if (length == 1) length = 0; // the root: its entries are "/name"
    if (std::strncmp(path, directory, length) != 0 || path[length] != '/') return nullptr;
    return path + length + 1;
}

const char* NotRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a regular file";
    if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

int OpenRegular(const char* name, int& handle, std::int32_t& size) {
    int descriptor = -1;
    if (const int error = OpenInFolder(name, descriptor)) {
        // A socket refuses the open itself, with a number that speaks of devices.
        struct stat info {};
        if (error != ENOENT && RefusedError != error &&
            fstatat(AT_FDCWD, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode) &&
            !S_ISLNK(info.st_mode))
            RefuseBecause(error, NotRegularReason(info.st_mode));
        return error;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        const int error = errno;
        close(descriptor);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        RefuseBecause(error, NotRegularReason(info.st_mode));
        close(descriptor);
        return error;
    }
    handle = descriptor;
    size = StoreSize(info.st_size);
    return 0;
}

// What a look-up regardless of case found: the first two matches and how many there were.
struct CaseMatch {
    const char* Name;
    char Found[2][FolderNameCapacity];
    int Count;
};

void MatchEntry(const char* entry, void* context) {
    CaseMatch& match = *static_cast<CaseMatch*>(context);
    if (!SameIgnoringCase(entry, match.Name)) return;
    if (match.Count < 2 && std::strlen(entry) < FolderNameCapacity)
        std::strcpy(match.Found[match.Count], entry);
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
    static char targets[2][LinkCapacity];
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
        const ssize_t length = readlinkat(AT_FDCWD, current, target, LinkCapacity);
        if (length <= 0) return error;
        const char* next = nullptr;
        if (length < static_cast<ssize_t>(LinkCapacity)) {
            target[length] = '\0';
            next = target[0] == '/' ? EntryOfCurrentDirectory(target) : target;
        }
        if (next == nullptr || !IsPlainName(next)) {
            RefuseBecause(error, "a link leading out of the current directory");
            return error;
        }
        if (hop == MaxLinkHops) return error;
        current = next;
    }
}

void ForgetFolderAnswers() {
    for (Answer& answer : Answers)
        answer.Asked[0] = '\0';
    NextReplaced = 0;
}

void RefuseBecause(int error, const char* reason) {
    RefusedError = error;
    RefusedReason = reason;
}

namespace {

int OpenIgnoringCase(const char* name, int& handle, std::int32_t& size) {
    if (!IsPlainName(name)) return ENOENT;
    const int error = OpenRegular(name, handle, size);
    if (error != ENOENT) return error;
    if (std::strlen(name) >= FolderNameCapacity) return ENOENT; // no entry has such a name
    if (Answer* answer = FindAnswer(name)) {
        if (OpenRegular(answer->OnDisk, handle, size) == 0) return 0;
        // Renamed, removed or changed: the directory tells what answers now.
        answer->Asked[0] = '\0';
        RefusedError = 0;
    }
    ++FileCalls.FolderScans;
    CaseMatch match{name, {}, 0};
    if (!VisitFolder(MatchEntry, &match) || match.Count == 0) return ENOENT;
    if (match.Count > 1) {
        // Which one the game was made with cannot be told, so neither is guessed.
        if (match.Count == 2)
            std::snprintf(ManyMatches, sizeof ManyMatches,
                          "two files match regardless of case (\"%s\" and \"%s\") and neither exactly",
                          match.Found[0], match.Found[1]);
        else
            std::snprintf(ManyMatches, sizeof ManyMatches,
                          "%d files match regardless of case (\"%s\", \"%s\", ...) and none exactly",
                          match.Count, match.Found[0], match.Found[1]);
        RefuseBecause(ENOENT, ManyMatches);
        return ENOENT;
    }
    const int found = OpenRegular(match.Found[0], handle, size);
    if (found == 0) Remember(name, match.Found[0]);
    return found;
}

} // namespace

int StoreOpen(const char* name, int& handle, std::int32_t& size) {
    RefusedError = 0;
    return Reported(OpenIgnoringCase(name, handle, size));
}

int StoreReadAt(int handle, std::int32_t position, std::uint8_t* bytes, int count, int& got) {
    for (;;) {
        const ssize_t result = pread(handle, bytes, static_cast<std::size_t>(count), position);
        if (result >= 0) {
            got = static_cast<int>(result);
            return 0;
        }
        if (errno != EINTR) return Reported(errno);
    }
}

int StoreClose(int handle) {
    return close(handle) == 0 ? 0 : Reported(errno);
}

const char* StoreErrorText(int error) {
    const int native = Native(error);
    if (native == RefusedError && RefusedReason != nullptr) return RefusedReason;
    if (native == ENOENT) return NoSuchFileText;
    return std::strerror(native);
}
