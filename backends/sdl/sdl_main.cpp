#include "backends/common/data_folder.h"
#include "backends/common/standard_streams.h"
#include "game/entry.h"
#include "platform/arguments.h"

#include <SDL.h>

#include <csignal>

int main(int argc, char** argv) {
    // Before anything can open a descriptor: a closed standard stream must not be taken over by
    // the display connection.
    OpenClosedStandardStreams();
    // A reader that went away (ufo | head) makes a write fail, not the program: the exit code
    // stays the game's.
    std::signal(SIGPIPE, SIG_IGN);
    if (const int exitCode = AnswerArguments(argc, argv); exitCode >= 0) return exitCode;
    UseInstalledDataFolder(InstalledDataFolder);
    RunGame();
    return 0;
}
