// The keyboard as the game sees it: a type-ahead queue of key presses read one code at a time.
#pragma once

#include <cstdint>

// One press: an ordinary key has its character code; an extended key has Char 0 and its scan code.
struct KeyPress {
    std::uint8_t Char;
    std::uint8_t Scan;
};

// The PC's type-ahead buffer held 15 presses; further presses were dropped with a beep.
constexpr int TypeAheadCapacity = 15;

// Key codes the game tests.
constexpr std::uint8_t KeyEscape = 27;
constexpr std::uint8_t KeyEnter = 13;
constexpr std::uint8_t ScanUp = 72;
constexpr std::uint8_t ScanLeft = 75;
constexpr std::uint8_t ScanRight = 77;
constexpr std::uint8_t ScanDown = 80;

// True while a press waits or the second code of an extended key is still to be read.
// Never waits.
bool KeyAvailable();

// Takes one code, waiting for a press when none is there. An extended key gives 0, and the next
// call gives its scan code at once.
std::uint8_t NextKey();

// Called by the backends as presses arrive; false when the queue was full and the press dropped.
bool PushKeyPress(KeyPress press);

// Takes the oldest waiting press whole, without waiting; false when none waits.
bool TakeKeyPress(KeyPress& press);

// The number of presses waiting (the pending second code not counted).
int WaitingKeyPresses();

// An empty queue, as at program start.
void ResetKeyboard();

// Called by the pause: the game did something other than asking for keys.
void NoteKeyboardIdleBreak();
