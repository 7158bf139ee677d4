#pragma once
// Where components are made. A frame's passes walk the scripts one after another, so the
// components of a run come from pools of blocks of one size, laid one after another as
// they are made, rather than each apart on the heap between its object, names and lists.
#include <memory>
#include <memory_resource>

#if defined(__SANITIZE_ADDRESS__)
#define MOBTOWN_COMPONENTS_ON_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOBTOWN_COMPONENTS_ON_THE_HEAP 1
#endif
#endif

namespace mobtown {

class Component;

// The pools every component is made from: shared by all runs and threads, and never freed,
// since a handle may let go of a component after its run has ended.
std::pmr::memory_resource& ComponentMemory();

template <class T>
std::shared_ptr<Component> MakeComponent() {
#ifdef MOBTOWN_COMPONENTS_ON_THE_HEAP
    // The address sanitizer sees a use of a freed component only in blocks of its own.
    return std::make_shared<T>();
#else
    return std::allocate_shared<T>(std::pmr::polymorphic_allocator<T>(&ComponentMemory()));
#endif
}

}  // namespace mobtown
