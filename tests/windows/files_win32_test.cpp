// What the Windows files add to the common rules: Windows' own ways of naming something other
// than a file of the current folder.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder as the current one, because StoreOpen takes names relative to it.
// The process id in its name keeps test processes running side by side apart.
class Win32FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ufo-win32-files-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder / "adir");
        fs::create_directories(folder / "sub");
        // These seven bytes are what the size and the reads below count on.
        Write(folder / "Ufo.pal", "palette");
        Write(folder / "sub" / "inner.bmp", "inner");
        previous = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        // Leaving comes first: Windows does not remove a folder that is a process's current one.
        fs::current_path(previous);
        // With an error code, a failed clean-up does not throw.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static void Write(const fs::path& path, const char* text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test opens it.
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path folder;
    fs::path previous;
};

// The file in sub and the absolute path both exist, so their error 2 comes from the form of the
// name and not from a missing file.
TEST_F(Win32FilesTest, OnlyPlainNamesOfTheCurrentFolderAreOpened) {
    // Kept in a variable because the table holds a pointer into it.
    const std::string absolute = (folder / "Ufo.pal").string();
    const struct {
        const char* Name;
        int Error;
    } cases[] = {
        {"UFO.PAL", 0}, // the file system ignores case
        {"ufo.pal", 0},
        {"sub\\inner.bmp", 2},
        {"sub/inner.bmp", 2},
        {"..\\Ufo.pal", 2},
        {absolute.c_str(), 2},
        {"C:Ufo.pal", 2},
        {"Ufo.pal:stream", 2},
        {"*.pal", 2},
        {"Ufo.pa?", 2},
        {"CON", 2},
        {"nul", 2},
        {"NUL.bmp", 2},
        {"com1", 2},
        {"LPT9.pal", 2},
        {"conout$", 2},
        {"missing.bmp", 2},
        {"adir", 5}, // a folder: access denied, as DOS said
    };
    for (const auto& c : cases) {
        int handle = -1;
        std::int32_t size = 0;
        const int error = StoreOpen(c.Name, handle, size);
        EXPECT_EQ(error, c.Error) << c.Name;
        if (error == 0) {
            EXPECT_EQ(size, 7) << c.Name;
            EXPECT_EQ(StoreClose(handle), 0);
        }
    }
}

// A read across the end is no error but a short count: from position 3 of 7 bytes, 16 asked for
// give 4, and position 100 gives 0.
TEST_F(Win32FilesTest, ReadsAtPositionsAndPastTheEnd) {
    int handle = -1;
    std::int32_t size = 0;
    ASSERT_EQ(StoreOpen("Ufo.pal", handle, size), 0);
    std::uint8_t bytes[16] = {};
    int got = -1;
    EXPECT_EQ(StoreReadAt(handle, 3, bytes, 16, got), 0);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "ette");
    EXPECT_EQ(StoreReadAt(handle, 100, bytes, 16, got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(StoreClose(handle), 0);
    EXPECT_NE(StoreClose(handle), 0); // closed twice is an error, never a crash
}

TEST_F(Win32FilesTest, ErrorTextsAreReadable) {
    EXPECT_STREQ(StoreErrorText(2), "no such file in the current directory");
    const std::string denied = StoreErrorText(5);
    EXPECT_FALSE(denied.empty());
    // Windows ends its own message texts with a line break; this one must come without it.
    EXPECT_NE(denied.back(), '\n');
}

} // namespace
