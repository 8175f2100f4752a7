// The real window: shows the game's screen, scaled by whole numbers, and turns SDL's events into
// key presses.
#include "backends/backend.h"

#include "backends/common/clock.h"
#include "backends/common/cp437_text.h"
#include "backends/common/diagnostic.h"
#include "backends/common/pacing.h"
#include "backends/common/screen_fit.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/recording.h"
#include "backends/sdl/quiet_stderr.h"
#include "backends/sdl/sdl_display_start.h"
#include "backends/sdl/sdl_gamepad.h"
#include "backends/sdl/sdl_keys.h"
#include "backends/sdl/sdl_window_manager.h"
#include "backends/sdl/sdl_x11.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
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
    bool Fullscreen = false;
    bool Borderless = false; // the full screen made by hand, where nobody manages the windows
    int WindowedX = 0;
    int WindowedY = 0;
    int WindowedWidth = 0;
    int WindowedHeight = 0;
    void* DisplayConnection = nullptr; // the X connection to wait on, when there is one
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
    // No connection to wait on: look again every few milliseconds.
    SleepUntil(NowNs() + std::int64_t{std::min(timeoutMs, LookAgainMs)} * 1'000'000);
}

void Diagnose(const char* what) {
    WriteDiagnostic(what, SDL_GetError());
}

void NoDisplay(bool cutOff, const char* fallback) {
    char why[400];
    DescribeDisplayFailure(why, sizeof why, cutOff, DisplayAnswerLimitMs, fallback);
    WriteDiagnostic(NoWindowText, why);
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

int StartScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return OpeningScale(usable.w, usable.h);
}

bool PictureWaiting() {
    return Win.Window && (Display.Changed || Win.NeedsRedraw) && !WindowStorm();
}

void Present() {
    std::uint32_t colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = 0xFF000000u | std::uint32_t{DacLevel(Display.Palette[i][0])} << 16 |
                    std::uint32_t{DacLevel(Display.Palette[i][1])} << 8 | DacLevel(Display.Palette[i][2]);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Win.Texture.get(), nullptr, &pixels, &pitch) != 0) {
        Diagnose("cannot update the window");
        return;
    }
    for (int y = 0; y < ScreenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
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

void ToggleFullscreen() {
    SDL_Window* window = Win.Window.get();
    if (!Win.Fullscreen) {
        SDL_GetWindowPosition(window, &Win.WindowedX, &Win.WindowedY);
        SDL_GetWindowSize(window, &Win.WindowedWidth, &Win.WindowedHeight);
        // The desktop's full screen asks the window manager to resize the window; without one the
        // window would keep its size while the picture is scaled for the screen, so the window is
        // laid over the whole display instead.
        SDL_Rect bounds{};
        if (!WindowManagerRuns(window) &&
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
            Win.Borderless = true;
        } else if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            Diagnose("cannot switch to full screen");
            return;
        }
        Win.Fullscreen = true;
    } else {
        if (Win.Borderless) {
            SDL_SetWindowBordered(window, SDL_TRUE);
            Win.Borderless = false;
        } else if (SDL_SetWindowFullscreen(window, 0) != 0) {
            Diagnose("cannot leave full screen");
            return;
        }
        SDL_SetWindowSize(window, Win.WindowedWidth, Win.WindowedHeight);
        SDL_SetWindowPosition(window, Win.WindowedX, Win.WindowedY);
        Win.Fullscreen = false;
    }
    Win.NeedsRedraw = true;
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
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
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

// What the shared pause needs of the window.
class SdlPacedWindow final : public PacedWindow {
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
};
SdlPacedWindow PacedSdlWindow;

} // namespace

bool BackendOpenWindow() {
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
    // for a key nobody can press. Those count as no display unless asked for by name.
    const char* driver = started == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    const bool blind = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
                       (wanted == nullptr || SDL_strcasecmp(wanted, driver) != 0);
    if (started != 0 || blind || (cutOff && driver != nullptr && SDL_strcmp(driver, "x11") == 0)) {
        NoDisplay(cutOff, started != 0 ? SDL_GetError() : "no display found");
        // A connection that was cut cannot be closed in order: the program ends soon anyway.
        if (started == 0 && blind) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Win.VideoUp = true;
    const int scale = StartScale();
    Win.Window.reset(SDL_CreateWindow(Utf8Text(GameTitle()).CStr(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      ScreenWidth * scale, ScreenHeight * scale,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!Win.Window) {
        NoDisplay(false, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Win.VideoUp = false;
        return false;
    }
    SDL_SetWindowMinimumSize(Win.Window.get(), ScreenWidth, ScreenHeight);
    // The accelerated renderer first, then SDL's own, which needs nothing but memory for the
    // window's picture.
    if (AcceleratedMayStart()) {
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
    Win.NeedsRedraw = true;
    return true;
}

void BackendPause(int ms) {
    PausePresenting(Win.Pacing, PacedSdlWindow, ms);
}

void BackendPollEvents() {
    // Between two pauses of a storm, reading it would only lengthen the frame.
    if (!WindowStorm()) PumpEvents(false);
}

void BackendWaitForEvent() {
    PumpEvents(true);
    PresentIfDue(Win.Pacing, PacedSdlWindow);
    const KeyWait wait = KeyWaitFor(Win.Pacing, Win.VideoUp, PictureWaiting(), NowNs(),
                                    Win.VideoUp ? GamepadWaitLimitMs(SDL_GetTicks()) : -1);
    if (wait.Sleep)
        SleepUntil(NowNs() + wait.Ms * NsPerMs);
    else
        WaitForEvents(wait.Ms, true);
}

void BackendExit(int exitCode) {
    exitCode = RecordingEnds(exitCode);
    EndingBegins();
    std::fflush(stdout);
    std::fflush(stderr);
    // The window and the display connection go with the process. Tearing SDL down first could
    // only add late errors from the display (a wake-up sent to the window as it is destroyed),
    // which Xlib reports by ending the process with 1 in place of the game's exit code.
    std::_Exit(exitCode);
}

std::uint64_t BackendClockSeed() {
    return ClockSeedNow();
}

void BackendShowEnded(const char* title) {
    if (Win.Window) SDL_SetWindowTitle(Win.Window.get(), Utf8Text(title).CStr());
}
