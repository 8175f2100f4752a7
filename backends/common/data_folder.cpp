#include "data_folder.h"

#include "backends/backend.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// What cannot be done is said through the backend, which knows where its diagnostics go.
void Diagnose(const char* what, const char* why) {
    char line[4200];
    std::snprintf(line, sizeof line, "ufo: %s: %s\n", what, why);
    BackendWriteDiagnostic(line);
}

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
    if (PaletteInCurrentDirectory()) return false;
    if (chdir(folder) != 0) {
        Diagnose(folder, std::strerror(errno));
        return false;
    }
    return true;
}

void UseInstalledDataFolder() {
#ifdef UFO_DATA_FROM_PROGRAM
    // The program's own path, with its name replaced by the data folder relative to it, so that
    // an installation works wherever its prefix was put.
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    const std::size_t relative = std::strlen(UFO_DATA_FROM_PROGRAM);
    if (length <= 0 || static_cast<std::size_t>(length) + relative + 2 > sizeof path) {
        BackendWriteDiagnostic("ufo: cannot tell where the program is installed\n");
        return;
    }
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return;
    std::memcpy(slash + 1, UFO_DATA_FROM_PROGRAM, relative + 1);
    UseDataFolderWhenMissing(path);
#endif
}
