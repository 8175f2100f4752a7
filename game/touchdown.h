// Whether the craft has come down on the ground, and how hard.
#pragma once

// Returns when the craft has not touched down or has bounced; otherwise the game ends here.
void JudgeTouchdown();

// The congratulation; ends the program after a key.
[[noreturn]] void ShowLanded();
