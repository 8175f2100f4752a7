// The world the craft and its pieces fly in: the walls, the ground and gravity, each defined once.
#pragma once

#include "game/state.h"
#include "platform/graphics.h"

// What gravity adds to the downward speed every frame.
constexpr double Gravity = 0.02;

// A wall or the ground sends what hits it back at half its speed.
constexpr double WallBounce = -0.5;
constexpr double GroundBounce = -0.5;

// The landscape's columns are 80 pixels wide; the ground under a column lies its pad's height
// above the screen's bottom row.
constexpr double ColumnWidth = 80;
constexpr double GroundBase = 479;

// The column under x.
inline int ColumnUnder(double x) {
    return static_cast<std::int16_t>(x / ColumnWidth);
}

// The ground line under x: each column is taken as flat at its pad's height, also over the slope
// in its right half.
inline double GroundUnder(double x) {
    return GroundBase - Heights[ColumnUnder(x)];
}

// Keeps a moving thing of the given width inside the walls: the left edge and the top at 0, the
// right where its last column stops at 637, two short of the screen's edge.
inline void KeepInsideWalls(double& x, double& y, double& vx, double& vy, int width) {
    if (x < 0) {
        x = 0;
        vx = WallBounce * vx;
    }
    if (x + width - 1 > ScreenWidth - 1) {
        x = ScreenWidth - 2 - width;
        vx = WallBounce * vx;
    }
    if (y < 0) {
        y = 0;
        vy = WallBounce * vy;
    }
}
