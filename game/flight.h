// The flight: the craft, its thrusters, the fuel and the frame loop.
#pragma once

void LoadCraftSprites();
void ReloadFlames();
void ShowFuel();

// Places the craft, waits for the start key and runs the frames; never returns.
[[noreturn]] void RunFlight();
