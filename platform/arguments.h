// The command line. The game takes no options of its own; --help and --version answer and end.
#pragma once

struct ArgumentsAnswer {
    bool Play;            // no arguments: the game starts
    int ExitCode;         // otherwise the program ends at once with this code
    bool ToStandardError; // where Text goes: a usage error goes to standard error
    const char* Text;     // what to write before ending
};

// What the arguments ask for; the text lives until the next call.
ArgumentsAnswer ReadArguments(int argc, const char* const* argv);

// Writes the answer for the arguments through the backend's standard streams and gives the exit
// code to end with, or -1 when the game is to start. Every main calls this first.
int AnswerArguments(int argc, const char* const* argv);
