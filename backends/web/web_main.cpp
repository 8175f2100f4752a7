// The page's program: a link holding a shared game replays it; any other start is a game that is
// kept in memory, so that the page can offer to share it when it ends.
#include "backends/common/cp437_text.h"
#include "backends/web/web_day.h"
#include "game/entry.h"
#include "platform/recording.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

EM_JS(int, WebSharedGame, (std::uint8_t * bytes, int capacity),
      { return Module.ufoPage.sharedGame(bytes, capacity); });
EM_JS(void, WebSharedGameStarts, (const char* title),
      { Module.ufoPage.sharedGameStarts(UTF8ToString(title)); });
EM_JS(void, WebSharedGameRefused, (const char* why),
      { Module.ufoPage.sharedGameRefused(UTF8ToString(why)); });
EM_JS(void, WebGameKept, (const std::uint8_t* bytes, int count),
      { Module.ufoPage.gameKept(HEAPU8.slice(bytes, bytes + count)); });

namespace {

// A link holds a few hundred bytes of a game; far more is no link of ours.
constexpr int LinkBytes = 1 << 20;

bool KeepForSharing(const std::vector<std::uint8_t>& bytes) {
    WebGameKept(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

} // namespace

int main() {
    std::vector<std::uint8_t> bytes(LinkBytes);
    const int count = WebSharedGame(bytes.data(), LinkBytes);
    bool replaying = false;
    if (count != 0) {
        Recording recording;
        const RecordingProblem problem =
            count < 0 ? (count == -1 ? RecordingProblem::TooLarge : RecordingProblem::NotARecording)
                      : DecodeRecording(bytes.data(), static_cast<std::size_t>(count), recording);
        if (problem == RecordingProblem::None) {
            StartReplay(recording, false);
            replaying = true;
        } else {
            WebSharedGameRefused(RecordingProblemText(problem));
        }
    }
    if (replaying) {
        // The page's title is the window's: it says that this is a replay.
        WebSharedGameStarts(Utf8Text(GameTitle()).CStr());
    } else {
        // A link's day: the landscape of that date rather than the clock's.
        ChoosePageDay();
        StartRecording(KeepForSharing);
    }
    RunGame();
}
