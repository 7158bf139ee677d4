#pragma once
// Heap allocations made by the calling thread, seen through a replaced global
// operator new, so a benchmark can count what a frame or a load allocates.
#include <cstdint>

namespace mobtown::bench {

// Every operator new (all its forms) the calling thread has made so far.
std::uint64_t AllocationCount();

// True when one deliberate allocation moves the count by exactly one: a count of zero
// then means nothing was allocated, not that the counter is not in the build.
bool AllocationCounterSeesAllocations();

}  // namespace mobtown::bench
