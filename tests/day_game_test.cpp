/*
 * Checks the landscape of the day from the calendar arithmetic up to a recorded and replayed game.
 * A date becomes a day number counted from 2000-01-01, the number becomes a seed, and the seed
 * decides the heights StartUp leaves in the global Heights. The first tests take these steps
 * alone; the later ones go through the command line and the headless backend, whose configured
 * seed plays the clock. Game state is global, so a test that starts the game resets it first, then
 * starts the backend, then answers the arguments, and only then lets the game draw.
 */
#include "platform/day_game.h"

#include "backends/common/cp437_text.h"
#include "game/entry.h"
#include "game/state.h"
#include "harness.h"
#include "platform/arguments.h"
#include "platform/recording.h"
#include "tests/game_start.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr KeyPress EscKey{27, 1};

// Day numbers from the system's own calendar, independent of the game's: the days since
// 1970-01-01 as the Unix clock counts them, less the 10957 days from there to 2000-01-01.
TEST(DayGame, DayNumbersCountFrom2000AndAgreeWithTheUnixCalendar) {
    constexpr std::int64_t UnixDaysTo2000 = 10957; // 946684800 s
    // The dates sit where calendar code slips: before each epoch, around 29 February, and at
    // centuries. 2000 has a leap day and 2100 has none, so 2100-03-01 is 60 days after 2099-12-31
    // (31 + 28 + 1), 47541 against 47481.
    const struct {
        CivilDate Date;
        std::int64_t UnixDays;
    } cases[] = {
        {{1970, 1, 1}, 0},       {{1969, 12, 31}, -1},   {{1970, 1, 2}, 1},
        {{1999, 12, 31}, 10956}, {{2000, 1, 1}, 10957},  {{2000, 1, 2}, 10958},
        {{2000, 2, 29}, 11016},  {{2000, 3, 1}, 11017},  {{2027, 1, 4}, 20822},
        {{2028, 2, 28}, 21242},  {{2028, 2, 29}, 21243}, {{2028, 3, 1}, 21244},
        {{2099, 12, 31}, 47481}, {{2100, 3, 1}, 47541},  {{1600, 3, 1}, -135080},
        {{2038, 1, 19}, 24855}, // 2147483647 s
    };
    for (const auto& c : cases) {
        // 2000-02-29 gives 11016 - 10957 = 59, and 1999-12-31 gives -1: numbers before 2000 are
        // negative and must still convert back.
        const std::int64_t number = c.UnixDays - UnixDaysTo2000;
        EXPECT_EQ(DayNumber(c.Date), number) << c.Date.Year << "-" << c.Date.Month << "-" << c.Date.Day;
        EXPECT_EQ(DateOfDay(number), c.Date) << number;
    }
}

// Every date of four centuries, walked with the month lengths: each is the day after the one before,
// and comes back from its number.
TEST(DayGame, EveryDateFollowsTheDayBeforeAndComesBackFromItsNumber) {
    // Only this first number comes from DayNumber. From here on it is counted up by one a date, so
    // a skipped or doubled day shows at once.
    std::int64_t expected = DayNumber({1900, 1, 1});
    int dates = 0;
    for (int year = 1900; year < 2300; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; DateExists({year, month, day}); ++day, ++expected, ++dates) {
                // ASSERT leaves the test at the first wrong date; with EXPECT one slip would
                // repeat for every date after it.
                ASSERT_EQ(DayNumber({year, month, day}), expected) << year << "-" << month << "-" << day;
                ASSERT_EQ(DateOfDay(expected), (CivilDate{year, month, day}));
            }
    // 400 years of 365 days are 146000, and 97 leap days are added: 100 years divisible by four,
    // less 1900, 2100 and 2200. This catches a wrong month length that DateExists and DayNumber
    // might share.
    EXPECT_EQ(dates, 146097);
}

// The order of the checks shows in the answers: 2100-02-29 is NoSuchDay although its year is out
// of range too, so the calendar is asked before the range. "+027-01-04" and "2027-01- 4" have the
// right length and would pass a number reader that takes signs or blanks.
TEST(DayGame, ADateIsReadWholeAndOnlyWithinTheGamesDays) {
    const struct {
        const char* Text;
        DateProblem Problem;
    } cases[] = {
        {"2027-01-04", DateProblem::None},       {"2000-01-01", DateProblem::None},
        {"2099-12-31", DateProblem::None},       {"2000-02-29", DateProblem::None},
        {"2028-02-29", DateProblem::None},       {"2027-02-29", DateProblem::NoSuchDay},
        {"2027-02-30", DateProblem::NoSuchDay},  {"2027-04-31", DateProblem::NoSuchDay},
        {"2027-13-01", DateProblem::NoSuchDay},  {"2027-00-10", DateProblem::NoSuchDay},
        {"2027-01-00", DateProblem::NoSuchDay},  {"2100-02-29", DateProblem::NoSuchDay},
        {"1999-12-31", DateProblem::OutOfRange}, {"2100-01-01", DateProblem::OutOfRange},
        {"0000-01-01", DateProblem::OutOfRange}, {"2027-1-04", DateProblem::NotADate},
        {"2027-01-4", DateProblem::NotADate},    {"2027-01-044", DateProblem::NotADate},
        {"2027/01/04", DateProblem::NotADate},   {"+027-01-04", DateProblem::NotADate},
        {"2027-01- 4", DateProblem::NotADate},   {"", DateProblem::NotADate},
        {"today", DateProblem::NotADate},        {"20270104", DateProblem::NotADate},
    };
    for (const auto& c : cases) {
        // No case reads as this date, so any write by a refused ReadDate is seen below.
        CivilDate date{1, 1, 1};
        EXPECT_EQ(ReadDate(c.Text, date), c.Problem) << c.Text;
        if (c.Problem != DateProblem::None) {
            EXPECT_EQ(date, (CivilDate{1, 1, 1})) << c.Text << ": set though refused";
            continue;
        }
        // An accepted date must be written back as exactly the text it was read from, leading
        // zeros included.
        char shown[DateChars];
        FormatDate(date, shown);
        EXPECT_EQ(std::string(shown), c.Text);
    }
}

// The first output of splitmix64 started at 0 is a published value; every day of the range has a
// seed of its own, and neighbours differ in many bits, not in the last few.
TEST(DayGame, EachDayHasASeedOfItsOwnAndNeighboursShareNoPattern) {
    EXPECT_EQ(DaySeed(0), 0xE220A8397B1DCDAFull);
    std::set<std::uint64_t> seeds;
    int fewestBits = 64;
    for (std::int64_t day = DayNumber(FirstDay); day <= DayNumber(LastDay); ++day) {
        seeds.insert(DaySeed(day));
        // The XOR leaves a one for each bit in which the two seeds differ. Day 0 has no neighbour
        // before it in the range.
        if (day > 0) fewestBits = std::min(fewestBits, std::popcount(DaySeed(day) ^ DaySeed(day - 1)));
    }
    // A set drops duplicates, so its size equals the number of days only if no two share a seed:
    // 36524 + 1 = 36525 for 2000 to 2099.
    EXPECT_EQ(seeds.size(), static_cast<std::size_t>(DayNumber(LastDay) + 1));
    EXPECT_GE(fewestBits, 12);
}

// The landscape every backend must draw on these days (tests/support/days.txt, which the window,
// exe and page tests read too).
struct DayHeights {
    std::string Date;
    // As many as the line holds; the whole vector is compared, so a number too few or too many in
    // the table fails as well.
    std::vector<int> Heights;
};
// A line is a date and then its heights, parted by blanks; empty lines and those starting with #
// are skipped. A file that cannot be opened gives an empty list and no error, so the caller must
// check the size.
std::vector<DayHeights> DaysTable() {
    std::ifstream in(UFO_DAYS_TABLE);
    std::vector<DayHeights> days;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        DayHeights day;
        fields >> day.Date;
        for (int height = 0; fields >> height;)
            day.Heights.push_back(height);
        days.push_back(day);
    }
    return days;
}

// Starts a fresh game on the given day and returns a copy of its heights, since the next start
// overwrites the global array. The arguments must be answered before StartUp, or the landscape
// would be drawn from the clock's seed.
std::vector<int> HeightsOfDay(const std::string& date, std::uint64_t clockSeed) {
    ResetEverything();
    HeadlessConfig config;
    config.Seed = clockSeed;
    HeadlessStart(config);
    fs::current_path(DistDir());
    const char* argv[] = {"ufo", "--day", date.c_str()};
    // -1 means that the game is to be played. This is EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(AnswerArguments(3, argv), -1) << date;
    StartUp();
    return {Heights, Heights + HeightCount};
}

TEST(DayGame, TheTablesDaysDrawTheirLandscapeWhateverTheClock) {
    const std::vector<DayHeights> days = DaysTable();
    // Without this, a missing table would let the loop below pass with nothing compared.
    ASSERT_GE(days.size(), 8u) << UFO_DAYS_TABLE;
    std::set<std::vector<int>> landscapes;
    for (const DayHeights& day : days) {
        const std::vector<int> drawn = HeightsOfDay(day.Date, 1);
        // Built in the table's own format, so a failure shows the line as the table would hold it.
        std::string line = day.Date;
        for (const int height : drawn)
            line += " " + std::to_string(height);
        EXPECT_EQ(drawn, day.Heights) << "the game draws: " << line;
        EXPECT_EQ(HeightsOfDay(day.Date, 0xFEEDFACEull), drawn) << day.Date << " follows the clock";
        EXPECT_EQ(std::string(Utf8Text(GameTitle()).CStr()), "Ufo - napi táj: " + day.Date);
        landscapes.insert(drawn);
    }
    EXPECT_EQ(landscapes.size(), days.size()) << "two days drew the same landscape";
}

// Without --day the clock's seed is the game's, as it always was.
TEST(DayGame, WithoutADayTheClockSeedsTheGame) {
    ResetEverything();
    HeadlessStart({});
    const char* argv[] = {"ufo"};
    EXPECT_EQ(AnswerArguments(1, argv), -1);
    EXPECT_FALSE(DayChosen());
    HeadlessConfig config;
    config.Seed = 77;
    // The seed is set after the arguments were answered, so 77 comes out only if nothing fixed the
    // seed earlier.
    HeadlessStart(config);
    EXPECT_EQ(GameSeed(), 77u);
    EXPECT_EQ(std::string(Utf8Text(GameTitle()).CStr()), "Ufo");
}

// --day with no date is the player's own date.
TEST(DayGame, DayWithoutADateIsTodayOnThePlayersClock) {
    // The word after --day is another option here and must not be taken for its date.
    const char* argv[] = {"ufo", "--day", "--record", "game.ufo"};
    const ArgumentsAnswer answer = ReadArguments(4, argv);
    EXPECT_TRUE(answer.Play);
    EXPECT_TRUE(answer.Daily);
    EXPECT_EQ(answer.Day, LocalToday());
    EXPECT_STREQ(answer.RecordTo, "game.ufo");
}

TEST(DayGame, TheDayOptionCombinesWithRecordingAndIsRefusedWithAReplay) {
    struct Case {
        std::vector<const char*> Arguments;
        bool Play;
        const char* Starts; // the refusal's first line
    };
    // A refusal must name what was wrong, and an escape character in the argument comes back as
    // '?', so it cannot steer the terminal. --day with --replay is refused in either order.
    const Case cases[] = {
        {{"--day", "2027-01-04"}, true, ""},
        {{"--day", "2027-01-04", "--record", "a.ufo"}, true, ""},
        {{"--record", "a.ufo", "--day", "2027-01-04"}, true, ""},
        {{"--day", "2027-02-30"}, false, "ufo: there is no day 2027-02-30 in the calendar\n"},
        {{"--day", "1999-12-31"},
         false,
         "ufo: the game knows the days from 2000-01-01 to 2099-12-31, not 1999-12-31\n"},
        {{"--day", "2100-01-01", "--record", "a.ufo"},
         false,
         "ufo: the game knows the days from 2000-01-01 to 2099-12-31, not 2100-01-01\n"},
        {{"--day", "04/01/2027"}, false, "ufo: --day takes a date as YYYY-MM-DD, not '04/01/2027'\n"},
        {{"--day", "a\x1b[2J"}, false, "ufo: --day takes a date as YYYY-MM-DD, not 'a?[2J'\n"},
        {{"--day", "2027-01-04", "--replay", "a.ufo"},
         false,
         "ufo: --day and --replay do not go together: a recorded game keeps its own landscape\n"},
        {{"--replay", "a.ufo", "--day"},
         false,
         "ufo: --day and --replay do not go together: a recorded game keeps its own landscape\n"},
        {{"--day", "2027-01-04", "--day", "2027-01-05"}, false, "ufo: --day is given twice\n"},
        {{"--day", "2027-01-04", "2027-01-05"}, false, "ufo: unexpected argument '2027-01-05'\n"},
        {{"--day", "2027-01-04", "--record"}, false, "ufo: --record needs a file name\n"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"ufo"};
        argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
        const ArgumentsAnswer answer = ReadArguments(static_cast<int>(argv.size()), argv.data());
        std::string what;
        for (const char* argument : c.Arguments)
            what += std::string(argument) + " ";
        EXPECT_EQ(answer.Play, c.Play) << what;
        if (c.Play) {
            EXPECT_TRUE(answer.Daily) << what;
            EXPECT_EQ(answer.Day, (CivilDate{2027, 1, 4})) << what;
            // The cases that play have two words, or four when --record and its file are among
            // them.
            EXPECT_EQ(answer.RecordTo != nullptr, c.Arguments.size() == 4) << what;
            continue;
        }
        EXPECT_FALSE(answer.Daily) << what;
        EXPECT_EQ(answer.ExitCode, 2) << what;
        EXPECT_TRUE(answer.ToStandardError) << what;
        const std::string text = answer.Text;
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(text.rfind(c.Starts, 0), 0u) << what << ": " << text;
        EXPECT_NE(text.find("\nUsage: ufo "), std::string::npos) << what << ": " << text;
    }
}

// A day's game recorded keeps the day's seed: the replay, with no --day and another clock, flies
// over the same landscape to the same picture.
TEST(DayGame, ARecordedDaysGameReplaysOverTheSameLandscape) {
    ResetEverything();
    HeadlessConfig config;
    config.Seed = 3;
    config.Keys = {{0, CharKey(' ')}, {20, CharKey('H')}, {40, EscKey}};
    HeadlessStart(config);
    fs::current_path(DistDir());
    GameFolder folder;
    // Kept in a variable because argv points into its characters.
    const std::string file = (folder.Path() / "day.ufo").string();
    const char* argv[] = {"ufo", "--day", "2028-02-29", "--record", file.c_str()};
    ASSERT_EQ(AnswerArguments(5, argv), -1);
    const Outcome live = RunRoutine([] { RunGame(); });
    EXPECT_EQ(live.ExitCode, 0);
    // Heights and picture are taken now, before the replay below draws over both.
    const std::vector<int> liveHeights(Heights, Heights + HeightCount);
    const std::uint64_t liveHash = PictureHash();

    Recording recording;
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(DecodeRecording(bytes.data(), bytes.size(), recording), RecordingProblem::None);
    // The recording must hold the seed of day 10286 (21243 - 10957), not the 3 the clock offered.
    EXPECT_EQ(recording.Seed, DaySeed(DayNumber({2028, 2, 29})));
    Scenario replay = ReplayScenario(file);
    // A third seed, unlike the clock's and the day's: a replay that followed the clock would fly
    // over other ground.
    replay.Seed = 99;
    EXPECT_EQ(RunScenario(replay).ExitCode, 0);
    EXPECT_EQ(std::vector<int>(Heights, Heights + HeightCount), liveHeights);
    EXPECT_EQ(PictureHash(), liveHash);
}

} // namespace
