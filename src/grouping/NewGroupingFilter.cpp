// The clean-up filter panel: the four clean-up kinds, their size settings
// and the RUN buttons that hand the working image to the filters.
#include "grouping/NewGrouping_F.h"

#include "foundation/MessageCode.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "grouping/Grouping_lib2.h"
#include "grouping/NewGrouingUndo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "views/VQLayerImage.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int TxtOneFilterColor = 45, TxtNoFilterColor = 61;
constexpr int OrganizationPanelHeight = 95, OrganizationPanelTop = 50;
constexpr int SpeckSizeDefault = 10, PenCleanSizeDefault = 20, PenSizeDefault = 12;

// A click on a spin edit's text selects all of it.
class TSelectOnClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                edit->setFocus();
                edit->selectAll();
            }
        // The base class returns false, so the release is not swallowed and still reaches the line
        // edit.
        return QObject::eventFilter(watched, event);
    }
};

// Keeps a spin edit's value within its range; text that is not a number
// gives the default, an empty text is left alone.
void keepInRange(QSpinBox* spin, int low, int high, int fallback)
{
    const QString text = spin->cleanText();
    if (text.isEmpty())
        return;
    bool number = false;
    const int value = text.toInt(&number);
    // A failed toInt gives 0, which a plain clamp would turn into the low limit, so the flag is
    // needed to reach the default. With the range 1 to 100 and default 10, 150 gives 100 and text
    // that is no number gives 10.
    const int kept = number ? std::clamp(value, low, high) : fallback;
    // setValue emits valueChanged, which calls the handler again; the test ends that, since the
    // second pass finds the value already in range.
    if (kept != spin->value())
        spin->setValue(kept);
}

} // namespace

void TNewGroupingForm::wireFilterPanel()
{
    for (QToolButton* b : { filterBigScaleBtn, EraseOutLineBtn, EraseOrganizationBtn, UsingPenRemoveBtn }) {
        b->setEnabled(true);
        b->setToolTip(QString());
    }
    // The button is captured by value because the loop variable is gone when the click comes. The
    // group is settled first, so the click handler already sees the final checked states.
    for (QToolButton* b : { filterBigScaleBtn, EraseOutLineBtn, UsingPenRemoveBtn })
        connect(b, &QToolButton::clicked, this, [this, b] {
            pressFilterKind(b);
            filterBigScaleBtnClick();
        });
    connect(EraseOrganizationBtn, &QToolButton::clicked, this, [this] {
        pressFilterKind(EraseOrganizationBtn);
        EraseOrganizationBtnClick();
    });
    // Both RUN buttons share one handler, which reads the checked kind and not the button pressed.
    // The form must hold a button under each name.
    for (const char* name : { "filterRunBtn", "filterRunBtn1" }) {
        auto* run = findChild<QPushButton*>(QLatin1String(name));
        run->setEnabled(true);
        run->setToolTip(QString());
        connect(run, &QPushButton::clicked, this, &TNewGroupingForm::filterRunBtnClick);
    }
    for (QSpinBox* spin : { RxSpinEdit1, RxSpinEdit2 }) {
        spin->setEnabled(true);
        spin->setToolTip(QString());
    }
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, &TNewGroupingForm::RxSpinEdit1Change);
    connect(RxSpinEdit2, &QSpinBox::valueChanged, this, &TNewGroupingForm::RxSpinEdit2Change);
    connect(PenSize, &QSpinBox::valueChanged, this, &TNewGroupingForm::PenSizeChange);
    // One filter object serves the three edits; the form is its parent and deletes it.
    auto* selectOnClick = new TSelectOnClick(this);
    for (QSpinBox* spin : { RxSpinEdit1, RxSpinEdit2, PenSize })
        if (auto* edit = spin->findChild<QLineEdit*>())
            edit->installEventFilter(selectOnClick);
}

// The kinds are one group: at most one is down.
void TNewGroupingForm::pressFilterKind(QToolButton* down)
{
    // A click that releases the button changes no other, so the group can also have none down.
    // setChecked emits no clicked signal, so clearing the others does not run their handlers.
    if (!down->isChecked())
        return;
    for (QToolButton* b : { filterBigScaleBtn, EraseOutLineBtn, EraseOrganizationBtn, UsingPenRemoveBtn })
        if (b != down)
            b->setChecked(false);
}

// Shows the panel of the kind that works on groupingColors when run. It needs no picked filter
// colour, so the pick is dropped here.
void TNewGroupingForm::EraseOrganizationBtnClick()
{
    filterPanel->resize(filterPanel->width(), OrganizationPanelHeight);
    EraseOrganizationPanel->move(EraseOrganizationPanel->x(), OrganizationPanelTop);
    EraseOrganizationPanel->show();
    subFilterPanel->hide();
    nooseBtn->setChecked(false);
    nooseBtn1->setChecked(false);
    dropPick();
}

void TNewGroupingForm::RxSpinEdit1Change()
{
    keepInRange(RxSpinEdit1, 1, 100, SpeckSizeDefault);
}

void TNewGroupingForm::RxSpinEdit2Change()
{
    keepInRange(RxSpinEdit2, 1, 50, PenCleanSizeDefault);
    nooseBtn->setChecked(false);
    nooseBtn1->setChecked(false);
}

void TNewGroupingForm::PenSizeChange()
{
    keepInRange(PenSize, 1, 50, PenSizeDefault);
}

// Runs the checked kind on the real image. Each branch tests its colours before RecordStep, so a
// refused run leaves no step in the history, and records before the filter writes, so the old
// pixels can be taken back.
void TNewGroupingForm::filterRunBtnClick()
{
    if (!imageBitmap || !undo)
        return;
    TWaitCursor wait;
    if (!filterColors.empty())
        lastFilterColors = filterColors;
    // The same colorPreviewOn goes to RecordStep as the flag, so the undo step belongs to the
    // bitmap being changed; the two must stay in agreement.
    TUnionBitmap& target = colorPreviewOn ? *previewBackupBitmap : *imageBitmap;
    // A null area means the whole image: a work area without a mask counts as no selection.
    const VQWorkArea* area = workArea && workArea->Mask ? workArea.get() : nullptr;
    bool done = true;
    if (filterBigScaleBtn->isChecked()) {
        if (filterColors.empty()) {
            askInformation(TxtNoFilterColor, mbOK);
            return;
        }
        RecordStep(NewGrouingUndo::kFilter, colorPreviewOn);
        done = FilterBigScale(target, filterColors, imageColors, area, progress.get(), RxSpinEdit1->value());
    } else if (EraseOrganizationBtn->isChecked()) {
        RecordStep(NewGrouingUndo::kFilter, colorPreviewOn);
        done = area ? EraseOrganization_WA_IRRE(target, groupingColors, *area, progress.get())
                    : EraseOrganization_WA_NONE(target, groupingColors, progress.get());
    } else if (EraseOutLineBtn->isChecked()) {
        // The outline filter takes a single colour, so an empty list and a list of two are both
        // turned away.
        if (filterColors.size() != 1) {
            askInformation(TxtOneFilterColor, mbOK);
            return;
        }
        RecordStep(NewGrouingUndo::kFilter, colorPreviewOn);
        done = area ? EraseOutLine_WA_IRRE(target, groupingColors, filterColors.front(), *area)
                    : EraseOutLine_WA_NONE(target, groupingColors, filterColors.front(), progress.get());
    } else {
        // With no kind down, or with UsingPenRemoveBtn down, RUN changes nothing and records
        // nothing.
        return;
    }
    if (!done)
        refuseFilterRun();
    // With the preview on the run changed the real image: the whitened view
    // is made again from it.
    if (colorPreviewOn)
        ShowColorPreview(true);
    Image->Invalidate();
}

// The filter could not have its scratch: the image is as it was, so the
// step goes again.
void TNewGroupingForm::refuseFilterRun()
{
    // DropLast takes the step back and cuts it from the list, leaving nothing to redo, so only the
    // undo button needs setting again.
    undo->DropLast();
    UndoBtn->setEnabled(undo->CanUndo());
    if (progress)
        progress->Clear();
    ShowMessageCode(ErrNoMemory, mbOK);
}
