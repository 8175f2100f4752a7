// Plays the shelf's games by their scripts and writes their recordings and the shelf's list, with
// each game's exit code and the hash of its last picture.
// Usage: make_shelf <folder>     (tests/replays/ in the sources)
#include "tests/replays/shelf_games.h"

#include "crash/debris.h"
#include "game/state.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::string list =
        "# name exit-code picture-hash story; made by make_shelf from tests/replays/shelf_games.cpp\n";
    for (const ShelfGame& game : ShelfGames()) {
        const Outcome outcome = RunScenario(game.Play);
        if (outcome.How != Outcome::Ending::Exited || outcome.Recorded.empty()) {
            std::fprintf(stderr, "make_shelf: %s did not end as a game ends (%d, %d pauses, at %.1f %.1f)\n",
                         game.Name.c_str(), static_cast<int>(outcome.How), outcome.Pauses, CraftX, CraftY);
            return 1;
        }
        const std::uint64_t hash = PictureHash();
        std::fprintf(
            stderr,
            "%-22s exit %d, %6d frames, fuel %3d, crashed %d, at (%.1f, %.1f) v (%.2f, %.2f), %zu bytes\n",
            game.Name.c_str(), outcome.ExitCode, outcome.Pauses, Fuel, Pieces[1].Picture.Width > 0, CraftX,
            CraftY, CraftVX, CraftVY, outcome.Recorded.size());
        std::ofstream out(folder / (game.Name + ".ufo"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(outcome.Recorded.data()),
                  static_cast<std::streamsize>(outcome.Recorded.size()));
        list += ShelfLine(game.Name, outcome.ExitCode, hash, game.Story);
    }
    std::ofstream(folder / "shelf.txt", std::ios::trunc) << list;
    return 0;
}
