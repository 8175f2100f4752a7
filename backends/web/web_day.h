// The page's day: a link #d=YYYY-MM-DD (or the page's "Today's landscape") plays that day's
// landscape, the same as ufo --day in the windows.
#pragma once

// Asks the page for a day; plays it when it is one the game knows and tells the page so, or
// tells the page why not and leaves the clock's game. Before the game starts.
void ChoosePageDay();
