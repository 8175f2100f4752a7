// The game's state: plain globals, zero when the program starts.
#pragma once

#include "sprite/sprite.h"

#include <cstdint>

constexpr int HeightCount = 9;

// Heights of the landscape above the bottom of the screen: pads 0 to 7, and the height at which
// the last slope meets the right edge.
extern std::int16_t Heights[HeightCount];

extern double CraftX;
extern double CraftY;
extern double CraftVX;
extern double CraftVY;
extern std::int16_t Fuel;
extern std::int16_t FlameFrame;
extern std::uint8_t Key;

extern Sprite Craft;
extern Sprite FlameDown;
extern Sprite FlameLeft;
extern Sprite FlameRight;

// Everything of the game back to zero, as at program start.
void ResetGameState();
