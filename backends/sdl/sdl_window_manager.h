// Whether someone manages the windows of the display.
#pragma once

#include <SDL.h>

// False when the window's display is run without a window manager, so that nobody would resize a
// window asked to fill the screen; true where that cannot be told or is no question.
bool WindowManagerRuns(SDL_Window* window);
