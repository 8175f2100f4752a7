#include "backends/web/web_held.h"

namespace {

KeyPress PressOf(unsigned key) {
    switch (key) {
    case WebHeldUp:
        return KeyPress{0, ScanUp};
    case WebHeldLeft:
        return KeyPress{0, ScanLeft};
    case WebHeldRight:
        return KeyPress{0, ScanRight};
    default:
        return KeyPress{0, ScanDown};
    }
}

} // namespace

void WebHeldUpdate(WebHeldState& state, unsigned held, double nowMs, bool (*push)(KeyPress)) {
    WebHeldRepeat(state, nowMs, push);
    const unsigned entered = held & ~state.Held;
    for (unsigned key = WebHeldUp; key <= WebHeldDown; key <<= 1)
        if ((entered & key) != 0) {
            push(PressOf(key));
            state.Repeating = key;
            state.NextRepeatMs = nowMs + WebRepeatDelayMs;
        }
    if ((held & state.Repeating) == 0) state.Repeating = 0;
    state.Held = held;
}

void WebHeldRepeat(WebHeldState& state, double nowMs, bool (*push)(KeyPress)) {
    if (state.Repeating == 0) return;
    for (int given = 0; nowMs >= state.NextRepeatMs; ++given) {
        if (given > TypeAheadCapacity) {
            state.NextRepeatMs = nowMs + WebRepeatIntervalMs;
            return;
        }
        push(PressOf(state.Repeating));
        state.NextRepeatMs += WebRepeatIntervalMs;
    }
}

double WebHeldMsUntilRepeat(const WebHeldState& state, double nowMs) {
    if (state.Repeating == 0) return -1;
    return nowMs >= state.NextRepeatMs ? 0 : state.NextRepeatMs - nowMs;
}
