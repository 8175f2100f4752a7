// A recording's file on Windows: the name comes as UTF-8 and the system takes UTF-16.
#include "platform/recording_file.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Counted in UTF-16 units with the terminator included. A path that needs more makes the
// conversion in Wide fail.
constexpr std::size_t PathCapacity = 32768;

// Length -1 converts up to and including the terminator, so the count is one more than the text:
// "a.rec" gives 6 units and 5 are kept. A failed conversion gives 0 units and so an empty path.
std::wstring Wide(const char* path) {
    std::wstring wide(PathCapacity, L'\0');
    const int units = MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(units > 0 ? static_cast<std::size_t>(units - 1) : 0);
    return wide;
}

// The words for unlisted errors share one static buffer, so such a reason holds only until the
// next unlisted error; the others are literals and stay valid.
const char* SystemReason(DWORD error) {
    static char text[160];
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "No such file or directory";
    case ERROR_PATH_NOT_FOUND:
        return "its folder does not exist";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    default:
        std::snprintf(text, sizeof text, "system error %lu", static_cast<unsigned long>(error));
        return text;
    }
}

// A root keeps its separator: "C:\a.rec" gives "C:\", since "C:" alone would mean that drive's
// current directory, and "\a.rec" gives "\". Elsewhere the separator goes: "runs\a.rec" gives
// "runs". A bare name gives ".".
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

} // namespace

// A file over the limit is told by tooLarge alone, with why left untouched, so the caller must
// look at tooLarge before it uses why. After a failure part way, bytes may hold the chunks read so
// far.
bool ReadWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes, bool& tooLarge,
                   const char*& why) {
    tooLarge = false;
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Saved before the attributes are asked for, since that call may set an error of its own.
        // A folder fails to open here as access denied, so its attributes are what tell it apart.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        why = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? "it is a folder"
                  : SystemReason(error);
        return false;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        why = "it is not a plain file";
        CloseHandle(file);
        return false;
    }
    bytes.clear();
    std::uint8_t chunk[16384];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &count, nullptr)) {
            why = SystemReason(GetLastError());
            CloseHandle(file);
            return false;
        }
        // A read that succeeds with no bytes marks the end of a disk file.
        if (count == 0) break;
        // Tested before the chunk is added, so bytes never grows past the limit: with a limit of
        // 20000, a first chunk of 16384 fits and a second full one, making 32768, is refused.
        if (bytes.size() + count > limit) {
            tooLarge = true;
            CloseHandle(file);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    CloseHandle(file);
    return true;
}

namespace {

// What stands at a path, the path itself and not where a link leads. False when nothing does
// (or it cannot be looked at); kind says why it is no plain file, nullptr for a plain file.
bool LookAt(const std::wstring& path, FileStamp& stamp, const char*& kind) {
    kind = nullptr;
    // Access 0 asks for the attributes only, without reading or writing the data. Backup semantics
    // are needed to open a folder at all, and the reparse flag opens a link itself.
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    // The names of devices (NUL, CON, COM1, ...) open as character devices in any folder.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        kind = "it is a device, not a plain file";
    } else if (GetFileInformationByHandle(handle, &info)) {
        // The folder test comes first, so a junction, which is both a folder and a reparse point,
        // is called a folder.
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            kind = "it is a folder";
        else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            kind = "it is a symbolic link; name the file it leads to";
        else if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            kind = "it is read-only";
        stamp.Exists = true;
        stamp.Device = info.dwVolumeSerialNumber;
        // The two halves make one 64-bit number: high 1 and low 2 give 0x100000002.
        stamp.Identity = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
        stamp.ModifiedNs =
            static_cast<std::int64_t>(std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                                      info.ftLastWriteTime.dwLowDateTime) *
            100;
        stamp.Size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    }
    CloseHandle(handle);
    return true;
}

// Being in the target's own folder keeps the final move within one volume. The process number
// stays the same for the whole run, so CanWriteFile tries the very name that WriteFileReplacing
// uses later.
std::wstring TemporaryBeside(const std::wstring& target) {
    // The process's number in decimal, written out here: the library's wide formatting would bring
    // a whole wide printf into the exe for it.
    wchar_t digits[12];
    // Digits are filled in from the end backwards: process 4096 turns "a.rec" into
    // "a.rec.4096.tmp". The first test lets the loop run once even for 0, and a DWORD has at most
    // 10 digits, so 12 places suffice.
    wchar_t* first = std::end(digits);
    for (DWORD id = GetCurrentProcessId(); first == std::end(digits) || id != 0; id /= 10)
        *--first = static_cast<wchar_t>(L'0' + id % 10);
    return target + L"." + std::wstring(first, std::end(digits)) + L".tmp";
}

} // namespace

FileStamp StampOf(const char* path) {
    FileStamp stamp;
    const char* kind = nullptr;
    // The result and kind are ignored: when nothing can be opened there the stamp keeps its
    // defaults, and a folder or a link is stamped like a file.
    LookAt(Wide(path), stamp, kind);
    return stamp;
}

bool CanWriteFile(const char* path, FileStamp& stamp, const char*& why) {
    stamp = FileStamp{};
    if (path[0] == '\0') {
        why = "no file name";
        return false;
    }
    const std::wstring wide = Wide(path);
    const char last = path[std::strlen(path) - 1];
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (last == '/' || last == '\\') {
        why = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? "it is a folder"
                  : "a name ending in '/' names a folder, not a file";
        return false;
    }
    // Kept apart from the caller's stamp, which is filled in only once every check has passed.
    FileStamp found;
    const char* kind = nullptr;
    // A false answer is no refusal: a file that does not exist yet may still be created.
    if (LookAt(wide, found, kind) && kind != nullptr) {
        why = kind;
        return false;
    }
    const DWORD folder = GetFileAttributesW(FolderOf(wide).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES) {
        why = "its folder does not exist";
        return false;
    }
    if (!(folder & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "its folder is a file, not a folder";
        return false;
    }
    // The temporary file is made once now, and goes when closed: a folder that takes no new
    // files, or a name too long for it, is told before the game rather than after it.
    const HANDLE trial = CreateFileW(TemporaryBeside(wide).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (trial == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Access denied here concerns the new name beside the target, so the folder is blamed and
        // not the file.
        why = error == ERROR_ACCESS_DENIED ? "its folder takes no new files" : SystemReason(error);
        return false;
    }
    CloseHandle(trial);
    stamp = found;
    return true;
}

// The bytes go to a temporary file first and take the target's name only when complete, so a
// failed write leaves an earlier recording as it was.
bool WriteFileReplacing(const char* path, const std::vector<std::uint8_t>& bytes, const char*& why) {
    const std::wstring target = Wide(path);
    // Something else may have been put there during the game: only a plain file is replaced.
    FileStamp found;
    const char* kind = nullptr;
    if (LookAt(target, found, kind) && kind != nullptr) {
        why = kind;
        return false;
    }
    const std::wstring temporary = TemporaryBeside(target);
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = SystemReason(GetLastError());
        return false;
    }
    DWORD written = 0;
    // Flushed before the move, so that the target's name is not given to data still waiting in the
    // system's cache.
    const bool wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size() && FlushFileBuffers(file);
    // Read before CloseHandle, which could replace it. The handle shares nothing, so it must be
    // closed before the file can be moved.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!wrote ||
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // A failed write skips the move and reports the saved error; a failed move reports its
        // own, read before DeleteFileW can change it.
        why = SystemReason(wrote ? GetLastError() : error);
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}
