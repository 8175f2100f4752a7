// The system's own DLLs that the exe loads when it needs them rather than importing them.
#pragma once

#include <windows.h>

// name (such as L"winmm.dll") from the system's folder, by its full path: never a file of that name
// beside the exe or in the current folder. nullptr when the system has none.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Asks the system for its 1 ms tick (timeBeginPeriod), which a timer needs before Windows 10 to
// wake finer than every 15.6 ms; kept until the program ends. False when the system refused.
bool AskForFinerTick();
