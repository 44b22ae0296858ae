/*
 * Turns one stored record back into a vector object. ReadObjectRecord reads the head and picks a
 * body reader by kind; motif children come back through it one level deeper. The fields are read
 * in the order VecRecordWrite.cpp writes them, and the version in the shared state decides which
 * are present, so a layout change on one side needs the same change on the other. The state also
 * carries the block that path texts link into and the largest group number met.
 */
#include "vector/VecRecord.h"

#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"
#include "vector/LogFont.h"
#include "vector/VecReach.h"
#include "vector/VecRecordDetail.h"
#include "vector/WordList.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::BinaryReader;
using namespace vecrecord;

namespace {

// count items of at least `each` bytes can still follow.
bool fits(BinaryReader& in, int64_t count, int64_t each)
{
    // Dividing the bytes left, instead of multiplying the count, leaves nothing to overflow. With
    // 100 bytes left and 16 for each item, 6 items pass and 7 fail.
    return in.ok() && count >= 0 && count <= in.remaining() / each;
}

// This is 2^28, so the sum or difference of two bounds is at most 2^29 and fits int32_t.
constexpr int32_t MaxStoredBound = int32_t(1) << 28;

// Reads the pattern's placement and its 24-bit tile, whose pixels follow raw or as a zlib stream.
// The object receives the tile only after the pixels have been decoded.
bool readPatternTile(BinaryReader& in, TVecData& object, int32_t version)
{
    object.PatternAngle = in.i32();
    object.PatternOffsetX = in.i32();
    object.PatternOffsetY = in.i32();
    if (version >= 130) {
        object.PatternScaleX = in.i32();
        object.PatternScaleY = in.i32();
    }
    const int32_t width = in.i32();
    const int32_t height = in.i32();
    // The length is peeked at, not consumed: its four bytes belong to the block that
    // DecodeCompressedBlock is given whole.
    uint8_t lengthBytes[4];
    if (!in.ok() || width < 1 || height < 1 || !in.peek(lengthBytes, 4))
        return false;
    const int64_t rowBytes = kit::bytesPerLineFor(width, 24);
    if (rowBytes > std::numeric_limits<int64_t>::max() / height)
        return false;
    const int64_t n = rowBytes * height;
    // Put together low byte first in 64 bits, so a large length cannot turn negative. If the rows
    // take 1,032,000 bytes, a compressed length below 1000 is refused before the bitmap is
    // created.
    const int64_t stored = int64_t(lengthBytes[0]) | int64_t(lengthBytes[1]) << 8 | int64_t(lengthBytes[2]) << 16
        | int64_t(lengthBytes[3]) << 24;
    // The rows as they are only when the length is their size; else a stream
    // shorter than the rows, which can inflate to so many bytes.
    if (stored > n || stored > in.remaining() - 4 || (stored < n && n / MaxInflateRatio > stored))
        return false;
    const QByteArray block = in.bytes(4 + stored);
    auto tile = std::make_unique<TSarvikBitmap>();
    if (!in.ok() || !tile->Create(width, height, nullptr, 24))
        return false;
    const std::vector<uint8_t> bytes(block.begin(), block.end());
    if (!DecodeCompressedBlock(bytes, tile->KitHandle.pixels.data(), size_t(n), StorageModeZlib))
        return false;
    object.PatternTile = std::move(tile);
    return true;
}

bool readLegacyImage(BinaryReader& in, TVecData& object)
{
    auto image = std::make_unique<TLegacyImage>();
    image->Width = in.u32();
    image->Height = in.u32();
    // The width is widened before the multiplication, and the height is tested before it divides.
    // An image of 100 by 50 needs 300 bytes a row and 15,000 in all; one with no rows needs none.
    const uint64_t rowBytes = uint64_t(image->Width) * 3;
    if (!in.ok() || (image->Height > 0 && rowBytes > uint64_t(in.remaining()) / image->Height))
        return false;
    const QByteArray rows = in.bytes(qint64(rowBytes * image->Height));
    if (!in.ok())
        return false;
    image->Rows.assign(rows.begin(), rows.end());
    object.ImageBitmap = std::move(image);
    return true;
}

void readDashAndArrows(BinaryReader& in, TVecData& object, int32_t version, bool capRecord)
{
    object.DashCount = in.f64();
    for (double& length : object.DashLengths)
        length = in.f64();
    // Braced initialisers run left to right, so flags[0] is the first one stored. Before version
    // 181 only 0 and 1 are taken; with another value the object keeps the flag it had.
    const int32_t flags[2] = { in.i32(), in.i32() };
    for (int i = 0; i < 2; ++i)
        if (version >= 181 || flags[i] == 0 || flags[i] == 1)
            object.SetArrowFlag(i, flags[i]);
    // Cap data follows only in version 181, for curves whose first flag is 1. writeDashAndArrows
    // makes the same test, and if the two differed, every later field would be read from the wrong
    // place.
    if (version >= 181) {
        if (capRecord && object.ArrowFlags[0] == 1)
            object.ArrowCap->ReadFromFile(in);
    } else if (object.ArrowCap) {
        object.ArrowCap->SetDefaults();
    }
}

bool readGradient(BinaryReader& in, TVecData& object)
{
    object.HasGradient = uint8_t(in.u32());
    if (!object.HasGradient)
        return in.ok();
    return ReadGradientBody(in, object);
}

bool readMotif(BinaryReader& in, TVecData& object, TRecordReadState& state, int depth)
{
    object.MotifPath = uint8_t(in.u32());
    if (!object.MotifPath)
        return in.ok();
    if (!ReadMotifFields(in, object))
        return false;
    object.ChildCount = in.i32();
    // Motifs are read from version 170 on, where a head is 18 bytes, so 100 children need at least
    // 1800 bytes left. A negative count fails too.
    if (!fits(in, object.ChildCount, headSize(state.Version)))
        return false;
    // Objects at depth 0 and 1 may have children. At depth 2 only a count of 0 passes, which
    // bounds the recursion.
    if (object.ChildCount > 0 && depth >= MaxChildDepth)
        return false;
    for (int32_t i = 0; i < object.ChildCount; ++i) {
        auto child = std::make_unique<TVecData>(state.LayerKey);
        if (!ReadObjectRecord(in, *child, state, depth + 1))
            return false;
        // A child with a Count below 1 has to be read to find where the next one starts, but it is
        // then dropped. ChildCount can therefore be larger than the number of children held.
        if (child->Count >= 1)
            object.Children.push_back(std::move(child));
    }
    return true;
}

// Reads a poly-line or Bezier path, both stored as one start point and three more points per
// segment. Count is the number of segments, not of points.
bool readCurve(BinaryReader& in, TVecData& object, TRecordReadState& state, int depth)
{
    const int32_t v = state.Version;
    object.DashStyle = in.u8();
    object.LineWidth = LineWidthInReach(v >= 150 ? in.f64() : double(in.i32()));
    object.Count = in.i32();
    object.RoundCaps = in.u8();
    object.Filled = in.u8();
    object.WindingFill = in.u8();
    object.LineColor = in.u32();
    object.FillColor = in.u32();
    if (v >= 110) {
        object.Closed = in.u8();
        const int32_t group = in.i32();
        // A group code is the group number times 10000 plus a low part, so 30005 belongs to group
        // 3. The division below relies on this, so older masks are converted first.
        object.GroupCode = v >= 160 ? group : GroupCodeFromMask(uint32_t(group));
        state.LargestGroup = std::max(state.LargestGroup, object.GroupCode / 10000);
    }
    const int pointSize = v >= 120 ? 16 : 8;
    // A Count of 2 means 7 points: 112 bytes as doubles, 56 as integers. The sum is formed in 64
    // bits so that a huge count cannot wrap round and pass. A Count of 0 still has one point
    // stored.
    if (object.Count < 0 || !fits(in, 3 * int64_t(object.Count) + 1, pointSize))
        return false;
    const int points = 3 * object.Count + 1;
    const QByteArray raw = in.bytes(qint64(points) * pointSize);
    if (!in.ok())
        return false;
    object.ResizePoints(points);
    BinaryReader at(raw.constData(), raw.size());
    for (QPointF& p : object.Points) {
        const double x = v >= 120 ? at.f64() : at.i32();
        const double y = v >= 120 ? at.f64() : at.i32();
        if (!InVecReach(x) || !InVecReach(y))
            return false;
        p = QPointF(x, y);
    }
    // The pattern's bitmaps are made when the object is first painted.
    object.HasPattern = in.u8();
    if (object.HasPattern && !readPatternTile(in, object, v))
        return false;
    // Later versions carry more sections at the end, in this fixed order: a version 150 record
    // stops after the arrows, a version 160 record after the gradient.
    if (v >= 150)
        readDashAndArrows(in, object, v, true);
    if (v >= 160 && !readGradient(in, object))
        return false;
    return v < 170 || readMotif(in, object, state, depth);
}

// Follows the curve's layout without points, segment count, closed flag or group. A shape's
// pattern is an uncompressed image instead of a tile, and its arrow flags have no cap data after
// them.
bool readShape(BinaryReader& in, TVecData& object, TRecordReadState& state, int depth)
{
    const int32_t v = state.Version;
    object.DashStyle = in.u8();
    object.LineWidth = LineWidthInReach(v >= 150 ? in.f64() : double(in.i32()));
    object.RoundCaps = in.u8();
    object.Filled = in.u8();
    object.WindingFill = in.u8();
    object.LineColor = in.u32();
    object.FillColor = in.u32();
    object.HasPattern = in.u8();
    if (!in.ok() || (object.HasPattern && !readLegacyImage(in, object)))
        return false;
    if (v >= 150)
        readDashAndArrows(in, object, v, false);
    if (v >= 160 && !readGradient(in, object))
        return false;
    return v < 170 || readMotif(in, object, state, depth);
}

bool readPlainText(BinaryReader& in, TVecData& object, int32_t version)
{
    object.LineColor = in.u32();
    ReadLogFont(in, object.Font);
    object.Font.lfHeight = FontHeightInReach(object.Font.lfHeight);
    const int32_t count = in.i32();
    // The stored count is in UTF-16 units of two bytes from version 180 on, and in single code
    // page bytes before that.
    const int unit = version >= 180 ? 2 : 1;
    if (!fits(in, count, unit))
        return false;
    const QByteArray raw = in.bytes(qint64(count) * unit);
    if (version >= 180) {
        // Every stored unit, zeros included: the text keeps its count.
        object.Text.resize(count);
        BinaryReader units(raw.constData(), raw.size());
        for (QChar& c : object.Text)
            c = QChar(units.u16());
    } else {
        object.Text = platform::decodeAnsi(raw);
    }
    // Taken from the text and not from the stored count, because two bytes of a double-byte
    // character can decode to one unit.
    object.Count = int32_t(object.Text.size());
    return in.ok();
}

bool readGlyph(BinaryReader& in, GlyphRecord& glyph, int32_t version)
{
    glyph.GlyphSelected = in.u8();
    glyph.CellWidth = in.i32();
    glyph.CellHeight = in.i32();
    ReadGlyphFont(in, glyph, version >= 180);
    glyph.GlyphColor = in.u32();
    glyph.Advance = in.i32();
    glyph.LineSpacingFactor = in.f32();
    glyph.SpacingFactor = in.f32();
    if (version >= 150) {
        glyph.UseDefaultFace = in.u8();
        // These are the six placement slots of 4 bytes each. They hold only the low half of a
        // double, from which the value cannot be rebuilt.
        in.skip(24);
    }
    return in.ok();
}

bool readLines(BinaryReader& in, TWordList& words, int32_t version)
{
    const int32_t lineCount = in.i32();
    // Even an empty line takes 8 bytes, for its glyph count and its height.
    if (!fits(in, lineCount, 8))
        return false;
    for (int32_t l = 0; l < lineCount; ++l) {
        auto line = std::make_unique<TLineTextBox>();
        const int32_t glyphCount = in.i32();
        // A glyph takes 91 bytes before version 150, 116 from 150 to 170 and 150 from 180 on.
        if (!fits(in, glyphCount, glyphSize(version)))
            return false;
        for (int32_t g = 0; g < glyphCount; ++g) {
            auto glyph = std::make_unique<GlyphRecord>();
            if (!readGlyph(in, *glyph, version))
                return false;
            line->Glyphs.push_back(std::move(glyph));
        }
        line->LineHeight = in.i32();
        words.AddLine(std::move(line));
    }
    return in.ok();
}

// The path a stored index names: an earlier object of the same block, a
// poly-line or Bezier path that no other text follows yet.
bool linkPath(TVecData& text, int32_t index, TRecordReadState& state)
{
    if (index < 0)
        return true;
    // Block must hold the earlier objects in stored order, since the index counts from its start.
    // With no block, a text that names a path fails.
    if (!state.Block || index >= int64_t(state.Block->size()))
        return false;
    TVecData& path = *(*state.Block)[size_t(index)];
    if (!path.IsCurve() || path.PathOwner)
        return false;
    // The link is set at both ends; PathOwner is what makes a second text naming the same path
    // fail.
    text.Words->Path = &path;
    path.PathOwner = &text;
    return true;
}

bool readPathText(BinaryReader& in, TVecData& object, TRecordReadState& state)
{
    const int32_t v = state.Version;
    object.TextBoxA = in.i32();
    object.TextBoxB = in.i32();
    object.TextAngle = in.f64();
    object.TextOrigin.setX(in.i32());
    object.TextOrigin.setY(in.i32());
    object.TextCentre.setX(in.i32());
    object.TextCentre.setY(in.i32());
    // Versions 100, 110, 130 and 140 store no index, and -1 lets linkPath leave the text without a
    // path.
    const int32_t pathIndex = (v == 120 || v >= 150) ? in.i32() : -1;
    object.Words = std::make_unique<TWordList>();
    if (!readLines(in, *object.Words, v))
        return false;
    // The box is five points stored as doubles in every version, unlike a curve's points.
    object.ResizePoints(5);
    for (QPointF& p : object.Points) {
        const double x = in.f64();
        const double y = in.f64();
        if (!InVecReach(x) || !InVecReach(y))
            return false;
        p = QPointF(x, y);
    }
    object.Count = in.i32();
    // Linking comes last, so a text that failed to read never leaves a path pointing at an object
    // the caller drops.
    return in.ok() && linkPath(object, pathIndex, state);
}

} // namespace

bool ReadGradientBody(BinaryReader& in, TVecData& object)
{
    object.GradientType = in.i32();
    object.GradientDirection = in.i32();
    object.GradientColorCount = in.i32();
    // This also stops a negative count before the cast to size_t could make it enormous.
    if (!fits(in, object.GradientColorCount, 4))
        return false;
    object.GradientColors.resize(size_t(object.GradientColorCount));
    for (uint32_t& colour : object.GradientColors)
        colour = in.u32();
    return in.ok();
}

bool ReadMotifFields(BinaryReader& in, TVecData& object)
{
    object.MotifMode = in.i32();
    object.MotifGap = in.f64();
    object.MotifCount = in.i32();
    object.MotifScale = in.f64();
    object.MotifWidth = in.f64();
    object.MotifHeight = in.f64();
    object.MotifCentreX = in.f64();
    object.MotifCentreY = in.f64();
    return in.ok() && object.MotifCount <= MaxMotifCopies;
}

void ReadGlyphFont(BinaryReader& in, GlyphRecord& glyph, bool wide)
{
    if (wide) {
        ReadLogFont(in, glyph.GlyphFont);
        glyph.GlyphFont.lfHeight = FontHeightInReach(glyph.GlyphFont.lfHeight);
        glyph.Character = { char16_t(in.u16()), char16_t(in.u16()) };
        glyph.GlyphFlag = in.i32();
        return;
    }
    LOGFONTA ansi;
    ReadLogFont(in, ansi);
    LogFontAToW(glyph.GlyphFont, ansi);
    glyph.GlyphFont.lfHeight = FontHeightInReach(glyph.GlyphFont.lfHeight);
    // The first byte must be read first, as it leads a double-byte character. A second byte of 0
    // marks a single-byte one, and a first byte of 0 gives an empty character.
    const uint8_t bytes[2] = { in.u8(), in.u8() };
    in.i32();
    const QString decoded = bytes[0] == 0
        ? QString()
        : platform::decodeAnsi(QByteArray(reinterpret_cast<const char*>(bytes), bytes[1] ? 2 : 1));
    glyph.Character = { decoded.isEmpty() ? u'\0' : decoded.at(0).unicode(), u'\0' };
    glyph.GlyphFlag = 1;
}

bool IsReadableRecordVersion(int32_t version)
{
    return version == 100 || (version >= 110 && version <= 180 && version % 10 == 0) || version == 181;
}

int32_t RecordVersionFor(int fileVersion)
{
    if (fileVersion == 240)
        return 120;
    if (fileVersion == 300)
        return 160;
    return 181;
}

// The low ten bits are kept, and the lowest set bit from 10 up gives the group: 0x1005 has bit 12
// set and a low part of 5, so it becomes 30005. If several group bits are set, the higher ones are
// ignored.
int32_t GroupCodeFromMask(uint32_t mask)
{
    const int32_t low = int32_t(mask & 0x3FF);
    for (int bit = 10; bit < 32; ++bit)
        if (mask & (1u << bit))
            return low + (bit - 9) * 10000;
    return low;
}

// Turns 30005 back into 0x1005. Only groups 1 to 22 have a bit, 10 to 31; any other group number
// leaves no group bit set.
uint32_t GroupMaskFromCode(int32_t groupCode)
{
    uint32_t mask = uint32_t(groupCode % 10000) & 0x1FF;
    const int32_t group = groupCode / 10000;
    if (group >= 1 && group <= 22)
        mask |= 1u << (9 + group);
    return mask;
}

bool ReadObjectRecord(BinaryReader& in, TVecData& object, TRecordReadState& state, int depth)
{
    object.Kind = in.u8();
    // Stored bounds are only held within reach: sums and differences of
    // them stay inside int wherever they are used.
    const auto bound = [&in] { return std::clamp(in.i32(), -MaxStoredBound, MaxStoredBound); };
    object.Bounds.left = bound();
    object.Bounds.top = bound();
    object.Bounds.right = bound();
    object.Bounds.bottom = bound();
    object.AntiAlias = state.Version >= 150 ? in.u8() : 0;
    if (!in.ok())
        return false;
    switch (object.Kind) {
    case VecPolyLine:
    case VecBezier:
        return readCurve(in, object, state, depth);
    case VecRectangle:
    case VecEllipse:
        return readShape(in, object, state, depth);
    case VecPlainText:
        return readPlainText(in, object, state.Version);
    case VecPathText:
        // Inside a motif a path text is a head alone. Reading a body there would eat into the next
        // child's record.
        return depth > 0 || readPathText(in, object, state);
    default:
        return true;
    }
}
