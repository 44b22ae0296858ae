// Indexed PNG writer: the palette and the indices go out exactly as given.
#include "platform/kit/KitFileDetail.h"

#include <zlib.h>

#include <QByteArray>
#include <cmath>
#include <vector>

namespace kit::detail {

namespace {

void put32(QByteArray& b, uint32_t v)
{
    const char bytes[4] { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
    b.append(bytes, 4);
}

bool writeChunk(QIODevice& out, const char* type, const QByteArray& body)
{
    QByteArray chunk;
    chunk.reserve(body.size() + 12);
    put32(chunk, uint32_t(body.size()));
    chunk.append(type, 4);
    chunk.append(body);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(body.size() + 4));
    put32(chunk, uint32_t(crc));
    return out.write(chunk) == chunk.size();
}

QByteArray header(const KitBitmap& bmp)
{
    QByteArray b;
    put32(b, uint32_t(bmp.width));
    put32(b, uint32_t(bmp.height));
    b.append(char(bmp.bitsPerPixel));
    b.append(char(3));  // colour type: palette
    b.append(3, char(0));  // deflate, adaptive filters, no interlace
    return b;
}

QByteArray paletteChunk(const KitBitmap& bmp)
{
    QByteArray b;
    const int entries = 1 << bmp.bitsPerPixel;
    for (int i = 0; i < entries; ++i) {
        b.append(char(bmp.palette[i].red));
        b.append(char(bmp.palette[i].green));
        b.append(char(bmp.palette[i].blue));
    }
    return b;
}

QByteArray physicalSize(const KitBitmap& bmp)
{
    QByteArray b;
    const auto perMetre = [](int32_t dpi) { return uint32_t(std::lround(dpi / 0.0254)); };
    const int32_t y = bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution;
    put32(b, perMetre(bmp.xResolution));
    put32(b, perMetre(y));
    b.append(char(1));  // metres
    return b;
}

// Rows (filter byte 0 + packed indices, which PNG packs like the bitmap)
// deflated into IDAT chunks.
bool writeImageData(const KitBitmap& bmp, QIODevice& out)
{
    z_stream z {};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    const size_t rowBytes = (size_t(bmp.width) * bmp.bitsPerPixel + 7) / 8;
    std::vector<uint8_t> row(rowBytes + 1, 0);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    bool ok = true;
    for (int32_t y = 0; ok && y <= bmp.height; ++y) {
        const bool last = y == bmp.height;
        if (!last)
            std::copy_n(bmp.row(y), rowBytes, row.begin() + 1);
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : uInt(row.size());
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = uInt(chunk.size());
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const int produced = chunk.size() - int(z.avail_out);
            if (produced > 0)
                ok = ok && writeChunk(out, "IDAT", chunk.left(produced));
        } while (ok && (z.avail_out == 0 || (last && rc != Z_STREAM_END)) && rc != Z_STREAM_ERROR);
        ok = ok && rc != Z_STREAM_ERROR;
    }
    deflateEnd(&z);
    return ok;
}

} // namespace

int writePalettePng(const KitBitmap& bmp, QIODevice& out)
{
    const int bpp = bmp.bitsPerPixel;
    if (!bmp.allocated || (bpp != 1 && bpp != 4 && bpp != 8))
        return ErrorBadArgument;
    bool ok = out.write("\x89PNG\r\n\x1a\n", 8) == 8;
    ok = ok && writeChunk(out, "IHDR", header(bmp));
    ok = ok && writeChunk(out, "PLTE", paletteChunk(bmp));
    if (bmp.xResolution > 0)
        ok = ok && writeChunk(out, "pHYs", physicalSize(bmp));
    ok = ok && writeImageData(bmp, out);
    ok = ok && writeChunk(out, "IEND", QByteArray());
    return ok ? Success : ErrorFile;
}

} // namespace kit::detail
