/*
 * Compares the new held bits with the stored ones and pushes a press for each bit that appeared.
 * The rhythm lives in state.Repeat, which an update starts or stops and WebHeldRepeat drains.
 */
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

void WebHeldUpdate(WebHeldState& state, unsigned held, std::uint32_t nowMs, bool (*push)(KeyPress)) {
    // The repeats due before the change come first, so that presses keep their order.
    WebHeldRepeat(state, nowMs, push);
    const unsigned entered = held & ~state.Held;
    // Goes from the lowest bit to the highest: Up and Down newly held together push Up first and
    // leave Down repeating.
    for (unsigned key = WebHeldUp; key <= WebHeldDown; key <<= 1)
        if ((entered & key) != 0) {
            push(PressOf(key));
            StartRepeat(state.Repeat, key, nowMs);
        }
    if ((held & state.Repeat.Key) == 0) StopRepeat(state.Repeat);
    state.Held = held;
}

void WebHeldRepeat(WebHeldState& state, std::uint32_t nowMs, bool (*push)(KeyPress)) {
    const KeyPress press = PressOf(state.Repeat.Key);
    for (int due = TakeDueRepeats(state.Repeat, nowMs, TypeAheadCapacity); due > 0; --due)
        push(press);
}
