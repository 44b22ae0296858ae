// The selection tool on a real document: pieces made with the mouse and
// merged by the combine choices, the keys, Off and Full, region undo, the
// piece counter and its settings file, the size text, colour pieces and
// failures.
#include "SelectionDocument.h"

#include "colour_controls/ColorSelector.h"
#include "platform/IniFile.h"
#include "selection/WorkAreaCommands.h"
#include "viewer/MainImageHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

using selectiontest::Document;
using selectiontest::Messages;
using selectiontest::SameArea;

namespace {

enum : int { VkShift = 16, VkCtrl = 17, VkAlt = 18, VkNumpad2 = 0x62, VkNumpad4 = 0x64, VkNumpad6 = 0x66,
    VkNumpad8 = 0x68 };

QRegion rows(int left, int top, const std::vector<const char*>& mask)
{
    QRegion region;
    for (size_t y = 0; y < mask.size(); ++y)
        for (int x = 0; mask[y][x]; ++x)
            if (mask[y][x] == '#')
                region += QRect(left + x, top + int(y), 1, 1);
    return region;
}

class WorkAreaMenuTest : public ::testing::Test {
protected:
    void open(int bpp = 8, bool twoLayers = false)
    {
        doc = std::make_unique<Document>(bpp, 60, 40, twoLayers);
        doc->OpenTool();
    }
    TWindowForm& window() { return *doc->Window; }
    TWorkAreaMenu& tool() { return doc->Tool(); }
    void key(int vk, Qt::KeyboardModifiers shift = Qt::NoModifier) { window().MainImageKeyDown(vk, shift); }
    // The work area and the kit region agree, and are `expected`.
    void expectSelection(const QRegion& expected)
    {
        EXPECT_TRUE(SameArea(doc->Selected(), expected));
        EXPECT_TRUE(SameArea(doc->KitRegion(), expected));
    }

    Messages messages;
    std::unique_ptr<Document> doc;
};

} // namespace

TEST_F(WorkAreaMenuTest, ShapesByMouse)
{
    open();
    // Rectangle at start: a shape whose corners are one pixel is that pixel.
    tool().StartPoint = tool().EndPoint = QPoint(5, 7);
    tool().SetBitmapRegion();
    expectSelection(QRegion(5, 7, 1, 1));
    tool().ShowAreaSize();
    EXPECT_EQ(window().lbShape->text(), QStringLiteral("Size : 1 x 1 Dot"));
    // Square from (10, 10) to (4, 30) keeps the anchor and the shorter side.
    window().miShapeSquare->trigger();
    EXPECT_EQ(tool().ShapeKind, skSquare);
    doc->Drag(QPoint(10, 10), QPoint(4, 30));
    expectSelection(QRegion(4, 10, 7, 7));
    EXPECT_EQ(tool().EndPoint, QPoint(4, 16));
    // The ellipse takes the pixel centres inside it.
    window().miShapeEllipse->trigger();
    doc->Drag(QPoint(2, 3), QPoint(8, 7));
    expectSelection(rows(2, 3, { ".#####.", "#######", "#######", "#######", ".#####." }));
    EXPECT_FALSE(doc->Form->TempLabel->isVisible()) << "the size label goes with the stroke";
}

TEST_F(WorkAreaMenuTest, CombineChoicesMergeThePieces)
{
    open();
    doc->Drag(QPoint(0, 0), QPoint(9, 9));
    EXPECT_EQ(tool().PieceCount, 1);
    ASSERT_TRUE(window().rbAddition->isEnabled());
    window().rbAddition->click();
    doc->Drag(QPoint(20, 0), QPoint(24, 4));
    expectSelection(QRegion(0, 0, 10, 10) + QRegion(20, 0, 5, 5));
    window().rbSubtraction->click();
    doc->Drag(QPoint(5, 5), QPoint(22, 22));
    expectSelection(QRegion(0, 0, 10, 10) + QRegion(20, 0, 5, 5) - QRegion(5, 5, 18, 18));
    EXPECT_EQ(tool().PieceCount, 3);
    // Set starts again.
    window().rbSet->click();
    doc->Drag(QPoint(30, 30), QPoint(31, 31));
    expectSelection(QRegion(30, 30, 2, 2));
    EXPECT_EQ(tool().PieceCount, 1);

    // Subtraction with no region acts as Set for a shape...
    WorkAreaOff();
    window().rbSubtraction->click();
    doc->Drag(QPoint(1, 1), QPoint(3, 3));
    expectSelection(QRegion(1, 1, 3, 3));
    // ...but a whole-image mask is taken out of nothing.
    WorkAreaOff();
    window().rzmtbtOutline->click();
    window().miOutlineSurfaceSingle->trigger();
    window().Similar->click();
    doc->Click(QPoint(1, 1));
    EXPECT_FALSE(doc->Area().Mask);
    EXPECT_FALSE(kit::HasRegion(*doc->Image().RegionBitmap->GetHandle()));
}

TEST_F(WorkAreaMenuTest, PolygonsByClicksCloseWithXOrClose)
{
    open();
    window().rzmtbtIrregular->click();
    ASSERT_EQ(tool().SelectionMode, smIrregular);
    doc->Click(QPoint(2, 2));
    doc->Click(QPoint(20, 2));
    EXPECT_TRUE(window().sbIrreDelete->isEnabled());
    EXPECT_FALSE(window().sbIrreClose->isEnabled());
    key('X');
    EXPECT_FALSE(doc->Area().Mask) << "X below three points does nothing";
    doc->Click(QPoint(20, 20));
    EXPECT_TRUE(window().sbIrreClose->isEnabled());
    key('X');
    expectSelection(PolygonRegion(FlattenPolygon({ { 0, 2, 2, 2, 2 }, { 0, 20, 2, 20, 2 }, { 0, 20, 20, 20, 20 } })));
    EXPECT_EQ(tool().StrokeState, 0);
    EXPECT_FALSE(window().sbIrreDelete->isEnabled());

    // Deleting the only point ends the polygon.
    doc->Click(QPoint(30, 30));
    EXPECT_GT(tool().StrokeState, 0);
    window().sbIrreDelete->click();
    EXPECT_TRUE(tool().PointList->empty());
    EXPECT_EQ(tool().StrokeState, 0);
    EXPECT_FALSE(window().sbIrreDelete->isEnabled());

    // Closing took Curve away until the mode is chosen again.
    EXPECT_FALSE(window().cbIrreCurve->isEnabled());
    window().rzmtbtIrregular->click();
    EXPECT_TRUE(window().cbIrreCurve->isEnabled());
    // A drag on a point moves it; with Curve a drag bends the next side.
    window().rbAddition->click();
    doc->Click(QPoint(40, 5));
    doc->Click(QPoint(55, 5));
    doc->Drag(QPoint(55, 5), QPoint(56, 8));
    EXPECT_EQ(QPoint(tool().PointList->back().X, tool().PointList->back().Y), QPoint(56, 8));
    window().cbIrreCurve->click();
    doc->Drag(QPoint(45, 30), QPoint(58, 30));
    ASSERT_EQ(tool().PointList->size(), 3u);
    const TPolygonPoint curve = tool().PointList->back();
    EXPECT_EQ(curve.Curve, 1);
    EXPECT_EQ(QPoint(curve.X, curve.Y), QPoint(45, 30));
    EXPECT_EQ(QPoint(curve.ControlX, curve.ControlY), QPoint(58, 30));
    const std::vector<TPolygonPoint> points = *tool().PointList;
    window().sbIrreClose->click();
    expectSelection(PolygonRegion(FlattenPolygon({ { 0, 2, 2, 2, 2 }, { 0, 20, 2, 20, 2 }, { 0, 20, 20, 20, 20 } }))
        + PolygonRegion(FlattenPolygon(points)));
}

TEST_F(WorkAreaMenuTest, KeysPickTheCombineChoiceTheModeAndNudge)
{
    open();
    doc->Drag(QPoint(4, 4), QPoint(8, 6));
    ASSERT_GT(tool().PieceCount, 0);
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers shift;
        QRadioButton* TWindowForm::*expected;
    };
    const Case cases[] = {
        { "Ctrl+Shift", VkShift, Qt::ShiftModifier | Qt::ControlModifier, &TWindowForm::rbAddition },
        { "Shift", VkShift, Qt::ShiftModifier, &TWindowForm::rbSet },
        { "Ctrl+Alt", VkAlt, Qt::AltModifier | Qt::ControlModifier, &TWindowForm::rbSubtraction },
        { "Ctrl+Shift again", VkShift, Qt::ShiftModifier | Qt::ControlModifier, &TWindowForm::rbAddition },
        { "Ctrl while Shift is held", VkCtrl, Qt::ShiftModifier | Qt::ControlModifier, &TWindowForm::rbAddition },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.key, c.shift);
        EXPECT_TRUE((window().*c.expected)->isChecked());
    }
    // Keypad digits nudge the work area one pixel, without a history step.
    const int steps = doc->Form->Undo->Count();
    key(VkNumpad6);
    key(VkNumpad2);
    key(VkNumpad2);
    key(VkNumpad8);
    key(VkNumpad4);
    key(VkNumpad4);
    expectSelection(QRegion(3, 5, 5, 3));
    EXPECT_EQ(doc->Form->Undo->Count(), steps);
    // Top-row digits pick the mode.
    key('2');
    EXPECT_EQ(tool().SelectionMode, smIrregular);
    EXPECT_TRUE(window().rzmtbtIrregular->isChecked());
    key('3');
    EXPECT_EQ(tool().SelectionMode, smOutline);
    key('1');
    EXPECT_EQ(tool().SelectionMode, smShape);

    // Shift+Z with "Delete Pt." disabled snaps like Z.
    key('2');
    doc->Click(QPoint(10, 10));
    doc->Move(QPoint(30, 14));
    window().sbIrreDelete->setEnabled(false);
    key('Z', Qt::ShiftModifier);
    EXPECT_EQ(tool().StraightLine, 1);
    EXPECT_EQ(tool().PointList->size(), 1u);
    doc->Click(QPoint(30, 14));
    EXPECT_EQ(QPoint(tool().PointList->back().X, tool().PointList->back().Y), QPoint(30, 10)) << "snapped level";
}

TEST_F(WorkAreaMenuTest, PartialRepaintWidensThePolygonsBoxByTheZoom)
{
    open();
    window().rzmtbtIrregular->click();
    doc->Click(QPoint(10, 10));
    struct Case {
        int in, out, widen;
    };
    const Case cases[] = { { 1, 4, 5 }, { 1, 1, 2 }, { 2, 1, 1 }, { 4, 1, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << "/" << c.out);
        doc->Form->SetZoom(c.in, c.out);
        tool().RepaintPolygon(-1);
        EXPECT_EQ(TWorkAreaMenu::LastRepaintRect(), QRect(10, 10, 1, 1).adjusted(-c.widen, -c.widen, c.widen, c.widen));
    }
}

TEST_F(WorkAreaMenuTest, NudgeWithoutAWorkAreaDoesNothing)
{
    open();
    key(VkNumpad6);
    EXPECT_FALSE(doc->Area().Mask);
    EXPECT_EQ(tool().PieceCount, 0);
}

TEST_F(WorkAreaMenuTest, OffAndFullRecordHistory)
{
    open();
    // Off without a work area (the frame's command: the button is disabled)
    // records nothing.
    EXPECT_FALSE(window().rzmtbtOff->isEnabled());
    WorkAreaOff();
    EXPECT_EQ(doc->Form->Undo->Count(), 0);
    EXPECT_FALSE(doc->Area().HasHistory());
    // Full is always one step, and leaves the counter alone.
    window().rzmtbtFull->click();
    EXPECT_EQ(doc->Form->Undo->Count(), 1);
    expectSelection(QRegion(0, 0, 60, 40));
    EXPECT_EQ(tool().PieceCount, 0);
    EXPECT_TRUE(window().rzmtbtOff->isEnabled());
    window().rzmtbtFull->click();
    EXPECT_EQ(doc->Form->Undo->Count(), 2);
    EXPECT_TRUE(doc->Area().HasHistory());
    window().rzmtbtOff->click();
    EXPECT_EQ(doc->Form->Undo->Count(), 3);
    EXPECT_FALSE(doc->Area().Mask);
    EXPECT_FALSE(window().rzmtbtOff->isEnabled());
    EXPECT_EQ(window().lbShape->text(), QStringLiteral("Size"));
}

TEST_F(WorkAreaMenuTest, RegionUndoStacksAndSwaps)
{
    open();
    doc->Drag(QPoint(0, 0), QPoint(4, 4));
    WorkAreaOff();  // saves the first region
    doc->Drag(QPoint(10, 10), QPoint(14, 14));
    window().rzmtbtUndo->click();
    EXPECT_TRUE(window().pnUndo->isVisibleTo(&window()));
    ASSERT_TRUE(window().rzbitbtnRunUndo->isEnabled());
    // SWAP twice returns to the region before the first.
    window().rbSwap->click();
    window().rzbitbtnRunUndo->click();
    expectSelection(QRegion(0, 0, 5, 5));
    window().rzbitbtnRunUndo->click();
    expectSelection(QRegion(10, 10, 5, 5));
    // STACK takes the saved one back and empties the history.
    window().rbStack->click();
    window().rzbitbtnRunUndo->click();
    expectSelection(QRegion(0, 0, 5, 5));
    EXPECT_FALSE(doc->Area().HasHistory());
    EXPECT_FALSE(window().rzbitbtnRunUndo->isEnabled());
}

TEST_F(WorkAreaMenuTest, TheNineHundredNinetyNinthPieceStartsAgain)
{
    open();
    doc->Drag(QPoint(1, 1), QPoint(2, 2));
    window().rbAddition->click();
    tool().PieceCount = 997;
    doc->Click(QPoint(3, 3));
    EXPECT_EQ(tool().PieceCount, 998);
    EXPECT_TRUE(messages.Shown.empty());
    doc->Click(QPoint(5, 5));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, MessageStrings.GetString(5));
    EXPECT_EQ(messages.Shown[0].Buttons, mbYes);
    EXPECT_TRUE(window().rbSet->isChecked());
    EXPECT_EQ(tool().PieceCount, 0);
    EXPECT_FALSE(window().rbAddition->isEnabled());
    doc->Drag(QPoint(7, 7), QPoint(8, 8));
    EXPECT_EQ(tool().PieceCount, 1);
    expectSelection(QRegion(7, 7, 2, 2));
}

TEST_F(WorkAreaMenuTest, TheCounterSurvivesClosingAndAHostileFileGivesDefaults)
{
    open();
    doc->Drag(QPoint(1, 1), QPoint(2, 2));
    window().rbAddition->click();
    doc->Click(QPoint(3, 3));
    doc->Click(QPoint(5, 5));
    doc->CloseTool();
    const QString file = TWorkAreaMenu::SettingsFile();
    EXPECT_EQ(platform::TIniFile(file).ReadInteger(QStringLiteral("Window"), QStringLiteral("Number"), -1), 3);
    doc->OpenTool();
    EXPECT_EQ(tool().PieceCount, 3);
    EXPECT_TRUE(window().rbAddition->isEnabled());
    doc->CloseTool();

    for (const char* number : { "abc", "-7", "100000", "998" }) {
        SCOPED_TRACE(number);
        {
            platform::TIniFile ini(file);
            ini.WriteString(QStringLiteral("Window"), QStringLiteral("Number"), QString::fromLatin1(number));
            ini.WriteInteger(QStringLiteral("ColorSelector(Outline)"), QStringLiteral("Count"), 100000);
        }
        doc->OpenTool();
        EXPECT_EQ(tool().PieceCount, QByteArray(number) == "998" ? 998 : 0);
        window().sbSurfaceMultiBefore->setEnabled(true);
        window().sbSurfaceMultiBefore->click();
        EXPECT_EQ(window().csSurfaceMulti->GetCount(), 0);
        doc->CloseTool();
    }
}

TEST_F(WorkAreaMenuTest, SizeTextFollowsTheUnit)
{
    open();
    tool().StartPoint = tool().EndPoint = QPoint(3, 3);
    tool().SetBitmapRegion();
    struct Case {
        uint8_t unit;
        const char* text;
    };
    // One pixel at 160 dots per inch.
    const Case cases[] = { { 0, "Size : 1 x 1 Dot" }, { 1, "Size : 0.01 x 0.01 Inch" }, { 2, "Size : 0.02 x 0.02 Cm" } };
    for (const Case& c : cases) {
        doc->Form->UnitType = c.unit;
        window().ShowWorkAreaSize();
        EXPECT_EQ(window().lbShape->text(), QString::fromLatin1(c.text));
    }
}

TEST_F(WorkAreaMenuTest, SurfacesOfOneOrListedColours)
{
    open();
    // Three vertical bands: 5, 6, 5.
    doc->Paint([](int32_t x, int32_t) { return x < 20 || x >= 40 ? 5u : 6u; });
    window().rzmtbtOutline->click();
    window().miOutlineSurfaceSingle->trigger();
    doc->Click(QPoint(2, 2));
    expectSelection(QRegion(0, 0, 20, 40));
    window().Similar->click();
    doc->Click(QPoint(2, 2));
    expectSelection(QRegion(0, 0, 20, 40) + QRegion(40, 0, 20, 40));
    // Multi: the list's colours; a click on a colour not in the list does nothing.
    window().miOutlineSurfaceMulti->trigger();
    window().sbSurfaceMultiOne->click();
    doc->Click(QPoint(25, 5));
    EXPECT_EQ(window().csSurfaceMulti->GetCount(), 1);
    window().sbSurfaceMultiOne->click();
    ASSERT_TRUE(window().rbSet->isChecked());
    doc->Click(QPoint(2, 2));
    expectSelection(QRegion(0, 0, 20, 40) + QRegion(40, 0, 20, 40));
    EXPECT_TRUE(messages.Shown.empty());
    doc->Click(QPoint(25, 2));
    expectSelection(QRegion(20, 0, 20, 40));
    // Border: the fill starts at the press and stops at the colour of the release.
    window().rbSet->click();
    window().miOutlineBorder->trigger();
    EXPECT_FALSE(window().Similar->isEnabled());
    doc->Drag(QPoint(45, 10), QPoint(30, 10));
    expectSelection(QRegion(40, 0, 20, 40));
}

TEST_F(WorkAreaMenuTest, MagicOnFullColourRunsAgainWithTheTolerance)
{
    open(24);
    // Red rising left to right: 0x000000 .. 0x00003B in the red byte.
    doc->Paint([](int32_t x, int32_t) { return uint32_t(x); });
    window().rzmtbtOutline->click();
    window().miOutlineSurfaceMulti->trigger();
    EXPECT_FALSE(window().bnRun->isEnabled());
    doc->Click(QPoint(30, 5));
    EXPECT_TRUE(window().bnRun->isEnabled());
    EXPECT_EQ(window().lbMagicPosition->text(), QStringLiteral("30 x 5"));
    // p = 5: t = 6, red 30 in [24, 36].
    expectSelection(QRegion(24, 0, 13, 40));
    window().seMagic->setValue(2);  // t = 2
    EXPECT_EQ(window().tbMagic->value(), 2);
    window().bnRun->click();
    expectSelection(QRegion(28, 0, 5, 40));
}

TEST_F(WorkAreaMenuTest, FailuresLeaveTheWorkAreaAsItWas)
{
    open();
    doc->Drag(QPoint(1, 1), QPoint(5, 5));
    const QRegion before = doc->Selected();
    window().rbAddition->click();
    // The piece mask cannot be made.
    const TWorkAreaMenu::TMaskMaker maker = TWorkAreaMenu::MakePieceMask;
    TWorkAreaMenu::MakePieceMask = [](TSarvikBitmap&, int32_t, int32_t) { return false; };
    doc->Drag(QPoint(20, 20), QPoint(30, 30));
    TWorkAreaMenu::MakePieceMask = maker;
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(0x40000010u));
    expectSelection(before);
    EXPECT_EQ(tool().PieceCount, 1);
    expectSelection(before);
}

TEST_F(WorkAreaMenuTest, ALayerWithoutCarrierGetsOneOnFirstSelection)
{
    open();
    doc->Image().RegionBitmap.reset();
    doc->Drag(QPoint(1, 1), QPoint(5, 5));
    EXPECT_TRUE(messages.Shown.empty());
    ASSERT_TRUE(doc->Image().RegionBitmap);
    EXPECT_FALSE(doc->Selected().isEmpty());
}

TEST_F(WorkAreaMenuTest, TheMirroredViewWorksOnTheWorkingHalfInViewCoordinates)
{
    open();
    // Index 7 left of the working half (30, 5) - (49, 34), 5 in it, a block
    // of 6 in its top right corner.
    doc->Paint([](int32_t x, int32_t y) { return x < 30 ? 7u : x >= 40 && y < 15 ? 6u : 5u; });
    selectiontest::RightHalfMirror mirror(*doc, QRect(30, 5, 20, 30));

    // Full takes the working half, in view coordinates.
    window().rzmtbtFull->click();
    expectSelection(QRegion(20, 0, 20, 30));
    // A surface seeded in the working half: its pixels there, moved into the view.
    window().rzmtbtOutline->click();
    window().miOutlineSurfaceSingle->trigger();
    doc->Click(QPoint(25, 3));
    expectSelection(QRegion(20, 0, 10, 30) + QRegion(30, 10, 10, 20));
    // A seed in the mirrored half builds nothing, silently.
    const int pieces = tool().PieceCount;
    doc->Click(QPoint(5, 3));
    expectSelection(QRegion(20, 0, 10, 30) + QRegion(30, 10, 10, 20));
    EXPECT_EQ(tool().PieceCount, pieces);
    EXPECT_TRUE(messages.Shown.empty());
}
