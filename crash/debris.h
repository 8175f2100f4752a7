// The craft bursts into fourteen pieces that bounce about until Esc.
#pragma once

#include "sprite/sprite.h"

#include <cstdint>

struct Debris {
    double X;
    double Y;
    double VX;
    double VY;
    Sprite Picture;
};

constexpr int PieceCount = 14;

struct PieceOffset {
    std::int16_t DX;
    std::int16_t DY;
};

// Where each piece starts, from the craft's top-left corner; pieces are numbered from 1. The
// picture tool reads this table too, so that the pieces are cut where they will start.
inline constexpr PieceOffset DebrisOffsets[PieceCount + 1] = {
    {0, 0}, // pieces are numbered from 1
    {6, 0}, {17, 0}, {0, 9},  {32, 9}, {0, 22}, {32, 22}, {6, 43},
    {7, 8}, {4, 5},  {15, 5}, {4, 17}, {4, 28}, {18, 20}, {14, 23},
};
extern Debris Pieces[PieceCount + 1];

// The last key code the crash sequence read; the flight's Key is not its business.
extern std::uint8_t DebrisKey;

[[noreturn]] void CrashSequence();

// The craft taken off and the pieces set up where it was, none drawn yet.
void SetUpDebris();
// One frame: restore pass, save pass, move-and-draw pass, the pause and one key code.
void RunDebrisFrame();

// One piece's move, walls, gravity, drawing and ground bounce.
void MovePiece(Debris& piece);

void ResetCrashState();
