// The fabric window's links to the canvas: a right click on a one-colour
// fabric leads back to its palette cell; the simulation gets a clear view
// mask when the canvas has none; closing the window takes its marks off the
// canvas.
#include "mapping3d/Fabric3D_F.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "mapping3d/FabricSource.h"
#include "mapping3d/Menu3D_F.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <array>
#include <memory>

bool TFabric3DForm::eventFilter(QObject* watched, QEvent* event)
{
    if (lvSelect && watched == lvSelect->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton)
            lvSelectMouseDown(press->button(), lvSelect->indexAt(press->position().toPoint()).row());
    }
    return QWidget::eventFilter(watched, event);
}

void TFabric3DForm::lvSelectMouseDown(Qt::MouseButton button, int row)
{
    TData3D* d = data();
    TMainImageForm* canvas = tool_ ? tool_->Canvas() : nullptr;
    if (button != Qt::RightButton || !d || !canvas || !canvas->Palette || row < 0 || row >= int(d->Fabrics.size()))
        return;
    lvSelect->setCurrentRow(row);
    std::array<uint32_t, 256> colours {};
    for (int i = 0; i < 256; ++i)
        colours[size_t(i)] = canvas->Palette->GetColorData(i).GetRGBQuad() & 0xFFFFFF;
    const int32_t entry = FindFabricPaletteEntry(d->Fabrics[size_t(row)], colours.data());
    if (entry < 0)
        return;
    Hooks::PaletteWindow().SetChoiceIndex(entry);
    // The pen and the palette window's colour name follow the new choice,
    // as after a click on the cell itself.
    if (MainMenuForm)
        MainMenuForm->ChoiceColorChanged(entry);
}

void TFabric3DForm::ensureCanvasMask()
{
    TMainImageForm* canvas = tool_ ? tool_->Canvas() : nullptr;
    VQLayerImage* view = canvas ? canvas->iMainImage : nullptr;
    if (!view || view->Mask || !view->CurrentBitmap)
        return;
    const TUnionBitmap& image = *view->CurrentBitmap;
    auto mask = std::make_unique<TUnionBitmap>();
    if (!mask->Create(image.Width, image.Height, nullptr, 1))
        return;
    mask->SetBackgroundColor(0);
    mask->FillRect(0, 0, 0, image.Width, image.Height);
    view->SetMask(mask.release());
    canvas->SetMaskAvailable(true);
}

void TFabric3DForm::FormCloseQuery()
{
    HideFittingPoint();
    TMainImageForm* canvas = tool_ ? tool_->Canvas() : nullptr;
    if (!canvas)
        return;
    canvas->ClearTrackers(false);
    if (canvas->iMainImage)
        canvas->iMainImage->Invalidate();
}

void TFabric3DForm::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    event->accept();
    if (tool_)
        tool_->FabricFormClosed();
}
