#include "graphics.h"

#include "backends/backend.h"
#include "font.h"
#include "program.h"

#include <algorithm>
#include <cstring>

DisplayState Display;
PixelCallCounts PixelCalls;
ScreenTextsState ScreenTexts;

namespace {

constexpr std::int16_t UserDriverNumber = 10;
constexpr std::int16_t NoDriver = -4;

struct GraphicsState {
    bool DriverInstalled;
    std::uint8_t Color;
    std::uint8_t FillColor;
};
GraphicsState State;

// Every operation but the start-up ones ends the program when graphics never started, as the
// library of the game's platform did.
void RequireGraphics() {
    if (!Display.Started) GraphicsNotStarted();
}

inline void Plot(int x, int y, std::uint8_t color) {
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
    Display.Pixels[y][x] = color;
    Display.Changed = true;
}

// The texts that the box from (x1, y1) to (x2, y2), corners included, covers in part leave the record.
void ForgetTextsUnder(int x1, int y1, int x2, int y2) {
    int kept = 0;
    for (int i = 0; i < ScreenTexts.Count; ++i) {
        const ScreenText& line = ScreenTexts.Lines[i];
        const int right = line.X + 8 * line.Chars.Length - 1;
        const int bottom = line.Y + 7;
        const bool covered =
            line.Chars.Length > 0 && x1 <= right && line.X <= x2 && y1 <= bottom && line.Y <= y2;
        if (!covered) ScreenTexts.Lines[kept++] = line;
    }
    if (kept != ScreenTexts.Count) ++ScreenTexts.Changes;
    ScreenTexts.Count = kept;
}

void FillRect(int x1, int y1, int x2, int y2, std::uint8_t color) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, ScreenWidth - 1);
    y2 = std::min(y2, ScreenHeight - 1);
    // A box wholly off the screen comes out of the clipping inverted, for example x1 700 and x2
    // 639. Leaving here keeps the memset length positive and the text record untouched.
    if (x1 > x2 || y1 > y2) return;
    ForgetTextsUnder(x1, y1, x2, y2);
    for (int y = y1; y <= y2; ++y)
        std::memset(&Display.Pixels[y][x1], color, x2 - x1 + 1);
    Display.Changed = true;
}

// Bresenham's line, both ends included, for every direction. The error term decides after each
// pixel whether to step in x, in y or in both: (0,0) to (3,1) starts with error 2 and plots (0,0),
// (1,0), (2,1), (3,1). Points off the screen are walked through but not drawn.
void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t color) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Plot(x1, y1, color);
        if (x1 == x2 && y1 == y2) break;
        // Taken once, so that both tests below judge the same error even after the first has
        // changed it.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

// A mode switch clears the screen and brings back the drawing defaults.
void StartMode() {
    // The palette is not part of the reset and survives a mode switch.
    std::memset(Display.Pixels, 0, sizeof Display.Pixels);
    ForgetTextsUnder(0, 0, ScreenWidth - 1, ScreenHeight - 1);
    Display.Changed = true;
    State.Color = 255;
    State.FillColor = 255;
}

} // namespace

void GraphicsNotStarted() {
    WriteConsole("BGI Error: Graphics not initialized (use InitGraph)\r\n");
    EndProgram(1);
}

void ResetGraphics() {
    // This also clears Started, and the next line the installed driver, so InstallUserDriver and
    // InitGraph are both needed again.
    std::memset(&Display, 0, sizeof Display);
    State = {};
    PixelCalls = {};
    ScreenTexts = {};
}

std::int16_t InstallUserDriver(const char* name, DetectRoutine) {
    // Driver names were matched regardless of case on the game's platform.
    const char* expected = BuiltInDriverName;
    // Setting bit 0x20 folds capitals onto small letters and leaves digits as they are, so
    // "SVGA256" matches.
    for (; *name != '\0' && *expected != '\0'; ++name, ++expected)
        if ((*name | 0x20) != (*expected | 0x20)) return NoDriver;
    // Both names must end together; "svga" and "svga2560" are refused.
    if (*name != '\0' || *expected != '\0') return NoDriver;
    State.DriverInstalled = true;
    return UserDriverNumber;
}

// Failure is reported only through driver, which becomes negative; Started is set only once the
// window is open.
void InitGraph(std::int16_t& driver, std::int16_t& /*mode*/, const char*) {
    if (!State.DriverInstalled || driver != UserDriverNumber) {
        driver = NoDriver;
        return;
    }
    if (!BackendOpenWindow()) {
        driver = NoDriver;
        return;
    }
    Display.Started = true;
    StartMode();
}

void SetGraphMode(std::int16_t mode) {
    // Unlike the drawing calls, this one ignores a request made before graphics started.
    if (!Display.Started || mode != Mode640x480x256) return;
    StartMode();
}

void SetRGBPalette(std::int16_t index, std::int16_t red, std::int16_t green, std::int16_t blue) {
    RequireGraphics();
    if (index < 0 || index > 255) return;
    Display.Palette[index][0] = static_cast<std::uint8_t>(red);
    Display.Palette[index][1] = static_cast<std::uint8_t>(green);
    Display.Palette[index][2] = static_cast<std::uint8_t>(blue);
    Display.Changed = true;
}

void ClearDevice() {
    RequireGraphics();
    FillRect(0, 0, ScreenWidth - 1, ScreenHeight - 1, 0);
}

void SetFillStyle(int, std::uint8_t color) {
    RequireGraphics();
    // Only the solid pattern is ever used; every fill is plain colour.
    State.FillColor = color;
}

void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    RequireGraphics();
    FillRect(x1, y1, x2, y2, State.FillColor);
}

void SetColor(std::uint8_t color) {
    RequireGraphics();
    State.Color = color;
}

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    RequireGraphics();
    DrawLine(x1, y1, x2, y2, State.Color);
}

void FillPoly(int count, const PointType* points) {
    RequireGraphics();
    if (count < 2) return;
    int top = points[0].Y;
    int bottom = points[0].Y;
    for (int i = 1; i < count; ++i) {
        top = std::min<int>(top, points[i].Y);
        bottom = std::max<int>(bottom, points[i].Y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, ScreenHeight - 1);
    // Scan lines through pixel centres; each edge counts on the half-open span of its rows.
    constexpr int MaxCorners = 16;
    for (int y = top; y <= bottom; ++y) {
        double crossings[MaxCorners] = {};
        int found = 0;
        for (int i = 0; i < count && found < MaxCorners; ++i) {
            const PointType a = points[i];
            const PointType b = points[(i + 1) % count];
            if (a.Y == b.Y) continue;
            const int low = std::min(a.Y, b.Y);
            const int high = std::max(a.Y, b.Y);
            if (y < low || y >= high) continue;
            crossings[found++] = a.X + (double(y) - a.Y) * (b.X - a.X) / (b.Y - a.Y);
        }
        std::sort(crossings, crossings + found);
        for (int i = 0; i + 1 < found; i += 2) {
            // Adding a half and cutting off rounds every crossing on the screen to the nearest
            // pixel; one left of it at most reaches the first column, as the fill always drew.
            const int from = static_cast<int>(crossings[i] + 0.5);   // NOLINT(bugprone-incorrect-roundings)
            const int to = static_cast<int>(crossings[i + 1] + 0.5); // NOLINT(bugprone-incorrect-roundings)
            FillRect(from, y, to, y, State.FillColor);
        }
    }
    for (int i = 0; i < count; ++i) {
        const PointType a = points[i];
        const PointType b = points[(i + 1) % count];
        DrawLine(a.X, a.Y, b.X, b.Y, State.Color);
    }
}

namespace {

// A text written where another one was takes its place in the record; the same text again at
// the same place changes nothing.
void RecordText(std::int16_t x, std::int16_t y, const Text& text) {
    // Counted before any early return, so repeated and empty texts count too.
    ++ScreenTexts.Writes;
    for (int i = 0; i < ScreenTexts.Count; ++i) {
        const ScreenText& line = ScreenTexts.Lines[i];
        if (line.X == x && line.Y == y && line.Chars == text) return;
    }
    if (text.Length == 0) return;
    // Done before the capacity test, because dropping covered texts can free a slot. When it drops
    // any, Changes rises here and again for the new entry.
    ForgetTextsUnder(x, y, x + 8 * text.Length - 1, y + 7);
    if (ScreenTexts.Count == ScreenTextsState::Most) {
        // The oldest gives way.
        for (int i = 1; i < ScreenTexts.Count; ++i)
            ScreenTexts.Lines[i - 1] = ScreenTexts.Lines[i];
        --ScreenTexts.Count;
    }
    ScreenTexts.Lines[ScreenTexts.Count++] = ScreenText{x, y, text};
    ++ScreenTexts.Changes;
}

} // namespace

void OutTextXY(std::int16_t x, std::int16_t y, const Text& text) {
    RequireGraphics();
    RecordText(x, y, text);
    for (int i = 0; i < text.Length; ++i) {
        // The cast keeps codes above 127 from becoming negative indexes where char is signed.
        const auto& glyph = FontBits[static_cast<std::uint8_t>(text.Chars[i])];
        const int left = x + 8 * i;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                if (glyph[row] & (0x80 >> column)) Plot(left + column, y + row, State.Color);
    }
}
