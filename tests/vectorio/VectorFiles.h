// Vector files written the way other programs and the program's own style
// writer lay them out: DXF drawings group by group in the R12 and R2000
// shapes, and ".vst" vector style files.
#pragma once

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "platform/BinaryStream.h"
#include "vector/VecBlock.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>
#include <initializer_list>

namespace vftest {

// A DXF text of group code and value pairs.
struct Dxf {
    QByteArray text;
    Dxf& g(int code, const QByteArray& value)
    {
        text += QByteArray::number(code).rightJustified(3, ' ') + "\r\n" + value + "\r\n";
        return *this;
    }
    Dxf& g(int code, double value) { return g(code, QByteArray::number(value, 'g', 12)); }
    Dxf& point(int code, double x, double y) { return g(code, x).g(code + 10, y).g(code + 20, 0.0); }
    Dxf& header(double minX, double minY, double maxX, double maxY)
    {
        g(0, "SECTION").g(2, "HEADER").g(9, "$ACADVER").g(1, "AC1009");
        g(9, "$EXTMIN").point(10, minX, minY).g(9, "$EXTMAX").point(10, maxX, maxY);
        return g(0, "ENDSEC");
    }
    // Line types CONTINUOUS (73 0), DASHED (73 2), DASHDOT (73 3); layers 0
    // (colour 7), RED (colour 1, dashed) and OFF (colour -3); style WIDE.
    Dxf& tables()
    {
        g(0, "SECTION").g(2, "TABLES").g(0, "TABLE").g(2, "LTYPE").g(70, "3");
        for (const auto& [name, elements] : { std::pair { "CONTINUOUS", "0" }, { "DASHED", "2" }, { "DASHDOT", "3" } })
            g(0, "LTYPE").g(2, name).g(70, "0").g(3, "").g(72, "65").g(73, elements).g(40, 0.0);
        g(0, "ENDTAB").g(0, "TABLE").g(2, "LAYER").g(70, "3");
        for (const auto& [name, colour, type] : { std::tuple { "0", "7", "CONTINUOUS" }, { "RED", "1", "DASHED" },
                 { "OFF", "-3", "CONTINUOUS" } })
            g(0, "LAYER").g(2, name).g(70, "0").g(62, colour).g(6, type);
        g(0, "ENDTAB").g(0, "TABLE").g(2, "STYLE").g(70, "1");
        g(0, "STYLE").g(2, "WIDE").g(70, "0").g(40, 4.0).g(41, 1.0).g(50, 0.0).g(71, "0").g(42, 2.5).g(3, "txt");
        return g(0, "ENDTAB").g(0, "ENDSEC");
    }
    Dxf& blocks(const QByteArray& entities = {})
    {
        g(0, "SECTION").g(2, "BLOCKS");
        if (!entities.isEmpty()) {
            g(0, "BLOCK").g(8, "0").g(2, "MARK").g(70, "0").point(10, 5, 5).g(3, "MARK");
            text += entities;
            g(0, "ENDBLK").g(8, "0");
        }
        return g(0, "ENDSEC");
    }
    Dxf& entities() { return g(0, "SECTION").g(2, "ENTITIES"); }
    Dxf& line(double x1, double y1, double x2, double y2, const QByteArray& layer = "0")
    {
        return g(0, "LINE").g(8, layer).point(10, x1, y1).point(11, x2, y2);
    }
    Dxf& end() { return g(0, "ENDSEC").g(0, "EOF"); }
};

// A ".vst" file: container header, palette, a thumbnail of the depth, the
// vector tag and a block of the list's objects (record version as given).
inline QByteArray vst(const TVecList& list, int32_t tagVersion = 100, uint16_t thumbnailDepth = 24,
    int32_t recordVersion = 181, int32_t width = 300, int32_t height = 200, uint16_t headerVersion = 303)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DesignFileHeader header;
    header.SetVersion(headerVersion);
    header.CanvasSize.PaperKind = 5;
    header.CanvasSize.Width = width;
    header.CanvasSize.Height = height;
    header.CanvasSize.DPI = 100;
    header.BitsPerPixel = 24;
    header.Storage = 2;
    header.Write(buffer);
    TPalette palette;
    platform::BinaryWriter out(buffer);
    out.u16(256);
    palette.WriteToStream(buffer, 2);
    out.u16(thumbnailDepth);
    out.bytes(QByteArray(thumbnailDepth == 8 ? 8000 : 24000, '\0'));
    out.i32(tagVersion);
    TVecBlockWriteSource source;
    source.List = &list;
    const qint64 blockAt = buffer.pos();
    SaveVectorObjects(out, source);
    buffer.close();
    // The record version stands after the block's first byte.
    const int32_t v = recordVersion;
    bytes.replace(blockAt + 1, 4, QByteArray(reinterpret_cast<const char*>(&v), 4));
    return bytes;
}

} // namespace vftest
