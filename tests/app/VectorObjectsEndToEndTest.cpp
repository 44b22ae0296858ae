// Vector objects as a user edits them: three rectangles drawn with the
// vector tool, then in Object Edit picked by click and Shift-click, framed,
// dragged, grouped and locked from the right-click popup, brought to the
// front, recoloured, deleted with Delete, and each step taken back by Ctrl+Z.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "palette/KShape.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorObjectsEndToEnd : public VectorCanvasTest {
protected:
    static std::vector<int> lefts()
    {
        return eachObject([](const TVecData& o) { return o.Bounds.left; });
    }
};

TEST_F(VectorObjectsEndToEnd, SelectMoveArrangeGroupLockRecolourDeleteAndUndo)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    TVectorForm& form = *VectorForm;

    press(form.sbRect);
    drag({ 20, 20 }, { 60, 60 });
    drag({ 80, 20 }, { 120, 60 });
    drag({ 20, 80 }, { 60, 120 });
    ASSERT_EQ(objects().size(), 3u);
    const uint32_t ink = objects()[0]->LineColor;

    press(form.sbObjectEdit);
    EXPECT_FALSE(form.sbColor->isEnabled());  // nothing selected yet

    // A click on an edge picks one; Shift-click adds another; a click on
    // empty canvas clears.
    click({ 40, 20 });
    EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    const QImage handles = canvas()->grab().toImage();
    const QPoint corner = at({ 20, 20 }) + QPoint(3, 0);
    EXPECT_NE(handles.pixel(corner), qRgb(255, 255, 255)) << "a handle on the corner";
    click({ 100, 60 }, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int> { 0, 1 }));
    click({ 150, 150 });
    EXPECT_TRUE(selected().empty());

    // A frame around the two lower-left shapes.
    drag({ 10, 10 }, { 70, 130 });
    EXPECT_EQ(selected(), (std::vector<int> { 0, 2 }));

    // Dragging a selected shape moves the selection: one undo step.
    drag({ 20, 40 }, { 30, 45 });
    EXPECT_EQ(lefts(), (std::vector<int> { 30, 80, 30 }));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lefts(), (std::vector<int> { 20, 80, 20 }));

    // Group from the popup; a click on one member picks both.
    click({ 150, 150 });
    click({ 40, 20 });
    click({ 40, 120 }, Qt::ShiftModifier);
    TVectorPopupMenu& menu = *form.VectorPopupMenu;
    popupItem({ 40, 120 }, menu.PopupGroup);
    EXPECT_NE(objects()[0]->GroupCode, 0);
    EXPECT_EQ(objects()[0]->GroupCode, objects()[2]->GroupCode);
    click({ 150, 150 });
    click({ 40, 120 });
    EXPECT_EQ(selected(), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(menu.PopupGroup->text(), QStringLiteral("Ungroup"));

    // Bring to front keeps the two in their order above the third.
    popupItem({ 40, 120 }, menu.PopupToFront, menu.PopupArrange);
    EXPECT_EQ(lefts(), (std::vector<int> { 80, 20, 20 }));
    EXPECT_EQ(objects()[1]->Bounds.top, 20);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Bounds.top, 20);
    EXPECT_EQ(lefts(), (std::vector<int> { 20, 80, 20 }));

    // Lock: locked shapes are no longer picked; Unlock from the popup.
    click({ 40, 20 });
    popupItem({ 40, 20 }, menu.PopupLock);
    EXPECT_TRUE(objects()[0]->Locked && objects()[2]->Locked);
    click({ 40, 20 });
    EXPECT_TRUE(selected().empty());
    popupItem({ 150, 150 }, menu.PopupLock);
    EXPECT_FALSE(objects()[0]->Locked);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(objects()[0]->Locked);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(objects()[0]->Locked);

    // Recolour: a palette colour, then Changing Color's button.
    click({ 100, 20 });
    pickColour(5);
    press(form.sbColor);
    press(form.btColorChange);
    EXPECT_NE(objects()[1]->LineColor, ink);
    EXPECT_EQ(objects()[0]->LineColor, ink);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[1]->LineColor, ink);

    // Delete removes the selection; Ctrl+Z brings it back.
    press(form.sbObjectEdit);
    click({ 100, 20 });
    key(Qt::Key_Delete);
    EXPECT_EQ(objects().size(), 2u);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 3u);

    // The clipboard commands are live with a selection.
    click({ 100, 20 });
    click({ 100, 20 }, Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(menu.PopupCopy->isEnabled() && menu.PopupCut->isEnabled());
    menu.close();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A double click in the palette, on a cell or the background swatch, while
// Changing Color or the colour fill is chosen colours the selected objects.
TEST_F(VectorObjectsEndToEnd, APaletteDoubleClickColoursTheSelection)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    TVectorForm& form = *VectorForm;
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 60 });
    drag({ 80, 20 }, { 120, 60 });
    ASSERT_EQ(objects().size(), 2u);
    const uint32_t ink = objects()[0]->LineColor;
    press(form.sbObjectEdit);
    click({ 100, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 1 }));

    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    const auto doubleClickCell = [&grid](int index) {
        pickColour(index);
        QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(index - grid.GetTopIndex()).center());
        QApplication::processEvents();
    };
    press(form.sbColor);
    doubleClickCell(5);
    EXPECT_EQ(objects()[1]->LineColor, PaletteForm->DIB256Palette->GetPalette()->GetColorRef(5));
    EXPECT_EQ(objects()[0]->LineColor, ink) << "only the selection";

    press(form.sbFill);
    press(form.sbColorFill);
    doubleClickCell(7);
    EXPECT_TRUE(objects()[1]->Filled);
    EXPECT_EQ(objects()[1]->FillColor, PaletteForm->DIB256Palette->GetPalette()->GetColorRef(7));
    EXPECT_FALSE(objects()[0]->Filled);

    // The background swatch hands off the background colour.
    press(form.sbColor);
    QTest::mouseClick(PaletteForm->BGColor, Qt::LeftButton);
    QTest::mouseDClick(PaletteForm->BGColor, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(objects()[1]->LineColor, PaletteForm->DIB256Palette->GetPalette()->GetColorRef(1));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// A design saved and then only looked at: clicks that pick an object or a
// point leave it unchanged (Close asks nothing); moving the pick changes it.
TEST_F(VectorObjectsEndToEnd, PickingObjectsAndPointsLeavesTheDesignUnchanged)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 60 });
    ASSERT_EQ(objects().size(), 1u);
    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    saveAs(designs + "/picked.vaz", MainForm->FSaveAsItem);
    ASSERT_FALSE(MainImageForm->Modified);

    press(form.sbObjectEdit);
    click({ 20, 40 });
    ASSERT_EQ(objects().at(0)->Selected, 1);
    EXPECT_FALSE(MainImageForm->Modified) << "a click that selects";
    click({ 150, 150 });
    ASSERT_EQ(objects().at(0)->Selected, 0);
    EXPECT_FALSE(MainImageForm->Modified) << "a click that deselects";
    click({ 20, 40 });
    click({ 20, 40 });
    EXPECT_FALSE(MainImageForm->Modified) << "a click on the selected object";
    press(form.ToolButtons.at(51));
    click({ 60, 60 });
    EXPECT_FALSE(MainImageForm->Modified) << "a click that picks a point";

    press(form.sbObjectEdit);
    click({ 20, 40 });
    const int left = objects().at(0)->Bounds.left;
    drag({ 20, 40 }, { 30, 50 });
    EXPECT_EQ(objects().at(0)->Bounds.left, left + 10);
    EXPECT_TRUE(MainImageForm->Modified) << "a move changes the design";
}

} // namespace
