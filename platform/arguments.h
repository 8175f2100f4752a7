// The command line. The game takes no options of its own; --help and --version answer and end,
// --record and --replay keep a game in a file and show it again, --day plays a day's landscape.
#pragma once

#include "day_game.h"

#include <cstddef>

struct ArgumentsAnswer {
    bool Play;              // no arguments: the game starts
    int ExitCode;           // otherwise the program ends at once with this code
    bool ToStandardError;   // where Text goes: a usage error goes to standard error
    const char* Text;       // what to write before ending
    const char* RecordTo;   // play and keep the game in this file
    const char* ReplayFrom; // show the game kept in this file
    bool Daily = false;     // --day: the landscape of Day instead of one from the clock
    CivilDate Day = {};
};

// An argument as a diagnostic names it: shortened to capacity - 1 bytes, with control characters
// shown as '?' so that whatever was typed cannot upset the terminal.
void ShowArgument(const char* argument, char* shown, std::size_t capacity);

// What the arguments ask for; the text lives until the next call.
ArgumentsAnswer ReadArguments(int argc, const char* const* argv);

// Writes the answer for the arguments through the backend's standard streams and gives the exit
// code to end with, or -1 when the game is to start (recorded or replayed when asked, a file that
// cannot be read or written refused with 2). Every main calls this first.
int AnswerArguments(int argc, const char* const* argv);
