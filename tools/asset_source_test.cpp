// Checks the asset source reader and BMP writer: strict rejection of broken sources with
// the right file:line, the cutting of crash pieces, the BMP layout, and the shipped assets.
#include "asset_source.h"
#include "crash/debris.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#ifndef ASSETS_DIR
// Runs the asset readers on small text sources, most of them broken in one place, and compares the
// complaint; then checks the BMP writer byte by byte and the shipped assets as a whole. Sources
// holds a valid set of all four texts, a test alters part of it, and SourceDir writes the texts to
// a temporary directory for the reader to open. The expected line numbers follow from the fixed
// layout of those texts, so adding or moving a line in Sources shifts the messages in the tables.
// Piece positions are taken from the game's DebrisOffsets, not repeated here.
#define ASSETS_DIR "assets"
#endif

namespace {

namespace fs = std::filesystem;

// One crash piece: its character in the map of crash_pieces.txt and the craft column and row where
// its top left corner is laid.
struct Offset {
    char Symbol;
    int Dx, Dy;
};
// DebrisOffsets is read from index 1, while this table starts at 0, so piece p is found at
// Offsets[p - 1]. Symbols run 1 to 9 and then a to e: piece 10 is 'a' and piece 14 is 'e'.
constexpr std::array<Offset, PieceCount> Offsets = [] {
    std::array<Offset, PieceCount> offsets{};
    for (int p = 1; p <= PieceCount; ++p)
        offsets[p - 1] = {"123456789abcde"[p - 1], DebrisOffsets[p].DX, DebrisOffsets[p].DY};
    return offsets;
}();

// A minimal valid set of sources: the craft is one pixel at each piece's offset and
// each piece is that one pixel. Tests break one thing and read the error.
struct Sources {
    std::string Palette = "0 0 0 0 black\nramp 1 254 1 1 1 62 62 62 greys\n255 63 63 63 white\n";
    std::string UfoLegend = "legend\nx 20 metal\n. 255\nend\n";
    std::vector<std::string> Craft = std::vector<std::string>(48, std::string(36, '.'));
    std::string Flames = "legend\nf 90\n. 255\nend\n"
                         "picture firedn1.bmp 3 2\nfff\nf..\nend\n"
                         "picture firedn2.bmp 3 2\nf.f\n.f.\nend\n"
                         "picture firelt1.bmp 20 1\nffffffffffffffffffff\nend\n"
                         "picture firelt2.bmp 20 1\n..................ff\nend\n"
                         "picture firert1.bmp 5 1\nfffff\nend\n"
                         "picture firert2.bmp 5 1\nff...\nend\n";
    std::string PieceLines;
    std::vector<std::string> Map = std::vector<std::string>(48, std::string(36, '.'));

    // Marks the same cell in the craft and in the map, because a visible craft pixel without a
    // piece, or a piece on a see-through one, is an error. Rows come first in the index, so Dy
    // precedes Dx. Piece p ends up on line p of crash_pieces.txt.
    Sources() {
        for (const Offset& o : Offsets) {
            Craft[o.Dy][o.Dx] = 'x';
            Map[o.Dy][o.Dx] = o.Symbol;
            PieceLines += std::string("piece ") + o.Symbol + " " + std::to_string(o.Dx) + " " +
                          std::to_string(o.Dy) + "\n";
        }
    }
    // ufo.txt: legend on lines 1-4, "picture" on line 5, craft row r on line 6 + r.
    std::string UfoText() const {
        // The size stays 36 48 whatever the tests do to Craft, so a removed or added row shows up
        // as a mismatch with the declared size.
        std::string text = UfoLegend + "picture ufo.bmp 36 48\n";
        for (const std::string& row : Craft)
            text += row + "\n";
        return text + "end\n";
    }
    // crash_pieces.txt: 14 piece lines, "map" on line 15, map row r on line 16 + r.
    std::string PiecesText() const {
        std::string text = PieceLines + "map\n";
        for (const std::string& row : Map)
            text += row + "\n";
        return text + "end\n";
    }
};

class SourceDir {
  public:
    // Needs a running test, since current_test_info() is null outside one. The name is made of
    // suite and test, so different tests get different directories. Two objects alive at once in
    // one test would share a directory, and the second would wipe the first's files.
    SourceDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() /
              ("asset_source_test_" + std::string(info->test_suite_name()) + "_" + info->name());
        // Clears what an interrupted earlier run may have left, so that no stale source is read.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    ~SourceDir() { fs::remove_all(Dir); }
    void Write(const Sources& s) const {
        Put("palette.txt", s.Palette);
        Put("ufo.txt", s.UfoText());
        Put("flames.txt", s.Flames);
        Put("crash_pieces.txt", s.PiecesText());
    }
    void Put(const std::string& name, const std::string& text) const {
        // Binary mode keeps '\n' as one byte on Windows too. The temporary stream closes at the
        // end of the statement, so the text is on disk before a reader opens it, and an existing
        // file is replaced.
        std::ofstream(Dir / name, std::ios::binary) << text;
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    fs::path Dir;
};

// Changes the first match only, so the search text must be long enough to hit the intended line. A
// text that is not found fails the test but is returned unchanged, which keeps a table entry from
// silently testing valid input.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(ReadPalette, ExpandsRampsAndKeepsSingleEntries) {
    SourceDir dir;
    Sources s;
    // The first ramp has an exact middle: entry 2 lies halfway between 0 10 63 and 63 20 0, at
    // 31.5 15 31.5, and the halves must round up to 32 15 32. Both ends belong to the ramp. The
    // second ramp has equal ends and must give one constant colour.
    s.Palette = "0 0 0 0\n"
                "ramp 1 3  0 10 63  63 20 0   # three steps\n"
                "ramp 4 254 5 5 5 5 5 5\n"
                "255 63 63 63\n";
    dir.Write(s);
    assets::Palette palette{};
    std::string error;
    ASSERT_TRUE(assets::ReadPalette(dir.Dir.string(), palette, error)) << error;
    const std::uint8_t expected[4][3] = {{0, 0, 0}, {0, 10, 63}, {32, 15, 32}, {63, 20, 0}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(palette[i * 3 + c], expected[i][c]) << i << " " << c;
    EXPECT_EQ(palette[200 * 3], 5);
    EXPECT_EQ(palette[255 * 3 + 2], 63);
}

TEST(ReadPalette, RejectsBrokenSources) {
    const std::string good = Sources().Palette;
    // Each text differs from the valid palette in one respect. Entries that are never defined can
    // only be noticed at the end, so their message carries the last line, 3, and not the line of
    // the shortened ramp.
    const struct {
        std::string Text;
        std::string Message;
    } cases[] = {
        {Replace(good, "255 63 63 63", "255 64 63 63"), "palette.txt:3: red component 64 is above 63"},
        {Replace(good, "255 63 63 63 white", "255 63 63"), "palette.txt:3: missing blue component"},
        {Replace(good, "255 63 63 63", "255 63 63 63 7"), "palette.txt:3: unexpected number '7'"},
        {Replace(good, "255 63 63 63", "256 63 63 63"), "palette.txt:3: entry 256 is above 255"},
        {Replace(good, "0 0 0 0", "0 0 0 x0"), "palette.txt:1: blue component 'x0' is not a number"},
        {good + "7 1 2 3\n", "palette.txt:4: entry 7 already defined on line 2"},
        {Replace(good, "ramp 1 254", "ramp 1 250"),
         "palette.txt:3: end of file: entries 251..254 never defined"},
        {Replace(good, "ramp 1 254", "ramp 2 254"), "end of file: entry 1 never defined"},
        {Replace(good, "ramp 1 254", "ramp 254 1"), "palette.txt:2: ramp must run from a lower to a higher"},
        {Replace(good, "ramp", "rmap"), "palette.txt:2: unknown directive 'rmap'"},
        {Replace(good, "0 0 0 0", "0 0 0 1"), "palette.txt:1: entry 0 must be black"},
        {Replace(good, "255 63 63 63", "255 63 63 62"), "palette.txt:3: entry 255 must be white"},
    };
    // One directory serves all cases because only palette.txt is needed and each Put overwrites
    // it.
    SourceDir dir;
    for (const auto& c : cases) {
        dir.Put("palette.txt", c.Text);
        assets::Palette palette{};
        std::string error;
        EXPECT_FALSE(assets::ReadPalette(dir.Dir.string(), palette, error)) << c.Text;
        // Looks for a part of the message, so the directory in front of the file name doesn't
        // matter.
        EXPECT_NE(error.find(c.Message), std::string::npos) << "got: " << error << "\nwanted: " << c.Message;
    }
}

TEST(ReadPictures, CutsPiecesAtTheirOffsets) {
    SourceDir dir;
    Sources s;
    // Piece 8 gets a second pixel further right and lower: its rectangle grows to reach it,
    // and the pixel between stays see-through.
    s.UfoLegend = "legend\nx 20\ny 21\n. 255\nend\n";
    // Row 10, column 9 is two right and two below piece 8's start at 7,8. The cut must therefore
    // cover columns 7 to 9 and rows 8 to 10, which is 3 by 3. The map has to claim the same pixel,
    // or it would belong to no piece.
    s.Craft[10][9] = 'y';
    s.Map[10][9] = '8';
    dir.Write(s);
    std::vector<assets::Picture> pictures;
    std::string error;
    ASSERT_TRUE(assets::ReadPictures(dir.Dir.string(), pictures, error)) << error;

    // Stops the test here on a wrong count, since the checks below index up to pictures[20].
    ASSERT_EQ(pictures.size(), 21u);
    const char* order[7] = {"ufo.bmp",     "firedn1.bmp", "firedn2.bmp", "firelt1.bmp",
                            "firelt2.bmp", "firert1.bmp", "firert2.bmp"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(pictures[i].FileName, order[i]);
    // The second row of firedn1.bmp is "f..", so this also shows that rows are stored top first
    // and that '.' becomes 255.
    EXPECT_EQ(pictures[1].At(0, 1), 90);
    EXPECT_EQ(pictures[1].At(1, 1), 255);

    for (int p = 1; p <= 14; ++p) {
        // Seven pictures come before the pieces, so piece p is at 6 + p, and piece 8 at 14.
        const assets::Picture& piece = pictures[6 + p];
        EXPECT_EQ(piece.FileName, "crash" + std::to_string(p) + ".bmp");
        if (p == 8) continue;
        EXPECT_EQ(piece.Width, 1) << p;
        EXPECT_EQ(piece.Height, 1) << p;
        EXPECT_EQ(piece.At(0, 0), 20) << p;
    }
    const assets::Picture& eight = pictures[14];
    ASSERT_EQ(eight.Width, 3);
    ASSERT_EQ(eight.Height, 3);
    // The two visible pixels sit in opposite corners of the cut; the centre and the top right
    // corner were never claimed and must be filled as see-through.
    EXPECT_EQ(eight.At(0, 0), 20);
    EXPECT_EQ(eight.At(2, 2), 21);
    EXPECT_EQ(eight.At(1, 1), 255);
    EXPECT_EQ(eight.At(2, 0), 255);
}

TEST(ReadPictures, RejectsBrokenSources) {
    const struct {
        const char* Name;
        // Alters a fresh, valid Sources before it is written. Where a change would break two
        // rules, the step also adjusts the other part, so that the wanted message is the one that
        // appears.
        std::function<void(Sources&)> Break;
        std::string Message;
    } cases[] = {
        {"unknown character", [](Sources& s) { s.Craft[3][5] = 'q'; },
         "ufo.txt:9: column 5: unknown legend character 'q'"},
        {"short row", [](Sources& s) { s.Craft[2].pop_back(); },
         "ufo.txt:8: row has 35 columns, expected 36"},
        {"long row", [](Sources& s) { s.Craft[2] += "."; }, "ufo.txt:8: row has 37 columns, expected 36"},
        {"missing row", [](Sources& s) { s.Craft.pop_back(); }, "ufo.txt:53: grid has 47 rows, expected 48"},
        {"extra row", [](Sources& s) { s.Craft.push_back(std::string(36, '.')); },
         "ufo.txt:54: expected 'end' after 48 rows"},
        {"craft not 36 x 48",
         [](Sources& s) {
             s.Craft.assign(40, std::string(36, '.'));
             s.Craft[0][0] = 'x';
         },
         "ufo.txt:46: grid has 40 rows, expected 48"},
        {"picture too wide",
         [](Sources& s) {
             // The row grows to 37 characters along with the declared width, so the limit of 36 is
             // broken and not the row length.
             s.Flames =
                 Replace(s.Flames, "firert1.bmp 5 1\nfffff", "firert1.bmp 37 1\n" + std::string(37, 'f'));
         },
         "flames.txt:19: picture is 37 x 1; it must be 1..36 columns x 1..48 rows"},
        {"picture too tall",
         [](Sources& s) { s.Flames = Replace(s.Flames, "firedn2.bmp 3 2", "firedn2.bmp 3 49"); },
         "flames.txt:9: picture is 3 x 49"},
        {"legend index", [](Sources& s) { s.Flames = Replace(s.Flames, "f 90", "f 256"); },
         "flames.txt:2: palette index 256 is above 255"},
        {"legend twice", [](Sources& s) { s.Flames = Replace(s.Flames, "f 90\n", "f 90\nf 91\n"); },
         "flames.txt:3: legend character 'f' defined twice"},
        {"unknown name", [](Sources& s) { s.Flames = Replace(s.Flames, "firert2.bmp", "firert3.bmp"); },
         "flames.txt:22: picture 'firert3.bmp' does not belong in this file"},
        {"missing picture",
         [](Sources& s) { s.Flames = Replace(s.Flames, "picture firert2.bmp 5 1\nff...\nend\n", ""); },
         "flames.txt: picture 'firert2.bmp' is missing"},
        {"all see-through", [](Sources& s) { s.Flames = Replace(s.Flames, "ff...", "....."); },
         "flames.txt:22: picture 'firert2.bmp' is all see-through"},
        {"left flame width",
         [](Sources& s) {
             // Header and row both shrink to 19 columns, leaving a well-formed picture that breaks
             // only the rule for left flames.
             s.Flames = Replace(s.Flames, "firelt2.bmp 20 1\n..................ff",
                                "firelt2.bmp 19 1\n.................ff");
         },
         "firelt2.bmp must be 20 columns wide"},
        {"piece offset changed",
         [](Sources& s) { s.PieceLines = Replace(s.PieceLines, "piece 8 7 8", "piece 8 6 8"); },
         "crash_pieces.txt:8: piece 8 is laid at 7,8 by the game, not 6,8"},
        {"piece declared twice", [](Sources& s) { s.PieceLines += "piece 3 0 9\n"; },
         "crash_pieces.txt:15: piece 3 already declared on line 3"},
        {"piece missing", [](Sources& s) { s.PieceLines = Replace(s.PieceLines, "piece e 14 23\n", ""); },
         "piece 14 is never declared"},
        {"piece left of its offset",
         [](Sources& s) {
             // The craft pixel is made visible as well, otherwise the piece would be refused for
             // taking a see-through pixel. Row 10 is below the start row 8, so only column 6
             // against 7 is wrong.
             s.Craft[10][6] = 'x';
             s.Map[10][6] = '8';
         },
         "crash_pieces.txt:26: column 6: piece 8 lies left of its start 7,8"},
        {"piece above its offset",
         [](Sources& s) {
             s.Craft[16][20] = 'x';
             s.Map[16][20] = 'b';
         },
         "crash_pieces.txt:32: column 20: piece 11 lies above its start 4,17"},
        {"pixel in no piece", [](Sources& s) { s.Craft[30][20] = 'x'; },
         "crash_pieces.txt:46: column 20: visible craft pixel is in no piece"},
        {"piece on see-through", [](Sources& s) { s.Map[30][20] = 'e'; },
         "crash_pieces.txt:46: column 20: piece 14 takes a see-through craft pixel"},
        {"empty piece",
         [](Sources& s) {
             // This is the only pixel of piece 7. Clearing it in the map alone would leave a
             // visible craft pixel in no piece.
             s.Craft[43][6] = '.';
             s.Map[43][6] = '.';
         },
         "crash_pieces.txt:7: piece 7 has no pixels in the map"},
        {"unknown map symbol", [](Sources& s) { s.Map[0][0] = 'f'; },
         "crash_pieces.txt:16: column 0: unknown legend character 'f'"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so one case's change can't reach the next; the old directory is
        // removed at the end of each round.
        SourceDir dir;
        Sources s;
        c.Break(s);
        dir.Write(s);
        std::vector<assets::Picture> pictures;
        std::string error;
        EXPECT_FALSE(assets::ReadPictures(dir.Dir.string(), pictures, error)) << c.Name;
        EXPECT_NE(error.find(c.Message), std::string::npos)
            << c.Name << "\ngot:    " << error << "\nwanted: " << c.Message;
    }
}

// Reads four bytes, lowest first, as BMP stores them. The top byte is widened to unsigned before
// the shift, because a value of 128 or more shifted by 24 doesn't fit an int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(EncodeBmp, WritesHeadersColourTableAndPaddedRowsBottomUp) {
    assets::Picture picture;
    picture.FileName = "t.bmp";
    // A width of 5 isn't a multiple of 4, so each row needs three bytes of padding, and two rows
    // are enough to show their order.
    picture.Width = 5;
    picture.Height = 2;
    picture.Pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    assets::Palette palette{};
    palette[3 * 7 + 0] = 63; // entry 7: red 63, green 1, blue 32
    palette[3 * 7 + 1] = 1;
    palette[3 * 7 + 2] = 32;

    const std::vector<std::uint8_t> bmp = assets::EncodeBmp(picture, palette);
    // 14 + 40 + 256 * 4 = 1078 bytes come before the pixels, then two rows of 8.
    ASSERT_EQ(bmp.size(), 1078u + 16u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), 1094u);
    EXPECT_EQ(U32(bmp, 6), 0u);
    EXPECT_EQ(U32(bmp, 10), 1078u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 5u);
    EXPECT_EQ(U32(bmp, 22), 2u);
    EXPECT_EQ(U16(bmp, 26), 1);
    EXPECT_EQ(U16(bmp, 28), 8);
    EXPECT_EQ(U32(bmp, 30), 0u);
    EXPECT_EQ(U32(bmp, 34), 16u);
    EXPECT_EQ(U32(bmp, 38), 2835u);
    EXPECT_EQ(U32(bmp, 42), 2835u);
    EXPECT_EQ(U32(bmp, 46), 256u);
    EXPECT_EQ(U32(bmp, 50), 0u);
    // Colour table entry 7 is blue, green, red, 0 with 6 bits widened to 8.
    const std::vector<std::uint8_t> entry7(bmp.begin() + 54 + 28, bmp.begin() + 54 + 32);
    EXPECT_EQ(entry7, (std::vector<std::uint8_t>{130, 4, 255, 0}));
    // Bottom row first, each padded to 8 bytes with zeros.
    const std::vector<std::uint8_t> rows(bmp.begin() + 1078, bmp.end());
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{6, 7, 8, 9, 10, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(ShippedAssets, ReadCleanlyAndPiecesRebuildTheCraft) {
    assets::Palette palette{};
    std::vector<assets::Picture> pictures;
    std::string error;
    ASSERT_TRUE(assets::ReadPalette(ASSETS_DIR, palette, error)) << error;
    ASSERT_TRUE(assets::ReadPictures(ASSETS_DIR, pictures, error)) << error;
    ASSERT_EQ(pictures.size(), 21u);

    const assets::Picture& craft = pictures[0];
    // An empty craft, see-through everywhere, onto which the pieces are laid as the game's offsets
    // place them.
    std::vector<int> laid(36 * 48, 255);
    for (int p = 0; p < 14; ++p) {
        // Here p counts from 0, so crash1.bmp is pictures[7] and its place is Offsets[0].
        const assets::Picture& piece = pictures[7 + p];
        for (int row = 0; row < piece.Height; ++row)
            for (int column = 0; column < piece.Width; ++column) {
                const int v = piece.At(column, row);
                if (v == 255) continue;
                int& at = laid[(Offsets[p].Dy + row) * 36 + Offsets[p].Dx + column];
                // A cell that already holds a colour was claimed by an earlier piece.
                EXPECT_EQ(at, 255) << "pieces overlap at " << column << "," << row;
                at = v;
            }
    }
    // Compares see-through cells too: a pixel missing from the pieces and one too many both show
    // up.
    for (int row = 0; row < 48; ++row)
        for (int column = 0; column < 36; ++column)
            EXPECT_EQ(laid[row * 36 + column], craft.At(column, row)) << column << "," << row;

    // Flames sit against the craft: the down flame under the nozzle, the side ones at its edges.
    for (int i : {1, 2})
        EXPECT_NE(pictures[i].At(11, 0), 255) << pictures[i].FileName;
    // Left flames are 20 columns wide, so column 19 is their right edge, the side facing the
    // craft.
    for (int i : {3, 4})
        EXPECT_NE(pictures[i].At(19, 6), 255) << pictures[i].FileName;
    for (int i : {5, 6})
        EXPECT_NE(pictures[i].At(0, 6), 255) << pictures[i].FileName;
    // The craft itself must reach its first column, last column and bottom row, or the flames
    // would touch only empty margin.
    EXPECT_NE(craft.At(0, 16), 255);
    EXPECT_NE(craft.At(35, 16), 255);
    EXPECT_NE(craft.At(17, 47), 255);
}

} // namespace
