/*
 * Defines the globals that the start-up, the flight and the landing share, and clears them so that
 * another game can begin afresh.
 */
#include "game/state.h"

#include <cstring>

std::int16_t Heights[HeightCount];
double CraftX;
double CraftY;
double CraftVX;
double CraftVY;
std::int16_t Fuel;
std::int16_t FlameFrame;
std::uint8_t Key;
Sprite Craft;
Sprite FlameDown;
Sprite FlameLeft;
Sprite FlameRight;

void ResetGameState() {
    std::memset(Heights, 0, sizeof Heights);
    CraftX = CraftY = CraftVX = CraftVY = 0;
    Fuel = FlameFrame = 0;
    Key = 0;
    Craft = FlameDown = FlameLeft = FlameRight = Sprite{};
}
