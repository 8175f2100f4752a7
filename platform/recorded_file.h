// --record and --replay: a recorded game kept in a file.
#pragma once

// The game about to start is recorded into path when the program ends. Gives -1 to go on and
// play, or 2 (the reason written) when no file can be made there.
int RecordToFile(const char* path);

// The game about to start is the one recorded in path. Gives -1 to go on and show it, or 2 (the
// reason written) when the file holds no recording this game can show.
int ReplayFromFile(const char* path);
