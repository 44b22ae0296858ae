// The jacquard tool as a user reaches it in the running program: tool 22's
// button, weaves double-clicked in the weave table, an entry mirrored, the
// list saved to a jacquard file through the file manager, the jacquard sheet
// printed to a PDF file, the file read back with its picture laid into the
// design; and the palette the tool prepares, its "Jacquard.ini" and the pages
// it prints, recorded.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "PdfNameInput.h"
#include "ToolFileManager.h"
#include "support/PdfPages.h"

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "platform/IniFile.h"
#include "print/PrinterHost.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "weave/JacPrt_F.h"
#include "weave/Jacquard.h"
#include "weave/JacquardFile.h"
#include "weave/TextureForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <array>

#include "../weave/WeaveBytes.h"

namespace {

using namespace lumora::test;
using namespace weavetest;

// Three 3 x 2 weaves marking (row 0, column 0) and (row 1, column 1).
QByteArray itemFile(const QString& name, int weaves)
{
    // The item's name comes first, then the number of weaves, then one record per weave. Weaves
    // are named from 1, so the weave at table index i is called i + 1: picking index 1 lists a
    // weave named "2". The six bytes of a record are two rows of three, 1 0 0 and 0 1 0.
    QByteArray data = utf16Name(name) + le32(weaves);
    for (int i = 0; i < weaves; ++i)
        data += weaveRecord(QString::number(i + 1), 3, 2, bytes({ 1, 0, 0, 0, 1, 0 }));
    return data;
}

// Fixture that drives the tool through its own widgets. Each test opens the tool on a painted
// design, and the helpers below click, type and answer dialogs for it. TextureFolder is shared
// with the program, so it is pointed into this fixture's temporary folder before a tool is opened.
class JacquardEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        // The base set-up and the frame come first. The weave files are written here, ahead of the
        // test body, because openTool brings up the weave table that shows them.
        DesignFrameTest::SetUp();
        startFrame();
        TextureFolder = dir.filePath(QStringLiteral("Texture"));
        // Two items in two groups: "4" holds three weaves and is shown with the prefix "F:",
        // "spot" holds one and is shown with "S:" once the Special button is pressed. Tests rely
        // on these counts when they pick by index.
        for (auto [path, name, weaves] : { std::tuple { "/Found/Plain/four.ttd", "4", 3 },
                 std::tuple { "/Special/spot.ttd", "spot", 1 } }) {
            const QString file = TextureFolder + QString::fromLatin1(path);
            QDir().mkpath(QFileInfo(file).path());
            QFile out(file);
            // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test
            // goes on with half of the weave files.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(itemFile(QString::fromLatin1(name), weaves));
        }
    }
    void newDesign(int width = DesignWidth, int height = DesignHeight)
    {
        // One line is drawn in colour 9 and two of the same length in colour 10. Colour 10 is
        // therefore the more painted one, and opening the tool sorts it ahead of 9. Colour 10 also
        // stays the chosen entry, and the lines end 10 pixels short of the right edge, which
        // leaves the last column unpainted.
        newDesignOfSize(8, width, height);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(9);
        stroke({ 10, 10 }, { width - 10, 10 });
        pickColour(10);
        stroke({ 10, 40 }, { width - 10, 40 });
        stroke({ 10, 50 }, { width - 10, 50 });
    }
    static TJacquardForm* jacquard()
    {
        // Null while the tool is closed, which is the state closeTool waits for. The cast also
        // gives null if the tool's form is of another class.
        TToolForm* tool = ToolFormOf(tiJacquard);
        return tool ? qobject_cast<TJacquardForm*>(tool->Form()) : nullptr;
    }
    TJacquardForm& openTool()
    {
        // The same menu button opens and closes the tool, so this must be called while it is
        // closed. The returned reference is good only until closeTool; a test that opens the tool
        // again has to take the new form.
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbJacquard), Qt::LeftButton);
        TJacquardForm* form = jacquard();
        EXPECT_NE(form, nullptr);
        return *form;
    }
    // The tool closed by its button.
    static bool closeTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbJacquard), Qt::LeftButton);
        // The form may go away after the click has returned, so its absence is polled for up to
        // 2000 ms while events keep running. The result is false if the tool is still there by
        // then, and callers assert on it.
        return QTest::qWaitFor([] { return jacquard() == nullptr; }, 2000);
    }
    // The weave at index of the current item, by a double click on its cell.
    static void pickCell(TTextureForm& table, int index)
    {
        // Cells are numbered along the rows, and the number of columns changes with the grid's
        // width, so it is asked for at each pick. With 4 columns, index 5 lies in row 1, column 1.
        const int row = index / table.TextureGrid->columnCount(),
                  column = index % table.TextureGrid->columnCount();
        // The rectangle is in viewport coordinates. A cell scrolled out of sight would put the
        // click outside the viewport, so a caller with many weaves scrolls to the cell first.
        const QRect cell = table.TextureGrid->visualRect(table.TextureGrid->model()->index(row, column));
        // A plain click goes ahead of the double click, as a mouse would deliver it. Together they
        // count as one pick: the list grows by one entry at most.
        QTest::mouseClick(table.TextureGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(table.TextureGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    void fileManager(const std::function<void(TFileManagerForm&)>& act, QToolButton* button)
    {
        // The steps in act work on the file manager while it is open, so whatever needs its
        // widgets belongs inside the callback. The form it receives is not to be kept for later.
        runToolFileManager(act, button, [this] { answerDialogs(*MainForm); });
    }
    void typeFolder(TFileManagerForm& form) { typeFileManagerFolder(form, dir.path()); }
    // The tool's File button: Save As in the test's folder under `name`.
    void saveAs(TJacquardForm& form, const QString& name)
    {
        fileManager(
            [this, name](TFileManagerForm& fm) {
                // The folder is typed before the name, so that the file lands in the temporary
                // folder. Save As comes before the name box is cleared and filled, and Return then
                // confirms the name. A name without an ending gets ".jqd": "cloth" becomes
                // "cloth.jqd".
                typeFolder(fm);
                QTest::mouseClick(fm.rztbSaveAs, Qt::LeftButton);
                fm.Input->clear();
                QTest::keyClicks(fm.Input, name);
                QTest::keyClick(fm.Input, Qt::Key_Return);
                QApplication::processEvents();
            },
            form.sbFile);
    }
    // The tool's File button: the jacquard file `name` of the test's folder
    // read by a double click.
    void readFile(TJacquardForm& form, const QString& name)
    {
        fileManager(
            [this, name](TFileManagerForm& fm) {
                typeFolder(fm);
                fmtest::doubleClick(fm, name);
            },
            form.sbFile);
    }
    // The tool opened, the first weave of the table listed and the list
    // saved as `name`.
    void saveFirstWeaveAs(const QString& name)
    {
        // The name is checked exactly as given, so callers pass it with its ".jqd" ending. The
        // tool is left open for them to close. The assertion only leaves this helper, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        TJacquardForm& form = openTool();
        pickCell(*form.TextureForm, 0);
        saveAs(form, name);
        ASSERT_TRUE(QFileInfo::exists(dir.filePath(name)));
    }
    // The print dialog answered by keys: the method box stepped down for the
    // jacquard sheet, the repeat edits and zoom typed for a repeat print, the
    // PDF file printInto typed while the printer writes files.
    void print(TJacquardForm& form, bool sheet, int across = 1, int down = 1, int zoom = 100)
    {
        const QString pdf = printInto.isEmpty() ? dir.filePath(QStringLiteral("jacquard.pdf")) : printInto;
        // The handler is stored in MainForm and runs inside the click on the print button below.
        // It captures copies, so it does not depend on this call's arguments staying alive.
        MainForm->ExecModal = [=](QDialog& dialog) {
            auto* print = qobject_cast<TJacPrtForm*>(&dialog);
            // A dialog of another class is turned down, so that only the jacquard print dialog is
            // filled in.
            if (!print)
                return int(QDialog::Rejected);
            // The handler stands in for running the dialog, so it has to show it itself. Until
            // then isVisible is false for the child widgets too, and the PDF name would be left
            // out.
            print->show();
            if (print->PdfFileEdit->isVisible())
                typePdfName(print->PdfFileEdit, pdf);
            if (sheet) {
                QTest::keyClick(print->MethodComboBox, Qt::Key_Down);
            } else {
                for (auto [edit, value] :
                    { std::pair { print->RepeatXEdit, across }, std::pair { print->RepeatYEdit, down } }) {
                    // Selecting the old text makes the typed digits replace it. Without this a 3
                    // typed after a standing 1 would read as 13.
                    edit->selectAll();
                    QTest::keyClicks(edit, QString::number(value));
                }
                print->EditZoom->selectAll();
                QTest::keyClicks(print->EditZoom, QString::number(zoom));
            }
            QTest::mouseClick(print->OKButton, Qt::LeftButton);
            // The result is the one the click on OK has set. If OK is disabled or does not close
            // the dialog, the result stays 0, which is Rejected.
            return print->result();
        };
        QTest::mouseClick(form.sbPrint, Qt::LeftButton);
        answerDialogs(*MainForm);
    }
    static QRgb previewPixel(const TJacquardForm& form, int x, int y)
    {
        // Read from the label's pixmap, not from the screen, so overlapping windows do not matter.
        // The value includes the alpha byte; comparing it with qRgb(0, 0, 0) asks for opaque
        // black.
        return form.Image->pixmap().toImage().pixel(x, y);
    }
    // Made anew for each test and deleted with the fixture, so weave files, saved lists and PDF
    // files do not carry over from one test to the next.
    QTemporaryDir dir;
    // Path that print() types into the PDF field. While it is empty, "jacquard.pdf" in the
    // temporary folder is used.
    QString printInto;
};

TEST_F(JacquardEndToEndTest, WeavesArePickedMirroredSavedPrintedAndRead)
{
    newDesign();
    // Colour 10 was picked last. Knowing it is still chosen here gives the check for entry 2 after
    // opening its meaning.
    ASSERT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 10);
    TJacquardForm& form = openTool();
    ASSERT_NE(form.TextureForm, nullptr);
    EXPECT_TRUE(form.TextureForm->isVisible());
    EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 2) << "the palette was reordered: the first entry is chosen";
    TPalette& palette = *MainImageForm->Palette;
    // Read after opening, because opening reorders the palette. The effect colour takes the entry
    // right behind the used ones, so with 12 used entries it would sit at 13.
    const int used = palette.GetUseColor();
    EXPECT_EQ(form.UsedColorCount, used);
    EXPECT_EQ(form.EffectIndex, used + 1);
    EXPECT_EQ(palette.GetColorRef(used + 1), 0u) << "the effect entry is black";
    EXPECT_FALSE(form.rzcbOption->isEnabled()) << "locked while the list is empty";

    TTextureForm& table = *form.TextureForm;
    pickCell(table, 1);
    ASSERT_EQ(form.WeaveList.size(), 1u);
    EXPECT_EQ(form.WeaveList[0].ItemName, QStringLiteral("4 x 4"));
    EXPECT_EQ(form.WeaveList[0].WeaveName, QStringLiteral("2"));
    EXPECT_EQ(form.WeaveList[0].CellSize, 3);
    EXPECT_EQ(form.WeaveList[0].Used, 1);
    EXPECT_EQ(form.NameText->text(), QStringLiteral("F: <<2>>   4  x  4"));
    EXPECT_EQ(table.PickColorIndex, used + 1) << "the first pick chooses the effect colour";
    EXPECT_TRUE(form.rzcbOption->isEnabled());

    // A repeated pick of the same weave at the same zoom adds nothing and beeps. After zooming in,
    // the same pick finds the listed weave and changes its cell size from 3 to 4, so the list
    // still has one entry.
    pickCell(table, 1);
    EXPECT_EQ(form.BeepCount, 1) << "the same weave at the same zoom";
    QTest::mouseClick(table.sbZoomIn, Qt::LeftButton);
    pickCell(table, 1);
    ASSERT_EQ(form.WeaveList.size(), 1u);
    EXPECT_EQ(form.WeaveList[0].CellSize, 4) << "another zoom changes the listed entry";

    QTest::mouseClick(table.sbSpecial, Qt::LeftButton);
    pickCell(table, 0);
    ASSERT_EQ(form.WeaveList.size(), 2u);
    // The scroll bar's value is the index of the entry shown, and a new pick is shown at once.
    EXPECT_EQ(form.ImgScrollBar->value(), 1);
    EXPECT_EQ(form.NameText->text(), QStringLiteral("S: <<1>>   spot"));

    // The marked cell (0, 0) lies in the corner each mirror state names.
    const int w = form.Image->width(), h = form.Image->height();
    // Each point lies two pixels in from the edges, inside a corner cell. The order is bottom
    // left, bottom right, top right, top left, so row 0 of an unmirrored weave is at the bottom.
    // The weave's other mark is in the middle column, so just one corner is black in each state.
    const QPoint corners[] = { { 2, h - 3 }, { w - 3, h - 3 }, { w - 3, 2 }, { 2, 2 } };
    for (int mirror = 0; mirror < 4; ++mirror) {
        EXPECT_EQ(form.WeaveList[1].Mirror, mirror);
        for (int state = 0; state < 4; ++state)
            EXPECT_EQ(
                previewPixel(form, corners[state].x(), corners[state].y()) == qRgb(0, 0, 0), state == mirror)
                << "mirror " << mirror << " corner " << state;
        // Each click moves to the next of the four states, so the fourth click leads back to 0.
        QTest::mouseClick(form.sbRotate, Qt::LeftButton);
    }
    EXPECT_EQ(form.WeaveList[1].Mirror, 0);
    // A fifth click leaves state 1. The saved file then carries a mirror value other than 0, and
    // reading it back can be told apart from a default.
    QTest::mouseClick(form.sbRotate, Qt::LeftButton);

    // Taken with the tool open, after the palette was sorted, so these are the same pixel indices
    // that go into the file. They are compared again once the file has been read.
    const std::vector<uint8_t> design = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    fileManager(
        [this](TFileManagerForm& fm) {
            typeFolder(fm);
            EXPECT_TRUE(fm.rztbSaveAs->isEnabled()) << "the list holds used entries";
            QTest::mouseClick(fm.rztbSaveAs, Qt::LeftButton);
            fm.Input->clear();
            QTest::keyClicks(fm.Input, QStringLiteral("cloth"));
            QTest::keyClick(fm.Input, Qt::Key_Return);
            QApplication::processEvents();
        },
        form.sbFile);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("cloth.jqd"))));

    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(PrinterIsFile()) << "the test machine prints into a PDF file";
    {
        printInto = pdf;
        print(form, true);
        ASSERT_TRUE(QFileInfo::exists(pdf));
        EXPECT_GE(pdfPageCount(pdf), 1) << "the sheet printed on at least one page";
    }

    // The list is emptied first, so that the two entries found after reading can only have come
    // from the file.
    QTest::mouseClick(form.sbAllDelete, Qt::LeftButton);
    EXPECT_TRUE(form.WeaveList.empty());
    fileManager(
        [this](TFileManagerForm& fm) {
            typeFolder(fm);
            fmtest::doubleClick(fm, QStringLiteral("cloth.jqd"));
            // The form is looked up again while the file manager is still open, which shows that
            // the read happened with the double click. An assertion failing in here leaves the
            // lambda, not the test.
            TJacquardForm* reading = jacquard();
            ASSERT_NE(reading, nullptr);
            ASSERT_EQ(reading->WeaveList.size(), 2u) << "the file's entries replace the list";
            EXPECT_EQ(reading->WeaveList[1].Mirror, 1);
            EXPECT_EQ(reading->WeaveList[0].CellSize, 4);
            EXPECT_EQ(reading->WeaveList[0].Used, 1);
        },
        form.sbFile);
    QApplication::processEvents();
    // The same address as before means the tool was not closed and opened again. No pending paste
    // may be shown either: the picture is in the design itself, not waiting to be placed.
    EXPECT_EQ(jacquard(), &form) << "the tool stays open";
    EXPECT_FALSE(MainImageForm->PendingPasteShown());
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), design) << "the file's picture, at once";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Opening the tool sorts the painted colours to the front of the palette; a
// colour the designer put into the palette but has not painted yet stays in
// it, and the black effect entry comes after it.
TEST_F(JacquardEndToEndTest, OpeningKeepsAPlacedColourThatIsNotPaintedYet)
{
    newDesign();
    TPalette& palette = *MainImageForm->Palette;
    // An entry below the used count that newDesign paints nothing with, as it uses only 9 and 10.
    constexpr int Placed = 4;
    ASSERT_LT(Placed, palette.GetUseColor());
    pickColour(Placed);
    QTest::mouseClick(PaletteForm->sbCMYHLS, Qt::LeftButton);
    ASSERT_EQ(PaletteForm->OpenPanel, TPaletteForm::OpenCMY);
    QSpinBox* cyan = PaletteForm->rzSpinEditA;
    // The value is typed over the selected old one, and events are run before the entry's colour
    // is read. The check that follows makes sure no other entry has the same colour, since the
    // later count could not tell the two apart.
    cyan->setFocus();
    cyan->selectAll();
    QTest::keyClicks(cyan, QStringLiteral("77"));
    QApplication::processEvents();
    const uint32_t placed = palette.GetColorRef(Placed);
    const int useBefore = palette.GetUseColor();
    // Counts the entries from 2 up to and including last that hold the colour. Entries 0 and 1 are
    // left out: the sorted design colours start at 2.
    auto entriesOf = [&palette](uint32_t colour, int last) {
        int n = 0;
        for (int i = 2; i <= last; ++i)
            n += palette.GetColorRef(i) == colour;
        return n;
    };
    ASSERT_EQ(entriesOf(placed, 255), 1) << "a colour of its own";
    // Colour values are kept, not entry numbers, because opening the tool moves the colours to
    // other entries.
    const uint32_t painted[] = { palette.GetColorRef(9), palette.GetColorRef(10) };
    ASSERT_NE(painted[0], painted[1]);

    TJacquardForm& form = openTool();
    const int used = palette.GetUseColor();
    // The painted colours first, the more painted one (10, two strokes) ahead.
    EXPECT_EQ(palette.GetColorRef(2), painted[1]);
    EXPECT_EQ(palette.GetColorRef(3), painted[0]);
    EXPECT_EQ(entriesOf(placed, used), 1) << "the placed colour stays in the palette";
    // The sort may give entries up but must not add any. The black effect entry is outside this
    // count.
    EXPECT_LE(used, useBefore);
    EXPECT_EQ(form.EffectIndex, used + 1);
    EXPECT_EQ(palette.GetColorRef(used + 1), 0u) << "the effect entry is black";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The weave table keeps room for its pictures: the splitter dragged until the
// grid is narrower than 150 pixels widens the window by the difference, and
// so does a window made narrower than one column of the grid.
TEST_F(JacquardEndToEndTest, TheWeaveTableKeepsRoomForItsPictures)
{
    newDesign();
    TJacquardForm& form = openTool();
    ASSERT_NE(form.TextureForm, nullptr);
    TTextureForm& table = *form.TextureForm;
    QApplication::processEvents();
    // A QSplitter's handle 1 lies between its first and second widgets; handle 0 is never visible.
    QSplitterHandle* handle = table.Splitter1->handle(1);
    ASSERT_NE(handle, nullptr);
    const int before = table.width();
    const int listsBefore = table.Panel1->width();
    const QPoint grip = handle->rect().center();
    // Dragging by the grid's width less 60 would leave the grid about 60 pixels, well under the
    // 150 it must keep. A grid of 300 pixels, for example, is dragged over by 240.
    const QPoint dragged = grip + QPoint(table.TextureGrid->width() - 60, 0);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // The drag is sent in two moves between press and release. Where the handle ends up exactly is
    // not checked, only that the panel beside the grid grew; without that, the width checks would
    // prove nothing.
    QTest::mouseMove(handle, (grip + dragged) / 2);
    QTest::mouseMove(handle, dragged);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, dragged);
    QApplication::processEvents();
    ASSERT_GT(table.Panel1->width(), listsBefore) << "the splitter moved";
    EXPECT_GE(table.TextureGrid->width(), 150);
    EXPECT_GT(table.width(), before) << "the window widened for the grid";
    EXPECT_EQ(table.TextureGrid->columnCount(), 1);

    // Narrowed by its edge to less than one column of pictures.
    table.resize(table.Panel1->width() + 40, table.height());
    // The resize left the grid only about 40 pixels beside the panel. The window's answer to it is
    // awaited here before the widths are read.
    QApplication::processEvents();
    EXPECT_GE(table.TextureGrid->width(), TTextureForm::DefaultColWidth);
    EXPECT_EQ(table.TextureGrid->columnCount(), 1);
}

// The weave table goes out of the way when the file manager or the print
// dialog opens and stays hidden after it closes, until the texture button
// shows it again.
TEST_F(JacquardEndToEndTest, TheWeaveTableStaysHiddenAfterTheFileManagerAndThePrintDialog)
{
    newDesign();
    TJacquardForm& form = openTool();
    ASSERT_NE(form.TextureForm, nullptr);
    ASSERT_TRUE(form.TextureForm->isVisible());
    // Each entry opens one dialog and checks inside it that the table is hidden. The print dialog
    // is rejected, so nothing is printed.
    const struct {
        const char* dialog;
        std::function<void()> run;
    } dialogs[] = {
        { "file manager", [&] {
             fileManager(
                 [&](TFileManagerForm&) {
                     EXPECT_FALSE(form.TextureForm->isVisible()) << "hidden while the file manager is open";
                 },
                 form.sbFile);
         } },
        { "print dialog", [&] {
             MainForm->ExecModal = [&](QDialog&) {
                 EXPECT_FALSE(form.TextureForm->isVisible()) << "hidden while the print dialog is open";
                 return int(QDialog::Rejected);
             };
             QTest::mouseClick(form.sbPrint, Qt::LeftButton);
             answerDialogs(*MainForm);
         } },
    };
    for (const auto& d : dialogs) {
        d.run();
        EXPECT_FALSE(form.TextureForm->isVisible()) << d.dialog << ": the table stays hidden";
        // The second run starts with the table already hidden. Code that merely toggled the table
        // would bring it back here. The texture button then shows it again, so the next dialog
        // starts from a visible table.
        d.run();
        EXPECT_FALSE(form.TextureForm->isVisible()) << d.dialog << ": a hidden table stays hidden";
        QTest::mouseClick(form.sbTexture, Qt::LeftButton);
        ASSERT_TRUE(form.TextureForm->isVisible()) << d.dialog << ": the texture button shows it";
    }
}

// The print dialog names the PDF file while the printer writes files: the
// one the jacquard print wrote last, not the one File > Printing wrote since,
// and the pages go into the name typed over it.
TEST_F(JacquardEndToEndTest, ThePrintDialogNamesItsOwnPdf)
{
    if (!PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer";
    newDesign();
    const QString design = dir.filePath(QStringLiteral("design.pdf"));
    // File > Printing writes its file first. If the two dialogs shared one remembered name, the
    // first jacquard print would offer "design.pdf" where an empty name is expected.
    printDesignInto(*MainForm, design);
    ASSERT_TRUE(QFileInfo::exists(design)) << Messages.join('\n').toStdString();
    TJacquardForm& form = openTool();
    // Opens the print dialog once and returns the name that stood in its PDF field, while pdf is
    // the name to type over it. The last call passes an empty name, as only the offered one
    // matters there.
    const auto printJacquard = [&](const QString& pdf) {
        QString offered;
        MainForm->ExecModal
            = answerPdfDialog(offered, pdf, &TJacPrtForm::OKButton, &TJacPrtForm::CancelButton);
        QTest::mouseClick(form.sbPrint, Qt::LeftButton);
        answerDialogs(*MainForm);
        return offered.toStdString();
    };

    const QString jacquardPdf = dir.filePath(QStringLiteral("repeat.pdf"));
    EXPECT_EQ(printJacquard(jacquardPdf), "") << "the jacquard print wrote nothing yet";
    // The size is checked, not just that the file exists, so a file opened but left without pages
    // would not pass. The next two calls cross over: each dialog must still offer its own last
    // file after the other has written.
    EXPECT_GT(QFileInfo(jacquardPdf).size(), 500) << Messages.join('\n').toStdString();
    EXPECT_EQ(printDesignInto(*MainForm, dir.filePath(QStringLiteral("design2.pdf"))).toStdString(),
        design.toStdString());
    EXPECT_EQ(printJacquard(QString()), jacquardPdf.toStdString());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The print dialog opens in the middle of the screen, not over the jacquard
// window, and its printer label says what File > Printing's says: "Not
// Available" until a PDF file is named, then "PDF file".
TEST_F(JacquardEndToEndTest, ThePrintDialogOpensMidScreenAndNamesThePrinterAsPrintSelectionDoes)
{
    if (!PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer: both labels name it";
    newDesign();
    struct Label {
        QString unnamed, named;
        // Both defaults are the opposite of what is expected at the end, so the checks fail if a
        // dialog never came up and readLabel did not run.
        bool readyUnnamed = true, readyNamed = false;
    };
    // The printer label and OK of a dialog with its PDF field emptied, then
    // with a file typed in.
    const auto readLabel = [this](QLabel* label, QLineEdit* pdf, QPushButton* ok, Label& seen) {
        typePdfName(pdf, QString());
        // The Delete key follows the empty name so that the field is really emptied. Label and OK
        // button are read after each change, since both depend on whether a file is named.
        QTest::keyClick(pdf, Qt::Key_Delete);
        seen.unnamed = label->text();
        seen.readyUnnamed = ok->isEnabled();
        typePdfName(pdf, dir.filePath(QStringLiteral("named.pdf")));
        seen.named = label->text();
        seen.readyNamed = ok->isEnabled();
    };
    Label selection;
    MainForm->ExecModal = [&](QDialog& dialog) {
        if (auto* form = qobject_cast<TTPrintForm*>(&dialog)) {
            form->show();
            readLabel(form->lbPrinter, form->PdfFileEdit, form->OKBtn, selection);
        }
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem")));

    TJacquardForm& form = openTool();
    Label jacquard;
    QRect placed, screen;
    MainForm->ExecModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<TJacPrtForm*>(&dialog)) {
            print->show();
            // Events run before the geometry is read, so the window has its place by then. The
            // values are copied out here because the dialog is gone when they are compared. The
            // geometry leaves out the window frame, hence the 8 pixels allowed below.
            QApplication::processEvents();
            placed = print->geometry();
            screen = print->screen()->availableGeometry();
            readLabel(print->lbPrinter, print->PdfFileEdit, print->OKButton, jacquard);
        }
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(form.sbPrint, Qt::LeftButton);
    answerDialogs(*MainForm);

    // (Within a window frame's width: the frame is placed.)
    EXPECT_LE((placed.center() - screen.center()).manhattanLength(), 8)
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " on " << screen.x() << "," << screen.y() << " " << screen.width() << "x" << screen.height();
    // Keeps the text after the first " : ", as the words before it are not compared. A label
    // without that separator gives an empty string and fails the checks.
    const auto afterColon = [](const QString& text) { return text.section(QStringLiteral(" : "), 1).toStdString(); };
    EXPECT_EQ(afterColon(selection.unnamed), "Not Available");
    EXPECT_EQ(afterColon(selection.named), "PDF file");
    EXPECT_EQ(afterColon(jacquard.unnamed), afterColon(selection.unnamed));
    EXPECT_EQ(afterColon(jacquard.named), afterColon(selection.named));
    EXPECT_FALSE(jacquard.readyUnnamed);
    EXPECT_TRUE(jacquard.readyNamed);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A name typed as the file manager opens, then Save: the list is written
// under it, not dropped with the cleared name box.
TEST_F(JacquardEndToEndTest, SaveWritesANameTypedWithoutSaveAs)
{
    newDesign();
    TJacquardForm& form = openTool();
    ASSERT_NE(form.TextureForm, nullptr);
    pickCell(*form.TextureForm, 1);
    ASSERT_EQ(form.WeaveList.size(), 1u);
    fileManager(
        [this](TFileManagerForm& fm) {
            typeFolder(fm);
            ASSERT_TRUE(fm.rztbSave->isEnabled());
            // The click gives the name box the focus; the name is then typed without pressing Save
            // As or clearing the box, unlike in saveAs.
            QTest::mouseClick(fm.Input, Qt::LeftButton);
            QTest::keyClicks(fm.Input, QStringLiteral("typed"));
            QTest::mouseClick(fm.rztbSave, Qt::LeftButton);
            QApplication::processEvents();
        },
        form.sbFile);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("typed.jqd")))) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A design changed after it was saved as a jacquard file: reading the file
// shows the saved picture in the design at once, as one step that Edit >
// Undo takes back.
TEST_F(JacquardEndToEndTest, ReadingAFileShowsItsPictureAtOnceAsOneUndoStep)
{
    newDesign();
    TUnionBitmap* image = MainImageForm->iMainImage->CurrentBitmap;
    // Ink down the last column too: the picture is laid to its full width.
    const auto lastColumn = [](const std::vector<uint8_t>& pixels) {
        // Picks the last byte of each row from pixels stored row after row, one byte per pixel.
        // This works only for a design of DesignWidth by DesignHeight.
        std::vector<uint8_t> column;
        for (int y = 0; y < DesignHeight; ++y)
            column.push_back(pixels[size_t(y) * DesignWidth + DesignWidth - 1]);
        return column;
    };
    // Taken before the extra stroke. The assertion after it proves that ink reached the edge, so a
    // read that stopped one column short would be noticed.
    const std::vector<uint8_t> plain = lastColumn(imagePixels(*image));
    pickColour(12);
    stroke({ DesignWidth - 1, 5 }, { DesignWidth - 1, DesignHeight - 5 });
    ASSERT_NE(lastColumn(imagePixels(*image)), plain) << "the stroke reached the last column";
    TJacquardForm* form = &openTool();
    pickCell(*form->TextureForm, 0);
    saveAs(*form, QStringLiteral("jq1"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("jq1.jqd"))));
    // The snapshot is taken while the tool is open. Opening has already renumbered the pixels to
    // match the sorted palette, and the file was saved in that state.
    const std::vector<uint8_t> saved = imagePixels(*image);
    ASSERT_TRUE(closeTool());
    pickColour(11);
    stroke({ 30, 100 }, { 200, 150 });

    // The design as the tool, opened again, leaves it (its palette sorted by use).
    form = &openTool();
    // Opening the tool again sorts the palette once more, so the state Undo must give back is
    // recorded only now, and the palette is copied because the read replaces it.
    const std::vector<uint8_t> changed = imagePixels(*image);
    ASSERT_NE(changed, saved);
    TPalette before;
    before.Assign(*MainImageForm->Palette);
    const int steps = MainImageForm->Undo->Count();
    readFile(*form, QStringLiteral("jq1.jqd"));
    QApplication::processEvents();
    EXPECT_EQ(jacquard(), form);
    EXPECT_EQ(form->WeaveList.size(), 1u);
    EXPECT_EQ(lastColumn(imagePixels(*image)), lastColumn(saved)) << "the picture's last column";
    EXPECT_EQ(imagePixels(*image), saved) << "the design shows the file's picture";
    // Picture and palette together make one step. Two steps would leave a single Undo with only
    // half of the change taken back.
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    ASSERT_TRUE(closeTool());
    EXPECT_EQ(imagePixels(*image), saved) << "closing the tool keeps what was read";
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    EXPECT_EQ(imagePixels(*image), changed);
    // The pixels are palette indices, so equal pixels alone do not prove the same picture. The
    // colours of all 256 entries are compared as well.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(MainImageForm->Palette->GetColorRef(i), before.GetColorRef(i)) << i;
}

TEST_F(JacquardEndToEndTest, RepeatAndSheetPagesAtTheDesignsResolution)
{
    newDesign(100, 80);
    TJacquardForm& form = openTool();
    pickCell(*form.TextureForm, 0);
    struct Printed {
        int width = 0, height = 0;
        double dpi = 0;
        QImage page;
    } printed;
    // This hook receives the finished page in place of the printer. The page is copied into
    // printed, because the checks run after the call, and true reports it as printed.
    form.PrintPage = [&](TUnionBitmap& page, const QString&, int, int, double dpi) {
        printed.width = page.Width;
        printed.height = page.Height;
        printed.dpi = dpi;
        printed.page = QImage(page.Width, page.Height, QImage::Format_RGB32);
        // The repeat sheet is a palette page, the jacquard sheet full colour.
        std::array<RGBQUAD, 256> quads {};
        const bool eight = page.BitsPerPixel == 8;
        if (eight)
            page.GetPalette(0, 256, quads.data());
        page.BeginLineAccess();
        for (int y = 0; y < page.Height; ++y)
            for (int x = 0; x < page.Width; ++x) {
                // On an 8-bit page the byte is an index into the page's own palette. Otherwise a
                // pixel takes three bytes in the order blue, green, red, so pixel x starts at 3 *
                // x and red is p[2].
                const uint8_t* p = page.ReadLine(y) + (eight ? x : 3 * x);
                if (eight) {
                    const RGBQUAD& q = quads[*p];
                    printed.page.setPixel(x, y, qRgb(q.red, q.green, q.blue));
                } else {
                    printed.page.setPixel(x, y, qRgb(p[2], p[1], p[0]));
                }
            }
        page.EndLineAccess();
        return true;
    };
    const int dpi = MainImageForm->CanvasSize.DPI;
    // Three repeats across and two down make 100 * 3 = 300 by 80 * 2 = 160 pixels. The zoom does
    // not change the pixels; it divides the resolution, in whole numbers: a 160 dpi design is
    // printed at 80 dpi, twice as large.
    print(form, false, 3, 2, 200);
    EXPECT_EQ(printed.width, 300);
    EXPECT_EQ(printed.height, 160);
    EXPECT_EQ(printed.dpi, double(dpi * 100 / 200)) << "twice the stored size";

    print(form, true);
    const TPrinterMetrics metrics = PrinterMetrics(Printer());
    // The paper's width in units of 1/160 inch. A printer with 4800 dots at 600 dpi gives 1280.
    // The sheet then takes dpi * 1280 / 160 pixels, 640 for an 80 dpi design, but never less than
    // the design's own 100.
    const int tableWidth = metrics.HorzRes * 160 / metrics.DpiX;
    EXPECT_EQ(printed.width, std::max(100, dpi * tableWidth / 160));
    EXPECT_GT(printed.height, 80);
    EXPECT_EQ(printed.dpi, double(dpi));
    // The fixed offsets below are in units of 1/160 inch, so they equal page pixels only at this
    // resolution.
    if (dpi == 160) {
        TChoiceColor colours;
        ASSERT_TRUE(MainImageForm->CollectUsedColors(colours));
        const TColorData& first = *colours.GetItem(0);
        // The design takes the top 80 rows, so row 80 + 125 is five pixels inside the chip that
        // starts 120 below it.
        EXPECT_EQ(printed.page.pixel(60, 80 + 125), qRgb(first.GetRed(), first.GetGreen(), first.GetBlue()))
            << "the first chip 120 pixels below the design";
        // Each chip takes 100 units across and each row of chips 70 down. With a table 1280 wide,
        // 1246 / 100 gives 12 chips per row; 11 colours then need 11 / 12 + 1 = 1 row, and the
        // weaves start at 80 + 70 + 60 + 90 = 300.
        const int perRow = (tableWidth - 34) / 100;
        const int weaves = 80 + (colours.GetCount() / perRow + 1) * 70 + 60 + 90;
        EXPECT_EQ(printed.page.pixel(37 + 9, weaves + 5), qRgb(255, 0, 0))
            << "a repeat line of the 3-wide weave";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(JacquardEndToEndTest, TheListComesBackFromJacquardIniAsItWasListed)
{
    newDesign();
    {
        platform::TIniFile ini(UserDezudezFile(QStringLiteral("Jacquard.ini")));
        // The count announces two entries, kept in the sections "0" and "1". The first is valid
        // apart from its zoom of 0; the second has group 7, which the tool must pass over.
        ini.WriteInteger(QStringLiteral("Count"), QStringLiteral("cnt"), 2);
        for (auto [section, group, name, zoom] :
            { std::tuple { "0", 0, "4 x 4", 0 }, std::tuple { "1", 7, "x", 3 } }) {
            ini.WriteInteger(QString::fromLatin1(section), QStringLiteral("Itm"), group);
            ini.WriteString(QString::fromLatin1(section), QStringLiteral("Name"), QString::fromLatin1(name));
            ini.WriteString(QString::fromLatin1(section), QStringLiteral("disName"), QStringLiteral("3"));
            ini.WriteInteger(QString::fromLatin1(section), QStringLiteral("zoom"), zoom);
            // A misleading index on purpose. The item has three weaves, and "3" in disName leads
            // to index 2, so a result of 2 shows that the name decided.
            ini.WriteInteger(QString::fromLatin1(section), QStringLiteral("num"), 77);
            ini.WriteInteger(QString::fromLatin1(section), QStringLiteral("Use"), 1);
        }
        // Written out before the tool opens, since the tool takes its list from the file on
        // opening.
        ASSERT_TRUE(ini.UpdateFile());
    }
    TJacquardForm& form = openTool();
    ASSERT_EQ(form.WeaveList.size(), 1u) << "a group above 2 is passed over";
    EXPECT_EQ(form.WeaveList[0].CellSize, 1) << "zoom 0 reads as 1";
    EXPECT_EQ(form.WeaveList[0].WeaveIndex, 2) << "found by name, not taken from the file";
    EXPECT_EQ(form.WeaveList[0].Used, 1);
    EXPECT_TRUE(form.SaveEnabled());
    ASSERT_TRUE(closeTool());

    // The list went through the ini file once more when the tool closed. The earlier reference
    // belongs to the closed form, so the new one gets a name of its own.
    TJacquardForm& again = openTool();
    ASSERT_EQ(again.WeaveList.size(), 1u);
    EXPECT_EQ(again.WeaveList[0].Used, 1) << "what the list shows is saved and printed";
    EXPECT_TRUE(again.SaveEnabled());
    saveAs(again, QStringLiteral("kept"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("kept.jqd")))) << "the listed entry is saved";
    // The scroll bar runs over entry indices, so a single entry leaves it at 0 to 0.
    EXPECT_EQ(again.ImgScrollBar->maximum(), 0);
    int pages = 0;
    // Counts the pages that reach printing and reports success. 100 repeats of the design's width
    // pass the limit of 20000 pixels, so the count must stay 0.
    again.PrintPage = [&pages](TUnionBitmap&, const QString&, int, int, double) { return ++pages > 0; };
    print(again, false, 100, 1);
    EXPECT_EQ(pages, 0) << "a repeat wider than 20000 pixels is not printed";
    EXPECT_EQ(Messages.size(), 1) << "and says so";
    QTest::mouseClick(again.sbDelete, Qt::LeftButton);
    EXPECT_TRUE(again.WeaveList.empty());
    EXPECT_FALSE(again.ImgScrollBar->isEnabled());
    EXPECT_FALSE(again.rzcbOption->isEnabled());
}

TEST_F(JacquardEndToEndTest, ReadingALargerFileEnlargesTheDesignAndABadOneChangesNothing)
{
    newDesign();
    ASSERT_NO_FATAL_FAILURE(saveFirstWeaveAs(QStringLiteral("large.jqd")));
    const std::vector<uint8_t> largePicture = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    // A copy cut short in its weave entries.
    QFile large(dir.filePath(QStringLiteral("large.jqd")));
    ASSERT_TRUE(large.open(QIODevice::ReadOnly));
    const QByteArray whole = large.readAll();
    QFile bad(dir.filePath(QStringLiteral("bad.jqd")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Leaving off the last 20 bytes keeps the front of the file whole and breaks it only near its
    // end, so the read fails late. Closing the copy writes it to disk before the tool reads it.
    bad.write(whole.left(whole.size() - 20));
    bad.close();
    ASSERT_TRUE(closeTool());

    newDesign(100, 80);
    TJacquardForm* form = &openTool();
    pickCell(*form->TextureForm, 2);
    const std::vector<uint8_t> before = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    const int steps = MainImageForm->Undo->Count();
    // Counted rather than assumed: the list from the tool's last use comes back on opening, so the
    // weave picked above need not be the only entry.
    const size_t listed = form->WeaveList.size();
    readFile(*form, QStringLiteral("bad.jqd"));
    EXPECT_FALSE(Messages.isEmpty()) << "the bad file is reported";
    ASSERT_EQ(jacquard(), form);
    EXPECT_EQ(form->WeaveList.size(), listed) << "the list stays";
    // List, pixels and undo count must all be unchanged, so a failed read may not leave a part of
    // the file behind. The good file is then read in the same open tool.
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), before);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps);

    readFile(*form, QStringLiteral("large.jqd"));
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, DesignWidth);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Height, DesignHeight);
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), largePicture) << "the larger file's picture";
}

// Reading a file whose picture is larger than the design is one step: a
// single Edit > Undo gives back the design's size, pixels and palette, and
// Redo the read.
TEST_F(JacquardEndToEndTest, ReadingALargerFileIsOneStepThatUndoGivesBack)
{
    newDesign();
    ASSERT_NO_FATAL_FAILURE(saveFirstWeaveAs(QStringLiteral("large.jqd")));
    const std::vector<uint8_t> largePicture = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    ASSERT_TRUE(closeTool());

    newDesign(100, 80);
    TJacquardForm* form = &openTool();
    TUnionBitmap* image = MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(*image);
    TPalette palette;
    palette.Assign(*MainImageForm->Palette);
    const int steps = MainImageForm->Undo->Count();
    readFile(*form, QStringLiteral("large.jqd"));
    // The bitmap is fetched again after the read, the Undo and the Redo, because each of them
    // changes the design's size and an old pointer may no longer be the current bitmap.
    image = MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(QSize(image->Width, image->Height), QSize(DesignWidth, DesignHeight));
    EXPECT_EQ(imagePixels(*image), largePicture);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);

    ASSERT_TRUE(closeTool());
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    image = MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(QSize(image->Width, image->Height), QSize(100, 80));
    // The canvas size is kept apart from the bitmap's own width and height, so Undo has to bring
    // back both.
    EXPECT_EQ(QSize(MainImageForm->CanvasSize.Width, MainImageForm->CanvasSize.Height), QSize(100, 80));
    EXPECT_EQ(imagePixels(*image), before);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(MainImageForm->Palette->GetColorRef(i), palette.GetColorRef(i)) << i;

    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    image = MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(QSize(image->Width, image->Height), QSize(DesignWidth, DesignHeight));
    EXPECT_EQ(imagePixels(*image), largePicture);
}

// A jacquard file counts its entries in one byte: the list takes 255 weaves,
// the 256th pick only beeps, and the saved file holds all 255.
TEST_F(JacquardEndToEndTest, TheListStopsAtTheEntriesAFileHolds)
{
    {
        // The special item is replaced by one with 256 weaves, one more than the list takes. The
        // inner block closes the file before the tool opens and reads it.
        QFile out(TextureFolder + QStringLiteral("/Special/spot.ttd"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(itemFile(QStringLiteral("spot"), JqdMaxEntries + 1));
    }
    newDesign();
    TJacquardForm& form = openTool();
    ASSERT_NE(form.TextureForm, nullptr);
    TTextureForm& table = *form.TextureForm;
    QTest::mouseClick(table.sbSpecial, Qt::LeftButton);
    // The loop runs one past the limit. Index 254 is the 255th pick and fills the list; index 255
    // must leave its size at 255.
    for (int index = 0; index <= JqdMaxEntries; ++index) {
        const int columns = table.TextureGrid->columnCount();
        table.TextureGrid->scrollTo(table.TextureGrid->model()->index(index / columns, index % columns));
        pickCell(table, index);
        ASSERT_EQ(int(form.WeaveList.size()), std::min(index + 1, JqdMaxEntries)) << "pick " << index;
    }
    EXPECT_EQ(form.BeepCount, 1) << "the pick past the limit";
    // The last entry is still the 255th weave, so the refused pick neither joined the list nor
    // took the place of an entry.
    EXPECT_EQ(form.WeaveList.back().WeaveName, QString::number(JqdMaxEntries));
    saveAs(form, QStringLiteral("full"));
    TPalette palette;
    TJqdContent content;
    // The file is loaded directly, without the tool, so the entries compared are those on disk.
    // They must be in the order picked, named "1" to "255".
    ASSERT_EQ(LoadJqdFile(dir.filePath(QStringLiteral("full.jqd")), palette, content), NoError);
    ASSERT_EQ(int(content.Entries.size()), JqdMaxEntries);
    for (int i = 0; i < JqdMaxEntries; ++i)
        EXPECT_EQ(content.Entries[size_t(i)].WeaveName, QString::number(i + 1)) << i;
}

} // namespace
