// Small pictures laid over the scene, with the screen pixels under them kept for putting back.
#pragma once

#include "platform/text.h"

#include <cstdint>

constexpr int SpriteMaxWidth = 36;
constexpr int SpriteMaxHeight = 48;

// The colour a see-through picture shows the scene through.
constexpr std::uint8_t SeeThroughColor = 255;

struct Sprite {
    std::uint8_t Image[SpriteMaxWidth][SpriteMaxHeight];      // [column][row]
    std::uint8_t Background[SpriteMaxWidth][SpriteMaxHeight]; // [column][row]
    std::int16_t X;
    std::int16_t Y;
    std::uint8_t Width;
    std::uint8_t Height;
    bool Transparent;
    std::uint8_t TransparentColor;
};

// Fills Image, Width and Height from an 8-bit bitmap file; ends the program when the file cannot
// be read. Nothing else of the sprite is written.
void LoadBitmap(const Text& name, Sprite& sprite);

void SaveBackground(std::int16_t x, std::int16_t y, Sprite& sprite);
void RestoreBackground(std::int16_t x, std::int16_t y, const Sprite& sprite);
void DrawSprite(std::int16_t x, std::int16_t y, Sprite& sprite);
void EraseSpriteTrail(std::int16_t x, std::int16_t y, std::int16_t dx, std::int16_t dy, const Sprite& sprite);
