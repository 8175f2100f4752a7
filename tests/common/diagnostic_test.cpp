// The diagnostic line: what failed and why, one line whatever the why.
#include "backends/common/diagnostic.h"

#include "backends/headless/headless.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An empty or null reason drops the colon as well, and a reason of 600 characters is cut to 480
// with the line break kept after it.
TEST(DiagnosticTest, WhatFailedAndWhyMakeOneLine) {
    const std::string longWhy(600, 'x');
    const struct {
        const char* What;
        const char* Why;
        std::string Line;
    } cases[] = {
        {NoWindowText, "no display named (DISPLAY is not set)",
         "ufo: no window can be opened: no display named (DISPLAY is not set)\n"},
        {NoWindowText, "system error 1400", "ufo: no window can be opened: system error 1400\n"},
        {"cannot switch to full screen", "", "ufo: cannot switch to full screen\n"},
        {"cannot switch to full screen", nullptr, "ufo: cannot switch to full screen\n"},
        {NoWindowText, longWhy.c_str(), "ufo: no window can be opened: " + longWhy.substr(0, 480) + "\n"},
    };
    for (const auto& c : cases) {
        // A fresh start for each case, because the comparison below takes in the whole diagnostic
        // stream and not just its last line.
        HeadlessStart({});
        WriteDiagnostic(c.What, c.Why);
        EXPECT_EQ(HeadlessResult().Diagnostic, c.Line) << c.What;
    }
}

} // namespace
