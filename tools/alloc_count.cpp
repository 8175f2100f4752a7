#include "tools/alloc_count.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define UFO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UFO_ASAN 1
#endif
#endif

namespace {

std::atomic<bool> Counting{false};
std::atomic<std::uint64_t> Count{0};

inline void Note() {
    if (Counting.load(std::memory_order_relaxed)) Count.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void StartCountingAllocations() {
    Count = 0;
    Counting = true;
}

std::uint64_t StopCountingAllocations() {
    Counting = false;
    return Count.load();
}

#ifdef UFO_ASAN
// The sanitizer owns malloc; it reports every allocation to a hook instead. Declared here, as not
// every compiler installs the sanitizers' headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, std::size_t) {
    Note();
}
void OnFree(const volatile void*) {}
[[maybe_unused]] const int Installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace

#elif defined(_WIN32)
// Windows' C library lives in a DLL. The program's own code and the statically linked C++
// library call these instead, and they pass every call on to the DLL's allocator.
#include <windows.h>

namespace {
// Looked up at the first call, which may come before any static initialiser has run; no guarded
// statics here, as their guard may itself allocate. Looking up twice does no harm.
template <typename Function> Function Real(Function& slot, const char* name) {
    if (slot == nullptr)
        slot = reinterpret_cast<Function>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), name)));
    return slot;
}
void* (*RealMalloc)(std::size_t);
void* (*RealCalloc)(std::size_t, std::size_t);
void* (*RealRealloc)(void*, std::size_t);
void (*RealFree)(void*);
} // namespace

extern "C" {
void* malloc(std::size_t size) {
    Note();
    return Real(RealMalloc, "malloc")(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Note();
    return Real(RealCalloc, "calloc")(count, size);
}
void* realloc(void* pointer, std::size_t size) {
    Note();
    return Real(RealRealloc, "realloc")(pointer, size);
}
void free(void* pointer) {
    Real(RealFree, "free")(pointer);
}
}

#else
// The C library's own allocator under its internal names; these take the place of the public
// ones for the whole process, so that the count sees every library too.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept {
    Note();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    Note();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) noexcept {
    Note();
    return __libc_realloc(pointer, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    Note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    Note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) noexcept {
    Note();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return 12; // ENOMEM
    *pointer = block;
    return 0;
}
}
#endif
