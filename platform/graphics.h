// The graphics library the game draws with: a 640 x 480 screen of palette indexes and a
// 256-entry palette, with the drawing operations of the classic PC graphics interface.
#pragma once

#include "text.h"

#include <cstdint>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// The one driver that is built in, and the mode the game asks of it.
constexpr const char* BuiltInDriverName = "svga256";
constexpr std::int16_t Mode640x480x256 = 2;
constexpr int SolidFill = 1;

// What GetPixel gives for a position outside the screen.
constexpr std::uint8_t OffScreenColor = 0;

struct PointType {
    std::int16_t X;
    std::int16_t Y;
};

using DetectRoutine = std::int16_t (*)();

std::int16_t InstallUserDriver(const char* name, DetectRoutine detect);
void InitGraph(std::int16_t& driver, std::int16_t& mode, const char* path);
void SetGraphMode(std::int16_t mode);
void SetRGBPalette(std::int16_t index, std::int16_t red, std::int16_t green, std::int16_t blue);
void ClearDevice();
void SetFillStyle(int pattern, std::uint8_t color);
void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void SetColor(std::uint8_t color);
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void FillPoly(int count, const PointType* points);
void OutTextXY(std::int16_t x, std::int16_t y, const Text& text);
inline void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t color);
inline std::uint8_t GetPixel(std::int16_t x, std::int16_t y);

// The screen as the display hardware sees it. Read by the backends and by tests.
struct DisplayState {
    std::uint8_t Pixels[ScreenHeight][ScreenWidth];
    std::uint8_t Palette[256][3]; // as handed to SetRGBPalette
    bool Started;                 // graphics is up
    bool Changed;                 // pixels or palette changed since the last present
};
extern DisplayState Display;

// The texts on the screen as the game wrote them, for what cannot read the picture (the page's
// readable lines and its text alternative). A text stays until a fill covers any of it or
// another text is written over it; pixels put one by one (the sprites) leave it.
struct ScreenText {
    std::int16_t X;
    std::int16_t Y;
    Text Chars;
};
struct ScreenTextsState {
    static constexpr int Most = 8;
    ScreenText Lines[Most]; // in the order they were written
    int Count;
    std::uint32_t Writes;  // texts written so far, the same ones again too
    std::uint32_t Changes; // times the set of texts changed
};
extern ScreenTextsState ScreenTexts;

// How often the pixel operations were called: the sprite code's cost is counted in them.
struct PixelCallCounts {
    std::uint64_t Gets;
    std::uint64_t Puts;
};
extern PixelCallCounts PixelCalls;

// Back to the state of a freshly started program.
void ResetGraphics();

// Ends the program as the library does when drawing is asked of it before graphics started.
[[noreturn]] void GraphicsNotStarted();

// The pixel operations are the sprites' inner loops, so they are inlined.
inline void PutPixel(std::int16_t x, std::int16_t y, std::uint8_t color) {
    if (!Display.Started) GraphicsNotStarted();
    ++PixelCalls.Puts;
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
    Display.Pixels[y][x] = color;
    Display.Changed = true;
}

inline std::uint8_t GetPixel(std::int16_t x, std::int16_t y) {
    if (!Display.Started) GraphicsNotStarted();
    ++PixelCalls.Gets;
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return OffScreenColor;
    return Display.Pixels[y][x];
}

// The VGA DAC takes six bits per component; the upper two are dropped.
constexpr std::uint8_t DacLevel(std::uint8_t component) {
    const unsigned six = component & 0x3Fu;
    return static_cast<std::uint8_t>((six << 2) | (six >> 4));
}
