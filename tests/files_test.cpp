// The file layer over the operating system's files. Built over the store this system uses and,
// on POSIX systems, again over the portable POSIX path, so that both are tested wherever both
// exist. What only POSIX file systems can hold (links, pipes, sockets, devices, names that differ
// only in case) is tested only there.
#include "platform/files.h"
#include "platform/text.h"
#include "tools/alloc_count.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Windows' number for a missing file is DOS's own, 2, as ENOENT is; its file system matches names
// regardless of case itself, so the store never lists the folder.
constexpr int NoSuchFile = 2;
constexpr bool StoreListsTheFolder = false;
int ProcessId() {
    return _getpid();
}
#else
constexpr int NoSuchFile = ENOENT;
constexpr bool StoreListsTheFolder = true;
int ProcessId() {
    return getpid();
}
#endif

// The folder listings a store makes for the given number on a system where it has to list.
int Listings(int onPosix) {
    return StoreListsTheFolder ? onPosix : 0;
}

// A scratch folder that becomes the current directory, removed with the object.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder = fs::temp_directory_path() /
                 ("ufo-files-" + std::to_string(ProcessId()) + "-" + std::to_string(random()));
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
    Write("Ufo.pal", {1});
    GameFile file;
    using namespace std::string_view_literals;
    for (std::string_view name :
         {"nothere.bmp"sv, "../Ufo.pal"sv, ""sv, "."sv, ".."sv, "inside/../Ufo.pal"sv, "Ufo.pal\0.bmp"sv})
        EXPECT_EQ(FileOpen(file, MakeText(name)), NoSuchFile) << '"' << name << '"';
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

TEST(StoreSizeTest, SizesBeyondTwoGibibytesAreCutToFit) {
    const struct {
        std::int64_t Bytes;
        std::int32_t Size;
    } cases[] = {
        {0, 0},
        {1078, 1078},
        {0x7FFFFFFF, 0x7FFFFFFF},    // the largest that fits
        {0x80000000LL, 0x7FFFFFFF},  // one more
        {0x100000005LL, 0x7FFFFFFF}, // 4 GiB and 5 bytes: never 5
        {std::int64_t{1} << 62, 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreSize(c.Bytes), c.Size) << c.Bytes;
}

// A crash screen left alone reloads its pieces for ever, and a fuzzing run reads billions of
// bytes: the counts go on past what 32 bits hold rather than wrapping.
TEST_F(FilesTest, CountsGoOnPastThirtyTwoBits) {
    Write("one.dat", {7});
    constexpr std::uint64_t Past32Bits = std::uint64_t{1} << 32;
    FileCalls = {
        Past32Bits - 1, Past32Bits - 1, Past32Bits - 1, Past32Bits - 1, Past32Bits - 1, Past32Bits - 1, 0};
    GameFile file;
    ASSERT_EQ(FileOpen(file, MakeText("one.dat")), 0);
    std::uint8_t byte = 0;
    std::int32_t value = 0;
    EXPECT_EQ(FileSeek(file, 0), 0);
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(FilePosition(file, value), 0);
    EXPECT_EQ(FileSize(file, value), 0);
    EXPECT_EQ(FileClose(file), 0);
    const std::uint64_t counts[] = {FileCalls.Opens,     FileCalls.Seeks, FileCalls.Reads,
                                    FileCalls.Positions, FileCalls.Sizes, FileCalls.Closes};
    for (const std::uint64_t count : counts)
        EXPECT_EQ(count, Past32Bits);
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
    EXPECT_EQ(FirstByte("MIXED.BMP", byte), 0);
    EXPECT_EQ(byte, 9);
#ifndef _WIN32
    // Two names that differ only in case: the exact one wins, and no other is guessed.
    Write("mixed.BMP", {8});
    EXPECT_EQ(FirstByte("mixed.BMP", byte), 0);
    EXPECT_EQ(byte, 8);
    EXPECT_EQ(FirstByte("MIXED.bmp", byte), ENOENT);
#endif
}

// Every letter matches its other case, one file a letter; the bytes beside the letters in the
// code table (@ and `, [ and {, and the accented letters above 127) match only themselves.
TEST_F(FilesTest, EveryLetterMatchesItsOtherCaseAndNothingElseDoes) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string upper = std::string("f") + letter + ".dat";
        const std::string lower = std::string("f") + static_cast<char>(letter + 32) + ".dat";
        Write(upper, {static_cast<std::uint8_t>(letter)});
        std::uint8_t byte = 0;
        EXPECT_EQ(FirstByte(lower.c_str(), byte), 0) << lower << " for " << upper;
        EXPECT_EQ(byte, letter) << lower;
        fs::remove(upper);
        Write(lower, {static_cast<std::uint8_t>(letter + 32)});
        byte = 0;
        EXPECT_EQ(FirstByte(upper.c_str(), byte), 0) << upper << " for " << lower;
        EXPECT_EQ(byte, letter + 32) << upper;
        fs::remove(lower);
    }
    const struct {
        const char* OnDisk;
        const char* Asked;
    } neighbours[] = {
        {"f@.dat", "f`.dat"},       {"f`.dat", "f@.dat"}, {"f[.dat", "f{.dat"},    {"f{.dat", "f[.dat"},
        {"f].dat", "f}.dat"},       {"f^.dat", "f~.dat"}, {"f_.dat", "f\x7f.dat"},
#ifndef _WIN32
        {"f\xc1.dat", "f\xe1.dat"}, // Latin-1's accented A, which the game's own file system kept apart
#endif
    };
    for (const auto& n : neighbours) {
        Write(n.OnDisk, {1});
        std::uint8_t byte = 0;
        EXPECT_EQ(FirstByte(n.Asked, byte), NoSuchFile) << n.Asked << " found " << n.OnDisk;
        fs::remove(n.OnDisk);
    }
}

TEST_F(FilesTest, DirectoriesAreRefused) {
    fs::create_directory("adir");
    fs::create_directory("Other.BMP");
    GameFile file;
    for (const char* name : {"adir", "other.bmp"}) {
        const int error = FileOpen(file, MakeText(name));
        EXPECT_NE(error, 0) << name;
        if (error == 0) FileClose(file);
    }
}

#ifndef _WIN32
TEST_F(FilesTest, LinksToAnotherFileOfTheFolderAreFollowed) {
    Write("picture.bmp", {7});
    fs::create_symlink("picture.bmp", "link.bmp");
    fs::create_symlink("link.bmp", "LinkToLink.BMP");
    fs::create_symlink(fs::current_path() / "picture.bmp", "absolute.bmp");
    for (const char* name : {"link.bmp", "linktolink.bmp", "absolute.bmp"}) {
        std::uint8_t byte = 0;
        EXPECT_EQ(FirstByte(name, byte), 0) << name;
        EXPECT_EQ(byte, 7) << name;
    }
}

TEST_F(FilesTest, LinksLeadingOutOfTheFolderLoopsAndLinksToDirectoriesAreRefused) {
    Write("../secret.pal", {1});
    fs::create_symlink("../secret.pal", "up.pal");
    fs::create_symlink(folder / "secret.pal", "absolute.pal");
    fs::create_symlink("loop.pal", "loop.pal");
    fs::create_directory("adir");
    fs::create_symlink("adir", "linkdir");
    GameFile file;
    for (const char* name : {"up.pal", "absolute.pal", "loop.pal", "linkdir"}) {
        const int error = FileOpen(file, MakeText(name));
        EXPECT_NE(error, 0) << name;
        if (error == 0) FileClose(file);
    }
}
#endif

// The flames are opened in every frame: the directory is listed once for a name on disk in
// another case, and again only when that name stops opening. Where the file system does the
// match, it is never listed.
TEST_F(FilesTest, ANameFoundRegardlessOfCaseIsRememberedUntilItStopsOpening) {
    Write("FLAME1.BMP", {1});
    std::uint8_t byte = 0;
    for (int frame = 0; frame < 100; ++frame) {
        ASSERT_EQ(FirstByte("flame1.bmp", byte), 0);
        ASSERT_EQ(byte, 1);
    }
    EXPECT_EQ(FileCalls.FolderScans, Listings(1));
    EXPECT_EQ(FileCalls.Opens, 100);

    Write("FLAME1.BMP", {2}); // new contents under the same name are read, with no listing
    EXPECT_EQ(FirstByte("flame1.bmp", byte), 0);
    EXPECT_EQ(byte, 2);
    EXPECT_EQ(FileCalls.FolderScans, Listings(1));

    fs::rename("FLAME1.BMP", "Flame1.Bmp");
    EXPECT_EQ(FirstByte("flame1.bmp", byte), 0);
    EXPECT_EQ(byte, 2);
    EXPECT_EQ(FirstByte("flame1.bmp", byte), 0);
    EXPECT_EQ(FileCalls.FolderScans, Listings(2));

    Write("flame1.bmp", {3}); // an exact name always wins
    EXPECT_EQ(FirstByte("flame1.bmp", byte), 0);
    EXPECT_EQ(byte, 3);
    EXPECT_EQ(FileCalls.FolderScans, Listings(2));

    fs::remove("flame1.bmp");
    fs::remove("Flame1.Bmp");
    EXPECT_EQ(FirstByte("flame1.bmp", byte), NoSuchFile);
    EXPECT_EQ(FirstByte("flame1.bmp", byte), NoSuchFile);
    EXPECT_EQ(FileCalls.FolderScans, Listings(4));
}

// More names than the table holds: the oldest answers make room, every name still opens.
TEST_F(FilesTest, TheOldestAnswersMakeRoomForNewOnes) {
    constexpr int Names = 40;
    for (int i = 0; i < Names; ++i)
        Write("PIECE" + std::to_string(i) + ".BMP", {static_cast<std::uint8_t>(i)});
    std::uint8_t byte = 0;
    for (int i = 0; i < Names; ++i) {
        ASSERT_EQ(FirstByte(("piece" + std::to_string(i) + ".bmp").c_str(), byte), 0);
        EXPECT_EQ(byte, i);
    }
    EXPECT_EQ(FileCalls.FolderScans, Listings(Names));
    // The newest answers are all still held.
    for (int i = Names - 20; i < Names; ++i) {
        ASSERT_EQ(FirstByte(("piece" + std::to_string(i) + ".bmp").c_str(), byte), 0);
        EXPECT_EQ(byte, i);
    }
    EXPECT_EQ(FileCalls.FolderScans, Listings(Names));
    ASSERT_EQ(FirstByte("piece0.bmp", byte), 0);
    EXPECT_EQ(byte, 0);
}

// Opening is part of every frame, and a frame never waits for the allocator.
TEST_F(FilesTest, LookUpsTakeNothingFromTheHeap) {
    Write("exact.bmp", {1});
    Write("UPPER.BMP", {2});
    std::uint8_t exact = 0;
    std::uint8_t upper = 0;
#ifdef TESTS_PORTABLE_PATH
    // opendir takes its buffer from the heap, so every listing does: only the answer remembered
    // after the first is free there, and a missing file (which ends the game) is listed each time.
    FirstByte("upper.bmp", upper);
    const bool listingsAreFree = false;
#else
    const bool listingsAreFree = true;
#endif
    StartCountingAllocations();
    int errors = 0;
    for (int frame = 0; frame < 10; ++frame) {
        errors += FirstByte("exact.bmp", exact) + FirstByte("upper.bmp", upper);
        if (listingsAreFree) errors += FirstByte("missing.bmp", exact) == NoSuchFile ? 0 : 1;
    }
    const std::uint64_t allocations = StopCountingAllocations();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(exact, 1);
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(allocations, 0u);
}

#ifndef _WIN32
// A refusal says what happened in plain words; the number stays the system's.
TEST_F(FilesTest, RefusalsSayWhatHappened) {
    Write("../secret.pal", {1});
    fs::create_symlink("../secret.pal", "up.pal");
    fs::create_symlink(folder / "secret.pal", "absolute.pal");
    mkfifo("pipe.pal", 0600);
    fs::create_directory("adir.bmp");
    const int socketDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "sock.bmp");
    ASSERT_EQ(bind(socketDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Only a privileged user may make a device; the row is skipped for anyone else.
    const bool haveDevice = mknod("null.bmp", S_IFCHR | 0600, makedev(1, 3)) == 0;
    Write("TWICE.BMP", {1});
    Write("Twice.bmp", {2});
    Write("THRICE.BMP", {1});
    Write("Thrice.bmp", {2});
    Write("thrice.BMP", {3});
#ifdef TESTS_PORTABLE_PATH
    const int linkOut = ELOOP; // O_NOFOLLOW's own refusal
#else
    const int linkOut = EXDEV; // openat2's refusal to resolve outside the folder
#endif
    const struct {
        const char* Name;
        int Error;
        const char* Reason;
    } cases[] = {
        {"up.pal", linkOut, "a link leading out of the current directory"},
        {"absolute.pal", linkOut, "a link leading out of the current directory"},
        {"pipe.pal", EACCES, "a named pipe, not a regular file"},
        {"adir.bmp", EISDIR, "a directory, not a regular file"},
        {"sock.bmp", ENXIO, "a socket, not a regular file"}, // the system refuses the open
        {"null.bmp", EACCES, "a device, not a regular file"},
        {"twice.bmp", ENOENT,
         "two files match regardless of case (\"TWICE.BMP\" and \"Twice.bmp\") and neither exactly"},
        {"thrice.bmp", ENOENT, "3 files match regardless of case"},
        {"nothere.bmp", ENOENT, "no such file in the current directory"},
    };
    for (const auto& c : cases) {
        if (std::string(c.Name) == "null.bmp" && !haveDevice) continue;
        GameFile file;
        const int error = FileOpen(file, MakeText(c.Name));
        EXPECT_EQ(error, c.Error) << c.Name;
        const std::string detail = FileErrorDetail(file, "open", error);
        // The directory lists the two spellings in any order.
        std::string expected = std::string(c.Name) + ": cannot open: " + c.Reason;
        if (std::string(c.Name) == "twice.bmp" && detail.find("\"Twice.bmp\" and") != std::string::npos)
            expected = "twice.bmp: cannot open: two files match regardless of case (\"Twice.bmp\" and "
                       "\"TWICE.BMP\") and neither exactly";
        EXPECT_EQ(detail.substr(0, expected.size()), expected) << detail;
    }
    close(socketDescriptor);
}
#else
// What the game's own texts do not name, Windows says in its own words.
TEST_F(FilesTest, RefusalsSayWhatHappened) {
    fs::create_directory("adir.bmp");
    GameFile file;
    EXPECT_EQ(FileOpen(file, MakeText("nothere.bmp")), NoSuchFile);
    EXPECT_STREQ(FileErrorDetail(file, "open", NoSuchFile),
                 "nothere.bmp: cannot open: no such file in the current directory");
    const int denied = FileOpen(file, MakeText("adir.bmp"));
    EXPECT_EQ(denied, 5); // access denied, as DOS said
    const std::string detail = FileErrorDetail(file, "open", denied);
    const std::string named = "adir.bmp: cannot open: ";
    EXPECT_EQ(detail.rfind(named, 0), 0u) << detail;
    EXPECT_GT(detail.size(), named.size()) << detail;
}
#endif

} // namespace
