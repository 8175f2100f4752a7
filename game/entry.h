// The program from its start to the standing scene, and on into the flight.
#pragma once

// The whole game; never returns.
[[noreturn]] void RunGame();

// The start-up up to the drawn landscape, without the flight.
void StartUp();

void LoadPalette();
void DrawTerrain();
