// The file layer over the operating system's files. Built twice: over the store this system
// uses and over the portable POSIX path, so that both are tested wherever both exist.
#include "platform/files.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder that becomes the current directory, removed with the object.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder = fs::temp_directory_path() /
                 ("ufo-files-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        fs::create_directories(folder / "inside");
        fs::current_path(folder / "inside");
        FileCalls = {};
    }
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(folder, ignored);
    }
    // Names are relative to the current directory.
    void Write(const fs::path& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The first byte of the named file, or the error number of the first operation that failed.
    static int FirstByte(const char* name, std::uint8_t& byte) {
        GameFile file;
        if (int error = FileOpen(file, MakeText(name))) return error;
        const int error = FileRead(file, byte);
        FileClose(file);
        return error;
    }
    fs::path folder;
};

TEST_F(FilesTest, MissingFilesAndNamesOutsideTheFolderGiveTheSystemsNumber) {
    Write("../Ufo.pal", {1});
    GameFile file;
    for (const char* name : {"nothere.bmp", "../Ufo.pal", "", ".", "..", "inside/../Ufo.pal"})
        EXPECT_EQ(FileOpen(file, MakeText(name)), ENOENT) << '"' << name << '"';
}

TEST_F(FilesTest, ReadsBytesSeeksPastTheEndAndReportsTheEnd) {
    Write("three.dat", {1, 2, 3});
    GameFile file;
    ASSERT_EQ(FileOpen(file, MakeText("three.dat")), 0);
    std::int32_t size = 0;
    EXPECT_EQ(FileSize(file, size), 0);
    EXPECT_EQ(size, 3);
    std::uint8_t byte = 0;
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(FileSeek(file, 2), 0);
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 3);
    std::int32_t position = 0;
    EXPECT_EQ(FilePosition(file, position), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(FileRead(file, byte), ReadPastEnd);
    EXPECT_EQ(FileSeek(file, 5000), 0); // no failure by itself
    EXPECT_EQ(FileRead(file, byte), ReadPastEnd);
    EXPECT_EQ(FileSeek(file, 0), 0);
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(FileClose(file), 0);
}

TEST_F(FilesTest, ReadsBeyondTheBufferComeFromTheFile) {
    std::vector<std::uint8_t> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    Write("big.dat", bytes);
    GameFile file;
    ASSERT_EQ(FileOpen(file, MakeText("big.dat")), 0);
    for (std::int32_t at : {4999, 0, 2047, 2048, 4096, 100}) {
        std::uint8_t byte = 0;
        ASSERT_EQ(FileSeek(file, at), 0);
        ASSERT_EQ(FileRead(file, byte), 0);
        EXPECT_EQ(byte, static_cast<std::uint8_t>(at * 7)) << at;
    }
    EXPECT_EQ(FileClose(file), 0);
}

TEST_F(FilesTest, NamesMatchRegardlessOfCaseWhenOnlyOneFits) {
    Write("MiXeD.BmP", {9});
    std::uint8_t byte = 0;
    EXPECT_EQ(FirstByte("mixed.bmp", byte), 0);
    EXPECT_EQ(byte, 9);
    // Two names that differ only in case: the exact one wins, and no other is guessed.
    Write("mixed.BMP", {8});
    EXPECT_EQ(FirstByte("mixed.BMP", byte), 0);
    EXPECT_EQ(byte, 8);
    EXPECT_EQ(FirstByte("MIXED.bmp", byte), ENOENT);
}

TEST_F(FilesTest, LinksToAnotherFileOfTheFolderAreFollowed) {
    Write("picture.bmp", {7});
    fs::create_symlink("picture.bmp", "link.bmp");
    fs::create_symlink("link.bmp", "LinkToLink.BMP");
    std::uint8_t byte = 0;
    EXPECT_EQ(FirstByte("link.bmp", byte), 0);
    EXPECT_EQ(byte, 7);
    byte = 0;
    EXPECT_EQ(FirstByte("linktolink.bmp", byte), 0);
    EXPECT_EQ(byte, 7);
}

TEST_F(FilesTest, LinksLeadingOutOfTheFolderLoopsAndDirectoriesAreRefused) {
    Write("../secret.pal", {1});
    fs::create_symlink("../secret.pal", "up.pal");
    fs::create_symlink(folder / "secret.pal", "absolute.pal");
    fs::create_symlink("loop.pal", "loop.pal");
    fs::create_directory("adir");
    fs::create_symlink("adir", "linkdir");
    GameFile file;
    for (const char* name : {"up.pal", "absolute.pal", "loop.pal", "adir", "linkdir"}) {
        const int error = FileOpen(file, MakeText(name));
        EXPECT_NE(error, 0) << name;
        if (error == 0) FileClose(file);
    }
}

} // namespace
