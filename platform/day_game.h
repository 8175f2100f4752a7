// The landscape of a day: every player who plays the same date gets the same game, because its
// seed comes from the date alone. Days are counted from 2000-01-01 (day 0), the first day the game
// knows, in the proleptic Gregorian calendar; the last is 2099-12-31.
#pragma once

#include <cstdint>

struct CivilDate {
    int Year;
    int Month; // 1 to 12
    int Day;   // 1 to the month's length
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

constexpr CivilDate FirstDay{2000, 1, 1};
constexpr CivilDate LastDay{2099, 12, 31};
// "YYYY-MM-DD" and its terminating zero.
constexpr int DateChars = 11;

// Days from 2000-01-01 to date (negative before it), for any date of the calendar.
std::int64_t DayNumber(CivilDate date);
// The date of a day number: the inverse of DayNumber.
CivilDate DateOfDay(std::int64_t dayNumber);
bool DateExists(CivilDate date);

enum class DateProblem { None, NotADate, NoSuchDay, OutOfRange };
// Reads exactly "YYYY-MM-DD"; the date is set only when it is a day the game knows.
DateProblem ReadDate(const char* text, CivilDate& date);
// "YYYY-MM-DD" into out, which holds DateChars bytes.
void FormatDate(CivilDate date, char* out);

// The seed of a day: its number through a 64-bit mixer (the first output of splitmix64 started
// at the day number), so that neighbouring days share no pattern of bits.
std::uint64_t DaySeed(std::int64_t dayNumber);

// The player's date on their own clock.
CivilDate LocalToday();

// This run plays the given day's landscape instead of one from the clock.
void PlayDay(CivilDate date);
// Back to the clock's game, as at program start.
void ForgetDay();
bool DayChosen();
CivilDate ChosenDay();

// The seed the game starts from: the chosen day's, or else the clock's.
std::uint64_t GameSeed();

// The window's title while the chosen day is played, code page 437.
const char* DayTitle();
