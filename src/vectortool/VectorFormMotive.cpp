// The vector tool window's side of the motif list: the buttons that open the
// list and the repeat preview, a motif put on the canvas or chosen for the
// selected paths, and what ends with the vector tool.
#include "vectortool/VectorForm.h"

#include "foundation/MessageCode.h"
#include "tools/MainMenu.h"
#include "vector/VecMotive.h"
#include "vector/VecMotiveOps.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vectortool/VecMotiveForm.h"
#include "vectortool/VectorMotivePage.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {

// Strings of the "Vector" section: the repeat button's and the motif list
// button's hints.
constexpr int RepeatHint = 150;
constexpr int MotiveListHint = 158;
// The engine's warning for a rich text left out of a motif fill.
constexpr int RichTextNotFilled = 11;

} // namespace

// EditPanel must already exist with its layout, because the row is added through
// EditPanel->layout() and buildRepeatPanel appends below it. So this runs after
// buildObjectControls, which creates both.
void TVectorForm::buildMotiveControls()
{
    auto* row = new QWidget(EditPanel);
    row->setObjectName(QStringLiteral("MotivePanel"));
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    sbMotiveList2 = new QToolButton(row);
    sbMotiveList2->setObjectName(QStringLiteral("sbMotiveList2"));
    sbMotiveList2->setText(tr("Motifs"));
    sbMotiveList2->setToolTip(Strings.GetString(MotiveListHint));
    MotiveImage2 = new QLabel(row);
    MotiveImage2->setObjectName(QStringLiteral("MotiveImage2"));
    // Half the thumbnail's side each way; ChooseMotive scales its picture to this label's size, so
    // a new size here needs no change there.
    MotiveImage2->setFixedSize(TVecMotive::ThumbnailSide / 2, TVecMotive::ThumbnailSide / 2);
    rzbtnVectorRepeat = new QToolButton(row);
    rzbtnVectorRepeat->setObjectName(QStringLiteral("rzbtnVectorRepeat"));
    rzbtnVectorRepeat->setText(tr("Repeat"));
    rzbtnVectorRepeat->setToolTip(Strings.GetString(RepeatHint));
    buttons->addWidget(sbMotiveList2);
    buttons->addWidget(MotiveImage2);
    buttons->addWidget(rzbtnVectorRepeat);
    buttons->addStretch(1);
    EditPanel->layout()->addWidget(row);
    connect(sbMotiveList2, &QToolButton::clicked, this, &TVectorForm::sbMotiveListClick);
    connect(rzbtnVectorRepeat, &QToolButton::clicked, this, &TVectorForm::OpenVectorRepeat);
    buildRepeatPanel(EditPanel->layout());
}

// UpdatePanels calls this before its own test for an open design, so a null form_ has to work
// here. The Motive page must be built by then, as pnMotive is used untested; the list window is
// tested, since it exists only after its first opening.
void TVectorForm::updateMotiveControls()
{
    const bool selection = form_ && form_->VectorState.HasSelection;
    setAvailable(rzbtnVectorRepeat, selection);
    sbMotiveList2->setEnabled(form_ != nullptr);
    pnMotive->sbMotiveList->setEnabled(form_ != nullptr);
    if (VecMotiveForm)
        VecMotiveForm->sbInsert->setEnabled(selection);
}

// The button toggles the list. The window is made on the first click and afterwards only hidden
// and shown, so its place and library are kept until leaveMotiveState deletes it.
void TVectorForm::sbMotiveListClick()
{
    if (VecMotiveForm && VecMotiveForm->isVisible()) {
        VecMotiveForm->hide();
        return;
    }
    if (!VecMotiveForm) {
        VecMotiveForm = new TVecMotiveForm(*this, parentWidget());
        // Beside the tool palette, left of it.
        const QPoint at = MainMenuForm ? MainMenuForm->geometry().topLeft() : geometry().topLeft();
        // The window is sized before it is placed, because its width decides the left edge. With
        // the palette at x 300 and a list 220 wide it opens at 80; with the palette at 100 the
        // result of -120 is held at 0.
        VecMotiveForm->adjustSize();
        VecMotiveForm->move(std::max(0, at.x() - VecMotiveForm->width()), at.y() + 73);
        VecMotiveForm->LoadDefaultLibrary();
    }
    VecMotiveForm->show();
    // A list window just made has not yet had its Insert button set from the selection.
    updateMotiveControls();
    // The list is used with the motif spray: its page comes to the front.
    if (form_ && !sbSprayMotive->isChecked()) {
        ToolButtons[SprayTag]->click();
        sbSprayMotive->click();
    }
}

void TVectorForm::MotiveObjectsChanged()
{
    if (!form_)
        return;
    // The selection state is worked out again from the objects first, since the panels refreshed
    // by objectsChanged read it.
    RefreshSelectionState(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), form_->VectorState);
    objectsChanged();
}

// Inserts the motif as selected objects that float until a click places them. The result of
// InsertMotive decides the rest: negative means refused for lack of reach, zero leaves no
// selection, and a positive count starts the floating.
void TVectorForm::PlaceMotive(const TVecMotive& motive)
{
    if (!form_)
        return;
    if (ToolMode != 2)
        ObjectEditClick();
    // ObjectEditClick already discards floating objects through pressTool; this call covers the
    // case where an object tool was current and no tool was pressed.
    DiscardFloating();
    TileRect frame;
    const int added = InsertMotive(form_->VectorObjects(), motive, TVecDraw::LayerKeyOf(*form_),
        VecDraw ? &VecDraw->UndoOf(*form_) : nullptr, frame);
    if (added < 0) {
        ShowMessageCode(WarnBeyondVectorReach, mbOK);
        return;
    }
    // Mode 2 marks the floating objects as new ones, so that taking them back deletes them; mode 1
    // would move them back instead.
    form_->VectorState.HasSelection = added > 0;
    if (added > 0)
        beginFloating(frame, 2);
    objectsChanged();
}

// Shows the motif in both previews, fills the selected paths with it if there are any, and keeps
// copies of its objects for drawing. Without an open design the previews and the copies are still
// made.
void TVectorForm::ChooseMotive(const TVecMotive& motive)
{
    QImage picture(TVecMotive::ThumbnailSide, TVecMotive::ThumbnailSide, QImage::Format_BGR888);
    const kit::KitBitmap& k = motive.Thumbnail.KitHandle;
    // Copied row by row because QImage pads each scan line to a multiple of four bytes. Three
    // bytes are taken for each pixel, so the thumbnail must be at least ThumbnailSide wide and
    // high.
    for (int y = 0; y < picture.height() && k.allocated; ++y)
        std::copy_n(k.row(y), 3 * picture.width(), picture.scanLine(y));
    MotiveImage2->setPixmap(QPixmap::fromImage(picture).scaled(MotiveImage2->size(), Qt::IgnoreAspectRatio,
        Qt::SmoothTransformation));
    pnMotive->ShowMotive(picture);
    if (form_) {
        const int32_t key = TVecDraw::LayerKeyOf(*form_);
        RefreshSelectionState(form_->VectorObjects(), key, form_->VectorState);
        if (form_->VectorState.HasSelection) {
            const int refused = FillSelectionWithMotive(form_->VectorObjects(), motive, key,
                VecDraw ? &VecDraw->UndoOf(*form_) : nullptr);
            // One warning for each text left out: three refused texts bring up three messages in a
            // row.
            for (int i = 0; i < refused; ++i) {
                TMessageRequest request;
                request.Kind = mtWarning;
                request.Buttons = mbOK;
                request.Caption = QStringLiteral("Warning");
                request.Text = EngineStrings.GetString(RichTextNotFilled);
                RunMessageDialog(request);
            }
            objectsChanged();
        }
    }
    // The copies replace those of the motif chosen before. With a design open they take the key of
    // its current layer, otherwise they keep the key they came with.
    MotiveObjects.clear();
    for (const auto& object : motive.Objects)
        MotiveObjects.push_back(CopyOf(*object, form_ ? TVecDraw::LayerKeyOf(*form_) : object->LayerKey));
    // The motif is drawn with from the Motive page.
    if (form_ && !pnMotive->Drawing()) {
        ToolButtons[SprayTag]->click();
        sbSprayMotive->click();
    }
}

void TVectorForm::leaveMotiveState()
{
    pnMotive->EndDrawing();
    CloseVectorRepeat();
    SaveArrowSettings();
    // Spray settings are saved only if they were loaded, so values that were never read in do not
    // overwrite the stored ones.
    if (SpraySettingsLoaded)
        SaveSpraySettings();
    SpraySettingsLoaded = false;
    if (VecMotiveForm) {
        // The window itself saves the library, so this comes before the delete. The guarded
        // pointer then turns null, and the next click on the list button builds a new window.
        VecMotiveForm->SaveDefaultLibrary();
        delete VecMotiveForm.data();
    }
}

void TVectorForm::focusCanvas()
{
    if (!form_ || !form_->iMainImage)
        return;
    // The keys go to the canvas even when this window was the active one.
    form_->iMainImage->window()->activateWindow();
    form_->iMainImage->setFocus();
}
