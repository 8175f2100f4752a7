/*
 * Moves the craft one frame at a time and draws it, with all state passed between frames in
 * globals. A key read at the end of a frame changes the speed at once, but burns its fuel and
 * shows its flame in the next frame. PrepareFlight has to run first, as it saves the backgrounds
 * that the frames put back when they erase.
 */
#include "game/flight.h"

#include "game/screen_layout.h"
#include "game/state.h"
#include "game/touchdown.h"
#include "game/world.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/timing.h"

namespace {

constexpr double StartX = 0;
constexpr double StartY = 100;
constexpr double StartVX = 1;
constexpr double StartVY = 0.1;
constexpr double UpThrust = 0.25;
constexpr double SideThrust = 0.1;
constexpr std::int16_t FuelPerThrust = 1;
constexpr int FramePauseMs = 10;

constexpr Text CraftFile = Cp437("ufo.bmp");
constexpr Text FlameDownStem = Cp437("firedn");
constexpr Text FlameLeftStem = Cp437("firelt");
constexpr Text FlameRightStem = Cp437("firert");
constexpr Text PictureSuffix = Cp437(".bmp");

void LoadSeeThrough(const Text& name, Sprite& sprite) {
    LoadBitmap(name, sprite);
    sprite.Transparent = true;
    sprite.TransparentColor = SeeThroughColor;
}

// With FlameFrame at 2, the stem firedn gives firedn2.bmp.
Text FlameFile(const Text& stem) {
    return stem + IntToText(FlameFrame) + PictureSuffix;
}

// Whole-pixel position of the craft: the reals truncated towards zero.
std::int16_t Trunc(double value) {
    return static_cast<std::int16_t>(value);
}

// A flame sits opposite to the push: the right key lights the left thruster.
void DrawActiveFlame(std::int16_t x, std::int16_t y) {
    if (Key == ScanUp && Fuel > 0) DrawSprite(x + FlameDownDX, y + FlameDownDY, FlameDown);
    if (Key == ScanRight && Fuel > 0) DrawSprite(x + FlameLeftDX, y + FlameSideDY, FlameLeft);
    if (Key == ScanLeft && Fuel > 0) DrawSprite(x + FlameRightDX, y + FlameSideDY, FlameRight);
}

// Tests the same Key and Fuel as DrawActiveFlame, so neither may change between the two calls, or
// a flame would stay on the screen.
void EraseActiveFlame(std::int16_t x, std::int16_t y) {
    if (Key == ScanUp && Fuel > 0) RestoreBackground(x + FlameDownDX, y + FlameDownDY, FlameDown);
    if (Key == ScanRight && Fuel > 0) RestoreBackground(x + FlameLeftDX, y + FlameSideDY, FlameLeft);
    if (Key == ScanLeft && Fuel > 0) RestoreBackground(x + FlameRightDX, y + FlameSideDY, FlameRight);
}

} // namespace

void RunFlightFrame() {
    // Loads the pictures for FlameFrame as the last frame left it; a flip further down shows one
    // frame later.
    ReloadFlames();

    const std::int16_t x = Trunc(CraftX);
    const std::int16_t y = Trunc(CraftY);
    const double nextX = CraftX + CraftVX;
    const double nextY = CraftY + CraftVY;
    // The shift is in whole pixels: from 10.9 to 11.1 it is 1, from 11.1 to 11.9 it is 0.
    EraseSpriteTrail(x, y, Trunc(nextX) - x, Trunc(nextY) - y, Craft);
    CraftY = nextY;
    CraftX = nextX;

    if (Fuel > 0 && (Key == ScanUp || Key == ScanLeft || Key == ScanRight)) {
        Fuel -= FuelPerThrust;
        // Swaps 1 and 2, which relies on PrepareFlight starting it at 1.
        FlameFrame = 3 - FlameFrame;
    }
    ShowFuel();

    // The bounce comes before gravity: a craft leaving the top at -1 turns to 0.5, then falls at
    // 0.52.
    KeepInsideWalls(CraftX, CraftY, CraftVX, CraftVY, Craft.Width);
    CraftVY += Gravity;

    const std::int16_t newX = Trunc(CraftX);
    const std::int16_t newY = Trunc(CraftY);
    DrawSprite(newX, newY, Craft);
    DrawActiveFlame(newX, newY);
    JudgeTouchdown();
    PauseMs(FramePauseMs);
    EraseActiveFlame(newX, newY);

    // Cleared first, so that a frame without a waiting key gives neither thrust nor flame.
    Key = 0;
    if (KeyAvailable()) {
        Key = NextKey();
        if (Key == 0) Key = NextKey(); // extended keys arrive as 0, then the scan code
    }
    // Rows count downwards, so climbing is negative; one push of 0.25 makes up for 12.5 frames of
    // gravity.
    if (Fuel > 0) {
        if (Key == ScanUp) CraftVY -= UpThrust;
        if (Key == ScanLeft) CraftVX -= SideThrust;
        if (Key == ScanRight) CraftVX += SideThrust;
    }
}

// Names picture 1 outright, because FlameFrame is not set until PrepareFlight.
void LoadCraftSprites() {
    LoadSeeThrough(CraftFile, Craft);
    LoadSeeThrough(FlameDownStem + IntToText(1) + PictureSuffix, FlameDown);
    LoadSeeThrough(FlameLeftStem + IntToText(1) + PictureSuffix, FlameLeft);
    LoadSeeThrough(FlameRightStem + IntToText(1) + PictureSuffix, FlameRight);
}

void ReloadFlames() {
    LoadBitmap(FlameFile(FlameDownStem), FlameDown);
    LoadBitmap(FlameFile(FlameLeftStem), FlameLeft);
    LoadBitmap(FlameFile(FlameRightStem), FlameRight);
}

// The bar wipes the old text first, or 99 written over 100 would leave a digit standing.
void ShowFuel() {
    SetFillStyle(SolidFill, GaugeColor);
    Bar(GaugeBox.X1, GaugeBox.Y1, GaugeBox.X2, GaugeBox.Y2);
    SetColor(TextColor);
    OutTextXY(GaugeAt.X, GaugeAt.Y, GaugeLabel + IntToText(Fuel) + GaugeUnit);
}

void PrepareFlight() {
    CraftX = StartX;
    CraftY = StartY;
    CraftVX = StartVX;
    CraftVY = StartVY;
    ShowFuel();
    FlameFrame = 1;
    Key = 0;
    const std::int16_t x = Trunc(CraftX);
    const std::int16_t y = Trunc(CraftY);
    // Saved before the craft is drawn, or its own pixels would be put back as background.
    SaveBackground(x, y, Craft);
    ReloadFlames();
    SaveBackground(x + FlameDownDX, y + FlameDownDY, FlameDown);
    SaveBackground(x + FlameLeftDX, y + FlameSideDY, FlameLeft);
    SaveBackground(x + FlameRightDX, y + FlameSideDY, FlameRight);
    DrawSprite(x, y, Craft);
    SetColor(TextColor);
    OutTextXY(StartPromptAt.X, StartPromptAt.Y, StartPrompt);
    NextKey();
    SetFillStyle(SolidFill, SkyColor);
    Bar(StartPromptBox.X1, StartPromptBox.Y1, StartPromptBox.X2, StartPromptBox.Y2);
}

void RunFlight() {
    PrepareFlight();
    for (;;) {
        RunFlightFrame();
        if (Key == KeyEscape) EndProgram(0);
    }
}
