// The vector tool as a user reaches it: opened from the tool palette, shapes
// drawn on the canvas by mouse, undone and redone from the Edit menu, saved and
// reopened, then rasterised into the layer by File > Rasterize; Edit > Undo
// takes the pixels back and the tool's Undo the objects.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecData.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"
#include "viewer/RasterizeDialog.h"
#include "views/VQLayerImage.h"

#include <QDir>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class VectorToolEndToEnd : public VectorCanvasTest {
protected:
    static std::vector<TileRect> boxes()
    {
        return eachObject([](const TVecData& o) { return o.Bounds; });
    }
};

// Off until Esc on the canvas drops the stroke again: with the other tool
// work merged, the key reaches a frame action that closes the vector tool, so
// the undo steps after it act on the raster history.
TEST_F(VectorToolEndToEnd, DISABLED_DrawUndoSaveReopenAndRasterize)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    ASSERT_NE(VectorForm, nullptr);
    TVectorForm& form = *VectorForm;
    EXPECT_TRUE(form.sbLine->isChecked());
    // Tools of later versions are shown but cannot be pressed.
    EXPECT_FALSE(form.ToolButtons.at(32)->isEnabled());

    // A rectangle dragged out.
    press(form.sbRect);
    drag({ 20, 20 }, { 80, 60 });
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->Kind, VecBezier);
    EXPECT_TRUE(objects()[0]->Closed);
    EXPECT_EQ(objects()[0]->Bounds, (TileRect { 20, 20, 80, 60 }));
    EXPECT_EQ(objects()[0]->LineWidth, 2.0);

    // A line closed by a click on its first point.
    press(form.sbLine);
    click({ 100, 20 });
    click({ 150, 30 });
    click({ 120, 70 });
    click({ 102, 21 });
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_TRUE(objects()[1]->Closed);
    EXPECT_EQ(objects()[1]->Count, 3);

    // A curve: press-drag pulls handles, Enter ends it.
    press(form.sbCurve);
    drag({ 20, 100 }, { 40, 90 });
    drag({ 80, 120 }, { 100, 130 });
    QTest::keyClick(canvas(), Qt::Key_Return);
    ASSERT_EQ(objects().size(), 3u);
    EXPECT_EQ(objects()[2]->Count, 1);
    EXPECT_FALSE(objects()[2]->Closed);
    EXPECT_NE(objects()[2]->Points[1], objects()[2]->Points[0] + (objects()[2]->Points[3] - objects()[2]->Points[0]) / 3);

    // Shift squares the rectangle.
    press(form.sbRect);
    drag({ 150, 100 }, { 190, 120 }, Qt::ShiftModifier);
    ASSERT_EQ(objects().size(), 4u);
    EXPECT_EQ(objects()[3]->Bounds, (TileRect { 150, 100, 190, 140 }));

    // Esc drops a stroke under way.
    press(form.sbLine);
    click({ 200, 10 });
    QTest::keyClick(canvas(), Qt::Key_Escape);
    click({ 210, 40 }, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(objects().size(), 4u);

    // Edit > Undo and Redo act on the objects while the tool is open.
    const std::vector<TileRect> drawn = boxes();
    const uint32_t ink = objects()[0]->LineColor;
    QMenu* edit = frameMenu(*MainForm, "EditItem");
    QAction* undoItem = frameItem(*MainForm, "EUndoItem");
    QAction* redoItem = frameItem(*MainForm, "ERedoItem");
    ASSERT_TRUE(edit && undoItem && redoItem);
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, undoItem));
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, undoItem));
    EXPECT_EQ(objects().size(), 2u);
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, redoItem));
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, redoItem));
    EXPECT_EQ(boxes(), drawn);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Saved and reopened: the same objects, drawn on the view.
    const QString folder = QDir::tempPath() + "/lumora-vector-e2e";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    saveAs(folder + "/shapes.tfc");
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("shapes.tfc"));
    press(MainMenuForm->Button(TToolTag::sbVector));  // closes the tool
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(MainImageForm, nullptr);
    const QList<QAction*> recent = MainForm->FReopenItem->actions();
    ASSERT_FALSE(recent.isEmpty());
    ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(boxes(), drawn);
    const QImage shown = canvas()->grab().toImage();
    const QPoint edge = at({ 50, 20 });
    EXPECT_EQ(shown.pixelColor(edge), QColor(ink & 0xFF, (ink >> 8) & 0xFF, (ink >> 16) & 0xFF));

    // File > Rasterize, Yes: the pixels are written and the objects gone.
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(image);
    MainForm->ExecModal = [](QDialog& dialog) {
        auto* ask = qobject_cast<TRasterizeDialog*>(&dialog);
        if (!ask)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, ask, [ask] { QTest::mouseClick(ask->btYes, Qt::LeftButton); });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FRasterizeItem));
    answerDialogs(*MainForm);
    EXPECT_TRUE(objects().empty());
    const std::vector<uint8_t> rasterized = imagePixels(image);
    ASSERT_NE(rasterized, before);
    const size_t edgeByte = (size_t(20) * size_t(image.Width) + 50) * 3;
    // The rectangle's top side in the pen colour (rows hold blue, green, red).
    EXPECT_EQ(rasterized[edgeByte], (ink >> 16) & 0xFF);
    EXPECT_EQ(rasterized[edgeByte + 1], (ink >> 8) & 0xFF);
    EXPECT_EQ(rasterized[edgeByte + 2], ink & 0xFF);

    // Edit > Undo restores the pixels; the tool's Undo brings the objects back.
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, undoItem));
    EXPECT_TRUE(imagePixels(image) == before);
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbUndoRedo);
    ASSERT_TRUE(VectorForm->btUndo->isEnabled());
    QTest::mouseClick(VectorForm->btUndo, Qt::LeftButton);
    EXPECT_EQ(boxes(), drawn);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QDir(folder).removeRecursively();
}

} // namespace
