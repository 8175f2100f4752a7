// Where the installed program's data folder lies from the program's own folder; this file alone is
// built with the installation's UFO_DATA_FROM_PROGRAM, the program in dist/ has none.
#include "backends/common/data_folder.h"

#ifdef UFO_DATA_FROM_PROGRAM
const char* const InstalledDataFolder = UFO_DATA_FROM_PROGRAM;
#else
const char* const InstalledDataFolder = nullptr;
#endif
