/*
 * Sorts a touchdown into crash, landing or bounce by the fuel left and the speed.
 */
#include "game/touchdown.h"

#include "crash/debris.h"
#include "game/screen_layout.h"
#include "game/state.h"
#include "game/world.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/program.h"

namespace {

constexpr double CrashSpeed = 2;
constexpr double GentleSpeed = 1.5;
// The window's title while the last picture stays after the game.
constexpr Text LandedTitle = Cp437("Ufo - leszálltál (kilépés: Esc vagy Enter)");

} // namespace

void JudgeTouchdown() {
    // Only a falling craft is judged, so one that has just bounced is not caught again while it
    // still overlaps the ground.
    if (!(CraftY + Craft.Height > GroundUnder(CraftX) && CraftVY > 0)) return;

    if (Fuel <= 0 || CraftVX < -CrashSpeed || CraftVX > CrashSpeed || CraftVY > CrashSpeed) CrashSequence();
    // A fall at 1.8 is neither crash nor landing: it bounces back at -0.9.
    if (-GentleSpeed < CraftVX && CraftVX < GentleSpeed && CraftVY < GentleSpeed) ShowLanded();
    CraftVY = GroundBounce * CraftVY;
}

void ShowLanded() {
    // Drops keys left from the flight, which would otherwise close the congratulation at once.
    Key = 0;
    while (KeyAvailable())
        Key = NextKey();
    SetColor(TextColor);
    OutTextXY(CongratulationAt.X, CongratulationAt.Y, Congratulation);
    OutTextXY(ExitPromptAt.X, ExitPromptAt.Y, ExitPrompt);
    while (!KeyAvailable()) {
    }
    EndProgramKeepingPicture(0, LandedTitle.CStr());
}
