/*
 * Writes one vector object as a record of the chosen version, field for field what
 * VecRecordRead.cpp expects. WriteObjectRecord puts out the head and hands over to a body writer
 * by kind; motif children pass through it again with the same state, so version, offset and
 * stripping reach them too. Where an object's own count could disagree with its data, as with
 * curve segments, gradient colours and motif children, the container limits or decides what is
 * written.
 */
#include "vector/VecRecord.h"

#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"
#include "vector/LogFont.h"
#include "vector/VecRecordDetail.h"
#include "vector/WordList.h"

#include <cmath>

using platform::BinaryWriter;
using namespace vecrecord;

namespace {

// What a record says of an object's fills once stripping is applied.
struct Fills {
    uint32_t lineColor;
    uint32_t fillColor;
    uint8_t filled;
    uint8_t hasPattern;
    uint8_t hasGradient;
};

// Gives the body writers the colours and flags to store, and notes in the state when stripping
// takes something away from a top-level object.
Fills fillsOf(const TVecData& object, TRecordWriteState& state, int depth)
{
    // Set only when the tile exists and has its pixels, so writePatternTile can use PatternTile
    // without testing it.
    const uint8_t pattern = object.HasPattern && object.PatternTile && object.PatternTile->KitHandle.allocated;
    Fills fills { object.LineColor, object.FillColor, object.Filled, pattern, object.HasGradient };
    if (!state.StripFills)
        return fills;
    // HasPattern is tested here instead of the tile flag, because a shape keeps its pattern in
    // ImageBitmap and may have no tile.
    if (depth == 0 && (fills.lineColor || fills.fillColor || fills.filled || object.HasPattern || fills.hasGradient))
        state.Stripped = true;
    return Fills {};
}

void writePenWidth(BinaryWriter& out, double width, int32_t version)
{
    if (version >= 150) {
        out.f64(width);
        return;
    }
    // Older versions store whole widths and no 0: 2.9 becomes 2, and 0.6 becomes 0 and then 1.
    const int32_t whole = int32_t(std::trunc(width));
    out.i32(whole == 0 ? 1 : whole);
}

bool writePatternTile(BinaryWriter& out, const TVecData& object, int32_t version)
{
    out.i32(object.PatternAngle);
    out.i32(object.PatternOffsetX);
    out.i32(object.PatternOffsetY);
    if (version >= 130) {
        out.i32(object.PatternScaleX);
        out.i32(object.PatternScaleY);
    }
    const kit::KitBitmap& tile = object.PatternTile->KitHandle;
    out.i32(tile.width);
    out.i32(tile.height);
    std::vector<uint8_t> block;
    if (!EncodeCompressedBlock(tile.pixels.data(), tile.pixels.size(), StorageModeZlib, block))
        return false;
    // No length is written separately, because readPatternTile finds it in the first four bytes of
    // the encoded block.
    out.write(block.data(), qint64(block.size()));
    return out.ok();
}

void writeLegacyImage(BinaryWriter& out, const TVecData& object)
{
    static const TLegacyImage none;
    const TLegacyImage& image = object.ImageBitmap ? *object.ImageBitmap : none;
    out.u32(image.Width);
    out.u32(image.Height);
    // The reader works out the size as Width * 3 * Height, so Rows must hold exactly that many
    // bytes: 15,000 for 100 by 50.
    out.write(image.Rows.data(), qint64(image.Rows.size()));
}

void writeDashAndArrows(BinaryWriter& out, const TVecData& object, int32_t version, bool capRecord)
{
    out.f64(object.DashCount);
    for (double length : object.DashLengths)
        out.f64(length);
    out.i32(object.ArrowFlags[0]);
    out.i32(object.ArrowFlags[1]);
    if (capRecord && version >= 181 && object.ArrowFlags[0] == 1) {
        // With the flag at 1 the reader expects cap data in any case, so an object without a cap
        // writes the default one.
        const TArrowCap defaults;
        (object.ArrowCap ? *object.ArrowCap : defaults).WriteToFile(out);
    }
}

void writeGradient(BinaryWriter& out, const TVecData& object, uint8_t hasGradient)
{
    out.u32(hasGradient);
    if (!hasGradient)
        return;
    out.i32(object.GradientType);
    out.i32(object.GradientDirection);
    // The size of the vector is written, not GradientColorCount, so the count always matches the
    // colours that follow.
    out.i32(int32_t(object.GradientColors.size()));
    for (uint32_t colour : object.GradientColors)
        out.u32(colour);
}

bool writeMotif(BinaryWriter& out, const TVecData& object, TRecordWriteState& state, int depth)
{
    // At the deepest level the motif is written as none, because the reader refuses children
    // there.
    const bool children = object.MotifPath && depth < MaxChildDepth;
    out.u32(children ? object.MotifPath : 0);
    if (!children)
        return out.ok();
    out.i32(object.MotifMode);
    out.f64(object.MotifGap);
    out.i32(object.MotifCount);
    out.f64(object.MotifScale);
    out.f64(object.MotifWidth);
    out.f64(object.MotifHeight);
    // Of the motif's fields only the centre is a position, so it alone is shifted; gap, scale and
    // size stay as they are.
    out.f64(object.MotifCentreX - state.Offset.x());
    out.f64(object.MotifCentreY - state.Offset.y());
    // ChildCount is not used, since it may still include children that readMotif dropped.
    out.i32(int32_t(object.Children.size()));
    for (const auto& child : object.Children)
        if (!WriteObjectRecord(out, *child, state, depth + 1))
            return false;
    return true;
}

bool writeCurve(BinaryWriter& out, const TVecData& object, TRecordWriteState& state, int depth)
{
    const int32_t v = state.Version;
    const Fills fills = fillsOf(object, state, depth);
    out.u8(object.DashStyle);
    writePenWidth(out, object.LineWidth, v);
    // The count says how many points follow: never more than there are.
    const int held = int(object.Points.size());
    // With a Count of 5 but only 7 points held, (7 - 1) / 3 gives 2 segments, and all 7 points are
    // written. Leftover points that do not fill a segment are left out.
    const int32_t segments = held > 0 ? std::min<int32_t>(std::max(object.Count, 0), (held - 1) / 3) : 0;
    const int points = held > 0 ? 3 * segments + 1 : 0;
    out.i32(segments);
    out.u8(object.RoundCaps);
    out.u8(fills.filled);
    out.u8(object.WindingFill);
    out.u32(fills.lineColor);
    out.u32(fills.fillColor);
    if (v >= 110) {
        out.u8(object.Closed);
        // Versions 110 to 150 take the group as a bit mask, so 30005 goes out as 0x1005.
        out.i32(v >= 160 ? object.GroupCode : int32_t(GroupMaskFromCode(object.GroupCode)));
    }
    const QPointF offset(state.Offset);
    // The reader expects a point even for 0 segments, so an object without points writes one at 0,
    // 0, with no offset taken off.
    for (int i = 0; i < std::max(points, 1); ++i) {
        const QPointF p = i < points ? object.Points[size_t(i)] - offset : QPointF();
        if (v >= 120) {
            out.f64(p.x());
            out.f64(p.y());
        } else {
            // Versions before 120 drop the fraction towards zero, after the offset is taken off:
            // 12.7 becomes 12 and -12.7 becomes -12.
            out.i32(int32_t(std::trunc(p.x())));
            out.i32(int32_t(std::trunc(p.y())));
        }
    }
    out.u8(fills.hasPattern);
    if (fills.hasPattern && !writePatternTile(out, object, v))
        return false;
    if (v >= 150)
        writeDashAndArrows(out, object, v, true);
    if (v >= 160)
        writeGradient(out, object, fills.hasGradient);
    return (v < 170 || writeMotif(out, object, state, depth)) && out.ok();
}

bool writeShape(BinaryWriter& out, const TVecData& object, TRecordWriteState& state, int depth)
{
    const int32_t v = state.Version;
    const Fills fills = fillsOf(object, state, depth);
    out.u8(object.DashStyle);
    writePenWidth(out, object.LineWidth, v);
    out.u8(object.RoundCaps);
    out.u8(fills.filled);
    out.u8(object.WindingFill);
    out.u32(fills.lineColor);
    out.u32(fills.fillColor);
    // The hasPattern flag from fillsOf speaks of a tile, which shapes do not write, so the image
    // gets its own flag here and has to honour StripFills itself.
    const uint8_t image = state.StripFills ? 0 : uint8_t(object.HasPattern && object.ImageBitmap);
    out.u8(image);
    if (image)
        writeLegacyImage(out, object);
    if (v >= 150)
        writeDashAndArrows(out, object, v, false);
    if (v >= 160)
        writeGradient(out, object, fills.hasGradient);
    return (v < 170 || writeMotif(out, object, state, depth)) && out.ok();
}

void writePlainText(BinaryWriter& out, const TVecData& object, TRecordWriteState& state, int depth)
{
    // Only the line colour is stored, but the call can still mark the state as stripped because of
    // another fill the text carries.
    out.u32(fillsOf(object, state, depth).lineColor);
    WriteLogFont(out, object.Font);
    if (state.Version >= 180) {
        out.i32(int32_t(object.Text.size()));
        for (QChar c : object.Text)
            out.u16(c.unicode());
        return;
    }
    // Every byte of the text in the code page, so that a double-byte text
    // reads back whole.
    const QByteArray bytes = platform::encodeAnsi(object.Text);
    // The count is in encoded bytes, which can be more than the characters of the text.
    out.i32(int32_t(bytes.size()));
    out.bytes(bytes);
}

void writeGlyph(BinaryWriter& out, const GlyphRecord& glyph, int32_t version)
{
    out.u8(glyph.GlyphSelected);
    out.i32(glyph.CellWidth);
    out.i32(glyph.CellHeight);
    if (version >= 180) {
        WriteLogFont(out, glyph.GlyphFont);
        out.u16(glyph.Character[0]);
        out.u16(glyph.Character[1]);
        out.i32(glyph.GlyphFlag);
    } else {
        WriteLogFont(out, AnsiFont(glyph.GlyphFont));
        // A GlyphFlag of 2 means that both units of Character are in use. A first unit of 0 gives
        // an empty string, which is stored as two zero bytes.
        const int units = glyph.GlyphFlag == 2 ? 2 : 1;
        const QByteArray bytes = platform::encodeAnsi(
            QString::fromUtf16(glyph.Character.data(), glyph.Character[0] ? units : 0));
        const bool twoBytes = bytes.size() >= 2;
        out.u8(bytes.isEmpty() ? 0 : uint8_t(bytes[0]));
        out.u8(twoBytes ? uint8_t(bytes[1]) : 0);
        // The count follows the encoded bytes, so one unit that encodes to two bytes is stored as
        // 2. ReadGlyphFont passes over this value and sets its own.
        out.i32(twoBytes ? 2 : glyph.GlyphFlag);
    }
    out.u32(glyph.GlyphColor);
    out.i32(glyph.Advance);
    out.f32(glyph.LineSpacingFactor);
    out.f32(glyph.SpacingFactor);
    if (version >= 150) {
        out.u8(glyph.UseDefaultFace);
        // Six slots of 4 bytes make up the 24 bytes that readGlyph skips, so their number and size
        // must not change.
        for (double slot : { glyph.PathX, glyph.PathY, glyph.TangentX, glyph.TangentY, glyph.NormalX, glyph.NormalY })
            out.u32(lowBits(slot));
    }
}

void writePathText(BinaryWriter& out, const TVecData& object, TRecordWriteState& state)
{
    const int32_t v = state.Version;
    const QPoint offset = state.Offset;
    out.i32(object.TextBoxA);
    out.i32(object.TextBoxB);
    out.f64(object.TextAngle);
    // The origin and centre are positions and move with the offset; the two TextBox values and the
    // angle are written unshifted.
    out.i32(object.TextOrigin.x() - offset.x());
    out.i32(object.TextOrigin.y() - offset.y());
    out.i32(object.TextCentre.x() - offset.x());
    out.i32(object.TextCentre.y() - offset.y());
    if (v == 120 || v >= 150) {
        const TVecData* path = object.Words ? object.Words->Path : nullptr;
        // Without a path, or without a PathIndex function to number it, the text is stored as
        // following none. The index must count objects in the order they are written, since
        // linkPath looks it up among those already read.
        out.i32(path && state.PathIndex ? state.PathIndex(*path) : -1);
    }
    WriteTextLinesAndBox(out, object, offset,
        [v](BinaryWriter& to, const GlyphRecord& glyph) { writeGlyph(to, glyph, v); });
}

} // namespace

void WriteTextLinesAndBox(BinaryWriter& out, const TVecData& object, QPoint offset,
    const std::function<void(BinaryWriter&, const GlyphRecord&)>& writeGlyph)
{
    // A text without Words is written with no lines, and its box still follows.
    const int lines = object.Words ? object.Words->LineCount() : 0;
    out.i32(lines);
    for (int l = 0; l < lines; ++l) {
        const TLineTextBox& line = *object.Words->Lines[size_t(l)];
        out.i32(int32_t(line.Glyphs.size()));
        for (const auto& glyph : line.Glyphs)
            writeGlyph(out, *glyph);
        out.i32(line.LineHeight);
    }
    for (int i = 0; i < 5; ++i) {
        // Five points are written whatever the object holds, because the reader takes five.
        // Missing ones go out as 0, 0 without the offset.
        const QPointF p = i < int(object.Points.size()) ? object.Points[size_t(i)] - QPointF(offset) : QPointF();
        out.f64(p.x());
        out.f64(p.y());
    }
    out.i32(object.Count);
}

bool WriteObjectRecord(BinaryWriter& out, const TVecData& object, TRecordWriteState& state, int depth)
{
    out.u8(object.Kind);
    out.i32(object.Bounds.left - state.Offset.x());
    out.i32(object.Bounds.top - state.Offset.y());
    out.i32(object.Bounds.right - state.Offset.x());
    out.i32(object.Bounds.bottom - state.Offset.y());
    if (state.Version >= 150)
        out.u8(object.AntiAlias);
    switch (object.Kind) {
    case VecPolyLine:
    case VecBezier:
        return writeCurve(out, object, state, depth);
    case VecRectangle:
    case VecEllipse:
        return writeShape(out, object, state, depth);
    case VecPlainText:
        writePlainText(out, object, state, depth);
        break;
    case VecPathText:
        // A path text inside a motif ends after the head, which is where ReadObjectRecord stops as
        // well.
        if (depth == 0)
            writePathText(out, object, state);
        break;
    default:
        break;
    }
    // The text writers return nothing, so a failed write in them shows only in the state of the
    // stream.
    return out.ok();
}
