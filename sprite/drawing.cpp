/*
 * Moves colour bytes between the screen and a sprite record, so that a picture can travel over a
 * scene and leave it whole. Background holds what lay beneath the sprite at X and Y, the place of
 * the last save. DrawSprite reads that record to find the scene under the new place and then
 * replaces it, so a save must come before the first draw.
 */
#include "platform/graphics.h"
#include "sprite/sprite.h"

namespace {

// Positions are 16-bit screen coordinates, and so are their sums.
inline std::int16_t At(int base, int offset) {
    return static_cast<std::int16_t>(base + offset);
}

} // namespace

void SaveBackground(std::int16_t x, std::int16_t y, Sprite& sprite) {
    sprite.X = x;
    sprite.Y = y;
    for (int r = 0; r < sprite.Height; ++r)
        for (int c = 0; c < sprite.Width; ++c)
            sprite.Background[c][r] = GetPixel(At(x, c), At(y, r));
}

void RestoreBackground(std::int16_t x, std::int16_t y, const Sprite& sprite) {
    for (int r = 0; r < sprite.Height; ++r)
        for (int c = 0; c < sprite.Width; ++c)
            PutPixel(At(x, c), At(y, r), sprite.Background[c][r]);
}

void DrawSprite(std::int16_t x, std::int16_t y, Sprite& sprite) {
    // Background is still read at shifted cells while this fills. For a step of 2 to the left,
    // column 2 reads old column 0, which a write in place would already have replaced.
    std::uint8_t under[SpriteMaxWidth][SpriteMaxHeight];
    const int savedLeft = sprite.X;
    const int savedTop = sprite.Y;
    const int savedRight = At(sprite.X, sprite.Width - 1);
    const int savedBottom = At(sprite.Y, sprite.Height - 1);
    for (int r = 0; r < sprite.Height; ++r)
        for (int c = 0; c < sprite.Width; ++c) {
            const std::int16_t px = At(x, c);
            const std::int16_t py = At(y, r);
            // Inside the last save the screen may show the sprite itself; the record knows what
            // lies beneath.
            if (savedLeft <= px && px <= savedRight && savedTop <= py && py <= savedBottom)
                under[c][r] = sprite.Background[px - savedLeft][py - savedTop];
            else
                under[c][r] = GetPixel(px, py);
            if (!sprite.Transparent || sprite.Image[c][r] != sprite.TransparentColor)
                PutPixel(px, py, sprite.Image[c][r]);
        }
    sprite.X = x;
    sprite.Y = y;
    for (int r = 0; r < sprite.Height; ++r)
        for (int c = 0; c < sprite.Width; ++c)
            sprite.Background[c][r] = under[c][r];
}

// Call this before DrawSprite at the new place, while Background still belongs to x and y, the
// place being left.
void EraseSpriteTrail(std::int16_t x, std::int16_t y, std::int16_t dx, std::int16_t dy,
                      const Sprite& sprite) {
    const int width = sprite.Width;
    const int height = sprite.Height;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // The cell of the moved sprite that will lie on this screen pixel.
            const int movedC = c - dx;
            const int movedR = r - dy;
            const bool movedInside =
                movedC >= 0 && movedC <= width - 1 && movedR >= 0 && movedR <= height - 1;
            // DrawSprite paints nothing in the transparent cells of a see-through sprite, so the
            // old picture would stay visible there.
            const bool uncovered = movedInside && sprite.Image[movedC][movedR] == sprite.TransparentColor &&
                                   sprite.Image[c][r] != SeeThroughColor;
            // The strips outside the moved rectangle: with a width of 10, dx = 3 restores columns
            // 0 to 2, and dx = -3 columns 7 to 9.
            if (uncovered || (dx > 0 && c < dx) || (dx < 0 && c > dx + width - 1) || (dy > 0 && r < dy) ||
                (dy < 0 && r > dy + height - 1))
                PutPixel(At(x, c), At(y, r), sprite.Background[c][r]);
        }
}
