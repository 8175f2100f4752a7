// The exe carries the craft's icon at every size Explorer, the taskbar and Alt+Tab ask for, each
// one an icon Windows can draw.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

#pragma pack(push, 2)
// Mirrors an entry of the icon group resource, 14 bytes long. The packing of 2 matters: with
// default alignment the DWORD would round the entry up to 16 bytes, and every entry after the
// first would be read from the wrong place.
struct GroupEntry {
    BYTE Width, Height, Colors, Reserved;
    WORD Planes, BitCount;
    DWORD Bytes;
    WORD Id;
};
struct GroupHeader {
    WORD Reserved, Type, Count;
    // Declared with one element, but the resource holds Count of them one after another.
    GroupEntry Entries[1];
};
#pragma pack(pop)

// Widens the path byte by byte, which fits ASCII paths. /build/ufo.exe becomes Z:/build/ufo.exe,
// as Wine shows the root folder as drive Z.
std::wstring ExePath() {
    std::string path = UFO_EXE_PATH;
    if (!path.empty() && path[0] == '/') path = "Z:" + path; // the build's path, seen from Wine
    return std::wstring(path.begin(), path.end());
}

TEST(ExeIcon, TheCraftsIconAtEverySize) {
    // Mapped as data: its resources can be read, but none of its code runs.
    const HMODULE exe =
        LoadLibraryExW(ExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << GetLastError();
    // The group with the lowest number is the one Explorer shows.
    const HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
    ASSERT_NE(group, nullptr);
    // The pointer leads into the mapped exe, so it needs no freeing and ends with FreeLibrary.
    const auto* header = static_cast<const GroupHeader*>(LockResource(LoadResource(exe, group)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Type, 1);
    std::set<int> sizes;
    for (int i = 0; i < header->Count; ++i) {
        const GroupEntry& entry = header->Entries[i];
        // The width is a single byte, which cannot hold 256; the format writes 0 for it.
        const int size = entry.Width == 0 ? 256 : entry.Width;
        EXPECT_EQ(entry.Width, entry.Height);
        EXPECT_EQ(entry.BitCount, 32) << size;
        sizes.insert(size);
        const HRSRC image =
            FindResourceW(exe, MAKEINTRESOURCEW(entry.Id), reinterpret_cast<LPCWSTR>(RT_ICON));
        ASSERT_NE(image, nullptr) << size;
        ASSERT_EQ(SizeofResource(exe, image), entry.Bytes) << size;
        auto* bits = static_cast<BYTE*>(LockResource(LoadResource(exe, image)));
        const HICON icon =
            CreateIconFromResourceEx(bits, entry.Bytes, TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << "the icon of " << size << " px cannot be drawn";
        // Drawn on black, the craft shows: some pixel is lit, the corners are see-through.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen's context, since a new memory context holds a monochrome bitmap and
        // would give a canvas without colours.
        HBITMAP canvas = CreateCompatibleBitmap(screen, size, size);
        const HGDIOBJ old = SelectObject(dc, canvas);
        RECT all{0, 0, size, size};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
        int lit = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                lit += (GetPixel(dc, x, y) & 0xFFFFFF) != 0;
        // At 16 px this is 256 / 20 = 12, so at least 13 pixels must be lit.
        EXPECT_GT(lit, size * size / 20) << size;
        EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0u) << size;
        // The canvas must leave the context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        DestroyIcon(icon);
    }
    // A set ignores order and repeats, so the group may list its sizes in any order.
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
    FreeLibrary(exe);
}

} // namespace
