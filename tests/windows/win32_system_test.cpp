#include "backends/win32/win32_system.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH * 2);
    return std::wstring(path, length);
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The system's DLLs come from its folder: WINMM, which is not one of the known DLLs that the
// system always takes from there, and XInput's.
TEST(Win32System, ASystemLibraryIsTheOneInTheSystemFolder) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    for (const wchar_t* name : {L"winmm.dll", L"xinput1_3.dll"}) {
        const HMODULE library = LoadSystemLibrary(name);
        ASSERT_NE(library, nullptr) << "no " << std::string(name, name + std::wcslen(name));
        EXPECT_EQ(Lower(ModulePath(library)), Lower(std::wstring(folder, length) + L"\\" + name));
    }
    EXPECT_EQ(LoadSystemLibrary(L"no-such-library.dll"), nullptr);
}

TEST(Win32System, TheFinerTickIsGranted) {
    EXPECT_TRUE(AskForFinerTick());
}

} // namespace
