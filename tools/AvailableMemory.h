#pragma once

#include <cstdint>

namespace quendrel {

// The bytes of memory that this process can still have: what the system has available now
// (not what it has installed), and no more than the address space the process may still take
// under its limit (ulimit -v).
std::uint64_t AvailableMemory();

}  // namespace quendrel
