#include "backends/common/screen_fit.h"

#include "platform/graphics.h"

#include <algorithm>

int OpeningScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth * 9 / 10 / ScreenWidth, usableHeight * 9 / 10 / ScreenHeight));
}

ScreenPlace FitScreen(int outputWidth, int outputHeight) {
    const int scale = std::max(1, std::min(outputWidth / ScreenWidth, outputHeight / ScreenHeight));
    const int width = ScreenWidth * scale;
    const int height = ScreenHeight * scale;
    return ScreenPlace{scale, (outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}
