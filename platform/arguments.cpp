#include "arguments.h"

#include "backends/backend.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* Usage = "Usage: ufo [--help | --version]\n";

constexpr const char* Help =
    "Usage: ufo [--help | --version]\n"
    "\n"
    "Land a flying saucer gently on a random landscape. The game reads its palette and its\n"
    "pictures from the current directory; when it holds no Ufo.pal, an installed game reads\n"
    "them from its data folder, and ufo.exe from its own folder.\n"
    "\n"
    "  Up, Shift+H      lower thruster: climb\n"
    "  Left, Shift+K    right thruster: drift left\n"
    "  Right, Shift+M   left thruster: drift right\n"
    "  Esc              end the game\n"
    "  Esc, Enter       close the window after a landing\n"
    "  Alt+Enter        window or full screen\n"
    "\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "More: the manual page (man 6 ufo), and README.md and docs/ at\n"
    UFO_HOMEPAGE "\n";

char Answer[256];

} // namespace

ArgumentsAnswer ReadArguments(int argc, const char* const* argv) {
    if (argc <= 1) return {true, 0, false, ""};
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return {false, 0, false, Help};
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::snprintf(Answer, sizeof Answer, "ufo %s\n", UFO_VERSION);
        return {false, 0, false, Answer};
    }
    // Names the argument it cannot take, shortened and with control characters shown as '?' so
    // that whatever was typed cannot upset the terminal.
    const auto known = [](const char* argument) {
        return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0;
    };
    const char* wrong = known(argv[1]) ? argv[2] : argv[1];
    char shown[61];
    std::size_t length = 0;
    for (; wrong[length] != '\0' && length + 1 < sizeof shown; ++length) {
        const auto byte = static_cast<unsigned char>(wrong[length]);
        shown[length] = byte < 0x20 || byte == 0x7F ? '?' : wrong[length];
    }
    shown[length] = '\0';
    std::snprintf(Answer, sizeof Answer, "ufo: unexpected argument '%s'\n%s", shown, Usage);
    return {false, 2, true, Answer};
}

int AnswerArguments(int argc, const char* const* argv) {
    const ArgumentsAnswer answer = ReadArguments(argc, argv);
    if (answer.Play) return -1;
    // The backend's streams: a program without a console of its own finds its parent's there.
    if (answer.ToStandardError)
        BackendWriteDiagnostic(answer.Text);
    else
        BackendWriteOutput(answer.Text, std::strlen(answer.Text));
    return answer.ExitCode;
}
