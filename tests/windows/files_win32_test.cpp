// What the Windows files add to the common rules: Windows' own ways of naming something other
// than a file of the current folder; and a recording's file.
#include "platform/files.h"
#include "platform/recording_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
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

// The store moves a file's pointer only when a read starts elsewhere than the last one ended:
// whatever the order of the reads, and in a slot a closed file left, each gives the bytes at its
// own position.
TEST_F(Win32FilesTest, ReadsInAnyOrderGiveTheBytesAtTheirPositions) {
    Write(folder / "digits.bmp", "0123456789abcdef");
    Write(folder / "letters.bmp", "ABCDEFGHIJKLMNOP");
    const struct {
        const char* Name;
        std::int32_t Position;
        int Count;
        const char* Bytes;
    } reads[] = {
        {"digits.bmp", 0, 4, "0123"},  {"digits.bmp", 4, 4, "4567"}, {"digits.bmp", 2, 3, "234"},
        {"digits.bmp", 12, 8, "cdef"}, {"digits.bmp", 16, 4, ""},    {"digits.bmp", 1, 2, "12"},
        {"letters.bmp", 3, 2, "DE"},   {"letters.bmp", 5, 3, "FGH"}, {"letters.bmp", 0, 1, "A"},
        {"letters.bmp", 40, 4, ""},    {"letters.bmp", 15, 1, "P"},
    };
    // Each file opened afresh for each read, as the game opens its pictures every frame, and
    // once held open for all of its reads.
    for (const bool reopen : {true, false}) {
        int handle = -1;
        const char* open = nullptr;
        for (const auto& r : reads) {
            if (reopen || open == nullptr || std::strcmp(open, r.Name) != 0) {
                if (open != nullptr) {
                    ASSERT_EQ(StoreClose(handle), 0);
                }
                std::int32_t size = 0;
                ASSERT_EQ(StoreOpen(r.Name, handle, size), 0) << r.Name;
                open = r.Name;
            }
            std::uint8_t bytes[16] = {};
            int got = -1;
            ASSERT_EQ(StoreReadAt(handle, r.Position, bytes, r.Count, got), 0)
                << r.Name << " at " << r.Position;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(got)), r.Bytes)
                << r.Name << " at " << r.Position << (reopen ? ", opened afresh" : ", held open");
        }
        ASSERT_EQ(StoreClose(handle), 0);
    }
}

TEST_F(Win32FilesTest, ErrorTextsAreReadable) {
    EXPECT_STREQ(StoreErrorText(2), "no such file in the current directory");
    const std::string denied = StoreErrorText(5);
    EXPECT_FALSE(denied.empty());
    // Windows ends its own message texts with a line break; this one must come without it.
    EXPECT_NE(denied.back(), '\n');
}

} // namespace

// A recording's target: what cannot be replaced is refused before the game, and left as it was.
TEST_F(Win32FilesTest, ARecordingRefusesBeforeTheGameWhatItCannotReplace) {
    Write(folder / "kept.ufo", "kept");
    fs::permissions(folder / "kept.ufo", fs::perms::owner_write, fs::perm_options::remove);
    Write(folder / "notes.txt", "notes");
    const struct {
        std::string Path;
        const char* Says;
    } cases[] = {
        {"NUL", "it is a device"},
        {"adir", "it is a folder"},
        {"game.ufo\\", "names a folder"},
        {"game.ufo/", "names a folder"},
        {"kept.ufo", "it is read-only"},
        {"notes.txt\\game.ufo", "its folder is a file"},
        {"missing\\game.ufo", "its folder does not exist"},
    };
    for (const auto& c : cases) {
        FileStamp stamp;
        const char* why = "";
        EXPECT_FALSE(CanWriteFile(c.Path.c_str(), stamp, why)) << c.Path;
        EXPECT_NE(std::string(why).find(c.Says), std::string::npos) << c.Path << ": " << why;
    }
    EXPECT_EQ(fs::file_size(folder / "kept.ufo"), 4u);
    FileStamp stamp;
    const char* why = "";
    ASSERT_TRUE(CanWriteFile("game.ufo", stamp, why)) << why;
    EXPECT_FALSE(stamp.Exists);
    EXPECT_FALSE(fs::exists(folder / "game.ufo")) << "the trial left a file";
    ASSERT_TRUE(WriteFileReplacing("game.ufo", {1, 2, 3}, why)) << why;
    ASSERT_TRUE(CanWriteFile("game.ufo", stamp, why)) << why;
    EXPECT_TRUE(stamp.Exists);
    EXPECT_TRUE(StampOf("game.ufo") == stamp);
    // Another game's file put there: a new file under the name.
    Write(folder / "other.tmp", "another game");
    ASSERT_TRUE(MoveFileExW(L"other.tmp", L"game.ufo", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(StampOf("game.ufo") == stamp);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 6)
        << "a temporary file was left";
}
