/*
 * Loops around pread, preadv and pwrite until the whole block is moved, since one call may
 * transfer less than asked. The offset is passed with each call, so the descriptor's own file
 * position is neither used nor changed.
 */
#include "platform/PositionalIO.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {
template <typename Call, typename Byte> bool transferFully(Call call, int fd, Byte* data, size_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t done = call(fd, data, size, off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        // Zero from a read means the end of the file, so the block cannot be completed.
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

bool readFullyAt(int fd, void* first, size_t firstSize, void* second, size_t secondSize, int64_t offset)
{
    iovec parts[2] = { { first, firstSize }, { second, secondSize } };
    iovec* part = parts;
    int left = 2;
    while (left > 0) {
        // Skipping empty parts avoids a zero-byte read, whose result of 0 would look like the end
        // of the file.
        if (part->iov_len == 0) {
            ++part;
            --left;
            continue;
        }
        const ssize_t done = ::preadv(fd, part, left, off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        offset += done;
        size_t taken = size_t(done);
        // With parts of 10 and 20 bytes and 15 read, the first part is finished and the second
        // continues 5 bytes in with 15 left.
        while (left > 0 && taken >= part->iov_len) {
            taken -= part->iov_len;
            ++part;
            --left;
        }
        if (left > 0) {
            part->iov_base = static_cast<uint8_t*>(part->iov_base) + taken;
            part->iov_len -= taken;
        }
    }
    return true;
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
