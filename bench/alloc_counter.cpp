// Replaces every form of the global operator new and delete with malloc-based ones that
// count allocations per thread.
#include "alloc_counter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace mobtown::bench {
namespace {

// One counter per thread needs no lock, and what other threads allocate cannot disturb a
// difference taken on this one. The constant initialiser also makes it usable by an operator new
// that runs before main.
thread_local std::uint64_t t_allocations = 0;

void* Allocate(std::size_t size) {
    // The call is counted before malloc is tried, so one that fails counts too.
    ++t_allocations;
    // malloc(0) may return null; operator new must return a distinct pointer.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    ++t_allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    // A size of 40 with alignment 32 becomes (40 + 31) / 32 * 32 = 64. A size of 0 rounds to 0, so
    // one whole alignment unit is asked for instead.
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

// Turns the null of a failed allocation into the exception that the ordinary forms of operator new
// must raise; the nothrow forms below skip it and hand the null back.
void* OrThrow(void* memory) {
    if (!memory) throw std::bad_alloc();
    return memory;
}

}  // namespace

std::uint64_t AllocationCount() {
    return t_allocations;
}

bool AllocationCounterSeesAllocations() {
    const std::uint64_t before = AllocationCount();
    auto probe = std::make_unique<int>(1);
    // Lets the pointer escape, since a compiler may otherwise drop a matching new and delete
    // altogether and the count would not move.
    benchmark::DoNotOptimize(probe.get());
    return AllocationCount() == before + 1;
}

}  // namespace mobtown::bench

using mobtown::bench::Allocate;
using mobtown::bench::AllocateAligned;
using mobtown::bench::OrThrow;

void* operator new(std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new[](std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// Each delete form below has this same body: free takes memory from malloc and aligned_alloc alike
// and accepts null, so size and alignment can be ignored. The count stays put, as it tallies
// allocations made and not blocks in use.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
