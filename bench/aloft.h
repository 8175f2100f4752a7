// Keeping a measured flight going for as many frames as the measurement needs.
#pragma once

// Called before each flight frame: gives the frame a thrust key to read (so that a flame is
// drawn and reloaded every frame, the busiest kind of frame), and puts the craft back up and
// refills the tank before it could touch down or run dry.
void KeepAloft();
