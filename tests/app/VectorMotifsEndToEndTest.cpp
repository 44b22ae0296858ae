// Motifs and the repeat preview as a user reaches them in the vector tool: a
// selected rectangle taken into the motif list, the list saved as a ".vml"
// library and loaded again, a motif put on the canvas, a damaged library
// refused with a message, the repeat preview opened and switched to half
// drop, counted or cut at the canvas edge, a motif drawn along new paths
// from the spray panel's Motive page and its copies set by count and size,
// and the tool closed and opened again with its settings and motifs kept.
#include "FrameInput.h"
#include "LanguageFileCopy.h"
#include "VectorCanvasInput.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "platform/BinaryStream.h"
#include "tools/MainMenu.h"
#include "vector/VecMotif.h"
#include "vector/VecMotive.h"
#include "vector/VectorUndo.h"
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgNumbers.h"
#include "vectortool/VecDraw.h"
#include "vectortool/MotiveGrid.h"
#include "vectortool/MotiveLibraryFile.h"
#include "vectortool/VecMotiveForm.h"
#include "vectortool/VectorMotivePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <thread>

namespace {

using namespace lumora::test;

class VectorMotifsEndToEnd : public VectorCanvasTest {
protected:
    TVectorForm& openWithRectangle()
    {
        startFrame();
        newSmallDesign(24);
        EXPECT_NE(MainImageForm, nullptr);
        pickColour(2);
        openTool();
        press(VectorForm->sbRect);
        drag({ 20, 20 }, { 60, 50 });
        EXPECT_EQ(objects().size(), 1u);
        return *VectorForm;
    }
    static void openTool() { press(MainMenuForm->Button(TToolTag::sbVector)); }
    // The rectangle picked, made a motif from the motif list and that motif
    // double-clicked: the Motive page it opens.
    static TVectorMotivePage& motivePageOfNewMotif(TVectorForm& form)
    {
        press(form.sbObjectEdit);
        click({ 20, 35 });
        press(form.sbMotiveList2);
        TVecMotiveForm& list = motifList();
        press(list.sbInsert);
        const int cell = int(list.Motives.size()) - 1;
        QTest::mouseClick(list.DrawGrid, Qt::LeftButton, Qt::NoModifier, list.DrawGrid->CellRect(cell).center());
        QTest::mouseDClick(list.DrawGrid, Qt::LeftButton, Qt::NoModifier, list.DrawGrid->CellRect(cell).center());
        QCoreApplication::processEvents();
        return *form.pnMotive;
    }
    static QColor shown(const QPoint& p) { return canvas()->grab().toImage().pixelColor(at(p)); }
    static TVecMotiveForm& motifList() { return *VectorForm->VecMotiveForm; }
    // A right click on a cell of the motif grid, then a click on the item.
    static void cellItem(int cell, QAction* item)
    {
        MotiveGrid& grid = *motifList().DrawGrid;
        const QPoint p = grid.CellRect(cell).center();
        QTest::mouseClick(&grid, Qt::RightButton, Qt::NoModifier, p);
        QMenu& menu = *motifList().PopupMenu;
        if (!menu.isVisible()) {
            QContextMenuEvent request(QContextMenuEvent::Mouse, p, grid.mapToGlobal(p));
            QCoreApplication::sendEvent(&grid, &request);
        }
        for (int wait = 0; wait < 50 && !menu.isVisible(); ++wait)
            QTest::qWait(10);
        ASSERT_TRUE(menu.isVisible());
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        clickItem(menu, item);
    }
    void withFileDialog(const QString& path, QAbstractButton* button)
    {
        MainForm->ExecModal = [path](QDialog& dialog) { return typeIntoFileDialog(dialog, path); };
        press(button);
        answerDialogs(*MainForm);
    }
    // The motif list opened over a design with a rectangle.
    TVecMotiveForm& listOverRectangle()
    {
        press(openWithRectangle().sbMotiveList2);
        EXPECT_TRUE(VectorForm->VecMotiveForm);
        return motifList();
    }
    // The motifs written as a library at path, the list emptied and the
    // library loaded into it.
    void loadOnly(const QString& path, const TVecMotiveList& motives)
    {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            platform::BinaryWriter out(file);
            ASSERT_TRUE(WriteMotiveLibrary(out, motives));
        }
        cellItem(0, motifList().Deleteall1);
        ASSERT_TRUE(motifList().Motives.empty());
        withFileDialog(path, motifList().sbLoad);
        ASSERT_EQ(motifList().Motives.size(), motives.size());
    }
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Whether the view shows the colour within a pixel of p.
    static bool inkNear(const QPoint& p, const QColor& ink)
    {
        const QImage view = canvas()->grab().toImage();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (view.pixelColor(at(p + QPoint(dx, dy))) == ink)
                    return true;
        return false;
    }
    static QColor inkOf(const TVecData& object)
    {
        const uint32_t line = object.LineColor;  // 0x00BBGGRR
        return QColor(int(line & 0xFF), int((line >> 8) & 0xFF), int((line >> 16) & 0xFF));
    }
    // A click on a check box's indicator.
    static void tick(QCheckBox* box)
    {
        ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        QCoreApplication::processEvents();
    }
    // Clicks into the edit, types the text and presses Enter.
    static void enter(QLineEdit* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Picks item of a combo box by keys, as a user steps through it.
    static void chooseByKeys(QComboBox* box, int item)
    {
        box->setFocus();
        while (box->currentIndex() < item)
            QTest::keyClick(box, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
};

TEST_F(VectorMotifsEndToEnd, InsertSaveLoadPlaceAndKeepTheDefaultLibrary)
{
    TVectorForm& form = openWithRectangle();
    press(form.sbObjectEdit);
    click({ 20, 35 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));

    // The first opening seeds the user's default library from the shipped
    // one, which stays as it is.
    const QString shipped = InstallFolder + QStringLiteral("/Motive/default.vml");
    const QByteArray shippedBytes = contentOf(shipped);
    ASSERT_FALSE(shippedBytes.isEmpty());
    press(form.sbMotiveList2);
    ASSERT_TRUE(form.VecMotiveForm);
    TVecMotiveForm& list = motifList();
    ASSERT_TRUE(list.isVisible());
    const size_t seeded = list.Motives.size();
    EXPECT_EQ(seeded, 4u);
    EXPECT_EQ(contentOf(UserFolder + QStringLiteral("/Motive/default.vml")), shippedBytes);
    press(list.sbInsert);
    ASSERT_EQ(list.Motives.size(), seeded + 1);
    EXPECT_TRUE(selected().empty()) << "the objects taken in are deselected";
    QTest::mouseClick(list.DrawGrid, Qt::LeftButton, Qt::NoModifier, list.DrawGrid->CellRect(int(seeded)).center());
    EXPECT_EQ(list.StatusBar->text(), QStringLiteral("Size: %1px x %1px").arg(list.Motives.back()->MotifBox.width()));

    // Saved under a name without extension: ".vml" is added.
    const QString base = scratch.file("motifs");
    withFileDialog(base, list.sbSave);
    const QByteArray saved = contentOf(base + QStringLiteral(".vml"));
    ASSERT_GE(saved.size(), 8);
    EXPECT_EQ(saved[4], char(seeded + 1));

    // Delete all, then load the library back, and again until 35 motifs
    // fill the six rows but one cell.
    cellItem(0, list.Deleteall1);
    EXPECT_TRUE(list.Motives.empty());
    for (int load = 0; load < 7; ++load)
        withFileDialog(base + QStringLiteral(".vml"), list.sbLoad);
    ASSERT_EQ(list.Motives.size(), 35u);
    EXPECT_EQ(list.DrawGrid->RowCount(), 6);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // The 36th fits, the 37th adds a row; deleting one takes it away again.
    for (int insert = 0; insert < 2; ++insert) {
        press(form.sbObjectEdit);
        click({ 20, 35 });
        press(list.sbInsert);
    }
    ASSERT_EQ(list.Motives.size(), 37u);
    EXPECT_EQ(list.DrawGrid->RowCount(), 7);
    cellItem(36, list.delete1);
    EXPECT_EQ(list.Motives.size(), 36u);
    EXPECT_EQ(list.DrawGrid->RowCount(), 6);
    cellItem(0, list.delete1);
    EXPECT_EQ(list.DrawGrid->RowCount(), 6) << "never below six rows";
    ASSERT_EQ(list.Motives.size(), 35u);

    // A library cut short: the message says so, nothing more is added and
    // the file stays as it is.
    const QString cut = scratch.file("cut.vml");
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(saved.left(saved.size() - 5));
    }
    withFileDialog(cut, list.sbLoad);
    EXPECT_EQ(list.Motives.size(), 35u + seeded) << "the whole motifs before the cut";
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("cut.vml"))) << Messages.first().toStdString();
    EXPECT_EQ(contentOf(cut), saved.left(saved.size() - 5));
    Messages.clear();

    // To canvas: the copy follows the pointer and a click puts it down.
    cellItem(int(list.Motives.size()) - 1, list.Tocanvas1);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(selected(), (std::vector<int> { 1 }));
    QTest::mouseMove(canvas(), at({ 150, 120 }));
    QCoreApplication::processEvents();
    click({ 150, 120 });
    const TileRect placed = objects()[1]->Bounds;
    EXPECT_NEAR((placed.left + placed.right) / 2.0, 150, 4);
    EXPECT_NEAR((placed.top + placed.bottom) / 2.0, 120, 4);
    EXPECT_EQ(MainImageForm->VectorState.FloatingActive, 0);
    // Back in the frame's window, Ctrl+Z takes the copy away again.
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 1u);

    // The arrow caps of new lines, changed in the drawing panel.
    press(form.sbLine);
    form.rzspCapWidthScale->setFocus();
    form.rzspCapWidthScale->selectAll();
    QTest::keyClicks(form.rzspCapWidthScale, QStringLiteral("7"));
    QTest::keyClick(form.rzspCapWidthScale, Qt::Key_Return);
    ASSERT_EQ(form.rzspCapWidthScale->value(), 7);

    // Closing the tool writes the default library and the arrow file; the
    // list window goes with it.
    openTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(VectorForm, nullptr);
    EXPECT_TRUE(MainForm->findChildren<TVecMotiveForm*>().isEmpty());
    EXPECT_TRUE(QFile::exists(UserFolder + QStringLiteral("/Motive/default.vml")));
    EXPECT_TRUE(contentOf(UserDezudezFile(QStringLiteral("VectorArrowLine.ini"))).contains("WidthScale=7"));

    openTool();
    ASSERT_NE(VectorForm, nullptr);
    EXPECT_EQ(VectorForm->rzspCapWidthScale->value(), 7);
    press(VectorForm->sbObjectEdit);
    press(VectorForm->sbMotiveList2);
    EXPECT_EQ(motifList().Motives.size(), 35u + seeded) << "read back from the default library";
    EXPECT_EQ(contentOf(shipped), shippedBytes);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The list's four buttons show pictures, each its own, with the hint of
// the language file as tooltip: changed there, the window shows the change.
TEST_F(VectorMotifsEndToEnd, ListButtonsShowPicturesWithTheirHintsFromTheLanguageFile)
{
    TVectorForm& form = openWithRectangle();
    LanguageFileCopy language;
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    for (int item = 1; item <= 4; ++item)
        LanguageFileCopy::ChangeItem(QStringLiteral("VecMotive"), item, QStringLiteral("Hint %1").arg(item));
    press(form.sbObjectEdit);
    press(form.sbMotiveList2);
    TVecMotiveForm& list = motifList();
    const std::pair<QToolButton*, int> buttons[] = { { list.sbInsert, 1 }, { list.sbDelete, 2 }, { list.sbSave, 3 },
        { list.sbLoad, 4 } };
    std::vector<QImage> pictures;
    for (const auto& [button, item] : buttons) {
        const std::string name = button->objectName().toStdString();
        EXPECT_EQ(button->toolTip(), QStringLiteral("Hint %1").arg(item)) << name;
        ASSERT_FALSE(button->icon().isNull()) << name;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        pictures.push_back(button->icon().pixmap(16, 16).toImage());
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j << " show the same picture";
}

// A library from elsewhere whose motif box spans the whole int range: the
// status bar shows the size it works out, the subtraction never overflowing.
TEST_F(VectorMotifsEndToEnd, AMotifBoxSpanningIntShowsItsSize)
{
    TVecMotiveForm& list = listOverRectangle();
    ASSERT_FALSE(HasFailure());
    TVecMotiveList motives;
    motives.push_back(std::make_unique<TVecMotive>());
    motives.back()->MotifBox = { INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX };
    loadOnly(scratch.file("wide.vml"), motives);
    ASSERT_FALSE(HasFailure());
    QTest::mouseClick(list.DrawGrid, Qt::LeftButton, Qt::NoModifier, list.DrawGrid->CellRect(0).center());
    EXPECT_EQ(list.StatusBar->text(), QStringLiteral("Size: 4294967295px x 4294967294px"));
}

// A motif put on the canvas starts at the canvas corner, its frame grown by
// twice the pen width: from a library, one whose copy reaches the reader's
// limit is placed, saved and reopened whole; one a dot wider is refused with
// its message, adding nothing and no undo step.
TEST_F(VectorMotifsEndToEnd, AMotifPutOnTheCanvasBeyondTheReachIsRefused)
{
    TVecMotiveForm& list = listOverRectangle();
    ASSERT_FALSE(HasFailure());
    // Lines from x = -2000 with pen width 2: the copy moves 2004 dots right.
    TVecMotiveList motives;
    for (double right : { MaxVecCoordinate - 2004, MaxVecCoordinate - 2003 }) {
        TVecData line(0);
        line.Kind = VecPolyLine;
        line.Count = 1;
        line.Points = { { -2000, 10 }, { 0, 10 }, { right / 2, 10 }, { right, 10 } };
        line.LineWidth = 2;
        line.UpdateBounds();
        motives.push_back(std::make_unique<TVecMotive>());
        motives.back()->AddObject(line);
    }
    loadOnly(scratch.file("reach.vml"), motives);
    ASSERT_FALSE(HasFailure());
    const VQVectorUndo& undo = VecDraw->UndoOf(*MainImageForm);
    const int32_t steps = undo.BundleCount();

    const QString refused = GetMessageText(WarnBeyondVectorReach);
    ASSERT_FALSE(refused.isEmpty());
    Messages.clear();
    cellItem(1, list.Tocanvas1);
    EXPECT_EQ(Messages, QStringList { refused });
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(undo.BundleCount(), steps);
    EXPECT_EQ(MainImageForm->VectorState.FloatingActive, 0);

    Messages.clear();
    cellItem(0, list.Tocanvas1);
    ASSERT_EQ(objects().size(), 2u);
    click({ 120, 90 });
    EXPECT_EQ(MainImageForm->VectorState.FloatingActive, 0);
    EXPECT_EQ(objects()[1]->Points.back().x(), MaxVecCoordinate);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QString folder = scratch.file("placed");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(savedAndReopened(folder + "/placed.tfc"), 2u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorMotifsEndToEnd, RepeatPreviewShowsTheTileOverTheCanvasAndHalfDrops)
{
    TVectorForm& form = openWithRectangle();
    press(form.sbObjectEdit);
    EXPECT_FALSE(form.rzbtnVectorRepeat->isEnabled()) << "no selection yet";
    click({ 20, 35 });
    const uint32_t line = objects()[0]->LineColor;  // 0x00BBGGRR
    const QColor ink(int(line & 0xFF), int((line >> 8) & 0xFF), int((line >> 16) & 0xFF));
    const QColor paper = shown({ 100, 35 });
    ASSERT_NE(ink, paper);
    const int width = objects()[0]->Bounds.width();
    ASSERT_EQ(shown({ 20 + width + 1, 35 }), paper);

    press(form.rzbtnVectorRepeat);
    ASSERT_TRUE(form.VectorRepeat);
    EXPECT_TRUE(form.rzpnlVectorRepeat->isVisible());
    EXPECT_EQ(form.VectorToolType, RepeatTag);
    const TVectorRepeat& repeat = *form.VectorRepeat;
    const int W = repeat.TileArea.width(), H = repeat.TileArea.height();
    EXPECT_GE(W, width);
    // The tile's left edge repeated one and two tiles to the right and a row
    // further down; the design itself is untouched.
    EXPECT_EQ(shown({ 20 + W, 35 }), ink);
    EXPECT_EQ(shown({ 20 + 2 * W, 35 + H }), ink);
    EXPECT_EQ(objects().size(), 1u);

    // Horizontal half drop: each row moves on by half a tile.
    chooseByKeys(form.rzcbobxRepeatMode, 1);
    EXPECT_EQ(repeat.Mode, vrmHalfDropHorz);
    EXPECT_EQ(repeat.DropMax, W);
    EXPECT_DOUBLE_EQ(repeat.DropShift, W * 0.5);
    EXPECT_TRUE(form.rzcbobxHDLength->isEnabled());
    EXPECT_TRUE(form.rzlblMax->text().endsWith(QStringLiteral(" : ") + QString::number(W)));
    const int shift = int(W * 0.5 + 0.5);
    EXPECT_EQ(shown({ 20 + shift, 35 + H }), ink);
    EXPECT_EQ(shown({ 20 + W, 35 + H }), paper);

    // A drop typed larger than the tile is held to it.
    form.rzcbobxHDLength->setFocus();
    form.rzcbobxHDLength->lineEdit()->selectAll();
    QTest::keyClicks(form.rzcbobxHDLength->lineEdit(), QString::number(W + 40));
    QTest::keyClick(form.rzcbobxHDLength->lineEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(repeat.DropShift, W);
    EXPECT_EQ(form.rzcbobxHDLength->itemText(0), QString::number(W));

    // A gap of 10 dots moves the next tile on.
    form.edGapX->setFocus();
    form.edGapX->selectAll();
    QTest::keyClicks(form.edGapX, QStringLiteral("10"));
    QTest::keyClick(form.edGapX, Qt::Key_Return);
    EXPECT_EQ(repeat.GapX, 10);
    EXPECT_EQ(repeat.TileArea.width(), W + 10);

    // Another tool ends the preview and the view shows the design alone.
    press(form.sbObjectEdit);
    EXPECT_FALSE(form.VectorRepeat);
    EXPECT_FALSE(form.rzpnlVectorRepeat->isVisible());
    EXPECT_EQ(shown({ 20 + W, 35 }), paper);
    EXPECT_FALSE(MainImageForm->iMainImage->SubVisible);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorMotifsEndToEnd, RepeatPreviewCountsTheStampsOrLeavesCutOnesOut)
{
    TVectorForm& form = openWithRectangle();
    press(form.sbObjectEdit);
    click({ 20, 35 });
    const QColor ink = inkOf(*objects()[0]);
    const QColor paper = shown({ 100, 35 });
    press(form.rzbtnVectorRepeat);
    ASSERT_TRUE(form.VectorRepeat);
    const TVectorRepeat& repeat = *form.VectorRepeat;
    const int W = repeat.TileArea.width(), H = repeat.TileArea.height();
    // The tile's left column, the rectangle's left side, in the objects'
    // own stamp and the others.
    const int L = repeat.TileArea.left;
    ASSERT_EQ(shown({ L + W, 35 }), ink);
    EXPECT_FALSE(form.rzspedCntX->isEnabled());

    // Counted: one stamp, the objects' own, then three across and one down.
    tick(form.rzchbxUseCnt);
    ASSERT_TRUE(repeat.UseCount);
    EXPECT_TRUE(form.rzspedCntX->isEnabled());
    EXPECT_FALSE(form.rzchbxCutObj->isEnabled());
    EXPECT_EQ(shown({ L, 35 }), ink);
    EXPECT_EQ(shown({ L + W, 35 }), paper);
    EXPECT_EQ(shown({ L, 35 + H }), paper);
    ASSERT_LT(L + 3 * W, 240);
    form.rzspedCntX->setFocus();
    form.rzspedCntX->selectAll();
    QTest::keyClicks(form.rzspedCntX, QStringLiteral("3"));
    QCoreApplication::processEvents();
    EXPECT_EQ(repeat.CountX, 3);
    EXPECT_EQ(shown({ L + 2 * W, 35 }), ink);
    EXPECT_EQ(shown({ L + 3 * W, 35 }), paper);
    EXPECT_EQ(shown({ L + W, 35 + H }), paper);
    form.rzspedCntY->setFocus();
    form.rzspedCntY->selectAll();
    QTest::keyClicks(form.rzspedCntY, QStringLiteral("2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown({ L + 2 * W, 35 + H }), ink);
    EXPECT_EQ(shown({ L, 35 + 2 * H }), paper);

    // The whole canvas again; Cut Object leaves out the stamps that the
    // canvas edge cuts: the one standing over the right edge goes, whole
    // ones stay.
    tick(form.rzchbxUseCnt);
    ASSERT_FALSE(repeat.UseCount);
    int last = L;
    while (last + W < 240)
        last += W;
    ASSERT_GT(last + repeat.Tile.Width, 240) << "a stamp stands over the right edge";
    EXPECT_EQ(shown({ last, 35 }), ink);
    tick(form.rzchbxCutObj);
    ASSERT_TRUE(repeat.CutObject);
    EXPECT_EQ(shown({ last, 35 }), paper);
    EXPECT_EQ(shown({ last - W, 35 }), ink);
    EXPECT_EQ(shown({ L, 35 + H }), ink);
    tick(form.rzchbxCutObj);
    EXPECT_EQ(shown({ last, 35 }), ink);
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A motif chosen in the list opens the Motive page; paths drawn there carry
// it, the edits set how its copies stand, each edit one undo step, and the
// page's values come back with the spray panel.
TEST_F(VectorMotifsEndToEnd, MotivePageDrawsPathsThatCarryTheChosenMotif)
{
    TVectorForm& form = openWithRectangle();
    MainImageForm->UnitType = 0;  // gaps in dots
    const QColor ink = inkOf(*objects()[0]);
    TVectorMotivePage& page = motivePageOfNewMotif(form);
    ASSERT_TRUE(page.isVisible()) << "the motif opens the Motive page";
    EXPECT_TRUE(form.sbSprayMotive->isChecked());
    EXPECT_TRUE(form.sbSprayMotive->isEnabled());
    EXPECT_FALSE(form.DrawPanel->isVisible());
    EXPECT_EQ(form.ToolMode, 1);
    EXPECT_EQ(form.VectorToolType, vtFreeDraw);
    EXPECT_FALSE(page.MotiveImage->pixmap().isNull());

    // An oblique line: it carries copies of the rectangle, spaced by the
    // motif's own width, and is the selection.
    chooseByKeys(page.MotiveModeComboBox, mdOblique);
    EXPECT_EQ(form.VectorToolType, vtLine);
    EXPECT_TRUE(page.isVisible());
    const QPoint from(20, 120), to(220, 120);
    EXPECT_FALSE(inkNear({ 120, 120 - 15 }, ink));
    click(from);
    click(to);
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    const auto carrier = [] { return objects()[1].get(); };
    ASSERT_EQ(carrier()->MotifPath, 1);
    ASSERT_EQ(carrier()->Children.size(), 1u);
    EXPECT_EQ(carrier()->MotifMode, 0);
    EXPECT_DOUBLE_EQ(carrier()->MotifScale, 1.0);
    EXPECT_EQ(selected(), (std::vector<int> { 1 }));
    canvas()->grab();
    const double half = carrier()->MotifHeight / 2;
    const int firstCount = carrier()->MotifCount;
    EXPECT_EQ(firstCount, int(200 / carrier()->MotifWidth));
    // The second copy's top edge, one gap along the line.
    const double gap = 200.0 / firstCount;
    EXPECT_TRUE(inkNear({ int(20 + gap), int(120 - half) }, ink));

    // Three copies by count: they stand at thirds of the line.
    enter(page.eMotiveCount, QStringLiteral("3"));
    EXPECT_TRUE(page.rbMotiveCount->isChecked());
    EXPECT_EQ(carrier()->MotifMode, 1);
    EXPECT_EQ(carrier()->MotifCount, 3);
    EXPECT_TRUE(inkNear({ int(20 + 2 * 200 / 3.0), int(120 - half) }, ink));
    EXPECT_EQ(page.eMotiveGap->text(), QString::number(int(200 / 3.0)));

    // A proportion of 1500 % is held to 1000 %.
    enter(page.eMotiveProportion, QStringLiteral("1500"));
    EXPECT_EQ(page.eMotiveProportion->text(), QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(carrier()->MotifScale, 10.0);
    // One Ctrl+Z takes the proportion back, the count stays.
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_DOUBLE_EQ(carrier()->MotifScale, 1.0);
    EXPECT_EQ(carrier()->MotifCount, 3);
    EXPECT_EQ(carrier()->Children.size(), 1u);

    // H/V Line keeps the next anchor level with the last one.
    chooseByKeys(page.MotiveModeComboBox, mdHVLine);
    EXPECT_FALSE(page.cbMotiveCurveConti->isVisible());
    click({ 30, 160 });
    click({ 200, 166 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 3u);
    const TVecData& level = *objects()[2];
    EXPECT_EQ(level.MotifPath, 1);
    EXPECT_DOUBLE_EQ(level.Points.back().y(), 160.0);
    // The proportion button is the last one pressed: copies touch at the
    // page's proportion.
    EXPECT_EQ(level.MotifMode, 0);
    EXPECT_DOUBLE_EQ(level.MotifScale, 10.0);

    // Entries of zero or below fall back to 5 copies, a gap of 100 and
    // 100 %, on the new path as well.
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    } entries[] = { { page.eMotiveCount, "0", "5" }, { page.eMotiveCount, "-2", "5" },
        { page.eMotiveProportion, "0", "100" }, { page.eMotiveProportion, "-40", "100" },
        { page.eMotiveGap, "-3", "100" }, { page.eMotiveGap, "0", "100" } };
    for (const auto& entry : entries) {
        enter(entry.edit, QString::fromLatin1(entry.typed));
        EXPECT_EQ(entry.edit->text(), QString::fromLatin1(entry.shown)) << entry.typed;
    }
    EXPECT_EQ(objects()[2]->MotifMode, 2);
    EXPECT_DOUBLE_EQ(objects()[2]->MotifGap, 100.0);
    EXPECT_EQ(objects()[2]->MotifCount, 1) << "170 pixels hold one gap";
    EXPECT_DOUBLE_EQ(objects()[2]->MotifScale, 1.0);
    EXPECT_EQ(objects()[1]->MotifCount, 3) << "the other path is not selected";

    // The page's list button hides and shows the motif list; Curve shows
    // the continuous check box, which switches the way curves go on.
    press(page.sbMotiveList);
    EXPECT_FALSE(motifList().isVisible());
    press(page.sbMotiveList);
    EXPECT_TRUE(motifList().isVisible());
    chooseByKeys(page.MotiveModeComboBox, mdCurve);
    EXPECT_EQ(form.VectorToolType, vtCurve);
    ASSERT_TRUE(page.cbMotiveCurveConti->isVisible());
    EXPECT_EQ(form.LineType, 2);
    tick(page.cbMotiveCurveConti);
    EXPECT_EQ(form.LineType, 1);
    tick(page.cbMotiveCurveConti);
    EXPECT_EQ(form.LineType, 2);

    // Back to the Outline page: the object tool again; the page's values
    // are kept with the spray panel across closing the tool.
    press(form.sbSprayOutline);
    EXPECT_EQ(form.ToolMode, 2);
    EXPECT_EQ(form.VectorToolType, SprayTag);
    EXPECT_FALSE(page.isVisible());
    press(form.sbObjectEdit);
    openTool();
    openTool();
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbObjectEdit);
    press(VectorForm->ToolButtons.at(SprayTag));
    press(VectorForm->sbSprayMotive);
    // The count the last gap gave its path.
    EXPECT_EQ(VectorForm->pnMotive->eMotiveCount->text(), QStringLiteral("1"));
    EXPECT_EQ(VectorForm->pnMotive->eMotiveGap->text(), QStringLiteral("100"));

    // A motif chosen for a selected path makes it a motif path, and the
    // page's edits act on it, each one undo step.
    press(VectorForm->sbObjectEdit);
    click({ 20, 35 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(VectorForm->sbMotiveList2);
    TVecMotiveForm& again = motifList();
    const int last = int(again.Motives.size()) - 1;
    QTest::mouseClick(again.DrawGrid, Qt::LeftButton, Qt::NoModifier, again.DrawGrid->CellRect(last).center());
    QTest::mouseDClick(again.DrawGrid, Qt::LeftButton, Qt::NoModifier, again.DrawGrid->CellRect(last).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(objects()[0]->MotifPath, 1);
    ASSERT_TRUE(VectorForm->pnMotive->isVisible());
    enter(VectorForm->pnMotive->eMotiveCount, QStringLiteral("4"));
    EXPECT_EQ(objects()[0]->MotifMode, 1);
    EXPECT_EQ(objects()[0]->MotifCount, 4);
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->MotifMode, 1);
    EXPECT_NE(objects()[0]->MotifCount, 4);
    EXPECT_EQ(VectorForm->pnMotive->MotiveModeComboBox->currentIndex(), int(mdCurve));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A motif chosen for two selected paths is laid on both as one step: one
// Ctrl+Z takes it off both, one Ctrl+Y lays it on both again.
TEST_F(VectorMotifsEndToEnd, AMotifLaidOnTwoPathsIsOneStep)
{
    TVectorForm& form = openWithRectangle();
    drag({ 100, 20 }, { 140, 50 });
    ASSERT_EQ(objects().size(), 2u);
    press(form.sbObjectEdit);
    click({ 20, 35 });
    click({ 100, 35 }, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));
    press(form.sbMotiveList2);
    TVecMotiveForm& list = motifList();
    ASSERT_FALSE(list.Motives.empty());
    const int cell = int(list.Motives.size()) - 1;
    QTest::mouseClick(list.DrawGrid, Qt::LeftButton, Qt::NoModifier, list.DrawGrid->CellRect(cell).center());
    QTest::mouseDClick(list.DrawGrid, Qt::LeftButton, Qt::NoModifier, list.DrawGrid->CellRect(cell).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(objects().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        ASSERT_EQ(objects()[i]->MotifPath, 1) << i;

    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(objects()[i]->MotifPath, 0) << i;
        EXPECT_TRUE(objects()[i]->Children.empty()) << i;
    }
    key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(objects()[i]->MotifPath, 1) << i;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A gap typed past any number the SVG reader takes is held in its edit; the
// drawing saved as SVG opens again with the motif on its path.
TEST_F(VectorMotifsEndToEnd, AGapTypedPastTheSvgReadersNumbersIsHeldAndTheMotifComesBack)
{
    TVectorForm& form = openWithRectangle();
    MainImageForm->UnitType = 0;  // gaps in dots
    TVectorMotivePage& page = motivePageOfNewMotif(form);
    ASSERT_TRUE(page.isVisible());
    chooseByKeys(page.MotiveModeComboBox, mdOblique);
    click({ 20, 120 });
    click({ 220, 120 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    ASSERT_EQ(objects()[1]->MotifPath, 1);

    enter(page.eMotiveGap, QStringLiteral("5000000000000"));
    EXPECT_EQ(page.eMotiveGap->text(), QStringLiteral("1000000000"));
    EXPECT_EQ(objects()[1]->MotifMode, 2);
    EXPECT_LE(objects()[1]->MotifGap, SvgLargestNumber);

    const QString path = scratch.file("gap.svg");
    Messages.clear();
    saveAsSvg(path);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    TVecList read;
    ASSERT_TRUE(ImportSVG(QFileInfo(path).path(), contentOf(path), read, 0).Ok);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]->MotifPath, 1) << "the motif is lost from its path";
    EXPECT_FALSE(read[1]->Children.empty());
}

// A default library that does not read whole: the motifs before the damage
// are listed, the message names the file, and closing the tool leaves the
// file as it was instead of writing the shorter list over it.
// On a canvas measured in centimetres or inches the Motive page's starting
// gap is 100 dots in that unit, not 100 of the unit (off the canvas).
TEST_F(VectorMotifsEndToEnd, StartingGapIsAHundredDotsInTheCanvasUnit)
{
    TVectorForm& form = openWithRectangle();
    const int unit = MainImageForm->UnitType;
    ASSERT_NE(unit, 0) << "a new design measures in inches or centimetres";
    press(form.sbObjectEdit);
    click({ 20, 35 });
    press(form.ToolButtons.at(SprayTag));
    press(form.sbSprayMotive);
    TVectorMotivePage& page = *form.pnMotive;
    ASSERT_TRUE(page.isVisible());
    EXPECT_EQ(page.lbMotiveGap->text(), MainImageForm->GetUnitText());
    bool ok = false;
    const double gap = page.eMotiveGap->text().toDouble(&ok);
    ASSERT_TRUE(ok) << page.eMotiveGap->text().toStdString();
    const double dpi = MainImageForm->CanvasSize.DPI;
    const double dots = unit == 1 ? gap * dpi : gap * dpi / 2.54;
    EXPECT_NEAR(dots, 100, 1) << page.eMotiveGap->text().toStdString();
}

// Saving a library larger than the reader takes (the writer's cap set a
// byte below the size of the list's library) is refused with a message that
// names the file: a new name gets no file, and a library already under the
// name stays as it was.
TEST_F(VectorMotifsEndToEnd, ALibraryLargerThanTheReaderTakesIsRefusedWhenSaved)
{
    TVecMotiveForm& list = listOverRectangle();
    ASSERT_FALSE(list.Motives.empty());
    const QString fits = scratch.file("fits.vml");
    withFileDialog(fits, list.sbSave);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const qint64 size = QFileInfo(fits).size();
    ASSERT_GT(size, 8);
    struct CapReset {
        ~CapReset() { SetMotiveLibraryWriteCap(-1); }
    } reset;
    SetMotiveLibraryWriteCap(size - 1);

    const QString fresh = scratch.file("fresh.vml");
    withFileDialog(fresh, list.sbSave);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().startsWith(GetMessageText(ErrLibraryTooLarge))) << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("fresh.vml"))) << Messages.first().toStdString();
    EXPECT_FALSE(QFile::exists(fresh));
    Messages.clear();

    const QString old = scratch.file("old.vml");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old library");
    }
    withFileDialog(old, list.sbSave);
    ASSERT_EQ(Messages.size(), 2) << "the question whether to replace it, answered OK, then the refusal";
    EXPECT_EQ(Messages.first(), MessageStrings.GetString(87));
    EXPECT_TRUE(Messages.last().startsWith(GetMessageText(ErrLibraryTooLarge))) << Messages.last().toStdString();
    EXPECT_EQ(contentOf(old), QByteArray("old library"));
    EXPECT_EQ(QDir(QFileInfo(old).path()).entryList({ QStringLiteral("*.vml*") }, QDir::Files),
        (QStringList { QStringLiteral("fits.vml"), QStringLiteral("old.vml") }));
    Messages.clear();
}

// The default library is saved when the vector tool closes; a save refused
// there (the writer's cap set below the list's library) says so with the
// message the Save button shows, and the library on disk stays as it was.
TEST_F(VectorMotifsEndToEnd, ADefaultLibraryRefusedAsTheToolClosesIsToldAndLeftWhole)
{
    TVectorForm& form = openWithRectangle();
    press(form.sbObjectEdit);
    click({ 20, 35 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(form.sbMotiveList2);
    ASSERT_TRUE(VectorForm->VecMotiveForm);
    const size_t before = motifList().Motives.size();
    press(motifList().sbInsert);
    ASSERT_EQ(motifList().Motives.size(), before + 1);
    const QString path = UserFolder + QStringLiteral("/Motive/default.vml");
    const QByteArray onDisk = contentOf(path);
    struct CapReset {
        ~CapReset() { SetMotiveLibraryWriteCap(-1); }
    } reset;
    SetMotiveLibraryWriteCap(8);

    Messages.clear();
    openTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    ASSERT_EQ(Messages.size(), 1) << "the motifs of the session went without a word";
    EXPECT_TRUE(Messages.first().startsWith(GetMessageText(ErrLibraryTooLarge))) << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("default.vml"))) << Messages.first().toStdString();
    EXPECT_EQ(contentOf(path), onDisk);
    Messages.clear();
}

// Save over a library that exists asks first, whether the name was typed
// with its extension or without: Cancel leaves the old library as it was,
// OK replaces it with the list. A new name is saved without a question.
TEST_F(VectorMotifsEndToEnd, SavingOverALibraryAsksBeforeReplacingIt)
{
    TVecMotiveForm& list = listOverRectangle();
    ASSERT_FALSE(list.Motives.empty());
    const QString question = MessageStrings.GetString(87);
    ASSERT_FALSE(question.isEmpty());
    int answer = mrCancel;
    SetMessageDialogHandler([this, &answer](const TMessageRequest& request) {
        Messages << request.Text;
        return answer;
    });
    const QString old = scratch.file("old.vml");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old library");
    }
    for (const QString& typed : { old, scratch.file("old") }) {
        SCOPED_TRACE(typed.toStdString());
        withFileDialog(typed, list.sbSave);
        EXPECT_EQ(Messages, QStringList { question });
        EXPECT_EQ(contentOf(old), QByteArray("old library"));
        Messages.clear();
    }

    answer = mrOk;
    withFileDialog(scratch.file("old"), list.sbSave);
    EXPECT_EQ(Messages, QStringList { question });
    Messages.clear();
    TVecMotiveList back;
    EXPECT_EQ(LoadMotiveLibraryFile(old, back, 0), NoError);
    EXPECT_EQ(back.size(), list.Motives.size()) << "the list replaced the old library";

    const QString fresh = scratch.file("fresh.vml");
    withFileDialog(fresh, list.sbSave);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(fresh));
}

TEST_F(VectorMotifsEndToEnd, DamagedDefaultLibraryIsReportedAndNeverWrittenBack)
{
    startFrame();
    newSmallDesign(24);
    const QByteArray shipped = contentOf(InstallFolder + QStringLiteral("/Motive/default.vml"));
    ASSERT_GT(shipped.size(), 100);
    const QString path = UserFolder + QStringLiteral("/Motive/default.vml");
    ASSERT_TRUE(QDir().mkpath(UserFolder + QStringLiteral("/Motive")));
    const QByteArray damaged = shipped.left(shipped.size() - 10);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    openTool();
    press(VectorForm->sbObjectEdit);
    press(VectorForm->sbMotiveList2);
    EXPECT_EQ(motifList().Motives.size(), 3u);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("default.vml"))) << Messages.first().toStdString();
    openTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(contentOf(path), damaged);
}

// Over a default library that does not read whole, the motifs taken in
// during the run are not lost when the tool closes: the damaged file stays
// as it was, the list goes beside it under a free name, the message says
// where, and Load brings them back. An unchanged list writes nothing.
TEST_F(VectorMotifsEndToEnd, MotifsAddedOverADamagedDefaultLibraryAreSavedBesideIt)
{
    TVectorForm& form = openWithRectangle();
    const QString folder = UserFolder + QStringLiteral("/Motive");
    const QString path = folder + QStringLiteral("/default.vml");
    const QByteArray shipped = contentOf(InstallFolder + QStringLiteral("/Motive/default.vml"));
    ASSERT_GT(shipped.size(), 100);
    const QByteArray damaged = shipped.left(shipped.size() - 10);
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // A file already holding the first free name is not written over.
    const QString taken = folder + QStringLiteral("/default (2).vml");
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString beside = folder + QStringLiteral("/default (3).vml");
    const auto libraries = [&folder] { return QDir(folder).entryList({ QStringLiteral("*.vml") }, QDir::Files); };

    // Opened and closed unchanged: the message of the damage, nothing written.
    press(form.sbObjectEdit);
    press(form.sbMotiveList2);
    ASSERT_EQ(motifList().Motives.size(), 3u);
    ASSERT_EQ(Messages.size(), 1);
    Messages.clear();
    openTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(libraries(), QStringList({ QStringLiteral("default (2).vml"), QStringLiteral("default.vml") }));

    // Opened again, a motif taken in, the tool closed.
    openTool();
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbObjectEdit);
    click({ 20, 35 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(VectorForm->sbMotiveList2);
    ASSERT_EQ(motifList().Motives.size(), 3u);
    Messages.clear();
    press(motifList().sbInsert);
    ASSERT_EQ(motifList().Motives.size(), 4u);
    openTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(contentOf(path), damaged) << "the damaged library is left as it was";
    EXPECT_EQ(contentOf(taken), QByteArray("kept"));
    const QByteArray saved = contentOf(beside);
    ASSERT_GE(saved.size(), 8) << "the motifs of the run were dropped";
    EXPECT_EQ(saved[4], char(4));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(beside)) << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().contains(path)) << Messages.first().toStdString();

    // The next run: the damage told again, and Load brings the four back.
    Messages.clear();
    openTool();
    press(VectorForm->sbObjectEdit);
    press(VectorForm->sbMotiveList2);
    ASSERT_EQ(motifList().Motives.size(), 3u);
    ASSERT_EQ(Messages.size(), 1);
    Messages.clear();
    withFileDialog(beside, motifList().sbLoad);
    EXPECT_EQ(motifList().Motives.size(), 7u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorMotifsEndToEnd, LayoutOnAPaintingThreadShowsItsCountOnTheWindowsThread)
{
    // Rasterising lays motif paths out on a pool thread; a fixed count of 0
    // shows 1 in the count edit, which only the window's thread may set.
    TVectorForm& tool = openWithRectangle();
    QLineEdit* edit = tool.pnMotive->eMotiveCount;
    edit->setText(QStringLiteral("7"));
    TVecData path(0);
    path.Assign(*objects()[0]);
    path.MotifPath = 1;
    path.MotifMode = 1;
    path.MotifCount = 0;
    std::thread painter([&path] { LayoutMotif(path); });
    painter.join();
    EXPECT_EQ(edit->text(), QStringLiteral("7")) << "the edit was set on the painting thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

// Delete all empties the list for good: closing the tool keeps no library,
// and after a restart of the program the list is still empty; the shipped
// motifs seed the first start only.
TEST_F(VectorMotifsEndToEnd, DeleteAllIsKeptOverARestart)
{
    startFrame();
    newSmallDesign(24);
    const QString library = UserFolder + QStringLiteral("/Motive/default.vml");
    openTool();
    press(VectorForm->sbObjectEdit);
    press(VectorForm->sbMotiveList2);
    ASSERT_EQ(motifList().Motives.size(), 4u) << "seeded from the shipped library";
    cellItem(0, motifList().Deleteall1);
    EXPECT_TRUE(motifList().Motives.empty());
    openTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_FALSE(QFile::exists(library));

    MainImageForm->SetModified(false);
    closeFrame(MainForm);
    startFrame();
    newSmallDesign(24);
    openTool();
    press(VectorForm->sbObjectEdit);
    press(VectorForm->sbMotiveList2);
    EXPECT_TRUE(motifList().Motives.empty());
    EXPECT_FALSE(QFile::exists(library));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// The repeat preview shows the selection of one design as it stands: a
// Delete ends it (no tile of the deleted object stays) and Object Edit takes
// its place; another design made active closes the tool and the preview
// with it.
TEST_F(VectorMotifsEndToEnd, RepeatPreviewEndsWhenItsObjectsGoOrAnotherDesignIsActive)
{
    TVectorForm& form = openWithRectangle();
    press(form.sbObjectEdit);
    click({ 20, 35 });
    const QColor paper = shown({ 100, 35 });
    press(form.rzbtnVectorRepeat);
    ASSERT_TRUE(form.VectorRepeat);
    const int W = form.VectorRepeat->TileArea.width();
    const int L = form.VectorRepeat->TileArea.left;
    ASSERT_NE(shown({ L + W, 35 }), paper);

    key(Qt::Key_Delete);
    ASSERT_TRUE(objects().empty());
    EXPECT_FALSE(form.VectorRepeat) << "the preview stayed after its object went";
    EXPECT_EQ(shown({ L + W, 35 }), paper);
    EXPECT_TRUE(form.sbObjectEdit->isChecked());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u);

    // Ctrl+Z during the preview takes the rectangle back: the preview ends.
    click({ 20, 35 });
    press(form.rzbtnVectorRepeat);
    ASSERT_TRUE(form.VectorRepeat);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(objects().empty());
    EXPECT_FALSE(form.VectorRepeat) << "the preview stayed after Undo took its object";
    EXPECT_EQ(shown({ L + W, 35 }), paper);
    key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u);

    click({ 20, 35 });
    press(form.rzbtnVectorRepeat);
    ASSERT_TRUE(form.VectorRepeat);
    VQLayerImage* first = MainImageForm->iMainImage;
    ASSERT_TRUE(first->SubVisible);
    newSmallDesign(24);
    ASSERT_NE(MainImageForm->iMainImage, first);
    EXPECT_FALSE(VectorForm && VectorForm->VectorRepeat) << "the preview went on with another design active";
    EXPECT_FALSE(first->SubVisible) << "the first design's view still shows the tiles";
}

} // namespace

namespace {

// The Motifs button opens the motif list and brings the motif spray page to
// the front; shown again after it was hidden and another spray page was
// chosen, it does so again.
TEST_F(VectorMotifsEndToEnd, TheMotifListOpensBesideThePaletteOnTheMotifSprayPage)
{
    TVectorForm& form = openWithRectangle();
    press(form.sbObjectEdit);
    press(form.sbMotiveList2);
    ASSERT_TRUE(form.VecMotiveForm);
    TVecMotiveForm& list = *form.VecMotiveForm;
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(form.sbSprayMotive->isChecked());
    EXPECT_TRUE(form.pnMotive->isVisible());

    press(form.sbMotiveList2);
    EXPECT_FALSE(list.isVisible());
    press(form.sbSprayOutline);
    ASSERT_FALSE(form.pnMotive->isVisible());
    press(form.sbMotiveList2);
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(form.sbSprayMotive->isChecked());
    EXPECT_TRUE(form.pnMotive->isVisible());
}

} // namespace
