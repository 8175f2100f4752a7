// The standard streams a POSIX program may be started without.
#pragma once

// Opens each of descriptors 0 to 2 that is closed on /dev/null. Called first thing in main:
// otherwise the next file or socket opened takes the number, and text meant for standard output
// or standard error lands in it (the display connection, say).
void OpenClosedStandardStreams();
