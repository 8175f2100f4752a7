#include "backends/common/screen_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, TheWindowOpensAtTheLargestWholeScaleWhoseFramedWindowFitsTheUsableArea) {
    const struct {
        int Width, Height, FrameWidth, FrameHeight, Scale;
    } cases[] = {
        {1920, 1080, 0, 0, 2},   {1920, 1040, 10, 34, 2}, // a panel of 40 rows, a title bar: 2 still fits
        {1280, 960, 0, 0, 2},    {1280, 960, 0, 1, 1},    // the frame's one row more than the height
        {1290, 994, 10, 34, 2},  {1290, 993, 10, 34, 1},
        {1289, 994, 10, 34, 1}, // exactly, and a pixel short
        {1920, 1200, 10, 34, 2}, {2560, 1440, 10, 34, 2},
        {2560, 1600, 10, 34, 3}, {3840, 2160, 10, 34, 4},
        {1280, 1024, 10, 34, 1}, {800, 600, 10, 34, 1},
        {320, 200, 0, 0, 1},     {0, 0, 0, 0, 1}, // smaller than the screen: still 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpeningScale(c.Width, c.Height, c.FrameWidth, c.FrameHeight), c.Scale)
            << c.Width << " x " << c.Height << " with a frame of " << c.FrameWidth << " x " << c.FrameHeight;
}

TEST(ScreenFit, TheScreenTakesTheLargestWholeScaleThatFitsCentred) {
    const struct {
        int Width, Height;
        ScreenPlace Place;
    } cases[] = {
        {640, 480, {1, 0, 0, 640, 480}},         {1280, 960, {2, 0, 0, 1280, 960}},
        {1279, 960, {1, 319, 240, 640, 480}},    {1920, 1080, {2, 320, 60, 1280, 960}},
        {1921, 1081, {2, 320, 60, 1280, 960}}, // the odd pixel goes to the right and the bottom
        {3840, 2160, {4, 640, 120, 2560, 1920}}, {2000, 500, {1, 680, 10, 640, 480}},
        {600, 400, {1, -20, -40, 640, 480}}, // smaller than the screen: cut at the edges
    };
    for (const auto& c : cases) {
        const ScreenPlace place = FitScreen(c.Width, c.Height);
        EXPECT_EQ(place.Scale, c.Place.Scale) << c.Width << " x " << c.Height;
        EXPECT_EQ(place.Left, c.Place.Left) << c.Width << " x " << c.Height;
        EXPECT_EQ(place.Top, c.Place.Top) << c.Width << " x " << c.Height;
        EXPECT_EQ(place.Width, c.Place.Width) << c.Width << " x " << c.Height;
        EXPECT_EQ(place.Height, c.Place.Height) << c.Width << " x " << c.Height;
    }
}

} // namespace
