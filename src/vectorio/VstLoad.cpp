#include "vectorio/VstLoad.h"

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "vector/MissingFonts.h"
#include "vector/RichTextLayout.h"
#include "vector/VecBlock.h"
#include "vector/VecDocumentState.h"
#include "vector/VecInsertFile.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecToolValues.h"
#include "vector/VectorUndo.h"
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
    if (header.HasMagic() && header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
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
    if (const TMessageCode code = ReadObjects(in, block)) {
        result.Refused = code;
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
    if (!in.ok()) {
        result.Refused = ErrReadFile;
        return false;
    }
    return readFloating(in, target, result, blockFlag == 1);
}

namespace {

// A bitmap style larger than the design it is loaded onto.
constexpr TMessageCode StyleLargerThanDesign = 0xC0000010u;

// What the chart's insert of a style's objects works with.
struct TVecStyleInsert {
    TVecDocumentState& state;
    VQVectorUndo* undo;
    int32_t layerKey;
    bool mirror;
};

// The block at the reader (its flag byte read) as a floating selection from
// (0, 0), mirrored when asked; frame is its extent as the selection counts
// it: line widths included, texts by what they cover.
TMessageCode insertBlock(platform::BinaryReader& in, TDesignDocument& document, const TVecStyleInsert& insert,
    int32_t width, TileRect& frame)
{
    TVecList& list = document.VectorStore.Objects;
    const size_t before = list.size();
    TVecToolValues tool;
    TVecObjectEditor edit(list, insert.layerKey, insert.undo, insert.state, document.VectorStore.GroupCounter, tool);
    TVecBlockReadTarget target;
    target.List = &list;
    target.LayerKey = insert.layerKey;
    target.GroupCounter = &document.VectorStore.GroupCounter;
    target.Undo = insert.undo;
    TVecInsertedFrame inserted;
    if (const TMessageCode code = InsertObjectsFromFile(in, edit, target, insert.state, width, true, insert.mirror, inserted))
        return code;
    if (list.size() == before)
        return NoError;
    settleTexts(list, before, document.VectorStore.FontsSubstituted);
    frame = unionOf(list, before, true);
    return NoError;
}

// The objects of a design file (a bitmap style): behind its image the
// layer-section byte (version above 300) and the vector flag (version 240
// on), which opens the block. A file that ends before the flag, or whose
// flag is 0, holds no objects.
TMessageCode readDesignVectors(QIODevice& file, TDesignDocument& document, const TVecStyleInsert& insert,
    TileRect& frame)
{
    const TUnionBitmap& design = *document.Image();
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
    return insertBlock(in, document, insert, style.Width, frame);
}

} // namespace

TMessageCode InsertVectorStyleFile(TDesignDocument& document, const QString& path, bool mirror, VQVectorUndo* undo,
    TVecDocumentState& state, TileRect& frame)
{
    const TUnionBitmap* image = document.Image();
    QFile file(path);
    frame = {};
    if (!image || !file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    const TVecStyleInsert insert { state, undo, image->LayerKey, mirror };
    const QString extension = QFileInfo(path).suffix();
    if (extension != QLatin1String("vst") && extension != QLatin1String("tvst"))
        return readDesignVectors(file, document, insert, frame);
    TPalette scratch;
    DesignFileHeader header;
    if (const TMessageCode code = LoadVector(file, scratch, header))
        return code;
    const QByteArray rest = file.readAll();
    platform::BinaryReader in(rest.constData(), rest.size());
    in.u8();  // the block flag: the chart does not use it
    if (!in.ok())
        return ErrReadFile;
    return insertBlock(in, document, insert, CanvasSizeWidth(header.CanvasSize), frame);
}
