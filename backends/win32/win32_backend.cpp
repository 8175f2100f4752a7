// The Windows window: the game's screen as an 8-bit DIB with the palette as its colour table,
// stretched by whole numbers, and the keyboard messages turned into key presses.
#include "backends/backend.h"

#include "backends/common/clock.h"
#include "backends/common/color_table.h"
#include "backends/common/diagnostic.h"
#include "backends/common/event_looks.h"
#include "backends/common/key_wait.h"
#include "backends/common/late_wake.h"
#include "backends/common/pacing.h"
#include "backends/common/screen_fit.h"
#include "backends/win32/box_text.h"
#include "backends/win32/win32_gamepad.h"
#include "backends/win32/win32_keys.h"
#include "backends/win32/win32_pause.h"
#include "backends/win32/win32_system.h"
#include "backends/win32/win32_text.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/recording.h"
#include "platform/text.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

struct WideText {
    wchar_t Chars[256];
};

// The game's titles are code page 437.
WideText WideTitle(const char* title) {
    WideText wide{};
    std::size_t length = 0;
    for (; title[length] != '\0' && length + 1 < std::size(wide.Chars); ++length)
        wide.Chars[length] = Cp437ToWide(title[length]);
    wide.Chars[length] = L'\0';
    return wide;
}

constexpr wchar_t WindowClassName[] = L"UfoWindow";

struct ScreenBitmap {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];
};

struct WindowState {
    HWND Window = nullptr;
    HANDLE Timer = nullptr;
    bool HighResolutionTimer = false;
    TwoWaits Waits; // how late the timer and the plain sleep wake
    using DelayCall = LONG(WINAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);
    DelayCall Delay = nullptr;    // the plain sleep in 100 ns steps, where the system has it
    bool MessagesWaiting = false; // a wait ended on a message: the next look takes them
    EventLooks Looks;             // each look at the queue is a call into the system (Wine's server)
    PauseTally Tally;
    ScreenBitmap Bitmap{};
    bool ClockReady = false;
    PresentPacing Pacing;
    bool NeedsRedraw = false; // the window lost its picture (resize, uncovered)
    bool CloseRequested = false;
    bool Fullscreen = false;
    bool Opened = false; // a window was opened: the game ran, rather than answering its arguments
    WINDOWPLACEMENT WindowedPlacement{};
    WindowState() {
        // The DIB shows when it is handed over, and the timer wakes late: one sleep a pause.
        Pacing.WakeForPresents = false;
    }
};
WindowState Win;

// Where the run-time line and the diagnostic go: the handles the parent gave, or its console.
struct Streams {
    bool Ready = false;
    HANDLE Output = nullptr;
    HANDLE Error = nullptr;
    bool Seen = false; // someone will read them; otherwise an error is also shown in a message box
    // What was written, for that message box: the lines are short and few.
    char Written[1024] = {};
    std::size_t WrittenLength = 0;
};
Streams Std;

bool Usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void SetUpStreams() {
    if (Std.Ready) return;
    Std.Ready = true;
    Std.Output = GetStdHandle(STD_OUTPUT_HANDLE);
    Std.Error = GetStdHandle(STD_ERROR_HANDLE);
    // A GUI program gets no console of its own; started from one it writes where the parent
    // looks, unless its output was redirected.
    if ((!Usable(Std.Output) || !Usable(Std.Error)) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        if (!Usable(Std.Output)) Std.Output = console;
        if (!Usable(Std.Error)) Std.Error = console;
    }
    if (!Usable(Std.Output)) Std.Output = nullptr;
    if (!Usable(Std.Error)) Std.Error = nullptr;
    Std.Seen = Std.Output != nullptr || Std.Error != nullptr;
}

// The streams carry UTF-8. A console is given the characters themselves, which it shows whatever
// its code page; a file or a pipe gets the bytes.
void WriteAll(HANDLE handle, const char* bytes, std::size_t count) {
    DWORD mode = 0;
    const bool console = handle != nullptr && GetConsoleMode(handle, &mode);
    while (handle != nullptr && count > 0) {
        DWORD written = 0;
        if (console) {
            // A piece at a time, each ending where a character ends.
            std::size_t piece = std::min<std::size_t>(count, 512);
            while (piece < count && piece > 1 && (static_cast<unsigned char>(bytes[piece]) & 0xC0) == 0x80)
                --piece;
            wchar_t wide[520];
            const int units = Utf8ToWide(bytes, piece, wide, sizeof wide / sizeof wide[0]);
            if (units > 0 && !WriteConsoleW(handle, wide, static_cast<DWORD>(units), &written, nullptr))
                return;
            written = static_cast<DWORD>(piece);
        } else if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) {
            return;
        }
        bytes += written;
        count -= written;
    }
}

void Remember(const char* bytes, std::size_t count) {
    const std::size_t room = sizeof Std.Written - 1 - Std.WrittenLength;
    count = std::min(count, room);
    std::memcpy(Std.Written + Std.WrittenLength, bytes, count);
    Std.WrittenLength += count;
}

// The keys the player was pressing for the game must not answer the message box: an error comes
// in flight, with Space or an arrow down. What they queued is dropped, the box waits until they
// are up, or a short while for one that stays down, and a key still down when it opens is
// ignored until it is released.
constexpr ULONGLONG KeyReleaseGuardMs = 500;
bool KeyHeldAtBox[256];

bool KeyDown(int key) {
    // The mouse buttons are no keys.
    if (key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON || key == VK_XBUTTON1 ||
        key == VK_XBUTTON2)
        return false;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

bool AnyKeyDown() {
    for (int key = 1; key < 255; ++key)
        if (KeyDown(key)) return true;
    return false;
}

// Reading the queue is also what brings the key state up to date.
void DropKeyboardInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) continue;
        DispatchMessageW(&message);
    }
}

void WaitForKeysUp() {
    const ULONGLONG deadline = GetTickCount64() + KeyReleaseGuardMs;
    DropKeyboardInput();
    while (AnyKeyDown()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)), QS_ALLINPUT);
        DropKeyboardInput();
    }
}

// Called by the box's own message loop for each message it takes.
LRESULT CALLBACK IgnoreKeysHeldAtBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        const MSG& message = *reinterpret_cast<const MSG*>(lParam);
        const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
        if ((down || up) && message.wParam < std::size(KeyHeldAtBox) && KeyHeldAtBox[message.wParam]) {
            if (up) KeyHeldAtBox[message.wParam] = false;
            // Neither its repeats nor its release reach the box.
            return TRUE;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Started from Explorer or a shortcut nobody sees standard output: an error, or the answer to
// --help, is shown where the player looks.
void ShowWrittenBox(int exitCode) {
    if (Std.Seen || Std.WrittenLength == 0) return;
    // A game that ended well says nothing more; a note it wrote on the way is no answer.
    if (exitCode == 0 && Win.Opened) return;
    // An answer (--help) was laid out for a console; an error's lines stay as they are.
    static char laidOut[sizeof Std.Written];
    const char* text = Std.Written;
    std::size_t length = Std.WrittenLength;
    if (exitCode == 0) {
        Std.Written[Std.WrittenLength] = '\0';
        length = LayOutForBox(Std.Written, laidOut, sizeof laidOut);
        text = laidOut;
    }
    wchar_t message[sizeof Std.Written];
    Utf8ToWide(text, length, message, sizeof message / sizeof message[0]);
    WaitForKeysUp();
    for (int key = 0; key < 256; ++key)
        KeyHeldAtBox[key] = key > 0 && key < 255 && KeyDown(key);
    const HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, IgnoreKeysHeldAtBox, nullptr, GetCurrentThreadId());
    MessageBoxW(Win.Window, message, L"Ufo", MB_OK | (exitCode != 0 ? MB_ICONERROR : MB_ICONINFORMATION));
    if (hook != nullptr) UnhookWindowsHookEx(hook);
}

std::int64_t NowNs() {
    ++Win.Tally.ClockReads;
    return MonotonicNs();
}

void Diagnose(const char* what) {
    char why[32];
    std::snprintf(why, sizeof why, "system error %lu", GetLastError());
    WriteDiagnostic(what, why);
}

void UpdateColorTable() {
    static_assert(sizeof Win.Bitmap.Colors == sizeof(std::uint32_t[256]));
    std::uint32_t colors[256];
    FillColorTable(Display.Palette, BgrZeroBytes, colors);
    std::memcpy(Win.Bitmap.Colors, colors, sizeof colors);
}

// The screen at the largest whole scale that fits, centred, black around.
void Paint(HDC dc) {
    RECT client{};
    GetClientRect(Win.Window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const ScreenPlace place = FitScreen(width, height);
    const int left = place.Left;
    const int top = place.Top;
    const int right = left + place.Width;
    const int bottom = top + place.Height;
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The margins only, so that the picture never flickers through black.
    const RECT margins[] = {
        {0, 0, width, top}, {0, bottom, width, height}, {0, top, left, bottom}, {right, top, width, bottom}};
    for (const RECT& margin : margins)
        if (margin.right > margin.left && margin.bottom > margin.top) FillRect(dc, &margin, black);
    UpdateColorTable();
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, left, top, place.Width, place.Height, 0, 0, ScreenWidth, ScreenHeight, Display.Pixels,
                  reinterpret_cast<const BITMAPINFO*>(&Win.Bitmap), DIB_RGB_COLORS, SRCCOPY);
}

void Present() {
    if (HDC dc = GetDC(Win.Window)) {
        Paint(dc);
        GdiFlush();
        ReleaseDC(Win.Window, dc);
    }
    Display.Changed = false;
    Win.NeedsRedraw = false;
}

bool PictureWaiting() {
    return Win.Window != nullptr && (Display.Changed || Win.NeedsRedraw);
}

void UpdateCursor();

// A borderless window over the whole of the monitor the window is on, and back.
void ToggleFullscreen() {
    const HWND window = Win.Window;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (!Win.Fullscreen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        Win.WindowedPlacement.length = sizeof Win.WindowedPlacement;
        if (!GetWindowPlacement(window, &Win.WindowedPlacement) ||
            !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
            Diagnose("cannot switch to full screen");
            return;
        }
        SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
        const auto areaOf = [](const RECT& rect) {
            return Win32Area{rect.left, rect.top, rect.right, rect.bottom};
        };
        const Win32Area area =
            FullscreenArea(Win32Monitor{areaOf(monitor.rcMonitor), areaOf(monitor.rcWork)});
        SetWindowPos(window, HWND_TOP, static_cast<int>(area.Left), static_cast<int>(area.Top),
                     static_cast<int>(area.Right - area.Left), static_cast<int>(area.Bottom - area.Top),
                     SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        Win.Fullscreen = true;
    } else {
        SetWindowLongPtrW(window, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
        SetWindowPlacement(window, &Win.WindowedPlacement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        Win.Fullscreen = false;
    }
    Win.NeedsRedraw = true;
    UpdateCursor();
}

Win32Modifiers CurrentModifiers() {
    auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    Win32Modifiers modifiers;
    modifiers.Shift = down(VK_SHIFT);
    modifiers.Ctrl = down(VK_CONTROL);
    modifiers.LeftAlt = down(VK_LMENU);
    modifiers.RightAlt = down(VK_RMENU);
    modifiers.NumLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    return modifiers;
}

// The per-monitor calls came with Windows 10 (1607); older systems frame every window alike.
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);

struct DpiCalls {
    bool Looked = false;
    AdjustWindowRectExForDpiCall AdjustForDpi = nullptr;
    GetDpiForWindowCall DpiForWindow = nullptr;
};
DpiCalls Dpi;

template <typename Call> Call User32Call(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 == nullptr ? nullptr
                             : reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

// The window's frame for a client area of the given size at the window's DPI: its borders and
// title bar grow with the monitor's scale.
SIZE FrameFor(HWND window, int clientWidth, int clientHeight) {
    if (!Dpi.Looked) {
        Dpi.Looked = true;
        Dpi.AdjustForDpi = User32Call<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
        Dpi.DpiForWindow = User32Call<GetDpiForWindowCall>("GetDpiForWindow");
    }
    RECT rect{0, 0, clientWidth, clientHeight};
    const UINT dpi = window != nullptr && Dpi.DpiForWindow != nullptr ? Dpi.DpiForWindow(window) : 0;
    if (Dpi.AdjustForDpi == nullptr || dpi == 0 ||
        !Dpi.AdjustForDpi(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi))
        AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The pointer has nothing to do in the game; in the full screen it is hidden, in the window it
// stays, so that the frame can be taken hold of.
HCURSOR CursorShown() {
    return Win.Fullscreen ? nullptr : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
}

// After a switch the pointer keeps its old shape until it moves: it is set at once when it is
// over the game.
void UpdateCursor() {
    POINT at{};
    if (GetCursorPos(&at) && WindowFromPoint(at) == Win.Window) SetCursor(CursorShown());
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Ended by the pump once the message is handled; the game may be anywhere.
        Win.CloseRequested = true;
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const Win32Modifiers modifiers = CurrentModifiers();
        const bool repeat = (lParam & (1 << 30)) != 0;
        if (IsWin32FullscreenToggle(static_cast<unsigned>(wParam), modifiers)) {
            if (!repeat) ToggleFullscreen();
            return 0;
        }
        // Alt+F4 closes the window as everywhere else on Windows.
        if (message == WM_SYSKEYDOWN && wParam == VK_F4 && modifiers.LeftAlt)
            return DefWindowProcW(window, message, wParam, lParam);
        KeyPress press{};
        const auto scan = static_cast<std::uint8_t>((lParam >> 16) & 0xFF);
        const bool extended = (lParam & (1 << 24)) != 0;
        if (TranslateWin32KeyDown(scan, extended, static_cast<unsigned>(wParam), modifiers, press))
            PushKeyPress(press);
        return 0;
    }
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // Alt on its own would open the window menu and stop the game until it closed.
        return 0;
    case WM_CHAR: {
        KeyPress press{};
        if (TranslateWin32Char(static_cast<std::uint16_t>(wParam), press)) PushKeyPress(press);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        if (HDC dc = BeginPaint(window, &paint)) {
            Paint(dc);
            EndPaint(window, &paint);
        }
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(CursorShown());
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DEVICECHANGE:
        // Sent to every window when a device comes or goes: a gamepad may have been plugged in.
        GamepadLookAgain();
        return TRUE;
    case WM_ERASEBKGND:
        return 1; // painting covers every pixel
    case WM_SIZE:
        Win.NeedsRedraw = true;
        return 0;
    case WM_GETMINMAXINFO: {
        const SIZE frame = FrameFor(window, ScreenWidth, ScreenHeight);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = POINT{frame.cx, frame.cy};
        return 0;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another scale: the system suggests the window's new place.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void PumpMessages() {
    Win.MessagesWaiting = false;
    NoteLook(Win.Looks, NowNs());
    MSG message;
    // Each look is a call into the system; one that finds nothing need not yield the core too.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_QUIT) BackendExit(0);
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (Win.CloseRequested) BackendExit(0);
    }
    GamepadPoll(GetTickCount());
}

// The game asks for its keys right after each pause, and once more for an extended key's second
// code: a look made since the last wait has taken all but what came in the moments between.
void LookAtMessages() {
    if (Win.MessagesWaiting || LookDue(Win.Looks, NowNs())) PumpMessages();
}

// Sleeps until the deadline, or a message on the timer's wait. The timer wakes late, so it is
// asked to wake as much earlier as its wakes lately came late; the short rest, a tenth of a
// millisecond or so, is waited out awake. Where the timer wakes far later than a plain sleep, the
// plain sleep is used: the messages that come meanwhile wait the rest of the pause, and the game
// reads its keys only between frames anyway. A wait that a message ended leaves the message for
// the pause's next look; one that slept to its end found none, so the pause need not look again.
void WaitUntil(std::int64_t nowNs, std::int64_t deadlineNs) {
    const WaitKind kind = WaitToUse(Win.Waits);
    const WakePlan plan = PlanWake(Win.Waits.Late[kind], nowNs, deadlineNs);
    if (plan.Sleep && kind == PlainSleep) {
        ++Win.Tally.Sleeps;
        NoteWait(Win.Looks);
        // In 100 ns steps; negative is relative to now.
        LARGE_INTEGER interval{};
        interval.QuadPart = -(plan.AskNs - nowNs) / 100;
        if (Win.Delay != nullptr)
            Win.Delay(FALSE, &interval);
        else
            Sleep(static_cast<DWORD>((plan.AskNs - nowNs) / NsPerMs));
        NoteWaitWake(Win.Waits, kind, plan.AskNs, NowNs());
        return;
    }
    if (plan.Sleep && Win.Timer != nullptr) {
        LARGE_INTEGER due{};
        due.QuadPart = -(plan.AskNs - nowNs) / 100;
        if (SetWaitableTimer(Win.Timer, &due, 0, nullptr, nullptr, FALSE)) {
            ++Win.Tally.Sleeps;
            NoteWait(Win.Looks);
            const DWORD woken =
                Win.Window != nullptr
                    ? MsgWaitForMultipleObjectsEx(1, &Win.Timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
                    : WaitForSingleObject(Win.Timer, INFINITE);
            // Only the timer's own wakes tell how late it is; a message wakes at once.
            if (woken == WAIT_OBJECT_0)
                NoteWaitWake(Win.Waits, kind, plan.AskNs, NowNs());
            else
                Win.MessagesWaiting = true;
            return;
        }
    }
    // Spun out rather than yielded: on a busy machine a yield hands the core away for a whole time
    // slice, far longer than the rest of the wait. The clock is read every few spins: under Wine a
    // read costs as long as several of them, and the pause need not end closer than a microsecond.
    constexpr int SpinsPerClockRead = 4;
    const std::int64_t startNs = nowNs;
    while (nowNs < deadlineNs) {
        for (int spin = 0; spin < SpinsPerClockRead; ++spin)
            YieldProcessor();
        nowNs = NowNs();
    }
    Win.Tally.AwakeNs += nowNs - startNs;
}

void SetUpClock() {
    if (Win.ClockReady) return;
    Win.ClockReady = true;
    Win.Timer =
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    Win.HighResolutionTimer = Win.Timer != nullptr;
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
        Win.Delay = reinterpret_cast<WindowState::DelayCall>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
    if (Win.Timer == nullptr) {
        // Before Windows 10 a timer keeps the system's tick of 15.6 ms unless asked for finer.
        AskForFinerTick();
        Win.Timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
}

int StartScale() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) return 1;
    const SIZE framed = FrameFor(nullptr, ScreenWidth, ScreenHeight);
    return OpeningScale(monitor.rcWork.right - monitor.rcWork.left,
                        monitor.rcWork.bottom - monitor.rcWork.top, framed.cx - ScreenWidth,
                        framed.cy - ScreenHeight);
}

// What the shared pause needs of the window.
class Win32PacedWindow final : public KeyWaitingWindow {
  public:
    std::int64_t NowNs() override { return ::NowNs(); }
    // After a wait the timer ended there is nothing new to take.
    void TakeEvents(bool first) override {
        if (first)
            LookAtMessages();
        else if (Win.MessagesWaiting)
            PumpMessages();
    }
    bool PictureWaiting() override { return ::PictureWaiting(); }
    void Present() override { ::Present(); }
    void WaitUntil(std::int64_t nowNs, std::int64_t wakeNs) override { ::WaitUntil(nowNs, wakeNs); }
    bool HearsKeys() override { return Win.Window != nullptr; }
    int PadLimitMs() override { return GamepadWaitLimitMs(GetTickCount()); }
    void SleepMs(int ms) override {
        NoteWait(Win.Looks);
        Sleep(static_cast<DWORD>(ms));
    }
    void WaitForEventsMs(int ms) override {
        NoteWait(Win.Looks);
        MsgWaitForMultipleObjectsEx(0, nullptr, ms == UntilEventMs ? INFINITE : static_cast<DWORD>(ms),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // A gamepad's arrival comes as a message (WM_DEVICECHANGE): with nothing to show and no pad,
    // the wait lasts until a message comes.
    bool HearsPadArrivals() override { return true; }
};
Win32PacedWindow PacedWin32Window;

} // namespace

bool BackendOpenWindow() {
    SetUpStreams();
    SetUpClock();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    // The craft's icon, at the sizes the title bar, Alt+Tab and the taskbar ask for.
    const auto icon = [instance](int width, int height) {
        return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(width), GetSystemMetrics(height),
                                             LR_DEFAULTCOLOR));
    };
    windowClass.hIcon = icon(SM_CXICON, SM_CYICON);
    windowClass.hIconSm = icon(SM_CXSMICON, SM_CYSMICON);
    if (windowClass.hIcon == nullptr)
        windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    // Set on every move over the window (WM_SETCURSOR).
    windowClass.hCursor = nullptr;
    windowClass.lpszClassName = WindowClassName;
    if (RegisterClassExW(&windowClass) == 0) {
        Diagnose(NoWindowText);
        return false;
    }
    const int scale = StartScale();
    const SIZE frame = FrameFor(nullptr, ScreenWidth * scale, ScreenHeight * scale);
    Win.Window =
        CreateWindowExW(0, WindowClassName, WideTitle(GameTitle()).Chars, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr, instance, nullptr);
    if (Win.Window == nullptr) {
        Diagnose(NoWindowText);
        return false;
    }
    // The monitor's scale is known once the window is on it.
    const SIZE scaledFrame = FrameFor(Win.Window, ScreenWidth * scale, ScreenHeight * scale);
    if (scaledFrame.cx != frame.cx || scaledFrame.cy != frame.cy)
        SetWindowPos(Win.Window, nullptr, 0, 0, scaledFrame.cx, scaledFrame.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Win.Bitmap.Header.biSize = sizeof(BITMAPINFOHEADER);
    Win.Bitmap.Header.biWidth = ScreenWidth;
    Win.Bitmap.Header.biHeight = -ScreenHeight; // the top row first, as the screen keeps it
    Win.Bitmap.Header.biPlanes = 1;
    Win.Bitmap.Header.biBitCount = 8;
    Win.Bitmap.Header.biCompression = BI_RGB;
    Win.Bitmap.Header.biClrUsed = 256;
    if (HDC dc = GetDC(Win.Window)) {
        const int refresh = GetDeviceCaps(dc, VREFRESH);
        if (refresh > 1) Win.Pacing.RefreshNs = 1'000'000'000 / refresh;
        ReleaseDC(Win.Window, dc);
    }
    ShowWindow(Win.Window, SW_SHOWNORMAL);
    UpdateWindow(Win.Window);
    Win.NeedsRedraw = true;
    Win.Opened = true;
    GamepadStart();
    return true;
}

void BackendPause(int ms) {
    SetUpClock();
    ++Win.Tally.Pauses;
    PausePresenting(Win.Pacing, PacedWin32Window, ms);
}

const PauseTally& PausesSoFar() {
    Win.Tally.LateNs = Win.Waits.Late[WaitToUse(Win.Waits)].LateNs;
    Win.Tally.PlainSleep = WaitToUse(Win.Waits) == PlainSleep;
    return Win.Tally;
}

void BackendPollEvents() {
    LookAtMessages();
}

void BackendWaitForEvent() {
    SetUpClock();
    WaitForKey(Win.Pacing, PacedWin32Window);
}

void BackendLeave(int exitCode) {
    ShowWrittenBox(exitCode);
    if (Win.Window != nullptr) {
        const HWND window = Win.Window;
        Win.Window = nullptr;
        DestroyWindow(window);
    }
    ExitProcess(static_cast<UINT>(exitCode));
}

std::uint64_t BackendClockSeed() {
    return ClockSeedNow();
}

void BackendWriteOutput(const char* bytes, std::size_t count) {
    SetUpStreams();
    Remember(bytes, count);
    WriteAll(Std.Output, bytes, count);
}

void BackendWriteDiagnostic(const char* line) {
    SetUpStreams();
    const std::size_t count = std::strlen(line);
    Remember(line, count);
    WriteAll(Std.Error, line, count);
}

void BackendShowEnded(const char* title) {
    if (Win.Window == nullptr) return;
    SetWindowTextW(Win.Window, WideTitle(title).Chars);
}
