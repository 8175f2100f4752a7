// Build step: packs the desktop icons that make_icons drew into one Windows icon file, for the
// exe's resources. Sizes below 256 are stored as 32-bit bitmaps with their mask, which every
// Windows draws; 256 keeps its PNG, as Explorer expects at that size.
// Usage: make_ico <out.ico> <icon.png>...
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Unpacks square PNG files and joins them into one icon file, made of a 6-byte header, a 16-byte
// directory record for each picture, and then the picture data. ReadPng checks and decodes a file
// into an Image, keeping the original bytes beside the pixels; main stores those bytes as they are
// for 256 pixels and calls BitmapEntry for smaller sizes. Every input is read before the output is
// opened, so a bad PNG leaves an existing icon file untouched. Directory records and data must
// follow the same order, since each record holds the offset of its data.
struct Image {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba; // rows top first
    std::vector<std::uint8_t> Png;  // the file as read
};

// PNG stores numbers highest byte first, unlike the icon format. The caller must have checked that
// four bytes are there.
std::uint32_t Big32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

// PNG's predictor: of left, up and upper left it takes the one nearest to a + b - c. With 10, 20
// and 12 the target is 18, the distances are 8, 2 and 6, and 20 wins. Ties go to a, then b;
// another order would decode wrong colours.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGBA PNG without interlacing, any filters, any number of data chunks.
bool ReadPng(const std::string& path, Image& image, std::string& error) {
    // A file that can't be opened reads as empty and is reported as not a PNG.
    std::ifstream in(path, std::ios::binary);
    image.Png.assign(std::istreambuf_iterator<char>(in), {});
    const std::vector<std::uint8_t>& file = image.Png;
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        error = "not a PNG";
        return false;
    }
    std::vector<std::uint8_t> packed;
    // A chunk is a length, a kind, the body and a checksum, 12 bytes besides the body. The loop
    // condition also keeps the subtraction below from wrapping.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = Big32(&file[at]);
        // A chunk that claims more than the file holds ends the walk; the checks after the loop
        // then judge what was gathered.
        if (length > file.size() - at - 12) break;
        const std::string kind(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* body = &file[at + 8];
        if (kind == "IHDR" && length >= 13) {
            image.Width = static_cast<int>(Big32(body));
            image.Height = static_cast<int>(Big32(body + 4));
            if (body[8] != 8 || body[9] != 6 || body[12] != 0) {
                error = "not 8-bit RGBA without interlacing";
                return false;
            }
        } else if (kind == "IDAT") {
            // The chunks are pieces of one compressed stream and can be unpacked only when joined.
            packed.insert(packed.end(), body, body + length);
        }
        at += 12 + length;
    }
    // Also catches a file without a header chunk, whose width is still 0, and huge sizes that
    // turned negative in the cast.
    if (image.Width < 1 || image.Width > 256 || image.Height != image.Width) {
        error = "not a square icon of 1 to 256 pixels";
        return false;
    }
    const std::size_t stride = 4 * static_cast<std::size_t>(image.Width);
    // Each row carries one filter byte in front: 32 pixels give 129 bytes a row and 4128 in all.
    std::vector<std::uint8_t> raw((stride + 1) * image.Height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // rawSize goes in as the room available and comes back as the bytes written, so data that is
    // too short is refused as well as data that is too long.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        error = "damaged picture data";
        return false;
    }
    image.Rgba.assign(stride * image.Height, 0);
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        std::uint8_t* out = &image.Rgba[y * stride];
        // Points into the row already decoded, which is why rows must be handled from the top
        // down.
        const std::uint8_t* up = y > 0 ? out - stride : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // Four bytes back is the same colour component of the pixel to the left. Neighbours
            // outside the picture count as 0.
            const int a = x >= 4 ? out[x - 4] : 0, b = up ? up[x] : 0, c = up && x >= 4 ? up[x - 4] : 0;
            int value = in[x];
            switch (filter) {
            case 0: break;
            case 1: value += a; break;
            case 2: value += b; break;
            // The sum is an int, so it can pass 255 before it is halved.
            case 3: value += (a + b) / 2; break;
            case 4: value += Paeth(a, b, c); break;
            default: error = "unknown row filter"; return false;
            }
            // Keeps the low 8 bits, as the filters work modulo 256: 200 + 100 gives 44.
            out[x] = static_cast<std::uint8_t>(value);
        }
    }
    return true;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The bitmap form: a header of twice the height (colour and mask), blue-green-red-opacity rows
// bottom first, then the mask, one bit a pixel, set where the icon is see-through.
std::vector<std::uint8_t> BitmapEntry(const Image& image) {
    std::vector<std::uint8_t> out;
    const int size = image.Width;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(2 * size));
    Put16(out, 1);
    Put16(out, 32);
    // Compression, image size, two resolutions and two colour counts, all left at zero; they bring
    // the header to the 40 bytes announced.
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = &image.Rgba[4 * (static_cast<std::size_t>(y) * size + x)];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    // Mask rows are rounded up to 32 bits: 16 pixels take 4 bytes, 48 take 8.
    const int maskStride = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        // The leftmost pixel is the highest bit, so pixel 10 is bit 0x20 of byte 1. Only an
        // opacity of 0 sets a bit; partly see-through pixels rely on their own opacity.
        for (int x = 0; x < size; ++x)
            if (image.Rgba[4 * (static_cast<std::size_t>(y) * size + x) + 3] == 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_ico <out.ico> <icon.png>...\n";
        return 1;
    }
    std::vector<std::vector<std::uint8_t>> entries;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        Image image;
        std::string error;
        if (!ReadPng(argv[i], image, error)) {
            std::cerr << argv[i] << ": " << error << "\n";
            return 1;
        }
        entries.push_back(image.Width == 256 ? image.Png : BitmapEntry(image));
        sizes.push_back(image.Width);
    }
    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 1); // an icon, not a cursor
    Put16(file, static_cast<unsigned>(entries.size()));
    // Data starts right after the directory: with five icons the first offset is 6 + 16 * 5 = 86.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto side = static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]); // 0 means 256
        file.insert(file.end(), {side, side, 0, 0});
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(entries[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    for (const auto& entry : entries)
        file.insert(file.end(), entry.begin(), entry.end());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing first flushes the last bytes, so the test below sees a failed write too.
    out.close();
    if (!out) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    return 0;
}
