// Replays a recorded game headless and prints its exit code and its last picture's hash, the
// reference that the window, the exe and the page are held to.
// Usage: replay_hash <recording>
#include "tests/harness.h"

#include <cinttypes>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <recording>\n", argv[0]);
        return 2;
    }
    try {
        const Outcome outcome = RunScenario(ReplayScenario(std::filesystem::absolute(argv[1])));
        if (outcome.How != Outcome::Ending::Exited) {
            std::fprintf(stderr, "replay_hash: the replay did not end\n");
            return 1;
        }
        std::printf("%d %016" PRIx64 " %d\n", outcome.ExitCode, PictureHash(), outcome.Pauses);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "replay_hash: %s\n", error.what());
        return 2;
    }
    return 0;
}
