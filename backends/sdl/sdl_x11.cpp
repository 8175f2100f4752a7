#include "backends/sdl/sdl_x11.h"

#include "backends/backend.h"
#include "backends/common/clock.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(UFO_HAVE_X11)
#include <X11/Xlibint.h>
#include <poll.h>

namespace {

XErrorHandler PreviousHandler = nullptr;
bool Ended = false;
::Window Watched = 0; // the game's window, once it is shown

int OnDisplayError(Display* display, XErrorEvent* error) {
    // Another client destroyed the window (xdotool windowclose, xkill -id): that ends the game
    // as its close button does, with 0.
    if (Watched != 0 && error->resourceid == Watched &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        BackendExit(0);
    // During the game any other X error is a real fault and keeps Xlib's verdict; after the
    // ending it can only come from taking the window down, and the game's code stands.
    if (!Ended && PreviousHandler != nullptr) return PreviousHandler(display, error);
    char line[160];
    std::snprintf(line, sizeof line, "ufo: the display reported error %d to request %d at the end; ignored\n",
                  error->error_code, error->request_code);
    BackendWriteDiagnostic(line);
    return 0;
}

int OnDisplayLost(Display* display) {
    char line[200];
    std::snprintf(line, sizeof line, "ufo: the connection to the display %s was lost\n",
                  DisplayString(display));
    BackendWriteDiagnostic(line);
    BackendExit(1);
}

} // namespace

void GuardDisplayErrors() {
    // Installed before SDL's own handler, which passes errors on to it and puts it back when SDL
    // closes its connections.
    if (PreviousHandler == nullptr) PreviousHandler = XSetErrorHandler(OnDisplayError);
    XSetIOErrorHandler(OnDisplayLost);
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
XEvent Latest[SlotCount];
bool Holding[SlotCount] = {};

Slot SlotOf(int type) {
    return type == ConfigureNotify ? Configure : type == Expose ? Exposure : Crossing;
}

// Keys wait here rather than in Xlib's queue: SDL looks through the whole queue for a repeat at
// every release, which over a backlog of thousands costs the square of its length. They are
// handed on a handful at a time. When a flood fills the store the oldest are let go, so that the
// keys typed last (an Esc after the flood) still arrive; a release let go is kept aside, one per
// key, so that no key stays down.
constexpr int KeyStoreSize = 1024;
XEvent KeyStore[KeyStoreSize];
int KeyHead = 0;
int KeyCount = 0;
XEvent LooseRelease[256];
bool ReleaseLoose[256] = {};
int LooseCount = 0;

WireToEvent KeyConvert[2] = {nullptr, nullptr};
WireToEvent DestroyConvert = nullptr;

// While a storm lasts the changes stay held and nothing is presented, because SDL's handling of a
// change and every present ask the server for an answer, which comes only after the storm it is
// busy with.
unsigned long ChangesSeen = 0;
StormCount Storm;
// Reading the storm itself (a hundred thousand events a second) would still cost the frames their
// time, so while it rages the window stops listening for its changes, and listens again now and
// then to see whether the storm is over. Then it asks once where the window is and how big.
constexpr std::int64_t ListenAgainNs = 150'000'000;
constexpr long StormMasks = StructureNotifyMask | ExposureMask | EnterWindowMask | LeaveWindowMask;
Display* Connection = nullptr;
long ListeningMask = 0; // SDL's choice of the window's events
bool Deaf = false;
bool Missed = false; // changes went unheard
std::int64_t DeafSinceNs = 0;

unsigned long KeysSeen = 0;

// The window destroyed by another client ends the game as the close button does. It may have
// nothing to draw (at the prompt), so no error would tell.
Bool WatchDestroy(Display* display, XEvent* event, xEvent* wire) {
    if (DestroyConvert == nullptr || !DestroyConvert(display, event, wire)) return False;
    if (event->xdestroywindow.window == Watched) BackendExit(0);
    return True;
}

Bool HoldKey(Display* display, XEvent* event, xEvent* wire) {
    const int type = wire->u.u.type & 0x7F;
    const WireToEvent convert = KeyConvert[type == KeyPress ? 0 : 1];
    if (convert == nullptr || !convert(display, event, wire)) return False;
    if (event->xany.window != Watched) return True;
    ++KeysSeen;
    if (KeyCount == KeyStoreSize) {
        const XEvent& oldest = KeyStore[KeyHead];
        if (oldest.type == KeyRelease) {
            const unsigned code = oldest.xkey.keycode & 0xFF;
            if (!ReleaseLoose[code]) ++LooseCount;
            ReleaseLoose[code] = true;
            LooseRelease[code] = oldest;
        }
        KeyHead = (KeyHead + 1) % KeyStoreSize;
        --KeyCount;
    }
    KeyStore[(KeyHead + KeyCount) % KeyStoreSize] = *event;
    ++KeyCount;
    return False;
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
    if (slot != Crossing) ++ChangesSeen;
    return False;
}

} // namespace

namespace {

void Listen(long mask) {
    XSelectInput(Connection, Watched, mask);
    XFlush(Connection);
}

// The window as it is now, told to SDL the way the server would have: one change of each kind.
void AskWhereTheWindowIs() {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(Connection, Watched, &root, &x, &y, &width, &height, &border, &depth) == 0) return;
    if (XQueryTree(Connection, Watched, &root, &parent, &children, &count) != 0 && children != nullptr)
        XFree(children);
    XEvent& configure = Latest[Configure];
    configure = XEvent{};
    configure.xconfigure.type = ConfigureNotify;
    configure.xconfigure.display = Connection;
    configure.xconfigure.event = Watched;
    configure.xconfigure.window = Watched;
    configure.xconfigure.x = x;
    configure.xconfigure.y = y;
    configure.xconfigure.width = static_cast<int>(width);
    configure.xconfigure.height = static_cast<int>(height);
    configure.xconfigure.border_width = static_cast<int>(border);
    Holding[Configure] = true;
    XEvent& expose = Latest[Exposure];
    expose = XEvent{};
    expose.xexpose.type = Expose;
    expose.xexpose.display = Connection;
    expose.xexpose.window = Watched;
    expose.xexpose.width = static_cast<int>(width);
    expose.xexpose.height = static_cast<int>(height);
    Holding[Exposure] = true;
}

} // namespace

bool WindowStorm() {
    const std::int64_t now = MonotonicNs();
    if (Deaf) {
        if (now - DeafSinceNs < ListenAgainNs) return true;
        // A storm that goes on shows itself again within a span.
        Listen(ListeningMask);
        Deaf = false;
        Storm.ChangesAtSpanStart = ChangesSeen;
        Storm.SpanStartNs = now;
        return true;
    }
    // Only changes seen since the window listens again can make it stop listening.
    const bool seen = LookForStorm(Storm, ChangesSeen, now);
    if (seen && Connection != nullptr && ListeningMask != 0) {
        Listen(ListeningMask & ~StormMasks);
        Deaf = true;
        Missed = true;
        DeafSinceNs = now;
    } else if (!Storm.Raging && Missed) {
        Missed = false;
        AskWhereTheWindowIs();
    }
    return Storm.Raging;
}

void ReleaseWindowChanges(void* connection) {
    auto* display = static_cast<Display*>(connection);
    if (display == nullptr || WindowStorm()) return;
    // What they say is the window's state now, which is all that SDL takes from them.
    for (int slot = SlotCount - 1; slot >= 0; --slot)
        if (Holding[slot]) XPutBackEvent(display, &Latest[slot]);
    for (bool& holding : Holding)
        holding = false;
}

bool ReleaseKeys(void* connection, int most) {
    auto* display = static_cast<Display*>(connection);
    if (display == nullptr || (KeyCount == 0 && LooseCount == 0)) return false;
    const int count = KeyCount < most ? KeyCount : most;
    // Put back at the head of the queue, so the last first; the releases let go are older.
    for (int i = count - 1; i >= 0; --i)
        XPutBackEvent(display, &KeyStore[(KeyHead + i) % KeyStoreSize]);
    KeyHead = (KeyHead + count) % KeyStoreSize;
    KeyCount -= count;
    for (int code = 0; code < 256 && LooseCount > 0; ++code)
        if (ReleaseLoose[code]) {
            XPutBackEvent(display, &LooseRelease[code]);
            ReleaseLoose[code] = false;
            --LooseCount;
        }
    return true;
}

void CatchUp(void* connection) {
    auto* display = static_cast<Display*>(connection);
    if (display == nullptr) return;
    // Reads until the connection has nothing more, or for a few milliseconds at most when a
    // flood comes faster than that.
    constexpr std::int64_t MostNs = 4'000'000;
    const std::int64_t start = MonotonicNs();
    for (;;) {
        const unsigned long before = KeysSeen + ChangesSeen;
        const int queued = XQLength(display);
        if (XEventsQueued(display, QueuedAfterReading) == queued && KeysSeen + ChangesSeen == before) return;
        if (MonotonicNs() - start > MostNs) return;
    }
}

bool KeysWaiting() {
    return KeyCount > 0 || LooseCount > 0;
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
        KeyConvert[0] = XESetWireToEvent(display, KeyPress, HoldKey);
        KeyConvert[1] = XESetWireToEvent(display, KeyRelease, HoldKey);
        DestroyConvert = XESetWireToEvent(display, DestroyNotify, WatchDestroy);
        Connection = display;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, Watched, &attributes) != 0)
            ListeningMask = attributes.your_event_mask;
    }
    return display;
}

bool WaitForDisplay(void* connection, int timeoutMs, bool changesWake) {
    auto* display = static_cast<Display*>(connection);
    if (display == nullptr) return false;
    // Events read meanwhile (while presenting, say) already wait in Xlib's queue; this also sends
    // whatever requests are still buffered.
    if (XPending(display) > 0 || KeysWaiting() || (changesWake && HoldsChanges() && !WindowStorm()))
        return true;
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
bool ReleaseKeys(void*, int) {
    return false;
}

bool KeysWaiting() {
    return false;
}
void CatchUp(void*) {}
bool WindowStorm() {
    return false;
}
bool WaitForDisplay(void*, int, bool) {
    return false;
}

#endif

// Plain counting: the same with or without X beneath SDL.
bool LookForStorm(StormCount& count, unsigned long changesSeen, std::int64_t nowNs) {
    if (nowNs - count.SpanStartNs >= StormSpanNs) {
        const auto spans = static_cast<unsigned long>((nowNs - count.SpanStartNs) / StormSpanNs);
        count.Raging = changesSeen - count.ChangesAtSpanStart > StormChanges * spans;
        count.ChangesAtSpanStart = changesSeen;
        count.SpanStartNs = nowNs;
        return count.Raging;
    }
    if (changesSeen - count.ChangesAtSpanStart > StormChanges) {
        count.Raging = true;
        return true;
    }
    return false;
}
