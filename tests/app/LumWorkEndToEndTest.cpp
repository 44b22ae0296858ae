// The order-sheet editor as a user reaches it in the running program: the
// View menu's LumWork item, typing into fields, the next-field key, signing,
// an arrow, a picture in an image field, saving, closing and opening again;
// and the frame's close question about a modified sheet.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/StringTable.h"
#include "imaging/SarvikBitmap.h"
#include "print/DocFile.h"
#include "print/LumWorkPrint_F.h"
#include "print/LumWork_F.h"
#include "print/PrinterHost.h"
#include "print/TPrint_F.h"
#include "support/PdfPages.h"
#include "print/VQDocArrow.h"
#include "print/VQDocNumber.h"
#include "print/VQDocEdit.h"
#include "print/VQDocFormula.h"
#include "print/VQDocImage.h"
#include "print/VQDocInput.h"
#include "print/VQDocSheet.h"
#include "print/VQDocSignature.h"
#include "print/VQDocument.h"

#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace lumora::test;

// The helpers act on the editor that LumWork points to at the moment, so openEditor has to run
// before view, onView, toolButton, scrollTo and elementOfKind. Dialogs open inside the click that
// asks for them, and that click returns when the dialog has closed. A test therefore installs its
// MainForm->ExecModal handler first and clicks afterwards. Element pointers belong to the sheet
// that is open; after closing the editor a test looks its elements up again.
class LumWorkEndToEndTest : public DesignFrameTest {
protected:
    // LumWork may already be null here, because several tests close the editor or the whole frame
    // themselves. Clearing Modified has to come before the base class's TearDown, which closes
    // what is left.
    void TearDown() override
    {
        // The frame closes without a question about the sheet.
        if (LumWork)
            LumWork->Modified = false;
        DesignFrameTest::TearDown();
    }

    // Returns void because the ASSERT macros leave a function with a bare return. It waits until
    // the window is exposed and then runs the pending events, so that the clicks that follow reach
    // a laid-out sheet.
    void openEditor()
    {
        ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLumWork")));
        ASSERT_NE(LumWork, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(LumWork));
        QCoreApplication::processEvents();
    }

    // File dialogs of the frame take this path; others are cancelled.
    void answerFilesWith(const QString& path)
    {
        // The path is captured by value because the handler outlives this call. It stays installed
        // until something else assigns ExecModal, so a test that goes from choosing a picture to
        // saving a sheet has to call this again with the new path.
        MainForm->ExecModal = [this, path](QDialog& dialog) {
            ++dialogsRun;
            return typeIntoFileDialog(dialog, path);
        };
    }

    // The Print button, its dialog answered by answer (then exec'd).
    void printBy(const std::function<void(TLumWorkPrintForm*)>& answer)
    {
        // Returns after the dialog has closed, since the click on the Print button runs the
        // dialog's own event loop. An answer may therefore capture a caller's local variables by
        // reference and the caller can read them on the next line.
        MainForm->ExecModal = [answer](QDialog& dialog) {
            auto* form = qobject_cast<TLumWorkPrintForm*>(&dialog);
            // A dialog of another type is rejected instead of being run, so an unexpected one
            // cannot leave the test waiting. The cast to int gives both returns of the lambda the
            // same type.
            if (!form)
                return int(QDialog::Rejected);
            // The timer is queued before exec and fires inside the dialog's event loop, when the
            // form is on screen. Calling answer directly would click a form that is not shown yet,
            // and calling it after exec would be too late. With form as context, the call is
            // dropped if the form goes away first.
            QTimer::singleShot(0, form, [form, answer] { answer(form); });
            return dialog.exec();
        };
        toolButton(LumWork->rbPrint);
    }
    static void typePdf(TLumWorkPrintForm* form, const QString& pdf)
    {
        // Ctrl+A selects the path the dialog proposes, so the typed name replaces it instead of
        // being inserted into it.
        QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
        QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->PdfFileEdit, pdf);
    }
    // An empty string means that the test can go on. The reason is handed back as text because
    // GTEST_SKIP returns from the function it stands in, so it has to be used in the test body
    // itself.
    static std::string whyPdfCannotBeRead()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty() || !PrinterIsFile())
            return "this machine has a printer: the sheet would go to it, not to a file";
        if (!haveGhostscript())
            return "ghostscript (gs) is not installed: the printed page cannot be read back";
        return {};
    }

    // The reference belongs to the editor that is open now. The tests call view() afresh instead
    // of keeping the reference, since closing the editor ends its use.
    static VQDocument& view() { return *LumWork->Report; }
    // A point of the sheet on the view, as it scrolled.
    static QPoint onView(TDocPoint p)
    {
        // The result holds for the present scroll position only. A point has to be converted again
        // after scrollTo, which is why the tests keep sheet points and call onView at each click.
        const TDocPoint s = view().ChangePoint(p);
        return { s.x, s.y };
    }
    static void toolButton(QAction* action)
    {
        // The toolbar makes its own widget for an action, and the click goes to that widget
        // instead of triggering the action. A disabled button therefore ignores the click, as it
        // does for a user.
        QWidget* button = LumWork->ToolBar1->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void scrollTo(int key)
    {
        // The key goes to the scroll bar and not to the view, so it scrolls the sheet whatever
        // field is being edited. The events run afterwards let the view take up the new position
        // before onView is used again.
        LumWork->ScrollBarV->setFocus();
        QTest::keyClick(LumWork->ScrollBarV, Qt::Key(key));
        QCoreApplication::processEvents();
    }
    // Finds an element by its kind, passing over the first skip matches in sheet order, and gives
    // null when there are too few. The result is owned by the sheet, so it must not be used after
    // the sheet is closed or replaced.
    static VQDocElement* elementOfKind(uint8_t kind, int skip = 0)
    {
        // The decrement runs only for an element of the right kind, because && stops before it
        // otherwise. With skip 1 the first match compares 1 with 0 and leaves 0 behind, and the
        // second match compares equal and is returned.
        for (const auto& e : LumWork->Sheet()->Elements)
            if (e->Kind == kind && skip-- == 0)
                return e.get();
        return nullptr;
    }
    // With dx 0 this is the centre of the element; otherwise it is dx units in from the right edge
    // at half height. For a Rect from 100 to 300 across, dx 20 gives x = 280 and dx 0 gives x =
    // 200.
    static TDocPoint inside(const VQDocElement& e, int dx = 0)
    {
        const TDocRect r = e.Rect;
        return { (dx ? r.Right - dx : (r.Left + r.Right) / 2), (r.Top + r.Bottom) / 2 };
    }
};

TEST_F(LumWorkEndToEndTest, FillSignAnnotateSaveAndOpenTheOrderSheetAgain)
{
    // The whole path runs in one test on purpose of order: what is typed, drawn and signed in the
    // first editor is compared with what a second editor reads from the file. A failing ASSERT
    // ends it early, since the later steps build on the earlier ones.
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    auto* customer = static_cast<VQDocInput*>(elementOfKind(dkInput, 0));
    ASSERT_NE(customer, nullptr);

    // Two fields typed, the second reached by F1.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customer, 20)));
    // The keys below are sent straight to Memo, so this check is what ties them to the click: the
    // click on the field must have brought the edit box up.
    ASSERT_TRUE(LumWork->Memo->isVisible());
    QTest::keyClicks(LumWork->Memo, "Lumora Mills");
    QTest::keyClick(LumWork->Memo, Qt::Key_F1);
    QTest::keyClicks(LumWork->Memo, "Paisley 7");
    QTest::mouseClick(LumWork->sbOK, Qt::LeftButton);
    // Both texts are read after F1 and OK, so this covers the two ways of leaving a field: F1 must
    // have stored the first text before moving on, and the OK button the second.
    auto* design = static_cast<VQDocInput*>(elementOfKind(dkInput, 1));
    EXPECT_EQ(static_cast<VQDocEdit&>(*customer->Value).GetText(), QByteArray("Lumora Mills"));
    EXPECT_EQ(static_cast<VQDocEdit&>(*design->Value).GetText(), QByteArray("Paisley 7"));

    // An arrow with a caption, by the Add Arrow button and two clicks.
    QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Mode is 2 while arrows are being placed and returns to 0 with the second click on the same
    // button. Without that second click, the later clicks on the sheet would be taken as arrow
    // points.
    ASSERT_EQ(LumWork->Mode, 2);
    // The caption is typed while the arrow mode is on and before the two points are clicked. The
    // first click then sets the start and the second one completes the arrow.
    QTest::keyClicks(LumWork->Memo, "Check colour");
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView({ 700, 200 }));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView({ 900, 300 }));
    ASSERT_EQ(LumWork->CountArrows(), 1);
    QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(LumWork->Mode, 0);

    // A picture into the image field by a double click.
    auto* image = static_cast<VQDocImage*>(elementOfKind(dkImage));
    ASSERT_NE(image, nullptr);
    const QString picturePath = scratch.file("swatch.bmp");
    // The size of 200 by 100 and the single colour are both used at the end: the width shows that
    // the picture came back from the file, and the colour lets its pixels be counted on the
    // grabbed view.
    QImage swatch(200, 100, QImage::Format_RGB32);
    swatch.fill(qRgb(20, 160, 40));
    ASSERT_TRUE(swatch.save(picturePath));
    // This has to stand before the double click, because the file dialog opens and is answered
    // while mouseDClick is still running.
    answerFilesWith(picturePath);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*image)));
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*image)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(image->Picture && HasPixels(*image->Picture)) << Messages.join('\n').toStdString();

    // Signing at the bottom of the page: the view scrolls there first.
    scrollTo(Qt::Key_End);
    auto* signature = static_cast<VQDocSignature*>(elementOfKind(dkSignature));
    ASSERT_NE(signature, nullptr);
    // The pad's rectangle in sheet units. It can be copied once, since scrolling changes what
    // onView returns and not the element itself.
    const TDocRect s = signature->Rect;
    // Mouse events outside the visible part of the view would miss the pad, so its lower edge has
    // to lie between the top and the bottom of the view before the stroke begins.
    ASSERT_GT(onView({ s.Left, s.Bottom }).y(), 0);
    ASSERT_LT(onView({ s.Left, s.Bottom }).y(), view().height());
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, onView({ s.Left + 20, s.Top + 20 }));
    // The stroke is a zigzag of ten moves. For i = 1 the point is 50 right and 50 down from the
    // pad's corner, for i = 2 it is 80 and 20, and for i = 10 it is 320 and 20, which is where the
    // button is released.
    for (int i = 1; i <= 10; ++i) {
        const QPoint at = onView({ s.Left + 20 + 30 * i, s.Top + 20 + (i % 2) * 30 });
        // The move event is built by hand so that it reports the left button as held.
        // QTest::mouseMove takes no button, and the stroke needs moves that count as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view().mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(&view(), &move);
    }
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, onView({ s.Left + 320, s.Top + 20 }));
    QTest::mouseMove(&view(), onView({ s.Left + 330, s.Top + 30 }));
    ASSERT_TRUE(signature->Picture);
    // Counts the black pixels of the signature; the mask drops the top byte so that only the
    // colour is compared. More than 200 of them means that the line between the points was drawn
    // and not just the points.
    int inked = 0;
    for (int y = 0; y < signature->Picture->Height; ++y)
        for (int x = 0; x < signature->Picture->Width; ++x)
            inked += (signature->Picture->GetPixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(inked, 200);
    scrollTo(Qt::Key_Home);

    // Saved, closed and opened again.
    const QString sheetPath = scratch.file("order.fst");
    // The handler installed for the picture is still active and would type the picture's path, so
    // it is replaced before Save is clicked.
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbSave);
    ASSERT_TRUE(QFile::exists(sheetPath)) << Messages.join('\n').toStdString();
    EXPECT_FALSE(LumWork->Modified);
    // Closing the window only schedules its deletion. Sending the DeferredDelete events carries it
    // out at once, and LumWork must then be null. From here on customer, design, image and
    // signature point to elements that are gone, so the checks below look them up anew.
    LumWork->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(LumWork, nullptr);

    openEditor();
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbOpen);
    ASSERT_NE(LumWork->Sheet(), nullptr);
    EXPECT_EQ(static_cast<VQDocEdit&>(*static_cast<VQDocInput*>(elementOfKind(dkInput, 0))->Value).GetText(),
        QByteArray("Lumora Mills"));
    EXPECT_EQ(static_cast<VQDocEdit&>(*static_cast<VQDocInput*>(elementOfKind(dkInput, 1))->Value).GetText(),
        QByteArray("Paisley 7"));
    auto* arrow = static_cast<VQDocArrow*>(elementOfKind(dkArrow));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetText(), QByteArray("Check colour"));
    // The start was clicked at 700, 200 but is expected at 696, 200. The point went through view
    // coordinates and back, so compare against the stored value and not against the number given
    // to onView.
    EXPECT_EQ(arrow->First, (TDocPoint { 696, 200 }));
    auto* reread = static_cast<VQDocSignature*>(elementOfKind(dkSignature));
    ASSERT_TRUE(reread->Picture);
    auto* picture = static_cast<VQDocImage*>(elementOfKind(dkImage));
    ASSERT_TRUE(picture->Picture);
    // This is the width of the picture file, 200 pixels, and not the size of the field it is shown
    // in.
    EXPECT_EQ(picture->Picture->Width, 200);

    // The view shows the filled-in page, with the picture in its field once
    // the field is scrolled into sight.
    const TDocPoint middle = inside(*picture);
    // Pages down until the centre of the field is at least 60 pixels above the lower edge of the
    // view. In a view 600 high the loop goes on while y is above 540. The limit of ten turns ends
    // the loop if the view cannot scroll further, and the ASSERT after it then reports the
    // failure.
    for (int i = 0; i < 10 && onView(middle).y() > view().height() - 60; ++i)
        scrollTo(Qt::Key_PageDown);
    ASSERT_LT(onView(middle).y(), view().height()) << view().height();
    // grab paints the view into an image, so what is counted is what the user would see. The fixed
    // format makes the pixel values comparable.
    const QImage shown = view().grab().toImage().convertToFormat(QImage::Format_RGB32);
    int green = 0;
    // 0x14A028 is the swatch's colour, red 20, green 160 and blue 40 written as hex bytes. A
    // picture of one colour keeps that colour when it is scaled, so exact matches can be counted.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            green += (shown.pixel(x, y) & 0xFFFFFF) == 0x14A028;
    EXPECT_GT(green, 1000);
    EXPECT_FALSE(LumWork->Sheet()->PageImage.isNull());
}

TEST_F(LumWorkEndToEndTest, TheFrameAsksAboutAModifiedSheetAndStaysWhenItWasNotSaved)
{
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*elementOfKind(dkInput), 20)));
    QTest::keyClicks(LumWork->Memo, "L");
    // Typing alone marks the sheet as modified; the OK button of the field has not been clicked.
    ASSERT_TRUE(LumWork->Modified);

    // Yes, then the save dialog cancelled: nothing closes.
    QStringList asked;
    SetMessageDialogHandler([&asked](const TMessageRequest& request) {
        asked << request.Text;
        return mrYes;
    });
    // Puts the handler that cancels dialogs in place, so answering Yes leads to a save dialog that
    // ends without a file. The sheet is then still unsaved, and closing has to stop.
    answerDialogs(*MainForm);
    MainForm->close();
    QCoreApplication::processEvents();
    // MainForm and LumWork are checked for null before their members are read, because a close
    // that went through could have destroyed both.
    ASSERT_NE(MainForm, nullptr);
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_NE(LumWork, nullptr);
    EXPECT_TRUE(LumWork->Modified);
    // One question is expected, about the sheet. The text ends in Noname.fst because this sheet
    // has not been saved under a name, and the word "design" must be absent so that the user can
    // tell which of the two is meant.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith(QLatin1String(" Noname.fst"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QLatin1String("order sheet"))) << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains(QLatin1String("design"))) << asked[0].toStdString();

    // No: the frame closes and the sheet goes with it.
    SetMessageDialogHandler([](const TMessageRequest&) { return mrNo; });
    closeFrame(MainForm);
    // A closed window may already be destroyed or just hidden, and either counts as closed. The
    // null test comes first so that a destroyed window is not read.
    EXPECT_TRUE(!MainForm || !MainForm->isVisible());
    EXPECT_TRUE(!LumWork || !LumWork->isVisible());
}

TEST_F(LumWorkEndToEndTest, ThePrintButtonPrintsTheSheetIntoTheChosenPdf)
{
    // Printing goes into a file only when the machine has no printer and PrinterIsFile agrees.
    // Otherwise the test is skipped, which avoids sending paper to a real printer.
    if (!QPrinterInfo::availablePrinters().isEmpty() || !PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer: the sheet would go to it, not to a file";
    if (!haveGhostscript())
        GTEST_SKIP() << "ghostscript (gs) is not installed: the printed page cannot be read back";
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    const QString pdf = scratch.file(QStringLiteral("sheet.pdf"));
    int asked = 0;
    // Besides answering the dialog this counts how often it came up, so that a second dialog from
    // one click on Print would be noticed.
    MainForm->ExecModal = [&](QDialog& dialog) {
        auto* form = qobject_cast<TLumWorkPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        ++asked;
        QTimer::singleShot(0, form, [form, pdf] {
            QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
            QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(form->PdfFileEdit, pdf);
            // The click aims at the round mark, 6 pixels from the left edge at half height. A
            // radio button can be wider than its mark and text, and a click in the middle of such
            // a one may not select it.
            QTest::mouseClick(form->Languages[1], Qt::LeftButton, Qt::NoModifier, QPoint(6, form->Languages[1]->height() / 2));
            QTest::mouseClick(form->btOk, Qt::LeftButton);
        });
        return dialog.exec();
    };
    toolButton(LumWork->rbPrint);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QFile::exists(pdf)) << Messages.join('\n').toStdString();
    // The PDF is turned back into images, so the test judges the printed page itself and not
    // merely that a file was written.
    const std::vector<QImage> pages = renderPdfPages(pdf, scratch.file(QStringLiteral("sheet.pages")), 30);
    ASSERT_GE(pages.size(), 1u);
    int inked = 0;
    // Pixels darker than grey 160 count as ink, so thin lines that come out grey at this small
    // rendering are counted as well as black ones.
    for (int y = 0; y < pages[0].height(); ++y)
        for (int x = 0; x < pages[0].width(); ++x)
            inked += qGray(pages[0].pixel(x, y)) < 160;
    EXPECT_GT(inked, 100) << "the sheet's frames and captions";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A fresh sheet's Total reads 0 while its fields are empty, not an error.
TEST_F(LumWorkEndToEndTest, AFreshSheetsTotalIsZeroNotAnError)
{
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    // Both pointers are set together in the loop: total is the formula, and field is the input
    // that holds it and has the position on the sheet.
    VQDocFormula* total = nullptr;
    VQDocElement* field = nullptr;
    // The formula is not an element of its own here but the Value of an input, so elementOfKind
    // would not find this one. An input may have no Value, which is tested before Kind is read.
    // There is no break, so the last match is kept.
    for (const auto& e : LumWork->Sheet()->Elements)
        if (auto* input = dynamic_cast<VQDocInput*>(e.get()); input && input->Value && input->Value->Kind == dkFormula) {
            total = static_cast<VQDocFormula*>(input->Value.get());
            field = input;
        }
    ASSERT_NE(total, nullptr);
    // An empty expression could also end up as 0, and then the result would say nothing about
    // evaluating the formula.
    ASSERT_FALSE(total->Expression.isEmpty());
    const TDocPoint middle = inside(*field);
    for (int i = 0; i < 10 && onView(middle).y() > view().height() - 60; ++i)
        scrollTo(Qt::Key_PageDown);
    ASSERT_LT(onView(middle).y(), view().height());
    // The field is scrolled into sight and painted before ValueText is read, so the value checked
    // is the one belonging to a field that has been shown.
    view().grab();
    // An error text is not a number and gives no value here, so the two outcomes stay apart: no
    // value is a failed formula, while a value other than 0 is a wrong result.
    const std::optional<double> value = ParseNumber(total->ValueText);
    ASSERT_TRUE(value.has_value()) << "Total shows #ERR: " << total->Expression.constData();
    EXPECT_EQ(*value, 0.0);
}

// The sheet's print dialog proposes neither the PDF another print job chose
// (printing would overwrite it) nor a language other than the program's; it
// proposes the PDF the sheet itself was printed into last.
TEST_F(LumWorkEndToEndTest, ThePrintDialogKeepsToTheSheetsOwnPdfAndTheProgramsLanguage)
{
    if (!QPrinterInfo::availablePrinters().isEmpty() || !PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer: no PDF file is proposed";
    startFrame();
    newSmallDesign(8);
    // The design printed into its own PDF through File > Printing.
    const QString designPdf = scratch.file(QStringLiteral("design.pdf"));
    // The edit and the button are found by object name. If one of them is missing the dialog is
    // rejected, which ends exec and lets the file check below fail instead of leaving the test
    // waiting.
    MainForm->ExecModal = [&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog, designPdf] {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("PdfFileEdit"));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"));
            if (!edit || !ok) {
                dialog.reject();
                return;
            }
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, designPdf);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem")));
    ASSERT_TRUE(QFile::exists(designPdf)) << Messages.join('\n').toStdString();
    // Kept to be compared at the very end: if printing the sheet went into the design's PDF, the
    // size would be expected to change.
    const qint64 designBytes = QFileInfo(designPdf).size();

    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    const QString sheetPdf = scratch.file(QStringLiteral("sheet.pdf"));
    QStringList proposed;
    QList<int> languages;
    // Opens the sheet's print dialog once and records what it proposes. With typeName false it is
    // then cancelled, and with true the sheet is printed into sheetPdf.
    const auto printSheet = [&](bool typeName) {
        MainForm->ExecModal = [&, typeName](QDialog& dialog) {
            auto* form = qobject_cast<TLumWorkPrintForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            // The proposal and the language are read before exec and before any typing, so they
            // are what the dialog brought along itself.
            proposed << form->PdfFileEdit->text();
            languages << form->Language();
            QTimer::singleShot(0, form, [form, typeName, sheetPdf] {
                if (!typeName) {
                    QTest::mouseClick(form->btCancel, Qt::LeftButton);
                    return;
                }
                QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
                QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(form->PdfFileEdit, sheetPdf);
                QTest::mouseClick(form->btOk, Qt::LeftButton);
            });
            return dialog.exec();
        };
        toolButton(LumWork->rbPrint);
    };
    // The first call looks at the proposal before the sheet has a PDF of its own, the second
    // prints into sheet.pdf, and the third must be offered that name. They fill proposed[0], [1]
    // and [2] in this order.
    printSheet(false);
    printSheet(true);
    printSheet(false);
    ASSERT_EQ(proposed.size(), 3);
    EXPECT_NE(proposed[0], designPdf) << "the design's PDF was proposed";
    EXPECT_EQ(proposed[2], sheetPdf);
    // One entry from each of the three dialogs, all at index 1. Printing in between must not have
    // changed the language proposed.
    EXPECT_EQ(languages, QList<int>({ 1, 1, 1 })) << "English, the program's language";
    EXPECT_TRUE(QFile::exists(sheetPdf)) << Messages.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(designPdf).size(), designBytes);
}

// Typing fills a field's first language only, while the print dialog proposes
// the program's language: the sheet prints what was typed in every language.
TEST_F(LumWorkEndToEndTest, ASavedSheetPrintsItsTypedFieldsWhateverLanguageIsChosen)
{
    if (const std::string why = whyPdfCannotBeRead(); !why.empty())
        GTEST_SKIP() << why;
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    // The page printed in the language proposed (-1) or chosen, as rendered.
    const auto printed = [this](const char* name, int language) {
        const QString pdf = scratch.file(QLatin1String(name) + QStringLiteral(".pdf"));
        printBy([language, pdf](TLumWorkPrintForm* form) {
            typePdf(form, pdf);
            // A negative language leaves the choice as the dialog made it. A value from 0 up is an
            // index into the form's Languages, whose radio button is clicked on its mark.
            if (language >= 0) {
                QRadioButton* item = form->Languages[language];
                QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(6, item->height() / 2));
            }
            QTest::mouseClick(form->btOk, Qt::LeftButton);
        });
        const std::vector<QImage> pages = renderPdfPages(pdf, scratch.file(QLatin1String(name)), 40);
        // EXPECT is used because the lambda returns an image and ASSERT needs a void function.
        // When there is no page, a null image is returned, and the caller checks for that before
        // comparing.
        EXPECT_EQ(pages.size(), 1u) << name << ": " << Messages.join('\n').toStdString();
        return pages.empty() ? QImage() : pages[0].convertToFormat(QImage::Format_RGB32);
    };
    // The sheet is printed once before anything is typed. This page is the baseline against which
    // the typed text is found, so it has to be made first.
    const QImage blank = printed("blank", -1);

    auto* customer = static_cast<VQDocInput*>(elementOfKind(dkInput, 0));
    ASSERT_NE(customer, nullptr);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customer, 20)));
    QTest::keyClicks(LumWork->Memo, "Atelier Nord");
    QTest::keyClick(LumWork->Memo, Qt::Key_F1);
    QTest::keyClicks(LumWork->Memo, "g8 floral");
    QTest::mouseClick(LumWork->sbOK, Qt::LeftButton);
    const QString sheetPath = scratch.file("order.fst");
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbSave);
    ASSERT_TRUE(QFile::exists(sheetPath)) << Messages.join('\n').toStdString();
    // The sheet is closed and read back before it is printed again, so the text on the page comes
    // from the file and not from what the first editor still held.
    LumWork->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openEditor();
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbOpen);
    ASSERT_NE(LumWork->Sheet(), nullptr);

    const QImage korean = printed("korean", 0);
    ASSERT_FALSE(korean.isNull());
    // The loop below reads both images at the same coordinates, which is valid only when they have
    // the same size.
    ASSERT_EQ(korean.size(), blank.size());
    // Counts the pixels that differ from the blank page. Without this step the two comparisons
    // below could pass with three pages that were equal because none of them showed the text.
    int typed = 0;
    for (int y = 0; y < korean.height(); ++y)
        for (int x = 0; x < korean.width(); ++x)
            typed += korean.pixel(x, y) != blank.pixel(x, y);
    ASSERT_GT(typed, 20) << "the first language prints the typed fields";
    // Comparing two QImages compares their pixels, so these lines demand the same page for the
    // proposed language and for index 4 as for index 0.
    EXPECT_TRUE(printed("proposed", -1) == korean) << "the language the dialog proposes";
    EXPECT_TRUE(printed("japanese", 4) == korean);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The dialog proposes the sheet's last PDF: OK over a file that is there asks
// first, and Cancel keeps both the file and the dialog.
TEST_F(LumWorkEndToEndTest, PrintingOverAnExistingPdfAsksFirst)
{
    if (const std::string why = whyPdfCannotBeRead(); !why.empty())
        GTEST_SKIP() << why;
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    const QString pdf = scratch.file(QStringLiteral("sheet.pdf"));
    printBy([&pdf](TLumWorkPrintForm* form) {
        typePdf(form, pdf);
        QTest::mouseClick(form->btOk, Qt::LeftButton);
    });
    ASSERT_TRUE(QFile::exists(pdf));
    // The PDF did not exist before the first print, so no question may appear. This separates the
    // case of a new file from the two rounds below.
    ASSERT_TRUE(Messages.isEmpty()) << "a new file needs no question: " << Messages.join('\n').toStdString();
    // The file now holds work the user would lose.
    const QByteArray earlier("an earlier print of another design");
    {
        // The inner block closes the file before the next print, so the replacement bytes are on
        // disk by then.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(earlier);
    }
    // Reads the file afresh at each call. A file that cannot be opened gives an empty array, which
    // fails both comparisons below instead of passing one of them.
    const auto bytes = [&pdf] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Cancel comes first because it leaves the earlier bytes in place for the second round, in
    // which OK replaces them. In the other order the Cancel round would no longer find those
    // bytes.
    const struct {
        const char* name;
        int answer;
    } cases[] = { { "Cancel keeps the file and the dialog", mrCancel }, { "OK replaces the file", mrOk } };
    for (const auto& c : cases) {
        Messages.clear();
        // The answer is copied into the handler, while the text of the question goes into
        // Messages. An exact comparison with one entry then covers both the wording and the number
        // of questions.
        SetMessageDialogHandler([this, answer = c.answer](const TMessageRequest& request) {
            Messages << request.Text;
            return answer;
        });
        QString proposed;
        bool openAfterOk = false;
        printBy([&](TLumWorkPrintForm* form) {
            proposed = form->PdfFileEdit->text();
            // The question about the file is put and answered inside this click. Whether the form
            // is still visible on the next line therefore shows what the answer did to it.
            QTest::mouseClick(form->btOk, Qt::LeftButton);
            openAfterOk = form->isVisible();
            // After a refused overwrite the dialog is still running and has to be cancelled here,
            // or exec and with it printBy would not return.
            if (openAfterOk)
                QTest::mouseClick(form->btCancel, Qt::LeftButton);
        });
        EXPECT_EQ(proposed, pdf) << c.name;
        EXPECT_EQ(Messages, QStringList { MessageStrings.GetString(87) }) << c.name;
        EXPECT_EQ(openAfterOk, c.answer == mrCancel) << c.name;
        // On Cancel the file must still hold the earlier bytes exactly. On OK it must begin with
        // %PDF, the mark at the start of a PDF file; the failure message shows the first 40 bytes
        // found instead.
        if (c.answer == mrCancel)
            EXPECT_EQ(bytes(), earlier) << c.name;
        else
            EXPECT_TRUE(bytes().startsWith("%PDF")) << c.name << ": " << bytes().left(40).toStdString();
    }
}


// A picture field takes pictures up to the side the sheet's reader takes,
// and that sheet opens again; a longer one is refused when it is chosen, so
// the sheet it would have gone into still opens.
TEST_F(LumWorkEndToEndTest, APictureLongerThanTheReaderTakesIsRefusedWhenChosen)
{
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    // The centre is taken in sheet units once and converted at each click. The loop below brings
    // the field into sight first, since both pictures are chosen by double-clicking it.
    auto* image = static_cast<VQDocImage*>(elementOfKind(dkImage));
    ASSERT_NE(image, nullptr);
    const TDocPoint middle = inside(*image);
    for (int i = 0; i < 10 && onView(middle).y() > view().height() - 60; ++i)
        scrollTo(Qt::Key_PageDown);
    // Makes a strip of the given width and 2 pixels high, and chooses it through the file dialog.
    // The width is part of the file name, so the two strips do not overwrite each other. Messages
    // is cleared before the click, so it holds just the messages from this choice.
    const auto choosePicture = [&](int width, const QColor& colour) {
        const QString path = scratch.file(QStringLiteral("strip%1.png").arg(width));
        QImage strip(width, 2, QImage::Format_RGB32);
        strip.fill(colour);
        EXPECT_TRUE(strip.save(path));
        Messages.clear();
        answerFilesWith(path);
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
        QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
        QCoreApplication::processEvents();
    };

    // One pixel over the limit comes first, while the field has no strip in it yet. The second
    // call uses the limit itself, so the two together pin down the exact border.
    choosePicture(FstMaxPictureSide + 1, QColor(200, 30, 30));
    // Two messages are expected in this order: the reason for the refusal, then the general one
    // from the image field. The second is compared with the program's text exactly as it is
    // spelled.
    ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(GetMessageText(FstPictureSizeRefused))) << Messages[0].toStdString();
    EXPECT_EQ(Messages[1], QStringLiteral("Cannot make a image"));
    // A field without a picture passes as well as one with a picture within the limit; what must
    // not be there is the refused strip.
    EXPECT_FALSE(image->Picture && image->Picture->Width > FstMaxPictureSide);

    choosePicture(FstMaxPictureSide, QColor(20, 160, 40));
    ASSERT_TRUE(image->Picture && HasPixels(*image->Picture)) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const QString sheetPath = scratch.file("long.fst");
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbSave);
    ASSERT_TRUE(QFile::exists(sheetPath)) << Messages.join('\n').toStdString();
    LumWork->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(LumWork, nullptr);

    openEditor();
    // Cleared after the editor has opened and before the file is read, so the empty list checked
    // below speaks about reading this sheet alone.
    Messages.clear();
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbOpen);
    ASSERT_NE(LumWork->Sheet(), nullptr);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    auto* reread = static_cast<VQDocImage*>(elementOfKind(dkImage));
    ASSERT_TRUE(reread && reread->Picture);
    EXPECT_EQ(reread->Picture->Width, FstMaxPictureSide);
    EXPECT_TRUE(HasPixels(*reread->Picture));
}

// A signature pad whose inside is wider than a picture the sheet's file
// holds (a sheet can place one so) refuses the pen with a message when it is
// clicked; a pad at the limit takes the signature, and the saved sheet opens
// again with it.
TEST_F(LumWorkEndToEndTest, ASignaturePadWiderThanTheFileHoldsRefusesThePenAndOneAtTheLimitComesBack)
{
    const QString sheetPath = scratch.file("pads.fst");
    {
        // The sheet is built in code and saved, and the block ends its life before the program
        // opens the file. The frame thus gets the pads by its normal way of reading.
        VQDocSheet sheet;
        sheet.Name = "Pads";
        sheet.Resolution = 160;
        // This pad runs from 10 to 10 + FstMaxPictureSide and is exactly as wide as the limit; the
        // next one is a single unit wider.
        sheet.Append(std::make_unique<VQDocSignature>(TDocRect { 10, 100, 10 + FstMaxPictureSide, 160 }));
        sheet.Append(std::make_unique<VQDocSignature>(TDocRect { 10, 200, 10 + FstMaxPictureSide + 1, 260 }));
        ASSERT_TRUE(sheet.SaveToFile(sheetPath));
    }
    startFrame();
    openEditor();
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbOpen);
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    // The elements come back in the order in which they were appended, so skip 0 gives the pad at
    // the limit and skip 1 the one past it.
    ASSERT_EQ(LumWork->Sheet()->Elements.size(), 2u);
    auto* atLimit = static_cast<VQDocSignature*>(elementOfKind(dkSignature, 0));
    auto* past = static_cast<VQDocSignature*>(elementOfKind(dkSignature, 1));
    ASSERT_TRUE(atLimit && past);
    // A short signature of press and release without moves in between. Both points lie near the
    // pad's left end, because a pad this wide need not fit into the view.
    const auto sign = [&](const VQDocSignature& pad) {
        const TDocRect r = pad.Rect;
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, onView({ r.Left + 20, r.Top + 20 }));
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, onView({ r.Left + 200, r.Top + 30 }));
        QCoreApplication::processEvents();
    };

    Messages.clear();
    // The refused pad is tried first. It has to produce one message and stay without a picture,
    // which shows that the refusal happens at the click and not later when the sheet is saved.
    sign(*past);
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages[0], GetMessageText(FstPictureSizeRefused));
    EXPECT_FALSE(past->Picture);

    Messages.clear();
    sign(*atLimit);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(atLimit->Picture);
    // The picture made for a signature is as wide as the pad, which is why the width of the pad
    // decides whether the file can hold it.
    EXPECT_EQ(atLimit->Picture->Width, FstMaxPictureSide);

    // Saved over the file it came from: the file dialog's own question
    // about replacing it is answered Yes.
    answerFilesWith(sheetPath);
    QTimer replace;
    // The click on Save does not return while the question is open, so the answer has to come from
    // a timer that fires inside that nested event loop. Every 50 ms it looks for a visible message
    // box with a Yes button and clicks it; when there is none it does nothing.
    QObject::connect(&replace, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
    });
    replace.start(50);
    toolButton(LumWork->tbSave);
    // Stopped as soon as the save is over, so that it cannot answer Yes in a message box that
    // comes up later.
    replace.stop();
    EXPECT_FALSE(LumWork->Modified);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    LumWork->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(LumWork, nullptr);
    openEditor();
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbOpen);
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    auto* reread = static_cast<VQDocSignature*>(elementOfKind(dkSignature, 0));
    ASSERT_TRUE(reread && reread->Picture);
    EXPECT_EQ(reread->Picture->Width, FstMaxPictureSide);
    // The pad that refused the pen must come back empty, next to the one that returns with its
    // signature.
    EXPECT_FALSE(static_cast<VQDocSignature*>(elementOfKind(dkSignature, 1))->Picture);
}

// A field keeps to what the sheet's reader takes: a paste that would make
// its text longer is taken back with a message, a text at the limit is
// saved and the sheet opens again with it; a picture that cannot be read
// leaves the picture the field held.
TEST_F(LumWorkEndToEndTest, AFieldKeepsItsTextWithinWhatTheReaderTakesAndItsPictureWhenAnotherFails)
{
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    auto* customer = static_cast<VQDocInput*>(elementOfKind(dkInput, 0));
    ASSERT_NE(customer, nullptr);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customer, 20)));
    ASSERT_TRUE(LumWork->Memo->isVisible());
    // These five characters are the text the field holds before each paste, and they are the 5 in
    // the lengths below.
    QTest::keyClicks(LumWork->Memo, "Mills");
    // Lines of one-byte characters, bytes long in all.
    const auto lines = [](qsizetype bytes) {
        QString text;
        text.reserve(bytes);
        while (text.size() < bytes)
            text += text.size() % 64 == 63 ? u'\n' : u'w';
        return text;
    };
    const auto paste = [](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(LumWork->Memo, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    // A reference to the field's stored value, not a copy, so each GetText below shows its state
    // at that moment. It is read before the OK button is clicked, which shows that the value
    // follows the edit box while the user types.
    const auto& value = static_cast<const VQDocEdit&>(*customer->Value);
    Messages.clear();
    // With the 5 bytes already there this makes FstMaxString + 1, one too many. The paste has to
    // be taken back as a whole: the text is "Mills" again and not cut off at the limit.
    paste(lines(FstMaxString - 5 + 1));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(GetMessageText(FstTextLengthRefused))) << Messages[0].toStdString();
    EXPECT_EQ(LumWork->Memo->toPlainText(), QStringLiteral("Mills"));
    EXPECT_EQ(LumWork->Memo->textCursor().position(), 5) << "the caret stays where the paste began";
    EXPECT_EQ(value.GetText(), QByteArray("Mills"));

    Messages.clear();
    // 5 + (FstMaxString - 5) is exactly FstMaxString, the longest text that is accepted, so no
    // message may appear.
    paste(lines(FstMaxString - 5));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(value.GetText().size(), FstMaxString);
    // Leaves the edit box before the image field is used, so the clicks below find no field being
    // typed into.
    QTest::mouseClick(LumWork->sbOK, Qt::LeftButton);

    // A picture in the image field, then one that cannot be read.
    auto* image = static_cast<VQDocImage*>(elementOfKind(dkImage));
    ASSERT_NE(image, nullptr);
    const TDocPoint middle = inside(*image);
    for (int i = 0; i < 10 && onView(middle).y() > view().height() - 60; ++i)
        scrollTo(Qt::Key_PageDown);
    const auto choosePicture = [&](const QString& path) {
        answerFilesWith(path);
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
        QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
        QCoreApplication::processEvents();
    };
    const QString swatchPath = scratch.file("swatch.bmp");
    QImage swatch(20, 10, QImage::Format_RGB32);
    swatch.fill(qRgb(20, 160, 40));
    ASSERT_TRUE(swatch.save(swatchPath));
    choosePicture(swatchPath);
    ASSERT_TRUE(image->Picture && HasPixels(*image->Picture)) << Messages.join('\n').toStdString();
    // The file begins with the PNG signature but has no image data after it. It looks like a
    // picture from its first bytes, and the failure comes when it is decoded.
    const QString broken = scratch.file("broken.png");
    writeFile(broken, "\x89PNG\r\n\x1a\n but no picture follows");
    Messages.clear();
    choosePicture(broken);
    // As with a refused picture there are two messages, the reason and then the general one. Only
    // the second has a fixed wording here.
    ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages[1], QStringLiteral("Cannot make a image"));
    ASSERT_TRUE(image->Picture && HasPixels(*image->Picture)) << "the field keeps its picture";
    EXPECT_EQ(image->Picture->Width, 20);
    // GetPixel gives the colour with blue in the high byte. The swatch's red 20, green 160 and
    // blue 40 are hex 14, A0 and 28, so the expected value is 0x28A014 and not 0x14A028.
    EXPECT_EQ(image->Picture->GetPixel(3, 3) & 0xFFFFFF, 0x28A014u);

    const QString sheetPath = scratch.file("limits.fst");
    answerFilesWith(sheetPath);
    Messages.clear();
    toolButton(LumWork->tbSave);
    ASSERT_TRUE(QFile::exists(sheetPath)) << Messages.join('\n').toStdString();
    LumWork->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(LumWork, nullptr);

    openEditor();
    answerFilesWith(sheetPath);
    toolButton(LumWork->tbOpen);
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QByteArray reread = static_cast<VQDocEdit&>(*static_cast<VQDocInput*>(elementOfKind(dkInput, 0))->Value).GetText();
    EXPECT_EQ(reread.size(), FstMaxString);
    // The typed text is followed directly by the first letter of the paste, which shows that the
    // accepted paste was added at the caret and that the beginning survived saving.
    EXPECT_TRUE(reread.startsWith("Millsw"));
    auto* picture = static_cast<VQDocImage*>(elementOfKind(dkImage));
    ASSERT_TRUE(picture && picture->Picture);
    EXPECT_EQ(picture->Picture->Width, 20);
}

// Set Font on a plain field, with only the size changed in the font dialog:
// the field keeps its upright, regular face.
TEST_F(LumWorkEndToEndTest, ChangingOnlyTheSizeInSetFontKeepsTheFieldUpright)
{
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    auto* customer = static_cast<VQDocInput*>(elementOfKind(dkInput, 0));
    ASSERT_NE(customer, nullptr);
    auto& value = static_cast<VQDocEdit&>(*customer->Value);
    ASSERT_TRUE(value.GetFont());
    // A copy, because Set Font changes the font of the field that value refers to.
    const TDocFont before = *value.GetFont();
    // The test takes both low bits of Style being clear as the sign of an upright, regular face.
    // The same mask is used on the result, so other style bits do not matter here.
    ASSERT_EQ(before.Style & 3, 0) << "the field starts plain";

    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customer, 20)));
    // Set Font needs a field chosen by a click. A disabled button would swallow the click below
    // and the font would simply stay as it was, so this is checked first.
    ASSERT_TRUE(LumWork->tbFont->isEnabled());
    QString styleShown;
    MainForm->ExecModal = [&](QDialog& shown) {
        auto* dialog = qobject_cast<QFontDialog*>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, dialog, [dialog, &styleShown] {
            // The dialog's three edits: face, style and size.
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            // The edits are told apart by their content: the one that parses as a whole number is
            // the size, and a text that is not the current font family is taken as the style. The
            // style goes into the failure message and is not changed.
            QLineEdit* size = nullptr;
            for (QLineEdit* edit : edits) {
                bool number = false;
                edit->text().toInt(&number);
                if (number)
                    size = edit;
                else if (!edit->text().isEmpty() && edit->text() != dialog->currentFont().family())
                    styleShown = edit->text();
            }
            // Without a size edit there is nothing to type into. Rejecting the dialog ends its
            // event loop, and the size check after it then fails.
            if (!size) {
                dialog->reject();
                return;
            }
            QTest::mouseClick(size, Qt::LeftButton);
            QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(size, QStringLiteral("20"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        return dialog->exec();
    };
    toolButton(LumWork->tbFont);
    // GetFont is called again after the dialog rather than relying on an earlier pointer, and
    // before still holds the old values.
    const TDocFont after = *value.GetFont();
    EXPECT_EQ(after.Size, 20);
    EXPECT_EQ(after.Style & 3, 0) << "style shown: " << styleShown.toStdString();
    EXPECT_TRUE(LumWork->Modified);
}

// Set Font gives a field the colour chosen with the font dialog's colour
// button, together with the font, on OK; Cancel of the font dialog leaves
// font and colour as they were, whatever colour was chosen on the way.
TEST_F(LumWorkEndToEndTest, SetFontTakesTheColourChosenBesideTheFontOnOKAndNothingOnCancel)
{
    startFrame();
    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr) << Messages.join('\n').toStdString();
    auto* customer = static_cast<VQDocInput*>(elementOfKind(dkInput, 0));
    ASSERT_NE(customer, nullptr);
    auto& value = static_cast<VQDocEdit&>(*customer->Value);
    ASSERT_TRUE(value.GetFont());
    const TDocFont before = *value.GetFont();
    // If the field already had the colour that is chosen later, the test could not tell whether
    // Set Font applied it.
    ASSERT_NE(before.Color, 0x1E28C8u) << "the field starts in another colour";

    // One round of the test: the button that closes the font dialog, and whether the colour button
    // was seen. The flag starts as false, so a font dialog that never opened fails the check.
    // Cancel runs first, while the sheet is still unmodified.
    struct Case {
        QDialogButtonBox::StandardButton close;
        bool colourButtonShown = false;
    } cases[] = { { QDialogButtonBox::Cancel }, { QDialogButtonBox::Ok } };
    for (Case& c : cases) {
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customer, 20)));
        ASSERT_TRUE(LumWork->tbFont->isEnabled());
        // Two dialogs pass through this one handler. The font dialog arrives first, and the click
        // on its colour button brings in the colour dialog while the font dialog's exec is still
        // running.
        MainForm->ExecModal = [&c](QDialog& shown) {
            if (auto* picker = qobject_cast<QColorDialog*>(&shown)) {
                // The colour typed as #RRGGBB into the colour dialog, then its OK.
                QTimer::singleShot(0, picker, [picker] {
                    for (QLineEdit* edit : picker->findChildren<QLineEdit*>())
                        if (edit->text().startsWith(u'#')) {
                            // The edit for the colour is recognised by the # its text starts with.
                            // Tab makes it lose the focus, so that the typed value is taken over
                            // before OK is clicked.
                            QTest::mouseClick(edit, Qt::LeftButton);
                            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                            QTest::keyClicks(edit, QStringLiteral("#c8281e"));
                            QTest::keyClick(edit, Qt::Key_Tab);
                        }
                    QTest::mouseClick(
                        picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                });
                return picker->exec();
            }
            auto* dialog = qobject_cast<QFontDialog*>(&shown);
            if (!dialog)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, dialog, [dialog, &c] {
                // The click on the colour button returns after the colour dialog has been closed,
                // so the next click on OK or Cancel meets a font dialog that already knows the new
                // colour.
                auto* colour = dialog->findChild<QPushButton*>(QStringLiteral("FontColorButton"));
                c.colourButtonShown = colour && colour->isVisible();
                if (colour)
                    QTest::mouseClick(colour, Qt::LeftButton);
                QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(c.close), Qt::LeftButton);
            });
            return dialog->exec();
        };
        toolButton(LumWork->tbFont);
        // Replaces the handler again. The one set above refers to c, which belongs to this round
        // of the loop.
        answerDialogs(*MainForm);
        EXPECT_TRUE(c.colourButtonShown);
        if (c.close == QDialogButtonBox::Cancel) {
            EXPECT_TRUE(*value.GetFont() == before) << "Cancel changed the font";
            EXPECT_FALSE(LumWork->Modified);
        } else {
            // The colour was typed as #c8281e with red first. The sheet stores blue in the high
            // byte, so the bytes c8, 28 and 1e come back as 0x1E28C8.
            EXPECT_EQ(value.GetFont()->Color, 0x1E28C8u) << "the colour chosen, as the sheet stores it";
            EXPECT_EQ(value.GetFont()->Size, before.Size);
            EXPECT_TRUE(LumWork->Modified);
        }
    }
}

// Reading the sheet asks nothing when it closes: fields clicked and left,
// a field typed into and cancelled, pages turned, an arrow begun and given
// up, and the font, file, print and picture dialogs cancelled. Each real
// change (a field's text, font or picture, a signature, an arrow placed or
// moved) asks once.
TEST_F(LumWorkEndToEndTest, ClosingAsksAboutTheSheetOnlyAfterARealChange)
{
    startFrame();
    // The handler notes each question and answers No, so an editor with changes closes without
    // saving. The number of entries in asked is what the test is about.
    QStringList asked;
    SetMessageDialogHandler([&asked](const TMessageRequest& request) {
        asked << request.Text;
        return mrNo;
    });
    const auto closeEditor = [] {
        LumWork->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // A function and not a pointer, because the editor is opened many times below and each time
    // has a new sheet with new elements.
    const auto customerField = [] { return static_cast<VQDocInput*>(elementOfKind(dkInput, 0)); };

    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customerField(), 20)));
    ASSERT_TRUE(LumWork->Memo->isVisible());
    // These keys move the caret and change no text, so they must not mark the sheet as modified.
    for (const Qt::Key key : { Qt::Key_End, Qt::Key_Left, Qt::Key_Home, Qt::Key_Right })
        QTest::keyClick(LumWork->Memo, key);
    QTest::mouseClick(LumWork->sbOK, Qt::LeftButton);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customerField(), 20)));
    QTest::keyClicks(LumWork->Memo, "Lumora");
    QTest::mouseClick(LumWork->sbCancel, Qt::LeftButton);
    // The cancelled typing must be gone from the field and also leave nothing to ask about. Typing
    // does set Modified, so Cancel has to undo that as well.
    EXPECT_TRUE(static_cast<VQDocEdit&>(*customerField()->Value).GetText().isEmpty());
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customerField(), 20)));
    ASSERT_TRUE(LumWork->tbFont->isEnabled());
    toolButton(LumWork->tbFont);
    // The dialogs behind these buttons are cancelled by the handler in place since the frame
    // started, which also counts them in dialogsRun.
    for (QAction* button : { LumWork->tbOpen, LumWork->tbNew, LumWork->rbPrint })
        toolButton(button);
    QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(LumWork->Mode, 2);
    // Just the first of the two points is clicked. Clicking the arrow button again leaves the mode
    // with the arrow unfinished, and no arrow may remain.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView({ 700, 200 }));
    QTest::mouseMove(&view(), onView({ 760, 240 }));
    QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(LumWork->CountArrows(), 0);
    auto* image = static_cast<VQDocImage*>(elementOfKind(dkImage));
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < 10 && onView(inside(*image)).y() > view().height() - 60; ++i)
        scrollTo(Qt::Key_PageDown);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*image)));
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*image)));
    scrollTo(Qt::Key_End);
    scrollTo(Qt::Key_Home);
    // The count is one font dialog, three from open, new and print, and one picture dialog, which
    // makes 5. Without this check the silence below could simply mean that the dialogs had not
    // appeared.
    EXPECT_GE(dialogsRun, 5) << "font, open, new, print and picture dialogs, each cancelled";
    closeEditor();
    EXPECT_EQ(LumWork, nullptr);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();

    const QString picturePath = scratch.file("swatch.bmp");
    QImage swatch(40, 30, QImage::Format_RGB32);
    swatch.fill(qRgb(20, 160, 40));
    ASSERT_TRUE(swatch.save(picturePath));
    // Each entry makes one real change in an editor that has just been opened. The name is shown
    // when its check fails.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        { "a field typed into",
            [&] {
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customerField(), 20)));
                QTest::keyClicks(LumWork->Memo, "L");
                QTest::mouseClick(LumWork->sbOK, Qt::LeftButton);
            } },
        { "a field's font",
            [&] {
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customerField(), 20)));
                MainForm->ExecModal = [](QDialog& shown) {
                    auto* dialog = qobject_cast<QFontDialog*>(&shown);
                    if (!dialog)
                        return int(QDialog::Rejected);
                    QTimer::singleShot(0, dialog, [dialog] {
                        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                            bool number = false;
                            // toInt reports through number whether the text is a whole number, so
                            // the edits for face and style are passed over and 21 goes into the
                            // size.
                            edit->text().toInt(&number);
                            if (!number)
                                continue;
                            QTest::mouseClick(edit, Qt::LeftButton);
                            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                            QTest::keyClicks(edit, QStringLiteral("21"));
                        }
                        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                    });
                    return dialog->exec();
                };
                toolButton(LumWork->tbFont);
                // Puts the cancelling handler back, so the font handler does not stay active for
                // the entries that follow.
                answerDialogs(*MainForm);
            } },
        { "a picture in the image field",
            [&] {
                answerFilesWith(picturePath);
                auto* field = static_cast<VQDocImage*>(elementOfKind(dkImage));
                for (int i = 0; i < 10 && onView(inside(*field)).y() > view().height() - 60; ++i)
                    scrollTo(Qt::Key_PageDown);
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*field)));
                QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*field)));
                answerDialogs(*MainForm);
                // The width 40 is that of the swatch saved above. It confirms that the picture
                // arrived, so the question counted later has a real change behind it.
                EXPECT_TRUE(field->Picture && field->Picture->Width == 40);
            } },
        { "a signature",
            [&] {
                scrollTo(Qt::Key_End);
                const TDocRect r = elementOfKind(dkSignature)->Rect;
                QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, onView({ r.Left + 20, r.Top + 20 }));
                const QPoint at = onView({ r.Left + 120, r.Top + 40 });
                // As in the first signing, the event is made by hand to carry the held left
                // button, so that it counts as part of the stroke.
                QMouseEvent move(QEvent::MouseMove, QPointF(at), view().mapToGlobal(QPointF(at)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&view(), &move);
                QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at);
            } },
        { "an arrow placed",
            [&] {
                QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView({ 700, 200 }));
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView({ 900, 300 }));
                QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                EXPECT_EQ(LumWork->CountArrows(), 1);
            } },
    };
    // asked is emptied before each round, so exactly one question has to come from this change
    // alone. A change that marks nothing gives 0, and a question put twice gives 2.
    for (const auto& c : changes) {
        asked.clear();
        openEditor();
        c.make();
        closeEditor();
        EXPECT_EQ(asked.size(), 1) << c.change;
        EXPECT_EQ(LumWork, nullptr) << c.change;
    }

    // An arrow of a saved sheet: selected and pressed without a move it
    // stays; dragged by the mouse it is moved.
    asked.clear();
    openEditor();
    QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView({ 700, 200 }));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView({ 900, 300 }));
    QTest::mouseClick(LumWork->tbArrow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    answerFilesWith(scratch.file("arrow.fst"));
    // Saving gives an unmodified sheet that contains an arrow. From here on, Modified can only
    // come from what is done to the arrow.
    toolButton(LumWork->tbSave);
    answerDialogs(*MainForm);
    ASSERT_FALSE(LumWork->Modified) << Messages.join('\n').toStdString();
    auto* arrow = static_cast<VQDocArrow*>(elementOfKind(dkArrow));
    ASSERT_NE(arrow, nullptr);
    // The middle of the arrow's Rect is used as the point to grab it by. The check two lines below
    // confirms that a click there really selects the arrow.
    const TDocPoint middle = inside(*arrow);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
    ASSERT_EQ(view().GetSelectElement(false), arrow);
    // The buttons held are a parameter because the same move means two things: with none it hovers
    // over the arrow, and with the left button it drags.
    const auto moveTo = [](TDocPoint p, Qt::MouseButtons held) {
        const QPoint at = onView(p);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view().mapToGlobal(QPointF(at)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view(), &move);
    };
    // Hovering over the selected arrow must make PendingHandle non-zero before the press. The
    // press then takes hold of the arrow instead of being a plain click on the sheet.
    moveTo(middle, Qt::NoButton);
    ASSERT_NE(view().PendingHandle(), 0);
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
    EXPECT_FALSE(LumWork->Modified) << "pressed without a move";
    // Copied before the drag, since arrow->First itself changes with it.
    const TDocPoint first = arrow->First;
    // Hovers once more before the second press, so that the drag starts from the same state as the
    // press without a move.
    moveTo(middle, Qt::NoButton);
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, onView(middle));
    moveTo({ middle.x + 40, middle.y + 40 }, Qt::LeftButton);
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, onView({ middle.x + 40, middle.y + 40 }));
    // A drag of 40 units in both directions must shift the start by exactly 40 and 40. The whole
    // arrow moves, because it was held at its middle.
    ASSERT_EQ(arrow->First, (TDocPoint { first.x + 40, first.y + 40 }));
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    closeEditor();
    EXPECT_EQ(asked.size(), 1) << "the arrow moved";

    // The program closing with a sheet only looked at asks nothing about it.
    asked.clear();
    openEditor();
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, onView(inside(*customerField(), 20)));
    scrollTo(Qt::Key_PageDown);
    // This time the frame is closed with the editor still open, so the question would come from
    // the frame. The handler would answer it with No, and asked has to stay empty.
    closeFrame(MainForm);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

// File > Printing proposes the PDF the design was printed into last, not the
// one the order sheet was printed into since.
TEST_F(LumWorkEndToEndTest, FilePrintingProposesItsOwnPdfNotTheSheets)
{
    if (const std::string why = whyPdfCannotBeRead(); !why.empty())
        GTEST_SKIP() << why;
    startFrame();
    newSmallDesign(8);
    const QString designPdf = scratch.file(QStringLiteral("design.pdf"));
    QStringList proposed;
    // Opens File > Printing once and records the path it proposes. A non-empty pdf is typed in and
    // printed to; an empty one means that the dialog is just looked at and cancelled.
    const auto printDesign = [&](const QString& pdf) {
        MainForm->ExecModal = [&, pdf](QDialog& dialog) {
            auto* form = qobject_cast<TTPrintForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            // Read before exec and before the typing, so it is the dialog's own proposal.
            proposed << form->PdfFileEdit->text();
            QTimer::singleShot(0, form, [form, pdf] {
                if (pdf.isEmpty()) {
                    QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
                    return;
                }
                QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
                QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(form->PdfFileEdit, pdf);
                QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            });
            return dialog.exec();
        };
        ASSERT_TRUE(
            clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem")));
    };
    // Gives the design a PDF of its own before the sheet is printed, so there is a remembered path
    // that the sheet's print could displace.
    printDesign(designPdf);
    ASSERT_TRUE(QFile::exists(designPdf)) << Messages.join('\n').toStdString();

    openEditor();
    ASSERT_NE(LumWork->Sheet(), nullptr);
    const QString sheetPdf = scratch.file(QStringLiteral("sheet.pdf"));
    printBy([sheetPdf](TLumWorkPrintForm* form) {
        typePdf(form, sheetPdf);
        QTest::mouseClick(form->btOk, Qt::LeftButton);
    });
    ASSERT_TRUE(QFile::exists(sheetPdf)) << Messages.join('\n').toStdString();
    // The editor is closed before the last look, so the remaining trace of the sheet's print would
    // be a remembered path.
    LumWork->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The empty name cancels the dialog after its proposal was noted. proposed[0] is from the
    // first print and proposed[1] from this call, which has to name design.pdf although sheet.pdf
    // was printed later.
    printDesign(QString());
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(proposed[1], designPdf);
}

} // namespace
