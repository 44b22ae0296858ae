#include "platform/PositionalIO.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
template <typename Call, typename Byte> bool transferFully(Call call, int fd, Byte* data, size_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t done = call(fd, data, size, off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
        offset += done;
    }
    return true;
}
} // namespace

bool readFullyAt(int fd, void* data, size_t size, int64_t offset)
{
    return transferFully(::pread, fd, static_cast<uint8_t*>(data), size, offset);
}

bool writeFullyAt(int fd, const void* data, size_t size, int64_t offset)
{
    return transferFully(::pwrite, fd, static_cast<const uint8_t*>(data), size, offset);
}

ReadOnlyDescriptor::ReadOnlyDescriptor(const char* path)
{
    do
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
}

ReadOnlyDescriptor::~ReadOnlyDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform
