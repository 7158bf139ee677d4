/*
 * Builds one thread-safe pool resource on the first call and hands the same one out afterwards.
 */
#include "platform/core/component_memory.h"

namespace mobtown {

std::pmr::memory_resource& ComponentMemory() {
    static auto* pools = new std::pmr::synchronized_pool_resource(
        std::pmr::pool_options{.max_blocks_per_chunk = 4096, .largest_required_pool_block = 4096});
    return *pools;
}

}  // namespace mobtown
