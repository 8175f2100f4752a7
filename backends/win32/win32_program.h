// What the Windows program adds around the game: its arguments as the system has them, and its
// own folder as the place of its files.
#pragma once

struct ProgramArguments {
    int Count = 0;
    const char* const* Values = nullptr;
};

// The command line in UTF-8, so that any name the player typed reads back as typed; the C
// run-time's arguments are in the ANSI code page, which cannot hold most of them.
const ProgramArguments& ReadProgramArguments();

// Started from a shortcut whose "Start in" is another folder, or from a launcher, the current
// directory holds none of the game's files: the game then reads them from the exe's own folder.
// A palette in the current directory, the player's own, still wins.
void UseProgramFolderWhenMissing();
