// What a designer makes with the vector tool or brings in from a drawing is
// written so that the design's reader takes it back: Outline copies up to
// the farthest count within reach are saved and reopened with every object,
// one more is refused with its message and changes nothing; so are a typed
// scale and a zigzag; an SVG or DXF
// drawing opened through the file manager with a point at the reader's limit
// comes back whole from the saved design, one with a point beyond is refused.
#include "FrameInput.h"
#include "ToolFileManager.h"
#include "VectorCanvasInput.h"

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecPathPoints.h"
#include "vector/VecReach.h"
#include "vector/WordList.h"
#include "vector/VectorUndo.h"
#include "vectortool/TextFontPanel.h"
#include "vectortool/VecDraw.h"
#include "vectorio/Svg2Vector.h"
#include "vectorio/VectorFiles.h"

#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorReachEndToEnd : public VectorCanvasTest {
protected:
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // A 40 x 40 square at (20, 20) drawn and selected, the Proportion panel
    // shown.
    static void selectedSquare(TVectorForm& form)
    {
        press(form.sbRect);
        drag({ 20, 20 }, { 60, 60 });
        ASSERT_EQ(objects().size(), 1u);
        press(form.sbObjectEdit);
        click({ 20, 40 });
        ASSERT_EQ(selected(), (std::vector<int> { 0 }));
        press(form.sbProportion);
        ASSERT_TRUE(form.ProportionPanel->isVisible());
    }
    // The square's left side pulled out by point editing to 10 dots short
    // of the reach; that x.
    static int squarePulledToTheReach(TVectorForm& form)
    {
        selectedSquare(form);
        if (::testing::Test::HasFatalFailure())
            return 0;
        press(form.ToolButtons.at(51));
        click({ 20, 20 });
        const int pulled = int(-MaxVecCoordinate) + 10;
        drag({ 20, 20 }, { pulled, 20 });
        return pulled;
    }
    // The square scaled by the typed percentage both ways about its top-left
    // corner.
    static void scaledSquare(TVectorForm& form, const char* percent)
    {
        selectedSquare(form);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        type(form.eXSize, percent);
        type(form.eYSize, percent);
        press(form.btProportionRun);
    }

    static void undoRedo(Qt::Key k)
    {
        MainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        key(k, Qt::ControlModifier);
    }

    // File > File Manager: the folder typed, the type chosen, the file
    // double-clicked; a drawing's canvas typed as 2000 x 1000 dots.
    void openDrawing(const QString& folder, const QString& name, int filter)
    {
        MainForm->ExecModal = [opening = openingByFileManager(folder, name, filter)](QDialog& dialog) {
            auto* form = qobject_cast<TNewCanvasForm*>(&dialog);
            if (!form)
                return opening(dialog);
            form->rgUnitItems->button(2)->click();
            form->cbSizeType->setCurrentIndex(TNewCanvasForm::UserDefinedEntry);
            form->cbSizeTypeChange();
            for (auto [edit, value] :
                { std::pair { form->edWidth, 2000 }, std::pair { form->edHeight, 1000 } }) {
                edit->selectAll();
                QTest::keyClicks(edit, QString::number(value));
            }
            form->BtnOK->click();
            return dialog.result();
        };
        MainForm->FManagerItem->trigger();
        answerDialogs(*MainForm);
        QApplication::processEvents();
    }
};

TEST_F(VectorReachEndToEnd, OutlineCopiesUpToTheReachSaveAndReopenAndBeyondAreRefused)
{
    TVectorForm& form = openVectorTool();
    MainImageForm->UnitType = 0; // margins in dots
    MainImageForm->resize(800, 600); // margins up to 1599 dots
    press(form.sbRect);
    drag({ 40, 40 }, { 100, 100 });
    ASSERT_EQ(objects().size(), 1u);
    press(form.sbObjectEdit);
    click({ 40, 70 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(form.ToolButtons.at(SprayTag));
    ASSERT_TRUE(form.pnOutline->isVisible());

    // Each outline lies 1000 dots beyond the one before: the 160th would
    // pass 160000 dots on the right. Counts far beyond int are refused too.
    const QString refused = GetMessageText(WarnBeyondVectorReach);
    ASSERT_FALSE(refused.isEmpty());
    for (const char* count : { "160", "1e12", "4294967296" }) {
        SCOPED_TRACE(count);
        Messages.clear();
        type(form.edCount, count);
        type(form.edMargin, "1000");
        press(form.btOutlineRun);
        EXPECT_EQ(Messages, QStringList { refused });
        ASSERT_EQ(objects().size(), 1u);
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    }
    Messages.clear();
    type(form.edCount, "159");
    press(form.btOutlineRun);
    ASSERT_EQ(objects().size(), 160u) << Messages.join('\n').toStdString();
    EXPECT_GT(objects().front()->Bounds.right, 159000);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const QString folder = scratch.file("outline");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(savedAndReopened(folder + "/outline.tfc"), 160u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorReachEndToEnd, TypedScaleUpToTheReachSavesAndReopensAndBeyondIsRefused)
{
    TVectorForm& form = openVectorTool();
    selectedSquare(form);
    ASSERT_FALSE(HasFailure());
    // About the frame's corner (20, 20): 400000 % puts the right side at
    // 160020, 399950 % exactly on the reader's limit.
    const QString refused = GetMessageText(WarnBeyondVectorReach);
    const struct {
        const char* percent;
        int right;
        bool taken;
    } runs[] = { { "400000", 60, false }, { "399950", 160000, true } };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.percent);
        Messages.clear();
        type(form.eXSize, r.percent);
        type(form.eYSize, "100");
        press(form.btProportionRun);
        EXPECT_EQ(objects()[0]->Bounds.right, r.right);
        EXPECT_EQ(Messages, r.taken ? QStringList() : QStringList { refused });
    }
    const QString folder = scratch.file("scaled");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(savedAndReopened(folder + "/scaled.tfc"), 1u);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(objects()[0]->Bounds.right, 160000);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorReachEndToEnd, ZigzagsUpToTheReachSaveAndReopenAndBeyondAreRefused)
{
    TVectorForm& form = openVectorTool();
    // The square reaches 159990 dots right and down; ten segments put two
    // corners of the zigzag on every side, each the typed size outside.
    scaledSquare(form, "399925");
    ASSERT_FALSE(HasFailure());
    const std::vector<QPointF> square = objects()[0]->Points;
    ASSERT_EQ(objects()[0]->Bounds.right, 159990);
    const QString refused = GetMessageText(WarnBeyondVectorReach);
    Messages.clear();
    zigZag(form, 10, 11);
    EXPECT_EQ(Messages, QStringList { refused });
    EXPECT_TRUE(objects()[0]->Points == square);
    EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    // The refused zigzag left no step: Ctrl+Z takes back the scale.
    undoRedo(Qt::Key_Z);
    EXPECT_EQ(objects()[0]->Bounds.right, 60);
    undoRedo(Qt::Key_Y);
    ASSERT_TRUE(objects()[0]->Points == square);

    Messages.clear();
    zigZag(form, 10, 9);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(objects()[0]->Count, 10);
    const auto farthest = [] {
        double x = 0;
        for (const QPointF& p : objects()[0]->Points)
            x = std::max(x, p.x());
        return x;
    };
    EXPECT_NEAR(farthest(), 159999, 1e-6);
    const QString folder = scratch.file("zigzag");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(savedAndReopened(folder + "/zigzag.tfc"), 1u);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(objects()[0]->Count, 10);
    EXPECT_NEAR(farthest(), 159999, 1e-6);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Arrow keys and drags move the selection, or its picked points, up to the
// reader's limit and no further; a move held to nothing keeps no step.
TEST_F(VectorReachEndToEnd, MovesByKeysAndDragsStopAtTheReach)
{
    TVectorForm& form = openVectorTool();
    scaledSquare(form, "399950");
    ASSERT_FALSE(HasFailure());
    const auto right = [] {
        double x = -MaxVecCoordinate;
        for (const QPointF& p : objects()[0]->Points)
            x = std::max(x, p.x());
        return x;
    };
    const auto left = [] { return objects()[0]->Points.front().x(); };
    ASSERT_EQ(right(), MaxVecCoordinate);
    const VQVectorUndo& undo = VecDraw->UndoOf(*MainImageForm);
    press(form.sbObjectEdit);
    click({ 20, 40 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const int32_t steps = undo.BundleCount();
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    drag({ 20, 40 }, { 60, 80 });
    EXPECT_EQ(right(), MaxVecCoordinate);
    EXPECT_EQ(objects()[0]->Points.front(), QPointF(20, 20));
    EXPECT_EQ(undo.BundleCount(), steps);
    // Three dots back, then a drag of 40 comes three dots forward.
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    ASSERT_EQ(left(), 17);
    drag({ 17, 40 }, { 57, 40 });
    EXPECT_EQ(left(), 20);
    EXPECT_EQ(right(), MaxVecCoordinate);

    // Direct Select picks the top-right corner, at the limit.
    press(form.ToolButtons.at(51));
    click({ int(MaxVecCoordinate), 20 });
    int picked = -1;
    for (int i = 0; i < int(objects()[0]->Points.size()) && picked < 0; i += 3)
        if (IsPointFlagged(*objects()[0], i))
            picked = i;
    ASSERT_GT(picked, 0);
    const auto corner = [picked] { return objects()[0]->Points[size_t(picked)]; };
    ASSERT_EQ(corner(), QPointF(MaxVecCoordinate, 20));
    const int32_t pointSteps = undo.BundleCount();
    key(Qt::Key_Right, Qt::ShiftModifier);
    drag({ int(MaxVecCoordinate), 20 }, { int(MaxVecCoordinate) + 30, 20 });
    EXPECT_EQ(corner().x(), MaxVecCoordinate);
    EXPECT_EQ(undo.BundleCount(), pointSteps);
    key(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(corner().x(), MaxVecCoordinate - 5);
    drag({ int(MaxVecCoordinate) - 5, 20 }, { int(MaxVecCoordinate) + 30, 20 });
    EXPECT_EQ(corner().x(), MaxVecCoordinate);
    key(Qt::Key_Right);
    EXPECT_EQ(corner().x(), MaxVecCoordinate);
    EXPECT_EQ(right(), MaxVecCoordinate);
    EXPECT_EQ(undo.BundleCount(), pointSteps + 2);

    const QString folder = scratch.file("moved");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(savedAndReopened(folder + "/moved.tfc"), 1u);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(objects()[0]->Bounds.right, int(MaxVecCoordinate));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A work area is written relative to its corner: a square pulled out to 10
// dots short of the reach saves and reopens whole from an area whose left
// edge is 10 (as a design and as a vector file); from an area one dot
// farther right each save is refused with its message and writes nothing.
TEST_F(VectorReachEndToEnd, AnAreaSaveIsRefusedWhereItsObjectsWouldLieBeyondTheReach)
{
    TVectorForm& form = openVectorTool();
    const int pulled = squarePulledToTheReach(form);
    ASSERT_FALSE(HasFatalFailure());
    const auto leftmost = [] {
        double x = MaxVecCoordinate;
        for (const QPointF& p : objects()[0]->Points)
            x = std::min(x, p.x());
        return x;
    };
    ASSERT_EQ(leftmost(), pulled);
    const auto selectArea = [](int left) {
        QToolButton* window = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(window, Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
        drag({ left, 10 }, { 80, 80 });
        QTest::mouseClick(window, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
        ASSERT_EQ(MainImageForm->WorkArea->Bounds.left(), left);
    };
    const QString folder = scratch.file("area");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString refused = GetMessageText(WarnBeyondVectorReach);
    const QString areaQuestion = MessageStrings.GetString(88);

    selectArea(11);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : { "/beyond.tfc", "/beyond.vst" }) {
        SCOPED_TRACE(name);
        Messages.clear();
        saveAs(folder + name, MainForm->FSaveAsItem);
        EXPECT_TRUE(Messages.contains(refused)) << Messages.join('\n').toStdString();
        ASSERT_FALSE(QFile::exists(folder + name));
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no file is left behind";
    EXPECT_TRUE(MainImageForm->Modified);

    selectArea(10);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : { "/edge.tfc", "/edge.vst" }) {
        SCOPED_TRACE(name);
        Messages.clear();
        saveAs(folder + name, MainForm->FSaveAsItem);
        Messages.removeAll(areaQuestion);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        ASSERT_TRUE(QFile::exists(folder + name));
    }
    for (const char* name : { "edge.tfc", "edge.vst" }) {
        SCOPED_TRACE(name);
        Messages.clear();
        openFromFrameFileManager(folder, name);
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_EQ(MainImageForm->FileName, QString::fromLatin1(name));
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        ASSERT_EQ(objects().size(), 1u) << "the whole block reads back";
        EXPECT_EQ(leftmost(), -MaxVecCoordinate);
    }
}

// File > Save As SVG writes a work area relative to its corner too: from an
// area one dot too far right the save is refused with the design's message
// and writes nothing; from the area at the edge the file reads back whole.
TEST_F(VectorReachEndToEnd, AnAreaSavedAsSvgIsRefusedWhereItsObjectsWouldLieBeyondTheReach)
{
    TVectorForm& form = openVectorTool();
    squarePulledToTheReach(form);
    ASSERT_FALSE(HasFatalFailure());
    const auto selectArea = [](int left) {
        QToolButton* window = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(window, Qt::LeftButton);
        drag({ left, 10 }, { 80, 80 });
        QTest::mouseClick(window, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
        ASSERT_EQ(MainImageForm->WorkArea->Bounds.left(), left);
    };
    const QString folder = scratch.file("svgarea");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString areaQuestion = MessageStrings.GetString(88);

    selectArea(11);
    ASSERT_FALSE(HasFatalFailure());
    Messages.clear();
    saveAsSvg(folder + "/beyond.svg");
    QCoreApplication::processEvents();
    Messages.removeAll(areaQuestion);
    EXPECT_EQ(Messages, QStringList { GetMessageText(WarnBeyondVectorReach) });
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no file is left behind";

    selectArea(10);
    ASSERT_FALSE(HasFatalFailure());
    Messages.clear();
    saveAsSvg(folder + "/edge.svg");
    QCoreApplication::processEvents();
    Messages.removeAll(areaQuestion);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QFile file(folder + "/edge.svg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TVecList read;
    ASSERT_TRUE(ImportSVG(folder, file.readAll(), read, 0).Ok) << "the reader refuses the saved area";
    ASSERT_EQ(read.size(), 1u);
    double leftmost = 0;
    for (const QPointF& p : read[0]->Points)
        leftmost = std::min(leftmost, p.x());
    EXPECT_EQ(leftmost, -MaxVecCoordinate);
}

TEST_F(VectorReachEndToEnd, DrawingsAtTheReachComeBackFromTheSavedDesignAndBeyondAreRefused)
{
    startFrame();
    const QString folder = scratch.file("drawings");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto svg = [](double x) {
        return QStringLiteral(
            "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" "
            "height=\"700\" viewBox=\"0 0 800 700\">\n<path d=\"M10 10 L%1 10 L10 20Z\" "
            "stroke=\"#000\" fill=\"none\"/>\n<path d=\"M10 30 L50 30\" stroke=\"#000\"/>\n</svg>\n")
            .arg(x, 0, 'f', 0)
            .toUtf8();
    };
    // A DXF whose extents 0..100 are fitted to the 2000 dots of a canvas.
    auto dxf = [](double far) {
        vftest::Dxf d;
        d.header(0, 0, 100, 100).tables().blocks().entities().line(0, 0, 50, 50).line(0, 0, far, 10);
        return d.end().text;
    };
    writeFile(folder + "/far.svg", svg(MaxVecCoordinate + 1));
    writeFile(folder + "/edge.svg", svg(MaxVecCoordinate));
    writeFile(folder + "/far.dxf", dxf(10000));
    writeFile(folder + "/edge.dxf", dxf(MaxVecCoordinate / 20));

    const QString refused = GetMessageText(ErrDrawingBeyondReach);
    ASSERT_FALSE(refused.isEmpty());
    const struct {
        const char* name;
        int filter;
        const char* saved;
    } drawings[] = { { "far.svg", SvgTypeEntry, nullptr }, { "far.dxf", DxfTypeEntry, nullptr },
        { "edge.svg", SvgTypeEntry, "edge-svg.tfc" }, { "edge.dxf", DxfTypeEntry, "edge-dxf.tfc" } };
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.name);
        Messages.clear();
        openDrawing(folder, d.name, d.filter);
        if (!d.saved) {
            EXPECT_EQ(MainForm->MDIChildCount(), 0);
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages[0].startsWith(refused)) << Messages[0].toStdString();
            continue;
        }
        ASSERT_EQ(MainForm->MDIChildCount(), 1) << Messages.join('\n').toStdString();
        ASSERT_EQ(objects().size(), 2u);
        if (d.filter == DxfTypeEntry) {
            EXPECT_EQ(objects().back()->Points.back().x(), MaxVecCoordinate);
        }
        EXPECT_EQ(savedAndReopened(folder + "/" + d.saved), 2u);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The largest size the size box takes, and a row of letters typed one by
// one: the letters up to the reader's reach stay, each one beyond is refused
// with its message, and so is a spacing that would carry the row past it,
// or two letters that would begin a new text beyond it. The design saves and
// reopens with the text and the rectangle, and Ctrl+Z takes the text back as
// the one step it made.
TEST_F(VectorReachEndToEnd, TextTypedUpToTheReachSavesAndReopensAndChangesBeyondAreRefused)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 60 });
    ASSERT_EQ(objects().size(), 1u);
    press(form.ToolButtons.at(7));
    TTextFontPanel& panel = *form.NewTextPanel;
    typeInto(panel.FontSizeComboBox, QStringLiteral("999999999"));
    EXPECT_EQ(panel.FontSizeComboBox->currentText(), QStringLiteral("16384 pt"));

    const QString refused = GetMessageText(WarnBeyondVectorReach);
    Messages.clear();
    click({ 30, 100 });
    QTest::keyClicks(canvas(), QString(30, QLatin1Char('W')));
    ASSERT_EQ(objects().size(), 2u);
    const TVecData& text = *objects()[1];
    const int kept = text.Words->CharCount();
    ASSERT_GT(kept, 1);
    ASSERT_LT(kept, 30);
    EXPECT_EQ(Messages, QStringList(30 - kept, refused));
    const GlyphRecord& w = *text.Words->GetChar(0);
    EXPECT_EQ(w.GlyphFont.lfHeight, 16384);
    EXPECT_LE(text.Bounds.right, MaxVecCoordinate);
    EXPECT_GT(text.Bounds.right + w.Advance, MaxVecCoordinate) << "the next letter would pass the reach";
    EXPECT_TRUE(ListInVecReach(objects()));
    const TileRect box = text.Bounds;

    // Every letter chosen, the spacing typed far beyond what the box takes.
    Messages.clear();
    key(Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(VecDraw->Text.HasTextSelection);
    typeInto(panel.WidthGapComboBox, QStringLiteral("999999999"));
    EXPECT_EQ(panel.WidthGapComboBox->currentText(), QStringLiteral("1000 %"));
    EXPECT_EQ(Messages, QStringList { refused });
    EXPECT_EQ(text.Words->GetChar(kept - 1)->SpacingFactor, 1.0f);
    EXPECT_EQ(text.Bounds, box);

    // With that spacing for new letters, two typed at once would begin a
    // text beyond the reach: no text is made.
    key(Qt::Key_Escape);
    Messages.clear();
    click({ 30, 150 });
    QInputMethodEvent two;
    two.setCommitString(QStringLiteral("WW"));
    QCoreApplication::sendEvent(canvas(), &two);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages, QStringList { refused });
    key(Qt::Key_Escape);
    EXPECT_EQ(objects().size(), 2u);

    press(form.sbObjectEdit);
    undoRedo(Qt::Key_Z);
    EXPECT_EQ(objects().size(), 1u) << "the text was one step";
    undoRedo(Qt::Key_Y);
    ASSERT_EQ(objects().size(), 2u);
    Messages.clear();
    const QString folder = scratch.file("text");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(savedAndReopened(folder + "/text.tfc"), 2u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(objects()[1]->Words->CharCount(), kept);
    EXPECT_EQ(objects()[1]->Bounds, box);
}

} // namespace
