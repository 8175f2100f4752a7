/*
 * Checks the platform layer one routine at a time: number text, code page 437 conversion, run-time
 * error lines, the key queue, the random generator and file access. The text tests call the
 * routines directly, and the random tests seed the shared generator before they draw. The keyboard
 * tests and the fatal error need the headless backend, so they reset everything and start it
 * first, and some start it again with scripted keys. The file tests work in a temporary game
 * folder that is made the current directory before each one.
 */
#include "harness.h"

#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(IntToText, GivesPlainDecimalText) {
    // Both ends of the 16-bit range are here: -32768 has no positive partner in 16 bits, so
    // turning the sign before taking the digits would go wrong.
    const std::pair<std::int16_t, const char*> cases[] = {
        {0, "0"}, {200, "200"}, {-1, "-1"}, {32767, "32767"}, {-32768, "-32768"}, {7, "7"}, {10, "10"}};
    for (auto [value, text] : cases)
        EXPECT_EQ(IntToText(value).View(), text);
}

TEST(GameTexts, AreStoredAsCodePage437Bytes) {
    // A hex escape takes in every hex digit after it. This works because z is none; an accented
    // letter before a to f would need the literal split in two.
    EXPECT_EQ(Cp437("Üzemanyag : ").View(), "\x9Azemanyag : ");
    EXPECT_EQ(Cp437("A játék elindításához nyomj meg egy gombot!").View(),
              "A j\xA0t\x82k elind\xA1t\xA0s\xA0hoz nyomj meg egy gombot!");
    EXPECT_EQ(Cp437("Gratulálok sikeresen leszálltál!").View(), "Gratul\xA0lok sikeresen lesz\xA0llt\xA0l!");
    EXPECT_EQ(Cp437("A kilépéshez nyomj meg egy gombot!").View(), "A kil\x82p\x82shez nyomj meg egy gombot!");
    // Length counts code page bytes, one per letter: 34 here, where UTF-8 needs 36 because each é
    // takes two.
    EXPECT_EQ(Cp437("A kilépéshez nyomj meg egy gombot!").Length, 34);
}

TEST(GameTexts, ConcatenationStopsAt255Bytes) {
    Text text;
    // Thirty times ten bytes would be 300. After 25 rounds the text holds 250, the next adds only
    // five digits, and the last four rounds add nothing.
    for (int i = 0; i < 30; ++i)
        text += "0123456789";
    EXPECT_EQ(text.Length, 255);
    // The terminator has a place of its own behind the 255 bytes, so a full text still ends in a
    // zero.
    EXPECT_EQ(text.Chars[255], '\0');
    EXPECT_EQ((Cp437("firedn") + IntToText(2) + ".bmp").View(), "firedn2.bmp");
}

TEST(TextInput, Utf8BecomesCodePage437AndMissingCharactersAreDropped) {
    std::uint8_t out[16];
    // The stray byte FF is no valid UTF-8 and is dropped too. The result counts bytes written, not
    // characters read, so a and é give 2.
    const int count = Utf8ToCp437("aÁő€é\xFF", out, 16); // Á, ő and € are not in the code page
    ASSERT_EQ(count, 2);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 0x82);
    // With room for one byte, Ü fills it and Ö is left out without writing past the limit.
    EXPECT_EQ(Utf8ToCp437("ÜÖ", out, 1), 1);
    EXPECT_EQ(out[0], 0x9A);
}

TEST(RuntimeError, LineHasTheNumberAndTheSite) {
    // The longest line here takes 33 characters and a terminator. The number is padded to three
    // decimal digits, each half of the site to four capital hex digits.
    char line[40];
    FormatRuntimeError(2, ErrorSite{0x0100, 0x002B}, line);
    EXPECT_STREQ(line, "Runtime error 002 at 0100:002B.\r\n");
    FormatRuntimeError(201, ErrorSite{0xABCD, 0x0001}, line);
    EXPECT_STREQ(line, "Runtime error 201 at ABCD:0001.\r\n");
}

TEST(RuntimeError, FatalErrorWritesTheLineTheDiagnosticAndEndsWithTheNumber) {
    ResetEverything();
    HeadlessStart({});
    // RunRoutine turns the end of the program into an Outcome, so the test goes on after
    // FatalError.
    const Outcome outcome = RunRoutine([] {
        FatalError(100, ErrorSite{0x0157, 0x0163}, "x.bmp: too short");
    });
    EXPECT_EQ(outcome.ExitCode, 100);
    EXPECT_EQ(outcome.Output, "Runtime error 100 at 0157:0163.\r\n");
    EXPECT_NE(outcome.Diagnostic.find("x.bmp: too short"), std::string::npos);
}

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEverything();
        HeadlessStart({});
    }
};

TEST_F(KeyboardTest, ExtendedKeysGiveZeroThenTheScanCode) {
    PushKeyPress(ExtendedKey(ScanUp));
    PushKeyPress(CharKey('h'));
    EXPECT_TRUE(KeyAvailable());
    // An arrow is one press in the queue but takes two reads, the zero first.
    EXPECT_EQ(NextKey(), 0);
    EXPECT_TRUE(KeyAvailable()); // the scan code still waits
    EXPECT_EQ(NextKey(), ScanUp);
    EXPECT_EQ(NextKey(), 'h');
    EXPECT_FALSE(KeyAvailable());
}

TEST_F(KeyboardTest, TheTypeAheadQueueHoldsFifteenPressesAndDropsTheRest) {
    // The presses a to o are accepted and p to t refused: a full queue drops the newest press, not
    // the oldest.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(PushKeyPress(CharKey(static_cast<char>('a' + i))), i < 15);
    EXPECT_EQ(WaitingKeyPresses(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(NextKey(), 'a' + i);
    EXPECT_FALSE(KeyAvailable());
    // The ring wraps around without losing order.
    for (int round = 0; round < 3; ++round) {
        // Fifteen presses have gone through already; three batches of ten make 45, so places in
        // the ring must be used again.
        for (int i = 0; i < 10; ++i)
            PushKeyPress(CharKey(static_cast<char>('0' + i)));
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(NextKey(), '0' + i);
    }
}

TEST_F(KeyboardTest, NextKeyWaitsForAKeyAndKeyAvailableNeverTakesOne) {
    HeadlessConfig config;
    config.Keys = {{1000, CharKey('x')}};
    // Starting again replaces the empty script from SetUp.
    HeadlessStart(config);
    EXPECT_FALSE(KeyAvailable());
    EXPECT_EQ(NextKey(), 'x'); // waits until the script delivers it
    EXPECT_EQ(HeadlessResult().EventWaits, 1);
}

TEST_F(KeyboardTest, RepeatedFruitlessPollsSleepInsteadOfSpinning) {
    HeadlessConfig config;
    config.Keys = {{1000, CharKey('x')}};
    HeadlessStart(config);
    int polls = 0;
    while (!KeyAvailable())
        ++polls;
    // The first two polls answer no and are counted; the third waits, finds the key and ends the
    // loop uncounted.
    EXPECT_EQ(polls, 2); // the third poll in a row waited for the event
    EXPECT_EQ(HeadlessResult().EventWaits, 1);
}

TEST(Random, SameSeedSameSequenceAndValuesInRange) {
    RandomSeed(42);
    std::vector<std::int32_t> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(Random(80));
    RandomSeed(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Random(80), first[static_cast<std::size_t>(i)]);
    for (std::int32_t value : first) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 80);
    }
    RandomSeed(43);
    std::vector<std::int32_t> other;
    for (int i = 0; i < 100; ++i)
        other.push_back(Random(80));
    // Whole sequences are compared, since two single values below 80 can easily be equal.
    EXPECT_NE(first, other);
    EXPECT_EQ(Random(1), 0);
    // An empty range gives 0 as well, instead of failing.
    EXPECT_EQ(Random(0), 0);
}

TEST(Random, TheSequenceIsFixedForEveryCompiler) {
    // Known values of the generator: a change here changes every recorded game.
    std::uint32_t mixed = 0;
    // Multiplying by 31 before each addition makes the sum depend on the order of the values as
    // well as on the values. Unsigned overflow wraps the same way everywhere.
    RandomSeed(12345);
    for (int i = 0; i < 1000; ++i)
        mixed = mixed * 31 + static_cast<std::uint32_t>(Random(1000));
    EXPECT_EQ(mixed, 3108390201u) << "record the new value if the generator was changed on purpose";
}

TEST(Random, UniformOverTheRange) {
    RandomSeed(7);
    // Each value is expected 10000 times with a standard deviation of about 82, so 400 leaves
    // almost five deviations. The fixed seed makes the counts the same in each run.
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i)
        ++counts[Random(3)];
    for (int count : counts)
        EXPECT_NEAR(count, 10000, 400);
}

class FilesTest : public ::testing::Test {
  protected:
    // The tests open files by bare name, which is looked up in the current directory.
    void SetUp() override { std::filesystem::current_path(folder.Path()); }
    GameFolder folder;
};

TEST_F(FilesTest, MissingFilesGiveTheSystemsNumber) {
    GameFile file;
    EXPECT_EQ(FileOpen(file, MakeText("nothere.bmp")), 2);
    EXPECT_EQ(FileOpen(file, MakeText("../Ufo.pal")), 2); // never outside the current directory
    EXPECT_EQ(FileOpen(file, MakeText("")), 2);
}

TEST_F(FilesTest, ReadsBytesSeeksPastTheEndAndReportsTheEnd) {
    folder.Write("three.dat", {1, 2, 3});
    GameFile file;
    ASSERT_EQ(FileOpen(file, MakeText("three.dat")), 0);
    std::int32_t size = 0;
    EXPECT_EQ(FileSize(file, size), 0);
    EXPECT_EQ(size, 3);
    std::uint8_t byte = 0;
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 1);
    // Positions count from zero: 2 is the third byte, and reading it leaves the position at 3, the
    // end.
    EXPECT_EQ(FileSeek(file, 2), 0);
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 3);
    std::int32_t position = 0;
    EXPECT_EQ(FilePosition(file, position), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(FileRead(file, byte), ReadPastEnd);
    EXPECT_EQ(FileSeek(file, 5000), 0); // no failure by itself
    EXPECT_EQ(FileRead(file, byte), ReadPastEnd);
    // A read past the end does not stick: after seeking back, reading works again.
    EXPECT_EQ(FileSeek(file, 0), 0);
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(FileClose(file), 0);
}

TEST_F(FilesTest, ReadsBeyondTheBufferComeFromTheFile) {
    std::vector<std::uint8_t> bytes(5000);
    // The pattern repeats every 256 bytes; position 100, for example, holds 700 modulo 256, which
    // is 188.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    folder.Write("big.dat", bytes);
    GameFile file;
    ASSERT_EQ(FileOpen(file, MakeText("big.dat")), 0);
    // The jumps go both ways, and 2047 and 2048 lie on either side of a block boundary.
    for (std::int32_t at : {4999, 0, 2047, 2048, 4096, 100}) {
        std::uint8_t byte = 0;
        ASSERT_EQ(FileSeek(file, at), 0);
        ASSERT_EQ(FileRead(file, byte), 0);
        EXPECT_EQ(byte, static_cast<std::uint8_t>(at * 7)) << at;
    }
    EXPECT_EQ(FileClose(file), 0);
}

TEST_F(FilesTest, NamesMatchRegardlessOfCaseWhenOnlyOneFits) {
    folder.Write("MiXeD.BmP", {9});
    GameFile file;
    ASSERT_EQ(FileOpen(file, MakeText("mixed.bmp")), 0);
    std::uint8_t byte = 0;
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(FileClose(file), 0);
#ifdef _WIN32
    // Skipping leaves the test here, but the checks above have already run on Windows.
    GTEST_SKIP() << "two names that differ only in case cannot both exist on Windows";
#endif
    // Two names that differ only in case: the exact one wins, and no other is guessed.
    folder.Write("mixed.BMP", {8});
    ASSERT_EQ(FileOpen(file, MakeText("mixed.BMP")), 0);
    EXPECT_EQ(FileRead(file, byte), 0);
    EXPECT_EQ(byte, 8);
    EXPECT_EQ(FileClose(file), 0);
    // This spelling fits both files only when case is ignored, so it counts as missing.
    EXPECT_EQ(FileOpen(file, MakeText("MIXED.bmp")), 2);
}

TEST_F(FilesTest, LinksLeadingOutOfTheFolderAndDirectoriesAreRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need privileges on Windows; its own tests cover folders and devices";
#endif
    std::filesystem::create_symlink("/etc/hostname", folder.Path() / "outside.pal");
    std::filesystem::create_directory(folder.Path() / "adir");
    GameFile file;
    // The link's own name lies inside the folder; only its target is outside. Any number but zero
    // counts as a refusal.
    EXPECT_NE(FileOpen(file, MakeText("outside.pal")), 0);
    EXPECT_NE(FileOpen(file, MakeText("adir")), 0);
}

} // namespace
