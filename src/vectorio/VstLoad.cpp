#include "vectorio/VstLoad.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "platform/BinaryStream.h"
#include "files/DesignDocument.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/UnionBitmap.h"
#include "vector/MissingFonts.h"
#include "vector/RichTextLayout.h"
#include "vector/VecBlock.h"
#include "vector/VecMirrorCopy.h"
#include "vector/WordList.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cmath>

namespace {

constexpr int32_t FirstTagVersion = 100;

bool followsPath(const TVecData& object) { return object.Kind == VecPathText && object.Words && object.Words->Path; }

// The box of an object as the selection counts it: widened by twice its line
// width (texts by what they cover, turned as they are).
TileRect extentOf(const TVecData& object)
{
    const TileRect& b = object.Bounds;
    if (object.Kind == VecPathText)
        return GetObjectExtent(object);
    const double w2 = 2 * object.LineWidth;
    return { int32_t(std::min(b.left, b.right) - w2), int32_t(std::min(b.top, b.bottom) - w2),
        int32_t(std::max(b.left, b.right) + w2), int32_t(std::max(b.top, b.bottom) + w2) };
}

TileRect unionOf(const TVecList& list, size_t from, bool selectedOnly)
{
    TileRect r { 50000, 50000, 0, 0 };
    for (size_t i = from; i < list.size(); ++i) {
        const TVecData& object = *list[i];
        if (followsPath(object) || (selectedOnly && !object.Selected))
            continue;
        const TileRect e = extentOf(object);
        r = { std::min(r.left, e.left), std::min(r.top, e.top), std::max(r.right, e.right), std::max(r.bottom, e.bottom) };
    }
    return r;
}

void moveBy(TVecData& object, int dx, int dy)
{
    object.Bounds = { object.Bounds.left + dx, object.Bounds.top + dy, object.Bounds.right + dx, object.Bounds.bottom + dy };
    if (object.IsCurve() || object.Kind == VecPathText)
        for (QPointF& p : object.Points)
            p += QPointF(dx, dy);
    if (object.Kind == VecPathText) {
        object.TextOrigin += QPoint(dx, dy);
        object.TextCentre = { (object.Bounds.left + object.Bounds.right) / 2, (object.Bounds.top + object.Bounds.bottom) / 2 };
        // The box's corners turn about the new centre, as the text is drawn.
        if (object.TextAngle != 0)
            LayoutTextOnPath(object);
    }
}

} // namespace

TMessageCode LoadVector(QIODevice& file, TPalette& palette, DesignFileHeader& header)
{
    if (!header.Read(file))
        return ErrReadFile;
    platform::BinaryReader in(file);
    const uint16_t colours = in.u16();
    if (!in.ok())
        return ErrReadFile;
    palette.SetUseColor(colours);
    if (!palette.ReadFromStream(file, header.Version <= 301 ? 1 : 2))
        return ErrReadFile;
    const uint16_t depth = in.u16();
    if (!in.ok() || !in.skip(depth == 8 ? 8000 : 24000))
        return ErrReadFile;
    const int32_t tag = in.i32();
    if (!in.ok() || tag < FirstTagVersion)
        return ErrReadFile;
    return NoError;
}

namespace {

// The texts read from index `from` on are laid out and their faces checked
// (the user is asked about faces not installed); the objects that were
// there before stay as they are.
void settleTexts(TVecList& list, size_t from, uint8_t& fontsSubstituted)
{
    TVecList added;
    added.reserve(list.size() - from);
    for (size_t i = from; i < list.size(); ++i)
        added.push_back(std::move(list[i]));
    list.resize(from);
    CheckTextFonts(added, false, fontsSubstituted, false);
    for (auto& object : added)
        list.push_back(std::move(object));
}

// The rest of a block (its first byte read) as a floating selection from
// (0, 0); closed paths are filled when fillClosed is set.
bool readFloating(platform::BinaryReader& in, TVstLoadTarget& target, TVstLoadResult& result, bool fillClosed)
{
    TVecList& list = *target.List;
    const size_t before = list.size();
    std::vector<uint8_t> wasSelected;
    for (auto& object : list) {
        wasSelected.push_back(object->Selected);
        if (object->IsOnLayer(target.LayerKey))
            object->Selected = 0;
    }
    TVecBlockReadTarget block;
    block.List = &list;
    block.LayerKey = target.LayerKey;
    block.GroupCounter = target.GroupCounter;
    block.FloatingActive = true;
    block.Undo = target.Undo;
    if (ReadObjects(in, block) != NoError) {
        for (size_t i = 0; i < before; ++i)
            list[i]->Selected = wasSelected[i];
        return false;
    }
    if (list.size() == before)
        return true;
    if (target.FontsSubstituted)
        settleTexts(list, before, *target.FontsSubstituted);
    for (size_t i = before; i < list.size(); ++i) {
        TVecData& object = *list[i];
        if (object.IsCurve() && object.Closed && fillClosed)
            object.Filled = 1;
        object.Selected = followsPath(object) ? 0 : 1;
    }
    if (!target.KeepPlace) {
        const TileRect start = unionOf(list, before, false);
        for (size_t i = before; i < list.size(); ++i)
            if (list[i]->Selected)
                moveBy(*list[i], -start.left, -start.top);
    }
    result.Loaded = true;
    result.Bounds = unionOf(list, before, true);
    for (size_t i = list.size(); i-- > before;)
        if (list[i]->Kind == VecPathText && !followsPath(*list[i]))
            result.TextCentre = list[i]->TextCentre;
    return true;
}

} // namespace

bool LoadVectorObjects(QIODevice& file, TVstLoadTarget& target, TVstLoadResult& result)
{
    result = {};
    if (!target.List)
        return false;
    const QByteArray rest = file.readAll();
    platform::BinaryReader in(rest.constData(), rest.size());
    const uint8_t blockFlag = in.u8();
    if (!in.ok())
        return false;
    return readFloating(in, target, result, blockFlag == 1);
}

namespace {

// Left to right inside [0, width]: paths point by point, other objects by
// their box; gradients turn with them.
void mirrorObject(TVecData& object, int32_t width)
{
    if (object.IsCurve()) {
        for (QPointF& p : object.Points)
            p.setX(width - p.x());
        object.UpdateBounds();
    } else {
        const TileRect b = object.Bounds;
        moveBy(object, width - b.right - b.left, 0);
    }
    MirrorGradientDirection(object, MirrorVertical);
}

} // namespace

namespace {

// A bitmap style larger than the design it is loaded onto.
constexpr TMessageCode StyleLargerThanDesign = 0xC0000010u;

// The vector objects of a design file (a bitmap style): behind its image
// the layer-section byte (version above 300) and the has-objects byte
// (version 240 on). False for a file that cannot be read that far; a file
// without objects reads nothing.
TMessageCode readDesignVectors(QIODevice& file, const TUnionBitmap& design, TVstLoadTarget& target,
    TVstLoadResult& result)
{
    TPalette scratch;
    DesignFileHeader header;
    TUnionBitmap style;
    if (const TMessageCode code = LoadFromSarvikFile(file, scratch, header, &style, ftVaz, true))
        return code;
    if (style.Width > design.Width || style.Height > design.Height)
        return StyleLargerThanDesign;
    if (header.HasMagic() && header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    if (header.Version < 240)
        return NoError;
    const QByteArray rest = file.readAll();
    platform::BinaryReader in(rest.constData(), rest.size());
    if (header.Version > 300) {
        in.u8();
        if (!in.ok())
            return ErrReadFile;
    }
    const uint8_t hasObjects = in.u8();
    if (!in.ok() || hasObjects == 0)
        return NoError;
    return readFloating(in, target, result, false) ? NoError : ErrReadFile;
}

} // namespace

TMessageCode InsertVectorStyleFile(TDesignDocument& document, const QString& path, bool mirror, VQVectorUndo* undo,
    TileRect& frame)
{
    const TUnionBitmap* image = document.Image();
    QFile file(path);
    frame = {};
    if (!image || !file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    TVecList& list = document.VectorStore.Objects;
    const size_t before = list.size();
    TVstLoadTarget target;
    target.List = &list;
    target.LayerKey = image->LayerKey;
    target.GroupCounter = &document.VectorStore.GroupCounter;
    target.Undo = undo;
    target.FontsSubstituted = &document.VectorStore.FontsSubstituted;
    TVstLoadResult result;
    const QString extension = QFileInfo(path).suffix();
    if (extension == QLatin1String("vst") || extension == QLatin1String("tvst")) {
        TPalette scratch;
        DesignFileHeader header;
        if (const TMessageCode code = LoadVector(file, scratch, header))
            return code;
        if (!LoadVectorObjects(file, target, result))
            return ErrReadFile;
    } else if (const TMessageCode code = readDesignVectors(file, *image, target, result)) {
        return code;
    }
    if (!result.Loaded)
        return NoError;
    if (mirror) {
        const int32_t width = result.Bounds.right + result.Bounds.left;
        for (size_t i = before; i < list.size(); ++i)
            mirrorObject(*list[i], width);
    }
    frame = result.Bounds;
    return NoError;
}
