/*
 * Marks the active canvas as stroking for a tool by storing its id, and clears the mark only while
 * that id is still there, so one tool's release leaves another's mark alone.
 */
#include "effects/EffectCanvas.h"

#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

void KeepCanvasPen(int toolId)
{
    if (TMainImageForm* canvas = MainImageForm) {
        canvas->PenStrokesTool = toolId;
        canvas->UpdatePenOptions();
    }
}

void ReleaseCanvasPen(int toolId)
{
    TMainImageForm* canvas = MainImageForm;
    if (canvas && canvas->PenStrokesTool == toolId)
        canvas->PenStrokesTool = 0;
}

void RepaintCanvasView()
{
    if (TMainImageForm* canvas = MainImageForm; canvas && canvas->iMainImage)
        canvas->iMainImage->Invalidate();
}
