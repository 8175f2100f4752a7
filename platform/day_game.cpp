/*
 * Gives each calendar day a fixed seed and remembers the day chosen for play. DaySeed scrambles
 * the number that DayNumber counts for a date, and GameSeed returns that seed or, with no day
 * chosen, the clock's. The conversions check nothing themselves, so typed text has to pass
 * ReadDate first. The choice is one static state that PlayDay sets and ForgetDay clears, so
 * PlayDay must run before the seed is asked for.
 */
#include "day_game.h"

#include "backends/backend.h"
#include "text.h"

#include <ctime>

namespace {

// Day numbers count from 2000-01-01, which is this many days after 0000-03-01: the calendar's
// arithmetic is simplest from a year that starts in March, so that a leap day ends its year.
constexpr std::int64_t EpochFromMarchZero = 730425;
// 400 * 365 days and 97 leap days, after which the calendar repeats.
constexpr std::int64_t DaysIn400Years = 146097;

constexpr Text DayTitlePrefix = Cp437("Ufo - napi táj: ");

struct DayState {
    bool Chosen;
    CivilDate Date;
    Text Title;
};
DayState Chosen;

bool Before(CivilDate a, CivilDate b) {
    if (a.Year != b.Year) return a.Year < b.Year;
    if (a.Month != b.Month) return a.Month < b.Month;
    return a.Day < b.Day;
}

// month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int MonthLength(int year, int month) {
    constexpr int Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Lengths[month - 1];
}

// The value of count decimal digits, or -1 when one of them is not a digit.
int Digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::int64_t DayNumber(CivilDate date) {
    // The year from March on; January and February belong to the year before.
    const std::int64_t year = date.Year - (date.Month <= 2 ? 1 : 0);
    // Division truncates towards zero, so a negative year is shifted first to round down: year -1
    // falls in era -1, as its year 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t month = date.Month > 2 ? date.Month - 3 : date.Month + 9;
    // Months count from March as 0, and (153 * month + 2) / 5 is the number of days before the
    // month: 31 for April, 306 for January. So 2000-01-01 is day 306 of year 399 in era 4, which
    // comes out as day number 0.
    const std::int64_t dayOfYear = (153 * month + 2) / 5 + date.Day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * DaysIn400Years + dayOfEra - EpochFromMarchZero;
}

CivilDate DateOfDay(std::int64_t dayNumber) {
    const std::int64_t days = dayNumber + EpochFromMarchZero;
    const std::int64_t era = (days >= 0 ? days : days - (DaysIn400Years - 1)) / DaysIn400Years;
    const std::int64_t dayOfEra = days - era * DaysIn400Years;
    // Takes out the leap days so that plain division by 365 finds the year. The last term matters
    // on the era's final day: 2000-02-29 has dayOfEra 146096, and (146096 - 100 + 4 - 1) / 365
    // gives 399, where 400 would be one too many.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / (DaysIn400Years - 1)) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t month = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * month + 2) / 5 + 1);
    const auto civilMonth = static_cast<int>(month < 10 ? month + 3 : month - 9);
    const auto year = static_cast<int>(yearOfEra + era * 400 + (civilMonth <= 2 ? 1 : 0));
    return {year, civilMonth, day};
}

bool DateExists(CivilDate date) {
    // The month is tested first, so MonthLength never sees one outside its table.
    return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
           date.Day <= MonthLength(date.Year, date.Month);
}

DateProblem ReadDate(const char* text, CivilDate& date) {
    // Finds a short text before the fixed positions below are read, which could lie past its end.
    for (int i = 0; i < DateChars - 1; ++i)
        if (text[i] == '\0') return DateProblem::NotADate;
    if (text[DateChars - 1] != '\0' || text[4] != '-' || text[7] != '-') return DateProblem::NotADate;
    const CivilDate read{Digits(text, 4), Digits(text + 5, 2), Digits(text + 8, 2)};
    if (read.Year < 0 || read.Month < 0 || read.Day < 0) return DateProblem::NotADate;
    if (!DateExists(read)) return DateProblem::NoSuchDay;
    // Both comparisons are strict, so FirstDay and LastDay themselves are accepted. date is
    // written only after this last check.
    if (Before(read, FirstDay) || Before(LastDay, read)) return DateProblem::OutOfRange;
    date = read;
    return DateProblem::None;
}

void FormatDate(CivilDate date, char* out) {
    const int fields[3][2] = {{date.Year, 4}, {date.Month, 2}, {date.Day, 2}};
    int at = 0;
    for (const auto& [value, width] : fields) {
        if (at > 0) out[at++] = '-';
        auto left = static_cast<unsigned>(value);
        // Fills each field from its last digit back, which gives the leading zeros: month 2
        // becomes "02". out needs room for 11 bytes.
        for (int i = width - 1; i >= 0; --i, left /= 10)
            out[at + i] = static_cast<char>('0' + left % 10);
        at += width;
    }
    out[at] = '\0';
}

// Each step can be undone modulo 2^64, so two days never share a seed. Changing a constant would
// change the seeds of the days, and a date would no longer give the same landscape.
std::uint64_t DaySeed(std::int64_t dayNumber) {
    std::uint64_t z = static_cast<std::uint64_t>(dayNumber) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30u)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27u)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31u);
}

CivilDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    // tm counts years from 1900 and months from 0: 124, 1, 29 is 2024-02-29.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

void PlayDay(CivilDate date) {
    Chosen.Chosen = true;
    Chosen.Date = date;
    char shown[DateChars];
    FormatDate(date, shown);
    Chosen.Title = DayTitlePrefix + std::string_view(shown);
}

void ForgetDay() {
    Chosen = DayState{};
}

bool DayChosen() {
    return Chosen.Chosen;
}

CivilDate ChosenDay() {
    return Chosen.Date;
}

std::uint64_t GameSeed() {
    return Chosen.Chosen ? DaySeed(DayNumber(Chosen.Date)) : BackendClockSeed();
}

const char* DayTitle() {
    return Chosen.Title.CStr();
}
