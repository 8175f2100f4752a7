// A storm of window resizes, as a user dragging a window's corner about for a long time would
// make, but faster than any hand: the window with the given id is resized count times to random
// sizes, and the program returns once the server has carried out every request. With "expose"
// the window is not resized but told count times that all of it must be drawn again.
//
//   resize_storm window count [seed [expose]]      (the display comes from DISPLAY)
//
// Exit status: 0 done, 1 no display, 2 bad arguments.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
} // the window may go in the middle of the storm

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: resize_storm window count [seed]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const long count = std::strtol(argv[2], nullptr, 10);
    std::mt19937 random(argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1u);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "resize_storm: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    std::uniform_int_distribution<unsigned> width(640, 1280);
    std::uniform_int_distribution<unsigned> height(480, 1024);
    const bool expose = argc > 4 && std::strcmp(argv[4], "expose") == 0;
    for (long i = 0; i < count; ++i) {
        if (expose)
            XClearArea(display, window, 0, 0, 0, 0, True);
        else
            XResizeWindow(display, window, width(random), height(random));
        if (i % 256 == 255) XFlush(display);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
