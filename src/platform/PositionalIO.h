// Whole-block reads and writes at a file offset on a raw descriptor.
// A short file or a failed call is a failure, never a partial block; the
// calls are retried only when a signal interrupted them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

bool readFullyAt(int fd, void* data, size_t size, int64_t offset);
// firstSize bytes at offset into first and the next secondSize bytes into
// second, in one call as a rule.
bool readFullyAt(int fd, void* first, size_t firstSize, void* second, size_t secondSize, int64_t offset);
bool writeFullyAt(int fd, const void* data, size_t size, int64_t offset);

// A file opened read-only by its (encoded) path and closed when this goes:
// one system call, no look at the file's size or kind.
class ReadOnlyDescriptor {
public:
    explicit ReadOnlyDescriptor(const char* path);
    ~ReadOnlyDescriptor();
    ReadOnlyDescriptor(const ReadOnlyDescriptor&) = delete;
    ReadOnlyDescriptor& operator=(const ReadOnlyDescriptor&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace platform
