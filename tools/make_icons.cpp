// Build step: draws the icons from the craft's picture, with a see-through background.
// Usage: make_icons <assets_dir> <out_dir> <output>...   where each output is one of
//   <size>   <out_dir>/ufo-<size>.png, <size> by <size> pixels (1 to 4096)
//   svg      <out_dir>/ufo.svg, the craft's pixels as squares, for any size
//   ico      <out_dir>/ufo.ico, a Windows icon holding 16, 24, 32, 48 and 256 pixels, the small
//            ones as 32-bit bitmaps and 256 as PNG, as Windows' own icons hold them
// Where the craft fits, it is enlarged by the largest whole factor, pixel for pixel, and centred.
// Where it does not (below 48 pixels), each pixel of the icon is drawn from the part of the craft
// it covers: it shows when enough of that part is craft, in the average of the craft's colours
// there. The threshold is low, so that the thin legs stay joined lines at 16 and 32 pixels.
#include "asset_source.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The share of a shrunken pixel that must be craft for it to show.
constexpr double ShowsFrom = 0.25;
// The sizes a Windows icon is looked up in: lists, the taskbar, Explorer's views.
constexpr int IcoSizes[] = {16, 24, 32, 48, 256};

struct Image {
    int Size = 0;
    std::vector<std::uint8_t> Pixels; // red, green, blue, opacity; rows top first
    std::uint8_t* At(int x, int y) { return &Pixels[4 * (static_cast<std::size_t>(y) * Size + x)]; }
    const std::uint8_t* At(int x, int y) const {
        return &Pixels[4 * (static_cast<std::size_t>(y) * Size + x)];
    }
};

// The display hardware's 6-bit components shown in 8 bits, as the game's screen shows them.
std::uint8_t Shown(std::uint8_t component) {
    return static_cast<std::uint8_t>((component << 2) | (component >> 4));
}

Image DrawIcon(const assets::Picture& craft, const assets::Palette& palette, int size) {
    Image icon{size, std::vector<std::uint8_t>(4 * static_cast<std::size_t>(size) * size, 0)};
    const int longest = std::max(craft.Width, craft.Height);
    if (size >= longest) {
        const int times = size / longest;
        const int left = (size - craft.Width * times) / 2, top = (size - craft.Height * times) / 2;
        for (int y = 0; y < craft.Height * times; ++y)
            for (int x = 0; x < craft.Width * times; ++x) {
                const std::uint8_t index = craft.At(x / times, y / times);
                if (index == assets::SeeThrough) continue;
                std::uint8_t* pixel = icon.At(left + x, top + y);
                for (int c = 0; c < 3; ++c)
                    pixel[c] = Shown(palette[3 * index + c]);
                pixel[3] = 255;
            }
        return icon;
    }
    // Each icon pixel covers scale by scale of the craft's pixels, partly at its edges.
    const double scale = static_cast<double>(longest) / size;
    const int width = std::max(1, static_cast<int>(std::lround(craft.Width / scale)));
    const int height = std::max(1, static_cast<int>(std::lround(craft.Height / scale)));
    const int left = (size - width) / 2, top = (size - height) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
            double covered = 0, sums[3] = {0, 0, 0};
            for (int row = static_cast<int>(y0); row < std::min<double>(y1, craft.Height); ++row)
                for (int column = static_cast<int>(x0); column < std::min<double>(x1, craft.Width);
                     ++column) {
                    const std::uint8_t index = craft.At(column, row);
                    if (index == assets::SeeThrough) continue;
                    const double share = (std::min<double>(x1, column + 1) - std::max<double>(x0, column)) *
                                         (std::min<double>(y1, row + 1) - std::max<double>(y0, row));
                    covered += share;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += share * Shown(palette[3 * index + c]);
                }
            if (covered < ShowsFrom * scale * scale) continue;
            std::uint8_t* pixel = icon.At(left + x, top + y);
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(std::lround(sums[c] / covered));
            pixel[3] = 255;
        }
    return icon;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    // Bytes past the value's own four are zero: a wider field is only padding.
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 4 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
}

void PutChunk(std::vector<std::uint8_t>& out, const char* kind, const std::vector<std::uint8_t>& body) {
    PutBig32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out,
             static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

bool EncodePng(const Image& icon, std::vector<std::uint8_t>& png) {
    // Rows of red, green, blue and opacity, each after its filter byte (none).
    const std::size_t stride = 4 * static_cast<std::size_t>(icon.Size);
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * icon.Size);
    for (int y = 0; y < icon.Size; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), icon.At(0, y), icon.At(0, y) + stride);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(icon.Size));
    PutBig32(header, static_cast<std::uint32_t>(icon.Size));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, colour with opacity, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return true;
}

// A square of 48 units with the craft's pixels in the middle: runs of one colour along a row
// become one rectangle.
std::string EncodeSvg(const assets::Picture& craft, const assets::Palette& palette) {
    const int side = std::max(craft.Width, craft.Height);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(side) + "\" height=\"" + std::to_string(side) + "\" viewBox=\"0 0 " +
                      std::to_string(side) + " " + std::to_string(side) +
                      "\" shape-rendering=\"crispEdges\">\n"
                      "<title>Ufo</title>\n<g transform=\"translate(" +
                      std::to_string((side - craft.Width) / 2) + " " +
                      std::to_string((side - craft.Height) / 2) + ")\">\n";
    for (int y = 0; y < craft.Height; ++y)
        for (int x = 0; x < craft.Width;) {
            const std::uint8_t index = craft.At(x, y);
            int end = x + 1;
            while (end < craft.Width && craft.At(end, y) == index)
                ++end;
            if (index != assets::SeeThrough) {
                char colour[8];
                std::snprintf(colour, sizeof colour, "#%02x%02x%02x", Shown(palette[3 * index]),
                              Shown(palette[3 * index + 1]), Shown(palette[3 * index + 2]));
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(end - x) + "\" height=\"1\" fill=\"" + colour + "\"/>\n";
            }
            x = end;
        }
    svg += "</g>\n</svg>\n";
    return svg;
}

// A bitmap entry of an icon file: the header with the height doubled for the mask, the pixels as
// blue, green, red, opacity from the bottom row up, then the 1-bit mask (1 where see-through),
// each of its rows padded to 4 bytes.
std::vector<std::uint8_t> EncodeIcoBitmap(const Image& icon) {
    const int size = icon.Size;
    const std::size_t maskStride = ((static_cast<std::size_t>(size) + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    PutLittle(out, 40, 4);
    PutLittle(out, static_cast<std::uint32_t>(size), 4);
    PutLittle(out, static_cast<std::uint32_t>(2 * size), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 32, 2);
    PutLittle(out, 0, 4); // no compression
    PutLittle(out, static_cast<std::uint32_t>(4 * size * size + maskStride * size), 4);
    PutLittle(out, 0, 16); // resolution and colour counts: none
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* pixel = icon.At(x, y);
            out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
        }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x)
            if (icon.At(x, y)[3] == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool EncodeIco(const std::vector<Image>& icons, std::vector<std::uint8_t>& ico) {
    std::vector<std::vector<std::uint8_t>> entries;
    for (const Image& icon : icons) {
        std::vector<std::uint8_t> entry;
        if (icon.Size >= 256) {
            if (!EncodePng(icon, entry)) return false;
        } else {
            entry = EncodeIcoBitmap(icon);
        }
        entries.push_back(std::move(entry));
    }
    ico.clear();
    PutLittle(ico, 0, 2);
    PutLittle(ico, 1, 2); // an icon, not a cursor
    PutLittle(ico, static_cast<std::uint32_t>(icons.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * icons.size());
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const int size = icons[i].Size;
        ico.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size)); // 0 stands for 256
        ico.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        ico.push_back(0); // no palette
        ico.push_back(0);
        PutLittle(ico, 1, 2);  // planes
        PutLittle(ico, 32, 2); // bits per pixel
        PutLittle(ico, static_cast<std::uint32_t>(entries[i].size()), 4);
        PutLittle(ico, offset, 4);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    for (const auto& entry : entries)
        ico.insert(ico.end(), entry.begin(), entry.end());
    return true;
}

bool Write(const std::filesystem::path& path, const void* bytes, std::size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    out.close();
    if (!out) std::cerr << path.string() << ": cannot write\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: make_icons <assets_dir> <out_dir> <size>|svg|ico...\n";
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
        const std::string output = argv[i];
        if (output == "svg") {
            const std::string svg = EncodeSvg(craft, palette);
            if (!Write(outDir / "ufo.svg", svg.data(), svg.size())) return 1;
            continue;
        }
        if (output == "ico") {
            std::vector<Image> icons;
            for (const int size : IcoSizes)
                icons.push_back(DrawIcon(craft, palette, size));
            std::vector<std::uint8_t> ico;
            if (!EncodeIco(icons, ico) || !Write(outDir / "ufo.ico", ico.data(), ico.size())) return 1;
            continue;
        }
        char* end = nullptr;
        const long size = std::strtol(output.c_str(), &end, 10);
        std::vector<std::uint8_t> png;
        if (end == output.c_str() || *end != '\0' || size < 1 || size > 4096 ||
            !EncodePng(DrawIcon(craft, palette, static_cast<int>(size)), png)) {
            std::cerr << "make_icons: cannot make an icon of size " << output << "\n";
            return 1;
        }
        if (!Write(outDir / ("ufo-" + std::to_string(size) + ".png"), png.data(), png.size())) return 1;
    }
    return 0;
}
