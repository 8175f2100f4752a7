/*
 * Turns the command line into one ArgumentsAnswer and acts on it: start the game, record or replay
 * one, or write a text and end. AnswerArguments drives this. ReadArguments looks for --day first
 * and, when it finds one, hands the line to ReadDayArguments, which strips the day and passes the
 * rest to ReadPlainArguments, so the other options are matched in one place. Texts put together at
 * run time share one static buffer, so an answer has to be used before the next line is read. File
 * names in an answer point at the caller's argument strings.
 */
#include "arguments.h"

#include "backends/backend.h"
#include "recorded_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* Usage = "Usage: ufo [--help | --version | --record FILE | --replay FILE]\n"
                              "       ufo --day [YYYY-MM-DD] [--record FILE]\n";

// What the program reads and where more is told differ between an installed game and the exe in
// its unpacked zip.
#ifdef _WIN32
#define UFO_HELP_FILES                                                                                       \
    "Land a flying saucer gently on a random landscape. The game reads its palette and its\n"                \
    "pictures from the folder it is started in, or from the folder of ufo.exe when that one\n"               \
    "holds no Ufo.pal.\n"
#define UFO_HELP_MORE                                                                                        \
    "More: README.txt beside ufo.exe. The zip holds ufo.exe, its palette and pictures,\n"                    \
    "README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt in one folder. Also at\n" UFO_HOMEPAGE "\n"
#else
#define UFO_HELP_FILES                                                                                       \
    "Land a flying saucer gently on a random landscape. The game reads its palette and its\n"                \
    "pictures from the current directory; when it holds no Ufo.pal, an installed game reads\n"               \
    "them from its data folder.\n"
#define UFO_HELP_MORE "More: the manual page (man 6 ufo), and README.md and docs/ at\n" UFO_HOMEPAGE "\n"
#endif

// The macros above are pasted in as neighbouring literals, so they and UFO_HOMEPAGE must expand to
// string literals alone. The answer to --help points here directly, as the text is too long for
// Answer.
constexpr const char* Help =
    "Usage: ufo [--help | --version | --record FILE | --replay FILE]\n"
    "       ufo --day [YYYY-MM-DD] [--record FILE]\n"
    "\n" UFO_HELP_FILES "\n"
    "  Up, Shift+H      lower thruster: climb\n"
    "  Left, Shift+K    right thruster: drift left\n"
    "  Right, Shift+M   left thruster: drift right\n"
    "  Esc              end the game\n"
    "  Esc, Enter       close the window after a landing\n"
    "  Alt+Enter        window or full screen\n"
    "\n"
    "  --record FILE    play, and keep the game in FILE when it ends\n"
    "  --replay FILE    show the game kept in FILE (Esc ends it)\n"
    "  --day            play today's landscape, the same for every player of the day\n"
    "  --day DATE       play the landscape of DATE (YYYY-MM-DD, 2000-01-01 to 2099-12-31)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n" UFO_HELP_MORE;

// A refusal needs at most a line of 199 bytes and the usage of about 110, so it fits uncut; count
// again when either grows.
char Answer[512];

// Declared early because ReadArguments calls it ahead of its definition near the end.
ArgumentsAnswer ReadDayArguments(int argc, const char* const* argv, int at);

} // namespace

// capacity must be at least 1, since the terminator is written even when no other byte fits.
void ShowArgument(const char* argument, char* shown, std::size_t capacity) {
    std::size_t length = 0;
    for (; argument[length] != '\0' && length + 1 < capacity; ++length) {
        // Unsigned, because where char is signed the bytes from 0x80 up would compare below 0x20
        // and accented letters would turn into '?'.
        const auto byte = static_cast<unsigned char>(argument[length]);
        shown[length] = byte < 0x20 || byte == 0x7F ? '?' : argument[length];
    }
    shown[length] = '\0';
}

namespace {

// The line without --day.
ArgumentsAnswer ReadPlainArguments(int argc, const char* const* argv) {
    // argc also counts the program's name, so 1 means an empty line. The exact counts below let an
    // option with too few or too many words fall through to the errors.
    if (argc <= 1) return {true, 0, false, "", nullptr, nullptr};
    if (argc == 3 && std::strcmp(argv[1], "--record") == 0) return {true, 0, false, "", argv[2], nullptr};
    if (argc == 3 && std::strcmp(argv[1], "--replay") == 0) return {true, 0, false, "", nullptr, argv[2]};
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return {false, 0, false, Help, nullptr, nullptr};
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::snprintf(Answer, sizeof Answer, "ufo %s\n", UFO_VERSION);
        return {false, 0, false, Answer, nullptr, nullptr};
    }
    // Names the argument it cannot take.
    const auto known = [](const char* argument) {
        return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0;
    };
    const auto takesFile = [](const char* argument) {
        return std::strcmp(argument, "--record") == 0 || std::strcmp(argument, "--replay") == 0;
    };
    if (argc == 2 && takesFile(argv[1])) {
        std::snprintf(Answer, sizeof Answer, "ufo: %s needs a file name\n%s", argv[1], Usage);
        return {false, 2, true, Answer, nullptr, nullptr};
    }
    // Each index is within the line: --help or --version alone has returned by now, so argv[2]
    // exists, and --record or --replay with no word or one has returned too, so argv[3] does. For
    // "ufo --record a b" the word named is b, for "ufo a b" it is a.
    const char* wrong = known(argv[1]) ? argv[2] : takesFile(argv[1]) ? argv[3] : argv[1];
    char shown[61];
    ShowArgument(wrong, shown, sizeof shown);
    std::snprintf(Answer, sizeof Answer, "ufo: unexpected argument '%s'\n%s", shown, Usage);
    return {false, 2, true, Answer, nullptr, nullptr};
}

} // namespace

// --day counts wherever it stands, even straight after --record, so it cannot serve as a file name
// there: "ufo --record --day" is refused.
ArgumentsAnswer ReadArguments(int argc, const char* const* argv) {
    for (int at = 1; at < argc; ++at)
        if (std::strcmp(argv[at], "--day") == 0) return ReadDayArguments(argc, argv, at);
    return ReadPlainArguments(argc, argv);
}

int AnswerArguments(int argc, const char* const* argv) {
    const ArgumentsAnswer answer = ReadArguments(argc, argv);
    // Done before the game can start, because GameSeed reads the chosen day. Daily is set only
    // along with Play, so a refused line chooses no day.
    if (answer.Daily) PlayDay(answer.Day);
    // Answers with a file to record or replay have Play set as well, so Play is tested after them;
    // ahead of them it would make the file name go unused.
    if (answer.RecordTo != nullptr) return RecordToFile(answer.RecordTo);
    if (answer.ReplayFrom != nullptr) return ReplayFromFile(answer.ReplayFrom);
    if (answer.Play) return -1;
    // The backend's streams: a program without a console of its own finds its parent's there.
    if (answer.ToStandardError)
        BackendWriteDiagnostic(answer.Text);
    else
        BackendWriteOutput(answer.Text, std::strlen(answer.Text));
    return answer.ExitCode;
}

// --- the day's landscape ---------------------------------------------------------------------

namespace {

// format must hold exactly one %s. The argument is copied into Answer, so it may sit in a buffer
// of the caller that is about to go away, as today does.
ArgumentsAnswer Refused(const char* format, const char* argument) {
    char shown[61];
    ShowArgument(argument, shown, sizeof shown);
    char line[200];
    std::snprintf(line, sizeof line, format, shown);
    std::snprintf(Answer, sizeof Answer, "%s%s", line, Usage);
    return {false, 2, true, Answer, nullptr, nullptr};
}

// --day, where it stands, and the date after it when one follows (anything not an option is
// taken for one, so that a mistyped date is named rather than taken for another argument). The
// rest of the line is read as it would be without them.
ArgumentsAnswer ReadDayArguments(int argc, const char* const* argv, int at) {
    // "--day --record f" takes no date, while "--day 2024-2-9" takes one, which ReadDate then
    // refuses for its length.
    const bool dated = at + 1 < argc && std::strncmp(argv[at + 1], "--", 2) != 0;
    CivilDate day{};
    char today[DateChars];
    if (dated) {
        switch (ReadDate(argv[at + 1], day)) {
        case DateProblem::None:
            break;
        case DateProblem::NotADate:
            return Refused("ufo: --day takes a date as YYYY-MM-DD, not '%s'\n", argv[at + 1]);
        case DateProblem::NoSuchDay:
            return Refused("ufo: there is no day %s in the calendar\n", argv[at + 1]);
        case DateProblem::OutOfRange:
            return Refused("ufo: the game knows the days from 2000-01-01 to 2099-12-31, not %s\n",
                           argv[at + 1]);
        }
    } else {
        // A clock set far off gives a day the game does not know; it is named as the date.
        FormatDate(LocalToday(), today);
        // Going through the text puts today under the same range check as a typed date, and fills
        // day on success.
        if (ReadDate(today, day) != DateProblem::None)
            return Refused("ufo: today by this computer's clock is %s, outside the days the game knows "
                           "(2000-01-01 to 2099-12-31)\n",
                           today);
    }
    std::vector<const char*> rest;
    // Starts at 0 to keep the program's name in front, where ReadPlainArguments skips it: "ufo
    // --day 2024-02-29 --record f" becomes "ufo --record f". Only pointers are copied, so a file
    // name in the answer outlives this vector.
    for (int i = 0; i < argc; ++i)
        if (i != at && !(dated && i == at + 1)) rest.push_back(argv[i]);
    // The search stopped at the first --day, so a second is still in here. Left alone, "ufo --day
    // --record --day" would record into a file named --day.
    for (std::size_t i = 1; i < rest.size(); ++i)
        if (std::strcmp(rest[i], "--day") == 0) return Refused("ufo: %s is given twice\n", "--day");
    ArgumentsAnswer answer = ReadPlainArguments(static_cast<int>(rest.size()), rest.data());
    // A recorded game plays the landscape it was recorded on.
    if (answer.ReplayFrom != nullptr)
        return Refused("ufo: --day and %s do not go together: a recorded game keeps its own landscape\n",
                       "--replay");
    // An answer that ends the program, such as the help or a usage error, goes back unchanged and
    // without a day.
    if (answer.Play) {
        answer.Daily = true;
        answer.Day = day;
    }
    return answer;
}

} // namespace
