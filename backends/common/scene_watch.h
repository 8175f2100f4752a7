// What the game is doing, told from what it asks of its platform: a wait for a key before any
// frame is the start prompt, frames that write a text are the flight (the gauge is written every
// frame), frames that write none are the crash's pieces, and a wait for a key after texts were
// written in flight is the congratulation. With the texts on the screen this is what a page tells
// a reader who cannot see the picture.
#pragma once

#include <cstddef>
#include <cstdint>

enum class GameScene { Starting, Prompt, Flight, Crashed, Landed };

struct SceneWatch {
    GameScene Scene = GameScene::Starting;
    bool Paused = false;             // a frame has passed
    std::uint32_t WritesAtPause = 0; // the texts written when the last frame ended
};

// A frame ends (the game pauses); writes counts the texts written so far.
void SceneAtPause(SceneWatch& watch, std::uint32_t writes);
// The game waits for a key.
void SceneAtKeyWait(SceneWatch& watch, std::uint32_t writes);

// The texts on the screen in reading order (top to bottom, then left to right), one a line, as
// zero-terminated UTF-8 in out, which holds capacity bytes; returns the bytes written.
std::size_t ScreenTextLines(char* out, std::size_t capacity);
