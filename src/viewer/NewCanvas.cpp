/*
 * Lets the user choose a canvas by paper kind or free size, with orientation, resolution and unit,
 * and keeps the result in CanvasSize as whole dots. The constructor builds the controls, and
 * FormCreate then fills them from status.ini. The handlers for paper, resolution, orientation and
 * unit first change CanvasSize or Unit and then call ShowSizes, which rewrites the list and the
 * edits from them. Typed sizes go the other way, through StoreSize, and showing_ keeps the two
 * directions from feeding each other. Cancel does not restore CanvasSize, so its contents count
 * only when the dialog was accepted.
 */
#include "viewer/NewCanvas.h"
#include "viewer/CanvasDialogParts.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusKeys.h"
#include "foundation/Tnumedit.h"
#include "platform/IniFile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Inches per centimetre as the sizes were always converted: an extended
// constant a little below 1 / 2.54.
constexpr long double InchesPerCm = 0.39370078740157479763L;

// Positions in shared string tables: this one in MessageStrings, the two below in CommonStrings.
constexpr int MessageNotPositive = 8;
constexpr int CommonWidth = 42;
constexpr int CommonHeight = 41;

// These three tables run in list order and share one index, which PaperKindOfListIndex turns into
// a paper kind. A new paper needs an entry in each of them, and the loop in SizeTexts and
// UserDefinedEntry must follow.
const char* const PaperNames[] = { "A4", "A3", "A2", "A1", "A0", "Letter", "Legal", "Tabloid" };
const char* const CmTexts[] = { "A4 Size (19.812 Cm * 27.94 Cm)", "A3 Size (27.94 Cm * 39.624 Cm)",
    "A2 Size (39.624 Cm * 55.88 Cm)", "A1 Size (55.88 Cm * 79.248 Cm)", "A0 Size (79.248 Cm * 111.76 Cm)",
    "Letter Size (20.32 Cm * 26.162 Cm)", "Legal Size (20.32 Cm * 33.528 Cm)",
    "Tabloid Size (26.162 Cm * 40.64 Cm)" };
const char* const InchTexts[] = { "A4 Size (7.8 Inch * 11.0 Inch)", "A3 Size (11.0 Inch * 15.6 Inch)",
    "A2 Size (15.6 Inch * 22.0 Inch)", "A1 Size (22.0 Inch * 31.2 Inch)", "A0 Size (31.2 Inch * 44.0 Inch)",
    "Letter Size (8.0 Inch * 10.3 Inch)", "Legal Size (8.0 Inch * 13.2 Inch)",
    "Tabloid Size (10.3 Inch * 16.0 Inch)" };
// Added after the eight papers, so it lands at index 8, which is UserDefinedEntry.
const QString UserDefines = QStringLiteral("User Defines");

// The paper's dots across and down, portrait, at a resolution.
QSize paperDots(uint8_t kind, int dpi)
{
    CanvasSizeInfo paper;
    paper.PaperKind = kind;
    paper.Landscape = 0;
    paper.DPI = uint16_t(dpi);
    return QSize(CanvasSizeWidth(paper), CanvasSizeHeight(paper));
}

// Returns the widget it was given, so that a control can be made, named and stored in its member
// in one expression.
template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The order matters: SetTexts writes into controls made by BuildControls with strings loaded
// before it, and FormCreate needs the edits, the list and the unit buttons to exist.
TNewCanvasForm::TNewCanvasForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewCanvasForm"));
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewCanvas"));
    BuildControls();
    SetTexts();
    ApplyProgramFont(this);
    FormCreate();
}

TNewCanvasForm::~TNewCanvasForm() = default;

QStringList TNewCanvasForm::SizeTexts(uint8_t unit, int dpi, bool afterDPIExit)
{
    QStringList texts;
    for (int i = 0; i < 8; ++i) {
        // The cm and inch texts are fixed and ignore dpi. Only the dot texts are worked out, and
        // afterDPIExit forces them whatever the unit is.
        if (!afterDPIExit && unit == unitCm) {
            texts << QLatin1String(CmTexts[i]);
        } else if (!afterDPIExit && unit == unitInch) {
            texts << QLatin1String(InchTexts[i]);
        } else {
            const QSize dots = paperDots(PaperKindOfListIndex(i), dpi);
            // After the resolution box is left, the first two entries, A4 and A3, get one more
            // space before the width.
            const QString gap = afterDPIExit && i < 2 ? QStringLiteral(" ") : QString();
            // The two-argument arg fills %1 and %2 together; the next two calls then fill the
            // lowest places left, %3 with the width and %4 with the height.
            texts << QStringLiteral("%1 Size (%2%3 Dot * %4 Dot)")
                         .arg(QLatin1String(PaperNames[i]), gap)
                         .arg(dots.width())
                         .arg(dots.height());
        }
    }
    texts << UserDefines;
    return texts;
}

void TNewCanvasForm::BuildControls()
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = named(new QGroupBox(this), "GroupBox1");
    auto* paper = new QGridLayout(GroupBox1);
    Label1 = named(new QLabel(GroupBox1), "Label1");
    cbSizeType = named(new QComboBox(GroupBox1), "cbSizeType");
    cbSizeType->setMinimumWidth(260);
    // The list's texts change with the unit and the resolution.
    cbSizeType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label2 = named(new QLabel(GroupBox1), "Label2");
    edWidth = named(new TNumEdit(GroupBox1), "edWidth");
    Label3 = named(new QLabel(GroupBox1), "Label3");
    Label4 = named(new QLabel(GroupBox1), "Label4");
    edHeight = named(new TNumEdit(GroupBox1), "edHeight");
    Label5 = named(new QLabel(GroupBox1), "Label5");
    // The sizes start out locked, since they can be typed only while the user-defined entry is
    // chosen; cbSizeTypeChange unlocks them. The event filter lets the dialog see when an edit
    // gains the focus.
    for (TNumEdit* edit : { edWidth, edHeight }) {
        edit->SetDecimals(3);
        edit->SetAlignment(TNumEdit::taRightJustify);
        edit->setEnabled(false);
        edit->installEventFilter(this);
    }
    Label2->setEnabled(false);
    Label4->setEnabled(false);
    paper->addWidget(Label1, 0, 0);
    paper->addWidget(cbSizeType, 0, 1, 1, 2);
    paper->addWidget(Label2, 1, 0);
    paper->addWidget(edWidth, 1, 1);
    paper->addWidget(Label3, 1, 2);
    paper->addWidget(Label4, 2, 0);
    paper->addWidget(edHeight, 2, 1);
    paper->addWidget(Label5, 2, 2);
    Label6 = named(new QLabel(GroupBox1), "Label6");
    seDPI = named(new QSpinBox(GroupBox1), "seDPI");
    seDPI->setRange(MinResolutionDPI, MaxResolutionDPI);
    seDPI->setValue(DefaultResolutionDPI);
    Label7 = named(new QLabel(GroupBox1), "Label7");
    paper->addWidget(Label6, 3, 0);
    paper->addWidget(seDPI, 3, 1);
    paper->addWidget(Label7, 3, 2);
    layout->addWidget(GroupBox1);

    auto* options = new QHBoxLayout;
    GroupBox2 = named(new QGroupBox(this), "GroupBox2");
    auto* orientation = new QVBoxLayout(GroupBox2);
    rbPort = named(new QRadioButton(GroupBox2), "rbPort");
    rbLand = named(new QRadioButton(GroupBox2), "rbLand");
    rbPort->setChecked(true);
    orientation->addWidget(rbPort);
    orientation->addWidget(rbLand);
    options->addWidget(GroupBox2);
    rgUnit = named(new QGroupBox(this), "rgUnit");
    rgUnitItems = BuildUnitButtons(rgUnit);
    options->addWidget(rgUnit);
    layout->addLayout(options);

    auto* buttons = new QHBoxLayout;
    BtnDefault = named(new QPushButton(this), "BtnDefault");
    BtnOK = named(new QPushButton(this), "BtnOK");
    BtnCancel = named(new QPushButton(this), "BtnCancel");
    BtnOK->setDefault(true);
    buttons->addWidget(BtnDefault);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // Sized to the texts, which come after the controls are made.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated comes only from a choice by the user, so FillList and FormCreate can set the index
    // without running cbSizeTypeChange.
    connect(cbSizeType, &QComboBox::activated, this, &TNewCanvasForm::cbSizeTypeChange);
    connect(edWidth, &TNumEdit::OnChange, this, &TNewCanvasForm::edWidthChange);
    connect(edHeight, &TNumEdit::OnChange, this, &TNewCanvasForm::edHeightChange);
    connect(seDPI, &QSpinBox::valueChanged, this, &TNewCanvasForm::seDPIChange);
    connect(seDPI, &QSpinBox::editingFinished, this, &TNewCanvasForm::seDPIExit);
    connect(rbPort, &QRadioButton::clicked, this, &TNewCanvasForm::rbPortClick);
    connect(rbLand, &QRadioButton::clicked, this, &TNewCanvasForm::rbLandClick);
    connect(rgUnitItems, &QButtonGroup::idClicked, this, &TNewCanvasForm::rgUnitClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnDefault, &QPushButton::clicked, this, &TNewCanvasForm::BtnDefaultClick);
}

// Label3 and Label5 are left out here because ShowSizes writes the unit name into them.
void TNewCanvasForm::SetTexts()
{
    auto text = [this](int item) { return StringTable.GetString(item); };
    setWindowTitle(text(0));
    GroupBox1->setTitle(text(1));
    Label1->setText(text(2));
    Label6->setText(text(3));
    Label7->setText(text(4));
    GroupBox2->setTitle(text(5));
    rbPort->setText(text(6));
    rbLand->setText(text(7));
    rgUnit->setTitle(text(8));
    BtnDefault->setText(text(9));
    BtnOK->setText(text(10));
    BtnCancel->setText(text(11));
    Label2->setText(CommonStrings.GetString(CommonWidth));
    Label4->setText(CommonStrings.GetString(CommonHeight));
}

void TNewCanvasForm::FormCreate()
{
    const QString status = UserDezudezFile(QStringLiteral("status.ini"));
    {
        const int kept = platform::TIniFile(status).ReadInteger(QStringLiteral("NewCanvas"), QStringLiteral("Unit"), unitCm);
        // Any stored value other than the dot or inch code falls back to cm, so a damaged entry
        // cannot give an unknown unit.
        Unit = kept == unitDot || kept == unitInch ? uint8_t(kept) : uint8_t(unitCm);
    }
    ShowUnit();
    CanvasSize.Landscape = 0;
    CanvasSize.DPI = uint16_t(ReadStatusDPI(status));
    const uint8_t kind = ReadStatusPaperKind(status);
    SetCanvasSize(CanvasSize, kind, 0, 0);
    {
        const QSignalBlocker quiet(seDPI);  // the size comes from the kind, not from a DPI change
        seDPI->setValue(CanvasSize.DPI);
    }
    FillList(SizeTexts(Unit, CanvasSize.DPI));
    // Set by hand because FillList puts back the index it found, which is -1 for the list that was
    // still empty.
    cbSizeType->setCurrentIndex(ListIndexOfPaperKind(kind));
    ShowSizes();
    BtnOK->setFocus();
}

int TNewCanvasForm::DPI() const { return seDPI->value(); }

// False both for no selection (-1) and for the user-defined entry, so callers may pass the index
// on to PaperKindOfListIndex.
bool TNewCanvasForm::PaperSelected() const
{
    return cbSizeType->currentIndex() >= 0 && cbSizeType->currentIndex() < UserDefinedEntry;
}

void TNewCanvasForm::FillList(const QStringList& texts)
{
    // Clearing the list drops the selection and adding items selects the first one, so the index
    // is saved and put back. This works because the entries keep their order and only their texts
    // change.
    const int kept = cbSizeType->currentIndex();
    cbSizeType->clear();
    cbSizeType->addItems(texts);
    cbSizeType->setCurrentIndex(kept);
}

void TNewCanvasForm::ShowSizes()
{
    const bool portrait = CanvasSize.Landscape == 0;
    // In landscape the width edit stands for the record's Height and the height edit for its
    // Width. StoreSize uses the same crossing and must change along with this.
    const int32_t w = portrait ? CanvasSize.Width : CanvasSize.Height;
    const int32_t h = portrait ? CanvasSize.Height : CanvasSize.Width;
    FillList(SizeTexts(Unit, DPI()));
    // Held as a double so that the divisions below keep their fraction: 1000 dots at 300 give
    // 3.333 inches, not 3.
    const double dpi = CanvasSize.DPI;
    // Makes StoreSize ignore changes raised while the edits are filled. Otherwise rounding would
    // eat into the record: 1000 dots at 300 DPI show as 3.333 inches, which converts back to 999.9
    // and is cut to 999.
    showing_ = true;
    switch (Unit) {
    case unitInch:
        edWidth->SetValue(w / dpi);
        edHeight->SetValue(h / dpi);
        Label3->setText(QStringLiteral("Inch"));
        break;
    case unitCm:
        edWidth->SetValue(w * 2.54 / dpi);
        edHeight->SetValue(h * 2.54 / dpi);
        Label3->setText(QStringLiteral("Cm"));
        break;
    default:
        edWidth->SetValue(w);
        edHeight->SetValue(h);
        Label3->setText(QStringLiteral("Dot"));
        break;
    }
    showing_ = false;
    Label5->setText(Label3->text());
}

void TNewCanvasForm::cbSizeTypeChange()
{
    const int index = cbSizeType->currentIndex();
    const bool user = index == UserDefinedEntry;
    if (user) {
        // Only the kind changes, so the dots of the paper chosen before remain as the starting
        // size.
        CanvasSize.PaperKind = pkCustom;
    } else {
        SetCanvasSize(CanvasSize, PaperKindOfListIndex(index), 0, 0);
    }
    for (QWidget* control : { static_cast<QWidget*>(Label2), static_cast<QWidget*>(edWidth),
             static_cast<QWidget*>(Label4), static_cast<QWidget*>(edHeight) })
        control->setEnabled(user);
    // Orientation can be switched only for a listed paper; a size of the user's own keeps the
    // Landscape value it had.
    GroupBox2->setEnabled(!user);
    if (user)
        edWidth->setFocus();
    else
        cbSizeType->setFocus();
    ShowSizes();
}

// Turns a typed size into dots in the current unit and puts it into the record. Zero, negative and
// NaN values are ignored, so the last good size stays while an edit is being retyped.
void TNewCanvasForm::StoreSize(double value, bool width)
{
    if (showing_ || !(value > 0))
        return;
    int32_t dots = 0;
    const long double dpi = CanvasSize.DPI;
    const long double v = value;
    switch (Unit) {
    case unitInch:
        dots = int32_t(std::clamp<long double>(std::trunc(v * dpi), 0, INT32_MAX));
        break;
    case unitCm:
        // Fractions of a dot are cut off, not rounded: 10 cm at 300 DPI is 1181.1 and gives 1181.
        // The clamp comes before the cast because converting a value beyond the int32_t range is
        // undefined.
        dots = int32_t(std::clamp<long double>(std::trunc(v * dpi * InchesPerCm), 0, INT32_MAX));
        break;
    default:
        dots = int32_t(std::clamp(std::trunc(value), 0.0, double(INT32_MAX)));
        break;
    }
    const bool portrait = CanvasSize.Landscape == 0;
    // True for the width edit in portrait and for the height edit in landscape, the two cases that
    // belong to the record's Width.
    if (width == portrait)
        CanvasSize.Width = dots;
    else
        CanvasSize.Height = dots;
}

void TNewCanvasForm::edWidthChange() { StoreSize(edWidth->GetValue(), true); }

void TNewCanvasForm::edHeightChange() { StoreSize(edHeight->GetValue(), false); }

// Runs when an edit gains the focus, not when it is left, and complains if the value it already
// holds is not above zero.
void TNewCanvasForm::SizeEditEntered(TNumEdit* edit)
{
    if (edit->GetValue() > 0)
        return;
    TMessageRequest request;
    request.Kind = mtError;
    request.Text = MessageStrings.GetString(MessageNotPositive);
    request.Buttons = mbOK;
    RunMessageDialog(request);
    edit->setFocus();
}

bool TNewCanvasForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == edWidth || watched == edHeight)) {
        // Coming back from the message box is no new entry.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            SizeEditEntered(static_cast<TNumEdit*>(watched));
    }
    // The event is passed on in either case, so the edit still handles its own focus.
    return QDialog::eventFilter(watched, event);
}

void TNewCanvasForm::seDPIChange()
{
    // While the box is being retyped it can be empty, and then the last resolution stays in force.
    if (seDPI->text().isEmpty())
        return;
    CanvasSize.DPI = uint16_t(DPI());
    // A listed paper keeps its physical size, so its dots are worked out again. A size of the
    // user's own keeps its dots, and the shown length changes instead: 3000 dots are 10 inches at
    // 300 DPI and 5 inches at 600.
    if (PaperSelected()) {
        const QSize dots = paperDots(PaperKindOfListIndex(cbSizeType->currentIndex()), CanvasSize.DPI);
        const bool portrait = CanvasSize.Landscape == 0;
        CanvasSize.Width = portrait ? dots.width() : dots.height();
        CanvasSize.Height = portrait ? dots.height() : dots.width();
    }
    ShowSizes();
}

void TNewCanvasForm::seDPIExit()
{
    CanvasSize.DPI = uint16_t(DPI());
    // Shows the dot texts even when the unit is cm or inch; they stay until the next ShowSizes
    // fills the list again.
    FillList(SizeTexts(unitDot, CanvasSize.DPI, true));
}

void TNewCanvasForm::rbPortClick()
{
    CanvasSize.Landscape = 0;
    ShowSizes();
}

void TNewCanvasForm::rbLandClick()
{
    CanvasSize.Landscape = 1;
    ShowSizes();
}

void TNewCanvasForm::rgUnitClick()
{
    const int item = rgUnitItems->checkedId();
    // Button ids and unit codes run in opposite order: button 0 is cm with code 2, button 2 is
    // dots with code 0. ShowUnit holds the reverse mapping, and the two must agree.
    Unit = item == 0 ? unitCm : item == 1 ? unitInch : unitDot;
    platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
    // Written at the click, so the choice is kept even if the dialog is then cancelled.
    status.WriteInteger(QStringLiteral("NewCanvas"), QStringLiteral("Unit"), Unit);
    status.UpdateFile();
    ShowUnit();
    ShowSizes();
}

void TNewCanvasForm::ShowUnit()
{
    const int item = Unit == unitCm ? 0 : Unit == unitInch ? 1 : 2;
    if (QAbstractButton* button = rgUnitItems->button(item))
        button->setChecked(true);
    edWidth->SetIntegerOnly(Unit == unitDot);
    edHeight->SetIntegerOnly(Unit == unitDot);
}

// Sets portrait A4 at the default resolution, shown in inches, and closes the dialog as OK does.
// The controls are not refreshed since the window goes away, and the unit in status.ini stays as
// the user last chose it.
void TNewCanvasForm::BtnDefaultClick()
{
    CanvasSize.Landscape = 0;
    CanvasSize.DPI = DefaultResolutionDPI;
    SetCanvasSize(CanvasSize, pkA4, 0, 0);
    Unit = unitInch;
    accept();
}
