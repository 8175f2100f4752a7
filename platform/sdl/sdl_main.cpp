#include "game/entry.h"
#include "platform/arguments.h"
#include "platform/data_folder.h"

#include <SDL.h>

int main(int argc, char** argv) {
    if (const int exitCode = AnswerArguments(argc, argv); exitCode >= 0) return exitCode;
    UseInstalledDataFolder();
    RunGame();
    return 0;
}
