// A frame read from a scanner, turned into a 24-bit kit bitmap. The frame's
// stated sizes are checked against its bytes before any pixel is used: a
// frame cut short, or one whose sizes disagree with what arrived, is refused
// and nothing is made.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <QByteArray>
#include <cstdint>

struct TScanFrameFormat {
    bool Color = true;  // three samples a pixel (red, green, blue), else one grey sample
    int32_t Depth = 8;  // bits a sample: 1, 8 or 16
    int32_t PixelsPerLine = 0;
    int32_t BytesPerLine = 0;
    int32_t Lines = -1;  // -1: unknown until the frame ends
};

enum class TScanFrameResult { Ok, Unsupported, Mismatch };

// Largest side a scan may have.
constexpr int32_t MaxScanSide = 60000;

TScanFrameResult DecodeScanFrame(const TScanFrameFormat& format, const QByteArray& bytes, kit::KitBitmap& out);
