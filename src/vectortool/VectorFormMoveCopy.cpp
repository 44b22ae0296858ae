// The Move/Copy panel of the vector tool window: Copy and Reverse Copy make
// floating copies of the selection that follow the pointer until a click
// puts them down; Move floats the selection itself.
#include "vectortool/VectorForm.h"

#include "files/DesignDocument.h"
#include "vector/VecFloatingCopy.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecPatternMask.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorPopupMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

void TVectorForm::buildMoveCopyPanel()
{
    connect(ToolButtons[MoveCopyTag], &QToolButton::clicked, this, &TVectorForm::sbMoveCopyClick);
    MoveCopyPanel = new QWidget(EditPanel);
    MoveCopyPanel->setObjectName(QStringLiteral("MoveCopyPanel"));
    auto* row = new QHBoxLayout(MoveCopyPanel);
    row->setContentsMargins(0, 0, 0, 0);
    const std::pair<QPushButton**, const char*> buttons[] = { { &btCopy, "btCopy" }, { &btCut, "btCut" },
        { &btReverseCopy, "btReverseCopy" } };
    const char* captions[] = { "Copy", "Move", "Reverse Copy" };
    int at = 0;
    for (const auto& [button, name] : buttons) {
        *button = new QPushButton(tr(captions[at++]), MoveCopyPanel);
        (*button)->setObjectName(QLatin1String(name));
        row->addWidget(*button);
    }
    // Moving the selection itself as a floating set comes with later work.
    btCut->setEnabled(false);
    later_.insert(btCut);
    EditPanel->layout()->addWidget(MoveCopyPanel);
    connect(btCopy, &QPushButton::clicked, this, &TVectorForm::btCopyClick);
    connect(btReverseCopy, &QPushButton::clicked, this, &TVectorForm::btReverseCopyClick);
    connect(VectorPopupMenu->ReverseCopy, &QAction::triggered, this, &TVectorForm::ReverseCopyClick);
}

void TVectorForm::sbMoveCopyClick()
{
    pressTool(MoveCopyTag, 2);
}

void TVectorForm::makeFloatingCopy(int flip)
{
    if (!form_ || !form_->VectorState.HasSelection || form_->VectorState.FloatingActive)
        return;
    TileRect frame;
    if (!MakeFloatingCopy(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_),
            VecDraw ? &VecDraw->UndoOf(*form_) : nullptr, form_->DesignRecord().VectorStore.GroupCounter, flip, frame))
        return;
    floatCopies(frame);
}

void TVectorForm::floatCopies(const TileRect& frame)
{
    form_->VectorState.HasSelection = 1;
    beginFloating(frame, 2);
    objectsChanged();
}

void TVectorForm::beginFloating(const TileRect& frame, uint8_t mode, const QPoint& home)
{
    floatFrame_ = frame;
    floatAt_ = QPoint(0, 0);
    floatHome_ = home;
    form_->VectorState.FloatingActive = 1;
    FloatingCopyMode = mode;
    floatObjects_.clear();
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    for (const auto& object : form_->VectorObjects())
        if (object->IsOnLayer(key) && object->Selected)
            floatObjects_.push_back(object.get());
    const VQVectorUndo* undo = VecDraw ? &VecDraw->UndoOf(*form_) : nullptr;
    floatSerial_ = undo ? undo->UndoSerial() : 0;
    floatSteps_ = floatSerial_ ? undo->Bundle(undo->BundleCount() - 1)->UndoSteps.size() : 0;
    // Copies made from the frame's corner float within what the design's
    // reader takes back from the start, however wide they are.
    floatAt_ = objectMode_.EditorOf(*form_).SelectionSpan().IntoReach();
    if (!floatAt_.isNull())
        ShiftSelected(form_->VectorObjects(), key, floatAt_.x(), floatAt_.y());
}

void TVectorForm::btCopyClick()
{
    makeFloatingCopy(0);
}

void TVectorForm::btReverseCopyClick()
{
    makeFloatingCopy(1);
}

// The popup's Reverse Copy mirrors the selected paths alone (with the texts
// they carry); other texts stay behind.
void TVectorForm::ReverseCopyClick()
{
    if (!form_ || !form_->VectorState.HasSelection || form_->VectorState.FloatingActive)
        return;
    TileRect frame;
    int32_t margin = 0;
    if (!ReverseCopySelected(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_),
            VecDraw ? &VecDraw->UndoOf(*form_) : nullptr, form_->DesignRecord().VectorStore.GroupCounter, frame,
            margin))
        return;
    floatCopies(frame);
}

bool TVectorForm::FloatingMouseMove(int x, int y)
{
    if (!form_ || !FloatingCopyMode || !form_->VectorState.FloatingActive)
        return false;
    const int w = floatFrame_.right - floatFrame_.left, h = floatFrame_.bottom - floatFrame_.top;
    int left = x - w / 2, top = y - h / 2;
    if (form_->iMainImage) {
        left = std::min(std::max(left, 0), std::max(0, form_->iMainImage->GetCanvasWidth() - w));
        top = std::min(std::max(top, 0), std::max(0, form_->iMainImage->GetCanvasHeight() - h));
    }
    const QPoint to(left - floatFrame_.left, top - floatFrame_.top);
    // Held where a floating point would pass the reach.
    const QPoint by
        = objectMode_.EditorOf(*form_).SelectionSpan().HeldMove(to.x() - floatAt_.x(), to.y() - floatAt_.y());
    if (!by.isNull()) {
        ShiftSelected(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), by.x(), by.y());
        floatAt_ += by;
        repaintView();
    }
    return true;
}

bool TVectorForm::FloatingMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!form_ || !FloatingCopyMode || !form_->VectorState.FloatingActive)
        return false;
    if (button != Qt::LeftButton) {
        DiscardFloating();
        return true;
    }
    FloatingMouseMove(x, y);
    PlaceFloating();
    return true;
}

bool TVectorForm::PlaceFloating()
{
    if (!form_ || !FloatingCopyMode || !form_->VectorState.FloatingActive)
        return false;
    // The copies stay where they stand; their create steps hold them.
    form_->VectorState.FloatingActive = 0;
    FloatingCopyMode = 0;
    floatObjects_.clear();
    objectsChanged();
    return true;
}

bool TVectorForm::SettleForSave(bool autosave)
{
    if (!form_)
        return true;
    if (autosave)
        return !form_->VectorState.FloatingActive && !dragUnderWay();
    PlaceFloating();
    return true;
}

bool TVectorForm::DiscardFloating()
{
    if (!form_ || !FloatingCopyMode || !form_->VectorState.FloatingActive)
        return false;
    form_->VectorState.FloatingActive = 0;
    // Copies go with the undo step that made them (a move is put back),
    // which leaves nothing to redo; a step taken since stays.
    if (floatingStepIsNewest() && VecDraw->UndoVector(*form_, false))
        VecDraw->UndoOf(*form_).DropLastBundle();
    else
        takeBackFloatingByStep();
    FloatingCopyMode = 0;
    floatObjects_.clear();
    UpdatePanels();
    repaintView();
    refreshOverview();
    return true;
}

bool TVectorForm::floatingStepIsNewest() const
{
    if (!VecDraw || floatSerial_ == 0)
        return false;
    const VQVectorUndo& undo = VecDraw->UndoOf(*form_);
    return !undo.CanRedo() && undo.UndoSerial() == floatSerial_
        && undo.Bundle(undo.BundleCount() - 1)->UndoSteps.size() == floatSteps_;
}

// The floating objects still in the design, and they alone, are deleted
// (copies) or moved back (a move), as an undo step of its own.
void TVectorForm::takeBackFloatingByStep()
{
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    const auto floating = [this](const TVecData* object) {
        return std::find(floatObjects_.begin(), floatObjects_.end(), object) != floatObjects_.end();
    };
    for (const auto& object : form_->VectorObjects())
        if (object->IsOnLayer(key))
            object->Selected = floating(object.get()) ? 1 : 0;
    if (edit.CountSelected() > 0) {
        if (FloatingCopyMode == 1) {
            edit.MoveSelected(floatHome_.x() - floatAt_.x(), floatHome_.y() - floatAt_.y());
            ResumePatterns(form_->VectorObjects());
        } else {
            edit.DeleteSelected(true);
        }
    }
    edit.DeselectAll();
    edit.CountSelected();
    form_->FollowHistoryMark();
}
