// The user colour library window: libraries loaded and saved, colours found
// by name and by nearest colour over folders, palettes relinked, libraries
// made from a colour way and printed.
#include "ColourControlsFixture.h"

#include "colour/ChoiceColor.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/UserColorData_F.h"
#include "colour_controls/UserColor_F.h"
#include "imaging/SarvikBitmap.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTimer>

namespace {

// The null argument is the library path, so a colour made here belongs to no file until SaveToFile
// stamps one on it. The caller owns the result, which is what lets it go straight into an entry
// list.
std::unique_ptr<TColorData> userColour(const QString& name, uint8_t red, uint8_t green, uint8_t blue)
{
    auto c = std::make_unique<TColorData>();
    c->SetUserColor(0, 0, 0, red, green, blue, nullptr, &name);
    return c;
}

// Gives each test its own document and library window on top of the shared controls fixture. The
// window is also published through the global UserColorLibForm, because code such as
// RelinkPaletteUserColors takes no window argument.
class UserColorLibTest : public ColourControlsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the document, the user colour folder and the window
        // are all built on what it prepares.
        ColourControlsTest::SetUp();
        MakeDocument();
        userFolder = UserColorLibraryFile::UserColorFolder();
        form = std::make_unique<TUserColorLibForm>();
        // The global is a plain pointer that owns nothing; the unique_ptr member decides how long
        // the window lives.
        UserColorLibForm = form.get();
    }
    void TearDown() override
    {
        // Cleared before the window is destroyed, so nothing that runs during the rest of the
        // teardown can reach a dead window through the global.
        UserColorLibForm = nullptr;
        form.reset();
        ColourControlsTest::TearDown();
    }

    // A library of the named colours, each (r, g, b).
    QString WriteLibrary(const QString& path, const std::vector<std::tuple<QString, int, int, int>>& colours)
    {
        TColorEntryList entries;
        for (const auto& [name, r, g, b] : colours)
            entries.push_back(userColour(name, uint8_t(r), uint8_t(g), uint8_t(b)));
        // Tests name nested targets such as deep/inner/b.ucl, so the parent folders are made
        // before the write.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Write returns an error code with 0 for success. EXPECT is used because an ASSERT needs a
        // function returning void, and this one hands back the path.
        EXPECT_EQ(UserColorLibraryFile::Write(path, entries), 0u);
        return path;
    }

    QString userFolder;
    std::unique_ptr<TUserColorLibForm> form;
};

TEST_F(UserColorLibTest, SaveAsksBeforeReplacingAndStampsThePath)
{
    const QString path = userFolder + QStringLiteral("/mine.ucl");
    EXPECT_FALSE(form->SaveToFile(path));  // an empty list writes nothing
    EXPECT_FALSE(QFileInfo::exists(path));

    form->Entries.push_back(userColour(QStringLiteral("Sky"), 1, 2, 3));
    ASSERT_TRUE(form->SaveToFile(path));
    EXPECT_TRUE(messages.Shown.empty());
    // The stamped path is what later ties a user colour to its library, and the palette window's
    // print location follows the same save.
    EXPECT_EQ(form->Entries[0]->GetFileName(), path);
    EXPECT_EQ(paletteForm->rzedLocatePrint->text(), path);

    // The bytes on disk are kept so that a cancelled save can be shown to have left the file
    // exactly as it was, not merely present.
    const QByteArray saved = ReadFile(path);
    form->Entries.push_back(userColour(QStringLiteral("Rose"), 4, 5, 6));
    // One answer is queued, so only the next question is cancelled; the save after it is answered
    // with OK.
    messages.Answers = { mrCancel };
    EXPECT_FALSE(form->SaveToFile(path));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Caption, "Warning");
    EXPECT_EQ(messages.Shown[0].Text, MessageStrings.GetString(87));
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_TRUE(form->SaveToFile(path));  // OK replaces it
    EXPECT_TRUE(form->LoadFromFile(path));
    // Two, not four: loading replaces the two entries already in memory instead of appending to
    // them.
    EXPECT_EQ(form->EntryCount(), 2);
}

TEST_F(UserColorLibTest, DamagedLibraryShowsItsMessageAndLeavesTheListEmpty)
{
    const QString path = userFolder + QStringLiteral("/bad.ucl");
    WriteFile(path, QByteArray::fromHex("f5010000" "02000000" "0100"));
    // An entry is put in beforehand so that the count of 0 below proves the failed load cleared
    // the list, rather than that it was empty all along.
    form->Entries.push_back(userColour(QStringLiteral("old"), 1, 1, 1));
    EXPECT_FALSE(form->LoadFromFile(path));
    EXPECT_EQ(form->EntryCount(), 0);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(ErrReadFile));
    // Emptied so that the next count covers the second load alone. A missing file reports
    // ErrCreateFile, where the damaged one reported ErrReadFile.
    messages.Shown.clear();
    EXPECT_FALSE(form->LoadFromFile(userFolder + QStringLiteral("/none.ucl")));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(ErrCreateFile));
}

TEST_F(UserColorLibTest, FindColorWalksSubFoldersWithoutChangingTheCurrentFolder)
{
    const QString root = scratch.file(QStringLiteral("libs"));
    WriteLibrary(root + QStringLiteral("/a.ucl"), { { "Red", 255, 0, 0 } });
    WriteLibrary(root + QStringLiteral("/CAPS.UCL"), { { "Hidden", 1, 1, 1 } });
    WriteLibrary(root + QStringLiteral("/deep/inner/b.ucl"), { { "Lime", 0, 255, 0 }, { "Navy", 0, 0, 128 } });
    // Taken before any search, to be compared after several folder walks: relative paths elsewhere
    // in the program would break if a search left the process in another folder.
    const QString before = QDir::currentPath();
    TColorData record;

    // Names match whatever their case, so "red" finds "Red". Entry numbers start at 1, which
    // leaves 0 free to mean no entry.
    EXPECT_TRUE(form->FindColor(QStringLiteral("red"), root, false, record));
    EXPECT_EQ(form->CurrentEntry, 1);
    // Navy lies two folders down, so the search of the root alone misses it and only the recursive
    // one succeeds.
    EXPECT_FALSE(form->FindColor(QStringLiteral("NAVY"), root, false, record));
    ASSERT_TRUE(form->FindColor(QStringLiteral("NAVY"), root, true, record));
    // Navy is the second colour of b.ucl. A hit also leaves its library as the window's current
    // one, which is why the title and the print location change with it.
    EXPECT_EQ(form->CurrentEntry, 2);
    EXPECT_EQ(form->windowTitle(), root + QStringLiteral("/deep/inner/b.ucl"));
    EXPECT_EQ(paletteForm->rzedLocatePrint->text(), root + QStringLiteral("/deep/inner/b.ucl"));
    // A library whose extension is in capitals is not searched, though
    // listed with the others.
    EXPECT_FALSE(form->FindColor(QStringLiteral("hidden"), root, true, record));
    form->FillFileList(root, QStringLiteral("*.ucl"));
    // The two are a.ucl and CAPS.UCL. The list covers the given folder only, so b.ucl is not
    // counted.
    EXPECT_EQ(form->FileListView->count(), 2);
    EXPECT_EQ(QDir::currentPath(), before);
    // An empty folder name finds nothing, even with sub-folders asked for; it is not taken as the
    // current folder.
    EXPECT_FALSE(form->FindColor(QStringLiteral("red"), QString(), true, record));

    TColorData found;
    form->FindColor(QStringLiteral("lime"), root, true, record);
    EXPECT_EQ(record.GetColorName(), "Lime");
    // Set before the copy because GetCurrentColor must carry over the name, the colour and the
    // user flag while leaving the receiver's own protection alone.
    found.SetProtect(true);
    form->GetCurrentColor(found);
    EXPECT_EQ(found.GetColorName(), "Lime");
    EXPECT_EQ(found.GetGreen(), 255);
    EXPECT_TRUE(found.GetProtect());
    EXPECT_TRUE(found.GetFlags() & ColorFlagUser);
}

TEST_F(UserColorLibTest, LocateColorKeepsTheFirstOfEqualCandidates)
{
    const QString root = scratch.file(QStringLiteral("near"));
    // Against (100, 100, 100), tieA is 10 too high in blue and tieB 10 too low, so they are
    // equally near. The one met first, in a.ucl, has to win, so a later candidate must be strictly
    // nearer to replace it.
    WriteLibrary(root + QStringLiteral("/a.ucl"), { { "far", 0, 0, 0 }, { "tieA", 100, 100, 110 } });
    WriteLibrary(root + QStringLiteral("/b.ucl"), { { "tieB", 100, 100, 90 }, { "other", 250, 250, 250 } });
    TColorData record;
    ASSERT_TRUE(form->LocateColor(0x646464, root, false, record));  // (100, 100, 100)
    EXPECT_EQ(record.GetColorName(), "tieA");
    EXPECT_EQ(form->NearestLibrary, root + QStringLiteral("/a.ucl"));
    // tieA is the second colour of its library, hence entry 2.
    EXPECT_EQ(form->CurrentEntry, 2);
    // This is (240, 240, 240), which is 10 away from "other" in each channel and far from the
    // rest, so the best match has to move on to the second library.
    ASSERT_TRUE(form->LocateColor(0xF0F0F0, root, false, record));
    EXPECT_EQ(record.GetColorName(), "other");

    TColorData untouched;
    // Marker values: a search that finds nothing must not write to the caller's record.
    untouched.SetRGB(9, 9, 9);
    const QString empty = scratch.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    EXPECT_FALSE(form->LocateColor(0x646464, empty, true, untouched));
    EXPECT_EQ(untouched.GetRed(), 9);
    // The index left by the earlier hits is reset, so a failed search cannot be mistaken for the
    // last successful one.
    EXPECT_EQ(form->NearestIndex, -1);
}

TEST_F(UserColorLibTest, NamesAreUniqueApartFromTheCurrentEntry)
{
    form->Entries.push_back(userColour(QStringLiteral("Sky"), 1, 2, 3));
    form->Entries.push_back(userColour(QStringLiteral("Rose"), 1, 2, 3));
    // Entry 1 is Sky itself, so "SKY" clashes with nothing else and an entry may keep its own name
    // when edited. Rose is entry 2 and still counts as taken.
    form->CurrentEntry = 1;
    EXPECT_TRUE(form->IsNameUnique(QStringLiteral("SKY")));
    EXPECT_FALSE(form->IsNameUnique(QStringLiteral("rose")));
    EXPECT_TRUE(form->IsNameUnique(QStringLiteral("Lime")));
    // With no current entry there is none to leave out, so Sky now blocks its own name.
    form->CurrentEntry = 0;
    EXPECT_FALSE(form->IsNameUnique(QStringLiteral("sky")));
}

// A user colour keeps its link while a library holds its name: the library
// file it was saved to, else one of that file name in the colour folders.
TEST_F(UserColorLibTest, RelinkKeepsColoursTheirLibraryStillHoldsAndDemotesTheRest)
{
    const QString shipped = WriteLibrary(ColorFolder + QStringLiteral("/sub/shipped.ucl"), { { "Sand", 9, 9, 9 } });
    WriteLibrary(userFolder + QStringLiteral("/mine.ucl"), { { "Moss", 8, 8, 8 } });
    // Lies outside both colour folders and has its extension in capitals, so it can be reached
    // only by the full path stored in the colour.
    const QString outside = WriteLibrary(scratch.file(QStringLiteral("elsewhere/Loose.UCL")), { { "Loose", 1, 1, 1 } });
    const QString notALibrary = WriteLibrary(scratch.file(QStringLiteral("elsewhere/loose.txt")), { { "Loose", 1, 1, 1 } });
    struct Case {
        int index;
        QString fileName;
        QString colourName;
        bool keeps;
    };
    // Row 11 has a path that does not exist here, so only mine.ucl is looked for; it turns up in
    // the user folder, and "moss" matches Moss. Row 15 names a library that exists but holds only
    // Sand: the link is dropped although mine.ucl does hold a Moss, because other libraries are
    // not tried.
    const Case cases[] = {
        { 10, shipped, "Sand", true },  // a library inside the colour folder
        { 11, QStringLiteral("C:\\Program Files\\Lumora\\Color\\mine.ucl"), "moss", true },  // by its file name
        { 12, QStringLiteral("/old/machine/shipped.ucl"), "Sand", true },  // found in a sub-folder
        { 13, outside, "Loose", true },  // the library it was saved to, wherever it lies
        { 14, outside, "Gone", false },  // that library no longer holds the name
        { 15, shipped, "Moss", false },
        { 16, notALibrary, "Loose", false },  // not a library file
        { 17, userFolder + QStringLiteral("/gone.ucl"), "Moss", false },
        { 18, QString(), "Sand", false },
        { 253, QStringLiteral("/nowhere/x.ucl"), "x", true },  // entries past 251 are never touched
    };
    // With the library window made and without it.
    for (const bool window : { true, false }) {
        // The entries are written again on each pass, since the first pass has already demoted
        // some of them in this same palette.
        TPalette& palette = designPalette();
        for (const Case& c : cases) {
            palette.SetUserColor(c.index, 0, 5, 6, 40, 50, 60, &c.fileName, &c.colourName);
            // Protection is set on every row so that the check below can show it outlives a
            // demotion.
            palette.GetColorData(c.index).SetProtect(true);
        }
        const QString before = QDir::currentPath();
        UserColorLibForm = window ? form.get() : nullptr;
        RelinkPaletteUserColors(palette);
        // Put back before the checks, so that the window is published again for the next pass and
        // for the teardown.
        UserColorLibForm = form.get();
        for (const Case& c : cases) {
            const TColorData& e = palette.GetColorData(c.index);
            EXPECT_EQ(bool(e.GetFlags() & ColorFlagUser), c.keeps) << c.index << (window ? " window" : " none");
            EXPECT_EQ(e.GetRed(), 40) << c.index;
            EXPECT_TRUE(e.GetProtect()) << c.index;
            if (!c.keeps) {
                // A demoted entry turns into a plain colour without page or name. Only the link is
                // lost: the red value and the protection were checked above for kept and demoted
                // rows alike.
                EXPECT_EQ(e.GetKind(), ColorKindPlain);
                EXPECT_EQ(e.Page, 0);
                EXPECT_FALSE(e.HasColorName());
            }
        }
        EXPECT_EQ(QDir::currentPath(), before);
    }
}

// Hands out a pointer to its own member, so the object must outlive every use made of it through
// ColorWaySource.
class ChosenColours : public TColorWaySource {
public:
    const TChoiceColor* ChosenColors() const override { return &choice; }
    TChoiceColor choice;
};

TEST_F(UserColorLibTest, ColourWayBecomesALibraryInTheUserColourFolder)
{
    TPalette& palette = designPalette();
    palette.SetVQStandardColor(3, 21, 4, 10, 20, 30);
    TColorData dtp;
    dtp.SetRGB(70, 80, 90);
    dtp.SetType(ColorKindDtp);
    dtp.Page = 7;
    palette.SetColorData(7, dtp);
    ChosenColours source;
    // The order of adding, not the palette index, sets the order in the library: palette entry 7
    // becomes library entry 1 and palette entry 3 becomes entry 2.
    ASSERT_TRUE(source.choice.Add(palette, 7));
    ASSERT_TRUE(source.choice.Add(palette, 3));
    ColorWaySource = &source;

    ASSERT_TRUE(form->LoadFromNewColorWay(QStringLiteral("spring")));
    // The source is a local object, so the global is cleared as soon as the call is done.
    ColorWaySource = nullptr;
    ASSERT_EQ(form->EntryCount(), 2);
    // Colours are named by their position in the library, counted from 1.
    EXPECT_EQ(form->Entry(1)->GetColorName(), "1");
    EXPECT_EQ(form->Entry(1)->GetType() & 0x0FFF, ColorKindDtp);  // another kind takes the whole type
    EXPECT_FALSE(form->Entry(1)->GetFlags() & ColorFlagUser);
    EXPECT_EQ(form->Entry(2)->GetColorName(), "2");
    // A standard colour gains the user flag but keeps its kind, and its page 21 is carried over,
    // unlike the Dtp colour above, which gets no user flag.
    EXPECT_EQ(form->Entry(2)->GetType() & (ColorFlagUser | ColorKindMask), ColorFlagUser | ColorKindStandard);
    EXPECT_EQ(form->Entry(2)->Page, 21);
    const QString saved = userFolder + QStringLiteral("/spring.ucl");
    EXPECT_TRUE(QFileInfo::exists(saved));
    ASSERT_NE(form->FileListView->currentItem(), nullptr);
    EXPECT_EQ(form->FileListView->currentItem()->text(), "spring.ucl");

    ColorWaySource = &source;
    // The name becomes a file name in the user folder, so one that climbs out of it is refused
    // even with a source present.
    EXPECT_FALSE(form->LoadFromNewColorWay(QStringLiteral("../escape")));
    ColorWaySource = nullptr;
    // A valid name fails as well when there is no source to take colours from.
    EXPECT_FALSE(form->LoadFromNewColorWay(QStringLiteral("none")));
}

TEST_F(UserColorLibTest, PrintedPagesStackWithTheFirstAtTheBottom)
{
    TColorEntryList entries;
    // A page holds 140 chips, so 141 entries fill one page and put a single chip on a second. Red
    // rises and green falls with the index, which lets a pixel identify its entry.
    for (int i = 0; i < 141; ++i)
        entries.push_back(userColour(QStringLiteral("c%1").arg(i), uint8_t(i), uint8_t(255 - i), 7));
    const int width = 1300, height = 1800;
    TSarvikBitmap page;
    ASSERT_TRUE(BuildUserLibraryPages(page, entries, 0, width, height, QStringLiteral("lib.ucl")));
    EXPECT_EQ(page.Width, width);
    EXPECT_EQ(page.Height, 2 * height);
    const TUserPrintLayout& l = UserPrintLayout(0);
    // The top byte is masked off so that only the three colour bytes are compared.
    const auto pixelAt = [&](int x, int y) { return page.GetPixel(x, y) & 0xFFFFFF; };
    // Entry 0: lower band, first chip; entry 139: lower band, last chip;
    // entry 140: upper band, first chip. Pixels are 0x00BBGGRR.
    const auto chipCentre = [&](int k, int bandTop) {
        // Chips run along a row before moving down, so the column is the remainder and the row the
        // quotient.
        const int column = k % l.Columns, row = k / l.Columns;
        return QPoint((l.ChipLeft + l.ChipRight) / 2 + column * l.ColumnStep,
            bandTop + (l.ChipTop + l.ChipBottom) / 2 + row * l.RowStep);
    };
    const QPoint first = chipCentre(0, height);
    EXPECT_EQ(pixelAt(first.x(), first.y()), 0x07FF00u);
    const QPoint last = chipCentre(139, height);
    // Entry 139 is red 139, green 116, blue 7, which packs to 0x07748B.
    EXPECT_EQ(pixelAt(last.x(), last.y()), uint32_t(7 << 16 | (255 - 139) << 8 | 139));
    const QPoint upper = chipCentre(0, 0);
    EXPECT_EQ(pixelAt(upper.x(), upper.y()), uint32_t(7 << 16 | (255 - 140) << 8 | 140));
    const QPoint empty = chipCentre(1, 0);  // the second page holds one chip
    EXPECT_EQ(pixelAt(empty.x(), empty.y()), 0xFFFFFFu);
    // Chip edges: the chip spans left to right - 1.
    EXPECT_EQ(pixelAt(l.ChipLeft, height + l.ChipTop), 0x07FF00u);
    // Ten pixels down keeps the sample clear of the top edge, so only the left and right limits
    // are tested.
    EXPECT_EQ(pixelAt(l.ChipLeft - 1, height + l.ChipTop + 10), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(l.ChipRight, height + l.ChipTop + 10), 0xFFFFFFu);
}

TEST_F(UserColorLibTest, PrintLibraryPrintsTheLibraryOfThePrintLocation)
{
    const QString path = WriteLibrary(userFolder + QStringLiteral("/print.ucl"), { { "A", 1, 2, 3 }, { "B", 4, 5, 6 } });
    const QString pdf = scratch.file(QStringLiteral("out.pdf"));
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(pdf);
    // PrintLibrary takes its library from this field, not from the entries in the window, so a
    // path to no file must fail before any output is created.
    paletteForm->rzedLocatePrint->setText(scratch.file(QStringLiteral("missing.ucl")));
    EXPECT_FALSE(form->PrintLibrary(2, 1, 0));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    paletteForm->rzedLocatePrint->setText(path);
    ASSERT_TRUE(form->PrintLibrary(2, 1, 0));
    // Printing loads the library into the window, which held no entries until now.
    EXPECT_EQ(form->EntryCount(), 2);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // The printer object is shared, so its output path is cleared to keep later printing out of
    // this test's file.
    Printer().setOutputFileName(QString());
}

TEST_F(UserColorLibTest, FileCommandsTakePlainNamesAndAskBeforeTrashing)
{
    form->DirectoryShellTree->SelectFolder(userFolder);
    form->Entries.push_back(userColour(QStringLiteral("Sky"), 1, 2, 3));
    form->rztbSaveAsClick();
    // Save As only sets the mode; the name typed here is acted on by Return. A name with a path in
    // it is refused with one message.
    form->FileEdit->setText(QStringLiteral("../up"));
    form->FileEditKeyDown(Qt::Key_Return);
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("config/Haldmere/up.ucl"))));
    ASSERT_EQ(messages.Shown.size(), 1u);
    form->rztbSaveAsClick();
    form->FileEdit->setText(QStringLiteral("first"));
    form->FileEditKeyDown(Qt::Key_Return);
    ASSERT_TRUE(QFileInfo::exists(userFolder + QStringLiteral("/first.ucl")));
    WriteLibrary(userFolder + QStringLiteral("/second.ucl"), { { "X", 1, 1, 1 } });
    const QByteArray second = ReadFile(userFolder + QStringLiteral("/second.ucl"));

    // second.ucl was written behind the window's back, so the list is filled again before an item
    // is picked from it.
    form->FillFileList(userFolder, QStringLiteral("*.ucl"));
    form->rztbRenameClick();
    form->FileListView->setCurrentItem(form->FileListView->findItems(QStringLiteral("first.ucl"), Qt::MatchExactly)[0]);
    form->FileEdit->setText(QStringLiteral("second"));
    form->FileEditKeyDown(Qt::Key_Return);
    // Renaming onto an existing library is refused, so both files survive, the target byte for
    // byte.
    EXPECT_TRUE(QFileInfo::exists(userFolder + QStringLiteral("/first.ucl")));
    EXPECT_EQ(ReadFile(userFolder + QStringLiteral("/second.ucl")), second);

    messages.Shown.clear();
    messages.Answers = { mrCancel };
    form->rztbDeleteClick();
    form->FileListView->setCurrentItem(form->FileListView->findItems(QStringLiteral("first.ucl"), Qt::MatchExactly)[0]);
    form->FileListViewDblClick();
    EXPECT_TRUE(QFileInfo::exists(userFolder + QStringLiteral("/first.ucl")));
    // Cancelling also ends the delete mode, which is why Delete has to be clicked again before the
    // next double click.
    EXPECT_EQ(form->FileMode, TUserColorLibForm::ModeRead);
    form->rztbDeleteClick();
    form->FileListView->setCurrentItem(form->FileListView->findItems(QStringLiteral("first.ucl"), Qt::MatchExactly)[0]);
    form->FileListViewDblClick();
    EXPECT_FALSE(QFileInfo::exists(userFolder + QStringLiteral("/first.ucl")));
    // One question for each delete: the first cancelled, the second accepted.
    EXPECT_EQ(messages.Shown.size(), 2u);
}

TEST_F(UserColorLibTest, GridCellsMapToEntriesFiveToARow)
{
    for (int i = 0; i < 7; ++i)
        form->Entries.push_back(userColour(QStringLiteral("c%1").arg(i), 1, 1, 1));
    // The entry is row * 5 + column + 1, so (1, 1) gives 7.
    EXPECT_EQ(form->EntryAt(0, 0), 1);
    EXPECT_EQ(form->EntryAt(1, 1), 7);
    EXPECT_EQ(form->EntryAt(1, 2), 0);  // past the last entry
    // The formula alone would give 6, a real entry, so the column has to be checked before it is
    // used.
    EXPECT_EQ(form->EntryAt(0, 5), 0);
    // A dragged selection names the entries it covers, in order.
    form->StringGrid->setRangeSelected(QTableWidgetSelectionRange(0, 3, 1, 4), true);
    // The block covers cells 4, 5, 9 and 10; the last two lie past the seven entries and are left
    // out.
    EXPECT_EQ(form->SelectedEntries(), (QList<int> { 4, 5 }));
    form->StringGridClick(1, 0);
    EXPECT_EQ(form->CurrentEntry, 6);
    // This would be entry 26, so the click is ignored and the current entry stays.
    form->StringGridClick(5, 0);
    EXPECT_EQ(form->CurrentEntry, 6);
}

TEST_F(UserColorLibTest, RightClickAddsAndEditsEntriesThroughTheEntryDialog)
{
    form->Entries.push_back(userColour(QStringLiteral("Sky"), 1, 2, 3));
    // A new entry from an empty cell: the dialog is answered with a name and OK.
    QTimer::singleShot(0, [] {
        // EditEntry blocks in the dialog's own event loop, where this timer fires. The guard
        // closes a dialog still open when the lambda leaves, since a failed ASSERT would otherwise
        // hang the test.
        const auto guard = qScopeGuard([] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        auto* dialog = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->EditName->setText(QStringLiteral("Fresh"));
        dialog->sbOK->click();
    });
    form->EditEntry(0, 3);
    // Cell 3 is past the end, but the new colour goes directly after Sky as entry 2, leaving no
    // gap.
    ASSERT_EQ(form->EntryCount(), 2);
    EXPECT_EQ(form->Entry(2)->GetColorName(), "Fresh");
    EXPECT_TRUE(form->Entry(2)->GetFlags() & ColorFlagUser);

    // Delete on the first entry removes it.
    QTimer::singleShot(0, [] {
        const auto guard = qScopeGuard([] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        auto* dialog = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->EditName->text(), "Sky");
        dialog->sbDelete->click();
    });
    form->EditEntry(0, 0);
    ASSERT_EQ(form->EntryCount(), 1);
    // Later entries move up when one is removed, so Fresh is now entry 1 and entry numbers held
    // from before are stale.
    EXPECT_EQ(form->Entry(1)->GetColorName(), "Fresh");
}

} // namespace
