// Controls of the palette window and the user colour library as a user meets
// them: the RGB gauges shown from the editor's menu and the letters of its
// number boxes, a click in the library's file list, after which the tool keys
// still act, a number box, which keeps the keys typed into it, the user
// colour window's entries and search, and its colours put on the palette
// several at once.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "PdfNameInput.h"
#include "ToolFileManager.h"

#include "colour/Palette.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/PrinterFile.h"
#include "colour_controls/UserColorData_F.h"
#include "colour_controls/UserColor_F.h"
#include "colour_controls/VQHLS.h"
#include "foundation/Pgauge.h"
#include "imaging/Undo.h"
#include "tools/LumActionManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using namespace lumora::test;

class PaletteWindowControlsEndToEndTest : public DesignFrameTest {
protected:
    static std::vector<TColorData> paletteNow()
    {
        std::vector<TColorData> entries;
        for (int i = 0; i < TPalette::EntryCount; ++i)
            entries.push_back(MainImageForm->Palette->GetColorData(i));
        return entries;
    }
    static void expectPalette(const std::vector<TColorData>& expected, const char* when)
    {
        for (int i = 0; i < TPalette::EntryCount; ++i)
            EXPECT_TRUE(MainImageForm->Palette->GetColorData(i).IsSame(expected[size_t(i)]))
                << when << ": entry " << i;
    }
    static void pressOnCanvas(Qt::Key key)
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // `mode` chosen from the colour editor's menu.
    static void chooseEditorMode(QAction* mode)
    {
        TPaletteForm& palette = *PaletteForm;
        QTimer::singleShot(0, [&palette, mode] {
            QMenu* menu = palette.rzmenubtCMYHLS->menu();
            if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
                clickItem(menu, mode);
        });
        QTest::mouseClick(palette.rzmenubtCMYHLS, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The user colour window, shown by choosing the last library kind.
    static TUserColorLibForm& openUserColours()
    {
        TPaletteForm& palette = *PaletteForm;
        QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
        if (!palette.sbDisplayLibrary->isChecked())
            QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
        palette.rzcomboboxLibrary->setFocus();
        QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
        EXPECT_NE(UserColorLibForm, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([] { return UserColorLibForm && UserColorLibForm->isVisible(); }, 2000));
        return *UserColorLibForm;
    }
    // The colour entry dialog of the window's first empty cell, answered by
    // the step while it is up.
    static void enterColour(TUserColorLibForm& window, const std::function<void(TUserColorDataForm&)>& answer)
    {
        bool seen = false;
        QTimer::singleShot(0, [&answer, &seen] {
            auto* dialog = qobject_cast<TUserColorDataForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            answer(*dialog);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->sbCancel, Qt::LeftButton);
        });
        QTableWidget* grid = window.StringGrid;
        const QRect cell = grid->visualRect(grid->model()->index(window.EntryCount() / 5, window.EntryCount() % 5));
        // A right click, with the context request the window system sends.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
        QContextMenuEvent request(QContextMenuEvent::Mouse, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &request);
        QCoreApplication::processEvents();
        EXPECT_TRUE(seen) << "the colour entry dialog opened";
    }
    // An entry named `name` made in the window's first empty cell.
    static void enterColourNamed(TUserColorLibForm& window, const QString& name)
    {
        enterColour(window, [&name](TUserColorDataForm& d) {
            QTest::keyClicks(d.EditName, name);
            QTest::mouseClick(d.sbOK, Qt::LeftButton);
        });
    }
};

QString writeLibrary(const QString& path, const QString& colour)
{
    TColorEntryList entries;
    auto entry = std::make_unique<TColorData>();
    entry->SetUserColor(0, 0, 0, 10, 20, 30, nullptr, &colour);
    entries.push_back(std::move(entry));
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(UserColorLibraryFile::Write(path, entries), 0u);
    return path;
}

TEST_F(PaletteWindowControlsEndToEndTest, TheGreenGaugeIsDarkGreen)
{
    startFrame();
    newSmallDesign(8);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    ASSERT_TRUE(palette.rzmenubtCMYHLS->isVisible());
    chooseEditorMode(palette.menuitemRGB);
    ASSERT_TRUE(palette.PGaugeGreen->isVisible());
    EXPECT_EQ(palette.PGaugeRed->ForeColor(), QColor(255, 0, 0));
    EXPECT_EQ(palette.PGaugeGreen->ForeColor(), QColor(0, 128, 0));
    EXPECT_EQ(palette.PGaugeBlue->ForeColor(), QColor(0, 0, 255));
}

// The HLS editor, chosen from its menu, shows the hue ring around the
// triangle.
TEST_F(PaletteWindowControlsEndToEndTest, TheHlsEditorIsTheRingAroundTheTriangle)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    chooseEditorMode(palette.menuitemHLS);
    VQHLS& picker = *palette.PHLS;
    ASSERT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.GetKind(), TKindHLS::Union);
}

// Each mode of the colour editor, chosen from its menu, names its three
// number boxes by the letters of its components.
TEST_F(PaletteWindowControlsEndToEndTest, EachEditorModeLabelsItsNumberBoxes)
{
    startFrame();
    newSmallDesign(8);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    const struct {
        QAction* item;
        QStringList labels;
    } modes[] = {
        { palette.menuitemRGB, { "R", "G", "B" } },
        { palette.menuitemHLS, { "H", "L", "S" } },
        { palette.menuitemCMY, { "C", "M", "Y" } },
        { palette.menuitemRGB, { "R", "G", "B" } },
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.item->text().toStdString());
        chooseEditorMode(mode.item);
        ASSERT_TRUE(mode.item->isChecked());
        // The label shown left of each shown number box, top to bottom.
        std::map<int, QString> byRow;
        for (QSpinBox* spin : palette.findChildren<QSpinBox*>()) {
            if (!spin->isVisible()
                || (!palette.rzpnlEditRgb->isAncestorOf(spin) && !palette.rzpnlEditCmyHls->isAncestorOf(spin)))
                continue;
            for (QLabel* label : spin->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                const QRect place = label->geometry();
                if (label->isVisible() && place.right() < spin->x() && place.center().y() > spin->y()
                    && place.center().y() < spin->geometry().bottom())
                    byRow[spin->y()] += label->text();
            }
        }
        QStringList shown;
        for (const auto& [row, text] : byRow)
            shown << text;
        EXPECT_EQ(shown.join(u' ').toStdString(), mode.labels.join(u' ').toStdString());
    }
}

TEST_F(PaletteWindowControlsEndToEndTest, AClickInTheUserColourFileListLeavesTheToolKeysOn)
{
    startFrame();
    newSmallDesign(8);
    openUserColours();
    ASSERT_NE(UserColorLibForm, nullptr);
    ASSERT_TRUE(UserColorLibForm->isVisible());
    UserColorLibForm->window()->activateWindow();
    QListWidget* files = UserColorLibForm->FileListView;
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([files] { return files->hasFocus(); }, 2000));
    EXPECT_TRUE(LumActionManager->IsActive()) << "a file list takes no typed text";
}

// A number box takes typed keys as an edit does: while it holds the keyboard
// a frame key (Ctrl+N, New) typed there does nothing; once the keyboard is
// elsewhere the key acts again.
TEST_F(PaletteWindowControlsEndToEndTest, ANumberBoxKeepsTheFrameKeysTypedIntoIt)
{
    startFrame();
    newSmallDesign(8);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    chooseEditorMode(palette.menuitemRGB);
    QSpinBox* red = palette.rzSpinEditRed;
    ASSERT_TRUE(red->isVisible());

    int asked = 0;
    MainForm->ExecModal = [&asked](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    };
    red->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(red->window()));
    QTest::mouseClick(red, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([red] { return red->hasFocus(); }, 2000));
    EXPECT_FALSE(LumActionManager->IsActive()) << "a number box takes typed text";
    QTest::keyClick(red, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0) << "Ctrl+N typed into the number box";

    activateFrame(*MainForm);
    QTabBar* tabs = MainForm->rztabctrlCanvas;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_FALSE(red->hasFocus());
    EXPECT_TRUE(LumActionManager->IsActive());
    QTest::keyClick(tabs, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1) << "Ctrl+N once the number box has let the keyboard go";
}

// A book whose file is not there says so when searched in the colour entry,
// whole, and the entry refuses its OK as for a colour not found: each book
// kind.
struct EntryBook {
    const char* name;
    int kind;
};

void PrintTo(const EntryBook& book, std::ostream* out) { *out << book.name; }

class EmptyEntryBookTest : public PaletteWindowControlsEndToEndTest,
                           public ::testing::WithParamInterface<EntryBook> {
};

TEST_P(EmptyEntryBookTest, SearchingAnEmptyBookSaysItIsEmpty)
{
    startFrame();
    newSmallDesign(8);
    TUserColorLibForm& window = openUserColours();
    QString label;
    enterColour(window, [&label](TUserColorDataForm& d) {
        QTest::keyClicks(d.EditName, "Sky");
        pickItem(d.cbColorBook, GetParam().kind);
        QTest::keyClicks(d.EditSearch, "12");
        label = d.LabelSearch->text();
        // The message shows whole in its panel, clear of the swatch and of
        // the panels below.
        QLabel* message = d.LabelSearch;
        const int width = message->contentsRect().width();
        const int needed = message->wordWrap() ? message->heightForWidth(width) : message->fontMetrics().height();
        EXPECT_LE(needed, message->contentsRect().height()) << "lines of the message below its edge";
        if (!message->wordWrap())
            EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()), width) << "the message is cut";
        EXPECT_TRUE(d.PanelShape->contentsRect().contains(message->geometry())) << "outside its panel";
        for (QWidget* beside : { static_cast<QWidget*>(d.UserShape), static_cast<QWidget*>(d.stHlsCmy) })
            EXPECT_FALSE(message->geometry().intersects(beside->geometry())) << beside->objectName().toStdString();
        std::vector<QWidget*> below { d.ButtonPanel };
        if (GetParam().kind == TUserColorDataForm::BookDtp)
            below.push_back(d.PantonePanel);
        for (QWidget* panel : below) {
            EXPECT_FALSE(d.PanelShape->geometry().intersects(panel->geometry())) << panel->objectName().toStdString();
            EXPECT_LE(panel->geometry().bottom(), d.rect().bottom()) << panel->objectName().toStdString();
        }
        QTest::mouseClick(d.sbOK, Qt::LeftButton);
    });
    EXPECT_TRUE(label.startsWith("This color book is empty")) << label.toStdString();
    EXPECT_TRUE(Messages.contains("Find the color in the chosen book first.")) << Messages.join('|').toStdString();
    EXPECT_EQ(window.EntryCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Books, EmptyEntryBookTest,
    ::testing::Values(EntryBook { "Standard", TUserColorDataForm::BookStandard },
        EntryBook { "Dezudez", TUserColorDataForm::BookDezudez },
        EntryBook { "Pantone", TUserColorDataForm::BookDtp },
        EntryBook { "Pantone1000", TUserColorDataForm::BookPantone1000 },
        EntryBook { "PantoneDezudez", TUserColorDataForm::BookPantoneDezudez }),
    [](const ::testing::TestParamInfo<EntryBook>& info) { return std::string(info.param.name); });

// A design opened while the user colour window holds entries not yet saved
// leaves them there: its user colours are checked against the libraries
// without the window reading one.
TEST_F(PaletteWindowControlsEndToEndTest, OpeningADesignKeepsTheUserColourWindowsUnsavedEntries)
{
    startFrame();
    const QString kept = writeLibrary(UserColorLibraryFile::UserColorFolder() + "/kept.ucl", "Sand");
    newSmallDesign(8);
    const QString sand = "Sand";
    MainImageForm->Palette->SetUserColor(10, 0, 0, 0, 10, 20, 30, &kept, &sand);
    const QString folder = scratch.file("designs");
    ASSERT_TRUE(QDir().mkpath(folder));
    saveAs(folder + "/colours.vaz");

    TUserColorLibForm& window = openUserColours();
    enterColourNamed(window, "Sky");
    ASSERT_EQ(window.EntryCount(), 1);

    openFromFrameFileManager(folder, "colours.vaz");
    ASSERT_EQ(MainImageForm->FileName, "colours.vaz");
    EXPECT_TRUE(MainImageForm->Palette->GetColorData(10).GetFlags() & ColorFlagUser) << "Sand is still in its library";
    ASSERT_EQ(window.EntryCount(), 1);
    EXPECT_EQ(window.Entry(1)->GetColorName(), "Sky");
}

// The palette window's search by name and its nearest-colour find walk the
// user libraries of a folder; entries the user colour window holds unsaved
// stay there, and O.K puts the colour found into the palette.
TEST_F(PaletteWindowControlsEndToEndTest, SearchingTheUserLibrariesKeepsTheWindowsUnsavedEntries)
{
    startFrame();
    const QString folder = scratch.file("libs");
    const QString kept = writeLibrary(folder + "/kept.ucl", "Sand");
    writeLibrary(folder + "/other.ucl", "Clay");
    newSmallDesign(8);
    TUserColorLibForm& window = openUserColours();
    enterColourNamed(window, "Sky");
    ASSERT_EQ(window.EntryCount(), 1);
    const auto stillSky = [&window] { return window.EntryCount() == 1 && window.Entry(1)->GetColorName() == "Sky"; };

    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.rzedLocateSearch, Qt::LeftButton);
    QTest::keyClicks(palette.rzedLocateSearch, folder);
    QTest::mouseClick(palette.rzedLibrarySearch, Qt::LeftButton);
    QTest::keyClicks(palette.rzedLibrarySearch, "sand");
    EXPECT_EQ(palette.LabelLibrarySearch->text(), palette.Strings.GetString(10)) << "found";
    EXPECT_TRUE(stillSky()) << "the search by name kept the unsaved entry";
    EXPECT_EQ(palette.rzedLocatePrint->text(), kept);

    const int cell = palette.DIB256Palette->GetChoiceIndex();
    QTest::mouseClick(palette.rzbtLibrarySearchOK, Qt::LeftButton);
    const TColorData& put = MainImageForm->Palette->GetColorData(cell);
    EXPECT_EQ(put.GetColorName(), "Sand");
    EXPECT_TRUE(put.GetFlags() & ColorFlagUser);
    EXPECT_EQ(put.GetColorRef(), PackRGB(10, 20, 30));

    // The find page looks for the colour of the chosen cell, now Sand.
    QTabBar* pages = palette.PageControlLibrary->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(1).center());
    EXPECT_TRUE(palette.LabelLibraryFinder->text().startsWith("[" + kept + "]"))
        << palette.LabelLibraryFinder->text().toStdString();
    EXPECT_TRUE(stillSky()) << "the nearest-colour find kept the unsaved entry";

    // The print page prints the library the search named, into a PDF.
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(2).center());
    const QString pdf = scratch.file("kept.pdf");
    QString offered;
    palette.ExecModal = answerPdfDialog(offered, pdf, &TCommonPrintForm::OKBtn, &TCommonPrintForm::CancelBtn);
    QTest::mouseClick(palette.rzbtLibraryPrintStart, Qt::LeftButton);
    if (PrinterIsFile())
        EXPECT_GT(QFileInfo(pdf).size(), 1000) << Messages.join('|').toStdString();
    EXPECT_TRUE(stillSky()) << "printing kept the unsaved entry";
}

// Commands that write several palette entries at once from the user colour
// window: its "All on palette" button from the chosen entry on, and a drop of
// several of its chips onto a palette cell. Whatever they write, one Ctrl+Z
// gives the whole palette back and one Ctrl+Y writes it again; near the end
// of the grid they stop at its last entry.
struct PaletteWriteRoad {
    const char* name;
    bool drop;
    int cell;
};

void PrintTo(const PaletteWriteRoad& road, std::ostream* out) { *out << road.name; }

class PaletteWriteUndoTest : public PaletteWindowControlsEndToEndTest,
                             public ::testing::WithParamInterface<PaletteWriteRoad> {
};

TEST_P(PaletteWriteUndoTest, OneUndoGivesTheWholePaletteBackAndOneRedoWritesItAgain)
{
    const PaletteWriteRoad road = GetParam();
    startFrame();
    newSmallDesign(8);
    TUserColorLibForm& window = openUserColours();
    constexpr int libraryCount = 4;
    for (int n = 0; n < libraryCount; ++n) {
        auto entry = std::make_unique<TColorData>();
        entry->SetRGB(uint8_t(40 + n), uint8_t(200 - n), uint8_t(7 * n + 1));
        window.Entries.push_back(std::move(entry));
    }
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    ASSERT_NO_FATAL_FAILURE(pickColour(road.cell));
    const std::vector<TColorData> before = paletteNow();
    const int steps = MainImageForm->Undo->Count();

    if (road.drop) {
        QMimeData mime;
        mime.setData(QLatin1String(TUserColorLibForm::DragMimeType), QByteArrayLiteral("1,2,3,4"));
        const QPoint at = grid.ColorRect(road.cell - grid.GetTopIndex()).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &drop);
    } else {
        QTest::mouseClick(window.rztbLoadOnPalette, Qt::LeftButton);
    }
    QCoreApplication::processEvents();

    const int written = std::min(libraryCount, TDIB256Palette::LastIndex - road.cell + 1);
    for (int n = 0; n < written; ++n)
        EXPECT_EQ(MainImageForm->Palette->GetColorRef(road.cell + n), window.Entry(n + 1)->GetColorRef())
            << "entry " << road.cell + n;
    for (int i = road.cell + written; i < TPalette::EntryCount; ++i)
        EXPECT_TRUE(MainImageForm->Palette->GetColorData(i).IsSame(before[size_t(i)])) << "entry " << i;
    const std::vector<TColorData> after = paletteNow();
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1) << "one step of the design's history";

    pressOnCanvas(Qt::Key_Z);
    expectPalette(before, "Ctrl+Z");
    pressOnCanvas(Qt::Key_Y);
    expectPalette(after, "Ctrl+Y");
}

INSTANTIATE_TEST_SUITE_P(Roads, PaletteWriteUndoTest,
    ::testing::Values(PaletteWriteRoad { "AllOnPalette", false, 20 }, PaletteWriteRoad { "DropOfChips", true, 20 },
        PaletteWriteRoad { "AllOnPaletteAtTheEnd", false, 250 }, PaletteWriteRoad { "DropAtTheEnd", true, 250 }),
    [](const ::testing::TestParamInfo<PaletteWriteRoad>& info) { return std::string(info.param.name); });

// With the RGB or HLS editor open, choosing cells records nothing: the
// design's history stays as it was, a pending redo is still there and Ctrl+Z
// takes back the step before. The first edit of the chosen entry that changes
// it is one step, one Ctrl+Z gives the entry back and one Ctrl+Y writes it
// again; a hue given to a grey, or a conversion to colour books that hold
// nothing, changes nothing and records nothing.
struct EditorEditRoad {
    const char* name;
    bool hls;
    QRgb cell; // the edited entry before the edit
    std::function<void(TPaletteForm&)> edit;
    bool changes;
};

void PrintTo(const EditorEditRoad& road, std::ostream* out) { *out << road.name; }

void typeInto(QSpinBox* spin, int value)
{
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    QCoreApplication::processEvents();
}

// A click on the bottom of the hue ring.
void clickHueRing(TPaletteForm& palette)
{
    VQHLS& picker = *palette.PHLS;
    int side = std::min(picker.width(), picker.height());
    side -= side % 2 ? 5 : 4;
    const int radius = side / 2, inner = int(radius * 0.8);
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(2 + radius, 2 + radius + (radius + inner) / 2));
    QCoreApplication::processEvents();
}

class PaletteEditorStepTest : public PaletteWindowControlsEndToEndTest,
                              public ::testing::WithParamInterface<EditorEditRoad> {
};

TEST_P(PaletteEditorStepTest, ChoosingCellsRecordsNothingAndTheFirstRealEditIsOneStep)
{
    const EditorEditRoad& road = GetParam();
    startFrame();
    newSmallDesign(8);
    constexpr int Edited = 70;
    MainImageForm->Palette->SetRGB(Edited, uint8_t(qRed(road.cell)), uint8_t(qGreen(road.cell)), uint8_t(qBlue(road.cell)));
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const auto pixel = [&image](int x, int y) { return imagePixels(image)[size_t(y * image.Width + x)]; };
    pickColour(30);
    stroke({ 20, 40 }, { 200, 40 });
    pickColour(40);
    stroke({ 20, 90 }, { 200, 90 });
    ASSERT_EQ(pixel(100, 40), 30);
    ASSERT_EQ(pixel(100, 90), 40);
    pressOnCanvas(Qt::Key_Z);
    ASSERT_NE(pixel(100, 90), 40) << "the second stroke undone, its redo pending";
    TUndo& history = *MainImageForm->Undo;
    const int count = history.Count(), current = history.Current;

    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    chooseEditorMode(road.hls ? palette.menuitemHLS : palette.menuitemRGB);
    ASSERT_EQ(palette.OpenPanel, road.hls ? TPaletteForm::OpenHLS : TPaletteForm::OpenRGB);
    const std::vector<TColorData> before = paletteNow();
    for (int cell : { 50, 60, Edited })
        ASSERT_NO_FATAL_FAILURE(pickColour(cell));
    expectPalette(before, "after choosing cells");
    EXPECT_EQ(history.Count(), count) << "choosing cells records no step";
    EXPECT_EQ(history.Current, current);
    pressOnCanvas(Qt::Key_Z);
    EXPECT_NE(pixel(100, 40), 30) << "Ctrl+Z takes back the first stroke";
    pressOnCanvas(Qt::Key_Y);
    pressOnCanvas(Qt::Key_Y);
    EXPECT_EQ(pixel(100, 40), 30);
    EXPECT_EQ(pixel(100, 90), 40) << "the pending redo survived the choosing";
    const int steps = history.Count();

    // Undo and redo gave back the drawing colour of the strokes.
    ASSERT_NO_FATAL_FAILURE(pickColour(Edited));
    EXPECT_EQ(history.Count(), steps);
    road.edit(palette);
    const std::vector<TColorData> edited = paletteNow();
    for (int i = 0; i < TPalette::EntryCount; ++i)
        if (i != Edited)
            EXPECT_TRUE(edited[size_t(i)].IsSame(before[size_t(i)])) << "entry " << i;
    if (!road.changes) {
        expectPalette(before, "the edit");
        EXPECT_EQ(history.Count(), steps) << "an edit that changes nothing records no step";
        return;
    }
    ASSERT_FALSE(edited[Edited].IsSame(before[Edited])) << "the edit changed the entry";
    EXPECT_EQ(history.Count(), steps + 1) << "one step";
    pressOnCanvas(Qt::Key_Z);
    expectPalette(before, "Ctrl+Z");
    EXPECT_EQ(pixel(100, 90), 40) << "one Ctrl+Z takes back the edit alone";
    pressOnCanvas(Qt::Key_Y);
    expectPalette(edited, "Ctrl+Y");
}

INSTANTIATE_TEST_SUITE_P(Roads, PaletteEditorStepTest,
    ::testing::Values(
        EditorEditRoad { "RgbTypedRed", false, qRgb(200, 60, 30),
            [](TPaletteForm& p) { typeInto(p.rzSpinEditRed, 117); }, true },
        EditorEditRoad { "HlsTypedHue", true, qRgb(200, 60, 30),
            [](TPaletteForm& p) { typeInto(p.rzSpinEditA, 200); }, true },
        EditorEditRoad { "HlsHueRing", true, qRgb(200, 60, 30), clickHueRing, true },
        EditorEditRoad { "HlsHueRingOnAGrey", true, qRgb(153, 153, 153), clickHueRing, false },
        EditorEditRoad { "RgbToTheBooksThatAreNotThere", false, qRgb(200, 60, 30),
            [](TPaletteForm& p) { QTest::mouseClick(p.rzbtToLibrary, Qt::LeftButton); }, false },
        EditorEditRoad { "RgbToPantone", false, qRgb(200, 60, 30),
            [](TPaletteForm& p) { QTest::mouseClick(p.rzbtToPantone, Qt::LeftButton); }, true }),
    [](const ::testing::TestParamInfo<EditorEditRoad>& info) { return std::string(info.param.name); });

// The palette window's own undo button gives entries back to the palette they
// were taken from. Once another design is active (its entries not those the
// list holds) the button writes nothing into it; the first design's edit is
// still taken back by its Edit > Undo.
TEST_F(PaletteWindowControlsEndToEndTest, ThePaletteUndoButtonLeavesAnotherDesignAlone)
{
    startFrame();
    newSmallDesign(8);
    TMainImageForm* first = MainImageForm;
    newSmallDesign(8);
    TMainImageForm* second = MainImageForm;
    ASSERT_NE(first, second);
    constexpr int Edited = 70;
    second->Palette->SetRGB(Edited, 1, 2, 3);
    QTabBar* tabs = MainForm->rztabctrlCanvas;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_EQ(MainImageForm, first);
    const std::vector<TColorData> firstBefore = paletteNow();

    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    chooseEditorMode(palette.menuitemRGB);
    ASSERT_EQ(palette.OpenPanel, TPaletteForm::OpenRGB);
    ASSERT_NO_FATAL_FAILURE(pickColour(Edited));
    typeInto(palette.rzSpinEditRed, 117);
    ASSERT_FALSE(paletteNow()[Edited].IsSame(firstBefore[Edited])) << "the first design's entry edited";

    activateFrame(*MainForm);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(MainImageForm, second);
    const std::vector<TColorData> secondBefore = paletteNow();
    const int steps = second->Undo->Count();
    QTest::mouseClick(palette.sbUndo, Qt::LeftButton);
    QCoreApplication::processEvents();
    expectPalette(secondBefore, "the palette's undo on the second design");
    EXPECT_EQ(second->Undo->Count(), steps);

    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_EQ(MainImageForm, first);
    pressOnCanvas(Qt::Key_Z);
    expectPalette(firstBefore, "Ctrl+Z on the first design");
}

} // namespace
