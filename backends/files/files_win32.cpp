// The operating system's files on Windows, confined to the current directory. The file system
// itself ignores letter case, as the one the game was made for did, and its error numbers for the
// common failures are DOS's own (2 file not found, 5 access denied), which the game reports.
#include "backends/files/files_win32.h"

#include "backends/win32/win32_text.h"
#include "platform/files.h"
#include "platform/text.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The game opens a file or two at a time; a few more slots leave room for tests.
constexpr int MaxOpenFiles = 16;
HANDLE OpenFiles[MaxOpenFiles];
// Where each file's own pointer stands, so that a read where the last one ended moves nothing.
std::int64_t FilePointers[MaxOpenFiles];

bool SameLetters(const char* a, std::size_t length, const char* upper) {
    if (std::strlen(upper) != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char ch = a[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        if (ch != upper[i]) return false;
    }
    return true;
}

// CON, NUL, COM1 and the like name devices in every folder, whatever extension follows.
bool IsDeviceName(const char* name) {
    std::size_t length = 0;
    while (name[length] != '\0' && name[length] != '.')
        ++length;
    while (length > 0 && name[length - 1] == ' ')
        --length;
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (SameLetters(name, length, device)) return true;
    if (length == 4 && (SameLetters(name, 3, "COM") || SameLetters(name, 3, "LPT")) && name[3] >= '0' &&
        name[3] <= '9')
        return true;
    return false;
}

// Only a plain name of the current directory: no drive, no folder, no pattern, no device.
bool IsPlainName(const char* name) {
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* at = name; *at != '\0'; ++at) {
        const auto ch = static_cast<unsigned char>(*at);
        if (ch < 0x20 || std::strchr("/\\:*?\"<>|", ch) != nullptr) return false;
    }
    return !IsDeviceName(name);
}

// The game's names are code page 437 bytes.
void ToWide(const char* name, wchar_t* wide, std::size_t capacity) {
    std::size_t count = 0;
    for (; name[count] != '\0' && count + 1 < capacity; ++count)
        wide[count] = Cp437ToWide(name[count]);
    wide[count] = L'\0';
}

// Both handles lead to the same file of the same volume.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace

int StoreOpen(const char* name, int& handle, std::int32_t& size) {
    if (!IsPlainName(name)) return ERROR_FILE_NOT_FOUND;
    int slot = 0;
    while (slot < MaxOpenFiles && OpenFiles[slot] != nullptr)
        ++slot;
    if (slot == MaxOpenFiles) return ERROR_TOO_MANY_OPEN_FILES;

    wchar_t wide[Text::Capacity + 1];
    ToWide(name, wide, sizeof wide / sizeof wide[0]);
    // A link is opened as itself, never followed: it could lead out of the folder.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file = CreateFileW(wide, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    // The attributes and the size alone: the full information asks the volume too, which
    // costs a hundred times more under Wine, and the game opens three files every frame.
    FILE_ATTRIBUTE_TAG_INFO kind{};
    if (GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(file, FileAttributeTagInfo, &kind, sizeof kind) ||
        !OpensAsGameFile(kind.FileAttributes, kind.ReparseTag)) {
        CloseHandle(file);
        return ERROR_ACCESS_DENIED;
    }
    if ((kind.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A file kept elsewhere (a cloud placeholder, say) gives its data only when opened the
        // usual way, which lets its keeper fetch it. The name is looked at once more in between:
        // whatever it leads to now must be the file looked at.
        const HANDLE data =
            CreateFileW(wide, GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        const bool same = data != INVALID_HANDLE_VALUE && SameFile(file, data);
        CloseHandle(file);
        if (data == INVALID_HANDLE_VALUE) return static_cast<int>(error);
        if (!same) {
            CloseHandle(data);
            return ERROR_ACCESS_DENIED;
        }
        file = data;
    }
    LARGE_INTEGER bytes{};
    if (!GetFileSizeEx(file, &bytes)) {
        CloseHandle(file);
        return ERROR_ACCESS_DENIED;
    }
    size = StoreSize(bytes.QuadPart);
    OpenFiles[slot] = file;
    FilePointers[slot] = 0;
    handle = slot;
    return 0;
}

int StoreReadAt(int handle, std::int32_t position, std::uint8_t* bytes, int count, int& got) {
    if (handle < 0 || handle >= MaxOpenFiles || OpenFiles[handle] == nullptr) return ERROR_INVALID_HANDLE;
    // The file's pointer rather than a read at an offset: an offset's read is an overlapped one,
    // whose end is also posted for a completion port, a further call into Wine's server each time.
    if (position != FilePointers[handle]) {
        LARGE_INTEGER at{};
        at.QuadPart = position;
        if (!SetFilePointerEx(OpenFiles[handle], at, nullptr, FILE_BEGIN))
            return static_cast<int>(GetLastError());
        FilePointers[handle] = position;
    }
    DWORD read = 0;
    if (!ReadFile(OpenFiles[handle], bytes, static_cast<DWORD>(count), &read, nullptr)) {
        const DWORD error = GetLastError();
        // Where the pointer stands now is not known: the next read sets it again.
        FilePointers[handle] = -1;
        return static_cast<int>(error);
    }
    FilePointers[handle] = std::int64_t{position} + read;
    got = static_cast<int>(read);
    return 0;
}

int StoreClose(int handle) {
    if (handle < 0 || handle >= MaxOpenFiles || OpenFiles[handle] == nullptr) return ERROR_INVALID_HANDLE;
    const BOOL closed = CloseHandle(OpenFiles[handle]);
    OpenFiles[handle] = nullptr;
    return closed ? 0 : static_cast<int>(GetLastError());
}

const char* StoreErrorText(int error) {
    if (error == ERROR_FILE_NOT_FOUND) return NoSuchFileText;
    static char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
                                        text, sizeof text, nullptr);
    if (length == 0) {
        std::snprintf(text, sizeof text, "system error %d", error);
        return text;
    }
    // The system's messages end in a full stop and a line break; the diagnostic adds its own.
    std::size_t end = length;
    while (end > 0 &&
           (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == '.' || text[end - 1] == ' '))
        --end;
    text[end] = '\0';
    return text;
}
