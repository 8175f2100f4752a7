// The real window: shows the game's screen, scaled by whole numbers, and turns SDL's events into
// key presses.
#include "backends/backend.h"

#include "backends/common/clock.h"
#include "backends/common/color_table.h"
#include "backends/common/cp437_text.h"
#include "backends/common/diagnostic.h"
#include "backends/common/key_wait.h"
#include "backends/common/pacing.h"
#include "backends/common/screen_fit.h"
#include "backends/sdl/quiet_stderr.h"
#include "backends/sdl/sdl_display_start.h"
#include "backends/sdl/sdl_gamepad.h"
#include "backends/sdl/sdl_keys.h"
#include "backends/sdl/sdl_wayland.h"
#include "backends/sdl/sdl_window_manager.h"
#include "backends/sdl/sdl_x11.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/recording.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

namespace {

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

struct WindowState {
    bool VideoUp = false;
    std::unique_ptr<SDL_Window, WindowDeleter> Window;
    std::unique_ptr<SDL_Renderer, RendererDeleter> Renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> Texture;
    PresentPacing Pacing;
    bool NeedsRedraw = false; // the window lost its picture (resize, expose)
    bool Borderless = false;  // the full screen made by hand, where nobody manages the windows
    bool Maximised = false;   // the window was maximised when the game made it fill the screen
    int WindowedX = 0;
    int WindowedY = 0;
    int WindowedWidth = 0;
    int WindowedHeight = 0;
    void* DisplayConnection = nullptr; // the X connection to wait on, when there is one
    void* WaylandConnection = nullptr; // or the Wayland one
};
// Never destroyed at exit: when the display connection is lost, Xlib ends the program from inside
// SDL, and taking the window down then would wait for ever on the dead connection. Every ending of
// the game takes it down itself.
WindowState& Win = *new WindowState;

std::int64_t NowNs() {
    return MonotonicNs();
}

void SleepUntil(std::int64_t deadlineNs) {
#if UFO_HAVE_CLOCK_NANOSLEEP
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineNs / 1'000'000'000);
    deadline.tv_nsec = static_cast<long>(deadlineNs % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
#else
    // Without sleeps to an absolute time, sleeps for what is left, again after an interruption.
    for (std::int64_t left = deadlineNs - NowNs(); left > 0; left = deadlineNs - NowNs()) {
        timespec span{};
        span.tv_sec = static_cast<time_t>(left / 1'000'000'000);
        span.tv_nsec = static_cast<long>(left % 1'000'000'000);
        nanosleep(&span, nullptr);
    }
#endif
}

// Waking from a sleep takes tens of microseconds; the last of them are waited out awake, so that
// a pause ends on time.
void WaitUntil(std::int64_t deadlineNs) {
    constexpr std::int64_t AwakeNs = 60'000;
    if (deadlineNs - NowNs() > AwakeNs) SleepUntil(deadlineNs - AwakeNs);
    while (NowNs() < deadlineNs) {
    }
}

// Returns when events may have arrived or timeoutMs passed. SDL's own wait is not used: it wakes
// itself with an event sent to the window over a second display connection, and when the window is
// taken down straight after (a close, an Esc) that event can reach the server after the window
// has gone, and the server's error ends the program with 1 as SDL closes that connection.
// Game controllers deliver nothing on the display connection: while one is plugged in, the
// callers shorten the wait (GamepadWaitLimitMs); a new one is noticed at the next look.
void WaitForEvents(int timeoutMs, bool changesWake) {
    constexpr int LookAgainMs = 4;
    if (WaitForDisplay(Win.DisplayConnection, timeoutMs, changesWake)) return;
    if (WaitForWayland(Win.WaylandConnection, timeoutMs)) return;
    // No connection to wait on: look again every few milliseconds.
    SleepUntil(NowNs() + std::int64_t{std::min(timeoutMs, LookAgainMs)} * 1'000'000);
}

void Diagnose(const char* what) {
    WriteDiagnostic(what, SDL_GetError());
}

void NoDisplay(bool cutOff, const char* fallback) {
    // Whole, however long the display's name: the reason comes last.
    const std::string line = std::string("ufo: ") + NoWindowText + ": " +
                             DescribeDisplayFailure(cutOff, DisplayAnswerLimitMs, fallback) + "\n";
    BackendWriteDiagnostic(line.c_str());
}

// Under an address-space limit too small for the GL drivers only SDL's own renderer is tried.
bool AcceleratedMayStart() {
#if defined(__unix__) || defined(__APPLE__)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0)
        return AcceleratedFits(limit.rlim_cur != RLIM_INFINITY, static_cast<std::uint64_t>(limit.rlim_cur));
#endif
    return true;
}

SDL_Texture* CreateScreenTexture() {
    SDL_Texture* texture = SDL_CreateTexture(Win.Renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
    if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

// The window opens as large as it fits with its frame on the desktop less its panels, centred
// there. SDL_Rect holds the frame's corner and the window's size.
SDL_Rect PlaceWithFrame(const SDL_Rect& usable, const WindowFrame& frame) {
    const int frameWidth = frame.Left + frame.Right;
    const int frameHeight = frame.Top + frame.Bottom;
    const int scale = OpeningScale(usable.w, usable.h, frameWidth, frameHeight);
    const int width = ScreenWidth * scale;
    const int height = ScreenHeight * scale;
    return SDL_Rect{usable.x + std::max(0, (usable.w - width - frameWidth) / 2),
                    usable.y + std::max(0, (usable.h - height - frameHeight) / 2), width, height};
}

// The window manager tells the frame of a first window, never shown, where it does.
struct Opening {
    SDL_Rect Place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth, ScreenHeight};
    SDL_Rect Usable{};
    WindowFrame Frame;
    bool Fitted = false; // the desktop's size was known
};
Opening OpeningPlace(SDL_Window* probe) {
    Opening opening;
    if (SDL_GetDisplayUsableBounds(0, &opening.Usable) != 0 && SDL_GetDisplayBounds(0, &opening.Usable) != 0)
        return opening;
    opening.Frame = FrameOf(probe);
    opening.Place = PlaceWithFrame(opening.Usable, opening.Frame);
    opening.Fitted = true;
    return opening;
}

// A manager that tells the frame only once the window is shown: the window is placed and scaled
// again once with the frame it tells then, at once, before the game draws.
void FitFrameToldLate(const Opening& opening) {
    constexpr int FrameWaitMs = 2000;
    if (!opening.Fitted || !(opening.Frame == WindowFrame{})) return;
    const WindowFrame frame = FrameOnceShown(Win.Window.get(), opening.Frame, FrameWaitMs);
    const SDL_Rect place = PlaceWithFrame(opening.Usable, frame);
    if (place.x != opening.Place.x || place.y != opening.Place.y || place.w != opening.Place.w)
        PlaceWindow(Win.Window.get(), place.x, place.y, place.w, place.h);
}

bool PictureWaiting() {
    return Win.Window && (Display.Changed || Win.NeedsRedraw) && !WindowStorm();
}

void Present() {
    std::uint32_t colors[256];
    FillColorTable(Display.Palette, ArgbNumbers, colors);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Win.Texture.get(), nullptr, &pixels, &pitch) != 0) {
        Diagnose("cannot update the window");
        return;
    }
    for (int y = 0; y < ScreenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source = Display.Pixels[y];
        for (int x = 0; x < ScreenWidth; ++x)
            row[x] = colors[source[x]];
    }
    SDL_UnlockTexture(Win.Texture.get());

    int outputWidth = ScreenWidth;
    int outputHeight = ScreenHeight;
    SDL_GetRendererOutputSize(Win.Renderer.get(), &outputWidth, &outputHeight);
    const ScreenPlace place = FitScreen(outputWidth, outputHeight);
    const SDL_Rect target{place.Left, place.Top, place.Width, place.Height};
    SDL_SetRenderDrawColor(Win.Renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(Win.Renderer.get());
    SDL_RenderCopy(Win.Renderer.get(), Win.Texture.get(), nullptr, &target);
    SDL_RenderPresent(Win.Renderer.get());
    Display.Changed = false;
    Win.NeedsRedraw = false;
}

// Alt+Enter turns the full screen the window is in off, or else on. The window manager keeps
// where the window was and how big (maximised too) and puts it back; the game only asks, so that
// the window comes back exactly, also when the manager made the full screen on its own.
void ToggleFullscreen() {
    SDL_Window* window = Win.Window.get();
    Win.NeedsRedraw = true;
    const bool sdlFull = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (Win.Borderless) {
        // Without a window manager nobody else would put the window back.
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, Win.WindowedWidth, Win.WindowedHeight);
        SDL_SetWindowPosition(window, Win.WindowedX, Win.WindowedY);
        Win.Borderless = false;
    } else if (WindowFillsScreen(window)) {
        if (!sdlFull) {
            LeaveManagersFullScreen(window);
        } else if (SDL_SetWindowFullscreen(window, 0) != 0) {
            Diagnose("cannot leave full screen");
        } else if (Win.Maximised) {
            MaximiseAgain(window);
        }
        Win.Maximised = false;
    } else if (!WindowManagerRuns(window)) {
        // Nobody would resize a window asked to fill the screen: it is laid over the display.
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
        SDL_GetWindowPosition(window, &Win.WindowedX, &Win.WindowedY);
        SDL_GetWindowSize(window, &Win.WindowedWidth, &Win.WindowedHeight);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        Win.Borderless = true;
    } else {
        // SDL may still hold the window full where the manager took it out; it is told first.
        if (sdlFull) SDL_SetWindowFullscreen(window, 0);
        Win.Maximised = WindowMaximised(window);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            Diagnose("cannot switch to full screen");
    }
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        BackendExit(0);
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if (IsFullscreenToggle(key.sym, key.mod)) {
            if (event.key.repeat == 0) ToggleFullscreen();
            return;
        }
        KeyPress press{};
        if (TranslateKeyDown(key.scancode, key.sym, key.mod, press)) PushKeyPress(press);
        return;
    }
    case SDL_TEXTINPUT: {
        KeyPress presses[32];
        const int count = TranslateTextInput(event.text.text, SDL_GetModState(), presses, 32);
        for (int i = 0; i < count; ++i)
            PushKeyPress(presses[i]);
        return;
    }
    case SDL_WINDOWEVENT:
        // A Wayland compositor may show the window only after its first picture went out, and
        // tells of no exposure then: a window shown, or given the keyboard, gets its picture again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED)
            Win.NeedsRedraw = true;
        return;
    default:
        return;
    }
}

// Window changes (a new size, an exposure) are taken once per pause or wait, however many came.
void PumpEvents(bool withWindowChanges) {
    if (!Win.VideoUp) return;
    // Once per pause or wait: between pauses the frame's own time must not grow.
    if (withWindowChanges) {
        CatchUp(Win.DisplayConnection);
        ReleaseWindowChanges(Win.DisplayConnection);
    }
    TakeKeysInRounds([](int most) { ReleaseKeys(Win.DisplayConnection, most); },
                     [] {
                         SDL_Event event;
                         while (SDL_PollEvent(&event) != 0)
                             if (!GamepadHandleEvent(event)) HandleEvent(event);
                     },
                     [] { return KeysWaiting(); });
    GamepadRepeat(SDL_GetTicks());
}

// While the window is minimised the game's time stands still, as a hidden page's does: no frame
// runs, and the flight goes on from the same picture once the window is shown again.
void WaitWhileMinimised() {
    constexpr int LookAgainMs = 1000; // a controller's events do not wake the wait
    while (Win.Window && (SDL_GetWindowFlags(Win.Window.get()) & SDL_WINDOW_MINIMIZED) != 0) {
        WaitForEvents(LookAgainMs, true);
        PumpEvents(true);
    }
}

// What the shared pause needs of the window.
class SdlPacedWindow final : public KeyWaitingWindow {
  public:
    std::int64_t NowNs() override { return ::NowNs(); }
    void TakeEvents(bool first) override { PumpEvents(first); }
    bool PictureWaiting() override { return ::PictureWaiting(); }
    void Present() override { ::Present(); }
    void WaitUntil(std::int64_t nowNs, std::int64_t wakeNs) override {
        // In a storm the display has always something to read: the pause sleeps instead, and
        // the next one takes what came meanwhile.
        if (wakeNs - nowNs > 2'000'000 && Win.VideoUp && !WindowStorm()) {
            // Wakes for events; the last stretch is waited to the exact time.
            WaitForEvents(static_cast<int>((wakeNs - nowNs - 1'000'000) / 1'000'000), false);
        } else {
            ::WaitUntil(wakeNs);
        }
    }
    bool HearsKeys() override { return Win.VideoUp; }
    int PadLimitMs() override { return Win.VideoUp ? GamepadWaitLimitMs(SDL_GetTicks()) : -1; }
    void SleepMs(int ms) override { SleepUntil(::NowNs() + ms * NsPerMs); }
    void WaitForEventsMs(int ms) override { WaitForEvents(ms, true); }
};
SdlPacedWindow PacedSdlWindow;

} // namespace

bool BackendOpenWindow() {
    // The game writes no file: the GL driver's cache of compiled shaders stays off, unless the
    // player set the driver's own variable.
    if (std::getenv("MESA_SHADER_CACHE_DISABLE") == nullptr &&
        std::getenv("MESA_GLSL_CACHE_DISABLE") == nullptr)
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("__GL_SHADER_DISK_CACHE", "0", 0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Presenting must never wait for the display: the pause keeps the game's time.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
#ifdef __linux__
    // Sleeps end when asked: the system's usual slack would add up to 50 us to every frame.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    // SDL's own handlers for SIGINT and SIGTERM only queue a quit event, which nobody reads while
    // the display starts; the system's end the game at every moment, as for any program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    GuardDisplayErrors();
    int started = 0;
    WatchDisplayStart(DisplayAnswerLimitMs);
    {
        const QuietStandardError quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    const bool cutOff = DisplayStartCutOff();
    // Without a display SDL falls back to drivers that show nothing; the game would then wait
    // for a key nobody can press. Those are refused, also when asked for by name, unless a test
    // asks for one.
    const char* driver = started == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    const bool blind = driver != nullptr &&
                       (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
                       SDL_getenv("UFO_TEST_INVISIBLE_WINDOW") == nullptr;
    if (blind && wanted != nullptr && SDL_strcasecmp(wanted, driver) == 0) {
        const std::string line =
            std::string("ufo: ") + NoWindowText + ": the video driver \"" + driver + "\" shows no window\n";
        BackendWriteDiagnostic(line.c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (started != 0 || blind || (cutOff && driver != nullptr && SDL_strcmp(driver, "x11") == 0)) {
        NoDisplay(cutOff, started != 0 ? SDL_GetError() : "no display found");
        // A connection that was cut cannot be closed in order: the program ends soon anyway.
        if (started == 0 && blind) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Win.VideoUp = true;
    // Made for GL from the start where the accelerated renderer is tried: that renderer would make
    // the window anew, losing its place. A driver without GL gets a plain window.
    bool accelerated = AcceleratedMayStart();
    const auto openWindow = [&accelerated](const SDL_Rect& place) {
        for (const bool gl : {true, false}) {
            if (gl && !accelerated) continue;
            Win.Window.reset(SDL_CreateWindow(Utf8Text(GameTitle()).CStr(), place.x, place.y, place.w,
                                              place.h,
                                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                                  SDL_WINDOW_HIDDEN | (gl ? SDL_WINDOW_OPENGL : 0)));
            if (Win.Window) return;
            accelerated = false;
        }
    };
    // Made at its place and size from the start: a renderer hears of no resize of a window that is
    // still hidden.
    openWindow(SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth, ScreenHeight});
    Opening opening;
    if (Win.Window) {
        opening = OpeningPlace(Win.Window.get());
        Win.Window.reset();
        openWindow(opening.Place);
    }
    if (!Win.Window) {
        NoDisplay(false, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Win.VideoUp = false;
        return false;
    }
    SDL_SetWindowMinimumSize(Win.Window.get(), ScreenWidth, ScreenHeight);
    NameWindow(Win.Window.get(), Utf8Text(GameTitle()).CStr());
    // Shown, and placed again where the manager tells the frame only now, before the renderer
    // starts: the GL drivers take the window's size once, and would draw the first picture at
    // the old size.
    SDL_ShowWindow(Win.Window.get());
    FitFrameToldLate(opening);
    // The accelerated renderer first, then SDL's own, which needs nothing but memory for the
    // window's picture.
    if (accelerated) {
        Win.Renderer.reset(SDL_CreateRenderer(Win.Window.get(), -1, 0));
        if (Win.Renderer) Win.Texture.reset(CreateScreenTexture());
        if (!Win.Texture) Win.Renderer.reset();
    }
    if (!Win.Renderer) {
        // Drawn into the window's own picture: SDL would otherwise back that with a GL renderer
        // again, after a trial of GL in a hidden window.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Win.Renderer.reset(SDL_CreateRenderer(Win.Window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (Win.Renderer) Win.Texture.reset(CreateScreenTexture());
    }
    if (!Win.Texture) {
        Diagnose("no picture can be shown in the window");
        Win.Texture.reset();
        Win.Renderer.reset();
        Win.Window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Win.VideoUp = false;
        return false;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(Win.Window.get(), &mode) == 0 && mode.refresh_rate > 0)
        Win.Pacing.RefreshNs = 1'000'000'000 / mode.refresh_rate;
    SDL_StartTextInput();
    GamepadStart();
    Win.DisplayConnection = DisplayConnectionOf(Win.Window.get());
    Win.WaylandConnection = WaylandConnectionOf(Win.Window.get());
    // The decoration library draws a Wayland window's title bar and frame through a plugin, and
    // without one it draws nothing: the window can then be neither moved nor closed by mouse.
    if (Win.WaylandConnection != nullptr && QuietStandardError::Heard("falling back on no decorations"))
        BackendWriteDiagnostic("ufo: the window has no title bar or frame: no decoration plugin for Wayland "
                               "windows was found\n");
    Win.NeedsRedraw = true;
    return true;
}

void BackendPause(int ms) {
    WaitWhileMinimised();
    PausePresenting(Win.Pacing, PacedSdlWindow, ms);
}

void BackendPollEvents() {
    // Between two pauses of a storm, reading it would only lengthen the frame.
    if (!WindowStorm()) PumpEvents(false);
}

void BackendWaitForEvent() {
    WaitForKey(Win.Pacing, PacedSdlWindow);
}

void BackendLeave(int exitCode) {
    EndingBegins();
    // The window and the display connection go with the process. Tearing SDL down first could
    // only add late errors from the display (a wake-up sent to the window as it is destroyed),
    // which Xlib reports by ending the process with 1 in place of the game's exit code.
    std::_Exit(exitCode);
}

std::uint64_t BackendClockSeed() {
    return ClockSeedNow();
}

void BackendShowEnded(const char* title) {
    if (!Win.Window) return;
    const Utf8Text text(title);
    SDL_SetWindowTitle(Win.Window.get(), text.CStr());
    NameWindow(Win.Window.get(), text.CStr());
}
