// The installed game keeps its files in a data folder of its own. It still reads them from the
// current directory, as the game always has, so that a player's own files there come first.
#pragma once

// Whether the palette is in the current directory as the game would open it (whatever its letter
// case); one that is there but cannot be opened counts as there, so that the game reports the
// player's own file.
bool PaletteInCurrentDirectory();

// Changes into folder when the current directory holds no palette file, looked up as the game
// looks it up. Says on standard error when the folder cannot be entered; the game then reports
// the missing palette as always. Returns whether the current directory changed.
bool UseDataFolderWhenMissing(const char* folder);

// The installed program's data folder lies at a fixed place beside the program's own folder;
// programs outside an installation read the current directory only.
void UseInstalledDataFolder();
