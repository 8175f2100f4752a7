// Where the game's 640 x 480 screen goes in a window: scaled by a whole number, so that every
// pixel stays square and sharp, centred, black around.
#pragma once

struct ScreenPlace {
    int Scale;
    int Left;
    int Top;
    int Width; // the picture's width in the window, Scale times the screen's
    int Height;
};

// The window's opening scale on a desktop with the given usable area (the screen less its panels),
// for a window whose frame (title bar and borders) adds frameWidth and frameHeight: the largest
// whole scale at which the window fits with its frame, at least 1.
int OpeningScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight);

// The screen in an output area of the given size: the largest whole scale that fits (at least 1,
// the picture then cut at the edges), centred.
ScreenPlace FitScreen(int outputWidth, int outputHeight);
