// The Windows store's rule that is plain arithmetic: which entries of the folder it opens.
#include "backends/files/files_win32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Win32StoreRule, OpensFilesAndFilesKeptElsewhereButNoLinksOrFolders) {
    constexpr std::uint32_t Normal = 0x80, Archive = 0x20, Directory = 0x10, Reparse = 0x400;
    constexpr std::uint32_t Offline = 0x1000, RecallOnDataAccess = 0x400000, Pinned = 0x80000;
    const struct {
        const char* What;
        std::uint32_t Attributes;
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

} // namespace
