// The page: shows the game's screen on a canvas and turns the browser's key events, the touch
// buttons and the gamepads into key presses. The game runs on the page's own thread; its waits
// give the thread back to the browser (the stack is put aside and taken up again), so keys arrive
// and the picture is shown meanwhile.
#include "backends/backend.h"

#include "backends/common/clock.h"
#include "backends/common/color_table.h"
#include "backends/common/cp437_text.h"
#include "backends/common/gamepad_keys.h"
#include "backends/common/key_repeat.h"
#include "backends/common/late_wake.h"
#include "backends/common/pacing.h"
#include "backends/common/scene_watch.h"
#include "backends/web/web_keys.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/recording.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

// The page's side, in backends/web/page.js.
EM_JS(int, WebOpenCanvas, (std::uint8_t * rgba, int width, int height),
      { return Module.ufoPage.openCanvas(rgba, width, height) ? 1 : 0; });
EM_JS(void, WebPutFrame, (int top, int bottom), { Module.ufoPage.putFrame(top, bottom); });
EM_JS(void, WebPictureChanged, (), { Module.ufoPage.pictureChanged(); });
EM_JS(void, WebFrameStarted, (), { Module.ufoPage.frameStarted(); });
EM_JS(void, WebKeyPushed, (int code, int scan, int accepted),
      { Module.ufoPage.keyPushed(code, scan, accepted); });
EM_JS(void, WebToggleFullscreen, (), { Module.ufoPage.toggleFullscreen(); });
EM_JS(void, WebShowEnded, (const char* title), { Module.ufoPage.showEnded(UTF8ToString(title)); });
EM_JS(void, WebEnded, (int exitCode), { Module.ufoPage.ended(exitCode); });
EM_JS(void, WebScene, (int scene, const char* lines), { Module.ufoPage.scene(scene, UTF8ToString(lines)); });
// The wait: the stack is put aside until the browser's timer calls back, or a key does when asked.
EM_JS(void, WebSleep, (int ms, int wakeOnKey),
      { Asyncify.handleSleep(function(wakeUp) { Module.ufoPage.sleep(ms, wakeOnKey, wakeUp); }); });
// A pause's sleep on the page's fractional wait, where the engine keeps the fraction.
EM_JS(void, WebSleepFine, (int us),
      { Asyncify.handleSleep(function(wakeUp) { Module.ufoPage.sleepFine(us, wakeUp); }); });
EM_JS(int, WebTimerTakesFractions, (), { return Module.ufoPage.timerTakesFractions ? 1 : 0; });
EM_JS(int, WebClockStepUs, (), { return Module.ufoPage.clockStepUs; });
EM_JS(void, WebWake, (), { Module.ufoPage.wake(); });
EM_JS(void, WebRestStarts, (), { Module.ufoPage.restStarts(); });
EM_JS(void, WebHalt, (), { Asyncify.handleSleep(function(wakeUp){}); });

namespace {

enum HeldSource { FromTouch, FromGamepad, HeldSources };

struct PageState {
    bool CanvasUp = false;
    bool Ended = false;
    unsigned Held[HeldSources] = {};
    HeldKeys Repeat;
    GamepadSet Pads; // the browser's gamepads in its standard mapping, whose numbers the controls are
    // The browser's display frames set the rhythm of presents; this is only for the event wait.
    PresentPacing Pacing;
    // What the game is doing and the texts on its screen, as the page was last told them.
    SceneWatch Watch;
    int ToldScene = -1;
    std::uint32_t ToldChanges = 0;
    // How late the browser's timer wakes the pause, and how finely its clock tells the time.
    LateWake Late;
    std::int64_t ClockStepNs = 0;
    // Counts the keys, buttons and pads the page handed over: a sleep they came in woke as late as
    // their handling made it, which tells nothing of the timer.
    std::uint32_t Heard = 0;
};
PageState Page;

// The picture as the canvas takes it, red, green, blue and alpha per pixel.
std::uint8_t Rgba[ScreenHeight][ScreenWidth][4];
// The game's pixels and colours as last presented: a present turns into colours and hands over
// only the rows that changed since, which in flight are a few bands of the screen.
std::uint8_t Shown[ScreenHeight][ScreenWidth];
std::uint32_t ShownColors[256];
bool ShownWhole = false;
// The texts on the screen as the page was last told them, one a line.
char ToldLines[2048];
char TextLines[2048];

double NowMs() {
    return emscripten_get_now();
}

std::int64_t NowNs() {
    return static_cast<std::int64_t>(NowMs() * 1e6);
}

// The held keys' rhythm runs on a millisecond clock.
std::uint32_t TickMs() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(NowMs()));
}

// The short rest between a pause's wake and its end, waited out on the clock at once: a turn of
// the browser's loop costs more than the rest, and after a key some engines hold the turns back
// until the next display frame.
void WaitOutRest(std::int64_t deadlineNs) {
    WebRestStarts();
    while (NowNs() < deadlineNs) {
    }
}

bool PresentDue() {
    return Page.CanvasUp && Display.Changed;
}

// Eight pixels at a time, by fixed small copies the compiler turns into plain loads: a whole
// row's memcmp or memcpy would go byte by byte or out to the script.
std::uint64_t Word(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Turns the row's pixels that changed since the last present into colours (all of them when
// whole) and keeps them as shown; tells whether any changed.
bool ConvertRow(int y, const std::uint32_t* colors, bool whole) {
    auto* row = reinterpret_cast<std::uint32_t*>(Rgba[y]);
    const std::uint8_t* source = Display.Pixels[y];
    bool changed = false;
    for (int x = 0; x < ScreenWidth; x += 8) {
        const std::uint64_t word = Word(source + x);
        if (!whole && word == Word(&Shown[y][x])) continue;
        changed = true;
        std::memcpy(&Shown[y][x], &word, sizeof word);
        for (int i = x; i < x + 8; ++i)
            row[i] = colors[source[i]];
    }
    return changed;
}

// The page shows the game's texts where the picture's are too small to read, and tells the scene
// to readers that cannot see the picture; both go with the picture they belong to.
void TellScene() {
    const int scene = static_cast<int>(Page.Watch.Scene);
    if (scene == Page.ToldScene && ScreenTexts.Changes == Page.ToldChanges) return;
    Page.ToldChanges = ScreenTexts.Changes;
    ScreenTextLines(TextLines, sizeof TextLines);
    if (scene == Page.ToldScene && std::strcmp(TextLines, ToldLines) == 0) return;
    Page.ToldScene = scene;
    std::memcpy(ToldLines, TextLines, sizeof ToldLines);
    WebScene(scene, ToldLines);
}

void Present() {
    std::uint32_t colors[256];
    bool whole = !ShownWhole;
    FillColorTable(Display.Palette, RgbaBytes, colors);
    for (int i = 0; i < 256; ++i)
        if (colors[i] != ShownColors[i]) whole = true;
    int top = ScreenHeight, bottom = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        if (!ConvertRow(y, colors, whole)) continue;
        if (y < top) top = y;
        bottom = y + 1;
    }
    for (int i = 0; i < 256; ++i)
        ShownColors[i] = colors[i];
    ShownWhole = true;
    WebPutFrame(top, bottom);
    Display.Changed = false;
    TellScene();
}

bool Push(KeyPress press) {
    const bool accepted = PushKeyPress(press);
    WebKeyPushed(press.Char, press.Scan, accepted ? 1 : 0);
    return accepted;
}

void GiveRepeats() {
    RepeatHeldKeys(Page.Repeat, TickMs(), Push);
}

// The touch buttons and the gamepads hold keys together, as two keys held on one keyboard.
void UpdateHeld() {
    UpdateHeldKeys(Page.Repeat, Page.Held[FromTouch] | Page.Held[FromGamepad], TickMs(), Push);
}

WebKeyEvent EventOf(const EmscriptenKeyboardEvent& event) {
    return WebKeyEvent{event.code, event.key, event.shiftKey != 0, event.ctrlKey != 0, event.altKey != 0};
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (Page.Ended) return EM_FALSE;
    ++Page.Heard;
    const WebKeyEvent key = EventOf(*event);
    if (IsWebFullscreenToggle(key)) {
        if (event->repeat == 0) WebToggleFullscreen();
        return EM_TRUE;
    }
    KeyPress press{};
    if (!TranslateWebKey(key, press)) return EM_FALSE;
    GiveRepeats(); // the held buttons' presses that fell due come first
    Push(press);
    WebWake();
    return BrowserKeepsKey(key) ? EM_FALSE : EM_TRUE;
}

} // namespace

// The page's touch buttons and gamepads, called from page.js while the game waits.
extern "C" {

// A press of one key (the touch screen's Esc, a gamepad's Start, Back and other buttons).
EMSCRIPTEN_KEEPALIVE void WebPressKey(int code, int scan) {
    if (!Page.CanvasUp || Page.Ended) return;
    ++Page.Heard;
    GiveRepeats();
    Push(KeyPress{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(scan)});
    WebWake();
}

// What the touch buttons hold now, as HeldKey bits.
EMSCRIPTEN_KEEPALIVE void WebSetHeld(int held) {
    if (!Page.CanvasUp || Page.Ended) return;
    ++Page.Heard;
    Page.Held[FromTouch] = static_cast<unsigned>(held);
    UpdateHeld();
    WebWake();
}

// One gamepad's state as the page polled it: its pressed buttons (bit n for button n) and its
// left stick (each axis from -32767 to 32767); a pad gone is not connected.
EMSCRIPTEN_KEEPALIVE void WebGamepad(int index, int connected, int buttons, int x, int y) {
    if (!Page.CanvasUp || Page.Ended) return;
    ++Page.Heard;
    GiveRepeats();
    ReadPad(Page.Pads, index, connected != 0, static_cast<unsigned>(buttons), x, y, Push);
    Page.Held[FromGamepad] = GamepadsHeld(Page.Pads);
    UpdateHeld();
    WebWake();
}

// After the end: whether the buttons newly pressed (bit n for button n) play again.
EMSCRIPTEN_KEEPALIVE int WebGamepadPlaysAgain(int pressed) {
    return PadPlaysAgain(static_cast<unsigned>(pressed)) ? 1 : 0;
}

// How often the page looks at its gamepads, and how many it looks at.
EMSCRIPTEN_KEEPALIVE int WebGamepadLookEveryMs() {
    return PadLookEveryMs;
}
EMSCRIPTEN_KEEPALIVE int WebMostGamepads() {
    return MostPads;
}

// The page calls this at every display frame after a new picture: the game is waiting then, and
// its picture is whole.
EMSCRIPTEN_KEEPALIVE void WebPresent() {
    if (PresentDue() && !Page.Ended) Present();
}

} // extern "C"

bool BackendOpenWindow() {
    if (Page.CanvasUp) return true;
    if (WebOpenCanvas(&Rgba[0][0][0], ScreenWidth, ScreenHeight) == 0) {
        BackendWriteDiagnostic("ufo: the page has no canvas to draw on\n");
        return false;
    }
    // Keys are heard on the whole document: a click anywhere on the page keeps them the game's.
    if (emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKeyDown) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        BackendWriteDiagnostic("ufo: the page cannot take keys\n");
        return false;
    }
    Page.ClockStepNs = std::int64_t{WebClockStepUs()} * 1000;
    Page.CanvasUp = true;
    return true;
}

void BackendPause(int ms) {
    const std::int64_t deadlineNs = PauseEndNs(NowNs(), ms);
    SceneAtPause(Page.Watch, ScreenTexts.Writes);
    // The page presents at the display's frames, which come while the game sleeps here: every
    // refresh after a new picture shows it. The browser's painting is its own, not the game's
    // frame, so no present is held back to keep a frame short.
    if (PresentDue()) WebPictureChanged();
    for (;;) {
        GiveRepeats();
        const std::int64_t nowNs = NowNs();
        if (nowNs >= deadlineNs) break;
        // The browser's timer wakes late, by a millisecond or more in some engines: it is asked
        // for as much less as its wakes lately came late, and the short rest is waited out on the
        // clock. Where the page's wait keeps fractions of a millisecond, the early wake is asked
        // for as it is and the rest is a tenth of one; elsewhere in whole milliseconds, as finely
        // as the page's clock can tell. A key ends a sleep too; the loop sleeps again for what is
        // left.
        if (WebTimerTakesFractions() != 0) {
            const std::int64_t sleepUs = (EarlyWakeNs(Page.Late, deadlineNs) - nowNs) / 1000;
            if (sleepUs <= 0) {
                WaitOutRest(deadlineNs);
                continue;
            }
            const std::uint32_t heard = Page.Heard;
            WebSleepFine(static_cast<int>(sleepUs));
            if (Page.Heard == heard) NoteWake(Page.Late, nowNs + sleepUs * 1000, NowNs());
            continue;
        }
        const int sleepMs = WholeMsToSleep(Page.Late, nowNs, deadlineNs, Page.ClockStepNs);
        if (sleepMs == 0) {
            WaitOutRest(deadlineNs);
            continue;
        }
        const std::uint32_t heard = Page.Heard;
        WebSleep(sleepMs, 1);
        if (Page.Heard == heard)
            NoteWholeMsWake(Page.Late, nowNs + sleepMs * NsPerMs, NowNs(), Page.ClockStepNs);
    }
    WebFrameStarted();
}

void BackendPollEvents() {
    // Keys come in while the game waits; between waits there is nothing to fetch. A replay never
    // waits for a key: its reads, which come here first, tell the prompt and the congratulation.
    // The look for Esc at each pause is no read: the gauge written just before it is no landing.
    if (ReplayAnswersRead()) SceneAtKeyWait(Page.Watch, ScreenTexts.Writes);
}

void BackendWaitForEvent() {
    // The game waits for a key with its picture whole: it goes to the canvas at once (the start
    // prompt the moment it is drawn), and the browser paints it at its next display frame. The wait
    // ends only for a key or a held button's repeat.
    SceneAtKeyWait(Page.Watch, ScreenTexts.Writes);
    if (PresentDue()) Present();
    // The page's pads are polled by the page itself, which wakes the wait with their buttons: only
    // a held button's repeat sets a time, and with none the wait has no timer at all.
    const KeyWait wait =
        KeyWaitFor(Page.Pacing, true, false, NowNs(), MsUntilRepeat(Page.Repeat.Repeat, TickMs()), true);
    WebSleep(wait.Ms, 1);
    GiveRepeats();
}

void BackendLeave(int exitCode) {
    // The last picture stays.
    if (PresentDue()) Present();
    TellScene();
    Page.Ended = true;
    emscripten_html5_remove_all_event_listeners();
    WebEnded(exitCode);
    // Nothing more runs: the game's stack is put aside for good, and the page stays as it is.
    for (;;)
        WebHalt();
}

std::uint64_t BackendClockSeed() {
    return ClockSeedNow();
}

void BackendShowEnded(const char* title) {
    WebShowEnded(Utf8Text(title).CStr());
}
