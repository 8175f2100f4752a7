// A desktop panel across the top of the screen: a dock window that keeps its rows from other
// windows, as a taskbar does.
//
//   panel HEIGHT     (the display comes from DISPLAY; prints "ready" once the panel is mapped and
//                     stays until it is ended)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void KeepRows(Display* display, Window panel, long height) {
    const int width = DisplayWidth(display, DefaultScreen(display));
    // left, right, top, bottom, then the top edge's span across the screen
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    XResizeWindow(display, panel, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel HEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "panel: cannot open the display\n");
        return 1;
    }
    const long height = std::atol(argv[1]);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const Window panel =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0x404040);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    XStoreName(display, panel, "panel");
    KeepRows(display, panel, height);
    XMapWindow(display, panel);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
