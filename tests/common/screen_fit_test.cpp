#include "backends/common/screen_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, TheWindowOpensAtTheLargestWholeScaleThatLeavesATenthOfTheDesktop) {
    const struct {
        int Width, Height, Scale;
    } cases[] = {
        {1920, 1080, 2}, // 1728 x 972 usable: 2 fits, 3 would need 1440 rows
        {1920, 1200, 2}, {2560, 1440, 2}, {2560, 1600, 3},
        {3840, 2160, 4}, {1280, 1024, 1},                // 1152 x 921: 2 would need 960 rows
        {1423, 1067, 2},                                 // 1280 x 960 exactly, after the margin
        {1422, 1067, 1}, {800, 600, 1},   {320, 200, 1}, // smaller than the screen: still 1
        {0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpeningScale(c.Width, c.Height), c.Scale) << c.Width << " x " << c.Height;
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
