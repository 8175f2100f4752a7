// What the game shows where on its screen, and in which colours: defined once, for the game and
// for the tools that tell the test drivers what to look for.
#pragma once

#include "platform/text.h"

#include <cstdint>

constexpr std::uint8_t SkyColor = 227;
constexpr std::uint8_t GroundColor = 115;
constexpr std::uint8_t GaugeColor = 115;
constexpr std::uint8_t TextColor = 255;
// Rim lines from the lowest up: pads and climbing slopes, then falling or level slopes.
constexpr std::uint8_t ClimbingRim[3] = {114, 113, 112};
constexpr std::uint8_t FallingRim[3] = {116, 117, 118};

struct ScreenBox {
    std::int16_t X1, Y1, X2, Y2; // inclusive corners
};
struct ScreenSpot {
    std::int16_t X, Y;
};

// The fuel gauge: the label, the amount as IntToText writes it, and the unit, over a bar.
constexpr ScreenBox GaugeBox{0, 469, 150, 479};
constexpr ScreenSpot GaugeAt{0, 469};
constexpr Text GaugeLabel = Cp437("Üzemanyag : ");
constexpr Text GaugeUnit = Cp437(" l.");

constexpr ScreenSpot StartPromptAt{150, 150};
constexpr Text StartPrompt = Cp437("A játék elindításához nyomj meg egy gombot!");
// What the sky paints over once the start key came.
constexpr ScreenBox StartPromptBox{150, 150, 500, 160};

constexpr ScreenSpot CongratulationAt{200, 150};
constexpr Text Congratulation = Cp437("Gratulálok sikeresen leszálltál!");
constexpr ScreenSpot ExitPromptAt{195, 160};
constexpr Text ExitPrompt = Cp437("A kilépéshez nyomj meg egy gombot!");

// Where the flames sit beside a craft picture of 36 x 48.
constexpr int FlameDownDX = 6;
constexpr int FlameDownDY = 48;
constexpr int FlameLeftDX = -20;
constexpr int FlameSideDY = 10;
constexpr int FlameRightDX = 36;
