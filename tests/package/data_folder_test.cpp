// The installed game's choice between the current directory and its data folder.
#include "backends/common/data_folder.h"

#include "backends/backend.h"

#include <gtest/gtest.h>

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
        fs::current_path(before);
        fs::remove_all(root);
    }
    static void Touch(const fs::path& path) { std::ofstream(path) << std::string(768, '\0'); }
    bool InInstalledFolder() const { return fs::equivalent(fs::current_path(), root / "installed"); }

    fs::path before, root;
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

TEST_F(DataFolder, AMissingDataFolderLeavesTheCurrentDirectoryAndSaysSo) {
    Diagnostics.clear();
    EXPECT_FALSE(UseDataFolderWhenMissing((root / "gone").c_str()));
    const std::string said = Diagnostics;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root / "here"));
    EXPECT_NE(said.find((root / "gone").string()), std::string::npos) << said;
    EXPECT_NE(said.find("No such file"), std::string::npos) << said;
}

} // namespace
