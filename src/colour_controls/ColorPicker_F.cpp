/*
 * Builds a small dialog in which a colour taken from a fixed table or from Qt's colour dialog ends
 * up in the swatch beside the checked radio button. Both sources go through SetSelectedColor,
 * which stores the colour and then calls OnChange; the dialog's handler reads it back, shows it in
 * the custom field and paints the swatch. Colours travel as COLORREF numbers and become QColor
 * only at the widgets. A swatch holds its colour in the Window role of its palette, so reading and
 * writing must use that same role.
 */
#include "colour_controls/ColorPicker_F.h"

#include "colour_controls/VQColorGrid.h"

#include <QColorDialog>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The picker's standard colours (COLORREF), eight to a row.
constexpr uint32_t StandardColors[] = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
};

// A COLORREF has red in its low byte, the reverse of the usual RRGGBB reading: 0x003399 gives red
// 0x99, green 0x33, blue 0, a brown and not a blue.
QColor pickerColorOf(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// The inverse of pickerColorOf; alpha is dropped, so the top byte of the result is 0.
uint32_t colorRefOf(const QColor& color)
{
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

} // namespace

TRzColorPicker::TRzColorPicker(QWidget* parent) : QWidget(parent)
{
    grid_ = new VQColorGrid(this);
    grid_->setObjectName(QStringLiteral("ColorGrid"));
    grid_->setGeometry(0, 0, 150, 95);
    grid_->SetColorCount(int(std::size(StandardColors)));
    for (int i = 0; i < int(std::size(StandardColors)); ++i)
        grid_->ReDrawCell(i, StandardColors[i]);
    grid_->OnMouseDown = [this](QObject*, QMouseEvent* event) {
        const int index = grid_->GetColorIndex(int(event->position().x()), int(event->position().y()));
        // The index is checked against the table before it is used to read it, so a click that
        // hits no colour changes nothing.
        if (index >= 0 && index < int(std::size(StandardColors)))
            SetSelectedColor(StandardColors[index]);
    };
    customField_ = new QFrame(this);
    customField_->setObjectName(QStringLiteral("CustomColor"));
    customField_->setGeometry(0, 99, 150, 20);
    customField_->setFrameShape(QFrame::Box);
    customField_->setAutoFillBackground(true);
    // Paints the field with the initial custom colour; customField_ must exist by now, since
    // SetCustomColor changes its palette.
    SetCustomColor(custom_);
    auto* more = new QPushButton(QStringLiteral("..."), customField_);
    more->setGeometry(124, 1, 25, 18);
    connect(more, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(pickerColorOf(custom_), this);
        // Cancelling the dialog returns an invalid QColor, and the selection then stays as it was.
        if (chosen.isValid())
            SetSelectedColor(colorRefOf(chosen));
    });
}

void TRzColorPicker::SetSelectedColor(uint32_t colorRef)
{
    // Only the 24 colour bits are kept. The value is stored before OnChange runs because the
    // handler reads it through SelectedColor, and the call is made even when the same colour is
    // chosen again, so one colour can be given to several swatches in turn.
    selected_ = colorRef & 0xFFFFFF;
    if (OnChange)
        OnChange();
}

// Does not call OnChange, which lets RzColorPicker1Change call it without starting itself again.
void TRzColorPicker::SetCustomColor(uint32_t colorRef)
{
    custom_ = colorRef & 0xFFFFFF;
    QPalette palette = customField_->palette();
    palette.setColor(QPalette::Window, pickerColorOf(custom_));
    customField_->setPalette(palette);
}

TColorPicker::TColorPicker(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ColorPicker"));
    setWindowTitle(QStringLiteral("Color"));
    setFixedSize(295, 167);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    RzFormShape1 = new QFrame(this);
    RzFormShape1->setObjectName(QStringLiteral("RzFormShape1"));
    RzFormShape1->setGeometry(0, 0, 295, 167);
    RzColorPicker1 = new TRzColorPicker(this);
    RzColorPicker1->setObjectName(QStringLiteral("RzColorPicker1"));
    RzColorPicker1->setGeometry(0, 0, 150, 119);
    // The handler uses the radio buttons and swatches, which are still null here; nothing below in
    // this constructor selects a colour, so it first runs after they are made.
    RzColorPicker1->OnChange = [this] { RzColorPicker1Change(); };
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(4, 130, 70, 24);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(78, 130, 70, 24);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The first two members are references to the form's own pointers, so assigning row.button and
    // row.swatch in the loop fills the fields of the form.
    const struct {
        QRadioButton*& button;
        QFrame*& swatch;
        const char* name;
        const char* caption;
        const char* swatchName;
    } rows[] = {
        { rzrbGrid, plGridLine, "rzrbGrid", "Grid", "plGridLine" },
        { rzrbNormal, plNormal, "rzrbNormal", "Normal", "plNormal" },
        { rzrbBlock, plBlock, "rzrbBlock", "Block", "plBlock" },
        { rzrbFixed, plFixed, "rzrbFixed", "Fixed", "plFixed" },
        { rzrbNew, plNew, "rzrbNew", "New", "plNew" },
        { rzrbSelect, plSelect, "rzrbSelect", "Select", "plSelect" },
        { rzrbOther, plOther, "rzrbOther", "Other", "plOther" },
    };
    int tag = 0;
    for (const auto& row : rows) {
        // Rows are 21 pixels apart from y = 6, so the seventh row, tag 6, starts at 6 + 6 * 21 =
        // 132, within the fixed height of 167.
        const int y = 6 + tag * 21;
        row.button = new QRadioButton(QString::fromLatin1(row.caption), this);
        row.button->setObjectName(QString::fromLatin1(row.name));
        row.button->setGeometry(156, y, 85, 18);
        row.swatch = new QFrame(this);
        row.swatch->setObjectName(QString::fromLatin1(row.swatchName));
        row.swatch->setProperty("tag", tag);
        row.swatch->setGeometry(245, y + 3, 41, 12);
        row.swatch->setFrameShape(QFrame::Box);
        row.swatch->setAutoFillBackground(true);
        ++tag;
    }
    // Radio buttons with one parent exclude each other, so from here on one is checked and a
    // chosen colour has a swatch to go to.
    rzrbGrid->setChecked(true);
}

uint32_t TColorPicker::SwatchColor(const QFrame* swatch)
{
    return colorRefOf(swatch->palette().color(QPalette::Window));
}

void TColorPicker::SetSwatchColor(QFrame* swatch, uint32_t colorRef)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, pickerColorOf(colorRef));
    swatch->setPalette(palette);
}

void TColorPicker::RzColorPicker1Change()
{
    const uint32_t color = RzColorPicker1->SelectedColor();
    // The custom field follows the choice, so the colour dialog next opens at the colour chosen
    // last.
    RzColorPicker1->SetCustomColor(color);
    const std::pair<QRadioButton*, QFrame*> pairs[] = { { rzrbGrid, plGridLine }, { rzrbNormal, plNormal },
        { rzrbBlock, plBlock }, { rzrbFixed, plFixed }, { rzrbNew, plNew }, { rzrbSelect, plSelect },
        { rzrbOther, plOther } };
    for (const auto& [button, swatch] : pairs) {
        if (button->isChecked()) {
            SetSwatchColor(swatch, color);
            return;
        }
    }
}
