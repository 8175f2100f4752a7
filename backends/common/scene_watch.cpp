/*
 * Infers the scene from a running count of text writes, and lists the screen's texts in order.
 * Both scene functions share one SceneWatch: each pause stores the count that the next pause or
 * key wait compares against.
 */
#include "backends/common/scene_watch.h"

#include "backends/common/cp437_text.h"
#include "platform/graphics.h"

void SceneAtPause(SceneWatch& watch, std::uint32_t writes) {
    // Landed is final here. The first pause gives Flight even with nothing written; after that an
    // unchanged count, say 7 then 7, gives Crashed.
    if (watch.Scene != GameScene::Landed)
        watch.Scene = writes != watch.WritesAtPause || !watch.Paused ? GameScene::Flight : GameScene::Crashed;
    watch.Paused = true;
    watch.WritesAtPause = writes;
}

void SceneAtKeyWait(SceneWatch& watch, std::uint32_t writes) {
    if (!watch.Paused)
        watch.Scene = GameScene::Prompt;
    else if (watch.Scene == GameScene::Flight && writes != watch.WritesAtPause)
        watch.Scene = GameScene::Landed;
}

std::size_t ScreenTextLines(char* out, std::size_t capacity) {
    int order[ScreenTextsState::Most];
    const int count = ScreenTexts.Count;
    for (int i = 0; i < count; ++i) {
        order[i] = i;
        // Few lines: a plain insertion into reading order.
        for (int j = i; j > 0; --j) {
            const ScreenText& a = ScreenTexts.Lines[order[j - 1]];
            const ScreenText& b = ScreenTexts.Lines[order[j]];
            if (a.Y < b.Y || (a.Y == b.Y && a.X <= b.X)) break;
            const int swap = order[j];
            order[j] = order[j - 1];
            order[j - 1] = swap;
        }
    }
    std::size_t length = 0;
    // Written before any check, so capacity must be at least 1.
    out[0] = '\0';
    for (int i = 0; i < count && length + 1 < capacity; ++i) {
        if (i > 0) {
            out[length++] = '\n';
            out[length] = '\0';
        }
        length += Cp437ToUtf8(ScreenTexts.Lines[order[i]].Chars.CStr(), out + length, capacity - length);
    }
    return length;
}
