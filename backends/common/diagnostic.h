// The diagnostic line on standard error, for what the run-time line cannot say: "ufo: ", what
// failed, and why when there is a why.
#pragma once

// The game found no display to open its window on.
inline constexpr char NoWindowText[] = "no window can be opened";

// Writes "ufo: what: why" (or "ufo: what" for an empty or missing why) as one line, cut to fit a
// line of 512 bytes.
void WriteDiagnostic(const char* what, const char* why);
