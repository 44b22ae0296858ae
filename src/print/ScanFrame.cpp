/*
 * Unpacks raw scanner lines of 1, 8 or 16 bits a sample into a 24-bit bitmap. DecodeScanFrame
 * tests depth, width and line length first, then derives the line count from the byte count, and
 * only then creates the bitmap and reads samples through sampleAt. The sample reader has no bounds
 * check of its own, so it relies on those tests having passed.
 */
#include "print/ScanFrame.h"

#include "platform/kit/KitBitmapOps.h"

#include <cstring>

namespace {

// Bytes one line needs at the stated width and depth.
int64_t neededLineBytes(const TScanFrameFormat& f)
{
    const int64_t samples = int64_t(f.PixelsPerLine) * (f.Color ? 3 : 1);
    // One-bit samples are packed and round up to whole bytes: 10 grey pixels need (10 + 7) / 8 = 2
    // bytes, while 10 colour pixels at 16 bits need 30 * 2 = 60.
    return f.Depth == 1 ? (samples + 7) / 8 : samples * (f.Depth / 8);
}

uint8_t sampleAt(const uint8_t* line, int64_t index, int32_t depth)
{
    switch (depth) {
    case 1:
        // A set bit is black.
        return (line[index >> 3] & (0x80 >> (index & 7))) ? 0 : 255;
    case 16:
        // Samples in the machine's byte order; the high byte is kept.
    {
        uint16_t sample;
        std::memcpy(&sample, line + index * 2, 2);
        return uint8_t(sample >> 8);
    }
    default:
        return line[index];
    }
}

} // namespace

TScanFrameResult DecodeScanFrame(const TScanFrameFormat& f, const QByteArray& bytes, kit::KitBitmap& out)
{
    if (f.Depth != 1 && f.Depth != 8 && f.Depth != 16)
        return TScanFrameResult::Unsupported;
    if (f.PixelsPerLine <= 0 || f.PixelsPerLine > MaxScanSide || f.BytesPerLine <= 0
        || f.BytesPerLine < neededLineBytes(f))
        return TScanFrameResult::Mismatch;
    const int64_t size = bytes.size();
    // Lines may carry padding at their end, but the frame may not end in a part line.
    if (size == 0 || size % f.BytesPerLine != 0)
        return TScanFrameResult::Mismatch;
    const int64_t lines = size / f.BytesPerLine;
    if ((f.Lines >= 0 && lines != f.Lines) || lines > MaxScanSide)
        return TScanFrameResult::Mismatch;
    if (kit::CreateBitmap(out, kit::MemoryConventional, f.PixelsPerLine, int32_t(lines), 24) != kit::Success)
        return TScanFrameResult::Unsupported;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (int64_t y = 0; y < lines; ++y) {
        const uint8_t* line = data + y * f.BytesPerLine;
        uint8_t* row = out.row(int32_t(y));
        for (int32_t x = 0; x < f.PixelsPerLine; ++x, row += 3) {
            if (f.Color) {
                const int64_t s = int64_t(x) * 3;
                // Samples arrive red first; the bitmap row is written blue first.
                row[2] = sampleAt(line, s, f.Depth);
                row[1] = sampleAt(line, s + 1, f.Depth);
                row[0] = sampleAt(line, s + 2, f.Depth);
            } else {
                row[0] = row[1] = row[2] = sampleAt(line, x, f.Depth);
            }
        }
    }
    return TScanFrameResult::Ok;
}
