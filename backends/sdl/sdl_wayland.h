// What the window needs of the Wayland display beneath SDL, where there is one.
#pragma once

struct SDL_Window;

// The Wayland connection of the window, or nullptr when it is not on Wayland.
void* WaylandConnectionOf(SDL_Window* window);

// Waits until the connection has something to read or timeoutMs passed, leaving the reading to
// SDL. False when it cannot wait on this connection (the caller then sleeps).
bool WaitForWayland(void* connection, int timeoutMs);
