// The desktop icons as the build drew them: the craft's own pixels, enlarged whole, centred, on a
// see-through background.
#include "asset_source.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels; // red, green, blue, opacity; rows top first
    const std::uint8_t* At(int x, int y) const {
        return &Pixels[4 * (static_cast<std::size_t>(y) * Width + x)];
    }
};

std::uint32_t Big32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

// Reads an 8-bit RGBA PNG without interlacing, checking every chunk's CRC.
bool ReadPng(const std::string& path, Rgba& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        error = "not a PNG";
        return false;
    }
    std::vector<std::uint8_t> packed;
    bool ended = false;
    for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
        const std::uint32_t length = Big32(&file[at]);
        if (at + 12 + length > file.size()) break;
        const std::string kind(file.begin() + at + 4, file.begin() + at + 8);
        const std::uint8_t* body = &file[at + 8];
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
    const std::size_t stride = 1 + 4 * static_cast<std::size_t>(image.Width);
    std::vector<std::uint8_t> raw(stride * image.Height + 1);
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != stride * image.Height) {
        error = "the pixels do not unpack to the picture's size";
        return false;
    }
    for (int y = 0; y < image.Height; ++y) {
        if (raw[y * stride] != 0) {
            error = "row " + std::to_string(y) + " is filtered";
            return false;
        }
        image.Pixels.insert(image.Pixels.end(), raw.begin() + y * stride + 1, raw.begin() + (y + 1) * stride);
    }
    return true;
}

std::array<std::uint8_t, 3> Shown(const assets::Palette& palette, std::uint8_t index) {
    std::array<std::uint8_t, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        const int v = palette[3 * index + i];
        rgb[i] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
    }
    return rgb;
}

class Icons : public testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        std::vector<assets::Picture> pictures;
        ASSERT_TRUE(assets::ReadPalette(UFO_ASSETS_DIR, palette, error)) << error;
        ASSERT_TRUE(assets::ReadPictures(UFO_ASSETS_DIR, pictures, error)) << error;
        craft = pictures.front();
        ASSERT_EQ(craft.FileName, "ufo.bmp");
    }
    static assets::Palette palette;
    static assets::Picture craft;
};
assets::Palette Icons::palette{};
assets::Picture Icons::craft;

TEST_P(Icons, ShowTheCraftPixelForPixelCentredOnASeeThroughBackground) {
    const int size = GetParam();
    Rgba icon;
    std::string error;
    ASSERT_TRUE(ReadPng(std::string(UFO_ICON_DIR) + "/ufo-" + std::to_string(size) + ".png", icon, error))
        << error;
    ASSERT_EQ(icon.Width, size);
    ASSERT_EQ(icon.Height, size);

    // Crisp: every pixel is either fully see-through or fully opaque.
    int left = size, right = -1, top = size, bottom = -1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t opacity = icon.At(x, y)[3];
            ASSERT_TRUE(opacity == 0 || opacity == 255) << "(" << x << ", " << y << ") opacity " << +opacity;
            if (opacity == 255)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
        }
    const int width = right - left + 1, height = bottom - top + 1;
    // The craft reaches every edge of its picture, so what is opaque is the craft's whole extent.
    // Shown as large as a whole factor allows, and halved where it does not fit at all.
    if (size >= craft.Height) {
        ASSERT_EQ(height % craft.Height, 0) << height;
        const int times = height / craft.Height;
        EXPECT_EQ(width, craft.Width * times);
        EXPECT_GT((times + 1) * craft.Height, size) << "a larger whole factor fits";
    } else {
        EXPECT_EQ(width, craft.Width / 2);
        EXPECT_EQ(height, craft.Height / 2);
    }
    EXPECT_LE(std::abs(left - (size - 1 - right)), 1) << "not centred across";
    EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1) << "not centred down";

    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* pixel = icon.At(x, y);
            const bool inside = x >= left && x <= right && y >= top && y <= bottom;
            if (!inside) {
                wrong += pixel[3] != 0;
                continue;
            }
            // The craft's pixel (or, halved, one of the four it stands for) in the game's colours.
            bool matches = false;
            const int span = size >= craft.Height ? 1 : 2;
            const int times = size >= craft.Height ? height / craft.Height : 1;
            for (int dy = 0; dy < span; ++dy)
                for (int dx = 0; dx < span; ++dx) {
                    const std::uint8_t index =
                        craft.At((x - left) * span / times + dx, (y - top) * span / times + dy);
                    if (index == assets::SeeThrough) {
                        matches |= pixel[3] == 0;
                    } else {
                        const auto rgb = Shown(palette, index);
                        matches |= pixel[3] == 255 && std::equal(rgb.begin(), rgb.end(), pixel);
                    }
                }
            wrong += !matches;
        }
    EXPECT_EQ(wrong, 0) << "pixels that are not the craft's";
}

INSTANTIATE_TEST_SUITE_P(DesktopSizes, Icons, testing::Values(32, 64, 128, 256));

} // namespace
