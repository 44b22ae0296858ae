/*
 * Builds the grid controls on a page and keeps them consistent with one another. The gap texts are
 * written in GapUnit, while the radio buttons show the unit picked; a unit change converts the
 * texts through dots and then brings GapUnit into line. Edits of the gaps, the section count and
 * the colours end in View(), which redraws the preview. Presets travel as text between the gap
 * edits and the list, and colours travel as 0x00BBGGRR numbers between the pickers, the swatches
 * and the preview.
 */
#include "tools/GridControls.h"

#include "foundation/Calc_F.h"
#include "foundation/CanvasSize.h"
#include "tools/GridSettings.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

// One hook shared by every instance. While it is empty, chooseColour() opens Qt's colour dialog.
std::function<bool(QWidget* parent, uint32_t& colour)> TGridControls::ChooseColor;

namespace {

// Returns the widget it was given, so that creation, naming and placing fit in one expression. The
// position is relative to the widget's parent.
template <class T> T* gridNamed(T* widget, const char* name, int x, int y, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

// Red sits in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. refOfColour() is
// the inverse, and alpha is not carried either way.
QColor colourOfRef(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

uint32_t refOfColour(const QColor& colour)
{
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

// Both in pixels: 120 / 5 gives 24 grid lines in each direction.
constexpr int PreviewSide = 120;
constexpr int PreviewStep = 5;

} // namespace

// The page is parent of both this object and the widgets, so all go with the page. The signals are
// connected after the first texts are set, and the preview stays blank until the first View().
TGridControls::TGridControls(QWidget* page, std::function<int()> dpi) : QObject(page), page_(page), dpi_(std::move(dpi))
{
    rgUnit = gridNamed(new QGroupBox(QStringLiteral("Unit"), page), "rgUnit", 8, 8, 180, 48);
    rgUnitItems = new QButtonGroup(this);
    const char* const unitNames[] = { "Dot", "Inch", "Cm" };
    for (int i = 0; i < GridUnitCount; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(unitNames[i]), rgUnit);
        item->setObjectName(QStringLiteral("rgUnit%1").arg(QLatin1String(unitNames[i])));
        item->setGeometry(8 + i * 56, 20, 54, 22);
        // The button id is the unit number that SelectedUnit() returns and the conversions take,
        // so the names must keep the order of TGridUnit.
        rgUnitItems->addButton(item, i);
    }
    rgUnitItems->button(0)->setChecked(true);
    connect(rgUnitItems, &QButtonGroup::idClicked, this, [this](int) { rgUnitClick(); });

    LabelGapX = gridNamed(new QLabel(QStringLiteral("Horizental"), page), "LabelGapX", 8, 64, 80, 22);
    rceGapX = gridNamed(new QLineEdit(QStringLiteral("1.0"), page), "rceGapX", 90, 64, 74, 22);
    rceGapXCalc = gridNamed(new QToolButton(page), "rceGapXCalc", 166, 64, 22, 22);
    LabelGapY = gridNamed(new QLabel(QStringLiteral("Vertical"), page), "LabelGapY", 8, 90, 80, 22);
    rceGapY = gridNamed(new QLineEdit(QStringLiteral("1.0"), page), "rceGapY", 90, 90, 74, 22);
    rceGapYCalc = gridNamed(new QToolButton(page), "rceGapYCalc", 166, 90, 22, 22);
    rceGapXCalc->setText(QStringLiteral("="));
    rceGapYCalc->setText(QStringLiteral("="));
    connect(rceGapXCalc, &QToolButton::clicked, this, [this] { CalcButtonClick(rceGapX); });
    connect(rceGapYCalc, &QToolButton::clicked, this, [this] { CalcButtonClick(rceGapY); });
    connect(rceGapX, &QLineEdit::textChanged, this, [this] { View(); });
    connect(rceGapY, &QLineEdit::textChanged, this, [this] { View(); });

    LabelCatalog = gridNamed(new QLabel(QStringLiteral("Catalog"), page), "LabelCatalog", 8, 118, 80, 20);
    lbGrid = gridNamed(new QListWidget(page), "lbGrid", 8, 138, 156, 84);
    sbCatalogAdd = gridNamed(new QToolButton(page), "sbCatalogAdd", 166, 138, 22, 22);
    sbCatalogDelete = gridNamed(new QToolButton(page), "sbCatalogDelete", 166, 162, 22, 22);
    sbCatalogAdd->setText(QStringLiteral("+"));
    sbCatalogDelete->setText(QStringLiteral("-"));
    connect(sbCatalogAdd, &QToolButton::clicked, this, [this] { sbCatalogAddClick(); });
    connect(sbCatalogDelete, &QToolButton::clicked, this, [this] { sbCatalogDeleteClick(); });
    connect(lbGrid, &QListWidget::itemDoubleClicked, this, [this] { lbGridDblClick(); });

    LabelGridColor = gridNamed(new QLabel(QStringLiteral("Grid Color :"), page), "LabelGridColor", 200, 8, 110, 22);
    shGridColor = gridNamed(new QFrame(page), "shGridColor", 312, 8, 40, 22);
    sbGridColor = gridNamed(new QToolButton(page), "sbGridColor", 356, 8, 26, 22);
    LabelSection = gridNamed(new QLabel(QStringLiteral("Lines per section :"), page), "LabelSection", 200, 34, 110, 22);
    seSectionNumber = gridNamed(new QSpinBox(page), "seSectionNumber", 312, 34, 70, 22);
    seSectionNumber->setRange(0, 1000);
    LabelSectionColor =
        gridNamed(new QLabel(QStringLiteral("Section Color :"), page), "LabelSectionColor", 200, 60, 110, 22);
    shSectionColor = gridNamed(new QFrame(page), "shSectionColor", 312, 60, 40, 22);
    sbSectionColor = gridNamed(new QToolButton(page), "sbSectionColor", 356, 60, 26, 22);
    sbGridColor->setText(QStringLiteral("..."));
    sbSectionColor->setText(QStringLiteral("..."));
    for (QFrame* swatch : { shGridColor, shSectionColor }) {
        swatch->setFrameShape(QFrame::Box);
        // A plain frame does not fill its background by itself; without this the Window colour set
        // in paintSwatch() might not show.
        swatch->setAutoFillBackground(true);
        swatch->installEventFilter(this);
    }
    connect(sbGridColor, &QToolButton::clicked, this, [this] { sbGridColorClick(); });
    connect(sbSectionColor, &QToolButton::clicked, this, [this] { sbSectionColorClick(); });
    // The text is empty for a moment while a number is being retyped; the preview keeps its last
    // state until there is a digit again.
    connect(seSectionNumber, &QSpinBox::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            View();
    });

    Image = gridNamed(new QLabel(page), "Image", 262, 90, PreviewSide, PreviewSide);
    paintSwatch(shGridColor, gridColor_);
    paintSwatch(shSectionColor, sectionColor_);
}

int TGridControls::SelectedUnit() const
{
    // checkedId() is -1 when no button is checked, which counts as unit 0.
    return std::max(0, rgUnitItems->checkedId());
}

void TGridControls::SelectUnit(int unit)
{
    // The unit already selected is skipped, so the gap texts are not rewritten for nothing.
    if (unit < 0 || unit >= GridUnitCount || unit == SelectedUnit())
        return;
    // setChecked() does not emit idClicked, so the conversion has to be called by hand.
    rgUnitItems->button(unit)->setChecked(true);
    rgUnitClick();
}

void TGridControls::SetGaps(double gapX, double gapY)
{
    // Each text that really changes emits textChanged, which redraws the preview and reaches
    // whoever else listens to the edits.
    rceGapX->setText(GridGapText(gapX));
    rceGapY->setText(GridGapText(gapY));
}

void TGridControls::SetGridColor(uint32_t colour)
{
    // Only the three colour bytes are kept, so a stored value with a high byte set still compares
    // and draws as a plain colour.
    gridColor_ = colour & 0xFFFFFF;
    paintSwatch(shGridColor, gridColor_);
    View();
}

void TGridControls::SetSectionColor(uint32_t colour)
{
    sectionColor_ = colour & 0xFFFFFF;
    paintSwatch(shSectionColor, sectionColor_);
    View();
}

void TGridControls::paintSwatch(QFrame* swatch, uint32_t colour)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colourOfRef(colour));
    swatch->setPalette(palette);
}

// ---- handlers ----------------------------------------------------------------------------

void TGridControls::rgUnitClick()
{
    const std::optional<double> x = GridGapValue(rceGapX->text());
    const std::optional<double> y = GridGapValue(rceGapY->text());
    // With an unreadable gap there is nothing to convert; the texts and GapUnit both stay, so they
    // still agree.
    if (!x || !y)
        return;
    const int dpi = dpi_ ? dpi_() : 160;
    // GapUnit is still the old unit here and must be replaced only after both gaps are in dots. At
    // 160 dpi a gap of 1 inch becomes 160 dots, and 160 dots become 2.54 cm.
    const double dotsX = GridGapToDots(GapUnit, *x, dpi);
    const double dotsY = GridGapToDots(GapUnit, *y, dpi);
    GapUnit = uint8_t(SelectedUnit());
    SetGaps(GridDotsToGap(GapUnit, dotsX, dpi), GridDotsToGap(GapUnit, dotsY, dpi));
}

void TGridControls::View()
{
    // Shows the colours and the section count at a fixed spacing; the gap values themselves do not
    // change the picture.
    QPixmap picture(PreviewSide, PreviewSide);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    auto lines = [&](int step, uint32_t colour) {
        painter.setPen(colourOfRef(colour));
        for (int p = 0; p < PreviewSide; p += step) {
            painter.drawLine(p, 0, p, PreviewSide - 1);
            painter.drawLine(0, p, PreviewSide - 1, p);
        }
    };
    // The section lines come second because they fall on grid lines and must cover them. With 4
    // lines per section they are 20 pixels apart; from 24 upwards only the one at 0 fits. A count
    // of 0 means no sections and would also make the loop endless.
    lines(PreviewStep, gridColor_);
    const int section = seSectionNumber->value();
    if (section > 0)
        lines(PreviewStep * section, sectionColor_);
    // Painting has to end before the label takes the pixmap, which should not be shared while a
    // painter is active on it.
    painter.end();
    Image->setPixmap(picture);
}

void TGridControls::sbCatalogAddClick()
{
    const std::optional<double> x = GridGapValue(rceGapX->text());
    const std::optional<double> y = GridGapValue(rceGapY->text());
    if (!x || !y)
        return;
    // The preset is stored with GapUnit, the unit the texts are written in. Equal presets are not
    // filtered out.
    lbGrid->addItem(SizeText(GapUnit, *x, *y));
}

void TGridControls::sbCatalogDeleteClick()
{
    const int row = lbGrid->currentRow();
    // The current row can be one that is not selected, hence the second test. takeItem() hands the
    // item over to the caller, who must delete it.
    if (row >= 0 && lbGrid->currentItem() && lbGrid->currentItem()->isSelected())
        delete lbGrid->takeItem(row);
}

void TGridControls::lbGridDblClick()
{
    const QListWidgetItem* item = lbGrid->currentItem();
    if (!item)
        return;
    const SizeSpec spec = ParseSizeText(item->text());
    // The unit goes first: SelectUnit() converts whatever the edits hold, so preset numbers set
    // before it would be converted as well.
    SelectUnit(spec.unit);
    SetGaps(spec.width, spec.height);
}

void TGridControls::CalcButtonClick(QLineEdit* edit)
{
    TCalcForm calculator(page_);
    calculator.Attach(edit);
    calculator.exec();
}

bool TGridControls::chooseColour(uint32_t& colour)
{
    // On a cancel, colour is left as it came in, both here and after the dialog.
    if (ChooseColor)
        return ChooseColor(page_, colour);
    const QColor chosen = QColorDialog::getColor(colourOfRef(colour), page_);
    if (!chosen.isValid())
        return false;
    colour = refOfColour(chosen);
    return true;
}

void TGridControls::sbGridColorClick()
{
    // A copy is edited, so a cancelled choice leaves the colour, the swatch and the preview alone.
    uint32_t colour = gridColor_;
    if (chooseColour(colour))
        SetGridColor(colour);
}

void TGridControls::sbSectionColorClick()
{
    uint32_t colour = sectionColor_;
    if (chooseColour(colour))
        SetSectionColor(colour);
}

bool TGridControls::eventFilter(QObject* watched, QEvent* event)
{
    // A QFrame has no click signal, so a press on a swatch is caught here and does what the button
    // beside it does. Returning true ends the event there.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == shGridColor) {
            sbGridColorClick();
            return true;
        }
        if (watched == shSectionColor) {
            sbSectionColorClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
