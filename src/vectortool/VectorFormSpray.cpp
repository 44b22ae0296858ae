// The spray panel of the vector tool window: its Outline page makes outline
// copies of the selection, its Image Spray page (VectorSprayPage) sprays
// the selection along a shape, its Motive page (VectorMotivePage) draws
// paths that carry the chosen motif.
#include "vectortool/VectorForm.h"

#include "files/DesignDocument.h"
#include "foundation/EditConventions.h"
#include "foundation/MessageCode.h"
#include "vector/SaturatedInt.h"
#include "vector/VecOutline.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorMotivePage.h"
#include "vectortool/VectorSprayPage.h"
#include "viewer/MainImage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The inverse of 2.54. A length in centimetres times this and the DPI gives pixels: 2 cm at 254
// DPI is about 200.
constexpr double InchPerCm = 0.3937007874015748;
// String of the out-of-range warning.
constexpr int MarginOutOfRange = 149;

} // namespace

// Expects ToolButtons[SprayTag] to exist and EditPanel to have its layout already, as the finished
// panel is added to that layout.
void TVectorForm::buildSprayPanel()
{
    connect(ToolButtons[SprayTag], &QToolButton::clicked, this, &TVectorForm::sbSprayClick);
    SprayPanel = new QWidget(EditPanel);
    SprayPanel->setObjectName(QStringLiteral("SprayPanel"));
    auto* rows = new QVBoxLayout(SprayPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QHBoxLayout;
    auto* pageGroup = new QButtonGroup(SprayPanel);
    const std::pair<QToolButton**, const char*> buttons[] = { { &sbSprayOutline, "sbSprayOutline" },
        { &sbSprayImage, "sbSprayImage" }, { &sbSprayMotive, "sbSprayMotive" } };
    // Captions are matched to the buttons by position through the counter, so both arrays must
    // keep the same order.
    const QString captions[] = { Strings.GetString(136), Strings.GetString(137), Strings.GetString(145) };
    int at = 0;
    for (const auto& [button, name] : buttons) {
        *button = new QToolButton(SprayPanel);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setText(captions[at++]);
        (*button)->setCheckable(true);
        // A button group is exclusive by default, so checking one page button releases the other
        // two.
        pageGroup->addButton(*button);
        pages->addWidget(*button);
    }
    sbSprayOutline->setChecked(true);
    rows->addLayout(pages);

    // The pages sit below one another in one column, not in a stacked widget, so which of them is
    // seen depends on explicit show and hide calls.
    pnOutline = new QWidget(SprayPanel);
    pnOutline->setObjectName(QStringLiteral("pnOutline"));
    auto* grid = new QGridLayout(pnOutline);
    grid->setContentsMargins(0, 0, 0, 0);
    edCount = new QLineEdit(QStringLiteral("1"), pnOutline);
    edCount->setObjectName(QStringLiteral("edCount"));
    edMargin = new QLineEdit(QStringLiteral("1"), pnOutline);
    edMargin->setObjectName(QStringLiteral("edMargin"));
    SelectTextOnClick(edCount);
    SelectTextOnClick(edMargin);
    lbMargin = new QLabel(pnOutline);
    lbMargin->setObjectName(QStringLiteral("lbMargin"));
    btOutlineRun = new QPushButton(Strings.GetString(111), pnOutline);
    btOutlineRun->setObjectName(QStringLiteral("btOutlineRun"));
    grid->addWidget(new QLabel(tr("Count"), pnOutline), 0, 0);
    grid->addWidget(edCount, 0, 1);
    grid->addWidget(new QLabel(tr("Margin"), pnOutline), 1, 0);
    grid->addWidget(edMargin, 1, 1);
    grid->addWidget(lbMargin, 1, 2);
    grid->addWidget(btOutlineRun, 2, 1);
    rows->addWidget(pnOutline);
    pnSpray = new TVectorSprayPage(*this, SprayPanel);
    rows->addWidget(pnSpray);
    pnMotive = new TVectorMotivePage(*this, SprayPanel);
    rows->addWidget(pnMotive);
    EditPanel->layout()->addWidget(SprayPanel);
    buildMoveCopyPanel();
    connect(btOutlineRun, &QPushButton::clicked, this, &TVectorForm::btOutlineRunClick);
    // Slots run in the order they were connected. For Image Spray and Motive the other of these
    // two pages is therefore hidden before the chosen one is shown; keep that order when adding
    // links.
    connect(sbSprayOutline, &QToolButton::clicked, pnMotive, &TVectorMotivePage::HidePage);
    connect(sbSprayImage, &QToolButton::clicked, pnMotive, &TVectorMotivePage::HidePage);
    connect(sbSprayMotive, &QToolButton::clicked, pnSpray, &TVectorSprayPage::HidePage);
    connect(sbSprayMotive, &QToolButton::clicked, pnMotive, &TVectorMotivePage::ShowPage);
    connect(sbSprayOutline, &QToolButton::clicked, pnOutline, &QWidget::show);
    connect(sbSprayOutline, &QToolButton::clicked, pnSpray, &TVectorSprayPage::HidePage);
    connect(sbSprayImage, &QToolButton::clicked, pnSpray, &TVectorSprayPage::ShowPage);
}

void TVectorForm::sbSprayClick()
{
    pressTool(SprayTag, 2);
    // setChecked does not emit clicked, so the links made in buildSprayPanel stay silent and the
    // pages have to be switched by hand here.
    sbSprayOutline->setChecked(true);
    pnOutline->show();
    pnSpray->HidePage();
    pnMotive->HidePage();
    pnMotive->MotiveModeComboBox->setCurrentIndex(0);
    pnSpray->ShowSelectionWidth();
    LoadSpraySettings();
    // The unit belongs to the design, so the label is created empty and filled when the tool is
    // pressed. Without a design it keeps its last text.
    if (form_)
        lbMargin->setText(form_->GetUnitText());
    pnMotive->UnitChanged();
}

// Unit 0 is taken as pixels, 1 as inches and any other as centimetres: "1.5" in inches at 300 DPI
// gives 450. Text that is no number gives 0, which btOutlineRunClick refuses.
int TVectorForm::OutlineMarginPixels() const
{
    const double value = edMargin->text().toDouble();
    // A typed value past any int is held, not converted (that is undefined):
    // it is refused with the margin's limit all the same.
    if (!form_ || form_->UnitType == 0)
        return SaturatedInt(value);
    const double dpi = form_->CanvasSize.DPI;
    return SaturatedInt(form_->UnitType == 1 ? value * dpi : value * dpi * InchPerCm);
}

// Twice the longer side, so 800 by 600 gives 1600. Without a design the limit is 0, which no
// positive margin can be below.
int TVectorForm::OutlineMarginLimit() const
{
    return form_ ? 2 * std::max(form_->width(), form_->height()) : 0;
}

void TVectorForm::btOutlineRunClick()
{
    if (!form_ || !form_->VectorState.HasSelection)
        return;
    // Counts beyond any that could stay within reach are refused all the same.
    const double typed = std::trunc(edCount->text().toDouble());
    // The number is capped while still a double, since converting one that does not fit an int is
    // undefined. "2.9" gives 2, while "0.5", negative numbers and unreadable text give 0, which is
    // still passed on to OutlineSelected.
    const int count = typed > 0 ? int(std::min(typed, 4 * MaxVecCoordinate)) : 0;
    const int margin = OutlineMarginPixels();
    const int limit = OutlineMarginLimit();
    if (margin > 0 && margin < limit) {
        TileRect dirty { INT_MAX, INT_MAX, 0, 0 };
        // The clicked signal carries no modifier keys, so Shift is read from the keyboard state at
        // the moment the button's click is handled.
        const bool keepRatio = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        const TOutlineResult made = OutlineSelected(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_),
            VecDraw ? &VecDraw->UndoOf(*form_) : nullptr, form_->DesignRecord().VectorStore.GroupCounter, count,
            margin, keepRatio, dirty);
        // The warning does not end the work: the selection state and the view are brought up to
        // date whatever the result was.
        if (made == OutlineBeyondReach)
            ShowMessageCode(WarnBeyondVectorReach, mbOK);
        RefreshSelectionState(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), form_->VectorState);
        objectsChanged();
        return;
    }
    const double dpi = form_->CanvasSize.DPI;
    QString shown = QString::number(limit);
    // The limit is turned back from pixels into the design's unit for the message. A limit of 1600
    // at 96 DPI shows as 16 in inches, where the integer division drops the rest, and as 42.33 in
    // centimetres. The DPI tests keep the divisor above zero; if they fail, the pixel number
    // stays.
    if (form_->UnitType == 1 && dpi >= 1)
        shown = QString::number(limit / int(dpi));
    else if (form_->UnitType == 2 && dpi > 0)
        shown = QString::number(limit / (dpi * InchPerCm), 'f', 2);
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Buttons = mbOK;
    request.Caption = QStringLiteral("Warning");
    request.Text = Strings.GetString(MarginOutOfRange) + QStringLiteral(" (1 ~ ") + shown + QStringLiteral(")");
    RunMessageDialog(request);
}
