#include "platform/sdl/sdl_x11.h"

#include "platform/backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(UFO_HAVE_X11)
#include <poll.h>

namespace {

XErrorHandler PreviousHandler = nullptr;
bool Ended = false;

int OnDisplayError(Display* display, XErrorEvent* error) {
    // During the game an X error is a real fault and keeps Xlib's verdict; after the ending it
    // can only come from taking the window down, and the game's code stands.
    if (!Ended && PreviousHandler != nullptr) return PreviousHandler(display, error);
    char line[160];
    std::snprintf(line, sizeof line, "ufo: the display reported error %d to request %d at the end; ignored\n",
                  error->error_code, error->request_code);
    BackendWriteDiagnostic(line);
    return 0;
}

} // namespace

void GuardDisplayErrors() {
    // Installed before SDL's own handler, which passes errors on to it and puts it back when SDL
    // closes its connections.
    if (PreviousHandler == nullptr) PreviousHandler = XSetErrorHandler(OnDisplayError);
}

void EndingBegins() {
    Ended = true;
}

void* DisplayConnectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

bool WaitForDisplay(void* connection, int timeoutMs) {
    auto* display = static_cast<Display*>(connection);
    if (display == nullptr) return false;
    // Events read meanwhile (while presenting, say) already wait in Xlib's queue; this also sends
    // whatever requests are still buffered.
    if (XPending(display) > 0) return true;
    pollfd input{ConnectionNumber(display), POLLIN, 0};
    poll(&input, 1, timeoutMs);
    return true;
}

#else

void GuardDisplayErrors() {}
void EndingBegins() {}
void* DisplayConnectionOf(SDL_Window*) {
    return nullptr;
}
bool WaitForDisplay(void*, int) {
    return false;
}

#endif
