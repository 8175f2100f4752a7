// Pausing the game.
#pragma once

// Returns ms milliseconds after it was entered; 0 returns at once.
void PauseMs(int ms);
