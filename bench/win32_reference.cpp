// The reference the exe's CPU and wake-ups are measured against: the least a Windows program can do
// to show a 640 x 480 picture of 256 colours every 10 ms. It takes its messages, draws one changed
// row, hands the DIB to the window and sleeps 10 ms, until its window is closed.
//   win32_reference          that alone
//   win32_reference files    and, each frame, also what the game cannot do without: its three
//                            flame pictures opened, read whole and closed, with the fewest calls
//                            (run from the ready-to-run folder)
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

struct Picture {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];
};
Picture Bitmap;
std::uint8_t Pixels[Width * Height];
bool Closed = false;

// The flame pictures of the craft's first frames, a kilobyte and a half each.
constexpr const wchar_t* FlameFiles[] = {L"firedn1.bmp", L"firelt1.bmp", L"firert1.bmp"};
std::uint8_t FileBytes[4096];

// Opens, reads whole and closes each file; what they hold goes into the picture.
bool ReadFlames() {
    for (const wchar_t* name : FlameFiles) {
        const HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD got = 0;
        const BOOL read = ReadFile(file, FileBytes, sizeof FileBytes, &got, nullptr);
        CloseHandle(file);
        if (!read || got == 0) return false;
        Pixels[got % (Width * Height)] ^= FileBytes[got / 2];
    }
    return true;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        Closed = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const bool readFiles = std::strcmp(commandLine, "files") == 0;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"UfoReference";
    RegisterClassExW(&windowClass);
    RECT frame{0, 0, Width, Height};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Ufo reference", WS_OVERLAPPEDWINDOW,
                                        CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    Bitmap.Header.biSize = sizeof(BITMAPINFOHEADER);
    Bitmap.Header.biWidth = Width;
    Bitmap.Header.biHeight = -Height;
    Bitmap.Header.biPlanes = 1;
    Bitmap.Header.biBitCount = 8;
    Bitmap.Header.biCompression = BI_RGB;
    Bitmap.Header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i)
        Bitmap.Colors[i] =
            RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
    ShowWindow(window, SW_SHOWNORMAL);
    for (unsigned frameNumber = 0; !Closed; ++frameNumber) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        std::uint8_t* row = Pixels + (frameNumber % Height) * Width;
        for (int x = 0; x < Width; ++x)
            row[x] = static_cast<std::uint8_t>(frameNumber + x);
        if (readFiles && !ReadFlames()) return 2;
        if (HDC dc = GetDC(window)) {
            StretchDIBits(dc, 0, 0, Width, Height, 0, 0, Width, Height, Pixels,
                          reinterpret_cast<const BITMAPINFO*>(&Bitmap), DIB_RGB_COLORS, SRCCOPY);
            GdiFlush();
            ReleaseDC(window, dc);
        }
        Sleep(10);
    }
    return 0;
}
