#include "game/entry.h"
#include "platform/arguments.h"
#include "backends/backend.h"

// A GUI program: no console opens with the window; the backend finds the parent's. Ending through
// the backend also shows a usage error in a message box when nobody reads the streams.
int main(int argc, char** argv) {
    if (const int exitCode = AnswerArguments(argc, argv); exitCode >= 0) BackendExit(exitCode);
    RunGame();
    return 0;
}
