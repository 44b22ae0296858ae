#include "imaging/VQBitmap.h"

#include "imaging/CompressedBlock.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace {

// One large freed block, kept for the next block of about its size: a
// marking the size of the design is made on every Fill click, and fresh
// memory costs a page fault per 4 KB on its first write, many times what
// clearing it costs.
constexpr size_t SpareLeastBytes = size_t(1) << 20;
constexpr size_t SpareMostBytes = size_t(64) << 20;

std::mutex& spareMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<uint8_t>& spareBlock()
{
    static std::vector<uint8_t> block;
    return block;
}

void takeSpare(std::vector<uint8_t>& block, size_t size)
{
    if (size < SpareLeastBytes)
        return;
    const std::lock_guard<std::mutex> lock(spareMutex());
    std::vector<uint8_t>& spare = spareBlock();
    if (spare.capacity() >= size && spare.capacity() / 2 <= size)
        block.swap(spare);
}

void keepSpare(std::vector<uint8_t>& block)
{
    if (block.capacity() < SpareLeastBytes || block.capacity() > SpareMostBytes)
        return;
    const std::lock_guard<std::mutex> lock(spareMutex());
    std::vector<uint8_t>& spare = spareBlock();
    if (block.capacity() > spare.capacity())
        spare.swap(block);
}

// A block of many megabytes is given large pages where the system allows:
// its first clearing then faults once per 2 MB instead of once per 4 KB.
void adviseLargePages(uint8_t* data, size_t size)
{
    constexpr uintptr_t Large = uintptr_t(2) << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(Large - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), size_t(end - start), MADV_HUGEPAGE);
}

} // namespace

VQBitmap::~VQBitmap()
{
    Free();
}

bool VQBitmap::Create(int32_t width, int32_t height, uint16_t bitsPerPixel)
{
    Free();
    const int b = bitsPerPixel;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return false;
    if (width <= 0 || height <= 0 || width > kit::MaxSide || height > kit::MaxSide
        || int64_t(width) * height > kit::MaxPixels)
        return false;
    const int32_t stride = kit::bytesPerLineFor(width, b);
    try {
        const size_t size = size_t(stride) * size_t(height);
        takeSpare(block_, size);
        if (block_.capacity() < size && size >= SpareLeastBytes) {
            block_.reserve(size);
            adviseLargePages(block_.data(), block_.capacity());
        }
        block_.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Width = width;
    Height = height;
    BitsPerPixel = bitsPerPixel;
    BytesPerLine = stride;
    return true;
}

void VQBitmap::Free()
{
    Unlock();
    keepSpare(block_);
    block_ = {};
    Width = 0;
    Height = 0;
    BitsPerPixel = 0;
    BytesPerLine = 0;
}

uint8_t* VQBitmap::Lock()
{
    Bits = block_.empty() ? nullptr : block_.data();
    return Bits;
}

void VQBitmap::Unlock()
{
    Bits = nullptr;
}

void VQBitmap::Fill(uint8_t value)
{
    std::fill(block_.begin(), block_.end(), value);
}

bool VQBitmap::LoadPixels(QIODevice& file, uint8_t mode)
{
    return !block_.empty() && ReadCompressedBlock(file, block_.data(), block_.size(), mode);
}

bool VQBitmap::SavePixels(QIODevice& file, uint8_t mode)
{
    return !block_.empty() && WriteCompressedBlock(file, block_.data(), block_.size(), mode);
}

void VQBitmap::SetBits(const uint8_t* source, bool bottomUp)
{
    if (!source || block_.empty())
        return;
    const size_t rowBytes = size_t((int64_t(Width) * BitsPerPixel + 7) / 8);
    for (int32_t y = 0; y < Height; ++y) {
        const int32_t to = bottomUp ? Height - 1 - y : y;
        std::memcpy(block_.data() + size_t(to) * size_t(BytesPerLine), source + size_t(y) * rowBytes, rowBytes);
    }
}
