// A flood of key presses, faster than any typist: count presses and releases of one key sent to
// the window with the given id, as the server would deliver them, then the program returns once the
// server has passed on every one.
//
//   key_flood window count [keysym [last]]   (default keysym: a; last: one key sent after the flood;
//                                             the display comes from DISPLAY)
//
// Exit status: 0 done, 1 no display, 2 bad arguments.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
} // the window may go in the middle of the flood

KeyCode CodeOf(Display* display, const char* name) {
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) std::fprintf(stderr, "key_flood: no key gives %s\n", name);
    return code;
}

void Send(Display* display, XEvent& event, KeyCode code, long n) {
    // Ten milliseconds between a press and its release: not a repeat of the key.
    event.xkey.keycode = code;
    event.xkey.time = static_cast<Time>(20 * n + 1);
    event.type = KeyPress;
    XSendEvent(display, event.xkey.window, True, KeyPressMask, &event);
    event.xkey.time += 10;
    event.type = KeyRelease;
    XSendEvent(display, event.xkey.window, True, KeyReleaseMask, &event);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: key_flood window count [keysym]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const long count = std::strtol(argv[2], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_flood: cannot open the display\n");
        return 1;
    }
    const KeyCode code = CodeOf(display, argc > 3 ? argv[3] : "a");
    const KeyCode last = argc > 4 ? CodeOf(display, argv[4]) : 0;
    if (code == 0 || (argc > 4 && last == 0)) return 2;
    XSetErrorHandler(IgnoreErrors);
    XEvent event{};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.same_screen = True;
    for (long i = 0; i < count; ++i) {
        Send(display, event, code, i);
        if (i % 128 == 127) XFlush(display);
    }
    if (last != 0) Send(display, event, last, count);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
