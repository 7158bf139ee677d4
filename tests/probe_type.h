#pragma once
// Probe components that only tests and benchmarks use: each one is described and known by
// name as soon as the binary starts, next to its own test, without joining the game's
// registration lists.
#include "platform/core/describe.h"

#define MOBTOWN_PROBE_TYPE(Class)                      \
    MOBTOWN_TYPE(Class)                                \
    [[maybe_unused]] static const bool Class##_known = \
        ::mobtown::TypeRegistry::Add(Class::StaticType());
