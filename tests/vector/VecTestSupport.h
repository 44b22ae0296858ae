// Builders shared by the vector model tests: byte streams written by hand
// from the record layout, and small objects.
#pragma once

#include "platform/BinaryStream.h"
#include "vector/LogFont.h"
#include "vector/VecBlock.h"
#include "vector/VecData.h"
#include "vector/WordList.h"

#include <QBuffer>
#include <QByteArray>
#include <bit>
#include <functional>
#include <initializer_list>

namespace vectest {

// A byte stream spelled out field by field, little-endian.
struct Bytes {
    QByteArray b;
    Bytes& u8(uint8_t v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
    Bytes& f64(double v)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        return u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
    }
    Bytes& zeros(int n)
    {
        b.append(n, '\0');
        return *this;
    }
    Bytes& raw(const QByteArray& more)
    {
        b.append(more);
        return *this;
    }
};

inline QByteArray writtenBy(const std::function<bool(platform::BinaryWriter&)>& write, bool* ok = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryWriter out(buffer);
    const bool done = write(out);
    if (ok)
        *ok = done;
    return bytes;
}

// A form-A block of the list for a file version.
inline QByteArray block(const TVecList& list, int fileVersion = 303, int flags = 0, const TileRect* area = nullptr,
    bool* stripped = nullptr)
{
    TVecBlockWriteSource source;
    source.List = &list;
    source.FileVersion = fileVersion;
    source.Flags = flags;
    source.Area = area;
    return writtenBy([&](platform::BinaryWriter& out) { return WriteObjects(out, source, stripped); });
}

// Reads a form-A block, its first byte included.
inline TMessageCode readBlock(const QByteArray& bytes, TVecBlockReadTarget& target)
{
    platform::BinaryReader in(bytes.constData(), bytes.size());
    if (in.u8() == 0)
        return NoError;
    return ReadObjects(in, target);
}

inline TMessageCode readBlock(const QByteArray& bytes, TVecList& list)
{
    TVecBlockReadTarget target;
    target.List = &list;
    return readBlock(bytes, target);
}

// A poly-line through the points (one segment per three points after the
// first), its bounds updated.
inline std::unique_ptr<TVecData> curve(std::initializer_list<QPointF> points, int32_t layer = 0)
{
    auto object = std::make_unique<TVecData>(layer);
    object->Kind = VecPolyLine;
    object->Count = int32_t((points.size() - 1) / 3);
    object->ResizePoints(object->PointCountForKind());
    std::copy(points.begin(), points.end(), object->Points.begin());
    object->LineWidth = 2.0;
    object->LineColor = 0x0000FF;
    object->UpdateBounds();
    return object;
}

// A straight poly-line from a to b.
inline std::unique_ptr<TVecData> line(QPointF a, QPointF b, int32_t layer = 0)
{
    return curve({ a, a + (b - a) / 3, a + (b - a) * 2 / 3, b }, layer);
}

inline std::unique_ptr<GlyphRecord> glyph(char16_t c)
{
    auto g = std::make_unique<GlyphRecord>();
    g->Character = { c, 0 };
    g->CellWidth = 10;
    g->CellHeight = 20;
    g->Advance = 8;
    g->GlyphColor = 0x123456;
    g->GlyphFont.lfHeight = -16;
    SetFaceName(g->GlyphFont, QStringLiteral("Sans"));
    return g;
}

// A kind-5 text of one line per string, following path when given (the
// path is linked, not owned).
inline std::unique_ptr<TVecData> text(std::initializer_list<const char16_t*> lines, TVecData* path = nullptr,
    int32_t layer = 0)
{
    auto object = std::make_unique<TVecData>(layer);
    object->Kind = VecPathText;
    object->Words = std::make_unique<TWordList>();
    for (const char16_t* each : lines) {
        auto line = std::make_unique<TLineTextBox>();
        line->LineHeight = 20;
        for (const char16_t* c = each; *c; ++c)
            line->Glyphs.push_back(glyph(*c));
        object->Words->AddLine(std::move(line));
    }
    object->Count = object->Words->CharCount();
    object->ResizePoints(5);
    object->Points = { { 10, 10 }, { 10, 30 }, { 60, 30 }, { 60, 10 }, { 10, 10 } };
    object->Bounds = { 10, 10, 60, 30 };
    object->TextOrigin = { 10, 10 };
    object->TextCentre = { 35, 20 };
    if (path) {
        object->Words->Path = path;
        path->PathOwner = object.get();
    }
    return object;
}

} // namespace vectest
