// What the window needs to know of whoever manages the windows of the display.
#pragma once

#include <SDL.h>

// False when the window's display is run without a window manager, so that nobody would resize a
// window asked to fill the screen; true where that cannot be told or is no question.
bool WindowManagerRuns(SDL_Window* window);

// Whether the window fills the screen now, whoever put it there: the game itself, or the window
// manager on its own (its key for it, a tool that asks it).
bool WindowFillsScreen(SDL_Window* window);

// Asks the window manager to take the window out of a full screen that it made on its own; SDL,
// which never heard of that full screen, would not ask.
void LeaveManagersFullScreen(SDL_Window* window);

// Whether the window is maximised now, and asking for it again: some managers forget a maximise
// while the window fills the screen.
bool WindowMaximised(SDL_Window* window);
void MaximiseAgain(SDL_Window* window);

// The window manager's frame around a window that is not shown yet: its title bar and borders.
struct WindowFrame {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
};
WindowFrame FrameOf(SDL_Window* window);
bool operator==(const WindowFrame&, const WindowFrame&);

// The frame of the window now shown, from a manager that tells it only once the window is mapped
// (fluxbox does): looked at until it comes, for at most waitMs; known when it never does, or
// where frames are not told that way.
WindowFrame FrameOnceShown(SDL_Window* window, const WindowFrame& known, int waitMs);

// Moves the window's frame to x, y and makes the window width by height.
void PlaceWindow(SDL_Window* window, int x, int y, int width, int height);

// Names the window in the older property too, in the encoding X gives it (Latin-1, or compound
// text for what Latin-1 lacks); SDL writes there the UTF-8 bytes as they are.
void NameWindow(SDL_Window* window, const char* utf8Title);
