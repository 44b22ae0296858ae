// Printing and scanning as a user reaches them in the running program: File
// > Printing and the tool palette's print button open the print selection
// dialog, a PDF file named in it receives the design; Printer Setup without
// a printer warns; Scanning from SANE's test device fills the design.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"

#include "colour_controls/CommonPrint_F.h"
#include "combo/ComboPrintForm.h"
#include "foundation/StringTable.h"
#include "imaging/WorkArea.h"
#include "print/PrinterHost.h"
#include "print/SaneScanner.h"
#include "print/PreviewImage.h"
#include "print/TPrint_F.h"
#include "support/PdfPages.h"
#include "tools/MainMenu.h"
#include "weave/JacPrt_F.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <map>

namespace {

using namespace lumora::test;

// Drives the real frame by mouse and keys, then judges the run by the files written, the messages
// collected and the pixels changed. A modal dialog would block a test, so each test first puts a
// function into MainForm->ExecModal and only then clicks the menu item or button; that function
// queues its input and enters the dialog's own loop. PDF output is turned back into images by
// ghostscript and measured. Tests skip themselves where a printer, ghostscript or SANE's test
// backend makes the outcome depend on the machine.
class PrintEndToEndTest : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only leaves that function. The wrapper makes this one
        // return as well, before MainImageForm is dereferenced below.
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        pickColour(9);
        stroke({ 10, 10 }, { 230, 170 });
        // A dark block the printed page must show: the design's darkest entry.
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        RGBQUAD palette[256];
        image.GetPalette(0, 256, palette);
        int darkest = 0;
        // Darkness is the plain sum of red, green and blue. The comparison is strict, so among
        // equals the lowest index wins: with sums 90, 30, 30 the result is entry 1.
        for (int i = 0; i < 256; ++i)
            if (palette[i].red + palette[i].green + palette[i].blue
                < palette[darkest].red + palette[darkest].green + palette[darkest].blue)
                darkest = i;
        image.FillRect(uint32_t(darkest), 40, 40, 200, 140);
    }

    // The print dialog answered as a user does: the PDF file typed into its
    // field, the header chosen from its list by keys, OK clicked.
    void answerPrintDialog(const QString& pdf, int headerDown, const QString& mosaicCells = QString())
    {
        answerPrintDialogBy(pdf, [headerDown, mosaicCells](TTPrintForm* form) {
            form->ComboBoxHeader->setFocus();
            // The header is reached by counting Down presses from the entry the list starts on, so
            // 3 presses reach Mosaic only if it starts on Image.
            for (int i = 0; i < headerDown; ++i)
                QTest::keyClick(form->ComboBoxHeader, Qt::Key_Down);
            // Both mosaic boxes get the same text, and an empty string leaves them untouched.
            // Ctrl+A comes first so that the digits replace the old number; without it "12" would
            // join what is already there.
            for (QSpinBox* cells : { form->MosaicXEdit, form->MosaicYEdit })
                if (!mosaicCells.isEmpty()) {
                    cells->setFocus();
                    QTest::keyClick(cells, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(cells, mosaicCells);
                }
        });
    }

    // The print dialog driven by steps after the PDF file is typed in, then OK.
    void answerPrintDialogBy(const QString& pdf, const std::function<void(TTPrintForm*)>& steps)
    {
        // The steps are copied into the hook, but whatever they capture by reference must outlive
        // the menu click that opens the dialog. The hook stays set until another replaces it, so a
        // second dialog would get the same answers.
        MainForm->ExecModal = [this, pdf, steps](QDialog& dialog) {
            auto* form = qobject_cast<TTPrintForm*>(&dialog);
            // Any other dialog is turned down at once and not counted, so an unexpected one cannot
            // hang the test in a loop that nobody answers.
            if (!form)
                return int(QDialog::Rejected);
            ++printDialogs;
            // The timer is set before exec() but fires only once the dialog's event loop runs,
            // when the form is on screen and can take input. With the form as its context, the
            // call is dropped if the form is destroyed first.
            QTimer::singleShot(0, form, [form, pdf, steps] {
                QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
                QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(form->PdfFileEdit, pdf);
                steps(form);
                QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            });
            return dialog.exec();
        };
    }

    // Renders each page of the PDF to page1.png, page2.png and so on at 100 pixels per inch, a
    // scale the drag test counts on when it turns pixels into inches. The folder must exist
    // already and be fresh for each PDF, since images left from another run would be counted as
    // pages.
    static std::vector<QImage> renderPdf(const QString& pdf, const QString& folder)
    {
        QProcess gs;
        gs.start(QStandardPaths::findExecutable(QStringLiteral("gs")),
            { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r100"), QStringLiteral("-o"),
                folder + QStringLiteral("/page%d.png"), pdf });
        gs.waitForFinished(60000);
        std::vector<QImage> pages;
        // The page count is not asked for: numbers are tried from 1 until an image fails to load.
        // If ghostscript wrote nothing, the first load fails and the result is an empty vector,
        // which the callers' size checks report.
        for (int i = 1;; ++i) {
            QImage page(folder + QStringLiteral("/page%1.png").arg(i));
            if (page.isNull())
                return pages;
            pages.push_back(page);
        }
    }

    // Pixels of a page that are not white.
    static int inked(const QImage& page)
    {
        int count = 0;
        // A pixel counts when its grey level is below 200, so the smoothed edges of lines and very
        // pale tints pass as paper. The comparison yields 0 or 1, which is added directly.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                count += qGray(page.pixel(x, y)) < 200;
        return count;
    }

    // Empty when File > Printing writes a PDF file that ghostscript can read back.
    static std::string whyPrintsCannotBeRead()
    {
        // The reason is returned as text because GTEST_SKIP leaves only the function it stands in;
        // the test itself has to do the skipping.
        if (!QPrinterInfo::availablePrinters().isEmpty() || !PrinterIsFile())
            return "this machine has a printer: File > Printing would go to it, not to a file";
        if (!haveGhostscript())
            return "ghostscript (gs) is not installed: the printed page cannot be read back";
        return {};
    }

    // Counts only the print selection dialogs that a hook has recognised. GoogleTest builds a new
    // fixture for each test, so it starts at 0 every time.
    int printDialogs = 0;
};

TEST_F(PrintEndToEndTest, FilePrintingWritesTheDesignIntoTheChosenPdf)
{
    if (const std::string why = whyPrintsCannotBeRead(); !why.empty())
        GTEST_SKIP() << why;
    QMenu* file = frameMenu(*MainForm, "FileItem");
    QAction* printing = frameItem(*MainForm, "FPrintingItem");
    ASSERT_TRUE(enabledInMenu(*MainForm, file, printing));
    struct Case {
        const char* name;
        int headerDown;  // 0 Image, 1 Image/ColorChip, 2 Only Used Color, 3 Mosaic
        const char* mosaicCells;
    } cases[] = { { "image.pdf", 0, "" }, { "legend.pdf", 1, "" }, { "chips.pdf", 2, "" }, { "mosaic.pdf", 3, "12" } };
    for (const Case& c : cases) {
        // Each case prints to a name of its own, so no earlier PDF is in the way and no question
        // about replacing one adds to Messages, which must be empty at the end.
        const QString pdf = scratch.file(QLatin1String(c.name));
        answerPrintDialog(pdf, c.headerDown, QLatin1String(c.mosaicCells));
        ASSERT_TRUE(clickMenuItem(*MainForm, file, printing));
        ASSERT_TRUE(QFile::exists(pdf)) << c.name << ": " << Messages.join('\n').toStdString();
        const QString folder = scratch.file(QLatin1String(c.name) + QStringLiteral(".pages"));
        QDir().mkpath(folder);
        const std::vector<QImage> pages = renderPdf(pdf, folder);
        ASSERT_EQ(pages.size(), 1u) << c.name;
        EXPECT_GT(inked(pages.front()), 50) << c.name << ": the page shows the design";
    }
    // One dialog for each of the four cases: more would mean that a click opened it twice, fewer
    // that a print went ahead without asking.
    EXPECT_EQ(printDialogs, 4);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Every number box of the dialog holds a typed number to its range without a
// word, as the program's other number boxes do: past the maximum it shows the
// maximum at once, below the minimum the minimum when the box is left.
TEST_F(PrintEndToEndTest, EveryNumberBoxHoldsATypedNumberToItsRange)
{
    struct Box {
        int header;  // 0 Image, 1 Image/ColorChip, 3 Mosaic
        const char* name;
        int low;
    };
    // The boxes must stay sorted by header, because the loop below only ever presses Down. Going
    // from header 1 to header 3 takes two presses; a box of header 0 placed after them would be
    // looked for under the wrong header.
    const Box boxes[] = { { 0, "SpinEditPage", 1 }, { 0, "UpDown1", 1 }, { 0, "SpinEditRepeatY", 1 },
        { 0, "EditZoom", 10 }, { 0, "SpinEditRepeatX", 1 }, { 1, "NumEdColorZoom", 10 }, { 3, "MosaicXEdit", 1 },
        { 3, "MosaicYEdit", 1 } };
    struct Seen {
        int high = 0, afterHigh = 0, afterLow = 0;
        qsizetype messages = 0;
    };
    std::map<std::string, Seen> seen;
    MainForm->ExecModal = [&](QDialog& dialog) {
        auto* form = qobject_cast<TTPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, form, [&, form] {
            // No key selects the old text here, so the click alone has to leave the old number
            // ready to be replaced. Were "0" merely added to 999, the value could not come down to
            // the minimum.
            auto typeInto = [](QSpinBox* box, const QString& text) {
                QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
                QTest::keyClicks(box, text);
            };
            // Forty designs across give the page box several pages.
            typeInto(form->SpinEditRepeatX, QStringLiteral("40"));
            int header = 0;
            for (const Box& b : boxes) {
                form->ComboBoxHeader->setFocus();
                for (; header < b.header; ++header)
                    QTest::keyClick(form->ComboBoxHeader, Qt::Key_Down);
                // A box that is missing, hidden or disabled is passed over rather than failed
                // here, so that the steps still reach Cancel and the dialog closes. It gets no
                // entry in the map, and the loop after the dialog reports it as not shown.
                auto* box = form->findChild<QSpinBox*>(QLatin1String(b.name));
                if (!box || !box->isVisible() || !box->isEnabled())
                    continue;
                Seen& s = seen[b.name];
                // The maximum is read from the box just before typing, not listed in the table, as
                // it can depend on the settings made so far.
                s.high = box->maximum();
                typeInto(box, QString::number(s.high + 1));
                QCoreApplication::processEvents();
                s.afterHigh = box->value();
                // For a minimum of 10 this types "9", for a minimum of 1 it types "0". The box
                // must be left before the value is read: a number may pass below the minimum while
                // it is typed, as "1" does on the way to "15".
                typeInto(box, QString::number(b.low - 1));
                QTest::keyClick(box, Qt::Key_Tab);
                QCoreApplication::processEvents();
                s.afterLow = box->value();
                // This is the running total, not the box's own share. A message caused by one box
                // also shows in all those after it, so the first box that fails is the one to look
                // at.
                s.messages = Messages.size();
            }
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem")));
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(seen.count(b.name)) << "not shown";
        const Seen& s = seen[b.name];
        EXPECT_GT(s.high, b.low);
        EXPECT_EQ(s.afterHigh, s.high) << "past the maximum";
        EXPECT_EQ(s.afterLow, b.low) << "below the minimum, then left";
        EXPECT_EQ(s.messages, 0) << Messages.join('\n').toStdString();
    }
}

TEST_F(PrintEndToEndTest, ThePreviewPagesWithTheKeysAndTheDraggedPicturePrintsWhereItWasDropped)
{
    if (const std::string why = whyPrintsCannotBeRead(); !why.empty())
        GTEST_SKIP() << why;
    QMenu* file = frameMenu(*MainForm, "FileItem");
    QAction* printing = frameItem(*MainForm, "FPrintingItem");
    auto typeInto = [](QSpinBox* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    // The click lands near the left edge at mid-height, where a check box draws its square. The
    // centre of a wide one can lie beyond its label, where Qt ignores the click.
    auto tickView = [](TTPrintForm* form) {
        QTest::mouseClick(form->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, form->View->height() / 2));
    };

    // Forty designs across need several pages: Page Up twice shows the third
    // sheet, and only that one prints.
    const QString third = scratch.file(QStringLiteral("third.pdf"));
    QString pageShown;
    answerPrintDialogBy(third, [&](TTPrintForm* form) {
        typeInto(form->SpinEditRepeatX, QStringLiteral("40"));
        tickView(form);
        QTest::mouseClick(form->Panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QTest::keyClick(form->Panel, Qt::Key_PageUp);
        QTest::keyClick(form->Panel, Qt::Key_PageUp);
        // The label is read while the dialog is still open, since OK is clicked as soon as these
        // steps return. Starting from sheet 1, two presses of Page Up should give a text that
        // begins with "3/".
        pageShown = form->RPageNUM->text();
        QTest::mouseClick(form->cbCurrentPage, Qt::LeftButton, Qt::NoModifier,
            QPoint(5, form->cbCurrentPage->height() / 2));
    });
    ASSERT_TRUE(clickMenuItem(*MainForm, file, printing));
    EXPECT_TRUE(pageShown.startsWith(QStringLiteral("3/"))) << pageShown.toStdString();
    ASSERT_TRUE(QFile::exists(third)) << Messages.join('\n').toStdString();
    const QString thirdPages = scratch.file(QStringLiteral("third.pages"));
    QDir().mkpath(thirdPages);
    EXPECT_EQ(renderPdf(third, thirdPages).size(), 1u);

    // One design: dragged to the paper's middle, it prints there.
    const QString dragged = scratch.file(QStringLiteral("dragged.pdf"));
    QPointF droppedAt;
    answerPrintDialogBy(dragged, [&](TTPrintForm* form) {
        typeInto(form->SpinEditRepeatX, QStringLiteral("1"));
        tickView(form);
        const QPoint middle(form->Panel->width() / 2, form->Panel->height() / 2);
        // The press goes to the picture and the release to the panel, so the two points are in
        // different coordinates: 3 pixels inside the picture, then the middle of the panel.
        QTest::mousePress(form->ViewImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTest::mouseRelease(form->Panel, Qt::LeftButton, Qt::NoModifier, middle);
        // The place is kept as a fraction of the panel, which makes it comparable with the printed
        // page whatever the size of either.
        droppedAt = QPointF(double(form->ViewImage->x()) / form->Panel->width(),
            double(form->ViewImage->y()) / form->Panel->height());
    });
    ASSERT_TRUE(clickMenuItem(*MainForm, file, printing));
    ASSERT_TRUE(QFile::exists(dragged)) << Messages.join('\n').toStdString();
    // Shows that the drag really moved the picture. Without it, a picture left near the left edge
    // and printed there would satisfy the comparison below.
    EXPECT_GT(droppedAt.x(), 0.2);
    const QString folder = scratch.file(QStringLiteral("dragged.pages"));
    QDir().mkpath(folder);
    const std::vector<QImage> pages = renderPdf(dragged, folder);
    ASSERT_EQ(pages.size(), 1u);
    // The design's first inked column and row, as fractions of the printable area.
    const QPageLayout layout = Printer().pageLayout();
    // Taken in inches to match the rendering at 100 pixels per inch. For example, ink at y = 300
    // is 3 inches down; with a top margin of 0.5 and a printable height of 10 that is (3 - 0.5) /
    // 10 = 0.25 of the area.
    const QRectF printable = layout.paintRect(QPageLayout::Inch);
    const QImage& page = pages.front();
    const QPoint inked = inkedTopLeft(page, 200);
    // The stroke starts 10 design pixels in: within a few hundredths.
    EXPECT_NEAR((inked.x() / 100.0 - printable.left()) / printable.width(), droppedAt.x(), 0.03);
    EXPECT_NEAR((inked.y() / 100.0 - printable.top()) / printable.height(), droppedAt.y(), 0.03);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(PrintEndToEndTest, ThePalettesPrintButtonOpensThePrintDialogAndPrinterSetupOffersThePdfPrinterWithOK)
{
    ASSERT_NE(MainMenuForm, nullptr);
    QToolButton* print = MainMenuForm->Button(TToolTag::sbPrint);
    ASSERT_TRUE(print->isEnabled());
    MainForm->ExecModal = [this](QDialog& dialog) {
        printDialogs += qobject_cast<TTPrintForm*>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(printDialogs, 1);
    // The palette button has been checked by now, so on a machine with a printer only the Printer
    // Setup half is left out.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer: Printer Setup opens the system's dialog";
    int setups = 0;
    QString title;
    QStringList buttons;
    MainForm->ExecModal = [&](QDialog& dialog) {
        if (auto* setup = qobject_cast<QPrintDialog*>(&dialog)) {
            // Adds one only if the dialog's printer writes PDF, so the later check for 1 covers
            // both that the set-up came up once and that it offers the PDF printer.
            setups += setup->printer()->outputFormat() == QPrinter::PdfFormat;
            // The dialog is shown without exec(), just long enough for its visible buttons to be
            // read. Hidden ones are left out, and the mnemonic sign is removed so that "&OK"
            // compares equal to "OK".
            setup->show();
            QCoreApplication::processEvents();
            title = setup->windowTitle();
            for (QPushButton* button : setup->findChildren<QPushButton*>())
                if (button->isVisible())
                    buttons << button->text().remove(u'&');
        }
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrinterSetupItem")));
    EXPECT_EQ(setups, 1);
    // It only chooses the printer: titled as the set-up, closed by OK.
    EXPECT_EQ(title, QStringLiteral("Printer Setup"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("OK"))) << buttons.join(u',').toStdString();
    EXPECT_FALSE(buttons.contains(QStringLiteral("Print"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Every dialog that prints into a PDF asks at OK before it replaces a file
// that is there: Cancel keeps the file and the dialog, OK closes it to print.
// File > Printing through the frame; the combo, colour-way, separation,
// palette library and Jacquard prints share the three dialogs after it.
TEST_F(PrintEndToEndTest, EveryPrintDialogAsksBeforeReplacingAPdf)
{
    if (!QPrinterInfo::availablePrinters().isEmpty() || !PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer: no PDF file is written";
    const QString pdf = scratch.file(QStringLiteral("earlier.pdf"));
    // These bytes need not be a real PDF: they only have to be recognised again, which shows
    // whether the file was touched.
    const QByteArray earlier("an earlier print");
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    // Opens the file afresh on every call. A file that is gone or unreadable gives an empty array,
    // which differs from the earlier bytes and so fails the check too.
    const auto bytes = [&pdf] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // OK clicked on a shown dialog: whether it stayed open, then closed.
    const auto clickOk = [&pdf](QDialog& dialog, QLineEdit* edit, QPushButton* ok) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, pdf);
        QTest::mouseClick(ok, Qt::LeftButton);
        const bool open = dialog.isVisible();
        // Closes a dialog that stayed open. It also follows an accepted OK, so that exec() hands
        // back a rejection and no print starts that would overwrite the file before its bytes are
        // compared.
        dialog.reject();
        return open;
    };
    struct Road {
        const char* name;
        std::function<bool()> okStaysOpen;
    };
    const Road roads[] = {
        { "File > Printing", [&] {
             bool open = false;
             MainForm->ExecModal = [&](QDialog& dialog) {
                 auto* form = qobject_cast<TTPrintForm*>(&dialog);
                 if (!form)
                     return int(QDialog::Rejected);
                 QTimer::singleShot(0, form, [&, form] { open = clickOk(*form, form->PdfFileEdit, form->OKBtn); });
                 return dialog.exec();
             };
             clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem"));
             answerDialogs(*MainForm);
             return open;
         } },
        { "print options", [&] {
             // This form and the two after it are built directly and shown without exec(), so
             // clickOk can run straight through and no timer is needed. The first road has to
             // queue its click because its dialog is opened by the menu.
             TCommonPrintForm form(MainForm, QStringLiteral("Test"));
             form.show();
             return clickOk(form, form.PdfFileEdit, form.OKBtn);
         } },
        { "combo print", [&] {
             TComboPrintForm form(MainForm);
             form.show();
             return clickOk(form, form.PdfFileEdit, form.OKBtn);
         } },
        { "Jacquard print", [&] {
             TJacPrtForm form(MainForm);
             form.show();
             return clickOk(form, form.PdfFileEdit, form.OKButton);
         } },
    };
    for (const Road& road : roads)
        for (const int answer : { int(mrCancel), int(mrOk) }) {
            SCOPED_TRACE(road.name);
            Messages.clear();
            SetMessageDialogHandler([this, answer](const TMessageRequest& request) {
                Messages << request.Text;
                return answer;
            });
            // Cancel must leave the dialog open and OK must close it, so the expected value is
            // simply whether the answer was Cancel. The message check after it wants exactly one
            // question, so asking twice fails as well.
            EXPECT_EQ(road.okStaysOpen(), answer == mrCancel) << answer;
            EXPECT_EQ(Messages, QStringList { MessageStrings.GetString(87) }) << answer;
            EXPECT_EQ(bytes(), earlier) << "the dialog itself writes nothing";
        }
    // Replaces the loop's handler with one that goes on recording but gives OK as its fixed answer
    // to whatever still comes up.
    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return mrOk;
    });
}

TEST_F(PrintEndToEndTest, ScanningFromSanesTestDeviceFillsTheDesignAndCanBeUndone)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1")))
        GTEST_SKIP() << "SANE's test backend (libsane-test) is not installed on this machine";
    // Static, so the folder lasts as long as the process: SANE may keep to the configuration
    // folder it read first, and a folder deleted with the test would leave it pointing nowhere.
    static const QTemporaryDir config;
    QFile dll(config.filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    // SANE loads the backends named in dll.conf, so this single line keeps real scanners out of
    // the list. Both files are closed before the devices are listed, as buffered text would
    // otherwise not be on disk yet.
    dll.write("test\n");
    dll.close();
    QFile test(config.filePath(QStringLiteral("test.conf")));
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.write("number_of_devices 1\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\n");
    test.close();
    const QByteArray previous = qgetenv("SANE_CONFIG_DIR");
    setenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()).constData(), 1);
    std::vector<TScannerDevice> devices;
    const bool found = ListScanners(devices) && !devices.empty() && devices.front().Name == QLatin1String("test:0");
    if (!found) {
        setenv("SANE_CONFIG_DIR", previous.constData(), 1);
        GTEST_SKIP() << "SANE keeps the configuration folder it read first in this process; run this test alone";
    }
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    // A copy of the pixels, taken before the scan, serves twice: the scan must differ from it and
    // Undo must bring it back exactly.
    const std::vector<uint8_t> before = imagePixels(image);
    // The scan dialog: 254 DPI over 20 x 10 mm gives 200 x 100 pixels.
    MainForm->ExecModal = [](QDialog& dialog) {
        if (dialog.objectName() != QLatin1String("ScanForm"))
            return int(QDialog::Rejected);
        QTimer::singleShot(0, &dialog, [&dialog] {
            for (auto [name, value] : { std::pair { "edResolution", QStringLiteral("254") },
                     std::pair { "edWidth", QStringLiteral("20") }, std::pair { "edHeight", QStringLiteral("10") } }) {
                QAbstractSpinBox* box = dialog.findChild<QAbstractSpinBox*>(QLatin1String(name));
                box->setFocus();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, value);
            }
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        });
        return dialog.exec();
    };
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbScan), Qt::LeftButton);
    setenv("SANE_CONFIG_DIR", previous.constData(), 1);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    // 20 mm at 254 DPI is 20 / 25.4 x 254 = 200 pixels, and 10 mm gives 100. The scan lies in the
    // work area at the design's top left corner.
    EXPECT_EQ(MainImageForm->WorkArea->Bounds, QRect(0, 0, 200, 100));
    EXPECT_TRUE(MainImageForm->Modified);
    EXPECT_NE(imagePixels(image), before);
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "EditItem"), frameItem(*MainForm, "EUndoItem")));
    // The bitmap is looked up again instead of using the reference taken before the scan, which
    // would no longer be valid if Undo put another bitmap in its place.
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), before);
}

} // namespace
