#include "game/entry.h"

#include <SDL.h>

int main(int, char**) {
    RunGame();
    return 0;
}
