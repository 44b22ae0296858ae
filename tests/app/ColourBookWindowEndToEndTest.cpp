// The colour book window beside the palette window: entries edited in a
// book are asked about before another book or the program's end would drop
// them; its file commands work on the user's colour folder; a book made
// with "make" on the offered road is listed and opens.
#include "ColourLibraryFrame.h"

#include "colour/DtpBookMaker.h"
#include "colour/DtpColorBook.h"
#include "colour_controls/FolderTree.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ColourBookWindowTest : public ColourLibraryFrameTest {};

class BookEditDropTest : public ColourLibraryFrameTest, public ::testing::WithParamInterface<int> {};

// An entry edited in a book of user entries is kept when another book is
// chosen: Yes saves the book as a copy of the user's, which Read opens
// again, and later edits go back into that copy.
TEST_P(BookEditDropTest, AnEditedBookIsAskedAboutBeforeAnotherBookReplacesIt)
{
    const int answer = GetParam();
    const QString list = scratch.file("list.txt");
    ASSERT_NO_FATAL_FAILURE(writeColourList(list, 20));
    ASSERT_EQ(DtpBookMaker::Make(list, ColorFolder + QStringLiteral("/Pantone/PANTONE f + h paper.pcl"),
                  DtpBookMaker::DefaultBookName())
                  .Code,
        0u);
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Users.pcl"), 10));
    const QByteArray shipped = [] {
        QFile f(ColorFolder + QStringLiteral("/Pantone/Users.pcl"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TDTPColorLibraryForm& book = showBookWindow();
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Users")));
    ASSERT_EQ(chipText(book, 0, 2), "u2");
    ASSERT_NO_FATAL_FAILURE(renameChip(book, 0, 2, QStringLiteral("Renamed")));
    ASSERT_EQ(chipText(book, 0, 2), "Renamed");
    ASSERT_TRUE(Questions.isEmpty());

    Answers = { answer };
    FileAnswers = { ownFolder + QStringLiteral("/kept") };
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("PANTONE f + h paper")));
    ASSERT_EQ(Questions.size(), 1) << "asked before the edit is dropped";
    const QString kept = ownFolder + QStringLiteral("/kept.ucl");
    if (answer == mrCancel) {
        EXPECT_EQ(chipText(book, 0, 2), "Renamed") << "the edited book stays";
        EXPECT_EQ(book.LibraryNameComboBx->currentText(), "Users");
        EXPECT_FALSE(QFileInfo::exists(kept));
        return;
    }
    EXPECT_EQ(chipText(book, 0, 2), "11-0002 TCX") << "the chosen book is shown";
    if (answer == mrNo) {
        EXPECT_FALSE(QFileInfo::exists(kept));
        return;
    }
    ASSERT_EQ(FileRequests.size(), 1u);
    EXPECT_TRUE(FileRequests[0].Save);
    TDtpBookFile copy;
    TColorData entry;
    ASSERT_TRUE(copy.Open(kept) && copy.ReadEntry(2, entry));
    EXPECT_EQ(entry.GetColorName(), "Renamed");
    QFile source(ColorFolder + QStringLiteral("/Pantone/Users.pcl"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), shipped) << "the book of the list is left as it came";

    // Read opens the copy again, and the next edit goes back into it.
    ASSERT_TRUE(book.SbRead->isChecked());
    ASSERT_NO_FATAL_FAILURE(doubleClickFile(*book.PFMFileListBox, QStringLiteral("kept.ucl")));
    EXPECT_EQ(chipText(book, 0, 2), "Renamed");
    ASSERT_NO_FATAL_FAILURE(renameChip(book, 0, 3, QStringLiteral("Again")));
    Answers = { mrYes };
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Users")));
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_EQ(FileRequests.size(), 1u) << "the copy's own file takes the edit";
    TDtpBookFile again;
    ASSERT_TRUE(again.Open(kept) && again.ReadEntry(3, entry));
    EXPECT_EQ(entry.GetColorName(), "Again");
    EXPECT_EQ(chipText(book, 0, 2), "u2") << "the book of the list, as shipped";
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, BookEditDropTest, ::testing::Values(mrYes, mrNo, mrCancel),
    [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == mrYes ? "Yes" : info.param == mrNo ? "No" : "Cancel");
    });

// The program's end asks about an edited book as well.
TEST_F(ColourBookWindowTest, TheProgramsEndAsksAboutAnEditedBook)
{
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Users.pcl"), 10));
    TDTPColorLibraryForm& book = showBookWindow();
    ASSERT_EQ(book.LibraryNameComboBx->currentText(), "Users") << "the only book, shown";
    ASSERT_NO_FATAL_FAILURE(renameChip(book, 0, 1, QStringLiteral("Renamed")));
    Answers = { mrCancel };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FExitItem));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(MainForm->isVisible());
    Answers = { mrNo };
    const QPointer<TMainForm> frame = MainForm;
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FExitItem));
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_TRUE(!frame || !frame->isVisible()) << "the program ends";
}

// The palette window's library list, left for the printer colours and back
// to the book, asks about an edited book before the book is opened again.
TEST_F(ColourBookWindowTest, ThePaletteWindowsLibraryListAsksAboutAnEditedBook)
{
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Users.pcl"), 10));
    TDTPColorLibraryForm& book = showBookWindow();
    ASSERT_EQ(book.LibraryNameComboBx->currentText(), "Users") << "the only book, shown";
    ASSERT_NO_FATAL_FAILURE(renameChip(book, 0, 2, QStringLiteral("Renamed")));
    QComboBox& libraries = *PaletteForm->rzcomboboxLibrary;
    const auto awayAndBack = [&] {
        libraries.setFocus();
        QTest::keyClick(&libraries, Qt::Key_Down);
        ASSERT_EQ(PaletteForm->LibraryKind, int(LibraryPrinter));
        QTest::keyClick(&libraries, Qt::Key_Home);
        ASSERT_EQ(PaletteForm->LibraryKind, int(LibraryPantone));
        QCoreApplication::processEvents();
    };
    Answers = { mrCancel };
    ASSERT_NO_FATAL_FAILURE(awayAndBack());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(chipText(book, 0, 2), "Renamed") << "Cancel keeps the edit";
    Answers = { mrNo };
    ASSERT_NO_FATAL_FAILURE(awayAndBack());
    ASSERT_EQ(Questions.size(), 2);
    EXPECT_EQ(chipText(book, 0, 2), "u2") << "No opens the book as it came";
}

// The colour-entry dialog of the user colour library looks colours up in
// another book through the book window: with the book's edits pending it
// asks once, and Cancel keeps them.
TEST_F(ColourBookWindowTest, ALookUpInAnotherBookAsksOnceAboutAnEditedBook)
{
    const QString list = scratch.file("list.txt");
    ASSERT_NO_FATAL_FAILURE(writeColourList(list, 20));
    ASSERT_EQ(DtpBookMaker::Make(list, ColorFolder + QStringLiteral("/Pantone/PANTONE f + h paper.pcl"),
                  DtpBookMaker::DefaultBookName())
                  .Code,
        0u);
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Users.pcl"), 10));
    TDTPColorLibraryForm& book = showBookWindow();
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Users")));
    ASSERT_NO_FATAL_FAILURE(renameChip(book, 0, 2, QStringLiteral("Renamed")));

    TUserColorLibForm& library = showUserLibrary();
    Answers = { mrCancel };
    int askedInDialog = -1;
    QTimer::singleShot(0, [&] {
        const auto guard = closeModalOnExit();
        auto* dialog = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cbColorBook->setFocus();
        for (int press = 0; press < 8 && dialog->cbColorBook->currentIndex() < TUserColorDataForm::BookDtp; ++press)
            QTest::keyClick(dialog->cbColorBook, Qt::Key_Down);
        ASSERT_EQ(dialog->cbColorBook->currentIndex(), TUserColorDataForm::BookDtp);
        // The kind opens the first book of the dialog's list.
        ASSERT_EQ(dialog->PantoneComboBx->currentText(), "PANTONE f + h paper");
        askedInDialog = int(Questions.size());
        QTest::mouseClick(dialog->sbCancel, Qt::LeftButton);
    });
    QTableWidget& grid = *library.StringGrid;
    const QPoint at = grid.visualRect(grid.model()->index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(askedInDialog, 1) << "one question for the look-up";
    TColorData entry;
    ASSERT_TRUE(book.ReadEntry(2, entry));
    EXPECT_EQ(entry.GetColorName(), "Renamed") << "Cancel keeps the edit";
    EXPECT_EQ(book.LibraryNameComboBx->currentText(), "Users");
}

// Save As, Save over a listed file, Rename and Read through the window's own
// buttons, file list and name field, in the user's colour folder.
TEST_F(ColourBookWindowTest, TheBookWindowsFileCommandsAreAtHand)
{
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Users.pcl"), 10));
    ASSERT_NO_FATAL_FAILURE(
        writeUserBook(ColorFolder + QStringLiteral("/Pantone/Others.pcl"), 10, QStringLiteral("o")));
    TDTPColorLibraryForm& book = showBookWindow();
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Users")));
    for (QWidget* control : std::initializer_list<QWidget*> { book.SbRead, book.SbSave, book.SbSaveAs,
             book.SbRename, book.SbDelete, book.FileEdit, book.sbSv_as, book.PFMFileListBox,
             book.PFMDirectoryListBox })
        ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
    EXPECT_EQ(QDir(book.FileListFolder()).canonicalPath(), QDir(ownFolder).canonicalPath());

    // Save As: a typed name, then the Save button.
    QTest::mouseClick(book.SbSaveAs, Qt::LeftButton);
    QTest::keyClicks(book.FileEdit, QStringLiteral("mine"));
    ASSERT_TRUE(book.sbSv_as->isEnabled());
    QTest::mouseClick(book.sbSv_as, Qt::LeftButton);
    const QString mine = ownFolder + QStringLiteral("/mine.ucl");
    ASSERT_TRUE(QFileInfo::exists(mine));
    ASSERT_EQ(book.PFMFileListBox->findItems(QStringLiteral("mine.ucl"), Qt::MatchExactly).size(), 1);

    // An edit, then Save by a double click on the listed copy.
    ASSERT_NO_FATAL_FAILURE(renameChip(book, 0, 4, QStringLiteral("Saved")));
    QTest::mouseClick(book.SbSave, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(doubleClickFile(*book.PFMFileListBox, QStringLiteral("mine.ucl")));
    {
        TDtpBookFile copy;
        TColorData entry;
        ASSERT_TRUE(copy.Open(mine) && copy.ReadEntry(4, entry));
        EXPECT_EQ(entry.GetColorName(), "Saved");
    }

    // Rename by a double click and the name asked for.
    const auto previousInput = SetInputQueryHandler([](const TInputQueryRequest&, QString& value) {
        value = QStringLiteral("yours");
        return true;
    });
    const auto restore = qScopeGuard([&] { SetInputQueryHandler(previousInput); });
    QTest::mouseClick(book.SbRename, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(doubleClickFile(*book.PFMFileListBox, QStringLiteral("mine.ucl")));
    EXPECT_FALSE(QFileInfo::exists(mine));
    const QString yours = ownFolder + QStringLiteral("/yours.ucl");
    EXPECT_TRUE(QFileInfo::exists(yours));
    // The copy keeps taking the edits under its new name: saving them when
    // another book is chosen writes the renamed file, not the old name.
    ASSERT_NO_FATAL_FAILURE(renameChip(book, 0, 5, QStringLiteral("Renamed")));
    Answers = { mrYes };
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Others")));
    ASSERT_EQ(Questions.size(), 1);
    Questions.clear();
    EXPECT_FALSE(QFileInfo::exists(mine)) << "the old name came back";
    {
        TDtpBookFile copy;
        TColorData entry;
        ASSERT_TRUE(copy.Open(yours) && copy.ReadEntry(5, entry));
        EXPECT_EQ(entry.GetColorName(), "Renamed");
    }

    // Read the copy back over another book: the saved edit shows.
    ASSERT_EQ(chipText(book, 0, 4), "o4");
    ASSERT_TRUE(book.SbRead->isChecked());
    ASSERT_NO_FATAL_FAILURE(doubleClickFile(*book.PFMFileListBox, QStringLiteral("yours.ucl")));
    EXPECT_EQ(chipText(book, 0, 4), "Saved");
    EXPECT_TRUE(Questions.isEmpty()) << "nothing was left unsaved";
}

// A book made with "make" on the road its dialogs offer lands in the user's
// colour folder; the book list shows it and choosing it shows its chips.
TEST_F(ColourBookWindowTest, ABookMadeOnTheOfferedRoadCanBeOpened)
{
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Users.pcl"), 10));
    const QString list = scratch.file("list.txt");
    ASSERT_NO_FATAL_FAILURE(writeColourList(list, 12));
    TDTPColorLibraryForm& book = showBookWindow();
    ASSERT_TRUE(book.sbMake->isVisible());
    // The save dialog is answered in the folder it offers.
    SetFileDialogHandler([this, list](const TFileDialogRequest& request) {
        FileRequests.push_back(request);
        return request.Save ? request.Folder + QStringLiteral("/Made") : list;
    });
    QTest::mouseClick(book.sbMake, Qt::LeftButton);
    ASSERT_EQ(FileRequests.size(), 2u);
    ASSERT_TRUE(QFileInfo::exists(ownFolder + QStringLiteral("/Made.pcl"))) << FileRequests[1].Folder.toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Made")));
    EXPECT_EQ(chipText(book, 1, 3), "11-0010 TCX");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Books are the ".pcl" files of the folders in any letter case; a file
// whose name only ends in "pcl" is none.
TEST_F(ColourBookWindowTest, BooksAreListedByTheirExtensionInAnyCase)
{
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Users.pcl"), 10));
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Zed.PCL"), 10, QStringLiteral("z")));
    writeFile(ColorFolder + QStringLiteral("/Pantone/notes_pcl"), "not a book");
    TDTPColorLibraryForm& book = showBookWindow();
    QStringList listed;
    for (int i = 0; i < book.LibraryNameComboBx->count(); ++i)
        listed << book.LibraryNameComboBx->itemText(i);
    EXPECT_TRUE(listed.contains(QStringLiteral("Zed"))) << listed.join('|').toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("notes"))) << listed.join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Zed")));
    EXPECT_EQ(chipText(book, 0, 4), "z4");
}

} // namespace
