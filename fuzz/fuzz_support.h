// What the loader targets and the size sweep share: a sprite record between two stretches that
// nothing may write, the checks on those stretches, one load of a picture from memory, and the
// graphics start the palette needs.
#pragma once

#include "backends/files/files_memory.h"
#include "backends/headless/headless.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "sprite/sprite.h"
#include "tests/game_start.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

constexpr std::uint8_t Guard = 0xA5;
// The exit code of a load that ended normally.
constexpr int Loaded = -1;

struct GuardedSprite {
    std::uint8_t Before[256];
    Sprite Picture;
    std::uint8_t After[256];
};

inline bool Untouched(const void* bytes, std::size_t count, std::uint8_t guard = Guard) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        if (at[i] != guard) return false;
    return true;
}

inline bool StretchesUntouched(const GuardedSprite& record, std::uint8_t guard = Guard) {
    return Untouched(record.Before, sizeof record.Before, guard) &&
           Untouched(record.After, sizeof record.After, guard);
}

// Only the picture, its width and its height belong to the loader. Compared as bytes: the guard
// is no valid bool.
inline bool OnlyPictureAndSizeWritten(const Sprite& sprite, std::uint8_t guard = Guard) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&sprite);
    return Untouched(raw + offsetof(Sprite, Background),
                     offsetof(Sprite, Width) - offsetof(Sprite, Background), guard) &&
           Untouched(raw + offsetof(Sprite, Transparent), sizeof(Sprite) - offsetof(Sprite, Transparent),
                     guard);
}

// A fresh run over an empty store, with the file layer's counts at zero: one input's runs never
// add up with the next one's.
inline void FreshRun() {
    HeadlessStart({});
    MemoryStoreClear();
    FileCalls = {};
}

// Loads the bytes as the only file of a fresh run into the sprite; the run's exit code, or Loaded.
inline int LoadBitmapFrom(const char* name, const std::uint8_t* bytes, std::int32_t size, Sprite& into) {
    FreshRun();
    MemoryStoreAdd(name, bytes, size);
    try {
        LoadBitmap(MakeText(name), into);
    } catch (const ProgramEnded& ended) {
        return ended.ExitCode;
    }
    return Loaded;
}

inline bool StartGraphicsOnce() {
    HeadlessStart({});
    ResetGraphics();
    StartGraphicsMode();
    return Display.Started;
}

} // namespace fuzz
