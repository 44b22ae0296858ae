/*
 * Turns the selected vector objects of a layer into one binary block and rebuilds objects from
 * such a block. Packing first chooses the objects and measures the frame, then writes a head and
 * one record per object; packRecord branches on Kind and is entered again for motif children.
 * Unpacking mirrors this field by field through an Unpacker whose reader, version and mirror flag
 * serve all nested records, so the order of fields must change on both sides together. Pasting
 * unpacks into a separate list and touches the document only when that succeeds.
 */
#include "vector/VecClipboard.h"

#include "imaging/SarvikBitmap.h"
#include "platform/BinaryStream.h"
#include "vector/LogFont.h"
#include "vector/VecFloatingCopy.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecReach.h"
#include "vector/VecRecord.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// The least a text line takes: a 4-byte glyph count and a 4-byte height. It bounds the line count
// before any line is made.
constexpr int LineMin = 8;

// Drops the fraction toward zero and clamps before the cast, because casting a double outside the
// int32 range is undefined. 5.2 gives 5, -3.7 gives -3 and 1e12 gives 2147483647.
int32_t truncated32(double v)
{
    return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// ---- packing ----------------------------------------------------------------------------

void packHead(BinaryWriter& out, const TVecData& object, QPoint origin)
{
    out.u8(object.Kind);
    out.i32(object.Bounds.left - origin.x());
    out.i32(object.Bounds.top - origin.y());
    out.i32(object.Bounds.right - origin.x());
    out.i32(object.Bounds.bottom - origin.y());
}

// The caller has checked that the tile is allocated. Seven int32 come first, then the rows at
// three bytes a pixel without padding: a tile 10 wide and 4 high adds 28 + 4 * 30 = 148 bytes.
void packTile(BinaryWriter& out, const TVecData& object)
{
    const kit::KitBitmap& tile = object.PatternTile->KitHandle;
    for (int32_t v : { object.PatternAngle, object.PatternOffsetX, object.PatternOffsetY, object.PatternScaleX,
             object.PatternScaleY, tile.width, tile.height })
        out.i32(v);
    for (int32_t y = 0; y < tile.height; ++y)
        out.write(tile.row(y), qint64(tile.width) * 3);
}

void packRecord(BinaryWriter& out, const TVecData& object, QPoint origin, bool child);

void packCurveBody(BinaryWriter& out, const TVecData& object, QPoint origin, bool child)
{
    const int held = int(object.Points.size());
    // The count is cut to what the point array can back, as n segments need 3n + 1 points. With
    // Count 5 but only 10 points held, (10 - 1) / 3 gives 3 segments; a negative Count or an empty
    // array gives 0.
    const int32_t segments = held > 0 ? std::min<int32_t>(std::max(object.Count, 0), (held - 1) / 3) : 0;
    out.u8(object.DashStyle);
    out.f64(object.LineWidth);
    out.i32(segments);
    for (uint8_t b : { object.RoundCaps, object.Filled, object.WindingFill, object.AntiAlias })
        out.u8(b);
    out.u32(object.LineColor);
    out.u32(object.FillColor);
    out.u8(object.Closed);
    out.i32(object.GroupCode);
    const QPointF shift(origin);
    // The reader expects 3 * segments + 1 points even for 0 segments, so an object without points
    // still writes one, at (0, 0), and the fields behind it stay in step.
    for (int i = 0; i < 3 * segments + 1; ++i) {
        const QPointF p = i < held ? object.Points[size_t(i)] - shift : QPointF();
        out.f64(p.x());
        out.f64(p.y());
    }
    // The byte says whether a tile really follows, not merely whether HasPattern is set; with the
    // flag alone the reader would take the dash fields for tile sizes.
    const bool tile = object.HasPattern && object.PatternTile && object.PatternTile->KitHandle.allocated;
    out.u8(tile ? 1 : 0);
    if (tile)
        packTile(out, object);
    out.f64(object.DashCount);
    for (double length : object.DashLengths)
        out.f64(length);
    out.i32(object.ArrowFlags[0]);
    out.i32(object.ArrowFlags[1]);
    if (object.ArrowFlags[0] != 0 && object.ArrowCap) {
        uint8_t cap[TArrowCap::RecordSize()];
        object.ArrowCap->Pack(cap);
        out.write(cap, sizeof cap);
    }
    out.u8(object.HasGradient ? 1 : 0);
    if (object.HasGradient) {
        out.i32(object.GradientType);
        out.i32(object.GradientDirection);
        out.i32(int32_t(object.GradientColors.size()));
        for (uint32_t colour : object.GradientColors)
            out.u32(colour);
    }
    out.u8(object.MotifPath ? 1 : 0);
    if (!object.MotifPath)
        return;
    // A child states no children, whatever it holds, since unpacking refuses a nested record with
    // a count other than 0. The motif fields themselves are written for children too.
    out.i32(child ? 0 : int32_t(object.Children.size()));
    out.i32(object.MotifMode);
    out.f64(object.MotifGap);
    out.i32(object.MotifCount);
    for (double v : { object.MotifScale, object.MotifWidth, object.MotifHeight, object.MotifCentreX,
             object.MotifCentreY })
        out.f64(v);
    if (!child)
        for (const auto& motif : object.Children)
            packRecord(out, *motif, QPoint(), true);
}

void packGlyph(BinaryWriter& out, const GlyphRecord& glyph)
{
    out.u8(0);
    out.u8(glyph.UseDefaultFace);
    out.i32(glyph.CellWidth);
    out.i32(glyph.CellHeight);
    WriteLogFont(out, glyph.GlyphFont);
    out.u16(glyph.Character[0]);
    out.u16(glyph.Character[1]);
    out.i32(glyph.GlyphFlag);
    out.u32(glyph.GlyphColor);
    out.i32(glyph.Advance);
    out.f32(glyph.SpacingFactor);
    out.f32(glyph.LineSpacingFactor);
}

// AntiAlias stands first in a child record and behind the angle in a top-level one, and only the
// latter carries a GroupCode; Unpacker::pathText branches at the same places. The origin arrives
// as zero: relativeTextCopy has already shifted a top-level text, which must not be shifted twice,
// and children keep their own coordinates.
void packPathText(BinaryWriter& out, const TVecData& object, QPoint origin, bool child)
{
    if (child)
        out.u8(object.AntiAlias);
    out.i32(object.TextBoxA);
    out.i32(object.TextBoxB);
    out.f64(object.TextAngle);
    if (!child)
        out.u8(object.AntiAlias);
    out.i32(object.TextOrigin.x() - origin.x());
    out.i32(object.TextOrigin.y() - origin.y());
    out.i32(object.TextCentre.x() - origin.x());
    out.i32(object.TextCentre.y() - origin.y());
    if (!child)
        out.i32(object.GroupCode);
    WriteTextLinesAndBox(out, object, origin, packGlyph);
}

void packPlainText(BinaryWriter& out, const TVecData& object, bool child)
{
    if (child)
        out.u8(object.AntiAlias);
    out.u32(object.LineColor);
    WriteLogFont(out, object.Font);
    out.i32(int32_t(object.Text.size()));
    if (!child)
        out.u8(object.AntiAlias);
    for (QChar c : object.Text)
        out.u16(c.unicode());
}

void packRecord(BinaryWriter& out, const TVecData& object, QPoint origin, bool child)
{
    packHead(out, object, origin);
    switch (object.Kind) {
    case VecPolyLine:
    case VecBezier:
        packCurveBody(out, object, origin, child);
        break;
    case VecPlainText:
        packPlainText(out, object, child);
        break;
    case VecPathText:
        packPathText(out, object, origin, child);
        break;
    default:
        break;
    }
}

// A path text as it goes on the clipboard: without its path, its box and
// origin relative to the frame, its centre in the middle of its bounds.
std::unique_ptr<TVecData> relativeTextCopy(const TVecData& text, QPoint origin)
{
    auto copy = CopyOf(text, text.GetLayerKey());
    if (copy->Words) {
        copy->Words->Path = nullptr;
        copy->Words->OwnedPath.reset();
    }
    for (QPointF& p : copy->Points)
        p -= QPointF(origin);
    copy->Bounds = { text.Bounds.left - origin.x(), text.Bounds.top - origin.y(), text.Bounds.right - origin.x(),
        text.Bounds.bottom - origin.y() };
    copy->TextOrigin -= origin;
    copy->TextCentre = QPoint((copy->Bounds.left + copy->Bounds.right) / 2, (copy->Bounds.top + copy->Bounds.bottom) / 2);
    return copy;
}

// ---- unpacking --------------------------------------------------------------------------

// count items of at least `each` bytes can still follow.
bool fitsIn(BinaryReader& in, int64_t count, int64_t each)
{
    // Dividing the bytes left instead of multiplying the count keeps huge counts from overflowing;
    // each must not be 0. With 119 bytes left and each 4 the limit is 29, so a count of 30 is
    // refused.
    return in.ok() && count >= 0 && count <= in.remaining() / each;
}

// Holds what nested records share: the one reader, whose position the methods move forward, and
// the version, which decides the optional fields. A method returning false ends the whole block,
// since nothing in the data marks where the next record would start.
struct Unpacker {
    BinaryReader& in;
    int32_t version;
    int32_t layerKey;
    bool mirrorDrawing;
    // Set once a pattern tile or a path text is met while mirror drawing, in a child as well.
    // Reading goes on to the end of the top-level record, so damage in it is reported as Malformed
    // before MirrorRefused is considered.
    bool mirrorStop = false;

    bool record(TVecData& object, bool child);
    bool curve(TVecData& object, bool child);
    bool tile(TVecData& object);
    bool glyph(GlyphRecord& glyph);
    bool lines(TVecData& object);
    bool pathText(TVecData& object, bool child);
    bool plainText(TVecData& object, bool child);
};

bool Unpacker::tile(TVecData& object)
{
    object.PatternAngle = in.i32();
    object.PatternOffsetX = in.i32();
    object.PatternOffsetY = in.i32();
    object.PatternScaleX = in.i32();
    object.PatternScaleY = in.i32();
    const int32_t width = in.i32(), height = in.i32();
    // The size test comes last because it divides by height, which the tests before it have shown
    // to be at least 1. A 10 by 4 tile needs 30 <= remaining / 4, so 120 bytes.
    if (!in.ok() || width < 1 || height < 1 || !fitsIn(in, int64_t(width) * 3, height))
        return false;
    auto bitmap = std::make_unique<TSarvikBitmap>();
    if (!bitmap->Create(width, height, nullptr, 24))
        return false;
    for (int32_t y = 0; y < height; ++y)
        if (!in.read(bitmap->KitHandle.row(y), qint64(width) * 3))
            return false;
    object.PatternTile = std::move(bitmap);
    if (mirrorDrawing)
        mirrorStop = true;
    return true;
}

bool Unpacker::curve(TVecData& object, bool child)
{
    object.DashStyle = in.u8();
    object.LineWidth = in.f64();
    object.Count = in.i32();
    object.RoundCaps = in.u8();
    object.Filled = in.u8();
    object.WindingFill = in.u8();
    object.AntiAlias = in.u8();
    object.LineColor = in.u32();
    object.FillColor = in.u32();
    object.Closed = in.u8();
    object.GroupCode = in.i32();
    // Checked before ResizePoints makes room for the points: each takes two doubles, 16 bytes, and
    // the sum is done in 64 bits because 3 * Count could overflow an int32.
    if (!in.ok() || !std::isfinite(object.LineWidth) || object.Count < 0
        || !fitsIn(in, 3 * int64_t(object.Count) + 1, 16))
        return false;
    object.LineWidth = LineWidthInReach(object.LineWidth);
    object.ResizePoints(3 * object.Count + 1);
    for (QPointF& p : object.Points) {
        // x goes into a local first, because the order in which constructor arguments are
        // evaluated is not fixed and two reads in one call could swap the coordinates.
        const double x = in.f64();
        p = QPointF(x, in.f64());
    }
    object.HasPattern = in.u8();
    if (object.HasPattern && !tile(object))
        return false;
    object.DashCount = in.f64();
    for (double& length : object.DashLengths)
        length = in.f64();
    // A braced list is evaluated left to right, so the flags are read in the order they were
    // written. SetArrowFlag runs before ArrowCap is tested, so the test sees the state the setter
    // leaves.
    const int32_t flags[2] = { in.i32(), in.i32() };
    object.SetArrowFlag(0, flags[0]);
    object.SetArrowFlag(1, flags[1]);
    if (version > 180 && flags[0] == 1 && object.ArrowCap) {
        uint8_t cap[TArrowCap::RecordSize()];
        if (!in.read(cap, sizeof cap))
            return false;
        object.ArrowCap->Unpack(cap);
    }
    // The tail depends on the version: a record up to 159 ends before the gradient, one from 160
    // to 169 after it, and 170 upward goes on with the motif part.
    if (version > 159) {
        object.HasGradient = in.u8();
        if (object.HasGradient && !ReadGradientBody(in, object))
            return false;
    }
    if (version <= 169)
        return in.ok();
    object.MotifPath = in.u8();
    if (!object.MotifPath)
        return in.ok();
    object.ChildCount = in.i32();
    if (!ReadMotifFields(in, object))
        return false;
    // Children carry their motif's fields but never children of their own.
    if (!fitsIn(in, object.ChildCount, ClipboardRecordHeadSize) || (child && object.ChildCount != 0))
        return false;
    for (int32_t i = 0; i < object.ChildCount; ++i) {
        auto motif = std::make_unique<TVecData>(layerKey);
        if (!record(*motif, true))
            return false;
        object.Children.push_back(std::move(motif));
    }
    return in.ok();
}

bool Unpacker::glyph(GlyphRecord& glyph)
{
    in.u8();  // the selection is never taken over
    glyph.UseDefaultFace = in.u8();
    glyph.CellWidth = in.i32();
    glyph.CellHeight = in.i32();
    // The writer puts two characters and the flag between the font and the colour. ReadGlyphFont
    // has to consume them as well, since the colour is the next field read here.
    ReadGlyphFont(in, glyph, version > 170);
    glyph.GlyphColor = in.u32();
    glyph.Advance = in.i32();
    glyph.SpacingFactor = in.f32();
    glyph.LineSpacingFactor = in.f32();
    return in.ok() && (glyph.GlyphFlag == 1 || glyph.GlyphFlag == 2);
}

bool Unpacker::lines(TVecData& object)
{
    object.Words = std::make_unique<TWordList>();
    const int32_t lineCount = in.i32();
    if (!fitsIn(in, lineCount, LineMin))
        return false;
    const int glyphBytes = version > 170 ? ClipboardGlyphSize : ClipboardLegacyGlyphSize;
    for (int32_t l = 0; l < lineCount; ++l) {
        auto line = std::make_unique<TLineTextBox>();
        const int32_t glyphCount = in.i32();
        if (!fitsIn(in, glyphCount, glyphBytes))
            return false;
        for (int32_t g = 0; g < glyphCount; ++g) {
            auto one = std::make_unique<GlyphRecord>();
            if (!glyph(*one))
                return false;
            line->Glyphs.push_back(std::move(one));
        }
        line->LineHeight = in.i32();
        object.Words->AddLine(std::move(line));
    }
    object.ResizePoints(5);
    for (QPointF& p : object.Points) {
        const double x = in.f64();
        p = QPointF(x, in.f64());
    }
    object.Count = in.i32();
    return in.ok();
}

bool Unpacker::pathText(TVecData& object, bool child)
{
    if (child)
        object.AntiAlias = in.u8();
    object.TextBoxA = in.i32();
    object.TextBoxB = in.i32();
    object.TextAngle = in.f64();
    if (!child)
        object.AntiAlias = in.u8();
    object.TextOrigin.setX(in.i32());
    object.TextOrigin.setY(in.i32());
    object.TextCentre.setX(in.i32());
    object.TextCentre.setY(in.i32());
    if (!child && version > 169)
        object.GroupCode = in.i32();
    if (mirrorDrawing)
        mirrorStop = true;
    return in.ok() && std::isfinite(object.TextAngle) && lines(object);
}

bool Unpacker::plainText(TVecData& object, bool child)
{
    if (child)
        object.AntiAlias = in.u8();
    object.LineColor = in.u32();
    ReadLogFont(in, object.Font);
    object.Font.lfHeight = FontHeightInReach(object.Font.lfHeight);
    const int32_t count = in.i32();
    if (!child)
        object.AntiAlias = in.u8();
    if (!fitsIn(in, count, 2))
        return false;
    for (int32_t i = 0; i < count; ++i)
        object.Text.append(QChar(in.u16()));
    object.Count = count;
    return in.ok();
}

bool Unpacker::record(TVecData& object, bool child)
{
    object.Kind = in.u8();
    object.Bounds.left = in.i32();
    object.Bounds.top = in.i32();
    object.Bounds.right = in.i32();
    object.Bounds.bottom = in.i32();
    if (!in.ok())
        return false;
    // An unknown kind fails the block, because without knowing the record's length the reader
    // cannot find the next one.
    switch (object.Kind) {
    case VecPolyLine:
    case VecBezier:
        return curve(object, child);
    case VecPlainText:
        return plainText(object, child);
    case VecPathText:
        return pathText(object, child);
    case VecRectangle:
    case VecEllipse:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CopiedToClipboard(const TVecData& object, int32_t layerKey)
{
    return object.IsOnLayer(layerKey) && object.Selected && !object.PathOwner;
}

TClipboardCopy PackSelectedObjects(const TVecList& list, int32_t layerKey)
{
    TClipboardCopy copy;
    std::vector<const TVecData*> chosen;
    for (const auto& object : list) {
        if (!CopiedToClipboard(*object, layerKey))
            continue;
        chosen.push_back(object.get());
        const TileRect& b = object->Bounds;
        if (object->Kind == VecPathText) {
            UniteArea(copy.Frame, b);
            continue;
        }
        // A stroke reaches past the bounds, so the frame grows by twice the pen width cut to an
        // integer, while a path text adds its bare bounds. Width 2.6 and a left edge of 100 give
        // grow 5, a left of 95 and a margin of 2.
        const int32_t grow = truncated32(2 * object->LineWidth);
        copy.Frame.left = std::min(copy.Frame.left, b.left - grow);
        copy.Frame.top = std::min(copy.Frame.top, b.top - grow);
        copy.Frame.right = std::max(copy.Frame.right, b.right + grow);
        copy.Frame.bottom = std::max(copy.Frame.bottom, b.bottom + grow);
        copy.FrameMargin = std::max(copy.FrameMargin, truncated32(object->LineWidth));
    }
    copy.Count = int32_t(chosen.size());
    if (chosen.empty())
        return copy;
    QBuffer buffer(&copy.Block);
    buffer.open(QIODevice::WriteOnly);
    BinaryWriter out(buffer);
    // 4 + 1 + 4 bytes make ClipboardHeadSize. At 1 the middle byte would have the reader fill
    // every closed object; 0 leaves each object's Filled as packed.
    out.u32(uint32_t(chosen.size()));
    out.u8(0);
    out.u32(ClipboardBlockVersion);
    const QPoint origin(copy.Frame.left, copy.Frame.top);
    for (const TVecData* object : chosen) {
        if (object->Kind == VecPathText)
            packRecord(out, *relativeTextCopy(*object, origin), QPoint(), false);
        else
            packRecord(out, *object, origin, false);
    }
    return copy;
}

TPasteResult UnpackClipboardBlock(const QByteArray& block, int32_t layerKey, bool mirrorDrawing, TVecList& out)
{
    out.clear();
    if (block.size() < ClipboardHeadSize)
        return block.isEmpty() ? TPasteResult::Nothing : TPasteResult::Malformed;
    BinaryReader in(block.constData(), block.size());
    const uint32_t count = in.u32();
    const uint8_t fillClosed = in.u8();
    const int32_t version = in.i32();
    // Judged before the count, so a block of a newer layout is Refused rather than called
    // Malformed. A version with the top bit set reads as negative and falls below the oldest.
    if (version < ClipboardOldestVersion || version > ClipboardBlockVersion)
        return TPasteResult::Refused;
    if (!fitsIn(in, count, ClipboardRecordHeadSize))
        return TPasteResult::Malformed;
    Unpacker unpacker { in, version, layerKey, mirrorDrawing };
    // The objects collect here and reach out only at the end, so each early return leaves out
    // empty even when earlier records were good.
    TVecList made;
    for (uint32_t i = 0; i < count; ++i) {
        auto object = std::make_unique<TVecData>(layerKey);
        if (!unpacker.record(*object, false))
            return TPasteResult::Malformed;
        if (unpacker.mirrorStop)
            return TPasteResult::MirrorRefused;
        // The older rectangles and ellipses come without their data: there
        // is nothing of them to draw.
        if (object->Kind == VecRectangle || object->Kind == VecEllipse)
            continue;
        object->Selected = 1;
        if (fillClosed == 1 && object->Closed)
            object->Filled = 1;
        made.push_back(std::move(object));
    }
    if (made.empty())
        return TPasteResult::Nothing;
    out = std::move(made);
    return TPasteResult::Pasted;
}

TileRect FloatingFrameOf(TVecList& list, int32_t layerKey, int32_t& margin)
{
    TileRect frame { 50000, 50000, 0, 0 };
    margin = 0;
    for (const auto& object : list) {
        if (!object->IsOnLayer(layerKey) || !object->Selected)
            continue;
        if (object->IsCurve() || object->Kind == VecPathText)
            object->UpdateBounds();
        // Pens of 1.5 and 4 give a margin of 5, the larger of trunc(2.5) and trunc(5), and grow
        // their bounds by 3 and 8. With nothing selected the inverted start frame and margin 0
        // come back.
        margin = std::max(margin, truncated32(object->LineWidth + 1));
        const int32_t grow = truncated32(2 * object->LineWidth);
        const TileRect& b = object->Bounds;
        UniteArea(frame, { b.left - grow, b.top - grow, b.right + grow, b.bottom + grow });
    }
    return frame;
}

TPasteResult PasteClipboardBlock(const QByteArray& block, TVecList& list, int32_t layerKey, VQAbstractUndo* undo,
    TVecDocumentState& state, int32_t& groupCounter, bool mirrorDrawing, TileRect& frame, int32_t& margin,
    const std::function<void(TVecList&)>& settle)
{
    if (state.FloatingActive)
        return TPasteResult::Nothing;
    TVecList made;
    const TPasteResult result = UnpackClipboardBlock(block, layerKey, mirrorDrawing, made);
    if (result != TPasteResult::Pasted)
        return result;
    // Cleared only after the block has unpacked. FloatingFrameOf goes by Selected, so an object
    // left selected here would be taken into the floating frame.
    for (auto& object : list)
        if (object->IsOnLayer(layerKey))
            object->Selected = 0;
    std::vector<TVecData*> pasted;
    for (auto& object : made)
        pasted.push_back(object.get());
    RenumberGroups(pasted, groupCounter);
    if (settle)
        settle(made);
    bool open = false;
    for (auto& object : made) {
        list.push_back(std::move(object));
        // The object is already in the list when its step is recorded, at the index it has just
        // received. The last argument is true for the first object only and opens the bundle that
        // the rest join.
        if (undo)
            undo->Record(UndoCreate, int32_t(list.size() - 1), &list, 0, !open);
        open = true;
    }
    state.FloatingActive = 1;
    state.HasSelection = 1;
    state.SeveralSelected = pasted.size() > 1 ? 1 : 0;
    frame = FloatingFrameOf(list, layerKey, margin);
    return TPasteResult::Pasted;
}
