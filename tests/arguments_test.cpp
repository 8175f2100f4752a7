/*
 * Checks how the command line is answered, first as a value and then as written output. Most tests
 * call ReadArguments with a hand-built argv and examine the returned answer: whether to play, the
 * exit code, the stream and the text. The last test goes through AnswerArguments instead and reads
 * what reached the headless backend, which it starts again for every case. Long texts are mostly
 * compared by their beginning or by a fragment, so much of the help can be reworded without
 * touching these tests.
 */
#include "platform/arguments.h"

#include "backends/headless/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Arguments, OnlyHelpAndVersionAnswerAndEverythingElseIsAUsageError) {
    struct Case {
        std::vector<const char*> Arguments; // after the program's name
        bool Play;
        int ExitCode;
        bool ToStandardError;
        // Only the beginning of the answer's text; an empty string would match any text.
        const char* Starts;
    };
    // The argument reported is the first one that does not fit: after a valid --help it is the
    // second, while a leading 'x' is named itself even though --help follows.
    const Case cases[] = {
        {{}, true, 0, false, ""},
        {{"--help"}, false, 0, false, "Usage: ufo [--help | --version | --record FILE | --replay FILE]\n"},
        {{"--version"}, false, 0, false, "ufo " UFO_VERSION "\n"},
        {{"-h"}, false, 2, true, "ufo: unexpected argument '-h'\nUsage: ufo"},
        {{"--fullscreen"}, false, 2, true, "ufo: unexpected argument '--fullscreen'\n"},
        {{""}, false, 2, true, "ufo: unexpected argument ''\n"},
        {{"--help", "--version"}, false, 2, true, "ufo: unexpected argument '--version'\n"},
        {{"x", "--help"}, false, 2, true, "ufo: unexpected argument 'x'\n"},
        {{"--HELP"}, false, 2, true, "ufo: unexpected argument '--HELP'\n"},
        {{"a\x1b[2Jb"}, false, 2, true, "ufo: unexpected argument 'a?[2Jb'\n"},
        {{"--record", "game.ufo"}, true, 0, false, ""},
        {{"--replay", "game.ufo"}, true, 0, false, ""},
        {{"--record"}, false, 2, true, "ufo: --record needs a file name\nUsage: ufo"},
        {{"--replay"}, false, 2, true, "ufo: --replay needs a file name\nUsage: ufo"},
        {{"--replay", "a.ufo", "b.ufo"}, false, 2, true, "ufo: unexpected argument 'b.ufo'\n"},
        {{"--record", "a.ufo", "--replay", "b.ufo"}, false, 2, true, "ufo: unexpected argument '--replay'\n"},
        {{"game.ufo", "--replay"}, false, 2, true, "ufo: unexpected argument 'game.ufo'\n"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"ufo"};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        const ArgumentsAnswer answer = ReadArguments(static_cast<int>(argv.size()), argv.data());
        // Labels a failure with the first argument only. The empty list needs its own label
        // because element 0 does not exist there.
        const std::string what = c.Arguments.empty() ? "no arguments" : c.Arguments[0];
        EXPECT_EQ(answer.Play, c.Play) << what;
        // When the game is to be played the remaining fields are not compared, so their values in
        // those rows carry no expectation.
        if (c.Play) continue;
        EXPECT_EQ(answer.ExitCode, c.ExitCode) << what;
        EXPECT_EQ(answer.ToStandardError, c.ToStandardError) << what;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with Starts.
        EXPECT_EQ(std::string(answer.Text).rfind(c.Starts, 0), 0u) << what << ": " << answer.Text;
    }
}

// The help sends the player to the texts this platform's game comes with: the exe's zip holds
// README.txt and no manual page.
TEST(Arguments, TheHelpNamesTheTextsThatComeWithTheGame) {
    const char* argv[] = {"ufo", "--help"};
    const std::string help = ReadArguments(2, argv).Text;
#ifdef _WIN32
    const std::vector<std::string> named = {"README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt",
                                            "ufo.exe"};
    const std::vector<std::string> absent = {"man 6", "manual page", "README.md", "docs/", "data folder"};
#else
    const std::vector<std::string> named = {"man 6 ufo", "README.md", "docs/", "data folder"};
    const std::vector<std::string> absent = {"README.txt", "ufo.exe"};
#endif
    for (const std::string& text : named)
        EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;
    for (const std::string& text : absent)
        EXPECT_EQ(help.find(text), std::string::npos) << text << "\n" << help;
    // The newline in front requires the address to begin a line of its own.
    EXPECT_NE(help.find("\nhttps://"), std::string::npos) << help;
}

// Each option the usage lines name has its own line in the help, on every platform's help.
TEST(Arguments, TheHelpTellsEveryOptionTheUsageNames) {
    const char* argv[] = {"ufo", "--help"};
    const std::string help = ReadArguments(2, argv).Text;
    // The usage lines end at the first blank line; without one, the whole help would be searched
    // for options.
    const std::string usage = help.substr(0, help.find("\n\n"));
    std::vector<std::string> options;
    // An option runs from its dashes to the next space, bracket or line end: in "[--help | " it
    // starts at the first dash and is cut at the space, giving "--help". The search resumes two
    // characters on, past the dashes just found.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2))
        options.push_back(usage.substr(at, usage.find_first_of(" ]\n", at) - at));
    // Order and repeats count: --record is expected twice because both usage forms offer it.
    EXPECT_EQ(options,
              (std::vector<std::string>{"--help", "--version", "--record", "--replay", "--day", "--record"}))
        << usage;
    // The line break, two blanks and trailing space match only an option that opens its own help
    // line, not its mention in the usage.
    for (const std::string& option : options)
        EXPECT_NE(help.find("\n  " + option + " "), std::string::npos) << option << "\n" << help;
}

// Every control byte, and DEL, is shown as '?'; the bytes around them are shown as they are.
TEST(Arguments, ControlBytesInAnArgumentAreShownAsQuestionMarks) {
    // The counter is an int so that it can pass 0xFF and end the loop. Zero is left out because it
    // would end the argument early.
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        const char argument[] = {'a', static_cast<char>(byte), 'b', '\0'};
        const char* argv[] = {"ufo", argument};
        const std::string text = ReadArguments(2, argv).Text;
        const bool control = byte < 0x20 || byte == 0x7F;
        const std::string shown = control ? std::string("a?b") : std::string(argument);
        EXPECT_EQ(text.rfind("ufo: unexpected argument '" + shown + "'\n", 0), 0u) << "byte " << byte;
    }
    // A zero byte ends the argument, as the system hands it over.
    const char* argv[] = {"ufo", "a\0b"};
    EXPECT_EQ(std::string(ReadArguments(2, argv).Text).rfind("ufo: unexpected argument 'a'\n", 0), 0u);
}

TEST(Arguments, ALongArgumentIsShortenedAndTheUsageStillFollows) {
    const std::string longArgument(5000, 'x');
    const char* argv[] = {"ufo", longArgument.c_str()};
    const std::string text = ReadArguments(2, argv).Text;
    EXPECT_LT(text.size(), 200u);
    // The leading quote shows that the shortened argument is still closed before the usage begins.
    EXPECT_NE(text.find("'\nUsage: ufo [--help | --version | --record FILE | --replay FILE]\n"),
              std::string::npos)
        << text;
}

// The answer goes out through the backend's streams, where a window program finds its console.
TEST(Arguments, TheAnswerGoesToTheBackendsStreams) {
    const struct {
        std::vector<const char*> Arguments;
        int ExitCode;
        const char* Output;
        const char* Diagnostic;
    } cases[] = {
        {{}, -1, "", ""},
        {{"--version"}, 0, "ufo " UFO_VERSION "\n", ""},
        {{"--help"}, 0, "Usage: ufo [--help | --version | --record FILE | --replay FILE]\n", ""},
        {{"--fast"},
         2,
         "",
         "ufo: unexpected argument '--fast'\nUsage: ufo [--help | --version | --record FILE | --replay "
         "FILE]\n       ufo --day [YYYY-MM-DD] [--record FILE]\n"},
    };
    for (const auto& c : cases) {
        HeadlessStart({});
        std::vector<const char*> argv{"ufo"};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        const std::string what = c.Arguments.empty() ? "no arguments" : c.Arguments[0];
        // Here -1 means that the game should go on; main returns only codes of 0 or more.
        EXPECT_EQ(AnswerArguments(static_cast<int>(argv.size()), argv.data()), c.ExitCode) << what;
        EXPECT_EQ(HeadlessResult().Output.rfind(c.Output, 0), 0u) << what << ": " << HeadlessResult().Output;
        // Every string starts with an empty one, so silence needs an exact comparison.
        if (*c.Output == '\0') {
            EXPECT_EQ(HeadlessResult().Output, "") << what;
        }
        // Compared whole, unlike the output, so any change to the usage lines must be repeated in
        // the table.
        EXPECT_EQ(HeadlessResult().Diagnostic, c.Diagnostic) << what;
    }
}

} // namespace
