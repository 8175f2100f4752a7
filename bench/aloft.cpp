/*
 * Keeps a flight in the air by rule: it refuels, lifts the craft back when low, then pushes one
 * key per call, against the fall first and the sideways drift second.
 */
#include "aloft.h"

#include "game/state.h"
#include "platform/keyboard.h"

namespace {

constexpr double LowestY = 250; // well above the highest ground the craft could reach
constexpr double PutBackY = 100;
constexpr double SinkingSpeed = 0.3;
constexpr double DriftSpeed = 1;
constexpr std::int16_t RefillBelow = 20;
constexpr std::int16_t FullTank = 200;

} // namespace

void KeepAloft() {
    // Kept between calls, so that a craft with little speed gets left and right in turn.
    static bool leftTurn = false;
    if (Fuel < RefillBelow) Fuel = FullTank;
    if (CraftY > LowestY) {
        CraftY = PutBackY;
        CraftVY = 0;
    }
    std::uint8_t scan = 0;
    if (CraftVY > SinkingSpeed)
        scan = ScanUp;
    else if (CraftVX > DriftSpeed)
        scan = ScanLeft;
    else if (CraftVX < -DriftSpeed)
        scan = ScanRight;
    else
        scan = (leftTurn = !leftTurn) ? ScanLeft : ScanRight;
    PushKeyPress(KeyPress{0, scan});
}
