// The installed game keeps its files in a data folder of its own. It still reads them from the
// current directory, as the game always has, so that a player's own files there come first.
#pragma once

#include <cstddef>

// Whether the palette is in the current directory as the game would open it (whatever its letter
// case); one that is there but cannot be opened counts as there, so that the game reports the
// player's own file.
bool PaletteInCurrentDirectory();

// Changes into folder when the current directory holds no palette file, looked up as the game
// looks it up, and tells the file layer so that its diagnostics name the folder. When the folder
// cannot be entered, the file layer fails the game's opens with the reason (13 for a folder the
// player may not read), named with the folder. Returns whether the current directory changed.
bool UseDataFolderWhenMissing(const char* folder);

// The folder that relative names from the folder holding program, with "." and ".." folded away:
// a program's own path (as the system gives it) holds no links, so ".." is its folder's parent.
// False when it does not fit in capacity bytes.
bool DataFolderBeside(const char* program, const char* relative, char* folder, std::size_t capacity);

// The installed program's data folder, relative to the program's own folder; nullptr for a program
// outside an installation, which reads the current directory only. Each program links its own
// (install_place.cpp).
extern const char* const InstalledDataFolder;

// The installed program's data folder lies at a fixed place beside the program's own folder
// (relative, from InstalledDataFolder); nullptr leaves the game in the current directory.
void UseInstalledDataFolder(const char* relative);
