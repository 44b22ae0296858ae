/*
 * Builds the print dialog in code, keeps its controls consistent while the user works and hands
 * the choices back through const getters. The constructor creates the controls, connects them and
 * places the window; the radio button handlers then switch the spin edits that belong to them on
 * or off. OK depends on the printer: when it prints to a file, updateOk asks for a file name, and
 * done has the last word before the dialog closes. The caller runs the dialog first and reads the
 * copies, pages, centring and language once it was accepted.
 */
#include "print/LumWorkPrint_F.h"

#include "colour_controls/CommonDialogs.h"
#include "colour_controls/CommonPrint_F.h"
#include "foundation/Configuration.h"
#include "print/PrinterHost.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

template <class T> T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Starts disabled at 1, matching the Whole and One time buttons that begin checked.
QSpinBox* countEdit(QWidget* parent, const char* name)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(1, 100);
    s->setValue(1);
    s->setEnabled(false);
    return s;
}

// Names this dialog's PDF file setting; the edit is created with it and done stores under it, so
// both must use the same text.
const QString SheetPdfTask = QStringLiteral("OrderSheet");

// The item of the language the program shows its texts in, else the first.
// The sheet prints its captions in the chosen language, so the choice starts
// at the designer's own language rather than always at the first item
// (which would print another language's captions unless changed).
int languageOfProgram(const char* const* names)
{
    // The result is also the index into Languages, so names must hold its 5 entries in button
    // order. Case is ignored: "english" gives 1.
    for (int i = 0; i < 5; ++i)
        if (LanguageName.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

} // namespace

// The button handlers hang on clicked, which setChecked does not emit, so setting a button in code
// runs none of them. updateOk runs once by hand because no text has changed since it was
// connected.
TLumWorkPrintForm::TLumWorkPrintForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LumWorkPrintForm"));
    setWindowTitle(QStringLiteral("LumWork Print"));
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
    buildControls();
    connect(rbWhole, &QRadioButton::clicked, this, [this] { rbWholeClick(); });
    connect(rbPart, &QRadioButton::clicked, this, [this] { rbPartClick(); });
    connect(rbOne, &QRadioButton::clicked, this, [this] { rbOneClick(); });
    connect(rbMany, &QRadioButton::clicked, this, [this] { rbManyClick(); });
    connect(btSetup, &QPushButton::clicked, this, [this] { btSetupClick(); });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PdfFileEdit, &QLineEdit::textChanged, this, [this] { updateOk(); });
    updateOk();
    FormCreate();
}

void TLumWorkPrintForm::buildControls()
{
    auto* main = new QVBoxLayout(this);
    auto* printer = new QHBoxLayout;
    lbPrinter = named(new QLabel(QStringLiteral("Printer"), this), "lbPrinter");
    btSetup = named(new QPushButton(QStringLiteral("Setup"), this), "btSetup");
    printer->addWidget(lbPrinter, 1);
    printer->addWidget(btSetup);
    main->addLayout(printer);
    PdfFileEdit = NewPdfFileEdit(this, SheetPdfTask);
    main->addWidget(PdfFileEdit);

    gbRange = named(new QGroupBox(QStringLiteral("Range"), this), "gbRange");
    auto* range = new QGridLayout(gbRange);
    rbWhole = named(new QRadioButton(QStringLiteral("Whole"), gbRange), "rbWhole");
    rbWhole->setChecked(true);
    rbPart = named(new QRadioButton(QStringLiteral("Part"), gbRange), "rbPart");
    seFrom = countEdit(gbRange, "seFrom");
    seTo = countEdit(gbRange, "seTo");
    range->addWidget(rbWhole, 0, 0);
    range->addWidget(rbPart, 1, 0);
    range->addWidget(new QLabel(QStringLiteral("From"), gbRange), 1, 1);
    range->addWidget(seFrom, 1, 2);
    range->addWidget(new QLabel(QStringLiteral("To"), gbRange), 1, 3);
    range->addWidget(seTo, 1, 4);
    main->addWidget(gbRange);

    gbCount = named(new QGroupBox(QStringLiteral("Count"), this), "gbCount");
    auto* count = new QHBoxLayout(gbCount);
    rbOne = named(new QRadioButton(QStringLiteral("One time"), gbCount), "rbOne");
    rbOne->setChecked(true);
    rbMany = named(new QRadioButton(QStringLiteral("Many Times"), gbCount), "rbMany");
    seMany = countEdit(gbCount, "seMany");
    count->addWidget(rbOne);
    count->addWidget(rbMany);
    count->addWidget(seMany);
    main->addWidget(gbCount);

    gbMethod = named(new QGroupBox(QStringLiteral("Method"), this), "gbMethod");
    auto* method = new QVBoxLayout(gbMethod);
    cbCenter = named(new QCheckBox(QStringLiteral("Center on the Page"), gbMethod), "cbCenter");
    cbCenter->setChecked(true);
    method->addWidget(cbCenter);
    main->addWidget(gbMethod);

    rgLanguage = named(new QGroupBox(QStringLiteral("Language"), this), "rgLanguage");
    auto* languages = new QGridLayout(rgLanguage);
    const char* names[5] = { "Korean", "English", "Indonesia", "Chinese", "Japanese" };
    for (int i = 0; i < 5; ++i) {
        Languages[i] = new QRadioButton(QLatin1String(names[i]), rgLanguage);
        Languages[i]->setObjectName(QStringLiteral("rgLanguage%1").arg(i));
        // Three to a row: Japanese, index 4, lands in row 1, column 1.
        languages->addWidget(Languages[i], i / 3, i % 3);
    }
    Languages[languageOfProgram(names)]->setChecked(true);
    main->addWidget(rgLanguage);

    auto* buttons = new QHBoxLayout;
    btOk = named(new QPushButton(QStringLiteral("OK"), this), "btOk");
    btOk->setDefault(true);
    btCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btCancel");
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    main->addLayout(buttons);
}

// Centres the dialog on the primary screen: 400 wide on 1920 gives left 760. A dialog larger than
// the screen starts at 100 instead of a negative position.
void TLumWorkPrintForm::FormCreate()
{
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize area = screen->geometry().size();
    const int left = width() > area.width() ? 100 : (area.width() - width()) / 2;
    const int top = height() > area.height() ? 100 : (area.height() - height()) / 2;
    move(left, top);
}

void TLumWorkPrintForm::Prepare()
{
    for (QSpinBox* edit : { seFrom, seTo, seMany })
        edit->setEnabled(false);
}

void TLumWorkPrintForm::rbWholeClick()
{
    rbPart->setChecked(false);
    seFrom->setEnabled(false);
    seTo->setEnabled(false);
}

void TLumWorkPrintForm::rbPartClick()
{
    rbWhole->setChecked(false);
    seFrom->setEnabled(true);
    seTo->setEnabled(true);
}

void TLumWorkPrintForm::rbOneClick()
{
    seMany->setEnabled(false);
    rbMany->setChecked(false);
}

void TLumWorkPrintForm::rbManyClick()
{
    seMany->setEnabled(true);
    rbOne->setChecked(false);
}

void TLumWorkPrintForm::btSetupClick()
{
    RunPrinterSetup(this, ExecModal, PdfFileEdit);
    // The label names the printer now chosen, whether the set-up was confirmed or not.
    lbPrinter->setText(QStringLiteral(" ::: ") + PrinterDisplayName());
    // The set-up may have changed between a printer and a file, so OK is judged again.
    updateOk();
}

int TLumWorkPrintForm::Copies() const
{
    return rbOne->isChecked() ? 1 : seMany->value();
}

// The order of the two edits does not matter: From 7 and To 3 print pages 3 to 7. For Whole,
// LastPage returns the largest int, so the range has no upper limit.
int TLumWorkPrintForm::FirstPage() const
{
    return rbPart->isChecked() ? std::min(seFrom->value(), seTo->value()) : 1;
}

int TLumWorkPrintForm::LastPage() const
{
    return rbPart->isChecked() ? std::max(seFrom->value(), seTo->value()) : std::numeric_limits<int>::max();
}

bool TLumWorkPrintForm::Centred() const
{
    return cbCenter->isChecked();
}

int TLumWorkPrintForm::Language() const
{
    for (int i = 0; i < 5; ++i)
        if (Languages[i]->isChecked())
            return i;
    return 0;
}

// With a real printer OK is enabled; with a file it needs a name that is more than spaces.
void TLumWorkPrintForm::updateOk()
{
    btOk->setEnabled(!PrinterIsFile() || !PdfFileEdit->text().trimmed().isEmpty());
}

// Both accept and reject end here. If MayReplaceFile refuses, returning without QDialog::done
// keeps the dialog open for another name; otherwise the file name is stored just before closing.
// Cancel passes straight through.
void TLumWorkPrintForm::done(int result)
{
    if (result == QDialog::Accepted && PrinterIsFile()) {
        if (!MayReplaceFile(PdfFileEdit->text().trimmed()))
            return;
        SetTaskPdfFile(SheetPdfTask, PdfFileEdit->text().trimmed());
    }
    QDialog::done(result);
}
