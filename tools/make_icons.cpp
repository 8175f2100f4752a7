// Build step: draws the desktop icons from the craft's picture, as PNG files with a see-through
// background, one per size. The craft is enlarged by the largest whole factor that fits (or, where
// it does not fit at all, shrunk by the smallest whole divisor), pixel for pixel, and centred.
// Usage: make_icons <assets_dir> <out_dir> <size>...   writes <out_dir>/ufo-<size>.png
#include "asset_source.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* kind, const std::vector<std::uint8_t>& body) {
    PutBig32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out,
             static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The display hardware's 6-bit components shown in 8 bits, as the game's screen shows them.
std::uint8_t Shown(std::uint8_t component) {
    return static_cast<std::uint8_t>((component << 2) | (component >> 4));
}

bool EncodeIcon(const assets::Picture& craft, const assets::Palette& palette, int size,
                std::vector<std::uint8_t>& png) {
    const int longest = craft.Width > craft.Height ? craft.Width : craft.Height;
    const int times = size / longest > 0 ? size / longest : 1;
    const int divisor = size / longest > 0 ? 1 : (longest + size - 1) / size;
    const int width = craft.Width * times / divisor, height = craft.Height * times / divisor;
    const int left = (size - width) / 2, top = (size - height) / 2;

    // Rows of red, green, blue and opacity, each after its filter byte (none).
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(size) * (1 + 4 * size), 0);
    for (int y = top; y < top + height; ++y) {
        std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (1 + 4 * size) + 1;
        for (int x = left; x < left + width; ++x) {
            // Shrinking takes the middle pixel of each block.
            const int column = (x - left) * divisor / times + divisor / 2;
            const int line = (y - top) * divisor / times + divisor / 2;
            const std::uint8_t index = craft.At(column, line);
            if (index == assets::SeeThrough) continue;
            std::uint8_t* pixel = row + 4 * x;
            for (int component = 0; component < 3; ++component)
                pixel[component] = Shown(palette[3 * index + component]);
            pixel[3] = 255;
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(size));
    PutBig32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, colour with opacity, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: make_icons <assets_dir> <out_dir> <size>...\n";
        return 1;
    }
    std::string error;
    assets::Palette palette{};
    std::vector<assets::Picture> pictures;
    if (!assets::ReadPalette(argv[1], palette, error) || !assets::ReadPictures(argv[1], pictures, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const assets::Picture& craft = pictures.front(); // ufo.bmp comes first
    const std::filesystem::path outDir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        std::vector<std::uint8_t> png;
        if (size < 1 || size > 4096 || !EncodeIcon(craft, palette, size, png)) {
            std::cerr << "make_icons: cannot make an icon of size " << argv[i] << "\n";
            return 1;
        }
        const std::filesystem::path path = outDir / ("ufo-" + std::to_string(size) + ".png");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        out.close();
        if (!out) {
            std::cerr << path.string() << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
