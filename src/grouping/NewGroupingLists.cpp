// The workspace's colour lists with their swatches: adding, removing by a
// click on a swatch, laying them out, restoring the last used colours, and
// the files that keep those between openings.
#include "grouping/NewGrouping_F.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "grouping/ColorGrouping.h"
#include "grouping/ColorListFile.h"
#include "grouping/Swatch.h"
#include "grouping/SwatchBox.h"
#include "grouping/SwatchLayout.h"

#include <QLabel>
#include <QTabWidget>

namespace {

constexpr int TxtGroupingListFull = 67;

const QString FilterListFile = QStringLiteral("backupFilterColorList.tmp");
const QString PenListFile = QStringLiteral("backupPenColorList.tmp");
const QString IrregularListFile = QStringLiteral("backupIrregularColorList.tmp");
const QString GroupingListFile = QStringLiteral("backupGroupingColorList.tmp");

} // namespace

TSwatchBox* TNewGroupingForm::boxOf(const std::vector<QWidget*>& swatches) const
{
    if (&swatches == &filterColorShapes)
        return filterColorPanel;
    if (&swatches == &penSourceShapes)
        return mSPenPanel;
    if (&swatches == &irregularSourceShapes)
        return singleIrregularPanel;
    if (&swatches == &groupingColorShapes)
        return groupingColorBox;
    if (&swatches == &halftoneColorShapes)
        return HalftonePalette;
    return ColorInImagePalette;
}

// The box of the list sized to its swatches. The filter, pen and irregular
// boxes switch their scroll bars together, by the list that changed.
void TNewGroupingForm::fitBox(const std::vector<QWidget*>& swatches, int contentHeight)
{
    TSwatchBox* box = boxOf(swatches);
    box->Fit(int(swatches.size()), contentHeight);
    const TSwatchBox* small[] = { filterColorPanel, mSPenPanel, singleIrregularPanel };
    if (std::find(std::begin(small), std::end(small), box) == std::end(small))
        return;
    for (TSwatchBox* other : { filterColorPanel, mSPenPanel, singleIrregularPanel })
        if (other != box)
            other->ShowScrollBar(int(swatches.size()) > SwatchesWithoutScrollBar);
}

namespace {

TSwatchList kindOf(const TNewGroupingForm& form, const std::vector<QWidget*>& swatches)
{
    if (&swatches == &form.filterColorShapes)
        return TSwatchList::Filter;
    if (&swatches == &form.penSourceShapes)
        return TSwatchList::PenSource;
    if (&swatches == &form.irregularSourceShapes)
        return TSwatchList::IrregularSource;
    if (&swatches == &form.groupingColorShapes)
        return TSwatchList::Grouping;
    if (&swatches == &form.halftoneColorShapes)
        return TSwatchList::Halftone;
    return TSwatchList::ImageColors;
}

} // namespace

void TNewGroupingForm::AddColorSwatch(uint32_t c, std::vector<uint32_t>& list, std::vector<QWidget*>& swatches)
{
    list.push_back(c & 0xFFFFFF);
    auto* swatch = new TSwatch(boxOf(swatches)->Content(), c);
    swatch->setGeometry(SwatchPlace(kindOf(*this, swatches), int(swatches.size())));
    swatch->OnMouseUp = [this](TSwatch* shape) { sh0_testMouseUp(shape); };
    swatches.push_back(swatch);
    fitBox(swatches, swatch->geometry().bottom());
}

void TNewGroupingForm::AddPaletteColor(uint32_t c, std::vector<uint32_t>& list, std::vector<QWidget*>& labels,
    std::vector<QWidget*>& swatches)
{
    c &= 0xFFFFFF;
    if (functionMode.GetMode() == fmGrouping) {
        if (std::find(list.begin(), list.end(), c) != list.end())
            return;
        if (list.size() >= size_t(MaxGroupingColors)) {
            askInformation(TxtGroupingListFull, mbOK);
            return;
        }
        AddColorSwatch(c, list, swatches);
        auto* label = new QLabel(QString::number(swatches.size()), groupingColorBox->Content());
        label->setObjectName(QStringLiteral("groupingColorLabel%1").arg(labels.size() + 1));
        label->setGeometry(GroupingLabelPlace(int(labels.size())));
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPointSize(6);
        label->setFont(font);
        label->show();
        labels.push_back(label);
    } else if (functionMode.GetMode() == fmHalftone) {
        AddColorSwatch(c, list, swatches);
    }
}

void TNewGroupingForm::AddImageColor(uint32_t c)
{
    const int i = int(imageColorShapes.size());
    auto* frame = new TSwatch(ColorInImagePalette->Content(), 0xFFFFFF);
    frame->setGeometry(ImageColorFramePlace(i));
    frame->lower();
    imageColorFrames.push_back(frame);
    AddColorSwatch(c, imageColors, imageColorShapes);
    static_cast<TSwatch*>(imageColorShapes.back())->OnMouseUp = [this](TSwatch* shape) {
        ColorInImageShapeMouseUp(shape);
    };
}

void TNewGroupingForm::ClearColorList(std::vector<uint32_t>& list, std::vector<QWidget*>& swatches)
{
    list.clear();
    DeleteWidgets(swatches);
    if (&swatches == &imageColorShapes) {
        DeleteWidgets(imageColorFrames);
        previewSelection.clear();
    }
    fitBox(swatches, 0);
}

void TNewGroupingForm::RemoveColorAt(size_t i, std::vector<uint32_t>& list, std::vector<QWidget*>& swatches)
{
    if (i >= list.size() || i >= swatches.size())
        return;
    list.erase(list.begin() + std::ptrdiff_t(i));
    delete swatches[i];
    swatches.erase(swatches.begin() + std::ptrdiff_t(i));
    LayoutSwatches(swatches, &swatches == &groupingColorShapes ? &groupingColorLabels : nullptr);
}

void TNewGroupingForm::LayoutSwatches(std::vector<QWidget*>& swatches, std::vector<QWidget*>* labels)
{
    const TSwatchList kind = kindOf(*this, swatches);
    int bottom = 0;
    for (size_t i = 0; i < swatches.size(); ++i) {
        swatches[i]->setGeometry(SwatchPlace(kind, int(i)));
        bottom = swatches[i]->geometry().bottom();
    }
    if (labels) {
        for (size_t i = 0; i < labels->size(); ++i) {
            auto* label = static_cast<QLabel*>((*labels)[i]);
            label->setGeometry(GroupingLabelPlace(int(i)));
            label->setText(QString::number(i + 1));
        }
    }
    fitBox(swatches, bottom);
}

// The list the mode's pick goes to on the colour-change page shown.
std::vector<uint32_t>& TNewGroupingForm::sourceList()
{
    return ColorChangeControl->currentWidget() == PenTabSheet ? penSourceColors : irregularSourceColors;
}

std::vector<QWidget*>& TNewGroupingForm::sourceSwatches()
{
    return ColorChangeControl->currentWidget() == PenTabSheet ? penSourceShapes : irregularSourceShapes;
}

void TNewGroupingForm::RestoreLastColors(const std::vector<uint32_t>& last)
{
    const std::vector<uint32_t> colours = last;  // the list may be the one refilled
    for (uint32_t c : colours) {
        switch (functionMode.GetMode()) {
        case fmFilter:
            AddColorSwatch(c, filterColors, filterColorShapes);
            ++restoredFilterCount;
            break;
        case fmColorChange:
            AddColorSwatch(c, sourceList(), sourceSwatches());
            ++(ColorChangeControl->currentWidget() == PenTabSheet ? restoredPenCount : restoredIrregularCount);
            break;
        case fmGrouping:
            AddPaletteColor(c, groupingColors, groupingColorLabels, groupingColorShapes);
            ++restoredGroupingCount;
            break;
        default: break;
        }
    }
}

void TNewGroupingForm::sh0_testMouseUp(QWidget* shape)
{
    std::vector<uint32_t>* list = nullptr;
    std::vector<QWidget*>* swatches = nullptr;
    switch (functionMode.GetMode()) {
    case fmFilter:
        list = &filterColors;
        swatches = &filterColorShapes;
        break;
    case fmColorChange:
        list = &sourceList();
        swatches = &sourceSwatches();
        break;
    case fmGrouping:
        list = &groupingColors;
        swatches = &groupingColorShapes;
        break;
    case fmHalftone:
        list = &halftoneColors;
        swatches = &halftoneColorShapes;
        break;
    default: return;
    }
    const auto it = std::find(swatches->begin(), swatches->end(), shape);
    if (it == swatches->end()) {
        LayoutSwatches(*swatches, swatches == &groupingColorShapes ? &groupingColorLabels : nullptr);
        return;
    }
    const size_t i = size_t(it - swatches->begin());
    if (swatches == &groupingColorShapes && i < groupingColorLabels.size()) {
        delete groupingColorLabels[i];
        groupingColorLabels.erase(groupingColorLabels.begin() + std::ptrdiff_t(i));
    }
    // The swatch is the sender of this call: it goes once the event is done.
    shape->hide();
    shape->setParent(nullptr);
    (*swatches)[i] = nullptr;
    list->erase(list->begin() + std::ptrdiff_t(i));
    swatches->erase(swatches->begin() + std::ptrdiff_t(i));
    shape->deleteLater();
    LayoutSwatches(*swatches, swatches == &groupingColorShapes ? &groupingColorLabels : nullptr);
}

// ---- the last-used list files -----------------------------------------------------------------

QString TNewGroupingForm::ColorListPath(const QString& name)
{
    return UserDezudezFile(name);
}

void TNewGroupingForm::LoadColorLists()
{
    LoadColorList(lastFilterColors, ColorListPath(FilterListFile));
    LoadColorList(lastPenColors, ColorListPath(PenListFile));
    LoadColorList(lastIrregularColors, ColorListPath(IrregularListFile));
    LoadColorList(lastGroupingColors, ColorListPath(GroupingListFile), MaxGroupingColors);
}

void TNewGroupingForm::SaveColorLists()
{
    SaveColorList(lastFilterColors, ColorListPath(FilterListFile), restoredFilterCount);
    SaveColorList(lastPenColors, ColorListPath(PenListFile), restoredPenCount);
    SaveColorList(lastIrregularColors, ColorListPath(IrregularListFile), restoredIrregularCount);
    SaveColorList(lastGroupingColors, ColorListPath(GroupingListFile), restoredGroupingCount);
}
