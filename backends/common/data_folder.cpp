#include "data_folder.h"

#include "backends/backend.h"
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Kept out of the stack: a file record holds its read buffer.
GameFile Probe;

} // namespace

bool PaletteInCurrentDirectory() {
    const int error = FileOpen(Probe, MakeText("Ufo.pal"));
    if (error == 0) FileClose(Probe);
    // ENOENT is 2 on Windows too, the system's own number for a missing file.
    return error != ENOENT;
}

bool UseDataFolderWhenMissing(const char* folder) {
    // Named in the diagnostics, as the player may not know where the game was started.
    static char current[4096];
    if (getcwd(current, sizeof current) == nullptr) std::strcpy(current, "(unknown)");
    if (PaletteInCurrentDirectory()) {
        FileNameCurrentFolder(current);
        return false;
    }
    if (chdir(folder) != 0) {
        FileUseDataFolder(folder, errno, "the game's data folder", current);
        return false;
    }
    FileUseDataFolder(folder, 0, "the game's data folder", current);
    return true;
}

bool DataFolderBeside(const char* program, const char* relative, char* folder, std::size_t capacity) {
    if (capacity == 0) return false;
    std::size_t length = 0;
    if (relative[0] != '/') {
        const char* slash = std::strrchr(program, '/');
        length = slash == nullptr ? 0 : static_cast<std::size_t>(slash - program);
        if (length + 1 > capacity) return false;
        std::memcpy(folder, program, length);
    }
    folder[length] = '\0';
    for (const char* part = relative; *part != '\0';) {
        const char* end = std::strchr(part, '/');
        const std::size_t size = end == nullptr ? std::strlen(part) : static_cast<std::size_t>(end - part);
        if (size == 2 && part[0] == '.' && part[1] == '.') {
            char* up = std::strrchr(folder, '/');
            length = up == nullptr ? 0 : static_cast<std::size_t>(up - folder);
            folder[length] = '\0';
        } else if (size != 0 && !(size == 1 && part[0] == '.')) {
            if (length + 1 + size + 1 > capacity) return false;
            folder[length++] = '/';
            std::memcpy(folder + length, part, size);
            length += size;
            folder[length] = '\0';
        }
        part += end == nullptr ? size : size + 1;
    }
    if (length == 0) {
        if (capacity < 2) return false;
        std::strcpy(folder, "/");
    }
    return true;
}

void UseInstalledDataFolder(const char* relative) {
#ifndef _WIN32
    if (relative == nullptr) return;
    // The program's own path, so that an installation works wherever its prefix was put.
    static char program[4096], folder[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) program[length] = '\0';
    if (length <= 0 || !DataFolderBeside(program, relative, folder, sizeof folder)) {
        BackendWriteDiagnostic("ufo: cannot tell where the program is installed\n");
        return;
    }
    UseDataFolderWhenMissing(folder);
#else
    (void)relative;
#endif
}
