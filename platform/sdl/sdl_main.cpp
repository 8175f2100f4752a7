#include "game/entry.h"
#include "platform/standard_streams.h"

#include <SDL.h>

int main(int, char**) {
    OpenClosedStandardStreams();
    RunGame();
    return 0;
}
