#include "backends/sdl/sdl_window_manager.h"

#include <SDL_syswm.h>

#if defined(__unix__)
#include "backends/sdl/quiet_stderr.h"
#endif

namespace {

// The decoration plugin that the package recommends draws a title bar of 24 rows above a Wayland
// window, and no border; SDL cannot tell it.
constexpr int WaylandTitleRows = 24;

// The frame as SDL knows it; on Wayland the decorations' title bar, unless there are none.
WindowFrame FrameFromSdl(SDL_Window* window) {
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window, &frame.Top, &frame.Left, &frame.Bottom, &frame.Right) == 0)
        return frame;
    frame = WindowFrame{};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return frame;
#if defined(__unix__)
    if (QuietStandardError::Heard("falling back on no decorations")) return frame;
#endif
    frame.Top = WaylandTitleRows;
    return frame;
}

} // namespace

#if defined(UFO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <ctime>

namespace {

// The X display and window beneath an SDL window; false when it is not on X.
bool OnX(SDL_Window* window, Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the structure, so it must be set
    // before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

// A property of 32-bit items: up to `most` of them into items; how many were read.
unsigned long ReadProperty(Display* display, ::Window window, const char* name, Atom type, long* items,
                           unsigned long most) {
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return 0;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, static_cast<long>(most), False, type,
                                          &actual, &format, &count, &after, &data);
    unsigned long read = 0;
    if (status == Success && actual == type && format == 32 && data != nullptr) {
        const auto* values = reinterpret_cast<const long*>(data);
        for (; read < count && read < most; ++read)
            items[read] = values[read];
    }
    if (data != nullptr) XFree(data);
    return read;
}

// Whether a property that is a list of atoms has the named one among its first 256. A missing
// property counts as an empty list.
bool Lists(Display* display, ::Window window, const char* property, const char* atomName) {
    const Atom wanted = XInternAtom(display, atomName, True);
    if (wanted == None) return false;
    long atoms[256];
    const unsigned long count = ReadProperty(display, window, property, XA_ATOM, atoms, 256);
    for (unsigned long i = 0; i < count; ++i)
        if (static_cast<Atom>(atoms[i]) == wanted) return true;
    return false;
}

} // namespace

bool WindowManagerRuns(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) return true;
    // A window manager that follows the desktop's conventions names its own window on the root.
    long named = 0;
    return ReadProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &named,
                        1) == 1;
}

bool WindowFillsScreen(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    return Lists(display, xwindow, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
}

namespace {

void AskState(Display* display, ::Window xwindow, bool add, const char* first, const char* second) {
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = xwindow;
    ask.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    ask.xclient.format = 32;
    ask.xclient.data.l[0] = add ? 1 : 0;
    ask.xclient.data.l[1] = static_cast<long>(XInternAtom(display, first, False));
    ask.xclient.data.l[2] = second != nullptr ? static_cast<long>(XInternAtom(display, second, False)) : 0;
    ask.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ask);
    XFlush(display);
}

} // namespace

void LeaveManagersFullScreen(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (OnX(window, display, xwindow)) AskState(display, xwindow, false, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

bool WindowMaximised(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) return (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    // The two directions are separate states: a window stretched only in height does not count as
    // maximised.
    return Lists(display, xwindow, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT") &&
           Lists(display, xwindow, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void MaximiseAgain(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) {
        SDL_MaximizeWindow(window);
        return;
    }
    AskState(display, xwindow, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

WindowFrame FrameOf(SDL_Window* window) {
    WindowFrame frame;
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) return FrameFromSdl(window);
    const ::Window root = DefaultRootWindow(display);
    if (!Lists(display, root, "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS")) return frame;
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = xwindow;
    ask.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    ask.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    // The manager answers by setting the property; it is looked at until then, within a limit, so
    // that its change still reaches SDL as an event.
    constexpr int LooksWithin = 100; // 2 ms apart
    for (int look = 0; look < LooksWithin; ++look) {
        XSync(display, False);
        long extents[4] = {};
        if (ReadProperty(display, xwindow, "_NET_FRAME_EXTENTS", XA_CARDINAL, extents, 4) == 4) {
            frame = WindowFrame{static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                                static_cast<int>(extents[2]), static_cast<int>(extents[3])};
            return frame;
        }
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    return frame;
}

WindowFrame FrameOnceShown(SDL_Window* window, const WindowFrame& known, int waitMs) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) return known;
    if (!Lists(display, DefaultRootWindow(display), "_NET_SUPPORTED", "_NET_FRAME_EXTENTS")) return known;
    const timespec pause{0, 2'000'000};
    for (int look = 0; look <= waitMs / 2; ++look) {
        XSync(display, False);
        long extents[4] = {};
        if (ReadProperty(display, xwindow, "_NET_FRAME_EXTENTS", XA_CARDINAL, extents, 4) == 4)
            return WindowFrame{static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                               static_cast<int>(extents[2]), static_cast<int>(extents[3])};
        nanosleep(&pause, nullptr);
    }
    return known;
}

void PlaceWindow(SDL_Window* window, int x, int y, int width, int height) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) {
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, x, y);
        return;
    }
    // Asked of X itself: the manager takes the corner as its frame's, as it did when the window
    // was made, where SDL would move the window by the frame it has heard of so far.
    XMoveResizeWindow(display, xwindow, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Until the manager has made it so: the first picture is then drawn at the new size, never
    // at the old one into a window that has already changed.
    constexpr int LooksWithin = 500; // 2 ms apart
    const timespec pause{0, 2'000'000};
    for (int look = 0; look < LooksWithin; ++look) {
        XSync(display, False);
        ::Window root = 0;
        int atX = 0;
        int atY = 0;
        unsigned int nowWidth = 0;
        unsigned int nowHeight = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        if (XGetGeometry(display, xwindow, &root, &atX, &atY, &nowWidth, &nowHeight, &border, &depth) == 0 ||
            (static_cast<int>(nowWidth) == width && static_cast<int>(nowHeight) == height))
            return;
        nanosleep(&pause, nullptr);
    }
}

void NameWindow(SDL_Window* window, const char* utf8Title) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!OnX(window, display, xwindow)) return;
    XTextProperty name{};
    char* list[] = {const_cast<char*>(utf8Title)};
    // Only a negative result is a failure. A positive one counts characters that could not be
    // converted, and the name made from the rest is still used.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &name) < Success) return;
    XSetWMName(display, xwindow, &name);
    // Xlib allocated the converted text, and XSetWMName has already passed it on, so it is
    // released here.
    XFree(name.value);
    XFlush(display);
}

#else

bool WindowManagerRuns(SDL_Window*) {
    return true;
}
bool WindowFillsScreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}
void LeaveManagersFullScreen(SDL_Window*) {}
bool WindowMaximised(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
}
void MaximiseAgain(SDL_Window* window) {
    SDL_MaximizeWindow(window);
}
WindowFrame FrameOf(SDL_Window* window) {
    return FrameFromSdl(window);
}
WindowFrame FrameOnceShown(SDL_Window*, const WindowFrame& known, int) {
    return known;
}
void PlaceWindow(SDL_Window* window, int x, int y, int width, int height) {
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, x, y);
}
void NameWindow(SDL_Window*, const char*) {}

#endif

bool operator==(const WindowFrame& a, const WindowFrame& b) {
    return a.Left == b.Left && a.Right == b.Right && a.Top == b.Top && a.Bottom == b.Bottom;
}
