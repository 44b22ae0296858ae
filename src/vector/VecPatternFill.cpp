/*
 * Prepares a scaled and turned copy of a picture for a preview, and gives a selected path a tile
 * with its scale, angle and offsets. Both work on copies, so the caller's picture stays as it was.
 * Applying records undo before the object changes and ends by building its mask.
 */
#include "vector/VecPatternFill.h"

#include "imaging/SarvikBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitColor.h"
#include "vector/VecPatternMask.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <algorithm>

// Defined here because unique_ptr needs the complete bitmap type to destroy it, and the header
// only declares that type.
TPatternPreview::TPatternPreview() = default;
TPatternPreview::~TPatternPreview() = default;

bool PreparePatternPreview(TPatternPreview& preview, const TSarvikBitmap& picture, int xPercent, int yPercent,
    int angle)
{
    preview.Source.reset();
    preview.Preview.reset();
    auto source = CopyBitmap(&picture);
    if (!source || !HasPixels(*source))
        return false;
    if (source->BitsPerPixel != 24 && !source->ChangeColorResolution(24, kit::ColorResByteOrderBgr, 0, nullptr))
        return false;
    const int w = source->Width, h = source->Height;
    auto shown = std::make_unique<TSarvikBitmap>();
    // 64-bit products keep large sizes from overflowing; 30 % of 5 px gives 1, and a result of 0
    // is raised to 1.
    const int32_t sw = std::max<int64_t>(1, int64_t(std::max(1, xPercent)) * w / 100);
    const int32_t sh = std::max<int64_t>(1, int64_t(std::max(1, yPercent)) * h / 100);
    if (!shown->Create(sw, sh, nullptr, 24))
        return false;
    {
        gdi::DeviceContext from(source->KitHandle), to(shown->KitHandle);
        gdi::StretchBlt(to, 0, 0, sw, sh, from, 0, 0, w, h, gdi::SRCCOPY);
    }
    // The kit turns clockwise; the pattern's angle runs counter-clockwise.
    if (angle % 360 != 0)
        shown->Rotate(-angle * 100, true, 0xFFFFFF);
    // Handed over once each step that can report failure has passed, so the preview holds both
    // pictures or neither.
    preview.Source = std::move(source);
    preview.Preview = std::move(shown);
    return true;
}

bool ApplyPatternFill(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, const TSarvikBitmap& tile,
    const TPatternSettings& settings)
{
    for (size_t i = 0; i < list.size(); ++i) {
        TVecData& object = *list[i];
        if (!object.IsOnLayer(layerKey) || !object.Selected || !object.IsCurve())
            continue;
        // Copied before the undo record, so a failed copy leaves neither a changed object nor a
        // stray undo step.
        auto copy = CopyBitmap(&tile);
        if (!copy)
            return false;
        if (undo)
            undo->Record(UndoModify, int32_t(i), &list, 0, true);
        object.PatternTile = std::move(copy);
        object.HasPattern = 1;
        object.HasGradient = 0;
        object.Filled = 0;
        object.PatternScaleX = std::max(1, settings.ScaleX);
        object.PatternScaleY = std::max(1, settings.ScaleY);
        object.PatternAngle = settings.Angle;
        object.PatternOffsetX = settings.OffsetX;
        object.PatternOffsetY = settings.OffsetY;
        BuildObjectMask(object);
        return true;
    }
    return false;
}
