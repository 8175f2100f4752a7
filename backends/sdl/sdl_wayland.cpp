#include "backends/sdl/sdl_wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(UFO_HAVE_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <poll.h>
#include <wayland-client.h>

void* WaylandConnectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    return info.info.wl.display;
}

bool WaitForWayland(void* connection, int timeoutMs) {
    auto* display = static_cast<wl_display*>(connection);
    if (display == nullptr) return false;
    // Events already read but not yet handed out: SDL's next look takes them at once.
    if (wl_display_prepare_read(display) != 0) return true;
    wl_display_flush(display);
    pollfd input{wl_display_get_fd(display), POLLIN, 0};
    poll(&input, 1, timeoutMs);
    // What came stays on the connection for SDL to read.
    wl_display_cancel_read(display);
    return true;
}

#else

void* WaylandConnectionOf(SDL_Window*) {
    return nullptr;
}
bool WaitForWayland(void*, int) {
    return false;
}

#endif
