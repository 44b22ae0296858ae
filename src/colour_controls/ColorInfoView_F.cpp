/*
 * Builds a fixed-width dialog of three stacked panels: text rows, swatch with colour values, and
 * the OK button. The caller fills it through AddRow, SetRGB and SetSwatch in whatever order suits.
 * AddRow makes the top panel taller, and Arrange then moves the panels below it and resizes the
 * dialog, using the row count and the current font.
 */
#include "colour_controls/ColorInfoView_F.h"

#include "foundation/ProgramFont.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int FormWidth = 300;
constexpr int ChipPanelHeight = 70;
constexpr int OKPanelHeight = 43;

// Makes a caption and, 20 pixels to its right, an empty value label that is handed back through
// the reference for SetRGB to fill. Both belong to parent.
QLabel* valueLabel(QWidget* parent, const char* caption, int x, int y, QLabel*& value)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->move(x, y);
    value = new QLabel(parent);
    value->move(x + 20, y);
    value->setMinimumWidth(30);
    return label;
}

} // namespace

TColorInfoViewForm::TColorInfoViewForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ColorInfoViewForm"));
    setWindowTitle(QStringLiteral("Color Info"));
    ApplyProgramFont(this);
    ColorNamePanel = new QFrame(this);
    ColorNamePanel->setObjectName(QStringLiteral("ColorNamePanel"));
    ColorChipPanel = new QFrame(this);
    ColorChipPanel->setObjectName(QStringLiteral("ColorChipPanel"));
    ShapeLibrarySearch = new QFrame(ColorChipPanel);
    ShapeLibrarySearch->setObjectName(QStringLiteral("ShapeLibrarySearch"));
    ShapeLibrarySearch->setGeometry(Margin, 10, 80, 50);
    // Without this the frame would not paint the palette colour that SetSwatch sets.
    ShapeLibrarySearch->setAutoFillBackground(true);
    ColorValuePanel = new QFrame(ColorChipPanel);
    ColorValuePanel->setObjectName(QStringLiteral("ColorValuePanel"));
    ColorValuePanel->setGeometry(120, 5, 170, 60);
    valueLabel(ColorValuePanel, "C:", 0, 5, CValue);
    valueLabel(ColorValuePanel, "M:", 0, 22, MValue);
    valueLabel(ColorValuePanel, "Y:", 0, 39, YValue);
    valueLabel(ColorValuePanel, "R:", 80, 5, RValue);
    valueLabel(ColorValuePanel, "G:", 80, 22, GValue);
    valueLabel(ColorValuePanel, "B:", 80, 39, BValue);
    OKPanel = new QFrame(this);
    OKPanel->setObjectName(QStringLiteral("OKPanel"));
    sbOK = new QPushButton(QStringLiteral("O K"), OKPanel);
    sbOK->setObjectName(QStringLiteral("sbOK"));
    sbOK->setGeometry(FormWidth / 2 - 40, 8, 80, 26);
    connect(sbOK, &QPushButton::clicked, this, &QDialog::accept);
    Arrange();
}

void TColorInfoViewForm::AddRow(const QString& name, const QString& value)
{
    // Rows are 20 pixels apart below a 20-pixel margin: row 0 sits at 20, row 2 at 60.
    const int y = Margin * rows_ + Margin;
    auto* nameLabel = new QLabel(name, ColorNamePanel);
    // NameLabel and ValueLabel find the labels by these object names, so the patterns must match;
    // numbering starts at 0.
    nameLabel->setObjectName(QStringLiteral("RowName%1").arg(rows_));
    nameLabel->move(Margin, y);
    nameLabel->adjustSize();
    auto* valueLabel = new QLabel(value, ColorNamePanel);
    valueLabel->setObjectName(QStringLiteral("RowValue%1").arg(rows_));
    valueLabel->move(FormWidth / 2, y);
    valueLabel->adjustSize();
    ++rows_;
    Arrange();
}

// Gives null for a row that was not added.
QLabel* TColorInfoViewForm::NameLabel(int row) const
{
    return ColorNamePanel->findChild<QLabel*>(QStringLiteral("RowName%1").arg(row));
}

QLabel* TColorInfoViewForm::ValueLabel(int row) const
{
    return ColorNamePanel->findChild<QLabel*>(QStringLiteral("RowValue%1").arg(row));
}

// Each of C, M and Y is the plain complement of R, G and B: 200, 100, 0 gives 55, 155, 255.
void TColorInfoViewForm::SetRGB(int red, int green, int blue)
{
    RValue->setText(QString::number(red));
    GValue->setText(QString::number(green));
    BValue->setText(QString::number(blue));
    CValue->setText(QString::number(255 - red));
    MValue->setText(QString::number(255 - green));
    YValue->setText(QString::number(255 - blue));
}

// The lowest byte of colorRef is red, the next green, the third blue.
void TColorInfoViewForm::SetSwatch(uint32_t colorRef)
{
    QPalette palette = ShapeLibrarySearch->palette();
    palette.setColor(QPalette::Window,
        QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)));
    ShapeLibrarySearch->setPalette(palette);
}

void TColorInfoViewForm::showEvent(QShowEvent* event)
{
    // Measures again, because the font may have changed since the last row was added.
    Arrange();
    QDialog::showEvent(event);
}

void TColorInfoViewForm::Arrange()
{
    const QFont labelFont = font();
    // pixelSize is -1 for a font set in points, so the size is converted: 9 points at 96 dpi are
    // 12 pixels.
    const int fontPixels = labelFont.pixelSize() > 0 ? labelFont.pixelSize()
                                                     : labelFont.pointSize() * logicalDpiY() / 72;
    // With 12-pixel text and three rows: 12 + 2 * 20 + 2 * 20 = 92, which leaves 20 pixels below
    // the last row at 60. No rows take the height of one.
    const int nameHeight = fontPixels + std::max(rows_ - 1, 0) * Margin + 2 * Margin;
    ColorNamePanel->setGeometry(0, 0, FormWidth, nameHeight);
    ColorChipPanel->setGeometry(0, nameHeight, FormWidth, ChipPanelHeight);
    OKPanel->setGeometry(0, nameHeight + ChipPanelHeight, FormWidth, OKPanelHeight);
    setFixedSize(FormWidth, nameHeight + ChipPanelHeight + OKPanelHeight);
}
