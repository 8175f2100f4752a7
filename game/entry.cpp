/*
 * Brings up 256-colour graphics, loads the palette and the sprites, picks the random heights and
 * paints sky and ground, then hands over to the flight loop. The order in StartUp matters: the
 * mode is set before the palette and the drawing, and the heights are filled before DrawTerrain
 * reads them. Heights, Fuel and the sprites are globals that the flight goes on using.
 */
#include "game/entry.h"

#include "game/flight.h"
#include "game/screen_layout.h"
#include "game/state.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/program.h"
#include "platform/random.h"

namespace {

// Each pad is followed by a slope of the same width, so 8 pairs of 40 + 40 pixels span 640.
constexpr int PadCount = 8;
constexpr int StripWidth = 40;
constexpr int HeightRange = 80; // heights from 20 to 99
constexpr int LowestHeight = 20;
constexpr std::int16_t StartFuel = 200;

constexpr ErrorSite PaletteOpenSite{0x0100, 0x002B};
constexpr ErrorSite PaletteReadRedSite{0x0100, 0x0058};
constexpr ErrorSite PaletteReadGreenSite{0x0100, 0x006E};
constexpr ErrorSite PaletteReadBlueSite{0x0100, 0x0084};
constexpr ErrorSite PaletteCloseSite{0x0100, 0x00C2};

constexpr Text PaletteName = Cp437("Ufo.pal");

// The driver number and the mode stay in globals, as the game kept them.
std::int16_t GraphDriver;
std::int16_t GraphMode;

} // namespace

// Expects 256 triples of red, green and blue, 768 bytes in all. Every step has its own error site,
// so a file that ends early is reported at the very read that failed.
void LoadPalette() {
    GameFile file;
    CheckFile(FileOpen(file, PaletteName), file, "open", PaletteOpenSite);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        CheckFile(FileRead(file, red), file, "read", PaletteReadRedSite);
        CheckFile(FileRead(file, green), file, "read", PaletteReadGreenSite);
        CheckFile(FileRead(file, blue), file, "read", PaletteReadBlueSite);
        SetRGBPalette(static_cast<std::int16_t>(i), red, green, blue);
    }
    CheckFile(FileClose(file), file, "close", PaletteCloseSite);
}

void DrawTerrain() {
    const std::int16_t* h = Heights;
    for (int i = 0; i < PadCount; ++i) {
        // Pad 1 covers x from 80 to 119, its slope 120 to 159.
        const int left = 2 * StripWidth * i;
        const int right = left + StripWidth - 1;
        SetFillStyle(SolidFill, GroundColor);
        // A height of 20 fills from row 461 down; the rim lines then take rows 460, 459 and 458.
        Bar(left, 481 - h[i], right, 480);
        for (int k = 0; k < 3; ++k) {
            SetColor(ClimbingRim[k]);
            Line(left, 480 - k - h[i], right, 480 - k - h[i]);
        }
    }
    for (int i = 0; i < PadCount; ++i) {
        const int left = 2 * StripWidth * i + StripWidth;
        const int right = left + StripWidth - 1;
        SetFillStyle(SolidFill, GroundColor);
        SetColor(GroundColor);
        // The top edge joins pad i to pad i + 1, so the last slope, i = 7, reads the ninth height.
        const PointType corners[4] = {
            {static_cast<std::int16_t>(left), 480},
            {static_cast<std::int16_t>(right), 480},
            {static_cast<std::int16_t>(right), static_cast<std::int16_t>(481 - h[i + 1])},
            {static_cast<std::int16_t>(left), static_cast<std::int16_t>(481 - h[i])}};
        FillPoly(4, corners);
        const bool climbs = h[i + 1] > h[i];
        for (int k = 0; k < 3; ++k) {
            SetColor(climbs ? ClimbingRim[k] : FallingRim[k]);
            Line(left, 480 - k - h[i], right, 480 - k - h[i + 1]);
        }
    }
}

void StartUp() {
    Randomize();
    GraphDriver = InstallUserDriver(BuiltInDriverName, nullptr);
    InitGraph(GraphDriver, GraphMode, "");
    SetGraphMode(Mode640x480x256);
    LoadPalette();
    LoadCraftSprites();
    for (int i = 0; i < HeightCount; ++i)
        Heights[i] = static_cast<std::int16_t>(Random(HeightRange) + LowestHeight);
    Fuel = StartFuel;
    ClearDevice();
    SetFillStyle(SolidFill, SkyColor);
    Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
    DrawTerrain();
}

void RunGame() {
    StartUp();
    RunFlight();
}
