/*
 * Copies vector objects deeply, keeps the two-way link between a text and its path intact, and
 * works out an object's box and point counts. Assign sets the kind first, because the later steps
 * choose by it what to take over; it then leaves text and pattern to assignText and assignPattern
 * and copies children through CopyOf, which runs Assign again on each. Nested objects get the
 * layer key of the receiving object, not the source's. Selection, PathOwner and the motif
 * placement are not taken over, so a fresh copy starts unselected.
 */
#include "vector/VecData.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecMotif.h"
#include "vector/WordList.h"

#include <algorithm>
#include <climits>
#include <cmath>

// A pixel-for-pixel copy of a bitmap; an empty bitmap of the same shape when
// the pixels cannot be had, none when it cannot be made at all.
std::unique_ptr<TSarvikBitmap> CopyBitmap(const TSarvikBitmap* source)
{
    if (!source || !source->KitHandle.allocated)
        return nullptr;
    auto copy = std::make_unique<TSarvikBitmap>();
    const kit::KitBitmap& from = source->KitHandle;
    if (!copy->Create(from.width, from.height, from.bitsPerPixel <= 8 ? from.palette : nullptr, from.bitsPerPixel))
        return nullptr;
    // With buffers of different size nothing is copied, so neither is overrun and the copy stays
    // as Create left it.
    if (copy->KitHandle.pixels.size() == from.pixels.size())
        std::copy(from.pixels.begin(), from.pixels.end(), copy->KitHandle.pixels.begin());
    return copy;
}

namespace {

// The clamp comes before the cast because casting a double outside the int range is undefined: 3e9
// gives 2147483647, -3.7 gives -3.
int32_t truncated(double value)
{
    return int32_t(std::trunc(std::clamp(value, double(INT_MIN), double(INT_MAX))));
}

} // namespace

TVecData::TVecData(int32_t layerKey) : LayerKey(layerKey)
{
    Bounds = {};
    SetArrowFlag(0, 0);
    SetArrowFlag(1, 0);
}

// The body runs before the members are destroyed, so an owned path has already lost its PathOwner
// when its own destructor runs and does not reach back into this half-destroyed text. Comparing
// with this leaves a partner alone that has since been linked to another object.
TVecData::~TVecData()
{
    // Neither side of a text-path link may outlive the other's pointer.
    if (Words && Words->Path && Words->Path->PathOwner == this)
        Words->Path->PathOwner = nullptr;
    if (PathOwner && PathOwner->Words && PathOwner->Words->Path == this)
        PathOwner->Words->Path = nullptr;
}

std::unique_ptr<TVecData> CopyOf(const TVecData& source, int32_t layerKey)
{
    auto copy = std::make_unique<TVecData>(layerKey);
    copy->Assign(source);
    return copy;
}

void TVecData::SetArrowFlag(int index, int32_t value)
{
    index &= 1;
    ArrowFlags[size_t(index)] = value;
    if (index != 0)
        return;
    // Only flag 0 governs the cap. Setting 1 again keeps an existing cap with its settings.
    if (value == 0)
        ArrowCap.reset();
    else if (value == 1 && !ArrowCap)
        ArrowCap = std::make_unique<TArrowCap>();
}

void TVecData::FreeChildren()
{
    Children.clear();
}

int TVecData::PointCountForKind() const
{
    if (IsCurve())
        return Count >= 0 ? 3 * Count + 1 : 0;
    return Kind == VecPathText ? 5 : 0;
}

// Discards the old points and flags instead of keeping a common part. Flag bytes are rounded up:
// 13 points need (13 + 7) / 8 = 2 bytes.
void TVecData::ResizePoints(int count)
{
    Points.assign(size_t(std::max(count, 0)), QPointF());
    const size_t flagBytes = Kind == VecPathText ? 1 : (size_t(std::max(count, 0)) + 7) / 8;
    PointFlags.assign(flagBytes, 0);
}

void TVecData::Assign(const TVecData& source)
{
    if (&source == this)
        return;
    Kind = source.Kind;
    Bounds = source.Bounds;
    DashStyle = source.DashStyle;
    LineWidth = source.LineWidth;
    SpareStyleA = source.SpareStyleA;
    SpareStyleB = source.SpareStyleB;
    Count = source.Count;
    RoundCaps = source.RoundCaps;
    Filled = source.Filled;
    LineColor = source.LineColor;
    FillColor = source.FillColor;
    Font = source.Font;
    HasPattern = source.HasPattern;
    WindingFill = source.WindingFill;
    Closed = source.Closed;
    GroupCode = source.GroupCode;
    Locked = source.Locked;
    PatternAngle = source.PatternAngle;
    PatternOffsetX = source.PatternOffsetX;
    PatternOffsetY = source.PatternOffsetY;
    PatternScaleX = source.PatternScaleX;
    PatternScaleY = source.PatternScaleY;
    AntiAlias = source.AntiAlias;

    SetArrowFlag(0, source.ArrowFlags[0]);
    SetArrowFlag(1, source.ArrowFlags[1]);
    // SetArrowFlag has only made or dropped the cap; its contents are copied here, so the two
    // objects never share one.
    if (source.ArrowFlags[0] > 0 && source.ArrowCap) {
        if (!ArrowCap)
            ArrowCap = std::make_unique<TArrowCap>();
        *ArrowCap = *source.ArrowCap;
    }

    HasGradient = source.HasGradient;
    GradientType = source.GradientType;
    GradientDirection = source.GradientDirection;
    GradientColorCount = source.GradientColorCount;
    DashCount = source.DashCount;
    DashLengths = source.DashLengths;

    // Curves take their points here, a kind-5 text in assignText; the remaining kinds end up with
    // none.
    Points.clear();
    PointFlags.clear();
    if (IsCurve()) {
        Points = source.Points;
        PointFlags = source.PointFlags;
    }
    Text = Kind == VecPlainText ? source.Text : QString();
    assignText(source);

    FreeChildren();
    // When the source has no children, the motif settings of this object keep their earlier
    // values.
    if (!source.Children.empty()) {
        for (const auto& child : source.Children)
            Children.push_back(CopyOf(*child, LayerKey));
        ChildCount = source.ChildCount;
        MotifPath = source.MotifPath;
        MotifMode = source.MotifMode;
        MotifGap = source.MotifGap;
        MotifCount = source.MotifCount;
        MotifScale = source.MotifScale;
        MotifWidth = source.MotifWidth;
        MotifHeight = source.MotifHeight;
        MotifCentreX = source.MotifCentreX;
        MotifCentreY = source.MotifCentreY;
    }

    assignPattern(source);
    GradientColors.clear();
    if (source.HasGradient)
        GradientColors = source.GradientColors;
    StartOnAxis = source.StartOnAxis;
    EndOnAxis = source.EndOnAxis;
    ImageBitmap = source.ImageBitmap ? std::make_unique<TLegacyImage>(*source.ImageBitmap) : nullptr;
}

void TVecData::assignText(const TVecData& source)
{
    // A path that stands in the object list outlives Words, so its back pointer has to go first,
    // or it would still name a text that no longer follows it.
    if (Words && Words->Path && Words->Path->PathOwner == this)
        Words->Path->PathOwner = nullptr;
    Words.reset();
    if (Kind != VecPathText)
        return;
    TextBoxA = source.TextBoxA;
    TextBoxB = source.TextBoxB;
    TextAngle = source.TextAngle;
    TextOrigin = source.TextOrigin;
    TextCentre = source.TextCentre;
    const TWordList* from = source.Words.get();
    if (from && from->LineCount() > 0) {
        Words = std::make_unique<TWordList>();
        for (const auto& line : from->Lines) {
            auto copy = std::make_unique<TLineTextBox>();
            copy->LineHeight = line->LineHeight;
            for (const auto& glyph : line->Glyphs)
                copy->Glyphs.push_back(CopyGlyph(*glyph));
            Words->AddLine(std::move(copy));
        }
    }
    // A path owned by the source's words and one standing in a list are treated alike: both become
    // an owned copy here. Assign does not bring PathOwner along, so both directions of the link
    // are set by hand.
    if (from && from->Path) {
        if (!Words)
            Words = std::make_unique<TWordList>();
        // The copy holds its own path; the glyphs keep the placement they
        // had on the source's, which this path repeats.
        Words->OwnedPath = CopyOf(*from->Path, LayerKey);
        Words->Path = Words->OwnedPath.get();
        Words->Path->PathOwner = this;
    }
    Points = source.Points;
    // A source with fewer corners is padded with (0, 0), which keeps the count at 5.
    Points.resize(5);
    PointFlags.assign(1, 0);
    if (!source.PointFlags.empty())
        PointFlags[0] = source.PointFlags[0];
}

void TVecData::assignPattern(const TVecData& source)
{
    PatternMask.reset();
    PatternImage.reset();
    PatternTile.reset();
    if (!source.HasPattern)
        return;
    PatternMask = CopyBitmap(source.PatternMask.get());
    PatternImage = CopyBitmap(source.PatternImage.get());
    PatternBox = source.PatternBox;
    PatternTile = CopyBitmap(source.PatternTile.get());
    // The pictures came along with the tile they were made from.
    PatternSource = source.PatternSource;
    // The cache record compares tiles by address. If the source's pictures came from its own tile,
    // the record must name the copy's tile to stay valid; otherwise null keeps it from pointing at
    // a bitmap this object does not own.
    const bool ownTile = source.PatternTile && source.PatternSource.Tile == source.PatternTile.get();
    PatternSource.Tile = ownTile ? PatternTile.get() : nullptr;
}

void TVecData::UpdateBounds()
{
    // Right and bottom start at 0, so they never end below it: x values -10 and -4 give left -10
    // and right 0. Kinds that are not measured from points, and texts along a path, keep this
    // inverted start value, which is why shiftOne moves their box instead of calling this.
    Bounds = { INT_MAX, INT_MAX, 0, 0 };
    const bool pathless = !(Words && Words->Path);
    if (IsCurve() || (Kind == VecPathText && pathless)) {
        for (const QPointF& p : Points) {
            if (p.x() < Bounds.left)
                Bounds.left = truncated(p.x());
            if (p.y() < Bounds.top)
                Bounds.top = truncated(p.y());
            if (p.x() > Bounds.right)
                Bounds.right = truncated(p.x());
            if (p.y() > Bounds.bottom)
                Bounds.bottom = truncated(p.y());
        }
    }
    // The sums are made in 64 bits and clamped, because the start value INT_MAX and large margins
    // would overflow 32 bits.
    auto widen = [this](int64_t by) {
        Bounds.left = int32_t(std::clamp<int64_t>(Bounds.left - by, INT_MIN, INT_MAX));
        Bounds.top = int32_t(std::clamp<int64_t>(Bounds.top - by, INT_MIN, INT_MAX));
        Bounds.right = int32_t(std::clamp<int64_t>(Bounds.right + by, INT_MIN, INT_MAX));
        Bounds.bottom = int32_t(std::clamp<int64_t>(Bounds.bottom + by, INT_MIN, INT_MAX));
    };
    if (PathOwner) {
        const TLineTextBox* first
            = PathOwner->Words && PathOwner->Words->LineCount() > 0 ? PathOwner->Words->GetLine(0) : nullptr;
        widen(3 * int64_t(first ? first->LineHeight : 0));
    }
    if (!Children.empty())
        widen(truncated(std::max(MotifWidth, MotifHeight)));
}
