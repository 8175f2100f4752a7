/*
 * Turns text descriptions of a 256-entry palette and the game's pictures into checked in-memory
 * data, and encodes a picture with a palette as an 8-bit BMP. Text files are split into lines,
 * directive lines into words, and grid rows are taken character by character and mapped to palette
 * indexes through a legend. ReadPictures loads the craft and flames first, because the crash
 * pieces have no pixels of their own: they are cut out of the finished craft along a piece map.
 * Parsing stops at the first problem, which is returned through the error string, mostly with file
 * and line. The two public readers assign their output only after every check has passed.
 */
#include "asset_source.h"

#include "crash/debris.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace assets {
namespace {

// Output order the game's loader expects.
const std::vector<std::string>& PictureOrder() {
    // Built once, on the first call. ReadPictures uses the first seven entries by position and
    // blames ufo.txt for index 0 and flames.txt for the others, so the craft must stay first and
    // the six flames right after it.
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names = {"ufo.bmp",     "firedn1.bmp", "firedn2.bmp", "firelt1.bmp",
                                          "firelt2.bmp", "firert1.bmp", "firert2.bmp"};
        for (int piece = 1; piece <= 14; ++piece)
            names.push_back("crash" + std::to_string(piece) + ".bmp");
        return names;
    }();
    return order;
}

// The piece map must have exactly this size, and ReadPictures refuses a craft of any other, so one
// column and row pair addresses both grids.
constexpr int CraftWidth = 36;
constexpr int CraftHeight = 48;
// The left flame is drawn 20 columns left of the craft; any other width leaves a gap or overlaps.
constexpr int LeftFlameWidth = 20;

// Where the game lays each crash piece relative to the craft at the moment of the crash.
struct PieceStart {
    char Symbol;
    // Column and row, inside the craft's grid, of the top-left corner of the piece's rectangle.
    int Dx, Dy;
};
// The symbols of pieces 1 to 14 in the piece map, with the starts the game gives them.
constexpr char PieceSymbols[] = "123456789abcde";
// DebrisOffsets is read from index 1 while this array starts at 0, so piece p sits at p - 1 here.
// Code below that holds a piece number subtracts one before indexing.
constexpr std::array<PieceStart, PieceCount> PieceStarts = [] {
    std::array<PieceStart, PieceCount> starts{};
    for (int p = 1; p <= PieceCount; ++p)
        starts[p - 1] = {PieceSymbols[p - 1], DebrisOffsets[p].DX, DebrisOffsets[p].DY};
    return starts;
}();

// Gives the piece number counted from 1, which leaves 0 free to mean an unknown symbol. For
// example, 'a' is at index 9 and so is piece 10.
int PieceNumber(char symbol) {
    for (std::size_t i = 0; i < PieceStarts.size(); ++i)
        if (PieceStarts[i].Symbol == symbol) return static_cast<int>(i) + 1;
    return 0;
}

// An empty directory leaves the bare name, so the path is relative to the working directory rather
// than starting at the root.
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Prefix for error messages. The line counts from 1, so callers holding an index into the vector
// of lines add one. At the end of a file they pass the index unchanged, which then equals the
// number of the last line.
std::string At(const std::string& path, int line) {
    return path + ":" + std::to_string(line) + ": ";
}

// Shows printable characters as they are and spaces, control and non-ASCII bytes in hex, so that
// an invisible character in a grid can be found.
std::string Quoted(char c) {
    if (c >= 0x21 && c <= 0x7e) return std::string("'") + c + "'";
    std::ostringstream out;
    // A plain char may be signed, so a byte such as 0xE9 would widen to 0xFFFFFFE9; the mask keeps
    // the low eight bits.
    out << "byte 0x" << std::hex << (static_cast<unsigned>(c) & 0xffu);
    return out.str();
}

// Lines without their end-of-line; a CR before the LF is dropped so files saved with
// CRLF line ends read the same.
bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    // Binary mode hands over the line ends unchanged on every platform, which leaves the CR
    // handling to the loop below.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    lines.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// Words of a directive line, without its '#' comment.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    // Without a '#', find returns npos and substr keeps the whole line. A blank line or one
    // holding only a comment gives no words, which callers treat as a line to skip.
    std::istringstream in(text.substr(0, text.find('#')));
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Accepts one to six decimal digits without a sign. The length limit keeps std::stoi in ReadNumber
// within range, as the largest value it can meet is 999999.
bool IsNumber(const std::string& word) {
    if (word.empty() || word.size() > 6) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return true;
}

// A decimal number 0..max; the message names what the number is.
bool ReadNumber(const std::string& word, int max, const std::string& what, const std::string& where,
                int& value, std::string& error) {
    if (!IsNumber(word)) {
        error = where + what + " '" + word + "' is not a number";
        return false;
    }
    // The value is stored before the upper limit is checked, so a caller must not use it after a
    // false return.
    value = std::stoi(word);
    if (value > max) {
        error = where + what + " " + word + " is above " + std::to_string(max);
        return false;
    }
    return true;
}

// Reads three components from words[first] onwards. The limit is 63 because palette entries hold
// six bits per component; EncodeBmp widens them to eight. Words after the third component are left
// for CheckName.
bool ReadColour(const std::vector<std::string>& words, std::size_t first, const std::string& where,
                std::array<int, 3>& colour, std::string& error) {
    static const char* const names[3] = {"red", "green", "blue"};
    for (int c = 0; c < 3; ++c) {
        if (first + c >= words.size()) {
            error = where + "missing " + names[c] + " component";
            return false;
        }
        if (!ReadNumber(words[first + c], 63, std::string(names[c]) + " component", where, colour[c], error))
            return false;
    }
    return true;
}

// Whatever follows the numbers is the entry's name; a number there is a typo, not a name.
bool CheckName(const std::vector<std::string>& words, std::size_t first, const std::string& where,
               std::string& error) {
    if (first < words.size() && IsNumber(words[first])) {
        error = where + "unexpected number '" + words[first] + "' after the colour";
        return false;
    }
    return true;
}

// ---- picture files ----

struct PictureFile {
    // Kept beside the lines so that ReadGrid can name the file in its messages.
    std::string Path;
    std::vector<std::string> Lines;
};

// Reads the rows of a grid that starts after line index `header` and ends with an "end" line.
// Each row is taken verbatim: exactly `width` characters, each one of `allowed`.
bool ReadGrid(const PictureFile& file, std::size_t header, int width, int height, const std::string& allowed,
              std::vector<std::string>& rows, std::size_t& endLine, std::string& error) {
    rows.clear();
    // i indexes the file's lines and header is the line that opened the grid, so the first row is
    // the very next line. Blank lines and comments are not skipped here, unlike between
    // directives.
    std::size_t i = header + 1;
    for (; static_cast<int>(rows.size()) < height; ++i) {
        if (i >= file.Lines.size()) {
            error = At(file.Path, static_cast<int>(i)) + "file ends after " + std::to_string(rows.size()) +
                    " of " + std::to_string(height) + " rows";
            return false;
        }
        const std::string& row = file.Lines[i];
        const std::string where = At(file.Path, static_cast<int>(i) + 1);
        // A row that spells "end" at the picture's width is still a row.
        if (Words(row) == std::vector<std::string>{"end"} && static_cast<int>(row.size()) != width) {
            // This check comes before the character and width checks, so a grid that is too short
            // is reported as such and not as a row with odd characters.
            error = where + "grid has " + std::to_string(rows.size()) + " rows, expected " +
                    std::to_string(height);
            return false;
        }
        // Characters are checked before the length, so a stray one is reported with its column
        // even in a row of the wrong width. Columns beyond the width are left to the length check.
        for (std::size_t column = 0; column < row.size() && static_cast<int>(column) < width; ++column)
            if (allowed.find(row[column]) == std::string::npos) {
                error = where + "column " + std::to_string(column) + ": unknown legend character " +
                        Quoted(row[column]);
                return false;
            }
        if (static_cast<int>(row.size()) != width) {
            error = where + "row has " + std::to_string(row.size()) + " columns, expected " +
                    std::to_string(width);
            return false;
        }
        rows.push_back(row);
    }
    // The closing "end" must follow the last row directly, so a surplus row is caught here. When
    // the file stops instead, i equals the number of lines, and the test of i keeps the index in
    // range.
    if (i >= file.Lines.size() || Words(file.Lines[i]) != std::vector<std::string>{"end"}) {
        error = At(file.Path, static_cast<int>(std::min(i, file.Lines.size())) + 1) +
                "expected 'end' after " + std::to_string(height) + " rows";
        return false;
    }
    // The caller sets its own line index to this, and its loop increment then steps past the "end"
    // line.
    endLine = i;
    return true;
}

bool ReadSize(const std::vector<std::string>& words, std::size_t first, const std::string& where, int& width,
              int& height, std::string& error) {
    // Nothing may follow the height, not even a name; a '#' comment is still fine because Words
    // has already removed it.
    if (words.size() != first + 2) {
        error = where + "expected a width and a height";
        return false;
    }
    // The wide limit of 99999 lets a picture that is merely too large reach the message below,
    // which shows both dimensions.
    if (!ReadNumber(words[first], 99999, "width", where, width, error) ||
        !ReadNumber(words[first + 1], 99999, "height", where, height, error))
        return false;
    if (width < 1 || height < 1 || width > MaxWidth || height > MaxHeight) {
        error = where + "picture is " + std::to_string(width) + " x " + std::to_string(height) +
                "; it must be 1..36 columns x 1..48 rows";
        return false;
    }
    return true;
}

// A file of one legend block and picture blocks; takes only the names in `allowed`.
bool ReadPictureFile(const std::string& path, const std::set<std::string>& allowed,
                     std::map<std::string, Picture>& pictures, std::string& error) {
    PictureFile file{path, {}};
    if (!ReadLines(path, file.Lines, error)) return false;

    // Maps a grid character to its palette index. Two characters may share an index, but a
    // character may be defined only once.
    std::map<char, int> legend;
    bool haveLegend = false;
    for (std::size_t i = 0; i < file.Lines.size(); ++i) {
        const std::string where = At(path, static_cast<int>(i) + 1);
        const std::vector<std::string> words = Words(file.Lines[i]);
        if (words.empty()) continue;

        if (words[0] == "legend") {
            if (words.size() != 1) {
                error = where + "'legend' takes nothing after it";
                return false;
            }
            if (haveLegend) {
                error = where + "second legend; a file has one legend for all its pictures";
                return false;
            }
            haveLegend = true;
            // Advances the same index as the outer loop. On "end" it rests on that line, and the
            // outer increment moves on to the next one.
            for (++i;; ++i) {
                if (i >= file.Lines.size()) {
                    error = At(path, static_cast<int>(i)) + "file ends inside the legend";
                    return false;
                }
                const std::string entryAt = At(path, static_cast<int>(i) + 1);
                const std::vector<std::string> entry = Words(file.Lines[i]);
                if (entry.empty()) continue;
                if (entry == std::vector<std::string>{"end"}) break;
                // Words are split at blanks and cut at '#', so neither a space nor '#' can become
                // a legend character, and a grid holding one is rejected.
                if (entry[0].size() != 1) {
                    error = entryAt + "legend character '" + entry[0] + "' must be a single character";
                    return false;
                }
                if (entry.size() < 2) {
                    error = entryAt + "legend character " + Quoted(entry[0][0]) + " has no palette index";
                    return false;
                }
                int index = 0;
                if (!ReadNumber(entry[1], 255, "palette index", entryAt, index, error)) return false;
                if (!CheckName(entry, 2, entryAt, error)) return false;
                // emplace leaves an existing entry alone and returns false in second, which is how
                // a repeated character shows up.
                if (!legend.emplace(entry[0][0], index).second) {
                    error = entryAt + "legend character " + Quoted(entry[0][0]) + " defined twice";
                    return false;
                }
            }
            continue;
        }

        if (words[0] == "picture") {
            if (!haveLegend) {
                error = where + "picture before the legend";
                return false;
            }
            if (words.size() < 2) {
                error = where + "picture needs a name, a width and a height";
                return false;
            }
            const std::string& name = words[1];
            if (allowed.count(name) == 0) {
                error = where + "picture '" + name + "' does not belong in this file";
                return false;
            }
            // The map is shared by the calls for both source files, so this also covers names read
            // earlier from another file.
            if (pictures.count(name) != 0) {
                error = where + "picture '" + name + "' defined twice";
                return false;
            }
            int width = 0, height = 0;
            if (!ReadSize(words, 2, where, width, height, error)) return false;

            // Only characters from the legend may appear in the grid, which is what makes the
            // legend.at lookup below certain to find its entry.
            std::string characters;
            for (const auto& [c, index] : legend)
                characters += c;
            std::vector<std::string> rows;
            std::size_t endLine = 0;
            if (!ReadGrid(file, i, width, height, characters, rows, endLine, error)) return false;

            Picture picture;
            picture.FileName = name;
            picture.Width = width;
            picture.Height = height;
            bool visible = false;
            // Pixels are appended row by row from the top, left to right, one palette index each,
            // giving width times height entries.
            for (const std::string& row : rows)
                for (char c : row) {
                    const int index = legend.at(c);
                    picture.Pixels.push_back(static_cast<std::uint8_t>(index));
                    visible = visible || index != SeeThrough;
                }
            if (!visible) {
                error = where + "picture '" + name + "' is all see-through";
                return false;
            }
            pictures.emplace(name, std::move(picture));
            // Continue after the grid; otherwise its rows would be parsed as directives.
            i = endLine;
            continue;
        }

        error = where + "unknown directive '" + words[0] + "'";
        return false;
    }
    return true;
}

// Cuts the crash pieces out of the craft along the piece map.
bool ReadCrashPieces(const std::string& path, const Picture& craft, std::vector<Picture>& pieces,
                     std::string& error) {
    PictureFile file{path, {}};
    if (!ReadLines(path, file.Lines, error)) return false;

    // Indexed by piece number less one, like PieceStarts, so the lengths must agree. Lines count
    // from 1, which leaves 0 free for a piece not yet declared.
    std::array<int, 14> declaredAt{}; // line of each piece's declaration, 0 if missing
    std::vector<std::string> map;
    std::size_t mapLine = 0;
    for (std::size_t i = 0; i < file.Lines.size(); ++i) {
        const std::string where = At(path, static_cast<int>(i) + 1);
        const std::vector<std::string> words = Words(file.Lines[i]);
        if (words.empty()) continue;

        if (words[0] == "piece") {
            // The description is optional, but a number in its place is refused as a likely extra
            // coordinate.
            if (words.size() < 4 || (words.size() > 4 && IsNumber(words[4]))) {
                error = where + "expected: piece <symbol> <dx> <dy> [description]";
                return false;
            }
            const int number = words[1].size() == 1 ? PieceNumber(words[1][0]) : 0;
            if (number == 0) {
                error = where + "unknown piece symbol '" + words[1] + "'; pieces are 1-9 and a-e";
                return false;
            }
            int dx = 0, dy = 0;
            if (!ReadNumber(words[2], 99999, "dx", where, dx, error) ||
                !ReadNumber(words[3], 99999, "dy", where, dy, error))
                return false;
            // The declared position is only compared with the game's own and never used for
            // placing. Moving a piece therefore means changing DebrisOffsets and this file
            // together.
            const PieceStart& start = PieceStarts[number - 1];
            if (dx != start.Dx || dy != start.Dy) {
                error = where + "piece " + std::to_string(number) + " is laid at " +
                        std::to_string(start.Dx) + "," + std::to_string(start.Dy) + " by the game, not " +
                        words[2] + "," + words[3];
                return false;
            }
            if (declaredAt[number - 1] != 0) {
                error = where + "piece " + std::to_string(number) + " already declared on line " +
                        std::to_string(declaredAt[number - 1]);
                return false;
            }
            declaredAt[number - 1] = static_cast<int>(i) + 1;
            continue;
        }

        if (words[0] == "map") {
            if (words.size() != 1) {
                error = where + "'map' takes nothing after it";
                return false;
            }
            // A grid that was read has 48 rows, so a map that is not empty means one was already
            // accepted.
            if (!map.empty()) {
                error = where + "second map";
                return false;
            }
            std::string allowed = ".";
            for (const PieceStart& start : PieceStarts)
                allowed += start.Symbol;
            std::size_t endLine = 0;
            if (!ReadGrid(file, i, CraftWidth, CraftHeight, allowed, map, endLine, error)) return false;
            mapLine = i + 1; // first row's line index
            i = endLine;
            continue;
        }

        error = where + "unknown directive '" + words[0] + "'";
        return false;
    }

    // Checked only after the whole file is read, as the piece lines and the map may come in any
    // order.
    for (std::size_t p = 0; p < PieceStarts.size(); ++p)
        if (declaredAt[p] == 0) {
            error = At(path, static_cast<int>(file.Lines.size())) + "piece " + std::to_string(p + 1) +
                    " is never declared";
            return false;
        }
    if (map.empty()) {
        error = At(path, static_cast<int>(file.Lines.size())) + "no map";
        return false;
    }

    // Right/bottom extent of each piece; the rectangle's top-left is the piece's start.
    std::array<int, 14> right{}, bottom{}, count{};
    // With -1 as the start value, the first pixel of a piece sets its extent through std::max,
    // even in column or row 0.
    right.fill(-1);
    bottom.fill(-1);
    for (int row = 0; row < CraftHeight; ++row)
        for (int column = 0; column < CraftWidth; ++column) {
            const std::string where =
                At(path, static_cast<int>(mapLine) + row + 1) + "column " + std::to_string(column) + ": ";
            const char symbol = map[row][column];
            // Reads the craft at map coordinates, which relies on the caller having checked that
            // the craft is 36 x 48.
            const bool visible = craft.At(column, row) != SeeThrough;
            // Together with the see-through check below, this makes the pieces an exact split of
            // the craft: each visible pixel belongs to one piece, and no piece claims a
            // see-through one.
            if (symbol == '.') {
                if (visible) {
                    error = where + "visible craft pixel is in no piece";
                    return false;
                }
                continue;
            }
            // ReadGrid let through only '.' and the piece symbols, so the number is from 1 to 14
            // here and the index is valid.
            const int number = PieceNumber(symbol);
            const PieceStart& start = PieceStarts[number - 1];
            if (!visible) {
                error = where + "piece " + std::to_string(number) + " takes a see-through craft pixel";
                return false;
            }
            // The start is fixed as the rectangle's top-left corner, so a pixel left of it or
            // above it would have no place in the cut picture.
            if (column < start.Dx || row < start.Dy) {
                error = where + "piece " + std::to_string(number) + " lies " +
                        (column < start.Dx ? "left of" : "above") + " its start " + std::to_string(start.Dx) +
                        "," + std::to_string(start.Dy);
                return false;
            }
            right[number - 1] = std::max(right[number - 1], column);
            bottom[number - 1] = std::max(bottom[number - 1], row);
            ++count[number - 1];
        }

    pieces.clear();
    for (std::size_t p = 0; p < PieceStarts.size(); ++p) {
        // An empty piece still has right and bottom at -1, which would give a width or height
        // below one.
        if (count[p] == 0) {
            error = At(path, declaredAt[p]) + "piece " + std::to_string(p + 1) + " has no pixels in the map";
            return false;
        }
        const PieceStart& start = PieceStarts[p];
        Picture piece;
        piece.FileName = "crash" + std::to_string(p + 1) + ".bmp";
        // Both ends are included: a start at column 5 with the rightmost pixel in column 12 gives
        // 12 - 5 + 1 = 8 columns. The piece need not touch its start, so there may be see-through
        // columns on the left.
        piece.Width = right[p] - start.Dx + 1;
        piece.Height = bottom[p] - start.Dy + 1;
        // Rectangles of neighbouring pieces can overlap. Filling with see-through first and
        // copying only pixels with this piece's symbol keeps the neighbours' pixels out.
        piece.Pixels.assign(static_cast<std::size_t>(piece.Width) * piece.Height, SeeThrough);
        for (int row = 0; row < piece.Height; ++row)
            for (int column = 0; column < piece.Width; ++column)
                if (map[start.Dy + row][start.Dx + column] == start.Symbol)
                    piece.Pixels[row * piece.Width + column] = craft.At(start.Dx + column, start.Dy + row);
        pieces.push_back(std::move(piece));
    }
    return true;
}

// Writes the low byte first, as BMP requires, whatever the byte order of the machine. Bits above
// the lower 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so 1078 (0x436) is written as 36 04 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xffffu);
    Put16(out, value >> 16);
}

} // namespace

bool ReadPalette(const std::string& assetsDir, Palette& palette, std::string& error) {
    const std::string path = JoinPath(assetsDir, "palette.txt");
    std::vector<std::string> lines;
    if (!ReadLines(path, lines, error)) return false;

    std::array<int, 256> definedAt{}; // line of each entry's definition, 0 if none yet
    // Filled in place of the caller's palette, which stays untouched if a later line or check
    // fails.
    Palette result{};
    // Single entries and ramps both store through this, so an overlap between them is reported
    // with the line of the earlier definition.
    auto define = [&](int index, const std::array<int, 3>& colour, int line, const std::string& where) {
        if (definedAt[index] != 0) {
            error = where + "entry " + std::to_string(index) + " already defined on line " +
                    std::to_string(definedAt[index]);
            return false;
        }
        definedAt[index] = line;
        for (int c = 0; c < 3; ++c)
            result[index * 3 + c] = static_cast<std::uint8_t>(colour[c]);
        return true;
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        const std::string where = At(path, line);
        const std::vector<std::string> words = Words(lines[i]);
        if (words.empty()) continue;

        if (words[0] == "ramp") {
            int first = 0, last = 0;
            std::array<int, 3> from{}, to{};
            if (words.size() < 3) {
                error = where + "expected: ramp <first> <last> <r g b> <r g b> [name]";
                return false;
            }
            if (!ReadNumber(words[1], 255, "first entry", where, first, error) ||
                !ReadNumber(words[2], 255, "last entry", where, last, error))
                return false;
            // Equal ends are refused too, which keeps steps at one or more for the division below.
            if (first >= last) {
                error = where + "ramp must run from a lower to a higher entry";
                return false;
            }
            // The first colour takes words 3 to 5, the second 6 to 8, and an optional name starts
            // at 9.
            if (!ReadColour(words, 3, where, from, error) || !ReadColour(words, 6, where, to, error) ||
                !CheckName(words, 9, where, error))
                return false;
            const int steps = last - first;
            for (int index = first; index <= last; ++index) {
                const int k = index - first;
                std::array<int, 3> colour{};
                for (int c = 0; c < 3; ++c)
                    colour[c] = (from[c] * (steps - k) + to[c] * k + steps / 2) / steps;
                if (!define(index, colour, line, where)) return false;
            }
            continue;
        }

        if (!IsNumber(words[0])) {
            error = where + "unknown directive '" + words[0] + "'; expected an entry number or 'ramp'";
            return false;
        }
        int index = 0;
        std::array<int, 3> colour{};
        // The order matters: define comes last because the calls before it fill in index and
        // colour, and it runs only if they succeed.
        if (!ReadNumber(words[0], 255, "entry", where, index, error) ||
            !ReadColour(words, 1, where, colour, error) || !CheckName(words, 4, where, error) ||
            !define(index, colour, line, where))
            return false;
    }

    for (int index = 0; index < 256; ++index) {
        if (definedAt[index] != 0) continue;
        // Stretches the gap to its last undefined entry, so a forgotten block is reported as one
        // range, such as 16..31. Only the first gap is reported.
        int last = index;
        while (last + 1 < 256 && definedAt[last + 1] == 0)
            ++last;
        error = At(path, static_cast<int>(lines.size())) + "end of file: " +
                (last == index ? "entry " + std::to_string(index)
                               : "entries " + std::to_string(index) + ".." + std::to_string(last)) +
                " never defined";
        return false;
    }
    // Text and see-through are white and the screen is cleared to black; other colours there
    // would change every screen of the game.
    auto colourIs = [&](int index, int value) {
        return result[index * 3] == value && result[index * 3 + 1] == value && result[index * 3 + 2] == value;
    };
    // Every entry is known to be defined by now, so definedAt gives a real line number for these
    // messages.
    if (!colourIs(0, 0)) {
        error = At(path, definedAt[0]) + "entry 0 must be black (0 0 0)";
        return false;
    }
    if (!colourIs(255, 63)) {
        error = At(path, definedAt[255]) + "entry 255 must be white (63 63 63)";
        return false;
    }
    palette = result;
    return true;
}

bool ReadPictures(const std::string& assetsDir, std::vector<Picture>& pictures, std::string& error) {
    std::map<std::string, Picture> byName;
    const std::string ufoPath = JoinPath(assetsDir, "ufo.txt");
    const std::string flamesPath = JoinPath(assetsDir, "flames.txt");
    if (!ReadPictureFile(ufoPath, {"ufo.bmp"}, byName, error)) return false;
    if (!ReadPictureFile(
            flamesPath,
            {"firedn1.bmp", "firedn2.bmp", "firelt1.bmp", "firelt2.bmp", "firert1.bmp", "firert2.bmp"},
            byName, error))
        return false;

    // Both files have been read, so a name absent from the map was in neither. This check also
    // makes the byName.at calls below certain to succeed.
    for (std::size_t i = 0; i < 7; ++i) {
        const std::string& name = PictureOrder()[i];
        if (byName.count(name) == 0) {
            error = (i == 0 ? ufoPath : flamesPath) + ": picture '" + name + "' is missing";
            return false;
        }
    }
    // A reference into the map, which is not changed again, so it stays valid while the pieces are
    // cut.
    const Picture& craft = byName.at("ufo.bmp");
    if (craft.Width != CraftWidth || craft.Height != CraftHeight) {
        error = ufoPath + ": ufo.bmp must be 36 x 48; the flames and crash pieces are placed by that size";
        return false;
    }
    for (const char* name : {"firelt1.bmp", "firelt2.bmp"})
        if (byName.at(name).Width != LeftFlameWidth) {
            error = flamesPath + ": " + name +
                    " must be 20 columns wide; it is drawn 20 columns left of the craft";
            return false;
        }

    std::vector<Picture> pieces;
    if (!ReadCrashPieces(JoinPath(assetsDir, "crash_pieces.txt"), craft, pieces, error)) return false;

    std::vector<Picture> result;
    // The craft and flames go first in the loader's order, followed by the pieces, which
    // ReadCrashPieces already delivers from 1 to 14.
    for (std::size_t i = 0; i < 7; ++i)
        result.push_back(byName.at(PictureOrder()[i]));
    for (Picture& piece : pieces)
        result.push_back(std::move(piece));
    pictures = std::move(result);
    return true;
}

std::vector<std::uint8_t> EncodeBmp(const Picture& picture, const Palette& palette) {
    // File header, info header and 256 colour entries of four bytes come before the pixels, 1078
    // bytes in all. The fields written below must add up to this.
    constexpr std::uint32_t pixelOffset = 14 + 40 + 256 * 4;
    // BMP rows are padded to a multiple of four bytes: a width of 21 gives 24, while 36 stays 36.
    const std::uint32_t stride = (static_cast<std::uint32_t>(picture.Width) + 3u) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(picture.Height);

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelOffset + imageSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, pixelOffset);

    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(picture.Width));
    // A positive height means the rows are stored from the bottom up, which the pixel loop at the
    // end has to match.
    Put32(out, static_cast<std::uint32_t>(picture.Height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);

    // Repeats the top two of the six bits at the bottom, so the full range is reached: 63 becomes
    // 252 + 3 = 255, 32 becomes 130 and 0 stays 0.
    auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
    for (int index = 0; index < 256; ++index) {
        // BMP colour entries are ordered blue, green, red and a zero byte, the reverse of the
        // palette's red, green, blue.
        out.push_back(widen(palette[index * 3 + 2]));
        out.push_back(widen(palette[index * 3 + 1]));
        out.push_back(widen(palette[index * 3]));
        out.push_back(0);
    }

    // Starts with the bottom row, as Picture keeps its top row first.
    for (int row = picture.Height - 1; row >= 0; --row) {
        for (int column = 0; column < picture.Width; ++column)
            out.push_back(picture.At(column, row));
        for (std::uint32_t pad = static_cast<std::uint32_t>(picture.Width); pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

} // namespace assets
