// The installed game's choice between the current directory and its data folder.
#include "backends/common/data_folder.h"
#include "platform/files.h"

#include "backends/backend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the backend was given to say on standard error.
std::string Diagnostics;

} // namespace

void BackendWriteDiagnostic(const char* line) {
    Diagnostics += line;
}

namespace {

class DataFolder : public testing::Test {
  protected:
    void SetUp() override {
        before = fs::current_path();
        root = fs::temp_directory_path() / ("ufo_data_folder_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "here");
        fs::create_directories(root / "installed");
        Touch(root / "installed" / "Ufo.pal");
        fs::current_path(root / "here");
    }
    void TearDown() override {
        FileUseDataFolder(nullptr, 0, nullptr, nullptr);
        fs::current_path(before);
        fs::permissions(root / "locked", fs::perms::owner_all, std::filesystem::perm_options::add, ignored);
        fs::remove_all(root);
    }
    // What the game's open of a file says, as its diagnostic line would.
    static std::string Opened(const char* name, int& error) {
        static GameFile file;
        error = FileOpen(file, MakeText(name));
        if (error == 0) FileClose(file);
        return error == 0 ? "" : FileErrorDetail(file, "open", error);
    }
    static void Touch(const fs::path& path) { std::ofstream(path) << std::string(768, '\0'); }
    bool InInstalledFolder() const { return fs::equivalent(fs::current_path(), root / "installed"); }

    fs::path before, root;
    std::error_code ignored;
};

TEST_F(DataFolder, APaletteTheGameWouldFindKeepsTheCurrentDirectory) {
    // Names the game opens, its own spelling first, then the one name that differs only in case;
    // a palette it cannot read is still the player's, and the game reports it.
    const std::vector<std::vector<std::string>> cases = {
        {"Ufo.pal"}, {"UFO.PAL"}, {"ufo.pal"}, {"Ufo.pal", "UFO.PAL"}};
    for (const auto& names : cases) {
        for (const auto& name : names)
            Touch(name);
        EXPECT_FALSE(UseDataFolderWhenMissing((root / "installed").c_str())) << names.front();
        EXPECT_FALSE(InInstalledFolder()) << names.front();
        for (const auto& name : names)
            fs::remove(name);
    }
    fs::create_directory("Ufo.pal");
    EXPECT_FALSE(UseDataFolderWhenMissing((root / "installed").c_str()));
    EXPECT_FALSE(InInstalledFolder());
    // The folder the game read is named, as it might have read another.
    int error = 0;
    EXPECT_EQ(Opened("nothere.bmp", error),
              "nothere.bmp: cannot open: no such file in the current directory " + (root / "here").string());
    fs::create_directory("adir.bmp");
    const std::string folderOpened = Opened("adir.bmp", error);
    EXPECT_NE(folderOpened.find(", in the current directory " + (root / "here").string()), std::string::npos)
        << folderOpened;
}

TEST_F(DataFolder, NoPaletteHereMovesIntoTheDataFolder) {
    // Pictures alone do not make a folder the game's: it would stop at the missing palette.
    Touch("ufo.bmp");
    EXPECT_TRUE(UseDataFolderWhenMissing((root / "installed").c_str()));
    EXPECT_TRUE(InInstalledFolder());
}

TEST_F(DataFolder, TwoPalettesDifferingInCaseAreNoneAsTheGameSeesThem) {
    Touch("ufo.pal");
    Touch("UFO.PAL");
    EXPECT_TRUE(UseDataFolderWhenMissing((root / "installed").c_str()));
    EXPECT_TRUE(InInstalledFolder());
}

TEST_F(DataFolder, AFolderThatCannotBeEnteredFailsTheOpensWithItsOwnReason) {
    // A folder the player may not read, one that is gone, and a file where the folder should be.
    fs::create_directory(root / "locked");
    Touch(root / "locked" / "Ufo.pal");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_write);
    Touch(root / "plain");
    struct Case {
        fs::path Folder;
        int Error;
    };
    std::vector<Case> cases = {{root / "gone", ENOENT}, {root / "plain" / "sub", ENOTDIR}};
    // The superuser enters any folder.
    if (::geteuid() != 0) cases.push_back({root / "locked", EACCES});
    for (const auto& [folder, reason] : cases) {
        Diagnostics.clear();
        EXPECT_FALSE(UseDataFolderWhenMissing(folder.c_str())) << folder;
        // Said once, by the game's open of its palette, and not before.
        EXPECT_EQ(Diagnostics, "");
        EXPECT_TRUE(fs::equivalent(fs::current_path(), root / "here"));
        int error = 0;
        const std::string said = Opened("Ufo.pal", error);
        EXPECT_EQ(error, reason) << folder;
        EXPECT_NE(said.find("Ufo.pal: cannot open: not in the current directory " + (root / "here").string() +
                            ", and the game's "),
                  std::string::npos)
            << said;
        const std::string why = reason == ENOENT ? "no such folder" : std::strerror(reason);
        EXPECT_NE(said.find("data folder " + folder.string() + " cannot be read: " + why), std::string::npos)
            << said;
        FileUseDataFolder(nullptr, 0, nullptr, nullptr);
    }
}

TEST_F(DataFolder, FailuresInsideTheDataFolderNameIt) {
    Touch(root / "installed" / "ufo.bmp");
    fs::resize_file(root / "installed" / "ufo.bmp", 0);
    ASSERT_TRUE(UseDataFolderWhenMissing((root / "installed").c_str()));
    const std::string where = "the game's data folder " + (root / "installed").string() +
                              ", read as the current directory " + (root / "here").string() +
                              " holds no Ufo.pal";
    int error = 0;
    EXPECT_EQ(Opened("Ufo.pal", error), "");
    const std::string missing = Opened("crash3.bmp", error);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(missing, "crash3.bmp: cannot open: no such file in " + where);

    static GameFile empty;
    ASSERT_EQ(FileOpen(empty, MakeText("ufo.bmp")), 0);
    std::uint8_t byte = 0;
    ASSERT_EQ(FileRead(empty, byte), ReadPastEnd);
    EXPECT_EQ(std::string(FileErrorDetail(empty, "read", ReadPastEnd)),
              "ufo.bmp: cannot read: the file ends too early, in " + where);
    FileClose(empty);
}

TEST(DataFolderBeside, FoldsThePathFromTheProgramsFolder) {
    const struct {
        const char* Program;
        const char* Relative;
        const char* Folder;
    } cases[] = {
        {"/usr/games/ufo", "../share/games/ufo", "/usr/share/games/ufo"},
        {"/opt/ufo/bin/ufo", "../share/games/ufo", "/opt/ufo/share/games/ufo"},
        {"/usr/games/ufo", "./../share//games/./ufo/", "/usr/share/games/ufo"},
        {"/usr/games/ufo", ".", "/usr/games"},
        {"/ufo", "../../share/games/ufo", "/share/games/ufo"},
        {"/usr/games/ufo", "../..", "/"},
        {"/usr/games/ufo", "/srv/games/ufo", "/srv/games/ufo"},
    };
    for (const auto& c : cases) {
        char folder[64];
        ASSERT_TRUE(DataFolderBeside(c.Program, c.Relative, folder, sizeof folder))
            << c.Program << " " << c.Relative;
        EXPECT_STREQ(folder, c.Folder) << c.Program << " " << c.Relative;
    }
    // "/usr/share/games/ufo" takes 21 bytes with its end: one fewer must be refused.
    char exact[21];
    EXPECT_FALSE(DataFolderBeside("/usr/games/ufo", "../share/games/ufo", exact, sizeof exact - 1));
    EXPECT_TRUE(DataFolderBeside("/usr/games/ufo", "../share/games/ufo", exact, sizeof exact));
    EXPECT_STREQ(exact, "/usr/share/games/ufo");
    EXPECT_FALSE(DataFolderBeside("/usr/games/ufo", "/srv", exact, 0));
}

} // namespace
