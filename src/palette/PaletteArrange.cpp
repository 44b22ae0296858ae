/*
 * Forwards three palette reorderings; the image and layer variants hand their result to
 * FinishPaletteReorder, while the first returns that of RunArrangePaletteByUsage directly.
 */
#include "palette/PaletteArrange.h"

bool PaletteArrangeByUsage(bool saveUndo, TColorMap* oldToNew, TColorMap* duplicates)
{
    return RunArrangePaletteByUsage(saveUndo, oldToNew, duplicates);
}

bool PaletteArrangeImageByUsage(TColorMap* oldToNew)
{
    return FinishPaletteReorder(ArrangeImagePaletteByUsage(oldToNew));
}

bool PaletteArrangeLayersByUsage(TColorMap* oldToNew, TColorMap* duplicates)
{
    return FinishPaletteReorder(ArrangeLayersPaletteByUsage(oldToNew, duplicates));
}
