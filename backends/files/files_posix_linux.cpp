// Linux's own calls: the kernel keeps a look-up beneath the current directory, and the directory
// is read into a fixed buffer.
#include "files_posix.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

int OpenInFolder(const char* name, int& descriptor) {
    // Kernels before 5.6 lack openat2; the portable path does the same job there.
    static bool kernelConfines = true;
    if (kernelConfines) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(FolderOpenFlags());
        how.resolve = RESOLVE_BENEATH;
        long result = 0;
        // A rename elsewhere in the directory during the look-up makes the kernel ask again.
        for (int attempt = 0; attempt < 16; ++attempt) {
            result = syscall(SYS_openat2, AT_FDCWD, name, &how, sizeof how);
            if (result >= 0 || errno != EAGAIN) break;
        }
        if (result >= 0) {
            descriptor = static_cast<int>(result);
            return 0;
        }
        const int error = errno;
        if (error == EXDEV) {
            // The kernel refuses every absolute link, even one into this directory: the portable
            // path tells them apart, and the number stays the kernel's.
            if (OpenInFolderPortably(name, descriptor) == 0) return 0;
            RefuseBecause(error, "a link leading out of the current directory");
        }
        if (error != ENOSYS) return error;
        kernelConfines = false;
    }
    return OpenInFolderPortably(name, descriptor);
}

bool VisitFolder(void (*visit)(const char* entry, void* context), void* context) {
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    alignas(8) static char entries[16384];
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
            visit(entry->Name, context);
            at += entry->Length;
        }
    }
    close(directory);
    return true;
}
