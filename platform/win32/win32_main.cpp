#include "game/entry.h"

// A GUI program: no console opens with the window; the backend finds the parent's.
int main() {
    RunGame();
    return 0;
}
