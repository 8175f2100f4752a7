#include "backends/win32/win32_program.h"

#include "backends/backend.h"
#include "backends/common/data_folder.h"
#include "backends/win32/win32_text.h"
#include "platform/files.h"

#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The command line is short; what does not fit is cut, as a console's line would be.
constexpr int MaxArguments = 32;
constexpr std::size_t ArgumentBytes = 4096;
char ArgumentText[ArgumentBytes];
const char* ArgumentPointers[MaxArguments + 1];
ProgramArguments Arguments;

} // namespace

const ProgramArguments& ReadProgramArguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::size_t used = 0;
    Arguments.Count = 0;
    for (int i = 0; wide != nullptr && i < count && i < MaxArguments; ++i) {
        const std::size_t room = ArgumentBytes - used;
        const int bytes = WideToUtf8(wide[i], ArgumentText + used, room);
        ArgumentPointers[Arguments.Count++] = ArgumentText + used;
        used += static_cast<std::size_t>(bytes) + 1;
        if (used >= ArgumentBytes) break;
    }
    if (wide != nullptr) LocalFree(wide);
    if (Arguments.Count == 0) {
        ArgumentText[0] = '\0';
        ArgumentPointers[Arguments.Count++] = ArgumentText;
    }
    ArgumentPointers[Arguments.Count] = nullptr;
    Arguments.Values = ArgumentPointers;
    return Arguments;
}

void UseProgramFolderWhenMissing() {
    // The full paths, however long: the folder may lie deep in a synced Desktop. Both are named
    // in the diagnostics, in UTF-8 as the streams carry it.
    static wchar_t path[32768], current[32768];
    static char folder[3 * std::size(path)], started[3 * std::size(current)];
    const DWORD currentLength = GetCurrentDirectoryW(std::size(current), current);
    if (currentLength == 0 || currentLength >= std::size(current)) current[0] = L'\0';
    WideToUtf8(current[0] != L'\0' ? current : L"(unknown)", started, sizeof started);
    FileNameCurrentFolder(started);
    if (PaletteInCurrentDirectory()) return;
    const DWORD length = GetModuleFileNameW(nullptr, path, std::size(path));
    if (length == 0 || length >= std::size(path)) return;
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (slash == nullptr) return;
    *slash = L'\0';
    // Started in the exe's own folder, as from Explorer, there is nowhere else to look.
    if (CompareStringOrdinal(path, -1, current, -1, TRUE) == CSTR_EQUAL) return;
    WideToUtf8(path, folder, sizeof folder);
    constexpr char Kind[] = "the folder of ufo.exe";
    if (!SetCurrentDirectoryW(path)) {
        FileUseDataFolder(folder, static_cast<int>(GetLastError()), Kind, started);
        return;
    }
    FileUseDataFolder(folder, 0, Kind, started);
}
