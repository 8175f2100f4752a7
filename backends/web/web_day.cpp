/*
 * Takes the page's date text through a script call, parses it, and either starts that day's game
 * and returns the text with the title, or returns it with a reason.
 */
#include "backends/web/web_day.h"

#include "backends/common/cp437_text.h"
#include "game/state.h"
#include "platform/day_game.h"
#include "platform/recording.h"

#include <emscripten.h>

// The page's side, in backends/web/day.js.
EM_JS(int, WebAskedDay, (char* out, int capacity), { return Module.ufoDay.asked(out, capacity); });
EM_JS(void, WebDayStarts, (const char* date, const char* title),
      { Module.ufoDay.starts(UTF8ToString(date), UTF8ToString(title)); });
EM_JS(void, WebDayRefused, (const char* date, const char* why),
      { Module.ufoDay.refused(UTF8ToString(date), UTF8ToString(why)); });

namespace {

// Each phrase lacks its "not", so it only reads right after one; None would fall to the default,
// but the caller returns reasons only for real problems.
const char* Why(DateProblem problem) {
    switch (problem) {
    case DateProblem::NoSuchDay:
        return "in the calendar";
    case DateProblem::OutOfRange:
        return "among 2000-01-01 to 2099-12-31";
    default:
        return "written as YYYY-MM-DD";
    }
}

} // namespace

void ChoosePageDay() {
    char asked[DateChars + 8] = {};
    if (WebAskedDay(asked, sizeof asked) == 0) return;
    CivilDate day{};
    const DateProblem problem = ReadDate(asked, day);
    if (problem != DateProblem::None) {
        WebDayRefused(asked, Why(problem));
        return;
    }
    PlayDay(day);
    // The converted title is a temporary that lives until this call ends, long enough because
    // UTF8ToString copies it into a script string.
    WebDayStarts(asked, Utf8Text(GameTitle()).CStr());
}

// What the gauge says: a landing's result is the fuel left.
extern "C" EMSCRIPTEN_KEEPALIVE int WebFuelLeft() {
    return Fuel;
}
