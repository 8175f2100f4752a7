// A recording's file on POSIX systems.
#include "platform/recording_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Cuts the path at its last slash: "a/b.rec" gives "a" and "b.rec" gives ".". For "/b.rec" the
// slash itself is kept, since cutting there would leave an empty name.
std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return ".";
    if (slash == path) return "/";
    return std::string(path, static_cast<std::size_t>(slash - path));
}

// Why what stands there is no file to read or replace; nullptr for a plain file.
const char* NotPlain(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return nullptr;
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link; name the file it leads to";
    if (S_ISFIFO(status.st_mode)) return "it is a named pipe, not a plain file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "it is a device, not a plain file";
    if (S_ISSOCK(status.st_mode)) return "it is a socket, not a plain file";
    return "it is not a plain file";
}

FileStamp StampFrom(const struct stat& status) {
    FileStamp stamp;
    stamp.Exists = true;
    stamp.Device = static_cast<std::uint64_t>(status.st_dev);
    stamp.Identity = static_cast<std::uint64_t>(status.st_ino);
    stamp.ModifiedNs = std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
    stamp.Size = static_cast<std::uint64_t>(status.st_size);
    return stamp;
}

std::string TemporaryBeside(const char* path) {
    return std::string(path) + ".XXXXXX";
}

} // namespace

bool ReadWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes, bool& tooLarge,
                   const char*& why) {
    tooLarge = false;
    // Looked at before it is opened: opening a named pipe waits for a writer, and a device's
    // open may do something of its own.
    struct stat status {};
    if (stat(path, &status) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if ((why = NotPlain(status)) != nullptr) return false;
    // Not blocking either, should a pipe be put there meanwhile; fstat then tells.
    const int handle = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (handle < 0) {
        why = std::strerror(errno);
        return false;
    }
    if (fstat(handle, &status) != 0 || (why = NotPlain(status)) != nullptr) {
        if (why == nullptr) why = std::strerror(errno);
        close(handle);
        return false;
    }
    if (static_cast<std::uint64_t>(status.st_size) > limit) {
        tooLarge = true;
        close(handle);
        return false;
    }
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    // The file may still grow while it is read: the limit holds for what is read, too.
    std::uint8_t chunk[16384];
    for (;;) {
        const ssize_t count = read(handle, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            why = std::strerror(errno);
            close(handle);
            return false;
        }
        if (count == 0) break;
        if (bytes.size() + static_cast<std::size_t>(count) > limit) {
            tooLarge = true;
            close(handle);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    close(handle);
    return true;
}

FileStamp StampOf(const char* path) {
    struct stat status {};
    if (lstat(path, &status) != 0) return FileStamp{};
    return StampFrom(status);
}

bool CanWriteFile(const char* path, FileStamp& stamp, const char*& why) {
    stamp = FileStamp{};
    if (path[0] == '\0') {
        why = "no file name";
        return false;
    }
    struct stat target {};
    const bool exists = lstat(path, &target) == 0;
    if (path[std::strlen(path) - 1] == '/') {
        why = exists && S_ISDIR(target.st_mode) ? "it is a folder"
                                                : "a name ending in '/' names a folder, not a file";
        return false;
    }
    // A link is not written through: the file it leads to may be anyone's, anywhere.
    if (exists && (why = NotPlain(target)) != nullptr) return false;
    const std::string folder = FolderOf(path);
    struct stat home {};
    if (stat(folder.c_str(), &home) != 0) {
        why = errno == ENOENT    ? "its folder does not exist"
              : errno == ENOTDIR ? "a part of its folder is a file, not a folder"
                                 : std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(home.st_mode)) {
        why = "its folder is a file, not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        why = errno == EROFS ? "its folder is on a read-only file system" : "its folder takes no new files";
        return false;
    }
    // In a folder such as /tmp only a file's owner, the folder's owner or root may replace it.
    const uid_t user = geteuid();
    if (exists && (home.st_mode & S_ISVTX) != 0 && user != 0 && target.st_uid != user &&
        home.st_uid != user) {
        why = "it belongs to another user, in a folder where only its owner may replace it";
        return false;
    }
    // The temporary name is made once now: a name too long for it, or a folder that is full of
    // files, is told before the game rather than after it.
    std::string temporary = TemporaryBeside(path);
    const int handle = mkstemp(temporary.data());
    if (handle < 0) {
        why = std::strerror(errno);
        return false;
    }
    close(handle);
    unlink(temporary.c_str());
    if (exists) stamp = StampFrom(target);
    return true;
}

bool WriteFileReplacing(const char* path, const std::vector<std::uint8_t>& bytes, const char*& why) {
    // Something else may have been put there during the game: only a plain file is replaced.
    struct stat target {};
    if (lstat(path, &target) == 0 && (why = NotPlain(target)) != nullptr) return false;
    std::string temporary = TemporaryBeside(path);
    const int handle = mkstemp(temporary.data());
    if (handle < 0) {
        why = std::strerror(errno);
        return false;
    }
    // mkstemp makes it for its owner alone; a recording is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(handle, 0666 & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(handle, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            why = std::strerror(count < 0 ? errno : ENOSPC);
            close(handle);
            unlink(temporary.c_str());
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    if (fsync(handle) != 0 && errno != EINVAL) {
        why = std::strerror(errno);
        close(handle);
        unlink(temporary.c_str());
        return false;
    }
    if (close(handle) != 0 || rename(temporary.c_str(), path) != 0) {
        why = std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
