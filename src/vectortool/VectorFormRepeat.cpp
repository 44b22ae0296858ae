// The repeat panel of the vector tool window: opens the repeat preview of the
// selection and passes the mode, the half-drop shift, the gaps, the stamp
// counts and the cut-object choice on to it.
#include "vectortool/VectorForm.h"

#include "foundation/EditConventions.h"
#include "vectortool/VectorMotivePage.h"
#include "viewer/MainImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The "Vector" strings of the panel: use count, cut object, gap, max.
constexpr int UseCountString = 154;
constexpr int CutObjectString = 155;
constexpr int GapString = 156;
constexpr int MaxString = 157;

// The items of the drop box after "Other" (item 0, the shift as a number)
// and the separator: the fractions of the largest drop.
constexpr double DropFractions[] = { 0.125, 0.25, 0.5, 0.75, 0.875 };
// Turns an item index into an index of DropFractions: item 2 is 0.125, item 4 is 0.5.
constexpr int FirstFractionItem = 2;

// Accepts a comma or a point as the decimal separator, so "2,5" reads as 2.5. On failure it
// returns false and value is 0, not its earlier content, so callers must test the result before
// using it.
bool readRepeatNumber(const QString& text, double& value)
{
    bool ok = false;
    value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

// Ten significant digits at most, without trailing zeros: 2.50 shows as "2.5".
QString repeatText(long double value)
{
    return QString::number(double(value), 'g', 10);
}

} // namespace

// Builds the panel hidden and connects it. No repeat exists at this point, which is why the
// handlers test VectorRepeat before using it.
void TVectorForm::buildRepeatPanel(QLayout* layout)
{
    rzpnlVectorRepeat = new QWidget(EditPanel);
    rzpnlVectorRepeat->setObjectName(QStringLiteral("rzpnlVectorRepeat"));
    auto* grid = new QGridLayout(rzpnlVectorRepeat);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    rzcbobxRepeatMode = new QComboBox(rzpnlVectorRepeat);
    named(rzcbobxRepeatMode, "rzcbobxRepeatMode");
    for (int item : { 151, 152, 153 })
        rzcbobxRepeatMode->addItem(Strings.GetString(item));
    rzlblMax = new QLabel(Strings.GetString(MaxString), rzpnlVectorRepeat);
    named(rzlblMax, "rzlblMax");
    rzcbobxHDLength = new QComboBox(rzpnlVectorRepeat);
    named(rzcbobxHDLength, "rzcbobxHDLength");
    rzcbobxHDLength->setEditable(true);
    // Typed text must not become a new item, since rzcbobxHDLengthCloseUp relies on the fixed item
    // positions.
    rzcbobxHDLength->setInsertPolicy(QComboBox::NoInsert);
    // Item 0 holds the shift as a number and is rewritten as it changes. The fractions from item 2
    // on must keep the order of DropFractions.
    rzcbobxHDLength->addItems({ QStringLiteral("0"), QStringLiteral("----"), QStringLiteral("1 / 8"),
        QStringLiteral("1 / 4"), QStringLiteral("1 / 2"), QStringLiteral("3 / 4"), QStringLiteral("7 / 8") });
    rzcbobxGapUnit = new QComboBox(rzpnlVectorRepeat);
    named(rzcbobxGapUnit, "rzcbobxGapUnit");
    rzcbobxGapUnit->addItems({ tr("Dot"), tr("Inch"), tr("Cm") });
    edGapX = new QLineEdit(QStringLiteral("0"), rzpnlVectorRepeat);
    named(edGapX, "edGapX");
    edGapY = new QLineEdit(QStringLiteral("0"), rzpnlVectorRepeat);
    named(edGapY, "edGapY");
    for (QWidget* w : std::initializer_list<QWidget*> { edGapX, edGapY, rzcbobxHDLength })
        SelectTextOnClick(w);
    rzchbxCutObj = new QCheckBox(Strings.GetString(CutObjectString), rzpnlVectorRepeat);
    named(rzchbxCutObj, "rzchbxCutObj");
    rzchbxUseCnt = new QCheckBox(Strings.GetString(UseCountString), rzpnlVectorRepeat);
    named(rzchbxUseCnt, "rzchbxUseCnt");
    rzspedCntX = new QSpinBox(rzpnlVectorRepeat);
    named(rzspedCntX, "rzspedCntX");
    rzspedCntY = new QSpinBox(rzpnlVectorRepeat);
    named(rzspedCntY, "rzspedCntY");
    for (QSpinBox* count : { rzspedCntX, rzspedCntY }) {
        count->setRange(1, 9999);
        count->setEnabled(false);
    }
    grid->addWidget(rzcbobxRepeatMode, 0, 0, 1, 2);
    grid->addWidget(rzlblMax, 0, 2);
    grid->addWidget(rzcbobxHDLength, 0, 3);
    grid->addWidget(new QLabel(Strings.GetString(GapString), rzpnlVectorRepeat), 1, 0);
    grid->addWidget(rzcbobxGapUnit, 1, 1);
    grid->addWidget(edGapX, 1, 2);
    grid->addWidget(edGapY, 1, 3);
    grid->addWidget(rzchbxCutObj, 2, 0, 1, 2);
    grid->addWidget(rzchbxUseCnt, 2, 2);
    grid->addWidget(rzspedCntX, 3, 2);
    grid->addWidget(rzspedCntY, 3, 3);
    layout->addWidget(rzpnlVectorRepeat);
    rzpnlVectorRepeat->hide();

    // activated comes only from a pick by the user, not from setCurrentIndex, so code that sets
    // the mode has to call the handler itself, as OpenVectorRepeat does.
    connect(rzcbobxRepeatMode, &QComboBox::activated, this, &TVectorForm::rzcbobxRepeatModeChange);
    connect(rzcbobxHDLength, &QComboBox::activated, this, &TVectorForm::rzcbobxHDLengthCloseUp);
    connect(rzcbobxHDLength->lineEdit(), &QLineEdit::returnPressed, this, &TVectorForm::rzcbobxHDLengthKeyDown);
    connect(rzcbobxGapUnit, &QComboBox::activated, this, &TVectorForm::rzcbobxGapUnitCloseUp);
    connect(edGapX, &QLineEdit::returnPressed, this, [this] { edGapKeyDown(0); });
    connect(edGapY, &QLineEdit::returnPressed, this, [this] { edGapKeyDown(1); });
    // editingFinished also comes with the Enter key, so the exit check runs for an entered gap
    // too; it leaves the text alone if the gap was taken over.
    connect(edGapX, &QLineEdit::editingFinished, this, &TVectorForm::edGapXExit);
    connect(rzchbxCutObj, &QCheckBox::clicked, this, &TVectorForm::rzchbxCutObjClick);
    connect(rzchbxUseCnt, &QCheckBox::clicked, this, &TVectorForm::rzchbxUseCntClick);
    // Unlike clicked and activated, valueChanged also comes when code sets a new value.
    connect(rzspedCntX, &QSpinBox::valueChanged, this, [this] { rzspedCntChange(0); });
    connect(rzspedCntY, &QSpinBox::valueChanged, this, [this] { rzspedCntChange(1); });
}

void TVectorForm::rzchbxCutObjClick()
{
    if (VectorRepeat)
        VectorRepeat->SetCutObject(rzchbxCutObj->isChecked());
}

// Stamp counts and cut objects exclude each other in the panel: turning the count on enables the
// two count boxes and disables the cut-object box, and turning it off does the reverse. The
// controls are set even when no repeat is open.
void TVectorForm::rzchbxUseCntClick()
{
    const bool on = rzchbxUseCnt->isChecked();
    if (VectorRepeat)
        VectorRepeat->SetUseCount(on);
    rzspedCntX->setEnabled(on);
    rzspedCntY->setEnabled(on);
    rzchbxCutObj->setEnabled(!on);
}

void TVectorForm::rzspedCntChange(int tag)
{
    if (!VectorRepeat)
        return;
    if (tag == 0)
        VectorRepeat->SetCountX(rzspedCntX->value());
    else
        VectorRepeat->SetCountY(rzspedCntY->value());
}

// Brings the panel in line with the tool now chosen: a repeat does not outlive its tool, and the
// panel shows only while a repeat exists.
void TVectorForm::motiveToolChanged()
{
    if (ToolMode != 2 || VectorToolType != RepeatTag)
        CloseVectorRepeat();
    rzpnlVectorRepeat->setVisible(VectorRepeat != nullptr);
    // Saved only once the settings have been loaded, so that controls never filled from the file
    // cannot overwrite it. While the motive page is drawing, saving is held back.
    if (SpraySettingsLoaded && VectorToolType != SprayTag && !(pnMotive && pnMotive->Drawing()))
        SaveSpraySettings();
}

// Starts a new repeat in place of an earlier one, sets the controls and the repeat to the same
// defaults, builds it, and only then switches the tool.
void TVectorForm::OpenVectorRepeat()
{
    if (!form_)
        return;
    VectorRepeat = std::make_unique<TVectorRepeat>();
    rzcbobxRepeatMode->setCurrentIndex(0);
    // Called by hand because setCurrentIndex does not raise activated.
    rzcbobxRepeatModeChange(0);
    rzchbxCutObj->setChecked(false);
    VectorRepeat->SetCutObject(false);
    rzcbobxGapUnit->setCurrentIndex(0);
    VectorRepeat->SetUnit(0);
    edGapX->setText(QStringLiteral("0"));
    VectorRepeat->SetGapX(0);
    edGapY->setText(QStringLiteral("0"));
    VectorRepeat->SetGapY(0);
    rzspedCntX->setValue(1);
    rzspedCntY->setValue(1);
    // Set directly as well, because setValue(1) raises no signal when the box already shows 1, and
    // the new repeat would then not be told.
    VectorRepeat->SetCountX(1);
    VectorRepeat->SetCountY(1);
    rzchbxUseCnt->setChecked(false);
    // setChecked does not raise clicked, so this call passes the value on and sets which controls
    // are enabled.
    rzchbxUseCntClick();
    // When the build fails the repeat is dropped before the path or the tool is touched, so the
    // user stays with the current tool.
    if (!VectorRepeat->Build(*form_)) {
        CloseVectorRepeat();
        return;
    }
    finishPath(false);
    for (auto& [tag, button] : ToolButtons)
        button->setChecked(false);
    // motiveToolChanged keeps the repeat only under this mode and tool together, so both are set
    // before the panel is shown.
    ToolMode = 2;
    VectorToolType = RepeatTag;
    ShowToolPanel();
    rzpnlVectorRepeat->raise();
}

void TVectorForm::CloseVectorRepeat()
{
    rzpnlVectorRepeat->hide();
    VectorRepeat.reset();
}

// Ends the preview from outside the panel. The object edit tool is chosen only if the repeat tool
// is still the current one, so a tool picked in the meantime stays.
void TVectorForm::endRepeatPreview()
{
    if (!VectorRepeat)
        return;
    // Closed before the tool changes, so a call that comes back here finds no repeat and returns.
    CloseVectorRepeat();
    if (ToolMode == 2 && VectorToolType == RepeatTag)
        ObjectEditClick();
}

void TVectorForm::rzcbobxRepeatModeChange(int index)
{
    if (!VectorRepeat)
        return;
    VectorRepeat->SetMode(index);
    // The shift and its maximum have a meaning only for the two half-drop modes; otherwise both
    // controls are disabled.
    const bool drops = index == vrmHalfDropHorz || index == vrmHalfDropVert;
    rzlblMax->setEnabled(drops);
    rzcbobxHDLength->setEnabled(drops);
    if (drops) {
        // The maximum and the shift are read after SetMode, so they are shown as they stand under
        // the new mode.
        rzlblMax->setText(Strings.GetString(MaxString) + QStringLiteral(" : ") + QString::number(VectorRepeat->DropMax));
        rzcbobxHDLength->setItemText(0, repeatText(VectorRepeat->DropShift));
        rzcbobxHDLength->setCurrentIndex(0);
    }
    focusCanvas();
}

// Items 2 to 6 are fractions of the largest drop: with DropMax 200, item 4 has index 2 in the
// table, 0.5, and gives a shift of 100.
void TVectorForm::rzcbobxHDLengthCloseUp(int item)
{
    if (!VectorRepeat)
        return;
    const double most = VectorRepeat->DropMax;
    if (item >= FirstFractionItem && item < FirstFractionItem + int(std::size(DropFractions))) {
        const double shift = most * DropFractions[item - FirstFractionItem];
        VectorRepeat->SetDropShift(shift);
        // "1 / 8" leaves the number of item 0 as it was.
        if (item != FirstFractionItem) {
            rzcbobxHDLength->setItemText(0, repeatText(shift));
            rzcbobxHDLength->setCurrentIndex(0);
        }
    } else {
        // Item 0 and the separator both come here: the box returns to item 0 and the number it
        // holds is applied again.
        rzcbobxHDLength->setCurrentIndex(0);
        double shift = 0;
        if (readRepeatNumber(rzcbobxHDLength->itemText(0), shift))
            VectorRepeat->SetDropShift(shift);
    }
    focusCanvas();
}

// Enter in the shift box. A readable number is applied and stored in item 0; otherwise the number
// already in item 0 is applied again.
void TVectorForm::rzcbobxHDLengthKeyDown()
{
    if (!VectorRepeat)
        return;
    double shift = 0;
    if (readRepeatNumber(rzcbobxHDLength->currentText(), shift)) {
        // Held to the largest drop: with DropMax 80, a typed 100 becomes 80.
        shift = std::min(shift, double(VectorRepeat->DropMax));
        rzcbobxHDLength->setItemText(0, repeatText(shift));
        VectorRepeat->SetDropShift(shift);
    } else if (readRepeatNumber(rzcbobxHDLength->itemText(0), shift)) {
        VectorRepeat->SetDropShift(shift);
    }
    rzcbobxHDLength->setCurrentIndex(0);
    // Shows the number in force again, in place of text that was unreadable or over the limit.
    rzcbobxHDLength->setEditText(rzcbobxHDLength->itemText(0));
    focusCanvas();
}

// The item index is the unit: 0 dot, 1 inch, 2 cm. The gaps are read back after SetUnit, so the
// edits show them in the new unit.
void TVectorForm::rzcbobxGapUnitCloseUp(int item)
{
    if (!VectorRepeat)
        return;
    VectorRepeat->SetUnit(uint8_t(item));
    edGapX->setText(repeatText(VectorRepeat->GetGapX()));
    edGapY->setText(repeatText(VectorRepeat->GetGapY()));
    focusCanvas();
}

void TVectorForm::edGapKeyDown(int tag)
{
    if (!VectorRepeat)
        return;
    QLineEdit* edit = tag == 0 ? edGapX : edGapY;
    double value = 0;
    // Text that is not a number leaves the gap, the edit and the focus as they are.
    if (!readRepeatNumber(edit->text(), value))
        return;
    if (value < 0) {
        edit->setText(QStringLiteral("0"));
        return;
    }
    if (tag == 0)
        VectorRepeat->SetGapX(float(value));
    else
        VectorRepeat->SetGapY(float(value));
    focusCanvas();
}

// Restores the gap in force when the edit is left with a number that was not taken over, or with
// none.
void TVectorForm::edGapXExit()
{
    if (!VectorRepeat)
        return;
    double value = 0;
    const long double gap = VectorRepeat->GetGapX();
    // The comparison is made in pixels, not on the text, so another spelling of the same gap, such
    // as "0,50" for 0.5, is left as typed.
    if (!readRepeatNumber(edGapX->text(), value) || VectorRepeat->GapPixels(float(value)) != VectorRepeat->GapX)
        edGapX->setText(repeatText(gap));
}
