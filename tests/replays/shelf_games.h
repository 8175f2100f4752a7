// The games on the shelf of recordings, each played by a script: a pilot that reads the craft's
// state after every pause and presses the keys a player would.
#pragma once

#include "tests/harness.h"

#include <string>
#include <vector>

struct ShelfGame {
    std::string Name;
    std::string Story; // what happens in it, for the shelf's list
    Scenario Play;     // the scripted play, recorded
};

std::vector<ShelfGame> ShelfGames();

// One line of the shelf's list: name, exit code, final picture's hash, and the story.
struct ShelfEntry {
    std::string Name;
    int ExitCode = 0;
    std::uint64_t Hash = 0;
};
std::vector<ShelfEntry> ReadShelfList(const std::filesystem::path& file);
std::string ShelfLine(const std::string& name, int exitCode, std::uint64_t hash, const std::string& story);
