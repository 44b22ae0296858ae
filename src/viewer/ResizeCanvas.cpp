/*
 * Lets the user type a new canvas size and resolution and keeps the outcome as whole dots in
 * NewWidth, NewHeight and NewDPI. A change in a size edit goes through SizeChanged, which converts
 * the typed value to dots and, for proportional sizing, writes the other edit. Going the other
 * way, ShowValues turns the stored dots back into the chosen unit. The flags Typed and showing_
 * keep these two directions from feeding each other. The dots are the lasting state; the edits
 * hold a view of them that may be rounded.
 */
#include "viewer/ResizeCanvas.h"
#include "viewer/CanvasDialogParts.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The reciprocal of 2.54 centimetres per inch.
constexpr long double ResizeInchesPerCm = 0.3937007874015748L;
// Item numbers in CommonStrings for the width and height captions, used both beside the edits and
// in front of the current size.
constexpr int ResizeCommonWidth = 42;
constexpr int ResizeCommonHeight = 41;

template <class T> T* resizeNamed(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString resizeValue(const char* format, double value)
{
    return QString::asprintf(format, value);
}

} // namespace

// Adding 0.5 before truncating rounds to the nearest dot: 10 cm at 300 dpi is 1181.1 dots and
// gives 1181, while 1.5 inches at 75 dpi is 112.5 and gives 113. Any unit code other than inch or
// centimetre is taken as dots.
int32_t TypedSizeToDots(double value, int unit, int dpi)
{
    long double dots = 0;
    switch (unit) {
    case TResizeCanvasForm::unitInch:
        dots = std::trunc((long double)value * dpi + 0.5L);
        break;
    case TResizeCanvasForm::unitCm:
        dots = std::trunc((long double)value * dpi * ResizeInchesPerCm + 0.5L);
        break;
    default:
        dots = std::trunc((long double)value);
        break;
    }
    // Clamped while still floating point, because converting a value outside the int32_t range is
    // undefined. Negative sizes become 0 and huge ones INT32_MAX.
    return int32_t(std::clamp<long double>(dots, 0, INT32_MAX));
}

// The order matters: SetTexts needs the loaded strings and the built controls, and FormActivate
// writes values into those controls.
TResizeCanvasForm::TResizeCanvasForm(const CanvasSizeInfo& input, QWidget* parent)
    : QDialog(parent)
    , InputSize(input)
{
    setObjectName(QStringLiteral("ResizeCanvasForm"));
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("ResizeCanvas"));
    BuildControls();
    SetTexts();
    ApplyProgramFont(this);
    FormActivate();
}

void TResizeCanvasForm::BuildControls()
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = resizeNamed(new QGroupBox(this), "GroupBox1");
    auto* current = new QVBoxLayout(GroupBox1);
    lbCSWidth = resizeNamed(new QLabel(GroupBox1), "lbCSWidth");
    lbCSHeight = resizeNamed(new QLabel(GroupBox1), "lbCSHeight");
    lbCSResolution = resizeNamed(new QLabel(GroupBox1), "lbCSResolution");
    for (QLabel* label : { lbCSWidth, lbCSHeight, lbCSResolution })
        current->addWidget(label);
    layout->addWidget(GroupBox1);

    gbNewSize = resizeNamed(new QGroupBox(this), "gbNewSize");
    auto* grid = new QGridLayout(gbNewSize);
    Label1 = resizeNamed(new QLabel(gbNewSize), "Label1");
    Label2 = resizeNamed(new QLabel(gbNewSize), "Label2");
    Label3 = resizeNamed(new QLabel(gbNewSize), "Label3");
    edNSWidth = resizeNamed(new TNumEdit(gbNewSize), "edNSWidth");
    edNSHeight = resizeNamed(new TNumEdit(gbNewSize), "edNSHeight");
    edNSResolution = resizeNamed(new TNumEdit(gbNewSize), "edNSResolution");
    lbNSWidthUnit = resizeNamed(new QLabel(QStringLiteral("Cm"), gbNewSize), "lbNSWidthUnit");
    lbNSHeightUnit = resizeNamed(new QLabel(QStringLiteral("Cm"), gbNewSize), "lbNSHeightUnit");
    lbNSResolutionUnit = resizeNamed(new QLabel(QStringLiteral("Dots/Inch"), gbNewSize), "lbNSResolutionUnit");
    for (TNumEdit* edit : { edNSWidth, edNSHeight, edNSResolution }) {
        edit->SetAllowBlank(true);
        edit->SetAlignment(TNumEdit::taRightJustify);
        // The filter sees a key press before the edit does, so Typed is already set when the
        // resulting change reaches SizeChanged.
        edit->installEventFilter(this);
    }
    edNSWidth->SetDecimals(3);
    edNSHeight->SetDecimals(3);
    edNSResolution->SetIntegerOnly(true);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edNSWidth, 0, 1);
    grid->addWidget(lbNSWidthUnit, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edNSHeight, 1, 1);
    grid->addWidget(lbNSHeightUnit, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(edNSResolution, 2, 1);
    grid->addWidget(lbNSResolutionUnit, 2, 2);
    layout->addWidget(gbNewSize);

    auto* options = new QHBoxLayout;
    rgUnit = resizeNamed(new QGroupBox(this), "rgUnit");
    rgUnitItems = BuildUnitButtons(rgUnit);
    options->addWidget(rgUnit);
    proportion = resizeNamed(new QCheckBox(QStringLiteral("constrain proportions"), this), "proportion");
    options->addWidget(proportion);
    layout->addLayout(options);

    layout->addLayout(BuildOkCancelRow(this, OKBtn, CancelBtn));

    connect(edNSWidth, &TNumEdit::OnChange, this, &TResizeCanvasForm::edNSWidthChange);
    connect(edNSHeight, &TNumEdit::OnChange, this, &TResizeCanvasForm::edNSHeightChange);
    // Taken on leaving the edit, not at each change: on the way to 300 the text passes through 3
    // and 30, which are below MinResolution and would be put back at once.
    connect(edNSResolution, &TNumEdit::OnExit, this, &TResizeCanvasForm::edNSResolutionExit);
    connect(rgUnitItems, &QButtonGroup::idClicked, this, &TResizeCanvasForm::rgUnitClick);
    // Nothing is computed on accept or reject; the New fields simply stay as the handlers last
    // left them.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TResizeCanvasForm::SetTexts()
{
    // Sets a text only when the table has one, so a control created with a built-in text keeps it
    // otherwise.
    auto text = [this](int item, auto* target, auto setter) {
        const QString value = StringTable.GetString(item);
        if (!value.isEmpty())
            (target->*setter)(value);
    };
    const QString caption = StringTable.GetString(10);
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Resize Canvas") : caption);
    text(0, GroupBox1, &QGroupBox::setTitle);
    text(2, gbNewSize, &QGroupBox::setTitle);
    text(1, Label3, &QLabel::setText);
    // Item 6 is the centimetre name, which fits because FormActivate starts in that unit. Items 6
    // to 8 also name the three unit buttons below.
    text(6, lbNSWidthUnit, &QLabel::setText);
    text(6, lbNSHeightUnit, &QLabel::setText);
    text(9, lbNSResolutionUnit, &QLabel::setText);
    text(3, OKBtn, &QPushButton::setText);
    text(4, CancelBtn, &QPushButton::setText);
    text(5, rgUnit, &QGroupBox::setTitle);
    for (int i = 0; i < 3; ++i)
        text(6 + i, rgUnitItems->button(i), &QAbstractButton::setText);
    text(11, proportion, &QCheckBox::setText);
    Label1->setText(CommonStrings.GetString(ResizeCommonWidth));
    Label2->setText(CommonStrings.GetString(ResizeCommonHeight));
}

// The reference size stays at the input size from here on. Proportions are taken from it and not
// from the last result, so rounding does not build up over repeated typing.
void TResizeCanvasForm::FormActivate()
{
    NewWidth = ReferenceWidth = InputSize.Width;
    NewHeight = ReferenceHeight = InputSize.Height;
    NewDPI = InputSize.DPI;
    Unit = unitCm;
    ShowValues();
}

void TResizeCanvasForm::ShowValues()
{
    const QString width = CommonStrings.GetString(ResizeCommonWidth);
    const QString height = CommonStrings.GetString(ResizeCommonHeight);
    // A resolution of 0 is replaced by 1 for display, which keeps the divisions below from
    // dividing by zero.
    const double inputDPI = InputSize.DPI > 0 ? InputSize.DPI : 1;
    const double newDPI = NewDPI > 0 ? NewDPI : 1;
    // The values shown are rounded: showing them must not move the size
    // nor count as typing.
    Typed = false;
    // Clearing Typed stops only the proportional update. This flag also makes SizeChanged return
    // early, so the displayed value is not stored back over NewWidth or NewHeight. It is restored
    // on leaving the function.
    const QScopedValueRollback<bool> showing(showing_, true);
    // Dots are whole; centimetres and inches take decimals.
    edNSWidth->SetIntegerOnly(Unit == unitDot);
    edNSHeight->SetIntegerOnly(Unit == unitDot);
    switch (Unit) {
    case unitDot:
        lbCSWidth->setText(width + QStringLiteral(" %1").arg(InputSize.Width));
        lbCSHeight->setText(height + QStringLiteral(" %1").arg(InputSize.Height));
        edNSWidth->SetValue(NewWidth);
        edNSHeight->SetValue(NewHeight);
        break;
    case unitInch:
        lbCSWidth->setText(width + resizeValue(" %.2f", InputSize.Width / inputDPI));
        lbCSHeight->setText(height + resizeValue(" %.2f", InputSize.Height / inputDPI));
        edNSWidth->SetValue(NewWidth / newDPI);
        edNSHeight->SetValue(NewHeight / newDPI);
        break;
    default:
        // For example, 3000 dots at 300 dpi show as 3000 * 2.54 / 300 = 25.40 cm.
        lbCSWidth->setText(width + resizeValue(" %.2f", InputSize.Width * 2.54 / inputDPI));
        lbCSHeight->setText(height + resizeValue(" %.2f", InputSize.Height * 2.54 / inputDPI));
        edNSWidth->SetValue(NewWidth * 2.54 / newDPI);
        edNSHeight->SetValue(NewHeight * 2.54 / newDPI);
        break;
    }
    lbCSResolution->setText(StringTable.GetString(1) + QStringLiteral(" : %1 Dots/Inch").arg(InputSize.DPI));
    edNSResolution->SetValue(NewDPI);
}

int32_t TResizeCanvasForm::DotsOf(double value) const
{
    return TypedSizeToDots(value, Unit, NewDPI);
}

// Shared by both size edits: result is the New field that belongs to edit, and refThis and
// refOther are the input size along the same and the other direction.
void TResizeCanvasForm::SizeChanged(TNumEdit* edit, TNumEdit* other, int32_t& result, int32_t refThis,
    int32_t refOther)
{
    const double v = edit->GetValue();
    // Written as a negated test so that NaN is turned away along with zero and negative values;
    // the last good size then stands.
    if (!(v > 0) || showing_)
        return;
    if (proportion->isChecked() && Typed && refThis > 0) {
        // Must be cleared before the write below, which runs the other edit's handler: that nested
        // call then stores its own dots but does not write back here. With a 2000 by 1000
        // reference, a typed width of 10 sets the height to 10 * 1000 / 2000 = 5, in whichever
        // unit is chosen.
        Typed = false;
        other->SetValue(v * refOther / refThis);
    }
    // Converted at the new resolution, not the input's.
    result = Unit == unitDot ? edit->GetIntValue() : DotsOf(v);
}

void TResizeCanvasForm::edNSWidthChange()
{
    SizeChanged(edNSWidth, edNSHeight, NewWidth, ReferenceWidth, ReferenceHeight);
}

void TResizeCanvasForm::edNSHeightChange()
{
    SizeChanged(edNSHeight, edNSWidth, NewHeight, ReferenceHeight, ReferenceWidth);
}

void TResizeCanvasForm::edNSResolutionExit()
{
    const int d = edNSResolution->GetIntValue();
    // A resolution the design cannot sensibly take (a slip of the keyboard,
    // or 0, which would divide by zero) is not taken: the last one comes back.
    if (d < MinResolution || d > MaxResolution || NewDPI == 0) {
        edNSResolution->SetValue(NewDPI);
        return;
    }
    // Keeps the physical size while the resolution changes: 1200 dots at 300 dpi become 150 * 1200
    // / 300 = 600 at 150 dpi. The product is formed in 64 bits because it can exceed 32, and the
    // division drops any fraction.
    NewWidth = int32_t(int64_t(d) * NewWidth / NewDPI);
    NewHeight = int32_t(int64_t(d) * NewHeight / NewDPI);
    // Set last, since both divisions above need the old resolution. The range check has made sure
    // that the value fits 16 bits.
    NewDPI = uint16_t(d);
}

void TResizeCanvasForm::rgUnitClick()
{
    const int item = rgUnitItems->checkedId();
    // The button ids run opposite to the unit codes (button 0 is unitCm, which is 2), so the id
    // cannot be stored directly.
    Unit = item == 0 ? unitCm : item == 1 ? unitInch : unitDot;
    const QString name = item == 0 ? StringTable.GetString(6) : item == 1 ? StringTable.GetString(7) : QString();
    const QString shown = !name.isEmpty() ? name : item == 0 ? QStringLiteral("Cm") : item == 1 ? QStringLiteral("Inch") : QStringLiteral("Dots");
    lbNSWidthUnit->setText(shown);
    lbNSHeightUnit->setText(shown);
    // Comes after Unit is set, as it picks the display by it. The stored dots do not change with
    // the unit.
    ShowValues();
}

bool TResizeCanvasForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<TNumEdit*>(watched);
    if (edit) {
        if (event->type() == QEvent::KeyPress) {
            Typed = true;
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter takes the typed resolution, whether or not the focus
                // can move on; taking it twice changes nothing.
                if (edit == edNSResolution)
                    edNSResolutionExit();
                focusNextChild();
                // Swallowing Enter keeps it from reaching QDialog, which would press a default
                // button and could close the form in the middle of an entry.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click selects the whole value, so the next key replaces it; the event is
            // consumed so that the edit's own handling does not alter the selection.
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
