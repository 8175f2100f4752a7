// The page: shows the game's screen on a canvas and turns the browser's key events into key
// presses. The game runs on the page's own thread; its waits give the thread back to the browser
// (the stack is put aside and taken up again), so keys arrive and the picture is shown meanwhile.
#include "backends/backend.h"

#include "backends/common/pacing.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "backends/web/web_keys.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <cstring>

// The page's side, in backends/web/page.js.
EM_JS(int, WebOpenCanvas, (std::uint8_t * rgba, int width, int height),
      { return Module.ufoPage.openCanvas(rgba, width, height) ? 1 : 0; });
EM_JS(void, WebPutFrame, (), { Module.ufoPage.putFrame(); });
EM_JS(void, WebFrameStarted, (), { Module.ufoPage.frameStarted(); });
EM_JS(void, WebKeyPushed, (int code, int scan, int accepted),
      { Module.ufoPage.keyPushed(code, scan, accepted); });
EM_JS(void, WebToggleFullscreen, (), { Module.ufoPage.toggleFullscreen(); });
EM_JS(void, WebShowEnded, (const char* title), { Module.ufoPage.showEnded(UTF8ToString(title)); });
EM_JS(void, WebEnded, (int exitCode), { Module.ufoPage.ended(exitCode); });
// The waits: the stack is put aside until the browser calls back. A sleep ends at its time, at
// a key when asked, or at the display's next frame when asked; it gives 1 for the frame.
EM_JS(int, WebSleep, (int ms, int wakeOnKey, int wakeOnFrame), {
    return Asyncify.handleSleep(
        function(wakeUp) { Module.ufoPage.sleep(ms, wakeOnKey, wakeOnFrame, wakeUp); });
});
EM_JS(void, WebYield, (), { Asyncify.handleSleep(function(wakeUp) { Module.ufoPage.yieldOnce(wakeUp); }); });
EM_JS(void, WebWake, (), { Module.ufoPage.wake(); });
EM_JS(void, WebHalt, (), { Asyncify.handleSleep(function(wakeUp){}); });

namespace {

// The browser wakes a timer a little late; the last stretch of a pause is waited by giving way
// to the browser only.
constexpr std::int64_t TimerSlackNs = 1'500'000;
constexpr int WokenByFrame = 1;

struct PageState {
    bool CanvasUp = false;
    bool Ended = false;
    // The browser's display frames set the rhythm of presents, so the refresh is not counted
    // here. The browser paints the canvas after a present, on the same thread, in about 2 ms.
    // A picture held back 100 ms goes out at the next display frame even if that frame of the
    // game then ends late: on a loaded machine presents may never fit, and the picture must not
    // freeze.
    PresentPacing Pacing{.AfterPresentNs = 2 * NsPerMs, .MaxHoldNs = 100 * NsPerMs};
};
PageState Page;

// The picture as the canvas takes it, red, green, blue and alpha per pixel.
std::uint8_t Rgba[ScreenHeight][ScreenWidth][4];

double NowMs() {
    return emscripten_get_now();
}

std::int64_t NowNs() {
    return static_cast<std::int64_t>(NowMs() * 1e6);
}

bool PresentDue() {
    return Page.CanvasUp && Display.Changed;
}

void Present() {
    const std::int64_t startNs = NowNs();
    std::uint32_t colors[256];
    for (int i = 0; i < 256; ++i) {
        // Bytes in memory order: red, green, blue, alpha.
        colors[i] = 0xFF000000u | std::uint32_t{DacLevel(Display.Palette[i][2])} << 16 |
                    std::uint32_t{DacLevel(Display.Palette[i][1])} << 8 | DacLevel(Display.Palette[i][0]);
    }
    for (int y = 0; y < ScreenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(Rgba[y]);
        const std::uint8_t* source = Display.Pixels[y];
        for (int x = 0; x < ScreenWidth; ++x)
            row[x] = colors[source[x]];
    }
    WebPutFrame();
    Display.Changed = false;
    NotePresent(Page.Pacing, startNs, NowNs());
}

// A present made now, and the painting after it, ends before the deadline (or the picture was
// held back too long).
bool PresentFitsNow(std::int64_t deadlineNs) {
    return PresentFits(Page.Pacing, NowNs(), deadlineNs);
}

WebKeyEvent EventOf(const EmscriptenKeyboardEvent& event) {
    return WebKeyEvent{event.code, event.key, event.shiftKey != 0, event.ctrlKey != 0, event.altKey != 0};
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (Page.Ended) return EM_FALSE;
    const WebKeyEvent key = EventOf(*event);
    if (IsWebFullscreenToggle(key)) {
        if (event->repeat == 0) WebToggleFullscreen();
        return EM_TRUE;
    }
    KeyPress press{};
    if (!TranslateWebKey(key, press)) return EM_FALSE;
    const bool accepted = PushKeyPress(press);
    WebKeyPushed(press.Char, press.Scan, accepted ? 1 : 0);
    WebWake();
    return BrowserKeepsKey(key) ? EM_FALSE : EM_TRUE;
}

} // namespace

bool BackendOpenWindow() {
    if (Page.CanvasUp) return true;
    if (WebOpenCanvas(&Rgba[0][0][0], ScreenWidth, ScreenHeight) == 0) {
        BackendWriteDiagnostic("ufo: the page has no canvas to draw on\n");
        return false;
    }
    if (emscripten_set_keydown_callback("#canvas", nullptr, EM_FALSE, OnKeyDown) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        BackendWriteDiagnostic("ufo: the page cannot take keys\n");
        return false;
    }
    Page.CanvasUp = true;
    return true;
}

void BackendPause(int ms) {
    const std::int64_t deadline = PauseEndNs(NowNs(), ms);
    // Presenting inside the pause keeps the frame as long as it was on a real VGA screen. The
    // browser paints once per display frame, so the picture is handed over just then, and only
    // when it and the painting end before the deadline; else a later frame takes it.
    bool frameNow = false;
    for (;;) {
        if (frameNow && PresentDue() && PresentFitsNow(deadline)) Present();
        const std::int64_t now = NowNs();
        if (now >= deadline) break;
        if (deadline - now > TimerSlackNs + NsPerMs) {
            const bool wantFrame = PresentDue() && PresentFitsNow(deadline);
            const int sleepMs = static_cast<int>((deadline - now - TimerSlackNs) / NsPerMs);
            frameNow = WebSleep(sleepMs, 0, wantFrame ? 1 : 0) == WokenByFrame;
        } else {
            WebYield();
            frameNow = false;
        }
    }
    WebFrameStarted();
}

void BackendPollEvents() {
    // Keys come in while the game waits; between waits there is nothing to fetch.
}

void BackendWaitForEvent() {
    // Waiting for a key has no deadline: a changed picture goes out at the next display frame.
    if (WebSleep(250, 1, PresentDue() ? 1 : 0) == WokenByFrame && PresentDue()) Present();
}

void BackendExit(int exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    Page.Ended = true;
    emscripten_html5_remove_all_event_listeners();
    // The last picture stays.
    if (PresentDue()) Present();
    WebEnded(exitCode);
    // Nothing more runs: the game's stack is put aside for good, and the page stays as it is.
    for (;;)
        WebHalt();
}

std::uint64_t BackendClockSeed() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(NowMs() * 1000.0);
}

void BackendWriteOutput(const char* bytes, std::size_t count) {
    std::fwrite(bytes, 1, count, stdout);
}

void BackendWriteDiagnostic(const char* line) {
    std::fputs(line, stderr);
}

void BackendShowEnded(const char* title) {
    WebShowEnded(title);
}
