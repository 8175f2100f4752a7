// Build step: turns the text sources in assets/ into the game's Ufo.pal and BMP files.
// Usage: make_assets <assets_dir> <out_dir>
#include "asset_source.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// Reads the palette and all pictures, then writes the palette's 768 bytes unchanged as Ufo.pal and
// each picture as a BMP under its own name. Both sources are read before anything is created, so a
// broken one leaves the output directory as it was. The first failed write ends the run with exit
// code 1, and files written before it stay.
bool WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the check, so that an error while flushing counts as well.
    out.close();
    if (!out) {
        std::cerr << path.string() << ": cannot write\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_assets <assets_dir> <out_dir>\n";
        return 1;
    }
    const std::string assetsDir = argv[1];
    const std::filesystem::path outDir = argv[2];

    std::string error;
    assets::Palette palette{};
    std::vector<assets::Picture> pictures;
    if (!assets::ReadPalette(assetsDir, palette, error) ||
        !assets::ReadPictures(assetsDir, pictures, error)) {
        std::cerr << error << "\n";
        return 1;
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // A directory that already exists is no error here.
    if (ec) {
        std::cerr << outDir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    if (!WriteFile(outDir / "Ufo.pal", palette.data(), palette.size())) return 1;
    for (const assets::Picture& picture : pictures) {
        const std::vector<std::uint8_t> bmp = assets::EncodeBmp(picture, palette);
        if (!WriteFile(outDir / picture.FileName, bmp.data(), bmp.size())) return 1;
    }
    return 0;
}
