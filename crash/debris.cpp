/*
 * Runs the crash: the craft is taken off, the pieces get pictures, places and random speeds, and
 * frames follow until Esc. Each frame goes over all the pieces in separate passes, restoring,
 * saving, then moving and drawing; done piece by piece, overlapping pieces would save each other's
 * pixels as background.
 */
#include "crash/debris.h"

#include "game/state.h"
#include "game/world.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/timing.h"

Debris Pieces[PieceCount + 1];
std::uint8_t DebrisKey;

namespace {

constexpr int FramePauseMs = 10;
constexpr std::int32_t SpeedXChoices = 161; // -8.0 to 8.0 in tenths
constexpr std::int32_t SpeedYChoices = 100; // -10.0 to -0.1 in tenths
constexpr double SpeedXMiddle = 80;
constexpr double SpeedYTop = 100;
constexpr double Tenths = 10;

constexpr Text PieceStem = Cp437("crash");
constexpr Text PictureSuffix = Cp437(".bmp");

// Cuts toward zero, so -0.5 and 0.5 both give 0. Saving, restoring and drawing all round this way,
// so that equal positions mean equal pixels.
std::int16_t Trunc(double value) {
    return static_cast<std::int16_t>(value);
}

} // namespace

void ResetCrashState() {
    for (Debris& piece : Pieces)
        piece = Debris{};
    // An Esc left from an earlier crash would end the next one after its first frame.
    DebrisKey = 0;
}

void MovePiece(Debris& piece) {
    Sprite& picture = piece.Picture;
    piece.Y += piece.VY;
    piece.X += piece.VX;
    // Like the craft, a piece stops two columns short of the right edge.
    KeepInsideWalls(piece.X, piece.Y, piece.VX, piece.VY, picture.Width);
    piece.VY += Gravity;

    const std::int16_t x = Trunc(piece.X);
    const std::int16_t y = Trunc(piece.Y);
    for (int r = 0; r < picture.Height; ++r)
        for (int c = 0; c < picture.Width; ++c)
            if (picture.Image[c][r] != picture.TransparentColor)
                PutPixel(static_cast<std::int16_t>(x + c), static_cast<std::int16_t>(y + r),
                         picture.Image[c][r]);

    // A piece already rising is left alone, or its speed would be scaled again in every frame it
    // still overlaps the ground.
    if (piece.Y + picture.Height > GroundUnder(piece.X) && piece.VY > 0) piece.VY = GroundBounce * piece.VY;
}

void SetUpDebris() {
    // Comes before any piece saves its background, or the craft would be saved with it and
    // reappear.
    RestoreBackground(Trunc(CraftX), Trunc(CraftY), Craft);

    for (int p = 1; p <= PieceCount; ++p) {
        Debris& piece = Pieces[p];
        LoadBitmap(PieceStem + IntToText(static_cast<std::int16_t>(p)) + PictureSuffix, piece.Picture);
        piece.Picture.Transparent = true;
        piece.Picture.TransparentColor = SeeThroughColor;
        piece.X = CraftX + DebrisOffsets[p].DX;
        piece.Y = CraftY + DebrisOffsets[p].DY;
        // VX is drawn before VY, piece by piece; another order would give other speeds for the
        // same seed. A draw of 95 gives (95 - 80) / 10 = 1.5.
        const std::int32_t a = Random(SpeedXChoices);
        piece.VX = (a - SpeedXMiddle) / Tenths;
        const std::int32_t b = Random(SpeedYChoices);
        piece.VY = (b - SpeedYTop) / Tenths;
        // The first frame begins by restoring, so each piece needs a saved background although
        // none is drawn yet.
        SaveBackground(Trunc(piece.X), Trunc(piece.Y), piece.Picture);
    }
}

void RunDebrisFrame() {
    for (int p = 1; p <= PieceCount; ++p)
        RestoreBackground(Trunc(Pieces[p].X), Trunc(Pieces[p].Y), Pieces[p].Picture);
    // Saved where the move will take each piece, before any wall acts.
    for (int p = 1; p <= PieceCount; ++p)
        SaveBackground(Trunc(Pieces[p].X + Pieces[p].VX), Trunc(Pieces[p].Y + Pieces[p].VY),
                       Pieces[p].Picture);
    for (int p = 1; p <= PieceCount; ++p)
        MovePiece(Pieces[p]);
    PauseMs(FramePauseMs);
    // One code per frame: an extended key's second code waits for the next one.
    if (KeyAvailable()) DebrisKey = NextKey();
}

void CrashSequence() {
    SetUpDebris();
    for (;;) {
        RunDebrisFrame();
        if (DebrisKey == KeyEscape) EndProgram(0);
    }
}
