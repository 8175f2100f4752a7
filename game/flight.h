// The flight: the craft, its thrusters, the fuel and the frame loop.
#pragma once

void LoadCraftSprites();
void ReloadFlames();
void ShowFuel();

// The set-up before the first frame: the craft placed, the gauge and the prompt shown, and the
// start key taken.
void PrepareFlight();
// One frame of the flight, up to and including the thrust of the key it read.
void RunFlightFrame();

// Places the craft, waits for the start key and runs the frames; never returns.
[[noreturn]] void RunFlight();
