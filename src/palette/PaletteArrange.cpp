#include "palette/PaletteArrange.h"

#include "colour_controls/DIB256Palette.h"
#include "foundation/MessageCode.h"
#include "imaging/DocumentHost.h"
#include "palette/PaletteForm.h"

namespace {

constexpr int FirstSortedEntry = 2;

bool finish(TMessageCode result)
{
    if (result != NoError) {
        ShowMessageCode(result, mbOK);
        return false;
    }
    if (PaletteForm && PaletteForm->DIB256Palette)
        PaletteForm->DIB256Palette->SetChoiceIndex(FirstSortedEntry);
    return true;
}

} // namespace

bool PaletteArrangeByUsage(bool saveUndo, TColorMap* oldToNew, TColorMap* duplicates)
{
    // Without a document there is nothing to arrange and nothing to choose.
    if (!ActiveDocument())
        return true;
    return finish(ArrangePaletteByUsage(saveUndo, oldToNew, duplicates));
}

bool PaletteArrangeImageByUsage(TColorMap* oldToNew)
{
    return finish(ArrangeImagePaletteByUsage(oldToNew));
}

bool PaletteArrangeLayersByUsage(TColorMap* oldToNew, TColorMap* duplicates)
{
    return finish(ArrangeLayersPaletteByUsage(oldToNew, duplicates));
}
