// The DTP colour library window over books in a scratch colour folder: the
// working copy, pages and tags, the palette commands, searches, entry edits,
// the file commands, the book maker and printing.
#include "ColourControlsFixture.h"

#include "colour/DtpBookMaker.h"
#include "colour/DtpColorBook.h"
#include "colour_controls/ColorInfoView_F.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/EditMask.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/UserColorData_F.h"
#include "colour_controls/VQShape.h"
#include "foundation/StringTable.h"
#include "foundation/Tnumedit.h"
#include "imaging/SarvikBitmap.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Entry i of a made book: page i / 7 + 1, number i % 7 + 1, code
// "11-0iii TCX", name "Colour i", colour (i, 2i, 3i) modulo 256.
QByteArray exportLines(int count)
{
    // Each line has 21 tab-separated columns. Those the tests don't rely on hold "x", and seven
    // entries fill one book page, so entry 10 is page 2, number 4.
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        QList<QByteArray> columns(21, QByteArray("x"));
        columns[0] = QByteArray::number(i / 7 + 1);
        columns[1] = QByteArray::number(i % 7 + 1);
        columns[3] = QByteArray::number(i + 1);
        columns[4] = QString::asprintf("11-0%03d TCX", i).toLatin1();
        columns[5] = "Colour " + QByteArray::number(i);
        // Red equals the entry number up to 255, which lets the tests tell from a colour alone
        // which entry they were given.
        columns[18] = QByteArray::number(i % 256);
        columns[19] = QByteArray::number((2 * i) % 256);
        columns[20] = QByteArray::number((3 * i) % 256);
        text += columns.join('\t') + '\n';
    }
    return text;
}

// A book of user entries (no edit flag): plain colours named "u0", "u1", ...
QByteArray userBook(int count)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes a number low byte first, one byte at a time, so the result doesn't depend on the byte
    // order of the machine. The cast to unsigned keeps the shift free of sign effects.
    const auto le32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            buffer.putChar(char(uint32_t(v) >> (8 * i)));
    };
    // The file starts with two 32-bit numbers, 501 and the number of entries; the records follow
    // without a gap.
    le32(501);
    le32(count);
    for (int i = 0; i < count; ++i) {
        TColorData c;
        const QString name = QStringLiteral("u%1").arg(i);
        // Red is 10 * i and wraps above entry 25; the ten entries used here reach 90 at most. The
        // name is what the edit tests look at.
        c.SetUserColor(0, 0, uint8_t(i), uint8_t(10 * i), 0, 0, nullptr, &name);
        c.WriteRecord(buffer, ColorRecordMode2);
    }
    return bytes;
}

// Ends a modal run that a failed check left open, so the test fails instead
// of waiting for ever.
auto closeModalOnExit()
{
    // The guard runs when its scope ends, also when a failed ASSERT returns early. The caller must
    // keep it in a variable, or it would run at once. After a normal OK no modal window is left
    // and it does nothing.
    return qScopeGuard([] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// Fixture that gives each test a scratch folder with two books, one of 40 DTP entries and one of
// 10 user entries. Open creates the window and keeps it in "window"; the references the tests hold
// are good only until that pointer is reset.
class DTPColorLibraryTest : public ColourControlsTest {
protected:
    void SetUp() override
    {
        // The base class runs first because the folder paths and the palette form used below come
        // from it.
        ColourControlsTest::SetUp();
        MakeDocument();
        pantone = ColorFolder + QStringLiteral("/Pantone");
        QDir().mkpath(pantone);
        MakeBook(QStringLiteral("PANTONE f + h paper"), 40);
        WriteFile(pantone + QStringLiteral("/Users.pcl"), userBook(10));
    }
    void TearDown() override
    {
        // The window goes first, while the folders and forms of the base class still exist, since
        // closing it stores the name of its book. The global pointer is then cleared so that it
        // doesn't outlive the window.
        window.reset();
        DTPColorLibraryForm = nullptr;
        ColourControlsTest::TearDown();
    }

    // Builds a real book by passing an export text through DtpBookMaker, where code 0 means
    // success. A failed ASSERT leaves only this helper, and the calling test runs on.
    void MakeBook(const QString& name, int count)
    {
        const QString input = scratch.file(QStringLiteral("export.txt"));
        WriteFile(input, exportLines(count));
        ASSERT_EQ(DtpBookMaker::Make(input, pantone + u'/' + name + QStringLiteral(".pcl"),
                      DtpBookMaker::DefaultBookName())
                      .Code,
            0u);
    }

    TDTPColorLibraryForm& Open()
    {
        window = std::make_unique<TDTPColorLibraryForm>();
        // The global pointer must name this window, because other forms reach the library through
        // it.
        DTPColorLibraryForm = window.get();
        // A fixed size keeps the layout, and with it the chips in view, the same for each test.
        window->resize(795, 626);
        window->show();
        return *window;
    }

    // Picks a book as the user would, by its place in the list. The check comes first so that a
    // name not in the list never reaches OpenBook as index -1.
    void OpenNamed(const QString& name)
    {
        const int index = window->LibraryNameComboBx->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        window->OpenBook(false, name, index);
    }

    // Column and row count from 0 and are positions on screen. With the scroll bar at 0 the entry
    // is 7 * column + row, so Chip(1, 3) is entry 10; each scroll step adds 7.
    VQShape* Chip(int column, int row) { return window->ChipColumns()[size_t(column)]->Chips[size_t(row)].Chip; }
    QLabel* ChipLabel(int column, int row)
    {
        return window->ChipColumns()[size_t(column)]->Chips[size_t(row)].Label;
    }

    QString pantone;
    std::unique_ptr<TDTPColorLibraryForm> window;
};

TEST_F(DTPColorLibraryTest, OpensTheRememberedBookThroughAPerUserWorkingCopy)
{
    TDTPColorLibraryForm& w = Open();
    EXPECT_EQ(w.windowTitle(), "DTP Color Library");
    EXPECT_EQ(w.LibraryNameComboBx->count(), 2);
    EXPECT_EQ(w.LibraryNameComboBx->currentText(), "PANTONE f + h paper");
    // The working copy has one fixed name whichever book is open, so opening another book replaces
    // its content.
    EXPECT_EQ(w.WorkingCopy, UserFolder + QStringLiteral("/Backup/pantonecolorlib.bak"));
    EXPECT_EQ(ReadFile(w.WorkingCopy), ReadFile(pantone + QStringLiteral("/PANTONE f + h paper.pcl")));
    EXPECT_FALSE(QFileInfo::exists(ColorFolder + QStringLiteral("/Backup")));
    // The label differs from the file name: a book saved as "paper" shows "cotton" here.
    EXPECT_EQ(w.lbBookName->text(), QStringLiteral("PANTONE\u00AEf + h cotton"));

    OpenNamed(QStringLiteral("Users"));
    EXPECT_EQ(ReadFile(w.WorkingCopy), ReadFile(pantone + QStringLiteral("/Users.pcl")));
    // The ini file is read after the window is destroyed. From here on "w" refers to a dead
    // window, so the test goes on through "window".
    window.reset();
    const platform::TIniFile ini(UserDezudezFolder + QStringLiteral("/ColorLibrary.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("PantoneColor"), QStringLiteral("FileName"), QString()), "Users");
    Open();
    EXPECT_EQ(window->LibraryNameComboBx->currentText(), "Users");
    EXPECT_EQ(window->rzcomboTagChange->itemText(0), "Default Name");

    // A book that cannot be copied leaves the previous working copy in use.
    const QByteArray before = ReadFile(window->WorkingCopy);
    // There is no such file to copy, so the bytes of the working copy must stay those of the Users
    // book.
    window->OpenBook(false, QStringLiteral("Missing"), -1);
    EXPECT_EQ(ReadFile(window->WorkingCopy), before);
}

TEST_F(DTPColorLibraryTest, PagesOfABookOfThirtySixEntries)
{
    // 36 entries fill five book pages of 7 and leave one entry for a sixth. Five pages fit side by
    // side, so the bar has a single step.
    MakeBook(QStringLiteral("Short"), 36);
    TDTPColorLibraryForm& w = Open();
    OpenNamed(QStringLiteral("Short"));
    EXPECT_EQ(w.ScrollBarPantone->maximum(), 1);
    EXPECT_EQ(w.ChipColumns()[0]->Caption->text(), "< 1 >");
    w.ButtonEndPageClick();
    EXPECT_EQ(w.ScrollBarPantone->value(), 1);
    // The page field counts from 1: scroll value 1 reads as page 2, the page in the first column,
    // and the last column then shows page 6.
    EXPECT_EQ(w.EditPage->text(), "2");
    EXPECT_EQ(w.ChipColumns()[4]->Caption->text(), "< 6 >");
    EXPECT_TRUE(Chip(4, 0)->isVisible());
    // The slots after the last entry must be hidden and their labels emptied, or they would keep
    // showing chips of the page before.
    for (int j = 1; j < 7; ++j) {
        EXPECT_FALSE(Chip(4, j)->isVisible()) << j;
        EXPECT_TRUE(ChipLabel(4, j)->text().isEmpty());
    }
    // The chip shows entry 35's colour and its code as the label.
    EXPECT_EQ(Chip(4, 0)->Brush().Color, PackRGB(35, 70, 105));
    EXPECT_EQ(ChipLabel(4, 0)->text(), "11-0035 TCX");
    w.ButtonNextPageClick();  // the scroll bar keeps its bounds
    EXPECT_EQ(w.ScrollBarPantone->value(), 1);
}

TEST_F(DTPColorLibraryTest, LayoutFollowsTheWindowSize)
{
    TDTPColorLibraryForm& w = Open();
    w.resize(700, 600);
    const int width = w.PanelPantone->width();
    const int height = w.PanelPantone->height();
    // The button row is split into six equal parts of width a, with 10 pixels set aside for the
    // gaps; the offsets 4 and 8 below come out of these.
    const int a = (w.ButtonPanel->width() - 10) / 6;
    EXPECT_EQ(w.ButtonPanel->width(), width);
    EXPECT_EQ(w.ButtonCenterPage->x(), a);
    EXPECT_EQ(w.EditPage->x(), 3 * a + 4);
    EXPECT_EQ(w.ButtonBeforePage->x(), 4 * a + 8);
    EXPECT_EQ(w.ButtonNextPage->geometry(), QRect(5 * a + 8, 4, a, 24));
    // QRect::right() is x + width - 1, so a right edge at width - 3 leaves two free pixels beside
    // the button. The same gap separates the combo box from the button.
    EXPECT_EQ(w.sbAllToPalette->geometry().right(), w.Panel4->width() - 3);
    EXPECT_EQ(w.rzcomboTagChange->geometry().right(), w.sbAllToPalette->x() - 3);
    // Five columns with a margin of 16 before, between and after them take up six margins.
    const int columnWidth = (width - 5 * 16 - 16) / 5;
    const int c = height - w.ScrollBarPantone->height() - 32 - 52;
    // Seven chips share the panel height. Each has 28 pixels below it, of which 8 are the gap to
    // the label and 15 the label itself.
    const int h = (c - 7 * 28 - 8) / 7;
    const auto& column = *w.ChipColumns()[3];
    EXPECT_EQ(column.Caption->geometry(), QRect(16 + 3 * (columnWidth + 16), 16, columnWidth, 12));
    EXPECT_EQ(column.Panel->geometry(), QRect(16 + 3 * (columnWidth + 16), 36, columnWidth, c));
    EXPECT_EQ(column.Chips[5].Chip->geometry(), QRect(8, 8 + 5 * (h + 28), columnWidth - 16, h));
    EXPECT_EQ(column.Chips[5].Label->geometry(), QRect(8, 8 + 5 * (h + 28) + h + 8, columnWidth - 16, 15));
    // Every file command shows, with the folder, the file list and the name
    // field it works on.
    for (QWidget* control : std::initializer_list<QWidget*> { w.SbRead, w.SbSave, w.SbSaveAs, w.SbRename,
             w.SbDelete, w.sbMake, w.PFMDirectoryListBox, w.PFMFileListBox, w.FileEdit, w.sbSv_as })
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
}

TEST_F(DTPColorLibraryTest, TagsChooseWhatTheChipsSay)
{
    TDTPColorLibraryForm& w = Open();
    ASSERT_EQ(w.rzcomboTagChange->count(), 3);
    EXPECT_EQ(w.rzcomboTagChange->itemText(0), "PANTONE Book Order");
    EXPECT_EQ(w.rzcomboTagChange->itemText(1), QStringLiteral("PANTONE\u00AE Color"));
    EXPECT_EQ(w.rzcomboTagChange->currentIndex(), 1);
    // The search field of the palette form follows the tag: a code tag sets a digit mask, and the
    // name tag chosen below removes it.
    EXPECT_EQ(EditMaskOf(paletteForm->rzedLibrarySearch), "99-9999;1");
    EXPECT_EQ(ChipLabel(0, 2)->text(), "11-0002 TCX");

    w.rzcomboTagChange->setCurrentIndex(2);
    // Setting the index in code opens and closes no list, so the handler is called directly. It
    // moves the chosen tag to the top, which is why index 2 becomes index 0.
    w.rzcomboTagChangeCloseUp();
    EXPECT_EQ(w.rzcomboTagChange->itemText(0), "PANTONE Color Name");
    EXPECT_EQ(w.rzcomboTagChange->currentIndex(), 0);
    EXPECT_EQ(ChipLabel(0, 2)->text(), "Colour 2");
    // Column 3, row 6 is entry 3 * 7 + 6 = 27.
    EXPECT_EQ(ChipLabel(3, 6)->text(), "Colour 27");
    EXPECT_EQ(EditMaskOf(paletteForm->rzedLibrarySearch), "");
}

TEST_F(DTPColorLibraryTest, AllToPaletteStopsAtCell250)
{
    TDTPColorLibraryForm& w = Open();
    TPalette& palette = designPalette();
    // Kept so the test can show that the cell after the last one filled is not touched.
    const uint32_t cell251 = palette.GetColorRef(251);
    paletteForm->DIB256Palette->SetChoiceIndex(245);
    w.GoToEntry(10);
    w.sbAllToPaletteClick();
    for (int cell = 245; cell <= 250; ++cell) {
        EXPECT_EQ(palette.GetColorData(cell).GetKind(), ColorKindDtp) << cell;
        // Cell 245 takes entry 10, cell 246 entry 11, and so on up to cell 250 with entry 15. Red
        // equals the entry number, so it proves the order.
        EXPECT_EQ(palette.GetColorData(cell).GetRed(), 10 + cell - 245) << cell;
    }
    EXPECT_EQ(palette.GetColorRef(251), cell251);

    // Fewer entries left than cells: it stops after the book's last entry.
    paletteForm->DIB256Palette->SetChoiceIndex(100);
    const uint32_t cell103 = palette.GetColorRef(103);
    w.GoToEntry(37);
    w.sbAllToPaletteClick();
    // Entries 37, 38 and 39 go to cells 100, 101 and 102. The book of 40 ends there, so cell 103
    // keeps its colour.
    EXPECT_EQ(palette.GetColorData(102).GetRed(), 39);
    EXPECT_EQ(palette.GetColorRef(103), cell103);
}

TEST_F(DTPColorLibraryTest, SearchesMakeTheEntryCurrent)
{
    TDTPColorLibraryForm& w = Open();
    TColorData record;
    // The text is matched anywhere in the code and without regard to case: "0030 t" lies inside
    // "11-0030 TCX".
    ASSERT_TRUE(w.SearchColor(QStringLiteral("0030 t"), &record, false, false));
    EXPECT_EQ(w.GetCurrentIndex(), 30);
    // CurrentPage and CurrentRow count from 0: entry 30 is 4 * 7 + 2.
    EXPECT_EQ(w.CurrentPage, 4);
    EXPECT_EQ(w.CurrentRow, 2);
    EXPECT_EQ(w.ScrollBarPantone->value(), 1);  // page 4 is scrolled as far as the bar goes
    EXPECT_EQ(record.GetRed(), 30);
    // The record is handed out without the edit flag tag, which would otherwise travel on with the
    // colour.
    EXPECT_FALSE(record.AdditionalData.FindTag(DtpTag::EditFlag));
    // With the bar at 1, page 4 stands in column 3. A red label marks the current entry.
    EXPECT_EQ(ChipLabel(3, 2)->styleSheet(), "color: red");

    // All 40 codes contain "11-00", so only the starting point decides the result. Going on from
    // entry 30 gives 31; a search from the top would give 0.
    ASSERT_TRUE(w.SearchColor(QStringLiteral("11-00"), &record, false, true));  // Page Down
    EXPECT_EQ(w.GetCurrentIndex(), 31);
    EXPECT_FALSE(w.SearchColor(QStringLiteral("nothing"), &record, false, false));

    uint32_t colorRef = 0;
    QString text;
    ASSERT_TRUE(w.FindNearestColor(60, 40, 20, colorRef, nullptr, text));  // blue, green, red: entry 20
    EXPECT_EQ(colorRef, PackRGB(20, 40, 60));
    EXPECT_EQ(text, "11-0020 TCX");
    EXPECT_EQ(w.GetCurrentIndex(), 20);
}

TEST_F(DTPColorLibraryTest, DoubleClickPutsTheEntryIntoTheChosenCell)
{
    TDTPColorLibraryForm& w = Open();
    paletteForm->DIB256Palette->SetChoiceIndex(9);
    w.SelectChip(Chip(1, 3));
    EXPECT_EQ(w.GetCurrentIndex(), 10);
    // The selected chip is outlined in a colour that contrasts with its own fill, so the mark
    // shows on light and dark chips.
    EXPECT_EQ(Chip(1, 3)->Pen().Color, GetContrastColor(Chip(1, 3)->Brush().Color));
    w.ChipDblClick(Chip(1, 3));
    const TColorData& cell = designPalette().GetColorData(9);
    EXPECT_EQ(cell.GetKind(), ColorKindDtp);
    EXPECT_EQ(cell.GetRed(), 10);
    EXPECT_EQ(DtpColorBook::TagText(cell, DtpTag::PantoneCode), "11-0010 TCX");
    // One double click leaves one undo step, which names the cell that was overwritten.
    ASSERT_EQ(paletteForm->ColorUndoList.size(), 1u);
    EXPECT_EQ(paletteForm->ColorUndoList[0].first, 9);
}

TEST_F(DTPColorLibraryTest, RightClickShowsBookColoursAndEditsUserEntries)
{
    TDTPColorLibraryForm& w = Open();
    QStringList rows;
    // The timer is set before the click because ChipMouseDown returns only after the dialog
    // closes. The lambda runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        const auto guard = closeModalOnExit();
        auto* info = qobject_cast<TColorInfoViewForm*>(QApplication::activeModalWidget());
        // A failed ASSERT returns from the lambda alone; the guard then closes the dialog so that
        // the click below can return.
        ASSERT_NE(info, nullptr);
        for (int i = 0; i < info->RowCount(); ++i)
            rows << info->NameLabel(i)->text() + "=" + info->ValueLabel(i)->text();
        // Entry 4 is (4, 8, 12), and cyan is the complement of red: 255 - 4 = 251.
        EXPECT_EQ(info->RValue->text(), "4");
        EXPECT_EQ(info->CValue->text(), "251");
        info->sbOK->click();
    });
    w.ChipMouseDown(Chip(0, 4), Qt::RightButton);
    EXPECT_EQ(rows, (QStringList { "PANTONE Book Order=5", QStringLiteral("PANTONE\u00AE Color=11-0004 TCX"),
                        "PANTONE Color Name=Colour 4" }));

    // A user entry opens the colour-entry form; OK writes it into the working copy.
    OpenNamed(QStringLiteral("Users"));
    // The count is taken in a lambda so that this reader is gone before the window writes to the
    // same file. A file that won't open gives -1.
    const qint64 count = [&] {
        TDtpBookFile book;
        return book.Open(w.WorkingCopy) ? book.Count() : -1;
    }();
    QTimer::singleShot(0, [&] {
        const auto guard = closeModalOnExit();
        auto* entry = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->EditName->text(), "u2");
        EXPECT_EQ(entry->cbColorBook->currentIndex(), TUserColorDataForm::BookNormal);
        entry->EditName->setText(QStringLiteral("Renamed"));
        entry->sbOK->click();
    });
    w.ChipMouseDown(Chip(0, 2), Qt::RightButton);
    TColorData edited;
    ASSERT_TRUE(w.ReadEntry(2, edited));
    EXPECT_EQ(edited.GetColorName(), "Renamed");
    // "Renamed" is longer than "u2", so the edited record grows. The next entry and the count show
    // that the records after it were kept whole.
    TColorData next;
    ASSERT_TRUE(w.ReadEntry(3, next));
    EXPECT_EQ(next.GetColorName(), "u3");
    TDtpBookFile book;
    ASSERT_TRUE(book.Open(w.WorkingCopy));
    EXPECT_EQ(book.Count(), count);
    // The dialog used this window and did not take its book away.
    EXPECT_EQ(DTPColorLibraryForm, window.get());
    EXPECT_EQ(w.LibraryNameComboBx->currentText(), "Users");
}

// The entry form looks a colour up in another book through this window;
// the edit still goes to the entry it started on, in its own book.
TEST_F(DTPColorLibraryTest, AnEntryEditWritesTheEntryItStartedOnInItsOwnBook)
{
    TDTPColorLibraryForm& w = Open();
    OpenNamed(QStringLiteral("Users"));
    const QString source = pantone + QStringLiteral("/PANTONE f + h paper.pcl");
    // The bytes of the other book are kept, to show at the end that the lookup didn't write to it.
    const QByteArray shipped = ReadFile(source);
    QString outcome;
    QTimer::singleShot(0, [&] {
        const auto guard = closeModalOnExit();
        auto* entry = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
        ASSERT_NE(entry, nullptr);
        // Selecting the old name first makes the typed text replace it instead of being added to
        // it.
        entry->EditName->selectAll();
        QTest::keyClicks(entry->EditName, QStringLiteral("Found"));
        // Down to the PANTONE books.
        entry->cbColorBook->setFocus();
        // The limit of 8 key presses ends the loop even if the list never reaches the wanted item;
        // the ASSERT after it then reports that.
        for (int press = 0; press < 8 && entry->cbColorBook->currentIndex() < TUserColorDataForm::BookDtp; ++press)
            QTest::keyClick(entry->cbColorBook, Qt::Key_Down);
        ASSERT_EQ(entry->cbColorBook->currentIndex(), TUserColorDataForm::BookDtp);
        // Typed without the dash, the digits must still find the code 11-0030.
        QTest::keyClicks(entry->EditSearch, QStringLiteral("110030"));
        // The text is copied while the form is open, because its labels can't be relied on after
        // the modal run.
        outcome = entry->LabelSearch->text();
        QTest::mouseClick(entry->sbOK, Qt::LeftButton);
    });
    w.ChipMouseDown(Chip(0, 2), Qt::RightButton);
    // The expected text comes from the string table of the current language, so the check doesn't
    // depend on the wording.
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("UserColorData"));
    EXPECT_EQ(outcome, texts.GetString(5));  // found
    // The lookup went through this same window, so its book and its current entry must be back
    // where they were.
    EXPECT_EQ(w.LibraryNameComboBx->currentText(), "Users");
    EXPECT_EQ(w.GetCurrentIndex(), 2);
    TColorData edited, next;
    ASSERT_TRUE(w.ReadEntry(2, edited));
    EXPECT_EQ(edited.GetColorName(), "Found");
    // The name was typed, but the colour comes from entry 30 of the other book: (30, 60, 90).
    EXPECT_EQ(edited.GetColorRef(), PackRGB(30, 60, 90));  // book entry 30
    ASSERT_TRUE(w.ReadEntry(3, next));
    EXPECT_EQ(next.GetColorName(), "u3");
    TDtpBookFile book;
    ASSERT_TRUE(book.Open(w.WorkingCopy));
    EXPECT_EQ(book.Count(), 10);
    EXPECT_EQ(ReadFile(source), shipped);
}

// The page field takes numbers only; emptied it stands for page 1.
TEST_F(DTPColorLibraryTest, ThePageFieldIsANumberField)
{
    // 140 entries make 20 book pages. With five in view the bar reaches 15, so page 12 can be
    // scrolled to without being cut off.
    MakeBook(QStringLiteral("Long"), 140);
    TDTPColorLibraryForm& w = Open();
    OpenNamed(QStringLiteral("Long"));
    ASSERT_NE(qobject_cast<TNumEdit*>(w.findChild<QWidget*>(QStringLiteral("EditPage"))), nullptr);
    QTest::keyClick(w.EditPage, Qt::Key_A, Qt::ControlModifier);
    // The "x" is dropped and the digits around it join to 12, which is scroll value 11.
    QTest::keyClicks(w.EditPage, QStringLiteral("1x2"));
    EXPECT_EQ(w.EditPage->text(), "12");
    EXPECT_EQ(w.ScrollBarPantone->value(), 11);
    QTest::keyClick(w.EditPage, Qt::Key_A, Qt::ControlModifier);
    // Emptying the field goes to page 1 and also writes the "1" back into it.
    QTest::keyClick(w.EditPage, Qt::Key_Backspace);
    EXPECT_EQ(w.ScrollBarPantone->value(), 0);
    EXPECT_EQ(w.EditPage->text(), "1");
}

TEST_F(DTPColorLibraryTest, SaveAsCopiesTheWorkingCopyAndAsksBeforeReplacing)
{
    TDTPColorLibraryForm& w = Open();
    const QString folder = scratch.file(QStringLiteral("copies"));
    QDir().mkpath(folder);
    w.PFMDirectoryListBox->SelectFolder(folder);
    w.SbSaveAsClick();
    EXPECT_FALSE(w.sbSv_as->isEnabled());
    w.FileEdit->setText(QStringLiteral("mine"));
    EXPECT_TRUE(w.sbSv_as->isEnabled());
    // Return does the work of the button. The missing extension is added, and the window goes back
    // to read mode afterwards.
    w.FileEditKeyDown(Qt::Key_Return);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/mine.ucl")), ReadFile(w.WorkingCopy));
    EXPECT_EQ(w.FileMode, TDTPColorLibraryForm::ModeRead);
    EXPECT_TRUE(w.SbRead->isChecked());

    // The list compares names without regard to case.
    WriteFile(folder + QStringLiteral("/mine.ucl"), "other");
    w.FileMask = QStringLiteral("*.ucl");
    // The list is filled again so that it contains mine.ucl, against which the typed name is
    // compared.
    w.FillFileList();
    w.SbSaveAsClick();
    w.FileEdit->setText(QStringLiteral("MINE.ucl"));
    // Cancel is queued for the first press only. The second press meets no queued Cancel and
    // replaces the file.
    messages.Answers = { mrCancel };
    w.sbSv_asClick();
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/mine.ucl")), "other");
    EXPECT_EQ(w.FileMode, TDTPColorLibraryForm::ModeSaveAs);  // Cancel does not reset
    w.sbSv_asClick();
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/MINE.ucl")), ReadFile(w.WorkingCopy));

    // Pressed in read mode the button only warns.
    messages.Shown.clear();
    w.SbReadClick();
    w.FileEdit->setText(QStringLiteral("x"));
    w.sbSv_asClick();
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, MessageStrings.GetString(0));
}

TEST_F(DTPColorLibraryTest, RenameTakesPlainNamesAndDeleteAsksFirst)
{
    TDTPColorLibraryForm& w = Open();
    const QString folder = scratch.file(QStringLiteral("copies"));
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/a.ucl"), "a");
    WriteFile(folder + QStringLiteral("/b.ucl"), "b");
    WriteFile(folder + QStringLiteral("/default.fcr"), "d");
    w.PFMDirectoryListBox->SelectFolder(folder);
    w.FileMask = QStringLiteral("*.ucl");
    // The list is filled again before each selection because the step before may have renamed or
    // deleted a file.
    const auto select = [&](const QString& name) {
        w.FillFileList();
        const auto found = w.PFMFileListBox->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            w.PFMFileListBox->setCurrentItem(found.first());
    };
    struct Case {
        const char* typed;
        const char* expectFile;
        bool message;
    };
    // The cases build on each other in one folder. "../up" is refused as a path and "b" because
    // b.ucl exists. "c" turns a.ucl into c.ucl, and "d.UCL" then renames that file and keeps the
    // extension as typed.
    for (const Case& c : { Case { "../up", "a.ucl", true }, Case { "b", "a.ucl", true },
             Case { "c", "c.ucl", false }, Case { "d.UCL", "d.UCL", false } }) {
        messages.Shown.clear();
        select(QFileInfo::exists(folder + QStringLiteral("/a.ucl")) ? QStringLiteral("a.ucl")
                                                                     : QStringLiteral("c.ucl"));
        w.SbRenameClick();
        dialogs.Inputs = { QString::fromLatin1(c.typed) };
        // A double click in the list carries out the current mode, so the mode button has to be
        // pressed first. Each attempt, refused or not, ends in read mode.
        w.PFMFileListBoxDblClick();
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QString::fromLatin1(c.expectFile))) << c.typed;
        EXPECT_EQ(!messages.Shown.empty(), c.message) << c.typed;
        EXPECT_EQ(w.FileMode, TDTPColorLibraryForm::ModeRead);
    }
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/b.ucl")), "b");
    // "default.fcr" keeps its name without a question.
    w.FileMask = QStringLiteral("*.fcr");
    select(QStringLiteral("default.fcr"));
    w.SbRenameClick();
    // The earlier questions are cleared, so an empty list afterwards proves that none was asked
    // for this file.
    dialogs.InputRequests.clear();
    w.PFMFileListBoxDblClick();
    EXPECT_TRUE(dialogs.InputRequests.empty());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/default.fcr")));

    w.FileMask = QStringLiteral("*.ucl");
    messages.Shown.clear();
    // The first deletion is answered with Cancel and the second meets no queued Cancel. The
    // question is asked both times, hence two messages.
    messages.Answers = { mrCancel };
    select(QStringLiteral("b.ucl"));
    w.SbDeleteClick();
    w.PFMFileListBoxDblClick();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/b.ucl")));
    select(QStringLiteral("b.ucl"));
    w.SbDeleteClick();
    w.PFMFileListBoxDblClick();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/b.ucl")));
    EXPECT_EQ(messages.Shown.size(), 2u);
}

TEST_F(DTPColorLibraryTest, BookMakerTakesItsFilesThroughDialogs)
{
    TDTPColorLibraryForm& w = Open();
    const QString input = scratch.file(QStringLiteral("tcx.txt"));
    const QString output = pantone + QStringLiteral("/Made.pcl");
    WriteFile(input, exportLines(12));

    dialogs.Files = {};  // cancelled at the first dialog: nothing happens
    w.sbMakeClick();
    EXPECT_EQ(dialogs.FileRequests.size(), 1u);
    EXPECT_FALSE(dialogs.FileRequests[0].Save);

    // The second name has no extension; the book must still be written as Made.pcl and then appear
    // in the list of books.
    dialogs.Files = { input, pantone + QStringLiteral("/Made") };
    w.sbMakeClick();
    ASSERT_TRUE(QFileInfo::exists(output));
    EXPECT_TRUE(dialogs.FileRequests.back().Save);
    EXPECT_GE(w.LibraryNameComboBx->findText(QStringLiteral("Made")), 0);
    TDtpBookFile book;
    ASSERT_TRUE(book.Open(output));
    EXPECT_EQ(book.Count(), 12);
    // The reader lets go of the file before the next runs work on the same path.
    book.Close();

    // An existing book: Cancel keeps it.
    const QByteArray made = ReadFile(output);
    // Three entries instead of twelve, so a book replaced by mistake would differ from the bytes
    // kept above.
    WriteFile(input, exportLines(3));
    dialogs.Files = { input, output };
    messages.Answers = { mrCancel };
    w.sbMakeClick();
    EXPECT_EQ(ReadFile(output), made);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, MessageStrings.GetString(87));

    // A bad line is named in the message and nothing is written.
    WriteFile(input, exportLines(2) + "broken line\n");
    dialogs.Files = { input, output };
    messages.Shown.clear();
    w.sbMakeClick();
    // The first message is the question about replacing the existing book, and the second names
    // the bad line, the third after two good ones.
    ASSERT_EQ(messages.Shown.size(), 2u);
    EXPECT_TRUE(messages.Shown[1].Text.contains("Line 3")) << messages.Shown[1].Text.toStdString();
    EXPECT_EQ(ReadFile(output), made);
}

// Red-dominant pixels inside a rectangle of a 24-bit page.
int redPixels(TSarvikBitmap& page, const QRect& r)
{
    // The limits let softened edges of red text count while white and black do not. bottom() and
    // right() of a QRect lie inside it, so both loops include them.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint32_t p = page.GetPixel(x, y);  // 0x00BBGGRR
            if ((p & 0xFF) > 150 && ((p >> 8) & 0xFF) < 110 && ((p >> 16) & 0xFF) < 110)
                ++n;
        }
    return n;
}

TEST_F(DTPColorLibraryTest, PageImageLaysTheChipsOutAsPrinted)
{
    TDTPColorLibraryForm& w = Open();
    const int width = 1300, height = 1800;
    // Large: 5 book pages across, 7 rows; 3 tags, t = 23, block 69.
    TSarvikBitmap page;
    int printed = 0;
    // Nine printed pages are asked for, but the book ends after two, and the number really made
    // comes back in "printed".
    ASSERT_TRUE(w.BuildPageImage(page, 1, 1, 9, width, height, printed));
    EXPECT_EQ(printed, 2);  // 40 entries: 35 on the first page, 5 on the second
    // Both printed pages share one bitmap, stacked in bands of the page height.
    ASSERT_EQ(page.Height, 2 * height);
    // Here cw = (1300 - 80 - 48) / 5 = 234 and ch = (1800 - 552 - 100) / 7 = 164. The sums must
    // follow the layout in the window's code, or the samples below miss their chips.
    const int t = 23, cw = (width - 4 * 20 - 48) / 5, ch = (height - 8 * 3 * t - 100) / 7;
    const int rowStep = ch + 3 * t, columnStep = cw + 20;
    // Gives the centre of a chip, where rounding at the edges can't matter. Entry 0 lies in the
    // lower band at x = 24 + 117 = 141 and y = 1800 + 50 + 23 + 82 = 1955.
    const auto chip = [&](int bandTop, int column, int r) {
        return QPoint(24 + column * columnStep + cw / 2, bandTop + 50 + r * rowStep + t + ch / 2);
    };
    // The first printed page lies in the lower band.
    for (int entry : { 0, 6, 7, 34 }) {
        const QPoint p = chip(height, entry / 7, entry % 7);
        EXPECT_EQ(page.GetPixel(p.x(), p.y()) & 0xFFFFFF, uint32_t(entry | (2 * entry) << 8 | (3 * entry) << 16))
            << entry;
    }
    const QPoint second = chip(0, 0, 0);  // entry 35 starts the upper band
    EXPECT_EQ(page.GetPixel(second.x(), second.y()) & 0xFFFFFF, uint32_t(35 | 70 << 8 | 105 << 16));
    // The upper band starts at entry 35, so its second column would start at 35 + 7 = 42.
    const QPoint past = chip(0, 1, 0);  // entry 42 does not exist
    EXPECT_EQ(page.GetPixel(past.x(), past.y()) & 0xFFFFFF, 0xFFFFFFu);
    // Each slot has its red "<n>" label above its chips.
    EXPECT_GT(redPixels(page, QRect(24, height + 50, cw, t)), 0);
    // Just below the label lies the chip of entry 0, which is black, so no red may be found there.
    EXPECT_EQ(redPixels(page, QRect(24, height + 50 + t + 2, cw, ch - 4)), 0);

    // Starting at book page 2 the first chip is entry 7; small layout.
    TSarvikBitmap small;
    ASSERT_TRUE(w.BuildPageImage(small, 0, 2, 1, width, height, printed));
    EXPECT_EQ(printed, 1);
    // The small layout has ten columns and 14 chips from top to bottom: scw = (1300 - 90 - 48) /
    // 10 = 116 and sch = (1800 - 368 - 100) / 14 = 95.
    const int scw = (width - 9 * 10 - 48) / 10;
    const int sch = (height - (14 + 2) * t - 100) / 14;
    const QPoint firstSmall(24 + scw / 2, 50 + t + sch / 2);
    EXPECT_EQ(small.GetPixel(firstSmall.x(), firstSmall.y()) & 0xFFFFFF, uint32_t(7 | 14 << 8 | 21 << 16));
}

TEST_F(DTPColorLibraryTest, PrintingChecksItsPageInputsAndSavesOrPrints)
{
    TDTPColorLibraryForm& w = Open();
    struct Case {
        const char* start;
        const char* count;
    };
    // The 40 entries make six book pages, so a start of 7 is past the end. A start that is no
    // number or is 0, and a count of 0 or nothing, are refused too, each with one message.
    for (const Case& c : { Case { "x", "1" }, Case { "0", "1" }, Case { "7", "1" }, Case { "1", "0" },
             Case { "1", "" } }) {
        messages.Shown.clear();
        EXPECT_FALSE(w.PrintLibrary(1, QString::fromLatin1(c.start), 2, 1, QString::fromLatin1(c.count)))
            << c.start << " " << c.count;
        EXPECT_EQ(messages.Shown.size(), 1u) << c.start << " " << c.count;
    }
    const QString base = scratch.file(QStringLiteral("pages"));
    paletteForm->rzedLocatePrint->setText(base);
    // The path has no extension; the chosen save filter decides it, and 5 gives ".png".
    paletteForm->SaveDialogFilterIndex = 5;
    ASSERT_TRUE(w.PrintLibrary(0, QStringLiteral("1"), 2, 1, QStringLiteral("3")));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".png")));
    paletteForm->SaveDialogFilterIndex = 12;
    EXPECT_TRUE(w.PrintLibrary(0, QStringLiteral("1"), 2, 1, QStringLiteral("1")));

    const QString pdf = scratch.file(QStringLiteral("book.pdf"));
    // The output is sent to a PDF file so that the test needs no real printer.
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(pdf);
    EXPECT_TRUE(w.PrintLibrary(1, QStringLiteral("2"), 0, 1, QStringLiteral("5")));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // Printer() hands out a shared object, so the file name is cleared to keep later printing from
    // going to this path.
    Printer().setOutputFileName(QString());
}

TEST_F(DTPColorLibraryTest, DamagedWorkingCopyLeavesThePagesAlone)
{
    TDTPColorLibraryForm& w = Open();
    // In the layout userBook writes, these 12 bytes are the number 501, a count of 2147483647 and
    // only four more bytes, so the promised entries are not there.
    WriteFile(pantone + QStringLiteral("/Hostile.pcl"), QByteArray::fromHex("f5010000ffffff7f00000000"));
    // The file was added after the window opened, so the list must be filled again before
    // OpenNamed can find it.
    w.FillBookList(QString());
    OpenNamed(QStringLiteral("Hostile"));
    TColorData record;
    uint32_t colorRef = 0;
    QString text;
    EXPECT_FALSE(w.SearchColor(QStringLiteral("1"), &record, false, false));
    EXPECT_FALSE(w.FindNearestColor(1, 2, 3, colorRef, nullptr, text));
    EXPECT_FALSE(w.PrintLibrary(1, QStringLiteral("1"), 2, 1, QStringLiteral("1")));
    // Without a readable entry there are no tags to offer, so the list stays empty.
    EXPECT_EQ(w.rzcomboTagChange->count(), 0);
    w.sbAllToPaletteClick();
    // No timer is set to close a dialog here: the right click must return without opening one, or
    // the test would hang.
    w.ChipMouseDown(Chip(0, 0), Qt::RightButton);
}

} // namespace
