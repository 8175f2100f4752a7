/*
 * Loads DLLs by a full path built from the system folder, so that the loader's search order never
 * comes into play; the finer tick request finds its function through the same path.
 */
#include "backends/win32/win32_system.h"

#include <cwchar>
#include <iterator>

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH + 32];
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    // The 2 is the backslash and the closing zero. A folder of 19 characters leaves 273 of the 292
    // places, so a name may have 271.
    if (folder == 0 || folder >= MAX_PATH || std::wcslen(name) + 2 > std::size(path) - folder) return nullptr;
    path[folder] = L'\\';
    std::wcscpy(path + folder + 1, name);
    return LoadLibraryW(path);
}

bool AskForFinerTick() {
    using TimeBeginPeriodCall = UINT(WINAPI*)(UINT);
    const HMODULE library = LoadSystemLibrary(L"winmm.dll");
    if (library == nullptr) return false;
    const auto timeBeginPeriod = reinterpret_cast<TimeBeginPeriodCall>(
        reinterpret_cast<void*>(GetProcAddress(library, "timeBeginPeriod")));
    // TIMERR_NOERROR; the library stays loaded, as the period lasts while it is.
    return timeBeginPeriod != nullptr && timeBeginPeriod(1) == 0;
}
