/*
 * Builds the jacquard print dialog and keeps its controls in step with the printer and the chosen
 * kind of print. A change of PDF name or a printer setup leads to showPrinter, which decides
 * whether OK is enabled; the repeat/sheet choice leads to MethodComboBoxChange. The caller reads
 * the settings from the public controls, Zoom and SheetChosen. Closing goes through done, which
 * may refuse and which stores the print method.
 */
#include "weave/JacPrt_F.h"

#include "colour_controls/CommonDialogs.h"
#include "colour_controls/CommonPrint_F.h"
#include "foundation/Configuration.h"
#include "platform/IniFile.h"
#include "print/PrinterHost.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <algorithm>

namespace {

// Item numbers in the shared CommonStrings table; the two below belong to this dialog's own table.
constexpr int CommonZoom = 2, CommonOK = 7, CommonCancel = 8, CommonNo = 9, CommonYes = 10, CommonPage = 17,
              CommonSetup = 18, CommonRepeat = 32, CommonPrinter = 87, CommonMethod = 88;
constexpr int JacPrtCaption = 0, JacPrtMethod = 1;

// The key of this print's remembered PDF file: the edit is created with it and done stores under
// it, so both must use the same text.
const QString JacquardPdfTask = QStringLiteral("Jacquard");

QString common(int item)
{
    return CommonStrings.GetString(item);
}

QString statusIni()
{
    return UserDezudezFile(QStringLiteral("status.ini"));
}

template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QSpinBox* spin(QWidget* parent, const char* name, int high, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    // The range is set before the value, because QSpinBox forces a value into the range it has at
    // that moment.
    s->setRange(1, high);
    s->setValue(value);
    return s;
}

} // namespace

TJacPrtForm::TJacPrtForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("JacPrtForm"));
    strings_.LoadStrings(BinFolder, LanguageName, QStringLiteral("JacPrt"));
    setWindowTitle(strings_.GetString(JacPrtCaption));
    // Dialogs opened from Setup run through this, so a caller can put another way of running them
    // in its place.
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
    auto* grid = new QGridLayout(this);
    lbPrinter = named(new QLabel(this), "lbPrinter");
    grid->addWidget(lbPrinter, 0, 0, 1, 4);
    cbMethod = named(new QComboBox(this), "cbMethod");
    for (int i = 1; i <= 3; ++i)
        cbMethod->addItem(common(CommonMethod) + QStringLiteral(" - ") + QString::asprintf("%i", i));
    grid->addWidget(cbMethod, 1, 0, 1, 2);
    PageEdit = spin(this, "PageEdit", 100, 1);
    grid->addWidget(named(new QLabel(common(CommonPage), this), "Label1"), 1, 2);
    grid->addWidget(PageEdit, 1, 3);
    MethodComboBox = named(new QComboBox(this), "MethodComboBox");
    // The order matters: SheetChosen takes index 1, the "Yes" entry, as the jacquard sheet.
    MethodComboBox->addItems({ common(CommonNo), common(CommonYes) });
    grid->addWidget(named(new QLabel(strings_.GetString(JacPrtMethod), this), "Label3"), 2, 0);
    grid->addWidget(MethodComboBox, 2, 1);
    Label2 = named(new QLabel(common(CommonZoom), this), "Label2");
    EditZoom = named(new QLineEdit(QStringLiteral("100"), this), "EditZoom");
    // The validator accepts a 0, which Zoom then raises to 1.
    EditZoom->setValidator(new QIntValidator(0, MaxZoom, EditZoom));
    grid->addWidget(Label2, 2, 2);
    grid->addWidget(EditZoom, 2, 3);
    Label5 = named(new QLabel(common(CommonRepeat), this), "Label5");
    RepeatXEdit = spin(this, "RepeatXEdit", 100, 1);
    Label4 = named(new QLabel(QStringLiteral("X"), this), "Label4");
    RepeatYEdit = spin(this, "RepeatYEdit", 100, 1);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(RepeatXEdit, 3, 1);
    grid->addWidget(Label4, 3, 2);
    grid->addWidget(RepeatYEdit, 3, 3);
    PdfFileEdit = NewPdfFileEdit(this, JacquardPdfTask);
    grid->addWidget(PdfFileEdit, 4, 0, 1, 4);
    SetupButton = named(new QPushButton(common(CommonSetup), this), "SetupButton");
    OKButton = named(new QPushButton(common(CommonOK), this), "OKButton");
    CancelButton = named(new QPushButton(common(CommonCancel), this), "CancelButton");
    OKButton->setDefault(true);
    grid->addWidget(SetupButton, 5, 0);
    grid->addWidget(OKButton, 5, 2);
    grid->addWidget(CancelButton, 5, 3);

    connect(MethodComboBox, &QComboBox::currentIndexChanged, this, [this] { MethodComboBoxChange(); });
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Typing another file name can make the print possible or impossible, so the OK button is
    // judged again on each change.
    connect(PdfFileEdit, &QLineEdit::textChanged, this, [this] { showPrinter(); });

    const platform::TIniFile status(statusIni());
    cbMethod->setCurrentIndex(
        status.ReadBool(QStringLiteral("Printer"), QStringLiteral("Method"), false) ? 1 : 0);
    // The signals come with later changes alone, so the label, the OK button and the enabled
    // controls are set once by hand.
    showPrinter();
    MethodComboBoxChange();
}

// A spontaneous show event comes from the window system, as after restoring a minimised window;
// the dialog then stays where the user put it.
void TJacPrtForm::showEvent(QShowEvent* event)
{
    // In the middle of the screen, not over the small jacquard window it
    // belongs to.
    if (!event->spontaneous())
        if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
            move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

int TJacPrtForm::Zoom() const
{
    // Blank gives 100, "250" gives 250 and "0" gives 1. Text that is no number converts to 0 and
    // so also ends as 1.
    const QString text = EditZoom->text().trimmed();
    return text.isEmpty() ? 100 : std::clamp(text.toInt(), 1, MaxZoom);
}

bool TJacPrtForm::SheetChosen() const
{
    return MethodComboBox->currentIndex() == 1;
}

void TJacPrtForm::MethodComboBoxChange()
{
    // Zoom and repeat counts apply to the repeat print, so the sheet choice greys them out with
    // their labels.
    const bool repeat = !SheetChosen();
    for (QWidget* w :
        std::initializer_list<QWidget*> { Label2, EditZoom, Label5, RepeatXEdit, Label4, RepeatYEdit })
        w->setEnabled(repeat);
}

void TJacPrtForm::showPrinter()
{
    // PrinterLabelName reports through this whether printing can start; until then OK stays
    // disabled.
    bool ready = false;
    const QString name = PrinterLabelName(PdfFileEdit->text().trimmed(), ready);
    lbPrinter->setText(common(CommonPrinter) + QStringLiteral(" : ") + name);
    PdfFileEdit->setVisible(PrinterIsFile());
    OKButton->setEnabled(ready);
}

void TJacPrtForm::SetupButtonClick()
{
    // With a real printer this opens its setup; in PDF mode it asks for a file instead, and an
    // empty path from a cancelled choice leaves the old name.
    if (!PrinterIsFile())
        RunPrinterSetup(this, ExecModal, PdfFileEdit);
    else if (const QString path = ChoosePdfFile(this, ExecModal); !path.isEmpty())
        PdfFileEdit->setText(path);
    // Needed even though the edit's signal calls it too: a printer setup need not change the text,
    // and setting an equal text sends no signal.
    showPrinter();
}

void TJacPrtForm::done(int result)
{
    if (result == QDialog::Accepted && PrinterIsFile()) {
        // Returning without QDialog::done keeps the dialog open, so the user can name another
        // file. The name is remembered only after this consent.
        if (!MayReplaceFile(PdfFileEdit->text().trimmed()))
            return;
        SetTaskPdfFile(JacquardPdfTask, PdfFileEdit->text().trimmed());
    }
    // Reached on Cancel as well, so the chosen method is kept either way.
    platform::TIniFile status(statusIni());
    status.WriteBool(QStringLiteral("Printer"), QStringLiteral("Method"), cbMethod->currentIndex() != 0);
    status.UpdateFile();
    QDialog::done(result);
}
