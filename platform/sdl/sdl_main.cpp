#include "game/entry.h"
#include "platform/arguments.h"
#include "platform/data_folder.h"
#include "platform/standard_streams.h"

#include <SDL.h>

int main(int argc, char** argv) {
    // Before anything can open a descriptor: a closed standard stream must not be taken over by
    // the display connection.
    OpenClosedStandardStreams();
    if (const int exitCode = AnswerArguments(argc, argv); exitCode >= 0) return exitCode;
    UseInstalledDataFolder();
    RunGame();
    return 0;
}
