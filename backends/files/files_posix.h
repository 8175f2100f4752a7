// The parts of the operating system's file store that differ between systems: opening a name
// inside the current directory only, and listing that directory. Linux has calls of its own for
// both; every other system (and Linux, when asked to) takes the portable POSIX path.
#pragma once

#include <cstddef>

// Room for one directory entry's name and its end.
constexpr std::size_t FolderNameCapacity = 256;

// Flags of every open: reading only, and a named pipe must not block the game.
int FolderOpenFlags();

// Opens name, a plain name without '/', for reading inside the current directory: a symbolic
// link may not lead out of it. Gives 0 and the descriptor, or the system's error number.
int OpenInFolder(const char* name, int& descriptor);

// The same with openat and O_NOFOLLOW alone: a link is followed only while it names another
// entry of the current directory, by its name or by its absolute path. Any system has it; Linux
// falls back on it when the kernel is too old to confine a look-up itself, and for the absolute
// links that the kernel's confinement refuses.
int OpenInFolderPortably(const char* name, int& descriptor);

// Calls visit with the name of every entry of the current directory; false when the directory
// cannot be read.
bool VisitFolder(void (*visit)(const char* entry, void* context), void* context);

// Says in words why an open is refused where the system's error number alone would mislead
// (a link out of the folder is no "cross-device link"). reason must outlive the diagnostic.
void RefuseBecause(int error, const char* reason);

// Forgets the names found regardless of case, as at the start of the program; for tests that
// look up the same names in folders of their own.
void ForgetFolderAnswers();

// True for a name that stays in the current directory: not empty, no '/', not "." or "..".
bool IsPlainName(const char* name);
