#pragma once

#include <cstdint>

namespace quendrel {

// The bytes of memory that this process can still have: what the system has available now
// (not what it has installed), and no more than the address space and the data the process may
// still take under its limits (ulimit -v, ulimit -d).
std::uint64_t AvailableMemory();

// The memory available less what a render holds whatever its size and its threads: zlib's and
// libpng's state, the output's buffer, malloc's own padding. The size check and the threads
// share the rest.
std::uint64_t MemoryForThePicture();

}  // namespace quendrel
