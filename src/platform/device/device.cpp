/*
 * Answers memory queries from the run's setting when there is one, even 0, and otherwise asks the
 * system anew at each call.
 */
#include "platform/device/device.h"

#include <unistd.h>

#include <limits>
#include <optional>

#include "platform/core/log.h"

namespace mobtown {
namespace {

int MachineMemoryMb(Log& log) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        log.Error("Device: the system does not report its memory size; taking 0 MB");
        return 0;
    }
    // Widened before multiplying, since the byte count may not fit a 32-bit long: 2,097,152 pages
    // of 4,096 bytes give 8192 MB.
    const long long megabytes = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    return megabytes > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                       : static_cast<int>(megabytes);
}

}  // namespace

int Device::MemoryMb() const {
    return memoryMb_ ? *memoryMb_ : MachineMemoryMb(log_);
}

}  // namespace mobtown
