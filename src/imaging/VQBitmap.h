// A plain block of pixels with no kit behind it: masks and work buffers.
// Rows lie top-down, BytesPerLine apart (rows padded to 4 bytes). Bits is the
// pixel address while the block is locked and null otherwise.
#pragma once

#include <cstdint>
#include <vector>

class QIODevice;

class VQBitmap {
public:
    VQBitmap() = default;
    ~VQBitmap();
    VQBitmap(const VQBitmap&) = delete;
    VQBitmap& operator=(const VQBitmap&) = delete;

    // A zero-filled block; false for a size or depth the block cannot hold.
    bool Create(int32_t width, int32_t height, uint16_t bitsPerPixel);
    void Free();
    uint8_t* Lock();
    void Unlock();
    void Fill(uint8_t value);
    bool LoadPixels(QIODevice& file, uint8_t mode);
    bool SavePixels(QIODevice& file, uint8_t mode);
    // Copies packed rows of ceil(Width x BitsPerPixel / 8) bytes into the
    // block; with bottomUp the first source row becomes the last block row.
    // (Width bytes a row at 1 and 4 bits would run past the block's rows and,
    // on the last row, past the block; at 32 bits they would be a quarter of
    // the row.)
    void SetBits(const uint8_t* source, bool bottomUp);

    uint8_t* Bits = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitsPerPixel = 0;
    int32_t BytesPerLine = 0;

private:
    std::vector<uint8_t> block_;
};
