#include "imaging/VQBitmap.h"

#include "imaging/CompressedBlock.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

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
        block_.assign(size_t(stride) * size_t(height), 0);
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
