/*
 * Builds the scripted games and reads and writes the text lines of their list. To aims a pilot,
 * Flown puts it into a seeded, recorded scenario, and Fly then runs at the scenario's pauses,
 * reads the craft's globals and pushes at most one key. The keys thus answer the flight as it
 * goes, so a change in how the craft moves changes the recordings too. ShelfLine and ReadShelfList
 * must agree on the order of the fields.
 */
#include "tests/replays/shelf_games.h"

#include "backends/backend.h"
#include "crash/debris.h"
#include "game/state.h"
#include "game/world.h"
#include "platform/keyboard.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr KeyPress Up = ExtendedKey(ScanUp);
constexpr KeyPress Left = ExtendedKey(ScanLeft);
constexpr KeyPress Right = ExtendedKey(ScanRight);
constexpr KeyPress Enter{KeyEnter, 28};
constexpr int CraftHeight = 48;
// A key waiting for the game's first wait after the flight, whenever that comes.
constexpr int AfterTheFlight = 1'000'000;

bool Crashed() {
    return Pieces[1].Picture.Width > 0;
}

// Flies to TargetX at the height Cruise, then comes down: braking towards the ground at no more
// than Descent pixels a frame, or, when Hard, at Descent all the way down. After a bounce it comes
// down as AfterBounce says, braking.
struct Pilot {
    double TargetX = 0;
    double Cruise = 150;
    double Descent = 0.8;
    double AfterBounce = 0.8;
    bool Hard = false;
    int EscAfterCrash = -1;   // debris frames before Esc; -1 none
    int CloseAfterCrash = -1; // debris frames before the window is closed; -1 none
    int EscAtFrame = -1;
    bool ClimbForEver = false; // thrust upwards in every frame while there is fuel
    bool HandsOff = false;     // no key in flight
    double LastVY = 0;
    int CrashFrames = 0;

    void Fly(int pauses) {
        if (Crashed()) {
            // Counted before the comparisons, so the first pause with debris is 1 and the default
            // -1 never matches.
            ++CrashFrames;
            if (CrashFrames == EscAfterCrash) PushKeyPress(EscKey);
            if (CrashFrames == CloseAfterCrash) BackendExit(0);
            return;
        }
        if (pauses == EscAtFrame) {
            PushKeyPress(EscKey);
            return;
        }
        // The touchdown sends the craft back up: from now on it comes down gently.
        if (LastVY > 0 && CraftVY < 0 && CraftY + CraftHeight >= GroundUnder(CraftX) - 2) {
            // In bounce_then_landing this turns a steady 1.8 into braking from at most 0.8. The
            // ground test above keeps a turn upwards in mid-air from counting as a touchdown.
            Descent = AfterBounce;
            Hard = false;
        }
        // Stored after the bounce test, which needs the speed of the pause before.
        LastVY = CraftVY;
        if (HandsOff) return;
        if (ClimbForEver) {
            if (Fuel > 0) PushKeyPress(Up);
            return;
        }
        const double dx = TargetX - CraftX;
        // Never slower than one side thrust, so that the last pixels are flown too.
        double wantVX = std::clamp(dx / 60, -1.2, 1.2);
        // At dx = 30 the wish is 0.5, but at dx = 3 it would be 0.05, inside the 0.06 tolerance
        // below, and no side key would be pressed.
        if (std::fabs(dx) > 1.5 && std::fabs(wantVX) < 0.1) wantVX = dx > 0 ? 0.1 : -0.1;
        double wantVY = 0;
        if (std::fabs(dx) > 1.5) {
            // Y grows downwards: at CraftY 130 and Cruise 150 the wish is 0.5, a slow descent.
            wantVY = std::clamp((Cruise - CraftY) / 40, -1.0, 1.0);
        } else {
            const double height = GroundUnder(CraftX) - CraftHeight - CraftY;
            // With Descent 0.8, a gap of 30 pixels gives 0.8, 15 gives 0.5, and below 9 it stays
            // at 0.3. Descent must be at least 0.3, since clamp needs its lower bound not above
            // its upper one.
            wantVY = Hard ? Descent : std::clamp(height / 30, 0.3, Descent);
        }
        // Braking the fall comes before steering, as only one key is pushed in a pause. A craft
        // slower than wanted gets no key for it.
        if (CraftVY > wantVY + 0.05)
            PushKeyPress(Up);
        else if (CraftVX < wantVX - 0.06)
            PushKeyPress(Right);
        else if (CraftVX > wantVX + 0.06)
            PushKeyPress(Left);
    }
};

Scenario Flown(std::uint64_t seed, Pilot pilot, std::vector<ScriptedKey> after = {}) {
    Scenario scenario = SeededScenario(seed);
    scenario.Keys = {{0, CharKey(' ')}};
    scenario.Keys.insert(scenario.Keys.end(), after.begin(), after.end());
    // Copies of the scenario share this pilot, so its LastVY, CrashFrames and changed Descent
    // carry over from one play to the next. Call ShelfGames again for fresh pilots.
    auto shared = std::make_shared<Pilot>(pilot);
    scenario.OnPause = [shared](int pauses) { shared->Fly(pauses); };
    scenario.Record = true;
    scenario.MaxPauses = 20000;
    return scenario;
}

Pilot To(double x, double descent, bool hard = false) {
    Pilot pilot;
    pilot.Hard = hard;
    pilot.TargetX = x;
    pilot.Descent = descent;
    // A bounce then changes only Hard, unless the caller sets AfterBounce afterwards.
    pilot.AfterBounce = descent;
    return pilot;
}

} // namespace

std::vector<ShelfGame> ShelfGames() {
    // A name must hold no spaces: it is the recording's file name and the first field of a list
    // line, which ReadShelfList splits at blanks.
    std::vector<ShelfGame> games;
    {
        // Pads begin every 80 columns, so 242 is two pixels into the pad with index 3.
        Pilot pilot = To(80 * 3 + 2, 0.8);
        games.push_back({"landing_pad_3", "lands gently on the fourth pad; Enter closes",
                         Flown(29001, pilot, {{AfterTheFlight, Enter}})});
    }
    {
        Pilot pilot = To(80 * 6 + 2, 0.8);
        Scenario play = Flown(29002, pilot);
        play.CloseWhenKeysRunOut = true;
        games.push_back(
            {"landing_pad_6_closed", "lands on the seventh pad; the window is closed on the picture", play});
    }
    {
        Pilot pilot = To(80 * 2 + 2, 1.8, true);
        pilot.AfterBounce = 0.8;
        games.push_back({"bounce_then_landing",
                         "touches down too fast for a landing, bounces, then lands; Esc closes",
                         Flown(29003, pilot, {{AfterTheFlight, EscKey}})});
    }
    {
        Pilot pilot = To(2, 3.5, true);
        pilot.EscAfterCrash = 150;
        games.push_back(
            {"crash_left", "comes down hard at the left edge; Esc among the pieces", Flown(29004, pilot)});
    }
    {
        Pilot pilot = To(600, 3.5, true);
        pilot.CloseAfterCrash = 200;
        games.push_back({"crash_right",
                         "comes down hard at the right edge; the window is closed among the pieces",
                         Flown(29005, pilot)});
    }
    {
        Pilot pilot;
        pilot.ClimbForEver = true;
        pilot.EscAfterCrash = 120;
        games.push_back({"fuel_run_out",
                         "burns all the fuel against the top edge, falls with an empty tank and crashes",
                         Flown(29006, pilot)});
    }
    {
        Pilot pilot = To(80 * 4 + 2, 0.8);
        // Even at CraftY 0 the wish is still -1, so the pilot keeps pushing up while it is away
        // from its target column.
        pilot.Cruise = -40; // above the screen: the top edge sends it back
        pilot.EscAtFrame = 260;
        games.push_back(
            {"top_edge", "climbs into the top edge and bounces off it; Esc in flight", Flown(29007, pilot)});
    }
    {
        Pilot pilot = To(80 * 5 + 2, 0.8);
        pilot.EscAtFrame = 140;
        games.push_back({"esc_in_flight", "steers for a while, then Esc in flight", Flown(29008, pilot)});
    }
    {
        Pilot pilot;
        pilot.HandsOff = true;
        pilot.EscAfterCrash = 60;
        games.push_back(
            {"esc_among_pieces", "no key at all: falls, crashes, Esc among the pieces", Flown(29009, pilot)});
    }
    return games;
}

std::string ShelfLine(const std::string& name, int exitCode, std::uint64_t hash, const std::string& story) {
    char line[400];
    // Name, story and the rest must fit in 399 characters; a longer line is cut and loses its
    // newline.
    std::snprintf(line, sizeof line, "%s %d %016" PRIx64 " %s\n", name.c_str(), exitCode, hash,
                  story.c_str());
    return line;
}

std::vector<ShelfEntry> ReadShelfList(const std::filesystem::path& file) {
    std::vector<ShelfEntry> entries;
    // A file that cannot be opened gives an empty list, not an error.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ShelfEntry entry;
        std::string hash;
        fields >> entry.Name >> entry.ExitCode >> hash;
        // Read as text first because the digits are hexadecimal. A line without a valid hash makes
        // stoull throw. The story after it is ignored.
        entry.Hash = std::stoull(hash, nullptr, 16);
        entries.push_back(entry);
    }
    return entries;
}
