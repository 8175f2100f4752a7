#include "game/entry.h"
#include "platform/data_folder.h"

#include <SDL.h>

int main(int, char**) {
    UseInstalledDataFolder();
    RunGame();
    return 0;
}
