// The Windows backend's rules that are plain text and arithmetic: which entries of the folder the
// store opens, and how a console's answer is laid out for a message box.
#include "backends/files/files_win32.h"
#include "backends/win32/box_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Two things refuse an entry here: the Directory bit, whatever the tag, and a reparse tag that
// stands for another name. In these rows such tags have bit 0x20000000 set: 0xA000000C has it and
// is refused, while 0x9000001A and 0x80000013 lack it and open, as their data belongs to the file
// itself.
TEST(Win32StoreRule, OpensFilesAndFilesKeptElsewhereButNoLinksOrFolders) {
    constexpr std::uint32_t Normal = 0x80, Archive = 0x20, Directory = 0x10, Reparse = 0x400;
    constexpr std::uint32_t Offline = 0x1000, RecallOnDataAccess = 0x400000, Pinned = 0x80000;
    const struct {
        const char* What;
        std::uint32_t Attributes;
        // The reparse tag, 0 in the rows without the Reparse attribute.
        std::uint32_t Tag;
        bool Opens;
    } cases[] = {
        {"a plain file", Normal, 0, true},
        {"an archived file", Archive, 0, true},
        {"a folder", Directory, 0, false},
        {"a cloud placeholder, not yet fetched", Archive | Reparse | Offline | RecallOnDataAccess, 0x9000001A,
         true},
        {"a cloud file kept on the machine", Archive | Reparse | Pinned, 0x9000601A, true},
        {"a deduplicated file", Archive | Reparse, 0x80000013, true},
        {"a compressed system file", Archive | Reparse, 0x80000017, true},
        {"a symbolic link", Archive | Reparse, 0xA000000C, false},
        {"a junction", Reparse, 0xA0000003, false},
        {"a link of the Linux subsystem", Reparse, 0xA000001D, false},
        {"a folder kept in the cloud", Directory | Reparse, 0x9000001A, false},
        {"a link to a folder", Directory | Reparse, 0xA000000C, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpensAsGameFile(c.Attributes, c.Tag), c.Opens) << c.What;
}

// Indentation tells a table row from a paragraph line, and a run of two or more spaces splits a
// row's columns. So "  Esc, Enter       close the window" becomes two columns, with the single
// space after the comma kept.
TEST(Win32BoxText, ParagraphsJoinAndTableRowsLoseTheirPadding) {
    const struct {
        const char* What;
        const char* Console;
        // Ends in one line end, even where the console text has none.
        const char* Box;
    } cases[] = {
        {"a paragraph's lines join", "Land a saucer\ngently on a\nlandscape.\n",
         "Land a saucer gently on a landscape.\n"},
        {"paragraphs stay apart", "One\ntwo.\n\nThree.\n", "One two.\n\nThree.\n"},
        {"a row's columns get a dash", "  Up, Shift+H      lower thruster: climb\n",
         "Up, Shift+H \xE2\x80\x93 lower thruster: climb\n"},
        {"a single space stays inside a column", "  Esc, Enter       close the window\n",
         "Esc, Enter \xE2\x80\x93 close the window\n"},
        {"rows stay rows, after a paragraph too", "Keys:\n  Up      climb\n  Esc     end\n",
         "Keys:\nUp \xE2\x80\x93 climb\nEsc \xE2\x80\x93 end\n"},
        {"a blank line between tables stays", "  a  b\n\n  c  d\n", "a \xE2\x80\x93 b\n\nc \xE2\x80\x93 d\n"},
        {"a row of one column", "  alone\n", "alone\n"},
        {"no final line end", "ufo 1.0.0", "ufo 1.0.0\n"},
    };
    for (const auto& c : cases) {
        char out[256];
        const std::size_t length = LayOutForBox(c.Console, out, sizeof out);
        EXPECT_EQ(std::string(out, length), c.Box) << c.What;
        // The terminator must stand exactly at the returned length, which does not count it.
        EXPECT_EQ(std::strlen(out), length) << c.What;
    }
}

TEST(Win32BoxText, ALongTextIsCutToFit) {
    // Room for seven characters and the terminator. The cut falls inside a word, drops the final
    // line end, and the result is the length written, not the length wanted.
    char out[8];
    EXPECT_EQ(LayOutForBox("a paragraph longer than the room\n", out, sizeof out), 7u);
    EXPECT_STREQ(out, "a parag");
}

} // namespace
