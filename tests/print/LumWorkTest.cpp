// The order-sheet editor driven as a user drives it: clicks and drags on the
// sheet, keys in the text box, its buttons and menus, and its files.
#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/SarvikFile.h"
#include "files/SarvikFileDetail.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/SarvikBitmap.h"
#include "platform/AnsiCodec.h"
#include "print/DocDraw.h"
#include "print/LumWorkPrint_F.h"
#include "print/LumWork_F.h"
#include "print/VQDocArrow.h"
#include "print/VQDocEdit.h"
#include "print/VQDocImage.h"
#include "print/VQDocMemo.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheafLabel.h"
#include "print/VQDocSheet.h"
#include "print/VQDocSignature.h"
#include "print/VQDocument.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QFileDialog>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QTextBlock>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <limits>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <set>

using lumora::test::ScratchDir;
using lumora::test::readFile;
using lumora::test::writeFile;

namespace {

// Gives each test its own folders, template and settings, and answers messages and dialogs without
// a user. Message texts collect in Messages and get Answer as their reply; dialogs go through
// ExecModal to answerDialog. The editor is made by open() and not by SetUp, so that a test can
// change the settings it starts from.
class LumWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that the paths and settings set up next belong to the scratch folder and
        // not to the user running the tests.
        scratch.redirectUserFolders();
        InitProgramPaths();
        LoadConfiguration();
        MessageStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
        // The handler refers to this fixture, so TearDown has to put the previous one back before
        // the fixture goes away.
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            return Answer;
        });
        templatePath = scratch.file("template.fst");
        writeTemplate(templatePath);
        // The editor looks up this entry to find the sheet it starts with.
        TLumWork::WriteDirectory(QStringLiteral("LumWorkStart"), templatePath);
    }
    void TearDown() override
    {
        // The editor goes first, while the handler is still in place: a message raised during its
        // destruction then still reaches the fixture.
        editor.reset();
        SetMessageDialogHandler(previous_);
    }

    // Tests reach these elements by index in the order they are appended: 0 edit, 1 number, 2
    // memo, 3 signature, 4 image, 5 label. New ones belong at the end. A failed assertion here
    // leaves only this function, not the test that called it.
    static void writeTemplate(const QString& path)
    {
        VQDocSheet sheet;
        sheet.Rect = { 0, 0, 1216, 1728 };
        // Matches the fill orders 0 to 2 given below; F1 wraps round at this count.
        sheet.FieldCount = 3;
        auto edit = std::make_unique<VQDocEdit>(&sheet, 3, "Name", TDocRect { 20, 20, 220, 50 });
        edit->FillOrder = 0;
        edit->SetTexts({ "old", "b", "c", "d", "e" });
        sheet.Append(std::move(edit));
        auto number = std::make_unique<VQDocNumber>(&sheet, 5, "Qty", 0, 2, TDocRect { 20, 60, 220, 90 });
        number->FillOrder = 1;
        number->ValueText = "1.00";
        sheet.Append(std::move(number));
        auto memo = std::make_unique<VQDocMemo>(&sheet, 0, "Notes", TDocRect { 20, 100, 320, 200 });
        memo->FillOrder = 2;
        // Moves the memo's text down by 15, which the caret test counts on.
        memo->CaptionHeight = 15;
        sheet.Append(std::move(memo));
        auto signature = std::make_unique<VQDocSignature>(TDocRect { 20, 220, 220, 300 });
        signature->BorderStyle = 1;
        sheet.Append(std::move(signature));
        sheet.Append(std::make_unique<VQDocImage>(&sheet, 0, "Logo", TDocRect { 240, 220, 440, 400 }));
        sheet.Append(std::make_unique<VQDocSheafLabel>(&sheet, 0, "note", TDocRect { 460, 20, 660, 80 }));
        ASSERT_TRUE(sheet.SaveToFile(path));
    }

    void open()
    {
        editor = std::make_unique<TLumWork>(nullptr);
        editor->resize(900, 700);
        editor->show();
        // Clicks and repaints need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        // Set after the constructor, so from here on the editor's dialogs are answered by the
        // fixture.
        editor->ExecModal = [this](QDialog& dialog) { return answerDialog(dialog); };
    }

    // File dialogs take the path of the next answer; others are cancelled.
    int answerDialog(QDialog& dialog)
    {
        ++dialogsRun;
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        // A dialog of another kind, or a file dialog without a path, is cancelled without being
        // shown.
        if (!files || DialogPath.isEmpty())
            return int(QDialog::Rejected);
        // A copy for the timer, which runs later, inside exec.
        const QString path = DialogPath;
        // exec blocks until the dialog closes, so the answer has to be queued before it. The timer
        // fires in the dialog's own event loop.
        QTimer::singleShot(0, files, [files, path] {
            // The object name of the name box in Qt's own file dialog; a native dialog has no such
            // child.
            files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            // accept is protected in QFileDialog but public in QDialog. It is virtual, so the file
            // dialog's own version still runs.
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    }

    VQDocument& view() { return *editor->Report; }
    template <typename T>
    T& element(size_t i)
    {
        // The cast is not checked, so the caller must name the kind that stands at that index.
        // at() throws when the index is out of range.
        return static_cast<T&>(*editor->Sheet()->Elements.at(i));
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The point is in the view's coordinates, which the tests use as sheet points. Pending
        // events are then run, so that repaints are done before the test looks.
        QTest::mouseClick(&view(), button, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }
    // Characters as the keyboard delivers them, any script.
    void type(const QString& text)
    {
        // QTest's key clicks work out a key code from a character, which Hangul does not have.
        // Here the text travels in the event itself, one event pair for each UTF-16 unit.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor->Memo, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor->Memo, &release);
        }
    }
    void key(Qt::Key k) { QTest::keyClick(editor->Memo, k); }

    ScratchDir scratch;
    QString templatePath;
    QStringList Messages;
    // The reply to every message until a test changes it.
    int Answer = mrOk;
    // While this is empty, file dialogs are cancelled.
    QString DialogPath;
    int dialogsRun = 0;
    std::unique_ptr<TLumWork> editor;

private:
    TMessageDialogHandler previous_;
};

TEST_F(LumWorkTest, StartsFromTheTemplateOfTheSettingsOrSaysItIsMissing)
{
    open();
    ASSERT_NE(editor->Sheet(), nullptr);
    EXPECT_EQ(editor->Sheet()->Elements.size(), 6u);
    // Panel 3 shows the path of the sheet in use.
    EXPECT_EQ(editor->StatusPanels[3]->text(), templatePath);
    EXPECT_FALSE(editor->Sheet()->PageImage.isNull());
    EXPECT_TRUE(Messages.isEmpty());
    // The start entry is read when an editor is made, so the old one is closed before the entry
    // changes.
    editor.reset();

    TLumWork::WriteDirectory(QStringLiteral("LumWorkStart"), scratch.file("gone.fst"));
    open();
    // A missing template leaves the editor open but without a sheet, a state in which a click must
    // still work.
    EXPECT_EQ(editor->Sheet(), nullptr);
    EXPECT_EQ(Messages, QStringList { "Cannot find the file" });
    click({ 30, 30 });  // harmless without a sheet
    EXPECT_FALSE(editor->Modified);
}

TEST_F(LumWorkTest, TypingFillsTheFieldAsItGoesAndCancelBringsAllTextsBack)
{
    open();
    auto& edit = element<VQDocEdit>(0);
    // A click on a field opens the text box with the field's first text.
    click({ 30, 30 });
    ASSERT_TRUE(editor->Editing);
    ASSERT_TRUE(editor->Memo->isVisible());
    EXPECT_EQ(editor->Memo->toPlainText(), QStringLiteral("old"));
    editor->Memo->selectAll();
    // Deleting everything sends an empty text to the field at once, before any OK.
    key(Qt::Key_Delete);
    EXPECT_EQ(edit.GetTexts(), (std::array<QByteArray, 5> {})) << "an empty text empties all five";
    type(QStringLiteral("주문"));
    // The field stores bytes in the ANSI code page, so they are decoded before they are compared.
    EXPECT_EQ(platform::decodeAnsi(edit.GetText()), QStringLiteral("주문"));
    // Cancel brings back the texts as they were when editing began. All five return, though the
    // delete above had emptied them and only the first was typed again.
    QTest::mouseClick(editor->sbCancel, Qt::LeftButton);
    EXPECT_EQ(edit.GetTexts(), (std::array<QByteArray, 5> { "old", "b", "c", "d", "e" }));
    EXPECT_FALSE(editor->Memo->isVisible());
    EXPECT_FALSE(editor->sbOK->isEnabled());

    // A number takes every key normalised; Enter ends a one-line field.
    auto& number = element<VQDocNumber>(1);
    click({ 30, 70 });
    editor->Memo->selectAll();
    type(QStringLiteral("2.5"));
    // The field holds the two-decimal form while typing goes on, so Enter has nothing left to
    // change.
    EXPECT_EQ(number.ValueText, QByteArray("2.50"));
    key(Qt::Key_Return);
    EXPECT_FALSE(editor->Editing);
    EXPECT_EQ(number.ValueText, QByteArray("2.50"));
}

TEST_F(LumWorkTest, F1WalksTheFillOrderAndWrapsAndSaysWhenNothingIsNext)
{
    open();
    click({ 30, 30 });
    ASSERT_EQ(view().GetSelectElement(true), &element<VQDocElement>(0));
    // Moves to the field whose FillOrder is one higher. After order 2 the next is 3, which equals
    // FieldCount, so it starts again at 0.
    key(Qt::Key_F1);
    EXPECT_EQ(view().GetSelectElement(true), &element<VQDocElement>(1));
    key(Qt::Key_F1);
    EXPECT_EQ(view().GetSelectElement(true), &element<VQDocElement>(2));
    EXPECT_TRUE(editor->Editing);
    key(Qt::Key_F1);
    EXPECT_EQ(view().GetSelectElement(true), &element<VQDocElement>(0)) << "the last field leads to field 0";
    EXPECT_TRUE(Messages.isEmpty());

    // With a count of 5, order 3 no longer wraps, and no element has it. The search fails with a
    // message and the selection stays where it was.
    editor->Sheet()->FieldCount = 5;
    click({ 30, 110 });  // the memo, order 2: no field 3
    key(Qt::Key_F1);
    EXPECT_EQ(Messages, QStringList { "Can't find next item!" });
    EXPECT_EQ(view().GetSelectElement(true), &element<VQDocElement>(2));
}

TEST_F(LumWorkTest, TheCaretStartsWhereEachKindDrawsItsText)
{
    open();
    int L = 0;
    TDocPoint top;
    // All cases compare with this height, although it is measured with the font of the first edit.
    const int h = LineHeight(*element<VQDocEdit>(0).Font);
    struct Case {
        QPoint click;
        uint8_t align;
        std::function<TDocPoint(int w)> expected;  // w: the line width
    };
    auto& edit = element<VQDocEdit>(0);
    // Align 3 is left, 4 centred and 5 right. The caret stands after the text, so a left-aligned
    // one is at 20 + 2 + w, while a right-aligned one stays at 220 - 2 for any text. Edits are
    // centred in height; memo and label start 2 below the top, the memo also below its caption.
    for (const Case& c : std::vector<Case> {
             { { 30, 30 }, 3, [&](int w) { return TDocPoint { 20 + 2 + w, (20 + 50 - h) / 2 }; } },
             { { 30, 30 }, 5, [&](int) { return TDocPoint { 220 - 2, (20 + 50 - h) / 2 }; } },
             { { 30, 30 }, 4, [&](int w) { return TDocPoint { (20 + 220 - w) / 2 + w, (20 + 50 - h) / 2 }; } },
             { { 30, 110 }, 0, [&](int w) { return TDocPoint { 20 + 2 + w, 100 + 2 + 15 }; } },
             { { 470, 30 }, 0, [&](int w) { return TDocPoint { 460 + 2 + w, 20 + 2 }; } } }) {
        // Set before the click, so that the caret is placed with the new alignment. It changes
        // only the edit and does nothing for the memo and label cases.
        edit.Align = c.align;
        click(c.click);
        ASSERT_TRUE(editor->CaretPlace(top, L)) << c.click.x();
        // Measured after the click, because the text box then holds the text of the field just
        // picked. The block is the line the caret stands on.
        const QString line = editor->Memo->textCursor().block().text();
        const int w = TextWidth(*view().GetSelectElement(true)->GetFont(), line);
        EXPECT_EQ(top, c.expected(w)) << c.click.x() << "," << c.click.y() << " align " << int(c.align);
        EXPECT_EQ(L, h);
    }
}

TEST_F(LumWorkTest, TheCaretBlinkRepaintsOnlyItsOwnRectangle)
{
    open();
    click({ 30, 30 });
    // Lets the repaints caused by the click finish; otherwise they would be counted as if the
    // blink had caused them.
    QCoreApplication::processEvents();
    const int renders = view().FullRenders;
    // Two ticks, so the caret is both switched off and switched on again. Calling the handler
    // directly avoids waiting for the timer.
    editor->Timer1Timer();
    editor->Timer1Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(view().FullRenders, renders);
}

TEST_F(LumWorkTest, SigningDrawsWhileTheButtonIsHeldAndStopsAtTheFirstMoveAfter)
{
    open();
    auto& signature = element<VQDocSignature>(3);
    // The press alone enters signing mode and gives the field its picture.
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, { 40, 240 });
    EXPECT_EQ(editor->Mode, 1);
    ASSERT_TRUE(signature.Picture);
    // Built by hand so that the event reports the left button as held, which a stroke needs.
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 260), view().mapToGlobal(QPointF(120, 260)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view(), &move);
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, { 120, 260 });
    // The release does not end the mode. A later move without the button does.
    EXPECT_EQ(editor->Mode, 1) << "until the next move";
    QTest::mouseMove(&view(), { 150, 280 });
    EXPECT_EQ(editor->Mode, 0);
    // The stroke went from (40, 240) to (120, 256) in sheet points (snapped
    // to the grid of 8), through (80, 248); picture pixels count from the
    // element's corner.
    EXPECT_EQ(signature.Picture->GetPixel(80 - 20, 248 - 220) & 0xFFFFFF, 0u);
    // Row 240 is where the stroke began. White at x = 80 shows that the line slopes down to the
    // snapped end point instead of running level.
    EXPECT_EQ(signature.Picture->GetPixel(80 - 20, 240 - 220) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(editor->Modified);
}

TEST_F(LumWorkTest, ArrowsArePlacedByTwoClicksAtMostThreeAndDataClearTakesOneAway)
{
    open();
    const auto single = editor->ArrowPopup->findChild<QAction*>("Single");
    ASSERT_NE(single, nullptr);
    // Triggering the menu entry enters arrow mode.
    single->trigger();
    ASSERT_EQ(editor->Mode, 2);
    EXPECT_TRUE(editor->tbArrow->isChecked());
    // The text typed in this mode becomes the label of the arrows placed afterwards.
    type(QStringLiteral("Seam"));
    for (int i = 0; i < 3; ++i) {
        // Each pair of clicks makes one arrow, the first click setting First and the second
        // Second. The rows are 80 apart, so that a later click does not land on an earlier arrow.
        click({ 600, 400 + 80 * i });
        click({ 700, 400 + 80 * i });
    }
    ASSERT_EQ(editor->CountArrows(), 3);
    // Index 6 is the first place after the six elements of the template.
    auto& arrow = element<VQDocArrow>(6);
    EXPECT_EQ(arrow.GetText(), QByteArray("Seam"));
    EXPECT_EQ(arrow.First, (TDocPoint { 600, 400 }));
    // 700 is not on the grid of 8 and snaps down to 87 * 8 = 696; 600 and 400 are on it already.
    EXPECT_EQ(arrow.Second, (TDocPoint { 696, 400 }));
    // The rectangle reaches 5 beyond the points on each side, so even a level arrow can be hit
    // with the mouse.
    EXPECT_EQ(arrow.Rect, (TDocRect { 595, 395, 701, 405 }));
    // A fourth is refused: the press leaves arrow mode.
    click({ 600, 700 });
    EXPECT_EQ(editor->Mode, 0);
    EXPECT_FALSE(editor->tbArrow->isChecked());
    // With three arrows on the sheet the menu entry is refused too, so the mode stays 0.
    single->trigger();
    EXPECT_EQ(editor->Mode, 0);

    // A right click picks the arrow; Data Clear removes it.
    click({ 650, 400 }, Qt::RightButton);
    // The right click opens the menu. It is closed first, as an open popup would take the mouse
    // and keys, and the entry is then triggered directly.
    editor->SignPopup->close();
    editor->SignPopup->findChild<QAction*>("DataClear1")->trigger();
    // The count falls to 2, so only the picked arrow is gone.
    EXPECT_EQ(editor->CountArrows(), 2);
}

TEST_F(LumWorkTest, AMereClickLeavesTheSheetUnchanged)
{
    open();
    EXPECT_FALSE(editor->Modified);
    // An empty place on the sheet, clear of the elements. Picking a field, moving its caret and
    // leaving it again must not count as a change.
    click({ 900, 900 });
    click({ 30, 30 });
    key(Qt::Key_End);
    click({ 900, 900 });
    EXPECT_FALSE(editor->Modified);
    EXPECT_EQ(editor->StatusPanels[1]->text(), QString());
    // QTest::mouseMove takes the point (0, 0) as not given and goes to the middle of the widget,
    // so the event is sent by hand. The panel is empty until a move arrives.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), view().mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(&view(), &move);
    EXPECT_EQ(editor->StatusPanels[1]->text(), QStringLiteral("(0, 0)"));
}

TEST_F(LumWorkTest, SaveWritesTheSheetAndAFailedSaveKeepsItModified)
{
    open();
    click({ 30, 30 });
    // The caret starts at the end of the text, so "old" becomes "old!".
    type(QStringLiteral("!"));
    DialogPath = scratch.file("saved.fst");
    editor->tbSave->trigger();
    EXPECT_FALSE(editor->Modified);
    EXPECT_EQ(editor->StatusPanels[3]->text(), DialogPath);
    // The folder of the saved file is remembered under its own entry, apart from the start
    // template.
    EXPECT_EQ(TLumWork::ReadDirectory(QStringLiteral("LumWork")), scratch.path());
    // The file is read into a fresh sheet, so the text checked comes from the disk and not from
    // the editor.
    VQDocSheet read;
    ASSERT_TRUE(read.LoadFromFile(DialogPath));
    EXPECT_EQ(static_cast<VQDocEdit&>(*read.Elements[0]).GetText(), QByteArray("old!"));

    // A new change, so that there is something to lose when the next save fails.
    click({ 30, 30 });
    type(QStringLiteral("?"));
    DialogPath = scratch.file("full.fst");
    SetAtomicWriteBudget(20);  // the disk fills up half way
    editor->tbSave->trigger();
    // Lifts the limit at once, since it would hit later writes as well.
    SetAtomicWriteBudget(-1);
    // A failed write leaves no partial file behind. The sheet stays modified and keeps the name of
    // its last good save.
    EXPECT_FALSE(QFile::exists(DialogPath));
    EXPECT_EQ(Messages, QStringList { "Failed to save files" });
    EXPECT_TRUE(editor->Modified);
    EXPECT_EQ(editor->StatusPanels[3]->text(), scratch.file("saved.fst"));
}

TEST_F(LumWorkTest, NewAndCloseGoOnOnlyWhenTheSaveTheyAskedForHappened)
{
    open();
    click({ 30, 30 });
    type(QStringLiteral("!"));
    // New: the chosen sheet becomes the template; Yes to the question with
    // a save that fails keeps the old sheet.
    const QString other = scratch.file("other.fst");
    VQDocSheet empty;
    // Written before the write limit is set, or this file would fail as well.
    ASSERT_TRUE(empty.SaveToFile(other));
    VQDocSheet* before = editor->Sheet();
    Answer = mrYes;
    int step = 0;
    // New runs two dialogs here: the first asks for the new template, the second for the place to
    // save the old sheet. The counter gives each its own path.
    editor->ExecModal = [&](QDialog& dialog) {
        DialogPath = step++ == 0 ? other : scratch.file("full.fst");
        return answerDialog(dialog);
    };
    SetAtomicWriteBudget(20);
    editor->tbNew->trigger();
    SetAtomicWriteBudget(-1);
    // The same pointer, so the old sheet was never replaced.
    EXPECT_EQ(editor->Sheet(), before);
    EXPECT_TRUE(editor->Modified);
    EXPECT_TRUE(Messages.contains("Failed to save files"));

    // Answered No, the new sheet comes (and stays marked as modified).
    Answer = mrNo;
    // Starts the count again, so the first dialog gets the template's path once more. After No
    // there is no save dialog.
    step = 0;
    editor->tbNew->trigger();
    ASSERT_NE(editor->Sheet(), nullptr);
    EXPECT_TRUE(editor->Sheet()->Elements.empty());
    // The sheet chosen for New is also stored as the one to start from next time.
    EXPECT_EQ(TLumWork::ReadDirectory(QStringLiteral("LumWorkStart")), other);
    EXPECT_TRUE(editor->Modified);

    // Closing: Cancel keeps the editor; Yes with a cancelled save too; No closes.
    editor->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    Answer = mrCancel;
    EXPECT_FALSE(editor->FormCloseQuery());
    Answer = mrYes;
    // The question comes up because the sheet is still modified. The save it leads to is
    // cancelled, so closing has to be refused, or the changes would be lost.
    EXPECT_FALSE(editor->FormCloseQuery());
    Answer = mrNo;
    EXPECT_TRUE(editor->FormCloseQuery());
}

TEST_F(LumWorkTest, OpenRefusesADamagedSheetAndRemembersTheFolderOfAGoodOne)
{
    open();
    const QString bad = scratch.file("bad.fst");
    // The length is given because the bytes contain zeros; as a plain C string the data would end
    // at the first one.
    writeFile(bad, QByteArray("\x07\x00\x00\x00\xff\xff\xff\x7f", 8));
    DialogPath = bad;
    editor->tbOpen->trigger();
    EXPECT_EQ(Messages, QStringList { "Failed to open files" });
    // The failed open does not bring the former sheet back, so the editor is left without one and
    // has to cope.
    EXPECT_EQ(editor->Sheet(), nullptr);
    click({ 30, 30 });  // nothing to act on, nothing breaks

    // Cleared, so that the check below sees only messages from the second open.
    Messages.clear();
    DialogPath = templatePath;
    editor->tbOpen->trigger();
    ASSERT_NE(editor->Sheet(), nullptr);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(editor->OpenFileName, templatePath);
    EXPECT_EQ(TLumWork::ReadDirectory(QStringLiteral("LumWork")), scratch.path());
}

// A small 8-bit design in the container of the program's own files.
void writeVaz(const QString& path)
{
    // Entry i has red i, green 255 - i and blue 7, so an entry can be told from its neighbours
    // after loading.
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), 7);
    palette.SetUseColor(255);
    const std::array<RGBQUAD, 256> quads = designfile::PaletteQuads(palette);
    TSarvikBitmap image, tag;
    // The pixel at (x, y) holds 10 * y + x, so every place has its own value, with 35 at the
    // bottom right. A swapped axis or a shifted row would show.
    ASSERT_TRUE(image.Create(6, 4, quads.data(), 8));
    ASSERT_TRUE(tag.Create(80, 100, quads.data(), 8));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.KitHandle.row(y)[x] = uint8_t(10 * y + x);
    DesignFileHeader header;
    header.SetVersion(240);  // the whole-bitmap body
    header.CanvasSize.PaperKind = pkCustom;
    header.CanvasSize.DPI = 160;
    // The header has to give the same size and depth as the bitmap written with it.
    header.CanvasSize.Width = 6;
    header.CanvasSize.Height = 4;
    header.BitsPerPixel = 8;
    header.Storage = 2;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(SaveToSarvikFile(buffer, palette, header, nullptr, &image, tag));
    // The container is built in memory first and goes to disk in one piece. A failed assertion
    // above returns before any file is written.
    writeFile(path, bytes);
}

TEST_F(LumWorkTest, PicturesComeThroughTheDesignLoadersAndTheImagingKit)
{
    open();
    auto& image = element<VQDocImage>(4);
    // Double-clicking the picture field opens the file dialog, which gets DialogPath. The point
    // (300, 300) lies inside the logo field.
    const auto doubleClick = [&] {
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, { 300, 300 });
        QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, { 300, 300 });
        QCoreApplication::processEvents();
    };
    const QString bmp = scratch.file("pic.bmp");
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(bmp));
    DialogPath = bmp;
    // Reset, so that the mark seen below can only come from the new picture.
    editor->Modified = false;
    doubleClick();
    ASSERT_TRUE(image.Picture);
    EXPECT_EQ(image.Picture->BitsPerPixel, 24);
    // GetPixel keeps red in the lowest byte: 30, 200 and 10 are 0x1E, 0xC8 and 0x0A from high to
    // low.
    EXPECT_EQ(image.Picture->GetPixel(2, 1) & 0xFFFFFF, 0x1EC80Au) << "red 10, green 200, blue 30";
    EXPECT_EQ(platform::decodeAnsi(image.FileName), bmp);
    EXPECT_TRUE(editor->Modified);

    const QString vaz = scratch.file("small.vaz");
    writeVaz(vaz);
    DialogPath = vaz;
    doubleClick();
    ASSERT_TRUE(image.Picture);
    ASSERT_EQ(image.Picture->BitsPerPixel, 8);
    // Row 3, column 5 holds 10 * 3 + 5 = 35, and the green of that entry is 255 - 35 = 220. The
    // picture keeps its 8 bits and its palette.
    EXPECT_EQ(image.Picture->KitHandle.row(3)[5], 35);
    EXPECT_EQ(image.Picture->KitHandle.palette[35].green, 220);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();

    // Pictures that cannot be read leave the field's picture as it was.
    const QString xyz = scratch.file("photo.xyz");
    writeFile(xyz, "not a picture");
    const QString broken = scratch.file("broken.png");
    writeFile(broken, "\x89PNG\r\n\x1a\n but no picture follows");
    // Two ways to fail: an extension no loader takes, and a PNG that starts with the right
    // signature but holds no picture. Each gives the loader's own message first and the editor's
    // after it.
    const struct {
        QString path;
        QStringList messages;
    } unreadable[] = {
        { xyz, { "photo.xyz is not supported", "Cannot make a image" } },
        { broken, { GetMessageText(ErrReadFile), "Cannot make a image" } },
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.path.toStdString());
        Messages.clear();
        // Reset before each try, so that a failed load which marks the sheet as changed would be
        // noticed.
        editor->Modified = false;
        DialogPath = c.path;
        doubleClick();
        EXPECT_EQ(Messages, c.messages);
        ASSERT_TRUE(image.Picture);
        ASSERT_EQ(image.Picture->BitsPerPixel, 8) << "the field keeps the picture it held";
        EXPECT_EQ(image.Picture->KitHandle.row(3)[5], 35);
        // The file name stays with the old picture as well, so the two cannot drift apart.
        EXPECT_EQ(platform::decodeAnsi(image.FileName), vaz);
        EXPECT_FALSE(editor->Modified);
    }
}

TEST_F(LumWorkTest, TheShippedTemplateHasItsFieldsInFillOrder)
{
    // Replaces the small template of the fixture before the editor is made.
    TLumWork::WriteDirectory(QStringLiteral("LumWorkStart"), BinFolder + QStringLiteral("/OrderSheet.fst"));
    open();
    ASSERT_NE(editor->Sheet(), nullptr) << BinFolder.toStdString() << " " << Messages.join(' ').toStdString();
    const int count = editor->Sheet()->FieldCount;
    // With a single field F1 would lead back to itself and the walk would prove nothing.
    ASSERT_GT(count, 1);
    // From the first field F1 reaches every field once and comes back.
    editor->NextField();  // nothing edited yet: nothing happens
    EXPECT_FALSE(editor->Editing);
    VQDocElement* first = nullptr;
    for (const auto& e : editor->Sheet()->Elements)
        if (e->Kind == dkInput) {
            const TDocRect r = e->Rect;
            // Clicks near the right edge, at half height, to reach the value of the input. The
            // selected element is then the field to start from, whichever place it has in the
            // order.
            click({ r.Right - 10, (r.Top + r.Bottom) / 2 });
            first = view().GetSelectElement(true);
            break;
        }
    ASSERT_NE(first, nullptr);
    std::set<VQDocElement*> seen { first };
    // One press fewer than there are fields, as the first is already in the set. A field reached
    // twice would leave the set smaller than the count.
    for (int i = 1; i < count; ++i) {
        key(Qt::Key_F1);
        seen.insert(view().GetSelectElement(true));
    }
    EXPECT_EQ(int(seen.size()), count);
    key(Qt::Key_F1);
    EXPECT_EQ(view().GetSelectElement(true), first);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
}

TEST_F(LumWorkTest, PrintAsksForCopiesCentringAndLanguageAndSaysWhenTheSheetCannotPrint)
{
    open();
    ASSERT_TRUE(editor->rbPrint->isEnabled());
    struct Printed {
        int copies;
        bool centred;
        int language;
        int firstPage, lastPage;
    };
    std::vector<Printed> printed;
    bool printerWorks = true;
    // The sheet takes two pages on this printer.
    editor->PrintSheet = [&](VQDocSheet& sheet, int copies, bool centred, int language, int first, int last) {
        EXPECT_FALSE(sheet.PageImage.isNull());
        printed.push_back({ copies, centred, language, first, last });
        sheet.PrintedPageCount = 2;
        return printerWorks && first <= 2;
    };
    // The last page passed on when the whole sheet is printed.
    constexpr int all = std::numeric_limits<int>::max();
    // Each row holds the choices made in the dialog and what must reach the printer. Rows that
    // print everything leave out the last two values and get the defaults. A range typed
    // backwards, 2 to 1, arrives as 1 to 2, and a range past the sheet gives a message with the
    // page count instead of the general one.
    struct Case {
        const char* name;
        bool many;  // "Many Times" with 3 typed
        bool backToOne;
        bool uncentre;
        int language;
        bool ok;
        bool works;
        std::vector<int> copies;  // what reached the printer
        QStringList messages;
        QString from, to;  // typed into "Part", or "Whole" when empty
        int firstPage = 1, lastPage = all;  // what reached the printer
    } cases[] = {
        { "one", false, false, false, 0, true, true, { 1 }, {}, {}, {} },
        { "many", true, false, true, 1, true, true, { 3 }, {}, {}, {} },
        { "many then one", true, true, false, 4, true, true, { 1 }, {}, {}, {} },
        { "cancelled", true, false, false, 2, false, true, {}, {}, {}, {} },
        { "failing printer", false, false, false, 3, true, false, { 1 }, { "Cannot print the sheet" }, {}, {} },
        { "second page", false, false, false, 1, true, true, { 1 }, {}, "2", "2", 2, 2 },
        { "from after to", false, false, false, 1, true, true, { 1 }, {}, "2", "1", 1, 2 },
        { "past the sheet", false, false, false, 1, true, true, { 1 }, { "The sheet takes only 2 pages" }, "3", "5", 3, 5 },
    };
    for (const Case& c : cases) {
        printed.clear();
        Messages.clear();
        printerWorks = c.works;
        bool spinEnabledAfter = true;
        // Set anew for each row, as it refers to the current row and its local variables.
        editor->ExecModal = [&](QDialog& dialog) {
            auto* form = qobject_cast<TLumWorkPrintForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            // Runs inside the exec below, when the form is already on screen and can be clicked.
            QTimer::singleShot(0, form, [&, form] {
                // The state before any choice: one copy, the whole sheet, and number boxes that
                // are off until their option is picked.
                EXPECT_FALSE(form->seMany->isEnabled());
                EXPECT_TRUE(form->gbRange->isVisible());
                EXPECT_FALSE(form->seFrom->isEnabled());
                EXPECT_FALSE(form->seTo->isEnabled());
                form->PdfFileEdit->setText(scratch.file(QStringLiteral("sheet.pdf")));
                // Clicks close to the left edge, where the round or square mark is. The middle of
                // a wide button may lie beyond its text and miss.
                auto click = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2)); };
                const auto type = [](QSpinBox* box, const QString& text) {
                    QLineEdit* edit = box->findChild<QLineEdit*>();
                    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
                    // Lets the click take effect before the keys follow. The typed digit has to
                    // replace the old value: the rows expect exactly 3 copies.
                    QCoreApplication::processEvents();
                    QTest::keyClicks(box, text);
                };
                if (!c.from.isEmpty()) {
                    click(form->rbPart);
                    EXPECT_TRUE(form->seFrom->isEnabled() && form->seTo->isEnabled()) << c.name;
                    type(form->seFrom, c.from);
                    type(form->seTo, c.to);
                }
                if (c.many) {
                    click(form->rbMany);
                    EXPECT_TRUE(form->seMany->isEnabled());
                    QLineEdit* text = form->seMany->findChild<QLineEdit*>();
                    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
                    QCoreApplication::processEvents();
                    QTest::keyClicks(form->seMany, QStringLiteral("3"));
                }
                // The box still holds the 3, but going back to "one" must switch it off and print
                // a single copy.
                if (c.backToOne)
                    click(form->rbOne);
                spinEnabledAfter = form->seMany->isEnabled();
                if (c.uncentre)
                    click(form->cbCenter);
                click(form->Languages[c.language]);
                QTest::mouseClick(c.ok ? form->btOk : form->btCancel, Qt::LeftButton);
            });
            return dialog.exec();
        };
        // Clicks the real button of the toolbar, so that its link to the action is tested as well.
        QWidget* button = editor->ToolBar1->widgetForAction(editor->rbPrint);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Stays empty when the form was cancelled, which shows that nothing reached the printer.
        std::vector<int> copies;
        for (const Printed& p : printed) {
            copies.push_back(p.copies);
            // Centring is on unless the row clicks the box, so one click turns it off.
            EXPECT_EQ(p.centred, !c.uncentre) << c.name;
            EXPECT_EQ(p.language, c.language) << c.name;
            EXPECT_EQ(p.firstPage, c.firstPage) << c.name;
            EXPECT_EQ(p.lastPage, c.lastPage) << c.name;
        }
        EXPECT_EQ(copies, c.copies) << c.name;
        EXPECT_EQ(Messages, c.messages) << c.name;
        if (c.backToOne) {
            EXPECT_FALSE(spinEnabledAfter);
        }
        EXPECT_FALSE(editor->Sheet()->PageImage.isNull()) << "the editor keeps showing its sheet";
    }
}

} // namespace
