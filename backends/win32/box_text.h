// A console's answer laid out for a message box, which wraps its text itself in a proportional
// font: the lines of a paragraph join into one, and a table row's columns, aligned with spaces
// for a fixed-width console, are set apart by a dash instead. Plain text in, plain text out:
// tested on every build machine.
#pragma once

#include <cstddef>

// Writes text (UTF-8, lines ending in '\n') laid out for a box into out, cut to fit capacity
// bytes with the terminating zero; returns its length.
std::size_t LayOutForBox(const char* text, char* out, std::size_t capacity);
