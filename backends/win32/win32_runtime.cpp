// What ufo.exe takes of the C++ run-time, and no more. The exe's code is built without exceptions,
// which nothing in it catches: the heap is the C run-time's, and the library's few failures (the
// heap full, a buffer asked to grow past its limit) end the game with the run-time error of a
// full heap instead of a throw. The linked-in run-time then holds no unwinder, no exception
// classes with their strings, no thread library and no demangler for a verbose end.
#include "platform/program.h"

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The run-time error a full heap gave on the game's own platform.
constexpr int HeapOverflow = 203;
constexpr ErrorSite HeapSite{0x0000, 0x0000};

[[noreturn]] void HeapFull(const char* why) {
    // Ending the game may itself ask for memory (the recording is encoded at the end): a second
    // failure ends at once.
    static bool ending = false;
    if (ending) ExitProcess(HeapOverflow);
    ending = true;
    FatalError(HeapOverflow, HeapSite, why);
}

void* Allocate(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    HeapFull("ufo: out of memory\n");
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

// What the library's containers and strings call where they would throw.
namespace std {
void __throw_bad_alloc() {
    HeapFull("ufo: out of memory\n");
}
void __throw_bad_array_new_length() {
    HeapFull("ufo: out of memory\n");
}
void __throw_length_error(const char*) {
    HeapFull("ufo: a buffer grew past its limit\n");
}
void __throw_logic_error(const char*) {
    HeapFull("ufo: a buffer grew past its limit\n");
}
void __throw_out_of_range_fmt(const char*, ...) {
    HeapFull("ufo: a buffer grew past its limit\n");
}
} // namespace std

// A pure virtual function called (a fault of the program): ended at once, without the verbose
// handler's demangler.
extern "C" void __cxa_pure_virtual() {
    std::abort();
}
