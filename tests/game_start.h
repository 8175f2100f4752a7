// How every driver of the game (the headless tests, the benchmarks, the fuzzers and the window
// tests' build of the game) starts it from zero, starts its graphics and sets the craft down where
// it needs it, and what a screen shows with a sprite laid over it. Header-only: the fuzzers build
// it into their own instrumented copy of the game.
#pragma once

#include "crash/debris.h"
#include "game/state.h"
#include "platform/day_game.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/recording.h"
#include "sprite/sprite.h"

#include <cstddef>
#include <cstdint>

// Every global of the game and of the platform back to zero, as at program start.
inline void ResetEverything() {
    ResetGraphics();
    ResetKeyboard();
    ResetGameState();
    ResetCrashState();
    RandomSeed(0);
    ResetRecording();
    ForgetDay();
}

// The graphics started as the game starts them, on a black screen.
inline void StartGraphicsMode() {
    std::int16_t driver = InstallUserDriver(BuiltInDriverName, nullptr);
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
    SetGraphMode(Mode640x480x256);
}

// Takes the craft off the screen and sets it down elsewhere with new speeds, as if it had flown
// there.
inline void PlaceCraft(double x, double y, double vx, double vy) {
    RestoreBackground(Craft.X, Craft.Y, Craft);
    CraftX = x;
    CraftY = y;
    CraftVX = vx;
    CraftVY = vy;
    const auto left = static_cast<std::int16_t>(x);
    const auto top = static_cast<std::int16_t>(y);
    SaveBackground(left, top, Craft);
    DrawSprite(left, top, Craft);
}

// What a screen of ScreenWidth x ScreenHeight palette indexes shows with the sprite's picture laid
// at (x, y): its see-through colour lets the screen through, and what falls off the screen is
// cut. Written plainly, pixel by pixel, to check the sprite code against.
template <typename Screen> void LaySprite(Screen& screen, const Sprite& sprite, int x, int y) {
    for (int r = 0; r < sprite.Height; ++r)
        for (int c = 0; c < sprite.Width; ++c)
            if (sprite.Image[c][r] != SeeThroughColor && x + c >= 0 && x + c < ScreenWidth && y + r >= 0 &&
                y + r < ScreenHeight)
                screen[static_cast<std::size_t>((y + r) * ScreenWidth + x + c)] = sprite.Image[c][r];
}
