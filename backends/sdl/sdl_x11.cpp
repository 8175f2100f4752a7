#include "backends/sdl/sdl_x11.h"

#include "backends/backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(UFO_HAVE_X11)
#include <X11/Xlibint.h>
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

namespace {

// Xlib's hook for turning events from the wire into queued events, which is where the changes of
// the window are held back.
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The kinds held back: for each only the latest matters (where the window is and how big, that it
// needs drawing, whether the pointer is over it). The pointer's crossings come with every resize
// under a resting pointer, and SDL answers each with requests of its own.
struct HeldKind {
    int Type;
    WireToEvent Convert;
};
HeldKind Kinds[] = {
    {ConfigureNotify, nullptr}, {Expose, nullptr}, {EnterNotify, nullptr}, {LeaveNotify, nullptr}};
enum Slot { Configure, Exposure, Crossing, SlotCount };
::Window Watched = 0;
XEvent Latest[SlotCount];
bool Holding[SlotCount] = {};

Slot SlotOf(int type) {
    return type == ConfigureNotify ? Configure : type == Expose ? Exposure : Crossing;
}

Bool Hold(Display* display, XEvent* event, xEvent* wire) {
    const int type = wire->u.u.type & 0x7F;
    WireToEvent convert = nullptr;
    for (const HeldKind& kind : Kinds)
        if (kind.Type == type) convert = kind.Convert;
    if (convert == nullptr || !convert(display, event, wire)) return False;
    if (event->xany.window != Watched) return True;
    const Slot slot = SlotOf(event->type);
    Latest[slot] = *event;
    if (slot == Exposure) Latest[slot].xexpose.count = 0;
    Holding[slot] = true;
    return False;
}

} // namespace

void ReleaseWindowChanges(void* connection) {
    auto* display = static_cast<Display*>(connection);
    if (display == nullptr) return;
    // What they say is the window's state now, which is all that SDL takes from them.
    for (int slot = SlotCount - 1; slot >= 0; --slot)
        if (Holding[slot]) XPutBackEvent(display, &Latest[slot]);
    for (bool& holding : Holding)
        holding = false;
}

namespace {

bool HoldsChanges() {
    for (const bool holding : Holding)
        if (holding) return true;
    return false;
}

} // namespace

void* DisplayConnectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    if (Watched == 0) {
        Watched = info.info.x11.window;
        for (HeldKind& kind : Kinds)
            kind.Convert = XESetWireToEvent(display, kind.Type, Hold);
    }
    return display;
}

bool WaitForDisplay(void* connection, int timeoutMs, bool changesWake) {
    auto* display = static_cast<Display*>(connection);
    if (display == nullptr) return false;
    // Events read meanwhile (while presenting, say) already wait in Xlib's queue; this also sends
    // whatever requests are still buffered.
    if (XPending(display) > 0 || (changesWake && HoldsChanges())) return true;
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
void ReleaseWindowChanges(void*) {}
bool WaitForDisplay(void*, int, bool) {
    return false;
}

#endif
