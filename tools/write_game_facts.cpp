// Build step: writes what the test drivers must know of the game's screen (its size, the colours
// with fixed roles, where the texts stand, the palette's path through the DAC, the font and code
// page 437) as JSON, from the game's own definitions, so that no driver keeps a copy of its own.
// Usage: write_game_facts <out.json>
#include "backends/common/cp437_text.h"
#include "game/screen_layout.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "sprite/sprite.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string Quoted(std::string_view utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

std::string Utf8(const Text& text) {
    char bytes[1024];
    Cp437ToUtf8(text.CStr(), bytes, sizeof bytes);
    return bytes;
}

// The characters a regular expression gives a meaning of its own, alike in Python and JavaScript.
std::string RegexLiteral(std::string_view utf8) {
    std::string out;
    for (const char ch : utf8) {
        if (std::string_view("\\^$.|?*+()[]{}").find(ch) != std::string_view::npos) out += '\\';
        out += ch;
    }
    return out;
}

std::string Spot(ScreenSpot spot) {
    return "[" + std::to_string(spot.X) + ", " + std::to_string(spot.Y) + "]";
}

std::string Box(ScreenBox box) {
    return "[" + std::to_string(box.X1) + ", " + std::to_string(box.Y1) + ", " + std::to_string(box.X2) +
           ", " + std::to_string(box.Y2) + "]";
}

template <typename Values> std::string List(const Values& values) {
    std::string out = "[";
    for (const auto& value : values)
        out += (out.size() > 1 ? ", " : "") + std::to_string(value);
    return out + "]";
}

std::string Placed(ScreenSpot at, const Text& text) {
    return "{\"at\": " + Spot(at) + ", \"text\": " + Quoted(Utf8(text)) + "}";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_game_facts <out.json>\n";
        return 1;
    }
    std::ostringstream json;
    json << "{\n";
    json << "  \"screen\": {\"width\": " << ScreenWidth << ", \"height\": " << ScreenHeight << "},\n";
    json << "  \"colors\": {\"sky\": " << int{SkyColor} << ", \"ground\": " << int{GroundColor}
         << ", \"gauge\": " << int{GaugeColor} << ", \"text\": " << int{TextColor}
         << ", \"see_through\": " << int{SeeThroughColor} << ", \"climbing_rims\": " << List(ClimbingRim)
         << ", \"falling_rims\": " << List(FallingRim) << "},\n";
    json << "  \"prompt\": " << Placed(StartPromptAt, StartPrompt) << ",\n";
    json << "  \"landed\": " << Placed(CongratulationAt, Congratulation) << ",\n";
    json << "  \"exit_prompt\": " << Placed(ExitPromptAt, ExitPrompt) << ",\n";
    // The gauge reads as its label, the amount as IntToText writes it and its unit.
    const int gaugeCells = (GaugeBox.X2 - GaugeAt.X + 1 + 7) / 8;
    json << "  \"gauge\": {\"box\": " << Box(GaugeBox) << ", \"at\": " << Spot(GaugeAt)
         << ", \"cells\": " << gaugeCells << ", \"label\": " << Quoted(Utf8(GaugeLabel))
         << ", \"unit\": " << Quoted(Utf8(GaugeUnit)) << ", \"pattern\": "
         << Quoted("^" + RegexLiteral(Utf8(GaugeLabel)) + "(-?[0-9]+)" + RegexLiteral(Utf8(GaugeUnit)))
         << "},\n";
    json << "  \"flames\": {\"firedn\": [" << FlameDownDX << ", " << FlameDownDY << "], \"firelt\": ["
         << FlameLeftDX << ", " << FlameSideDY << "], \"firert\": [" << FlameRightDX << ", " << FlameSideDY
         << "]},\n";
    // What each of a palette file's byte values shows on the screen.
    int levels[256];
    for (int value = 0; value < 256; ++value)
        levels[value] = DacLevel(static_cast<std::uint8_t>(value));
    json << "  \"dac\": " << List(levels) << ",\n";
    // The Unicode character of each code page 437 byte.
    int characters[256];
    for (int code = 0; code < 256; ++code)
        characters[code] = static_cast<int>(Cp437ToUnicode(static_cast<char>(code)));
    json << "  \"cp437\": " << List(characters) << ",\n";
    // Each byte's glyph, eight rows of eight pixels, the leftmost in the top bit; a byte without a
    // glyph of its own is left out.
    json << "  \"font\": {";
    bool first = true;
    for (int code = 0; code < 256; ++code) {
        bool any = false;
        for (const std::uint8_t row : FontBits[code])
            any = any || row != 0;
        if (!any && code != ' ') continue;
        json << (first ? "\n    " : ",\n    ") << "\"" << code << "\": " << List(FontBits[code]);
        first = false;
    }
    json << "\n  }\n}\n";

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << json.str();
    out.close();
    if (!out) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    return 0;
}
