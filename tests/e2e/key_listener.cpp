// Counts the key presses that reach a window, as a second client listening beside the game:
//
//   key_listener WINDOW     (the display comes from DISPLAY)
//
// Prints "ready" once it listens, then the number of presses seen so far whenever the events stop
// coming for a moment, one number a line. Runs until it is ended.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: key_listener WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_listener: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XSelectInput(display, window, KeyPressMask);
    // Once the server has taken the selection, every later press reaches this client too.
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    unsigned long presses = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) ++presses;
        if (XPending(display) == 0) {
            std::printf("%lu\n", presses);
            std::fflush(stdout);
        }
    }
}
