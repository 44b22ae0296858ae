// The selection tool window: its controls and texts, the Work Area
// commands and popup items, the panels that follow the mode, and the add or
// replace choice other windows read.
#include "SelectionDocument.h"

#include "colour_controls/ColorSelector.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using selectiontest::Document;
using selectiontest::SameArea;

// Drives the selection tool window through its own buttons, actions, command captions and popup
// paths, then reads back the mode, kind, panels and work area that result. The first test builds a
// bare window with no document, to check its named children and that the global WindowForm is set
// on construction and null again after deletion. The fixture tests each get a fresh document with
// the tool open on it, so no choice carries over from one test to the next. The last test builds
// its own document and checks what other windows read through free functions.
TEST(WindowFormControlsTest, ControlsCarryTheirNamesAndTheGlobalFollowsTheWindow)
{
    auto* form = new TWindowForm;
    EXPECT_EQ(WindowForm, form);
    // Looked up by object name at any depth below the form, so moving a control to another panel
    // passes, while renaming it or dropping its object name fails.
    for (const char* name : { "Panel", "rzmtbtShape", "rzmtbtIrregular", "rzmtbtOutline", "rzmtbtFull", "rzmtbtOff",
             "rzmtbtUndo", "lbShape", "rbSet", "rbAddition", "rbSubtraction", "pnIrregular", "sbIrreDelete",
             "sbIrreClose", "cbIrreCurve", "pnOutline", "pnSurfaceMulti", "csSurfaceMulti", "sbSurfaceMultiNew",
             "sbSurfaceMultiAll", "sbSurfaceMultiDelete", "sbSurfaceMultiOne", "sbSurfaceMultiBefore",
             "cbSurfaceMulti", "pnMagic", "lbTolerance", "lbMagic", "spMagic", "lbMagicPosition", "bnRun", "cbMagic",
             "seMagic", "tbMagic", "pnUndo", "rbSwap", "rbStack", "rzbitbtnRunUndo", "rzpnlSimilar", "Similar" })
        EXPECT_NE(form->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // Menu entries are QAction objects, not widgets, so the QWidget search above would never find
    // them.
    for (const char* name : { "Rectangle1", "Square1", "Circle1", "Ellipse1", "IrregularPopup", "SurfaceSingle1",
             "SurfaceMulti1", "Border1", "FullPopup", "OffPopup", "InvertRegionPopup", "TransformRegionPopup",
             "miShapeRectangle", "miShapeSquare", "miShapeEllipse", "miShapeCircle", "miOutlineSurfaceSingle",
             "miOutlineSurfaceMulti", "miOutlineBorder" })
        EXPECT_NE(form->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
    // Set, Addition and Subtraction exclude each other; Set at start.
    EXPECT_TRUE(form->rbSet->isChecked());
    form->rbAddition->setChecked(true);
    EXPECT_FALSE(form->rbSet->isChecked());
    EXPECT_EQ(form->rbAddition->toolTip(), QStringLiteral("(Ctrl + Shift)"));
    delete form;
    EXPECT_EQ(WindowForm, nullptr);
}

class WindowFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Eight bits per pixel matters: the outline texts checked below name surfaces on a
        // 256-colour design. The 50 x 30 size is the region the "subfull" step expects.
        doc = std::make_unique<Document>(8, 50, 30);
        doc->OpenTool();
    }
    TWindowForm& window() { return *doc->Window; }
    TWorkAreaMenu& tool() { return doc->Tool(); }
    std::unique_ptr<Document> doc;
};

TEST_F(WindowFormTest, TextsComeFromTheLanguageFile)
{
    EXPECT_EQ(window().rbSubtraction->text(), QStringLiteral("Subtraction"));
    EXPECT_EQ(window().sbIrreClose->text(), QStringLiteral("Close"));
    EXPECT_EQ(window().cbIrreCurve->text(), QStringLiteral("Curve"));
    EXPECT_EQ(window().lbShape->text(), QStringLiteral("Size"));
    // On a 256-colour design the outline items name surfaces.
    EXPECT_TRUE(window().miOutlineSurfaceMulti->text().startsWith(QStringLiteral("Surface (Multi)")));
    EXPECT_EQ(window().SurfaceSingle1->text(), window().miOutlineSurfaceSingle->text());
    // With no mode chosen yet, no sub-panel adds to the height.
    EXPECT_EQ(window().height(), TWindowForm::MainPanelHeight);
}

TEST_F(WindowFormTest, CommandsPickModesAndKindsThatTheDropDownsRemember)
{
    struct Case {
        const char* caption;
        uint8_t mode, kind;
    };
    // The order matters. "Rectangle" is the last shape and "Surface" the last outline command, and
    // the checks after the loop expect exactly those two to be remembered.
    const Case cases[] = {
        { "Square", smShape, skSquare }, { "Circle", smShape, skCircle }, { "Ellipse", smShape, skEllipse },
        { "Rectangle", smShape, skRectangle }, { "Outline", smOutline, skBorder },
        { "SurfaceByMultiColors", smOutline, skSurfaceMulti }, { "Surface", smOutline, skSurfaceSingle },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        window().ExecuteCommand(QString::fromLatin1(c.caption));
        EXPECT_EQ(tool().SelectionMode, c.mode);
        EXPECT_EQ(tool().ShapeKind, c.kind);
    }
    // After "Surface", leaving and entering Outline mode keeps Single; after
    // "Rectangle" Shape mode keeps Rectangle.
    window().rzmtbtShape->click();
    // Three outline commands ran since "Rectangle", so this holds only if each mode keeps its own
    // last kind.
    EXPECT_EQ(tool().ShapeKind, skRectangle);
    window().rzmtbtOutline->click();
    EXPECT_EQ(tool().ShapeKind, skSurfaceSingle);
    // "Irregular" twice: the mode, then the Curve box.
    window().ExecuteCommand(QStringLiteral("Irregular"));
    // The first "Irregular" arrives from Outline mode, so it only switches mode and must leave
    // Curve alone; the second finds the mode already set and checks the box.
    EXPECT_EQ(tool().SelectionMode, smIrregular);
    EXPECT_FALSE(window().cbIrreCurve->isChecked());
    window().ExecuteCommand(QStringLiteral("Irregular"));
    EXPECT_TRUE(window().cbIrreCurve->isChecked());
    // "Undo" only while its button is enabled.
    window().rzmtbtUndo->setEnabled(false);
    window().ExecuteCommand(QStringLiteral("Undo"));
    // isVisibleTo asks whether the panel would show if the window did, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(window().pnUndo->isVisibleTo(&window()));
    window().rzmtbtUndo->setEnabled(true);
    window().ExecuteCommand(QStringLiteral("Undo"));
    EXPECT_TRUE(window().pnUndo->isVisibleTo(&window()));
}

TEST_F(WindowFormTest, PopupItemsMapByItem)
{
    // The items are held as member pointers, so the table names actions without needing a window;
    // each is resolved against the fixture's window in the loop.
    struct Case {
        QAction* TWindowForm::*item;
        uint8_t mode, kind;
    };
    const Case cases[] = {
        { &TWindowForm::Square1, smShape, skSquare }, { &TWindowForm::Circle1, smShape, skCircle },
        { &TWindowForm::Ellipse1, smShape, skEllipse }, { &TWindowForm::Rectangle1, smShape, skRectangle },
        { &TWindowForm::Border1, smOutline, skBorder }, { &TWindowForm::SurfaceMulti1, smOutline, skSurfaceMulti },
        { &TWindowForm::SurfaceSingle1, smOutline, skSurfaceSingle },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((window().*c.item)->objectName().toStdString());
        (window().*c.item)->trigger();
        EXPECT_EQ(tool().SelectionMode, c.mode);
        EXPECT_EQ(tool().ShapeKind, c.kind);
    }
    window().IrregularPopup->trigger();
    EXPECT_EQ(tool().SelectionMode, smIrregular);
    // The palette's popup items reach the same steps.
    window().SubMode(QStringLiteral("subshape/subCircle"), 2);
    EXPECT_EQ(tool().ShapeKind, skCircle);
    window().SubMode(QStringLiteral("subOutline/subBorder"), 3);
    EXPECT_EQ(tool().ShapeKind, skBorder);
    EXPECT_TRUE(window().miOutlineBorder->isChecked());
    window().SubMode(QStringLiteral("subfull"), 0);
    EXPECT_TRUE(SameArea(doc->Selected(), QRegion(0, 0, 50, 30)));
    window().SubMode(QStringLiteral("subOff"), 0);
    // Off removes the mask altogether; a mask with no pixels set would fail here.
    EXPECT_FALSE(doc->Area().Mask);
}

TEST_F(WindowFormTest, AClickIntoTheToleranceSelectsItsText)
{
    window().ExecuteCommand(QStringLiteral("Magic"));
    // The spin box's inner line edit receives the mouse, so the click has to go to that child and
    // not to seMagic.
    auto* edit = window().seMagic->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Clears any selection left from entering the mode, so that what is found afterwards comes
    // from the click.
    edit->deselect();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Runs whatever the click left in the event queue before the selection is read.
    QApplication::processEvents();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("5"));
}

TEST_F(WindowFormTest, OutlinePanelsFollowTheKind)
{
    window().rzmtbtOutline->click();
    window().miOutlineSurfaceMulti->trigger();
    EXPECT_TRUE(window().pnSurfaceMulti->isVisibleTo(&window()));
    EXPECT_FALSE(window().pnMagic->isVisibleTo(&window()));
    // The window ends at the lower edge of the last panel in use: pnOutline for Multi,
    // rzpnlSimilar for Single, and the main panel alone for Border.
    EXPECT_EQ(window().height(), window().pnOutline->y() + window().pnOutline->height());
    EXPECT_TRUE(window().cbSurfaceMulti->isEnabled());
    EXPECT_TRUE(window().csSurfaceMulti->isEnabled());
    // With Position checked the list and its buttons are off.
    window().cbSurfaceMulti->click();
    EXPECT_FALSE(window().csSurfaceMulti->isEnabled());
    EXPECT_FALSE(window().sbSurfaceMultiNew->isEnabled());
    window().miOutlineSurfaceSingle->trigger();
    EXPECT_EQ(window().height(), window().rzpnlSimilar->y() + window().rzpnlSimilar->height());
    EXPECT_FALSE(window().cbSurfaceMulti->isEnabled());
    window().miOutlineBorder->trigger();
    EXPECT_EQ(window().height(), TWindowForm::MainPanelHeight);
    // The One button's hint follows its state.
    window().miOutlineSurfaceMulti->trigger();
    // Position is still checked from the earlier click, so this one clears it and brings the
    // buttons back. A click on a disabled button does nothing, hence the ASSERT before One is
    // pressed.
    window().cbSurfaceMulti->click();
    ASSERT_TRUE(window().sbSurfaceMultiOne->isEnabled());
    window().sbSurfaceMultiOne->click();
    EXPECT_EQ(window().sbSurfaceMultiOne->toolTip(), CommonStrings.GetString(13));
}

TEST(WindowFormModeTest, AddOrReplaceFollowsTheRunningToolTheChoiceAndTheDocument)
{
    struct Case {
        bool running, addition, documentAdds;
        SelectionMode tool, regionFile;
    };
    const SelectionMode R = SelectionMode::Replace;
    const SelectionMode A = SelectionMode::Add;
    // The tool adds when it is running with Addition chosen; a region file also needs the document
    // to add. So running and Addition without the document's flag gives Add for the tool but
    // Replace for the file.
    const Case cases[] = {
        { false, false, false, R, R },
        { false, true, true, R, R },
        { true, false, true, R, R },
        { true, true, false, A, R },
        { true, true, true, A, A },
    };
    Document doc(8, 20, 20);
    TWindowForm& tool = doc.OpenTool();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.addition << c.documentAdds);
        // The three inputs live in three places: the running flag on the main frame, the choice in
        // the tool window and the add flag on the document's form.
        doc.Frame->SelectionToolRunning = c.running ? 1 : 0;
        (c.addition ? tool.rbAddition : tool.rbSet)->setChecked(true);
        doc.Form->SelectionAddMode = c.documentAdds;
        EXPECT_EQ(SelectionToolMode(), c.tool);
        EXPECT_EQ(RegionFileMode(doc.Form.get()), c.regionFile);
    }
    // The last row left the tool running with Addition chosen, so Replace here comes from the null
    // document alone.
    EXPECT_EQ(RegionFileMode(nullptr), R);
}
