#include "backends/backend.h"
#include "backends/win32/win32_program.h"
#include "game/entry.h"
#include "platform/arguments.h"

// A GUI program: no console opens with the window; the backend finds the parent's. Ending through
// the backend also shows an answer in a message box when nobody reads the streams.
int main() {
    const ProgramArguments& arguments = ReadProgramArguments();
    if (const int exitCode = AnswerArguments(arguments.Count, arguments.Values); exitCode >= 0)
        BackendExit(exitCode);
    UseProgramFolderWhenMissing();
    RunGame();
    return 0;
}
