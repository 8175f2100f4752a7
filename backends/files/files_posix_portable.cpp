// The portable POSIX path, for systems without Linux's calls (the browser's file system, the
// BSDs, macOS) and for testing that path on Linux.
#include "files_posix.h"

#include <dirent.h>

int OpenInFolder(const char* name, int& descriptor) {
    return OpenInFolderPortably(name, descriptor);
}

bool VisitFolder(void (*visit)(const char* entry, void* context), void* context) {
    DIR* directory = opendir(".");
    if (directory == nullptr) return false;
    while (const dirent* entry = readdir(directory))
        visit(entry->d_name, context);
    closedir(directory);
    return true;
}
