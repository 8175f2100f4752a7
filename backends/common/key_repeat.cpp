/*
 * Works out repeats from one stored due time, so they come out only when a caller asks with the
 * current clock. UpdateHeldKeys settles overdue repeats, presses what is newly held and restarts
 * the rhythm; RepeatHeldKeys serves the time between changes.
 */
#include "backends/common/key_repeat.h"

#include "backends/common/clock.h"

void StartRepeat(KeyRepeat& repeat, unsigned key, std::uint32_t nowMs) {
    repeat.Key = key;
    repeat.NextMs = nowMs + RepeatDelayMs;
}

void StopRepeat(KeyRepeat& repeat) {
    repeat.Key = 0;
}

int TakeDueRepeats(KeyRepeat& repeat, std::uint32_t nowMs, int most) {
    if (repeat.Key == 0) return 0;
    int given = 0;
    // Started at 1000, the first repeat is due at 1500; asked at 1600, this counts 1500 and 1592
    // and leaves 1684 as the next.
    for (; Reached(nowMs, repeat.NextMs); ++given) {
        if (given > most) {
            repeat.NextMs = nowMs + RepeatIntervalMs;
            return given;
        }
        repeat.NextMs += RepeatIntervalMs;
    }
    return given;
}

int MsUntilRepeat(const KeyRepeat& repeat, std::uint32_t nowMs) {
    if (repeat.Key == 0) return -1;
    if (Reached(nowMs, repeat.NextMs)) return 0;
    return static_cast<int>(repeat.NextMs - nowMs);
}

namespace {

KeyPress PressOf(unsigned key) {
    switch (key) {
    case HeldUp:
        return KeyPress{0, ScanUp};
    case HeldLeft:
        return KeyPress{0, ScanLeft};
    case HeldRight:
        return KeyPress{0, ScanRight};
    default:
        return KeyPress{0, ScanDown};
    }
}

} // namespace

void UpdateHeldKeys(HeldKeys& keys, unsigned held, std::uint32_t nowMs, bool (*push)(KeyPress)) {
    RepeatHeldKeys(keys, nowMs, push);
    const unsigned entered = held & ~keys.Held;
    // Keys newly held together go in bit order, so with Up and Right it is Right that repeats.
    for (unsigned key = HeldUp; key <= HeldDown; key <<= 1)
        if ((entered & key) != 0) {
            push(PressOf(key));
            StartRepeat(keys.Repeat, key, nowMs);
        }
    if ((held & keys.Repeat.Key) == 0) StopRepeat(keys.Repeat);
    keys.Held = held;
}

void RepeatHeldKeys(HeldKeys& keys, std::uint32_t nowMs, bool (*push)(KeyPress)) {
    // With no repeating key this is Down, but the count is then 0 and nothing is pushed.
    const KeyPress press = PressOf(keys.Repeat.Key);
    for (int due = TakeDueRepeats(keys.Repeat, nowMs, TypeAheadCapacity); due > 0; --due)
        push(press);
}
