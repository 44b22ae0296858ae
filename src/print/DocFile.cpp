/*
 * Reads and writes the composite fields of the sheet file on top of the binary streams: points,
 * rectangles, strings, fonts and pictures. Each reader method takes its values in the order in
 * which the writer method of the same name puts them, so the two must be changed together. Failure
 * is sticky on both sides, which lets the simple fields be read without checks in between; lengths
 * and picture sizes are checked before memory is taken for them.
 */
#include "print/DocFile.h"

#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"

#include <QBuffer>
#include <array>

int32_t TFstReader::coordinate()
{
    const int32_t v = i32();
    if (v < -FstMaxCoordinate || v > FstMaxCoordinate) {
        fail();
        return 0;
    }
    return v;
}

TDocPoint TFstReader::point()
{
    const int32_t x = coordinate();
    return { x, coordinate() };
}

TDocRect TFstReader::rect()
{
    TDocRect r;
    r.Left = coordinate();
    r.Top = coordinate();
    r.Right = coordinate();
    r.Bottom = coordinate();
    return r;
}

void TFstReader::string(QByteArray& text)
{
    const int32_t n = i32();
    if (!ok() || n <= 0)
        return;
    // Both limits are tested before the bytes are fetched, so a false length cannot cause a large
    // allocation.
    if (n > FstMaxString || n > remaining()) {
        fail();
        return;
    }
    QByteArray bytes = in_.bytes(n);
    const qsizetype zero = bytes.indexOf('\0');
    // All n bytes have been consumed by now; cutting at the zero shortens the text without moving
    // the read position.
    if (zero >= 0)
        bytes.truncate(zero);
    if (ok())
        text = bytes;
}

void TFstReader::font(TDocFont& font)
{
    font.Charset = u8();
    font.Color = u32();
    string(font.Name);
    font.Size = i32();
    font.Style = u8();
}

namespace {

bool pictureDepth(uint16_t bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

} // namespace

void TFstReader::picture(std::unique_ptr<TSarvikBitmap>& picture)
{
    const uint16_t bpp = u16();
    if (!ok() || bpp == 0)
        return;
    const uint32_t width = u32();
    const uint32_t height = u32();
    if (!ok() || !pictureDepth(bpp) || width < 1 || height < 1 || !FstPictureFits(width, height)) {
        fail();
        return;
    }
    std::array<RGBQUAD, 256> palette {};
    if (bpp == 8)
        for (RGBQUAD& q : palette) {
            q.blue = u8();
            q.green = u8();
            q.red = u8();
            q.reserved = u8();
        }
    const int64_t rowBytes = int64_t(kit::bytesPerLineFor(int32_t(width), bpp));
    const int64_t total = rowBytes * int64_t(height);
    // The stored length is checked against the bytes left before any pixel
    // memory is taken; zlib inflates at most about 1032 to 1.
    unsigned char head[4] = {};
    if (!ok() || !in_.peek(head, 4)) {
        fail();
        return;
    }
    // The length is little-endian. It is only peeked at, because ReadCompressedBlock reads it
    // again as part of the block.
    const int64_t stored = int64_t(head[0]) | int64_t(head[1]) << 8 | int64_t(head[2]) << 16 | int64_t(head[3]) << 24;
    const bool raw = stored >= total;
    // The 4 is the length field itself. With 100 stored bytes a picture may need at most 100 *
    // 1032 + 64 = 103264 bytes; a larger one is refused.
    if (stored > remaining() - 4 || (raw && total > remaining() - 4) || (!raw && total > stored * 1032 + 64)) {
        fail();
        return;
    }
    auto bitmap = std::make_unique<TSarvikBitmap>();
    // The block is unpacked straight into the pixels, so the buffer must really hold total bytes.
    if (!bitmap->Create(int32_t(width), int32_t(height), bpp == 8 ? palette.data() : nullptr, bpp)
        || bitmap->KitHandle.pixels.size() < size_t(total)) {
        fail();
        return;
    }
    // The block is read from the bytes in memory through a buffer device.
    const char* at = in_.here();
    // fromRawData does not copy: view and device are valid only as long as the reader's bytes.
    QByteArray view = QByteArray::fromRawData(at, qsizetype(remaining()));
    QBuffer device(&view);
    device.open(QIODevice::ReadOnly);
    if (!ReadCompressedBlock(device, bitmap->KitHandle.pixels.data(), size_t(total), StorageModeZlib)) {
        fail();
        return;
    }
    // The device position tells how much the block took up; the reader has not moved and must
    // catch up by that amount.
    skip(device.pos());
    if (ok())
        picture = std::move(bitmap);
}

void TFstWriter::point(const TDocPoint& p)
{
    i32(p.x);
    i32(p.y);
}

void TFstWriter::rect(const TDocRect& r)
{
    i32(r.Left);
    i32(r.Top);
    i32(r.Right);
    i32(r.Bottom);
}

void TFstWriter::string(const QByteArray& text)
{
    if (!FstStringFits(text)) {
        failed_ = true;
        return;
    }
    u32(uint32_t(text.size()));
    out_.bytes(text);
}

void TFstWriter::font(const TDocFont& font)
{
    u8(font.Charset);
    u32(font.Color);
    string(font.Name);
    i32(font.Size);
    u8(font.Style);
}

void TFstWriter::picture(TSarvikBitmap* picture)
{
    if (!picture || !HasPixels(*picture)) {
        // A depth of 0 is the whole record of a missing picture; the reader stops there as well.
        u16(0);
        return;
    }
    const kit::KitBitmap& k = picture->KitHandle;
    if (!FstPictureFits(k.width, k.height)) {
        failed_ = true;
        return;
    }
    u16(uint16_t(k.bitsPerPixel));
    u32(uint32_t(k.width));
    u32(uint32_t(k.height));
    if (k.bitsPerPixel == 8)
        for (int i = 0; i < 256; ++i) {
            const kit::RgbQuad& q = k.palette[size_t(i)];
            u8(q.blue);
            u8(q.green);
            u8(q.red);
            u8(0);
        }
    // The block goes directly to the device, so an earlier failure has to stop the writing here.
    if (!ok())
        return;
    const size_t total = size_t(k.bytesPerLine) * size_t(k.height);
    if (!WriteCompressedBlock(out_.device(), k.pixels.data(), total, StorageModeZlib))
        failed_ = true;
}
