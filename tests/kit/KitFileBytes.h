// Raster files put together byte by byte for the kit's file tests.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace kittest {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline void put32be(QByteArray& b, uint32_t v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

inline void putChunk(QByteArray& out, const char* type, const QByteArray& body)
{
    QByteArray c;
    put32be(c, uint32_t(body.size()));
    c.append(type, 4).append(body);
    put32be(c, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.constData() + 4), uInt(body.size() + 4))));
    out.append(c);
}

// A PNG of the given colour type and depth from raw (unfiltered) rows;
// `chunks` (whole chunks, see putChunk) go between the header and the data.
inline QByteArray makePng(uint32_t w, uint32_t h, int depth, int type, const QByteArray& rows,
                   const QByteArray& chunks = QByteArray())
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8), ihdr;
    put32be(ihdr, w);
    put32be(ihdr, h);
    ihdr.append(char(depth)).append(char(type)).append(3, '\0');
    putChunk(png, "IHDR", ihdr);
    png.append(chunks);
    const int rowBytes = rows.size() / int(h ? h : 1);
    QByteArray filtered;
    for (uint32_t y = 0; y < h; ++y)
        filtered.append('\0').append(rows.mid(int(y) * rowBytes, rowBytes));
    putChunk(png, "IDAT", qCompress(filtered).mid(4));  // zlib stream without Qt's length prefix
    putChunk(png, "IEND", QByteArray());
    return png;
}

inline void putLe(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char(v >> (8 * i)));
}

// A BMP with a 40-byte header; `pixels` are the rows as stored (bottom-up).
inline QByteArray makeBmp(int32_t w, int32_t h, int bpp, uint32_t compression, const QByteArray& pixels,
                   const QByteArray& extra = QByteArray())
{
    QByteArray b("BM");
    const uint32_t offset = 54 + uint32_t(extra.size());
    putLe(b, offset + uint32_t(pixels.size()), 4);
    putLe(b, 0, 4);
    putLe(b, offset, 4);
    putLe(b, 40, 4);
    putLe(b, uint32_t(w), 4);
    putLe(b, uint32_t(h), 4);
    putLe(b, 1, 2);
    putLe(b, uint32_t(bpp), 2);
    putLe(b, compression, 4);
    putLe(b, uint32_t(pixels.size()), 4);
    putLe(b, 2835, 4);
    putLe(b, 2835, 4);
    putLe(b, 0, 4);
    putLe(b, 0, 4);
    return b + extra + pixels;
}

// A little-endian TIFF of one image: the fields given (tag, type, values;
// type 3 short, 4 long), then the pixel data as the strips given, whose
// offset and byte count fields are added here.
struct TiffField {
    uint16_t tag;
    uint16_t type;
    std::vector<uint32_t> values;
};

inline QByteArray makeTiff(std::vector<TiffField> fields, const std::vector<QByteArray>& strips)
{
    std::vector<uint32_t> offsets(strips.size(), 0), counts;
    for (const QByteArray& strip : strips)
        counts.push_back(uint32_t(strip.size()));
    fields.push_back({ 273, 4, offsets });
    fields.push_back({ 279, 4, counts });
    std::sort(fields.begin(), fields.end(), [](const TiffField& a, const TiffField& b) { return a.tag < b.tag; });
    const uint32_t valuesAt = 8 + 2 + uint32_t(fields.size()) * 12 + 4;
    uint32_t valuesSize = 0;
    for (const TiffField& f : fields) {
        const uint32_t bytes = uint32_t(f.values.size()) * (f.type == 3 ? 2 : 4);
        valuesSize += bytes > 4 ? bytes : 0;
    }
    uint32_t at = valuesAt + valuesSize;
    for (size_t i = 0; i < strips.size(); ++i, at += counts[i - 1])
        offsets[i] = at;
    QByteArray out("II*\0", 4), ifd, values;
    putLe(out, 8, 4);
    putLe(ifd, uint32_t(fields.size()), 2);
    for (TiffField& f : fields) {
        if (f.tag == 273)
            f.values = offsets;
        const int unit = f.type == 3 ? 2 : 4;
        QByteArray v;
        for (uint32_t x : f.values)
            putLe(v, x, unit);
        putLe(ifd, f.tag, 2);
        putLe(ifd, f.type, 2);
        putLe(ifd, uint32_t(f.values.size()), 4);
        if (v.size() <= 4) {
            ifd.append(v.leftJustified(4, '\0'));
        } else {
            putLe(ifd, valuesAt + uint32_t(values.size()), 4);
            values.append(v);
        }
    }
    putLe(ifd, 0, 4);
    out += ifd + values;
    for (const QByteArray& strip : strips)
        out += strip;
    return out;
}

inline QByteArray makeTiff(std::vector<TiffField> fields, const QByteArray& strip)
{
    return makeTiff(std::move(fields), std::vector<QByteArray> { strip });
}

} // namespace kittest
