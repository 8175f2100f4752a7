// A window manager just big enough for the window tests: it maps and configures windows as asked,
// puts a window in full screen and back when the window asks through _NET_WM_STATE, and iconifies
// a window on WM_CHANGE_STATE. No frames; a window that is mapped gets the keyboard focus.
//
//   stand_in_wm      (the display comes from DISPLAY; prints "ready" once it manages the screen)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/select.h>

namespace {

// The atoms are interned once in main by positional initialization, so the fields and that list
// must keep the same order.
struct Atoms {
    Atom State, Fullscreen, Supported, Check, Name, Utf8, ChangeState, WmState;
};

// Geometry of a window from just before it went full screen, with the position in root
// coordinates.
struct Saved {
    int X, Y;
    unsigned Width, Height;
};

// The signal handler may only write a flag of this type; the event loop reads it on each pass.
volatile std::sig_atomic_t Stop = 0;

// Xlib's default handler ends the program on an error, so a request to a window that has just gone
// would take the manager down.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
} // windows may go at any moment

// Turns false when the server rejects the redirect selection on the root window, which only one
// client at a time may hold.
bool Managing = true;
int RefuseOtherManager(Display*, XErrorEvent*) {
    Managing = false;
    return 0;
}

// Replaces the whole state list. With fullscreen false, zero elements are written, so the property
// stays but is empty.
void SetState(Display* display, const Atoms& atoms, Window window, bool fullscreen) {
    XChangeProperty(display, window, atoms.State, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atoms.Fullscreen), fullscreen ? 1 : 0);
}

// The two values are the state and the icon window, here none. Xlib takes format 32 data as an
// array of long, even where long has 64 bits.
void SetWmState(Display* display, const Atoms& atoms, Window window, long state) {
    const long value[2] = {state, None};
    XChangeProperty(display, window, atoms.WmState, atoms.WmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
}

// An entry in saved is what marks a window as full screen. A second "on" therefore does nothing
// and cannot overwrite the old geometry with the screen's size, and an "off" without an entry is
// ignored. A 640x480 window at (100, 50) is stored so, fills the screen, and later gets exactly
// those numbers back.
void Fullscreen(Display* display, const Atoms& atoms, std::map<Window, Saved>& saved, Window window,
                bool on) {
    if (on && saved.count(window) == 0) {
        Window root = 0;
        Window child = 0;
        Saved before{};
        unsigned border = 0;
        unsigned depth = 0;
        // Fails when the window has already gone; returning here leaves no entry behind.
        if (XGetGeometry(display, window, &root, &before.X, &before.Y, &before.Width, &before.Height, &border,
                         &depth) == 0)
            return;
        // XGetGeometry gives a position relative to the parent, so X and Y are overwritten with
        // root coordinates.
        XTranslateCoordinates(display, window, root, 0, 0, &before.X, &before.Y, &child);
        saved[window] = before;
        const int screen = DefaultScreen(display);
        XMoveResizeWindow(display, window, 0, 0, DisplayWidth(display, screen),
                          DisplayHeight(display, screen));
        XRaiseWindow(display, window);
        SetState(display, atoms, window, true);
    } else if (!on && saved.count(window) != 0) {
        const Saved before = saved[window];
        saved.erase(window);
        XMoveResizeWindow(display, window, before.X, before.Y, before.Width, before.Height);
        SetState(display, atoms, window, false);
    }
}

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "stand_in_wm: cannot open the display\n");
        return 1;
    }
    std::signal(SIGTERM, [](int) { Stop = 1; });
    const Window root = DefaultRootWindow(display);
    // Errors arrive asynchronously. The handler must be in place before the selection, and XSync
    // must wait for the server's answer before Managing is tested.
    XSetErrorHandler(RefuseOtherManager);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (!Managing) {
        std::fprintf(stderr, "stand_in_wm: another window manager runs\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);

    Atoms atoms{XInternAtom(display, "_NET_WM_STATE", False),
                XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False),
                XInternAtom(display, "_NET_SUPPORTED", False),
                XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                XInternAtom(display, "_NET_WM_NAME", False),
                XInternAtom(display, "UTF8_STRING", False),
                XInternAtom(display, "WM_CHANGE_STATE", False),
                XInternAtom(display, "WM_STATE", False)};
    // Announce what is supported, the way clients look for a window manager.
    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    // The root and the check window both name the check window, so a client can tell a live
    // manager from a property left behind by a dead one.
    XChangeProperty(display, root, atoms.Check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(display, check, atoms.Check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(display, check, atoms.Name, atoms.Utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("stand-in"), 8);
    const Atom supported[2] = {atoms.State, atoms.Fullscreen};
    XChangeProperty(display, root, atoms.Supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
    // All properties are set before "ready" goes out, so a client started after it finds them.
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    std::map<Window, Saved> saved;
    const int connection = ConnectionNumber(display);
    while (!Stop) {
        // Events may already sit in Xlib's queue while the socket has nothing to read, so select
        // is reached only when that queue is empty.
        if (XPending(display) == 0) {
            // Wakes now and then to notice SIGTERM.
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(connection, &readable);
            // A tenth of a second. It bounds the delay when SIGTERM lands between the test of Stop
            // and select. Both the set and the timeout are rebuilt each time because select may
            // change them.
            timeval wait{0, 100000};
            select(connection + 1, &readable, nullptr, nullptr, &wait);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        // Under the redirect a client's own map request has no effect until the manager maps the
        // window.
        case MapRequest:
            SetWmState(display, atoms, event.xmaprequest.window, NormalState);
            XMapWindow(display, event.xmaprequest.window);
            break;
        case MapNotify:
            // Focus waits for this event because the server refuses it for a window that is not
            // yet viewable. Override-redirect windows, such as menus, do not take it.
            if (event.xmap.event == root && !event.xmap.override_redirect)
                XSetInputFocus(display, event.xmap.window, RevertToPointerRoot, CurrentTime);
            break;
        case ConfigureRequest: {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            // All fields are copied, but value_mask makes the server use only those the client
            // asked to change.
            XWindowChanges changes{
                request.x,     request.y,     request.width, request.height, request.border_width,
                request.above, request.detail};
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
            break;
        }
        case ClientMessage: {
            const XClientMessageEvent& message = event.xclient;
            if (message.message_type == atoms.State && message.format == 32) {
                const long action = message.data.l[0]; // 0 remove, 1 add, 2 toggle
                // One message can name two states to change, so both slots are checked. Toggle
                // turns full screen on exactly when the window has no saved entry.
                if (static_cast<Atom>(message.data.l[1]) == atoms.Fullscreen ||
                    static_cast<Atom>(message.data.l[2]) == atoms.Fullscreen)
                    Fullscreen(display, atoms, saved, message.window,
                               action == 2 ? saved.count(message.window) == 0 : action == 1);
            } else if (message.message_type == atoms.ChangeState && message.data.l[0] == IconicState) {
                SetWmState(display, atoms, message.window, IconicState);
                XUnmapWindow(display, message.window);
            }
            break;
        }
        // The server may reuse a window id, and a stale entry would make a new window count as
        // full screen already.
        case DestroyNotify:
            saved.erase(event.xdestroywindow.window);
            break;
        default:
            break;
        }
        // XPending flushes only when its queue is empty, so during a run of events the requests
        // would otherwise wait.
        XFlush(display);
    }
    XCloseDisplay(display);
    return 0;
}
