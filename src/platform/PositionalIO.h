// Whole-block reads and writes at a file offset on a raw descriptor.
// A short file or a failed call is a failure, never a partial block; the
// calls are retried only when a signal interrupted them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

bool readFullyAt(int fd, void* data, size_t size, int64_t offset);
bool writeFullyAt(int fd, const void* data, size_t size, int64_t offset);

} // namespace platform
