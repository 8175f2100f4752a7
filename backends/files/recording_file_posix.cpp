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

} // namespace

// On false, either tooLarge is set and why is left alone, or why holds the reason, so callers look
// at tooLarge first. A failure in the middle of reading leaves the part read so far in bytes.
bool ReadWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes, bool& tooLarge,
                   const char*& why) {
    tooLarge = false;
    const int handle = open(path, O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat status {};
    // Asked of the open handle and not of the path, so what is checked is the very file that is
    // read.
    if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a plain file";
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
        // A file of exactly limit bytes passes: with a limit of 20000, a first chunk of 16384
        // leaves room for 3616 more, and one byte beyond that is refused.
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

// Only looks and creates nothing. The folder's permissions count, not those of an existing file,
// because WriteFileReplacing puts a new file in its place.
bool CanWriteFile(const char* path, const char*& why) {
    struct stat status {};
    if (path[0] == '\0') {
        why = "no file name";
        return false;
    }
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
        why = "it is a folder";
        return false;
    }
    const std::string folder = FolderOf(path);
    if (stat(folder.c_str(), &status) != 0) {
        why = "its folder does not exist";
        return false;
    }
    if (!S_ISDIR(status.st_mode) || access(folder.c_str(), W_OK | X_OK) != 0) {
        why = "its folder takes no new files";
        return false;
    }
    return true;
}

// Writes a temporary file beside the target and renames it over the target at the end. Being in
// the same folder keeps the rename within one file system, where it swaps the files in one step,
// so a failure before that leaves the old recording whole.
bool WriteFileReplacing(const char* path, const std::vector<std::uint8_t>& bytes, const char*& why) {
    std::string temporary = std::string(path) + ".XXXXXX";
    const int handle = mkstemp(temporary.data());
    if (handle < 0) {
        why = std::strerror(errno);
        return false;
    }
    // mkstemp makes it for its owner alone; a recording is an ordinary file.
    const mode_t mask = umask(0);
    // The mask can only be read by setting another, and it belongs to the whole process, so it is
    // put back at once. A mask of 022 gives the file mode 0644.
    umask(mask);
    fchmod(handle, 0666 & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(handle, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            why = std::strerror(count < 0 ? errno : ENOSPC);
            close(handle);
            unlink(temporary.c_str());
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    // The data must reach the disk before the rename gives it the final name. EINVAL means that
    // this kind of file cannot be synced, which is let pass.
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
