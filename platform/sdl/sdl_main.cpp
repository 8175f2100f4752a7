#include "game/entry.h"
#include "platform/arguments.h"

#include <SDL.h>

int main(int argc, char** argv) {
    if (const int exitCode = AnswerArguments(argc, argv); exitCode >= 0) return exitCode;
    RunGame();
    return 0;
}
