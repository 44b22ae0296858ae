// The view's press, move and release by function mode, mouse button and
// Shift / Ctrl, and the workspace's keys.
#include "grouping/NewGrouping_F.h"

#include "foundation/MessageCode.h"
#include "foundation/StatusBar.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/Swatch.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int TxtNotBuilt = 68;
constexpr int TxtOneFilterColour = 45, TxtAFilterColour = 61;
constexpr int TxtPickHint = 69;
// The status panel of that hint.
constexpr size_t HintPanel = 6;

// The pick gesture: the middle button, or the left one with Shift.
bool picks(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    return button == Qt::MiddleButton || (button == Qt::LeftButton && (shift & Qt::ShiftModifier));
}

// Runs the handler with the overlay's cursor kept off while it works.
class TOverlayBracket {
public:
    explicit TOverlayBracket(bool& suppressed) : suppressed_(suppressed) { suppressed_ = true; }
    ~TOverlayBracket() { suppressed_ = false; }

private:
    bool& suppressed_;
};

} // namespace

void TNewGroupingForm::imageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    const QPoint p = toBitmap(x, y);
    const TOverlayBracket bracket(overlaySuppressed);
    if (button == Qt::LeftButton)
        leftHeld = true;
    if (!ready || !inside(p))
        return;
    showPickHint(false);
    if (button == Qt::LeftButton && (shift & Qt::ControlModifier)) {
        panning = true;
        Image->setCursor(Qt::PointingHandCursor);
        panStart = p;
        return;
    }
    if (button == Qt::RightButton) {
        highlightImageColor(p.x(), p.y());
        return;
    }
    const uint8_t mode = functionMode.GetMode();
    if (picks(button, shift)) {
        switch (mode) {
        case fmNone:
        case fmOpened: Image->setCursor(Qt::ArrowCursor); break;
        case fmFilter:
            if (EraseOrganizationBtn->isChecked())
                break;
            if (filterColorBlockBtn->isChecked())
                pickStarted = true;
            if (pickStarted) {
                FinishRectPick(p.x(), p.y());
                pickStarted = false;
            } else {
                pressPick(p.x(), p.y());
            }
            break;
        case fmColorChange:
            if (pickStarted) {
                FinishRectPick(p.x(), p.y());
                pickStarted = false;
            } else {
                pickStarted = PickColorAt(p.x(), p.y());
            }
            break;
        case fmGrouping: pressPick(p.x(), p.y()); break;
        case fmHalftone: {
            std::vector<QWidget*> noLabels;
            AddPaletteColor(Image->CurrentBitmap->GetPixel(p.x(), p.y()), halftoneColors, noLabels, halftoneColorShapes);
            break;
        }
        default: break;
        }
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (mode == fmNone || mode == fmOpened) {
        Image->setCursor(Qt::ArrowCursor);
    } else if (mode == fmFilter) {
        if (!filterMouseDown(p.x(), p.y()))
            showPickHint(true);
    } else if (mode == fmColorChange) {
        const bool penReady = ColorChangeControl->currentWidget() == PenTabSheet && targetPicked;
        if (penReady && pen_sTOsBtn->isChecked()) {
            beginPenStroke(p.x(), p.y(), NewGrouingUndo::kPenChange);
        } else if (penReady && pen_mTOsBtn->isChecked() && !penSourceColors.empty()) {
            lastPenColors = penSourceColors;
            beginPenStroke(p.x(), p.y(), NewGrouingUndo::kPenChange);
        } else {
            showPickHint(true);
        }
    } else if (mode == fmGrouping || mode == fmHalftone) {
        showPickHint(true);
    } else if (mode == fmWorkArea) {
        if (selectionTool == 0)
            ShapeMouseDown(button, p.x(), p.y());
        else
            PolygonMouseDown(button, p.x(), p.y());
    }
}

// A left press in the filter mode: a lasso point, or a pen clean-up stroke,
// when the pressed filter button has the filter colours it needs.
bool TNewGroupingForm::filterMouseDown(int x, int y)
{
    const bool oneColour = filterColors.size() == 1;
    const auto refuse = [this](int textItem) {
        Image->setCursor(Qt::ArrowCursor);
        askInformation(textItem, mbOK);
    };
    if (nooseBtn->isChecked() && EraseOutLineBtn->isChecked()) {
        if (oneColour)
            PolygonMouseDown(Qt::LeftButton, x, y);
        else
            refuse(TxtOneFilterColour);
    } else if (nooseBtn1->isChecked() && EraseOrganizationBtn->isChecked()) {
        PolygonMouseDown(Qt::LeftButton, x, y);
    } else if (UsingPenRemoveBtn->isChecked() && !nooseBtn->isChecked()) {
        if (oneColour)
            beginPenStroke(x, y, NewGrouingUndo::kFilter);
        else
            refuse(TxtOneFilterColour);
    } else if (lassoDown() && filterBigScaleBtn->isChecked()) {
        if (!filterColors.empty())
            PolygonMouseDown(Qt::LeftButton, x, y);
        else
            refuse(TxtAFilterColour);
    } else {
        return false;
    }
    return true;
}

void TNewGroupingForm::showPickHint(bool shown)
{
    if (gbStatusBar->Panels.size() <= HintPanel)
        return;
    const QString text = shown ? stringTable.GetString(TxtPickHint) : QString();
    if (gbStatusBar->Panels[HintPanel].Text == text)
        return;
    gbStatusBar->Panels[HintPanel].Text = text;
    gbStatusBar->FitPanelTo(HintPanel, text);
    gbStatusBar->update();
}

void TNewGroupingForm::pressPick(int x, int y)
{
    pickRect = QRect(QPoint(x, y), QPoint(-1, -1));
    pickStarted = true;
}

void TNewGroupingForm::informNotBuilt()
{
    askInformation(TxtNotBuilt, mbOK);
}

void TNewGroupingForm::highlightImageColor(int x, int y)
{
    if (imageColors.empty())
        return;
    const uint32_t colour = Image->CurrentBitmap->GetPixel(x, y) & 0xFFFFFF;
    if (colorPreviewOn) {
        if (colour == 0xFFFFFF)
            return;
        for (QWidget* w : imageColorFrames) {
            auto* frame = static_cast<TSwatch*>(w);
            if (frame->Colour() != FrameBlue)
                frame->SetFrame(frame->Colour() == FrameRed ? FrameBlue : FrameWhite, 0);
        }
    } else {
        for (QWidget* w : imageColorFrames)
            static_cast<TSwatch*>(w)->SetFrame(FrameWhite, 0);
    }
    const auto it = std::find(imageColors.begin(), imageColors.end(), colour);
    if (it != imageColors.end() && size_t(it - imageColors.begin()) < imageColorFrames.size())
        static_cast<TSwatch*>(imageColorFrames[size_t(it - imageColors.begin())])->SetFrame(FrameRed, 0);
}

void TNewGroupingForm::rubberFollows(int x, int y)
{
    pickRect.setBottomRight(QPoint(x, y));
    ShowPickRect(pickRect.left(), pickRect.top(), x, y, true);
}

void TNewGroupingForm::imageMouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    const QPoint p = toBitmap(x, y);
    if (!inside(p)) {
        pointerOutside = true;
        if (!panning)
            Image->setCursor(Qt::ArrowCursor);
        Image->Invalidate();
        return;
    }
    const TOverlayBracket bracket(overlaySuppressed);
    pointerOutside = false;
    cursorViewPos = QPoint(Image->BitmapToCanvasX(p.x()), Image->BitmapToCanvasY(p.y()));
    gbStatusBar->Panels[3].Text = QStringLiteral("%1 : %2").arg(cursorViewPos.x()).arg(cursorViewPos.y());
    gbStatusBar->update();
    // The pen's outline stands in for the pointer: it is drawn again at the
    // new place on every move.
    if (penCursorShown())
        Image->Invalidate();
    if (shift & Qt::ControlModifier)
        return;
    const bool firstCorner = pickRect.left() >= 0;
    switch (functionMode.GetMode()) {
    case fmFilter:
        if (leftHeld) {
            filterMouseMove(shift, p.x(), p.y());
            break;
        }
        if (EraseOrganizationBtn->isChecked())
            break;
        Image->setCursor(UsingPenRemoveBtn->isChecked() ? Qt::BlankCursor : Qt::CrossCursor);
        if (pickStarted && !filterColorBlockBtn->isChecked() && firstCorner)
            rubberFollows(p.x(), p.y());
        break;
    case fmColorChange: {
        // The pen page shows the pen's own outline instead of a cursor.
        const bool penPage = ColorChangeControl->currentWidget() == PenTabSheet;
        Image->setCursor(penPage ? Qt::BlankCursor : Qt::CrossCursor);
        if (penPage && leftHeld && targetPicked)
            ContinuePenStroke(shift, p.x(), p.y());
        else if (pickStarted && firstCorner && !targetPicked)
            rubberFollows(p.x(), p.y());
        Image->Invalidate();
        break;
    }
    case fmWorkArea:
        Image->setCursor(Qt::CrossCursor);
        if (selectionTool == 0)
            ShapeMouseMove(p.x(), p.y());
        else
            PolygonMouseMove(shift, p.x(), p.y());
        break;
    case fmHalftone: Image->setCursor(Qt::CrossCursor); break;
    case fmGrouping:
        Image->setCursor(Qt::CrossCursor);
        if (firstCorner)
            rubberFollows(p.x(), p.y());
        break;
    default: Image->setCursor(Qt::ArrowCursor); break;
    }
}

void TNewGroupingForm::ImageMouseLeave()
{
    pointerOutside = true;
    Image->setCursor(Qt::ArrowCursor);
    Image->Invalidate();
}

void TNewGroupingForm::filterMouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    const bool cleanUpDown =
        EraseOrganizationBtn->isChecked() || EraseOutLineBtn->isChecked() || filterBigScaleBtn->isChecked();
    if (lassoDown() && cleanUpDown) {
        PolygonMouseMove(shift, x, y);
    } else if (UsingPenRemoveBtn->isChecked() && !nooseBtn->isChecked()) {
        if (filterColors.size() == 1) {
            Image->setCursor(Qt::BlankCursor);
            ContinuePenStroke(shift, x, y);
        } else {
            Image->setCursor(Qt::ArrowCursor);
        }
    }
}

void TNewGroupingForm::imageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    const QPoint p = toBitmap(x, y);
    const TOverlayBracket bracket(overlaySuppressed);
    if (button == Qt::LeftButton) {
        leftHeld = false;
        penStroking = false;
    }
    // A pan ends wherever the button is let go, beside the image too.
    if (panning) {
        panEnd = p;
        Image->SetPosition(Image->PositionX + panStart.x() - panEnd.x(), Image->PositionY + panStart.y() - panEnd.y());
        Image->Invalidate();
        Image->setCursor(Qt::ArrowCursor);
        panning = false;
    }
    if (!inside(p))
        return;
    if (picks(button, shift) && functionMode.GetMode() == fmGrouping) {
        pickRect.setBottomRight(p);
        if (pickRect.left() >= 0) {
            if (const std::optional<uint32_t> mean = AverageRectColor(pickRect.left(), pickRect.top(), p.x(), p.y()))
                AddPaletteColor(*mean, groupingColors, groupingColorLabels, groupingColorShapes);
        }
        endPick();
        pickStarted = false;
    }
    if (button == Qt::LeftButton && !(shift & Qt::ShiftModifier) && functionMode.GetMode() == fmFilter && lassoDown()
        && polygonPoints.size() > 2)
        RunLassoCleanup();
}

void TNewGroupingForm::endPick()
{
    pickRect = QRect(QPoint(-1, -1), QPoint(-1, -1));
    ShowPickRect(-1, -1, -1, -1, false);
}

// ---- keys -----------------------------------------------------------------------------------

void TNewGroupingForm::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    MainImageKeyDown(event->key(), event->modifiers());
}

void TNewGroupingForm::MainImageKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const bool shifted = shift & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_S:
        if (shifted)
            SaveGroupingFile();
        break;
    case Qt::Key_L:
        if (shifted)
            LoadGroupingFile();
        break;
    case Qt::Key_X:
        pointerOutside = true;
        Image->OnPaintLocate = nullptr;
        if (selectionTool == 1 && polygonPoints.size() > 2)
            CommitPolygon();
        Image->Invalidate();
        break;
    case Qt::Key_Z: orthoNextSegment = 1; break;
    case Qt::Key_C: emptyPolygon(); break;
    default: break;
    }
}


