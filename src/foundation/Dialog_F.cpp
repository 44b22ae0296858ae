/*
 * One small dialog that serves several questions by stacking panels of equal size and raising the
 * one that is needed. The constructor builds the controls with English captions, replaces those
 * for which the language files have a text, and sets the starting state. The caller then prepares
 * it with ShowJpegPanel, ShowNameInput or SetExchangeRange, which record the purpose in Mode. When
 * the dialog is shown, FormShow uses Mode to choose the field that gets the focus. Call them
 * before showing the dialog, because Mode is read at that moment.
 */
#include "foundation/Dialog_F.h"

#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/ProgramFont.h"
#include "foundation/StringTable.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

TDialogForm* DialogForm = nullptr;

namespace {

// Items of the "Dialog_F" texts.
enum DialogText {
    // These values are item numbers in the text table, so they must follow the table and not be
    // renumbered.
    CompressKind = 0,
    CompressLevel = 1,
    KindLossless = 2,
    KindMedium = 3,
    KindHigh = 4,
    NameLabel = 5,
    SourceLabel = 9,
    DestinationLabel = 10
};

// The panels share one rectangle. The filled background is what hides the panels lying beneath the
// raised one.
QFrame* makePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(0, 0, 264, 72);
    panel->setAutoFillBackground(true);
    return panel;
}

// The parent passed in owns the new control and deletes it, so the pointers kept in the form need
// no cleanup.
template <typename T>
T* make(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    return control;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& bounds, const char* text)
{
    auto* label = make<QLabel>(parent, name, bounds);
    label->setText(QString::fromLatin1(text));
    return label;
}

// An empty text keeps the built-in English caption.
void setIfGiven(QLabel* label, const QString& text)
{
    if (!text.isEmpty())
        label->setText(text);
}

} // namespace

TDialogForm::TDialogForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DialogForm"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(264, 107);
    // The order matters: LoadTexts needs the controls and may refill the combo box, so FormCreate
    // chooses the first kind after it.
    BuildPanels();
    LoadTexts();
    FormCreate();
    // Centres the form: on a 1920 x 1080 screen at the origin the centre is (959, 539), less (131,
    // 53) gives (828, 486).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TDialogForm::~TDialogForm()
{
    // Clears the global only if it points to this form, so destroying another instance leaves it
    // alone.
    if (DialogForm == this)
        DialogForm = nullptr;
}

void TDialogForm::BuildPanels()
{
    PanelJPEG = makePanel(this, "PanelJPEG");
    Label8 = makeLabel(PanelJPEG, "Label8", {16, 12, 100, 16}, "Compress Kind");
    lbQFactor = makeLabel(PanelJPEG, "lbQFactor", {16, 42, 100, 16}, "Compress Level");
    cbComKind = make<QComboBox>(PanelJPEG, "cbComKind", {124, 8, 124, 22});
    cbComKind->addItems({QStringLiteral("Low (Lossless)"), QStringLiteral("Medium"), QStringLiteral("High")});
    spQFactor = make<QSpinBox>(PanelJPEG, "spQFactor", {124, 38, 64, 22});
    spQFactor->setRange(3, 255);
    spQFactor->setValue(3);
    connect(cbComKind, &QComboBox::currentIndexChanged, this, &TDialogForm::cbComKindChange);

    PanelCopy = makePanel(this, "PanelCopy");
    Label3 = makeLabel(PanelCopy, "Label3", {16, 28, 60, 16}, "Name");
    // One name edit: the text the user types is the text the caller reads.
    EditCopy = make<QLineEdit>(PanelCopy, "EditCopy", {80, 24, 168, 22});
    EditCopy->setText(QStringLiteral("Noname"));
    // Both names refer to the same widget, so a change through either is seen by the other.
    TntEditCopy = EditCopy;

    PanelExchange = makePanel(this, "PanelExchange");
    Label4 = makeLabel(PanelExchange, "Label4", {24, 12, 80, 16}, "Source");
    Label5 = makeLabel(PanelExchange, "Label5", {160, 12, 80, 16}, "Destination");
    Label6 = makeLabel(PanelExchange, "Label6", {114, 38, 36, 16}, "<==>");
    spSrc = make<QSpinBox>(PanelExchange, "spSrc", {24, 34, 80, 22});
    spDst = make<QSpinBox>(PanelExchange, "spDst", {160, 34, 80, 22});
    for (QSpinBox* spin : {spSrc, spDst}) {
        spin->setRange(2, 100);
        spin->setValue(2);
    }

    // Created after the other panels, so it lies on top until one of them is raised. The buttons
    // start at y 76, below the 72-pixel panels, and stay visible for each of them.
    InputPanel = makePanel(this, "InputPanel");
    InputLabel = makeLabel(InputPanel, "InputLabel", {16, 28, 60, 16}, "name");
    InputEdit = make<QLineEdit>(InputPanel, "InputEdit", {80, 24, 168, 22});

    Button1 = make<QPushButton>(this, "Button1", {100, 76, 75, 25});
    Button1->setText(QStringLiteral("OK"));
    Button1->setDefault(true);
    Button2 = make<QPushButton>(this, "Button2", {182, 76, 75, 25});
    Button2->setText(QStringLiteral("Cancel"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    EditCopy->installEventFilter(this);
    for (QSpinBox* spin : {spQFactor, spSrc, spDst}) {
        // A spin box receives its clicks in an inner line edit, so the filter has to go on that
        // child.
        if (auto* edit = spin->findChild<QLineEdit*>())
            edit->installEventFilter(this);
    }
}

void TDialogForm::LoadTexts()
{
    TStringTable texts;
    // Uses BinFolder and LanguageName, so the configuration must be loaded before this form is
    // made.
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("Dialog_F"));
    ApplyProgramFont(this);
    if (!CommonStrings.GetString(7).isEmpty())
        Button1->setText(CommonStrings.GetString(7));
    if (!CommonStrings.GetString(8).isEmpty())
        Button2->setText(CommonStrings.GetString(8));
    setIfGiven(Label8, texts.GetString(CompressKind));
    setIfGiven(lbQFactor, texts.GetString(CompressLevel));
    // The first text decides for all three, so the list is replaced as a whole and the indexes
    // keep their meaning, with 0 as lossless.
    if (!texts.GetString(KindLossless).isEmpty()) {
        cbComKind->clear();
        cbComKind->addItems({texts.GetString(KindLossless), texts.GetString(KindMedium), texts.GetString(KindHigh)});
    }
    setIfGiven(Label3, texts.GetString(NameLabel));
    setIfGiven(Label4, texts.GetString(SourceLabel));
    setIfGiven(Label5, texts.GetString(DestinationLabel));
}

void TDialogForm::FormCreate()
{
    cbComKind->setCurrentIndex(0);
    // Called directly because the box may already be at index 0, in which case setCurrentIndex
    // emits no signal and the level controls would stay enabled.
    cbComKindChange(0);
}

void TDialogForm::SetExchangeRange(int32_t maximum, const QString& name, int32_t mode)
{
    // Qt pulls a value above the new maximum down to it.
    spSrc->setMaximum(maximum);
    spDst->setMaximum(maximum);
    if (mode == dmCopyName)
        EditCopy->setText(name);
    // Sets the purpose but raises no panel, unlike ShowJpegPanel and ShowNameInput.
    Mode = mode;
}

void TDialogForm::ShowNameInput(const QString& caption, const QString& label)
{
    InputPanel->raise();
    setWindowTitle(caption);
    InputLabel->setText(label);
    Mode = dmNameInput;
}

void TDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDialogForm::ShowJpegPanel()
{
    // With dmNone, FormShow leaves the focus where Qt puts it.
    Mode = dmNone;
    PanelJPEG->raise();
}

void TDialogForm::FormShow()
{
    switch (Mode) {
    case dmCopyName:
        EditCopy->setFocus();
        EditCopy->selectAll();
        break;
    case dmExchange:
        SelectAllInEditor(spSrc->findChild<QLineEdit*>());
        break;
    case dmNameInput:
        InputEdit->setFocus();
        break;
    default:
        break;
    }
}

void TDialogForm::cbComKindChange(int index)
{
    // Index 0 is the lossless kind, which takes no level, so the label and the spin box are
    // greyed.
    const bool level = index != 0;
    lbQFactor->setEnabled(level);
    spQFactor->setEnabled(level);
}

bool TDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() != QEvent::MouseButtonRelease || !edit)
        return QDialog::eventFilter(watched, event);
    // The click is the edit's first, so that its own release handling cannot
    // drop the selection made here.
    watched->event(event);
    if (edit == EditCopy) {
        edit->setFocus();
        edit->selectAll();
    } else {
        SelectAllInEditor(edit);
    }
    // The edit has already had the release through the call above; returning true keeps Qt from
    // delivering it a second time.
    return true;
}
