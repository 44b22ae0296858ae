// The print options of the library, separation and combo prints: the method
// shared with the print dialog's "status.ini" key, the copies' range, and
// the printer label that Setup rewrites.
#include "ColourControlsFixture.h"

#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/PrinterFile.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>

namespace {

// The helpers open the ini file anew on each call and hold nothing between calls, so a test sees
// what the form left in the file and not a cached value.
class CommonPrintFormTest : public ColourControlsTest {
protected:
    QString statusIni() const { return UserDezudezFile(QStringLiteral("status.ini")); }
    void storeMethod(int method)
    {
        platform::TIniFile status(statusIni());
        status.WriteInteger(QStringLiteral("Printer"), QStringLiteral("Method"), method);
        status.UpdateFile();
    }
    int storedMethod() const
    {
        // The default -1 marks a missing key, which can't be confused with the 0 or 1 that the
        // form writes.
        return platform::TIniFile(statusIni()).ReadInteger(QStringLiteral("Printer"), QStringLiteral("Method"), -1);
    }
};

TEST_F(CommonPrintFormTest, TheStoredMethodIsReadAsATruthValueAndWrittenBackAsZeroOrOne)
{
    // The value is written back on Cancel as well as on OK: a stored 2 is shown as 1 and ends as 1
    // in both of the last two cases. A missing key is shown as 0 and stored as 0.
    struct Case {
        int stored;  // -1: no key
        int shown;
        bool ok;
        int written;
    } cases[] = {
        { -1, 0, true, 0 },
        { 0, 0, false, 0 },
        { 1, 1, true, 1 },
        { 2, 1, true, 1 },  // the print dialog's third method
        { 2, 1, false, 1 },
    };
    for (const Case& c : cases) {
        // Without this the value written in the previous case would remain, and the -1 case would
        // not start without a key.
        QFile::remove(statusIni());
        if (c.stored >= 0)
            storeMethod(c.stored);
        // The form is built after the method is stored, so that it can pick up this case's value.
        TCommonPrintForm form(nullptr, QStringLiteral("Test"));
        form.show();
        EXPECT_EQ(form.cbMethod->currentIndex(), c.shown) << c.stored;
        EXPECT_EQ(form.cbMethod->itemText(1), QStringLiteral("Method - 2"));
        // A click on a disabled button does nothing, so Cancel is used when OK is disabled. The
        // expected value holds either way, because both buttons write it.
        QTest::mouseClick(c.ok && form.OKBtn->isEnabled() ? form.OKBtn : form.CancelBtn, Qt::LeftButton);
        EXPECT_EQ(storedMethod(), c.written) << c.stored;
    }
}

TEST_F(CommonPrintFormTest, CopiesStayFromOneToAHundred)
{
    TCommonPrintForm form(nullptr, QStringLiteral("Test"));
    form.show();
    struct Case {
        const char* typed;
        int copies;
    } cases[] = { { "7", 7 }, { "100", 100 }, { "250", 100 }, { "0", 1 } };
    // The spin box's text field is a child widget that covers the number, so the click has to be
    // sent to it and not to the spin box.
    QLineEdit* text = form.PageEdit->findChild<QLineEdit*>();
    for (const Case& c : cases) {
        // A click in the number selects it, so typing replaces it.
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
        // This runs whatever the click left in the event queue, so a deferred selection is in
        // place before the first key arrives.
        QCoreApplication::processEvents();
        QTest::keyClicks(form.PageEdit, QLatin1String(c.typed));
        // Tab leaves the field and so ends the entry. The limit has to apply to the whole number:
        // 250 must become 100, whereas refusing the third digit would leave 25.
        QTest::keyClick(form.PageEdit, Qt::Key_Tab);
        EXPECT_EQ(form.Copies(), c.copies) << c.typed;
        // Starting again from 1 keeps a case from passing on the previous result: 100 and 250 both
        // expect 100.
        form.PageEdit->setValue(1);
    }
    EXPECT_EQ(form.PageEdit->minimum(), 1);
    EXPECT_EQ(form.PageEdit->maximum(), 100);
}

TEST_F(CommonPrintFormTest, SetupRewritesThePrinterLabelConfirmedOrNot)
{
    if (Printer().outputFormat() != QPrinter::PdfFormat)
        GTEST_SKIP() << "this machine has a printer: the set-up changes a system printer";
    const QString before = scratch.file(QStringLiteral("before.pdf"));
    // The file is set before the form is built, because the label is checked before any set-up has
    // run.
    SetTaskPdfFile(QStringLiteral("Test"), before);
    TCommonPrintForm form(nullptr, QStringLiteral("Test"));
    form.show();
    EXPECT_EQ(form.lbPrinter->text(), QStringLiteral("Printer : ") + before);
    struct Case {
        const char* file;
        int answer;
    } cases[] = { { "chosen.pdf", QDialog::Accepted }, { "other.pdf", QDialog::Rejected } };
    for (const Case& c : cases) {
        const QString file = scratch.file(QLatin1String(c.file));
        int setups = 0;
        // This stands in for running the dialog modally, so the test doesn't block. It captures
        // this pass's locals by reference, so each pass installs its own before clicking.
        form.ExecModal = [&](QDialog& dialog) {
            auto* setup = qobject_cast<QPrintDialog*>(&dialog);
            // Any other dialog is turned down without being counted, so a count of 1 means that
            // exactly one print dialog was opened.
            if (!setup)
                return int(QDialog::Rejected);
            ++setups;
            // The name goes straight to the dialog's printer, as a user's choice would, before the
            // answer is returned. That is why the label is expected to change even for the
            // rejected case.
            setup->printer()->setOutputFileName(file);
            return c.answer;
        };
        QTest::mouseClick(form.btnSetup, Qt::LeftButton);
        EXPECT_EQ(setups, 1);
        EXPECT_EQ(form.lbPrinter->text(), QStringLiteral("Printer : ") + file) << c.file;
        EXPECT_EQ(form.PdfFileEdit->text(), file);
    }
    // The printer object outlives this test, so the scratch path is cleared and can't reach a
    // later one.
    Printer().setOutputFileName(QString());
}

} // namespace

// The dialog's controls alone make it narrower than its title needs beside
// a window manager's buttons ("Print ... tions" under openbox, whose title
// font is a bold sans of 8 points and whose buttons take 110 pixels).
TEST_F(CommonPrintFormTest, TheWindowIsWideEnoughForItsTitle)
{
    TCommonPrintForm form(nullptr, QStringLiteral("Test"));
    form.show();
    const int title = QFontMetrics(QFont(QStringLiteral("Sans"), 8, QFont::Bold)).horizontalAdvance(form.windowTitle());
    // An empty title would reduce the required width below to the 110 pixels for the buttons, and
    // the check would say nothing about the text.
    EXPECT_FALSE(form.windowTitle().isEmpty());
    EXPECT_GE(form.width(), title + 110) << form.windowTitle().toStdString();
}
