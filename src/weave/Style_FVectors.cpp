// The vector chart of the style pattern chart: vector styles live under
// their own root, Insert and Overwrite write the objects inside the
// selection as a ".vst" file, and a loaded vector style floats on the design
// as selected objects of the current layer. They are held by their centre
// while dragged; a click beside them, Enter or Fix leaves them where they
// stand (their create steps stay in the vector history), Esc or closing the
// chart takes them off again with those steps.
#include "weave/Style_F.h"

#include "files/DesignDocument.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "vector/VecFloatingCopy.h"
#include "vector/VectorUndo.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

#include <algorithm>

namespace {

// The text of the "Style" section for a style without objects.
constexpr int TextStyleWithoutObjects = 22;
// The storage byte of a vector style file.
constexpr uint8_t VectorStyleStorage = 2;

// The chart answers whether it is shown for the vector style writer.
QPointer<TStyleForm> ShownChart;

bool chartShown()
{
    return ShownChart && ShownChart->isVisible();
}

} // namespace

void TStyleForm::announceChart()
{
    ShownChart = this;
    StyleWindowShown = &chartShown;
}

QString TStyleForm::styleRoot() const
{
    return VectorMode ? VStyleFolder : StyleFolder;
}

QString TStyleForm::shippedStyleRoot() const
{
    return VectorMode ? ShippedVStyleFolder : ShippedStyleFolder;
}

void TStyleForm::rzbitbtnBitmapClick(bool vector)
{
    rzbitbtnBitmap->setChecked(!vector);
    rzbitbtnVector->setChecked(vector);
    if (vector == VectorMode)
        return;
    const bool open = initialised_;
    if (open)
        CloseTool();
    VectorMode = vector;
    if (VectorHook)
        VectorHook->StyleChartVector = vector;
    StyleBarIndex = 0;
    // The other kind's bars are not offered under this root.
    ComboBox->clear();
    if (!open)
        return;
    InitForm();
    if (OpenRefused && OnCloseRequest)
        OnCloseRequest();
}

TMessageCode TStyleForm::writeVectorStyle(const QString& folder, const QString& name)
{
    TMainImageForm* design = MainImageForm;
    if (!design || !DesignFileRoutes)
        return ErrWriteFile;
    // Written beside the design: the design keeps its own name and state.
    return DesignFileRoutes->SaveToOtherType(design->DesignRecord(), folder, name, VectorStyleStorage, ftVst);
}

void TStyleForm::loadVectorStyle(bool mirror)
{
    if (vectorFloating_)
        placeVectors();
    if (canvas_ != MainImageForm) {
        dropLoadedStyles();
        hookCanvas();
    }
    TMainImageForm* design = canvas_;
    if (!design)
        return;
    if (StyleImageList.CurrentFloats() && placeCurrent()) {
        hideFloating();
        RefreshImageAndPalette();
    }
    if (const TMessageCode code = floatStyleObjects(mirror)) {
        ShowMessageCode(code, mbOK);
        return;
    }
    if (!vectorFloating_) {
        showPlainMessage(strings_.GetString(TextStyleWithoutObjects).arg(QFileInfo(LoadFileName).fileName()));
        return;
    }
    // They wait centred on what the view shows.
    VQLayerImage& view = *design->iMainImage;
    moveVectorsTo(design->CanvasToBitmap(QPoint(view.width() / 2, view.height() / 2)));
    updateImageButtons();
}

TMessageCode TStyleForm::floatStyleObjects(bool mirror)
{
    TMainImageForm* design = canvas_;
    if (!design)
        return ErrOpenFile;
    // Without the vector file routes no style brings objects.
    if (!InsertVectorStyle)
        return NoError;
    TVecList& list = design->VectorObjects();
    const size_t before = list.size();
    VQVectorUndo* undo = Hooks::VectorEngine().DocumentUndo(design);
    TileRect frame;
    if (const TMessageCode code
        = InsertVectorStyle(design->DesignRecord(), LoadFileName, mirror, undo, design->VectorState, frame))
        return code;
    if (list.size() == before)
        return NoError;
    vectorFloating_ = true;
    vectorCount_ = list.size() - before;
    vectorBundles_ = undo ? undo->BundleCount() : -1;
    vectorBundle_ = undo ? undo->UndoSerial() : 0;
    vectorFrame_ = frame;
    // The screen keeps objects selected only while it shows the selection.
    savedShowSelection_ = design->VectorState.ShowSelection;
    design->VectorState.ShowSelection = 1;
    return NoError;
}

void TStyleForm::moveVectorsTo(const QPoint& pointer)
{
    if (!vectorFloating_ || !canvas_)
        return;
    const TUnionBitmap* image = canvas_->iMainImage->CurrentBitmap;
    const int w = vectorFrame_.right - vectorFrame_.left, h = vectorFrame_.bottom - vectorFrame_.top;
    int left = pointer.x() - w / 2, top = pointer.y() - h / 2;
    if (image) {
        left = std::clamp(left, 0, std::max(0, image->Width - w));
        top = std::clamp(top, 0, std::max(0, image->Height - h));
    }
    const int dx = left - vectorFrame_.left, dy = top - vectorFrame_.top;
    if (dx == 0 && dy == 0)
        return;
    ShiftSelected(canvas_->VectorObjects(), image ? image->LayerKey : 0, dx, dy);
    vectorFrame_ = { left, top, left + w, top + h };
    showVectors();
}

void TStyleForm::showVectors()
{
    Hooks::VectorEngine().RebuildOverlay();
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->OverlayChanged();
}

bool TStyleForm::placeVectors()
{
    if (!vectorFloating_)
        return false;
    const bool rode = vectorsRide_;
    vectorFloating_ = false;
    vectorDragging_ = false;
    vectorsRide_ = false;
    vectorCount_ = 0;
    if (canvas_) {
        // Objects that came with a bitmap style go back and come again with
        // the step its lines are drawn in.
        if (rode && ownsStyleStep())
            canvas_->LinkVectorBundle(styleStep_, vectorBundle_);
        canvas_->VectorState.FloatingActive = 0;
        canvas_->VectorState.ShowSelection = savedShowSelection_;
        canvas_->SetModified(true);
    }
    showVectors();
    updateImageButtons();
    if (MainForm)
        MainForm->UpdateMenuItems();
    return true;
}

bool TStyleForm::dropVectors()
{
    if (!vectorFloating_)
        return false;
    if (canvas_) {
        TVecList& list = canvas_->VectorObjects();
        list.erase(list.end() - std::ptrdiff_t(std::min(vectorCount_, list.size())), list.end());
        // The create steps of the load go with the objects.
        VQVectorUndo* undo = Hooks::VectorEngine().DocumentUndo(canvas_);
        if (undo && vectorBundles_ > 0 && undo->BundleCount() == vectorBundles_)
            undo->DropLastBundle();
        canvas_->VectorState.FloatingActive = 0;
        canvas_->VectorState.HasSelection = 0;
        canvas_->VectorState.ShowSelection = savedShowSelection_;
    }
    vectorFloating_ = false;
    vectorDragging_ = false;
    vectorsRide_ = false;
    vectorCount_ = 0;
    showVectors();
    updateImageButtons();
    return true;
}

bool TStyleForm::vectorMouseDown(Qt::MouseButton button, int x, int y)
{
    // Objects that ride with a floating bitmap style go where it goes.
    if (!vectorFloating_ || vectorsRide_)
        return false;
    if (button != Qt::LeftButton)
        return true;
    const QPoint point(x, y);
    const TileRect& f = vectorFrame_;
    if (x >= f.left && x < f.right && y >= f.top && y < f.bottom) {
        vectorDragging_ = true;
        moveVectorsTo(point);
    } else {
        placeVectors();
    }
    return true;
}
