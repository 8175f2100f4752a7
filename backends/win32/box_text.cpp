/*
 * Takes the text line by line as blank, table row or prose. inParagraph carries over whether the
 * last prose line still lacks its newline, since the next prose line may join it. Writer drops
 * what does not fit and keeps one byte for the terminating zero.
 */
#include "backends/win32/box_text.h"

#include <cstring>

namespace {

struct Writer {
    char* Out;
    std::size_t Capacity;
    std::size_t Length = 0;
    void Put(const char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count && Length + 1 < Capacity; ++i)
            Out[Length++] = bytes[i];
    }
};

} // namespace

std::size_t LayOutForBox(const char* text, char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    Writer writer{out, capacity};
    bool inParagraph = false;
    for (const char* line = text; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) end = line + std::strlen(line);
        const std::size_t length = static_cast<std::size_t>(end - line);
        const bool row = length > 2 && line[0] == ' ' && line[1] == ' ';
        if (length == 0) {
            writer.Put("\n", 1);
            // The first newline only ended the open paragraph; this one makes the empty line. A
            // row has already written its own newline, so one is enough after it.
            if (inParagraph) writer.Put("\n", 1);
            inParagraph = false;
        } else if (row) {
            if (inParagraph) writer.Put("\n", 1);
            inParagraph = false;
            // The first column, then what follows the run of spaces after it.
            const char* first = line;
            while (first < end && *first == ' ')
                ++first;
            const char* gap = first;
            // Only two spaces in a row end the first column, so "  -x FILE  Reads" keeps "-x FILE"
            // whole and becomes "-x FILE – Reads".
            while (gap + 1 < end && !(gap[0] == ' ' && gap[1] == ' '))
                ++gap;
            const char* second = gap;
            while (second < end && *second == ' ')
                ++second;
            if (gap + 1 >= end || second >= end) {
                writer.Put(first, static_cast<std::size_t>(end - first));
            } else {
                writer.Put(first, static_cast<std::size_t>(gap - first));
                writer.Put(" \xE2\x80\x93 ", 5); // an en dash between spaces
                writer.Put(second, static_cast<std::size_t>(end - second));
            }
            writer.Put("\n", 1);
        } else {
            if (inParagraph) writer.Put(" ", 1);
            writer.Put(line, length);
            inParagraph = true;
        }
        // A last line without a newline leaves line on the zero, which ends the loop.
        line = *end == '\0' ? end : end + 1;
    }
    if (inParagraph) writer.Put("\n", 1);
    out[writer.Length] = '\0';
    return writer.Length;
}
