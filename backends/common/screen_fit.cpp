/*
 * Picks whole-number scales by integer division; the tighter dimension decides.
 */
#include "backends/common/screen_fit.h"

#include "platform/graphics.h"

#include <algorithm>

int OpeningScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight) {
    return std::max(
        1, std::min((usableWidth - frameWidth) / ScreenWidth, (usableHeight - frameHeight) / ScreenHeight));
}

ScreenPlace FitScreen(int outputWidth, int outputHeight) {
    const int scale = std::max(1, std::min(outputWidth / ScreenWidth, outputHeight / ScreenHeight));
    const int width = ScreenWidth * scale;
    const int height = ScreenHeight * scale;
    // At 1920 x 1080 the scale is min(3, 2) = 2, with margins 320 and 60; 600 x 400 gives -20 and
    // -40.
    return ScreenPlace{scale, (outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}
