#include "game/entry.h"

int main() {
    RunGame();
}
