// The icons as the build drew them: where the craft fits, its own pixels enlarged whole and
// centred on a see-through background; below that a silhouette that keeps the craft's shape; the
// scalable picture and the Windows icon made of the same pixels.
#include "asset_source.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// At does not check its arguments, so callers keep x and y inside the picture. DecodePng appends
// to Pixels and therefore needs a fresh object.
struct Rgba {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels; // red, green, blue, opacity; rows top first
    const std::uint8_t* At(int x, int y) const {
        return &Pixels[4 * (static_cast<std::size_t>(y) * Width + x)];
    }
};

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Goes from the highest byte down, so the bytes 28 00 00 00 (hex) give 40. The result has room for
// a count of up to 4.
std::uint32_t Little(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would not
// fit after moving up 24 bits.
std::uint32_t Big32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

// Reads an 8-bit RGBA PNG without interlacing, checking every chunk's CRC.
bool DecodePng(const std::vector<std::uint8_t>& file, Rgba& image, std::string& error) {
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        error = "not a PNG";
        return false;
    }
    // One zlib stream may be split over several IDAT chunks at any byte, so their bodies are
    // joined before unpacking.
    std::vector<std::uint8_t> packed;
    bool ended = false;
    // A chunk takes 12 bytes besides its body: length, kind and CRC, 4 each. A body that runs past
    // the file leaves the loop before IEND is seen, which is reported below as a missing end.
    for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
        const std::uint32_t length = Big32(&file[at]);
        if (at + 12 + length > file.size()) break;
        const std::string kind(file.begin() + at + 4, file.begin() + at + 8);
        const std::uint8_t* body = &file[at + 8];
        // The CRC covers the kind and the body but not the length field, hence the start at at + 4
        // and the 4 extra bytes.
        if (crc32(0, &file[at + 4], length + 4) != Big32(body + length)) {
            error = kind + ": wrong CRC";
            return false;
        }
        if (kind == "IHDR") {
            image.Width = static_cast<int>(Big32(body));
            image.Height = static_cast<int>(Big32(body + 4));
            if (length != 13 || body[8] != 8 || body[9] != 6 || body[12] != 0) {
                error = "not 8-bit RGBA without interlacing";
                return false;
            }
        } else if (kind == "IDAT") {
            packed.insert(packed.end(), body, body + length);
        } else if (kind == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended || image.Width <= 0 || image.Height <= 0) {
        error = "no header or no end";
        return false;
    }
    // Each row starts with a filter byte, so a 48-pixel row takes 1 + 4 * 48 = 193 bytes.
    const std::size_t stride = 1 + 4 * static_cast<std::size_t>(image.Width);
    // The spare byte lets a stream that is one byte too long unpack in full and then fail the size
    // comparison; longer ones fail in uncompress. The variable size gives the room on the way in
    // and the unpacked length on the way out.
    std::vector<std::uint8_t> raw(stride * image.Height + 1);
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != stride * image.Height) {
        error = "the pixels do not unpack to the picture's size";
        return false;
    }
    for (int y = 0; y < image.Height; ++y) {
        // Filters are not undone here, so only filter type 0, plain bytes, can be read. The filter
        // byte itself is left out of Pixels.
        if (raw[y * stride] != 0) {
            error = "row " + std::to_string(y) + " is filtered";
            return false;
        }
        image.Pixels.insert(image.Pixels.end(), raw.begin() + y * stride + 1, raw.begin() + (y + 1) * stride);
    }
    return true;
}

// A file that cannot be opened reads as empty and comes back as "not a PNG".
bool ReadPng(const std::string& path, Rgba& image, std::string& error) {
    return DecodePng(ReadAll(path), image, error);
}

std::string IconPath(const std::string& name) {
    return std::string(UFO_ICON_DIR) + "/" + name;
}

// How many pieces the opaque pixels make, pixels touching at a corner counting as joined.
int Pieces(const Rgba& image) {
    // Flood fill: each opaque pixel not yet seen starts a piece, and the inner loop marks all that
    // can be reached from it. Pixels are marked when pushed, so none enters the list twice.
    std::vector<int> seen(static_cast<std::size_t>(image.Width) * image.Height, 0);
    int pieces = 0;
    for (int start = 0; start < image.Width * image.Height; ++start) {
        if (seen[start] || image.Pixels[4 * start + 3] == 0) continue;
        ++pieces;
        std::vector<int> todo{start};
        seen[start] = 1;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = at % image.Width + dx, y = at / image.Width + dy;
                    // Without the check on x, a step right from the last column would land on the
                    // next row: in a 16-wide picture, index 15 plus 1 is column 0 of row 1.
                    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) continue;
                    const int next = y * image.Width + x;
                    if (seen[next] || image.Pixels[4 * next + 3] == 0) continue;
                    seen[next] = 1;
                    todo.push_back(next);
                }
        }
    }
    return pieces;
}

// The runs of opaque pixels along row y, as their first columns.
std::vector<int> Runs(const Rgba& image, int y) {
    std::vector<int> starts;
    // A run starts where an opaque pixel has a see-through one, or the edge, on its left:
    // opacities 0 255 255 0 255 give columns 1 and 4.
    for (int x = 0; x < image.Width; ++x)
        if (image.At(x, y)[3] != 0 && (x == 0 || image.At(x - 1, y)[3] == 0)) starts.push_back(x);
    return starts;
}

// Widens palette values of 0 to 63 to the full byte range by repeating their top two bits at the
// bottom: 63 becomes 255, 32 becomes 130 and 0 stays 0. A shift alone would end at 252.
std::array<std::uint8_t, 3> Shown(const assets::Palette& palette, std::uint8_t index) {
    std::array<std::uint8_t, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        const int v = palette[3 * index + i];
        rgb[i] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
    }
    return rgb;
}

// The parameter is the icon's side in pixels. SetUpTestSuite loads the palette and the craft into
// static members; SetUp reads the icon anew for each test and leaves the box around its opaque
// pixels in left, right, top and bottom, which the tests measure by.
class Icons : public testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        std::vector<assets::Picture> pictures;
        ASSERT_TRUE(assets::ReadPalette(UFO_ASSETS_DIR, palette, error)) << error;
        ASSERT_TRUE(assets::ReadPictures(UFO_ASSETS_DIR, pictures, error)) << error;
        // The craft is expected to be the first picture; the name check notices a changed order.
        craft = pictures.front();
        ASSERT_EQ(craft.FileName, "ufo.bmp");
    }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadPng(IconPath("ufo-" + std::to_string(GetParam()) + ".png"), icon, error)) << error;
        ASSERT_EQ(icon.Width, GetParam());
        ASSERT_EQ(icon.Height, GetParam());
        const int size = GetParam();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint8_t opacity = icon.At(x, y)[3];
                // With half-opaque pixels ruled out, the tests can take any opacity other than 0
                // as drawn. The plus sign prints the byte as a number.
                ASSERT_TRUE(opacity == 0 || opacity == 255)
                    << "(" << x << ", " << y << ") opacity " << +opacity;
                if (opacity == 255)
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
            }
        ASSERT_GE(right, left) << "nothing drawn";
    }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }

    static assets::Palette palette;
    static assets::Picture craft;
    Rgba icon;
    // The starting box is inside out, so the first opaque pixel replaces all four sides, and a
    // right still below left means that nothing was drawn.
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};
assets::Palette Icons::palette{};
assets::Picture Icons::craft;

using EveryIcon = Icons;
using LargeIcon = Icons;
using SmallIcon = Icons;

TEST_P(EveryIcon, IsTheCraftInOnePieceCentredWithItsLegsApart) {
    const int size = GetParam();
    // Compares the left margin with the right one. An odd remainder cannot be halved, so a
    // difference of 1 passes: 13 columns in 16 leave margins of 1 and 2.
    EXPECT_LE(std::abs(left - (size - 1 - right)), 1) << "not centred across";
    EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1) << "not centred down";
    // Legs broken into dots would make pieces of their own.
    EXPECT_EQ(Pieces(icon), 1);
    // Standing on three feet: the two legs and the lower thruster, apart on the bottom row and
    // still apart a fifth of the way up.
    EXPECT_EQ(Runs(icon, bottom).size(), 3u) << "on the bottom row";
    EXPECT_GE(Runs(icon, bottom - Height() / 5).size(), 3u) << "a fifth of the way up";
}

TEST_P(LargeIcon, ShowsTheCraftPixelForPixelEnlargedWhole) {
    const int size = GetParam();
    // The craft reaches every edge of its picture, so what is opaque is the craft's whole extent.
    ASSERT_EQ(Height() % craft.Height, 0) << Height();
    // SetUp has found at least one opaque row and the height is a multiple of the craft's, so
    // times is at least 1 and can be divided by below.
    const int times = Height() / craft.Height;
    EXPECT_EQ(Width(), craft.Width * times);
    EXPECT_GT((times + 1) * craft.Height, size) << "a larger whole factor fits";

    // Wrong pixels are counted and reported once, as a 256-pixel icon could otherwise fail 65536
    // times.
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* pixel = icon.At(x, y);
            // Outside the box no craft pixel exists to compare with, so the only demand is that
            // nothing is drawn.
            if (x < left || x > right || y < top || y > bottom) {
                wrong += pixel[3] != 0;
                continue;
            }
            // Each craft pixel covers a square of times by times: at 3 times, columns left to left
            // + 2 all map to craft column 0.
            const std::uint8_t index = craft.At((x - left) / times, (y - top) / times);
            if (index == assets::SeeThrough) {
                wrong += pixel[3] != 0;
            } else {
                const auto rgb = Shown(palette, index);
                wrong += !(pixel[3] == 255 && std::equal(rgb.begin(), rgb.end(), pixel));
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels that are not the craft's";
}

TEST_P(SmallIcon, FillsTheHeightInTheCraftsOwnColours) {
    const int size = GetParam();
    EXPECT_EQ(Height(), size);
    // Multiplying before dividing keeps the proportion in whole numbers: a craft 20 wide and 24
    // high at size 16 gives 320 / 24 = 13, and widths of 12 to 14 pass.
    EXPECT_LE(std::abs(Width() - craft.Width * size / craft.Height), 1) << Width();

    // Mixed from the craft's colours: within their range, and many of them, not a flat shape.
    std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
    // Finds the lowest and highest value of each channel over the craft's visible pixels. A
    // weighted mean of colours cannot leave that range, whereas a background colour mixed in
    // could.
    for (std::uint8_t index : craft.Pixels) {
        if (index == assets::SeeThrough) continue;
        const auto rgb = Shown(palette, index);
        for (int c = 0; c < 3; ++c)
            low[c] = std::min<int>(low[c], rgb[c]), high[c] = std::max<int>(high[c], rgb[c]);
    }
    std::vector<std::array<std::uint8_t, 3>> colours;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const std::uint8_t* pixel = icon.At(x, y);
            if (pixel[3] == 0) continue;
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(pixel[c] >= low[c] && pixel[c] <= high[c]) << "(" << x << ", " << y << ")";
            colours.push_back({pixel[0], pixel[1], pixel[2]});
        }
    // std::unique drops only equal neighbours, so the colours are sorted first; the distance to
    // the end it returns is the number of different colours.
    std::sort(colours.begin(), colours.end());
    EXPECT_GE(std::unique(colours.begin(), colours.end()) - colours.begin(), 16);
}

// Each size is also in exactly one of the two lists below, by the way its icon is drawn, so a new
// size belongs in two lists.
INSTANTIATE_TEST_SUITE_P(Desktop, EveryIcon, testing::Values(16, 24, 32, 48, 64, 128, 256));
INSTANTIATE_TEST_SUITE_P(Desktop, LargeIcon, testing::Values(48, 64, 128, 256));
INSTANTIATE_TEST_SUITE_P(Desktop, SmallIcon, testing::Values(16, 24, 32));

// The scalable icon, drawn at 48 units as the rectangles say, is the 48-pixel icon.
TEST(ScalableIcon, IsTheCraftsPixelsOnASquare) {
    const auto bytes = ReadAll(IconPath("ufo.svg"));
    const std::string svg(bytes.begin(), bytes.end());
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test of the prefix.
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    ASSERT_NE(svg.find("viewBox=\"0 0 48 48\""), std::string::npos);
    std::smatch moved;
    // The pattern takes only digits, so the shift has to be whole and not negative, keeping the
    // rectangles on the pixel grid.
    ASSERT_TRUE(std::regex_search(svg, moved, std::regex(R"rx(<g transform="translate\((\d+) (\d+)\)">)rx")));
    const int dx = std::stoi(moved[1]), dy = std::stoi(moved[2]);

    // Starts with zeros in colour as well as opacity. The final comparison covers all four bytes,
    // so the PNG's see-through pixels must be zero throughout too.
    Rgba drawn{48, 48, std::vector<std::uint8_t>(4 * 48 * 48, 0)};
    const std::regex rect(
        R"rx(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})"/>)rx");
    int rects = 0;
    // Rectangles written in another form are passed over, and their pixels then differ in the
    // final comparison.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it, ++rects) {
        const auto& m = *it;
        const int x = std::stoi(m[1]) + dx, y = std::stoi(m[2]) + dy, w = std::stoi(m[3]),
                  h = std::stoi(m[4]);
        // Checked before painting, as a rectangle over the edge would write into the next row or
        // past the buffer.
        ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= 48 && y + h <= 48) << m.str();
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) {
                std::uint8_t* pixel = &drawn.Pixels[4 * (row * 48 + column)];
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<std::uint8_t>(std::stoi(m[5 + c], nullptr, 16));
                pixel[3] = 255;
            }
    }
    EXPECT_GT(rects, 0);
    Rgba png;
    std::string error;
    ASSERT_TRUE(ReadPng(IconPath("ufo-48.png"), png, error)) << error;
    EXPECT_TRUE(drawn.Pixels == png.Pixels) << "the rectangles do not draw the 48-pixel icon";
}

// The Windows icon holds the shell's sizes, each the same picture as the PNG of its size: small
// ones as 32-bit bitmaps with a mask that matches their opacity, 256 as PNG.
TEST(WindowsIcon, HoldsTheShellsSizesAsTheIconsDrawThem) {
    const auto ico = ReadAll(IconPath("ufo.ico"));
    ASSERT_GE(ico.size(), 6u);
    ASSERT_EQ(Little(&ico[0], 2), 0u);
    ASSERT_EQ(Little(&ico[2], 2), 1u) << "not an icon";
    const int count = static_cast<int>(Little(&ico[4], 2));
    // The header of 6 bytes is followed by 16 bytes for each picture; all of these must be present
    // before the loop reads them.
    ASSERT_GE(ico.size(), 6u + 16u * count);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = &ico[6 + 16 * i];
        // One byte cannot hold 256, so the format writes it as 0.
        const int size = entry[0] == 0 ? 256 : entry[0];
        sizes.push_back(size);
        EXPECT_EQ(entry[1], entry[0]);
        EXPECT_EQ(Little(entry + 6, 2), 32u) << size;
        const std::uint32_t length = Little(entry + 8, 4), offset = Little(entry + 12, 4);
        // The offset is widened before adding, so that with a 64-bit size_t the sum cannot wrap
        // round and pass.
        ASSERT_LE(std::size_t{offset} + length, ico.size()) << size;
        const std::vector<std::uint8_t> body(ico.begin() + offset, ico.begin() + offset + length);

        Rgba expected, image;
        std::string error;
        ASSERT_TRUE(ReadPng(IconPath("ufo-" + std::to_string(size) + ".png"), expected, error)) << error;
        if (size == 256) {
            ASSERT_TRUE(DecodePng(body, image, error)) << error;
            EXPECT_TRUE(image.Pixels == expected.Pixels);
            continue;
        }
        ASSERT_GE(body.size(), 40u);
        ASSERT_EQ(Little(&body[0], 4), 40u);
        ASSERT_EQ(static_cast<int>(Little(&body[4], 4)), size);
        ASSERT_EQ(static_cast<int>(Little(&body[8], 4)), 2 * size) << "the height counts the mask too";
        ASSERT_EQ(Little(&body[14], 2), 32u);
        // A mask row has one bit per pixel and is filled up to 32 bits: sizes 16 and 32 take 4
        // bytes, 48 takes 8.
        const std::size_t maskStride = (static_cast<std::size_t>(size) + 31) / 32 * 4;
        // Header, colours and mask must fill the body exactly: 40 + 1024 + 64 = 1128 bytes for
        // size 16.
        ASSERT_EQ(body.size(), 40 + 4u * size * size + maskStride * size) << size;
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Rows from the bottom up, blue first.
                const std::uint8_t* pixel = &body[40 + 4 * ((size - 1 - y) * size + x)];
                const std::uint8_t* want = expected.At(x, y);
                wrong +=
                    pixel[2] != want[0] || pixel[1] != want[1] || pixel[0] != want[2] || pixel[3] != want[3];
                // The mask follows the colours and also runs from the bottom row up, each byte
                // holding 8 pixels.
                const std::uint8_t mask = body[40 + 4 * size * size + (size - 1 - y) * maskStride + x / 8];
                // The highest bit is the leftmost pixel, so x = 10 is bit 5 of byte 1. A set bit
                // means see-through, the reverse of opacity.
                wrong += ((mask >> (7 - x % 8)) & 1) != (want[3] == 0);
            }
        EXPECT_EQ(wrong, 0) << size;
    }
    // The order counts as well as the set: the pictures must be stored from small to large.
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

} // namespace
