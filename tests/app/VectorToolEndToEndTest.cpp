// The vector tool as a user reaches it: opened from the tool palette, shapes
// drawn on the canvas by mouse, undone and redone from the Edit menu, saved and
// reopened, then rasterised into the layer by File > Rasterize; Edit > Undo
// takes the pixels and the objects back in one step. A vector style file
// reopens with its objects in place; the print preview shows the objects.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "files/FileType.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "print/PreviewImage.h"
#include "print/TPrint_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecData.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"
#include "viewer/RasterizeDialog.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace lumora::test;

class VectorToolEndToEnd : public VectorCanvasTest {
protected:
    // The frame with a new full-colour design, pen colour 2.
    void startDesign()
    {
        startFrame();
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(2);
    }
    // The vector tool opened from the tool palette.
    static void openTool()
    {
        press(MainMenuForm->Button(TToolTag::sbVector));
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
        ASSERT_NE(VectorForm, nullptr);
    }
    static std::vector<TileRect> boxes()
    {
        return eachObject([](const TVecData& o) { return o.Bounds; });
    }
};

TEST_F(VectorToolEndToEnd, DrawUndoSaveReopenAndRasterize)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    TVectorForm& form = *VectorForm;
    EXPECT_TRUE(form.sbLine->isChecked());
    // Changing Path Color can be pressed.
    EXPECT_TRUE(form.ToolButtons.at(91)->isEnabled());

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
    ASSERT_NO_FATAL_FAILURE(rasterizeAnsweringYes());
    EXPECT_TRUE(objects().empty());
    const std::vector<uint8_t> rasterized = imagePixels(image);
    ASSERT_NE(rasterized, before);
    const size_t edgeByte = (size_t(20) * size_t(image.Width) + 50) * 3;
    // The rectangle's top side in the pen colour (rows hold blue, green, red).
    EXPECT_EQ(rasterized[edgeByte], (ink >> 16) & 0xFF);
    EXPECT_EQ(rasterized[edgeByte + 1], (ink >> 8) & 0xFF);
    EXPECT_EQ(rasterized[edgeByte + 2], ink & 0xFF);

    // Edit > Undo takes the whole step back: the pixels and the objects.
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, undoItem));
    EXPECT_TRUE(imagePixels(image) == before);
    EXPECT_EQ(boxes(), drawn);
    ASSERT_NO_FATAL_FAILURE(openTool());
    EXPECT_EQ(boxes(), drawn);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QDir(folder).removeRecursively();
}

// Esc is the shortcut set's Exit key, taken by the frame before the canvas
// sees it: while a stroke is under way it drops the stroke and the tool stays
// open; with nothing under way it closes the tool as it closes the others.
TEST_F(VectorToolEndToEnd, EscDropsTheStrokeUnderWayThenClosesTheTool)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    TVectorForm& form = *VectorForm;

    // A line of two points: after Esc a click starts a new line, so Enter
    // ends a line of one point, which makes nothing.
    press(form.sbLine);
    click({ 20, 20 });
    click({ 60, 40 });
    QTest::keyClick(canvas(), Qt::Key_Escape);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_EQ(MainImageForm->VectorState.DrawState, 0);
    click({ 100, 100 });
    QTest::keyClick(canvas(), Qt::Key_Return);
    EXPECT_TRUE(objects().empty());

    // A rectangle being dragged: the release after Esc makes nothing.
    press(form.sbRect);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 20, 20 }));
    QMouseEvent move(QEvent::MouseMove, at({ 80, 60 }), canvas()->mapToGlobal(at({ 80, 60 })), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QTest::keyClick(canvas(), Qt::Key_Escape);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 80, 60 }));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_TRUE(objects().empty());

    // Nothing under way: Esc closes the tool.
    QTest::keyClick(canvas(), Qt::Key_Escape);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// While the vector tool is open, Ctrl+Z / Ctrl+Y, Edit > Undo / Redo and the
// tool's Undo / Redo buttons all step the objects, never the pixels, and each
// is off once its end of the vector undo is reached.
// A right click that ends a line or a curve is the whole action: no menu
// opens, so the next click starts the next path. Where nothing is being
// drawn the right click still opens the objects' menu.
TEST_F(VectorToolEndToEnd, ARightClickEndsThePathWithoutTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    TVectorForm& form = *VectorForm;
    const QMenu& menu = *form.VectorPopupMenu;
    int y = 20;
    for (QToolButton* tool : { form.sbLine, form.sbCurve }) {
        const std::string name = tool->objectName().toStdString();
        press(tool);
        const size_t before = objects().size();
        clickThroughWindow(Qt::LeftButton, { 20, y });
        clickThroughWindow(Qt::LeftButton, { 100, y });
        clickThroughWindow(Qt::RightButton, { 150, y + 15 });
        ASSERT_EQ(objects().size(), before + 1) << name;
        EXPECT_FALSE(menu.isVisible()) << name;
        clickThroughWindow(Qt::LeftButton, { 20, y + 30 });
        clickThroughWindow(Qt::LeftButton, { 100, y + 30 });
        if (menu.isVisible())
            form.VectorPopupMenu->close();
        key(Qt::Key_Return);
        ASSERT_EQ(objects().size(), before + 2) << name;
        EXPECT_EQ(objects().back()->Points.front(), QPointF(20, y + 30)) << name;
        EXPECT_EQ(objects().back()->Count, 1) << name;
        y += 70;
    }
    press(form.sbObjectEdit);
    click({ 60, 20 });
    clickThroughWindow(Qt::RightButton, { 60, 20 });
    EXPECT_TRUE(menu.isVisible());
    form.VectorPopupMenu->close();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorToolEndToEnd, UndoAndRedoStepTheObjectsByKeysMenuAndButtons)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    stroke({ 10, 140 }, { 200, 140 });
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> painted = imagePixels(image);
    ASSERT_NO_FATAL_FAILURE(openTool());
    TVectorForm& form = *VectorForm;
    // Object Edit, Move/Copy, Changing Color, Proportion, Filling, Rotation,
    // Arrange, the spray panel, Cutting and the point tools work on the
    // objects too, Text Edit types texts; the tools still to come stay off.
    const std::set<int> built { 7, 31, 32, 33, 34, 35, 36, 37, 39, 40, 51, 52, 53, 54, 55, 56, 91 };
    for (const auto& [tag, button] : form.ToolButtons)
        if (button != form.sbLine && button != form.sbCurve && button != form.sbRect && button != form.sbEllipse
            && button != form.sbFreeDraw && button != form.sbUndoRedo && !built.count(tag))
            EXPECT_FALSE(button->isEnabled()) << "tool button " << tag;

    press(form.sbRect);
    drag({ 20, 20 }, { 60, 50 });
    drag({ 100, 20 }, { 150, 70 });
    ASSERT_EQ(objects().size(), 2u);
    const std::vector<TileRect> drawn = boxes();

    // Keys on the canvas; a line under way ends with the step.
    activateFrame(*MainForm);
    press(form.sbLine);
    click({ 20, 100 });
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MainImageForm->VectorState.DrawState, 0);
    ASSERT_EQ(objects().size(), 1u);
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(objects().empty());
    // Nothing left to undo: the key leaves the pixels and the tool alone.
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == painted);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    QTest::keyClick(canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 1u);

    // The menu follows the vector undo, not the image history.
    QMenu* edit = frameMenu(*MainForm, "EditItem");
    QAction* undoItem = frameItem(*MainForm, "EUndoItem");
    QAction* redoItem = frameItem(*MainForm, "ERedoItem");
    ASSERT_TRUE(edit && undoItem && redoItem);
    EXPECT_TRUE(enabledInMenu(*MainForm, edit, redoItem));
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, redoItem));
    EXPECT_EQ(boxes(), drawn);
    EXPECT_FALSE(enabledInMenu(*MainForm, edit, redoItem));

    // The tool's buttons, kept in step with the menu's steps.
    press(form.sbUndoRedo);
    ASSERT_TRUE(form.btUndo->isVisible());
    EXPECT_TRUE(form.btUndo->isEnabled());
    EXPECT_FALSE(form.btRedo->isEnabled());
    QTest::mouseClick(form.btUndo, Qt::LeftButton);
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_TRUE(form.btRedo->isEnabled());
    ASSERT_TRUE(clickMenuItem(*MainForm, edit, undoItem));
    EXPECT_TRUE(objects().empty());
    EXPECT_FALSE(form.btUndo->isEnabled());
    EXPECT_FALSE(enabledInMenu(*MainForm, edit, undoItem));
    QTest::mouseClick(form.btRedo, Qt::LeftButton);
    QTest::mouseClick(form.btRedo, Qt::LeftButton);
    EXPECT_EQ(boxes(), drawn);
    EXPECT_FALSE(form.btRedo->isEnabled());
    EXPECT_TRUE(imagePixels(image) == painted);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A design's objects show in what is made of it: the thumbnail of its saved
// design file and a picture saved as PNG, whose rasterize question is
// answered Yes. The window keeps its objects and pixels.
TEST_F(VectorToolEndToEnd, TheThumbnailAndAPictureSaveDrawTheObjects)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    const QString folder = QDir::tempPath() + "/lumora-vector-pictures";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto thumbnailOf = [](const QString& path) {
        TFileInfor entry;
        EXPECT_EQ(LoadFromSarvikTag(path, QFileInfo(path).size(), entry, ftTfc), 0);
        return entry.Thumbnail ? entry.Thumbnail->convertToFormat(QImage::Format_RGB32) : QImage();
    };
    saveAs(folder + "/blank.tfc");
    const QImage blank = thumbnailOf(folder + "/blank.tfc");
    ASSERT_FALSE(blank.isNull());

    ASSERT_NO_FATAL_FAILURE(openTool());
    press(VectorForm->sbRect);
    drag({ 30, 30 }, { 210, 150 });
    ASSERT_EQ(objects().size(), 1u);
    const uint32_t ink = objects()[0]->LineColor;
    const QColor inkColour(ink & 0xFF, (ink >> 8) & 0xFF, (ink >> 16) & 0xFF);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> pixels = imagePixels(image);

    // The 240 x 180 design fills 80 x 60 of the thumbnail: the rectangle's
    // top side runs along row 10, its inside and the strip below stay white.
    saveAs(folder + "/drawn.tfc", MainForm->FSaveAsItem);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QImage thumbnail = thumbnailOf(folder + "/drawn.tfc");
    ASSERT_EQ(thumbnail.size(), blank.size());
    int strongest = 0;
    for (int y = 9; y <= 11; ++y)
        for (int x = 20; x <= 60; ++x) {
            const QColor c = thumbnail.pixelColor(x, y);
            EXPECT_EQ(blank.pixelColor(x, y), QColor(Qt::white));
            strongest = std::max(strongest, 3 * 255 - c.red() - c.green() - c.blue());
        }
    EXPECT_GT(strongest, 3 * 255 - inkColour.red() - inkColour.green() - inkColour.blue() - 200) << strongest;
    EXPECT_EQ(thumbnail.pixelColor(40, 30), blank.pixelColor(40, 30));
    for (int y = 60; y < thumbnail.height(); y += 7)
        EXPECT_EQ(thumbnail.pixelColor(40, y), blank.pixelColor(40, y)) << y;

    // Save As PNG: Yes to the question draws the objects into the picture.
    const int asked = saveAsPngAnsweringYes(folder + "/drawn.png");
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QImage picture(folder + "/drawn.png");
    ASSERT_EQ(picture.size(), QSize(DesignWidth, DesignHeight));
    for (const QPoint& edge : { QPoint(100, 30), QPoint(30, 100), QPoint(210, 90), QPoint(120, 150) })
        EXPECT_EQ(picture.pixelColor(edge), inkColour) << edge.x() << "," << edge.y();
    EXPECT_EQ(picture.pixelColor(120, 90), QColor(Qt::white));
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_TRUE(imagePixels(image) == pixels);
    QDir(folder).removeRecursively();
}

} // namespace

namespace {

// What the canvas shows while a stroke is under way: the line's rubber
// segment to the pointer, and while a curve's handle is pulled, the handle
// line with its end squares in the selection colour.
TEST_F(VectorToolEndToEnd, ThePenPreviewFollowsThePointer)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    TVectorForm& form = *VectorForm;
    const auto moveTo = [](const QPoint& p, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
        QCoreApplication::processEvents();
    };
    const auto shown = [](const QPoint& p) { return canvas()->grab().toImage().pixelColor(at(p)); };
    const QColor white(Qt::white);

    click({ 20, 20 });
    moveTo({ 100, 20 }, Qt::NoButton);
    EXPECT_NE(shown({ 60, 20 }), white) << "the rubber segment";
    EXPECT_TRUE(objects().empty());
    key(Qt::Key_Escape);
    EXPECT_EQ(shown({ 60, 20 }), white);

    // A curve: the first anchor placed, the second pressed and pulled.
    press(form.sbCurve);
    click({ 20, 100 });
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 100, 100 }));
    moveTo({ 120, 80 }, Qt::LeftButton);
    // The selection colour (cyan, antialiased over white) near a point.
    const auto handleNear = [](const QPoint& p) {
        const QImage view = canvas()->grab().toImage();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QColor c = view.pixelColor(at(p) + QPoint(dx, dy));
                if (c.blue() == 255 && c.green() == 255 && c.red() < 160)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(handleNear({ 120, 80 })) << "the square at the pointer";
    EXPECT_TRUE(handleNear({ 80, 120 })) << "the square at the mirrored handle";
    EXPECT_TRUE(handleNear({ 110, 90 })) << "the handle line";
    const auto inkNear = [](const QPoint& p) {
        const QImage view = canvas()->grab().toImage();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (view.pixelColor(at(p) + QPoint(dx, dy)) != QColor(Qt::white))
                    return true;
        return false;
    };
    EXPECT_TRUE(inkNear({ 52, 107 })) << "the curve pulled, through its middle";
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 120, 80 }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(handleNear({ 80, 120 })) << "released: no handles";
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->Points[2], QPointF(80, 120));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// The drawing panel sets the pen of the objects drawn next: a typed width
// (clamped), the width steps, a dash-dot style with typed lengths, and
// arrow heads at both ends.
TEST_F(VectorToolEndToEnd, TheDrawingPanelSetsThePenOfNewObjects)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    TVectorForm& form = *VectorForm;
    EXPECT_EQ(form.PenComboBox->currentText(), QStringLiteral("2"));
    EXPECT_FALSE(form.btFirstPoint->isEnabled()) << "nothing to close";
    QLineEdit* widthEdit = form.PenComboBox->lineEdit();
    const struct {
        const char* typed;
        double width;
        const char* shown;
    } typed[] = {
        { "-3", 2, "-3" },  // ignored
        { "0.00005", 0.001, "0.001" },
        { "5000", 1000, "1000" },
        { "5", 5, "5" },
    };
    for (const auto& row : typed) {
        widthEdit->selectAll();
        QTest::keyClicks(widthEdit, QString::fromLatin1(row.typed));
        EXPECT_EQ(form.DrawPenWidth, row.width) << row.typed;
        EXPECT_EQ(widthEdit->text(), QLatin1String(row.shown)) << row.typed;
    }
    QTest::keyClick(widthEdit, Qt::Key_Return);
    EXPECT_EQ(form.DrawPenWidth, 5);

    // DASHDOT shows four lengths of the width; two typed make the dash.
    form.PenStyleComboBox->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form.PenStyleComboBox, Qt::Key_Down);
    EXPECT_EQ(form.DrawDashStyle, 3);
    const QString shown[] = { "15 pt", "5 pt", "5 pt", "5 pt" };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(form.eSetD[i]->isVisible(), i < 4) << i;
        if (i < 4)
            EXPECT_EQ(form.eSetD[i]->text(), shown[i]);
    }
    form.eSetD[0]->selectAll();
    QTest::keyClicks(form.eSetD[0], QStringLiteral("10 pt"));
    QTest::keyClick(form.eSetD[0], Qt::Key_Return);
    EXPECT_TRUE(form.eSetD[1]->hasFocus());
    form.eSetD[1]->selectAll();
    QTest::keyClicks(form.eSetD[1], QStringLiteral("thin"));
    QTest::keyClick(form.eSetD[1], Qt::Key_Return);
    EXPECT_EQ(form.eSetD[1]->text(), QStringLiteral("0 pt"));
    EXPECT_EQ(form.DrawDashStyle, 5);
    click({ 20, 20 });
    click({ 120, 20 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 1u);
    const TVecData& dashed = *objects()[0];
    EXPECT_EQ(dashed.LineWidth, 5);
    EXPECT_EQ(dashed.DashStyle, 5);
    EXPECT_EQ(dashed.DashCount, 4);
    // The unread gap kept its length.
    EXPECT_EQ(dashed.DashLengths, (std::array<double, 6> { 2, 1, 1, 1, 0, 0 }));

    // ARROW: a solid line with heads at both ends; the step takes 5 to 4.
    QTest::keyClick(form.PenStyleComboBox, Qt::Key_Down);
    QTest::keyClick(form.PenStyleComboBox, Qt::Key_Down);
    EXPECT_EQ(form.DrawDashStyle, 0);
    EXPECT_TRUE(form.pnArrow->isVisible());
    EXPECT_FALSE(form.eSetD[0]->isVisible());
    QTest::mouseClick(form.cbArrowBoth, Qt::LeftButton);
    press(form.PenThickDown);
    EXPECT_EQ(form.PenComboBox->currentText(), QStringLiteral("4"));
    click({ 20, 60 });
    click({ 120, 60 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    const TVecData& arrow = *objects()[1];
    EXPECT_EQ(arrow.LineWidth, 4);
    EXPECT_EQ(arrow.DashStyle, 0);
    ASSERT_NE(arrow.ArrowCap, nullptr);
    EXPECT_EQ(arrow.ArrowCap->Both, 1);
    EXPECT_EQ(arrow.GetArrowFlag(1), 1);
    // The heads (8 pixels long and wide) are drawn at both ends, wider
    // than the line.
    const QImage view = canvas()->grab().toImage();
    EXPECT_EQ(view.pixelColor(at({ 60, 63 })), QColor(Qt::white));
    for (const QPoint& end : { QPoint(27, 63), QPoint(113, 63) })
        EXPECT_NE(view.pixelColor(at(end)), QColor(Qt::white)) << end.x();

    // First Point closes the newest object with one more segment; a closed
    // one cannot be closed again.
    press(form.btFirstPoint);
    EXPECT_FALSE(form.btFirstPoint->isEnabled());
    EXPECT_TRUE(objects()[1]->Closed);
    EXPECT_EQ(objects()[1]->Count, 2);
    EXPECT_EQ(objects()[1]->Points.back(), QPointF(20, 60));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(objects()[1]->Closed);
    EXPECT_EQ(objects()[1]->Count, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The modified flag follows the vector history: a design just saved is
// marked once its drawing is stepped back, and unmarked again when redo
// brings it back to the saved state; a new object marks it modified.
TEST_F(VectorToolEndToEnd, UndoAndRedoMoveTheModifiedFlagWithTheHistory)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    press(VectorForm->sbRect);
    drag({ 20, 20 }, { 80, 60 });
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_TRUE(MainImageForm->Modified);
    const QString folder = QDir::tempPath() + "/lumora-vector-undo-flag";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    saveAs(folder + "/flag.tfc");
    ASSERT_FALSE(MainImageForm->Modified);

    activateFrame(*MainForm);
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(objects().empty());
    EXPECT_TRUE(MainImageForm->Modified) << "after undo";
    press(VectorForm->sbUndoRedo);
    QTest::mouseClick(VectorForm->btRedo, Qt::LeftButton);
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_FALSE(MainImageForm->Modified) << "after redo";

    press(VectorForm->sbRect);
    drag({ 100, 20 }, { 150, 60 });
    EXPECT_EQ(objects().size(), 2u);
    EXPECT_TRUE(MainImageForm->Modified);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QDir(folder).removeRecursively();
}

// A design whose vector block is damaged opens with its pixels and no
// objects, and the user is told the objects could not be read.
TEST_F(VectorToolEndToEnd, ADamagedVectorBlockOpensTheDesignAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    stroke({ 10, 140 }, { 200, 140 });
    ASSERT_NO_FATAL_FAILURE(openTool());
    press(VectorForm->sbRect);
    drag({ 20, 20 }, { 80, 60 });
    ASSERT_EQ(objects().size(), 1u);
    const std::vector<uint8_t> painted = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    const QString folder = QDir::tempPath() + "/lumora-vector-damaged";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + "/damaged.tfc";
    saveAs(path);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    press(MainMenuForm->Button(TToolTag::sbVector));  // closes the tool
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(MainImageForm, nullptr);

    // The vector block ends the file: its last record is cut short.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 12));
    file.close();

    const QList<QAction*> recent = MainForm->FReopenItem->actions();
    ASSERT_FALSE(recent.isEmpty());
    ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
    answerDialogs(*MainForm);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("damaged.tfc"));
    EXPECT_TRUE(objects().empty());
    EXPECT_TRUE(imagePixels(*MainImageForm->iMainImage->CurrentBitmap) == painted);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.front(), GetMessageText(WarnVectorsUnread));
    QDir(folder).removeRecursively();
}

// File > Save As a vector style file (".vst") from a design without a work
// area, closed and opened again through the file manager: every object
// where it was drawn, shown there on the view.
TEST_F(VectorToolEndToEnd, AStyleFileOfAWholeDesignReopensWithItsObjectsInPlace)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    press(VectorForm->sbRect);
    drag({ 120, 90 }, { 200, 150 });
    press(VectorForm->sbLine);
    click({ 150, 30 });
    click({ 210, 60 });
    click({ 150, 30 }, Qt::NoModifier, Qt::RightButton);
    ASSERT_EQ(objects().size(), 2u);
    const std::vector<TileRect> drawn = boxes();
    const uint32_t ink = objects()[0]->LineColor;
    ASSERT_TRUE(MainImageForm->WorkArea == nullptr || MainImageForm->WorkArea->Mask == nullptr);

    const QString folder = QDir::tempPath() + "/lumora-vector-vst-e2e";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    MainForm->ExecModal = [folder](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectNameFilter(QStringLiteral("Lumora Vector File (*.vst)"));
        QTimer::singleShot(0, files, [files, folder] {
            files->findChild<QLineEdit*>("fileNameEdit")->setText(folder + "/shapes");
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
    answerDialogs(*MainForm);
    ASSERT_TRUE(QFileInfo::exists(folder + "/shapes.vst")) << Messages.join('\n').toStdString();
    press(MainMenuForm->Button(TToolTag::sbVector));  // closes the tool
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    answerDialogs(*MainForm);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(MainImageForm, nullptr);
    // The design itself is in no file yet: Close asked about it.
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    Messages.clear();

    // The style file is an export (the design kept its own name): it is
    // opened through the file manager.
    MainForm->ExecModal = [&folder](QDialog& dialog) {
        return fmtest::runShown(dialog, [&folder](TFileManagerForm& form) { fmtest::typeFolder(form, folder + "/shapes.vst"); });
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
    answerDialogs(*MainForm);
    QCoreApplication::processEvents();
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("shapes.vst"));
    EXPECT_EQ(boxes(), drawn);
    const QImage shown = canvas()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(at({ 160, 90 })), QColor(ink & 0xFF, (ink >> 8) & 0xFF, (ink >> 16) & 0xFF))
        << "the rectangle's top side where it was drawn";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QDir(folder).removeRecursively();
}

// File > Printing, the preview ticked: the picture shows the design's
// objects, as the printed page does.
TEST_F(VectorToolEndToEnd, ThePrintPreviewShowsTheObjectsThatPrint)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    ASSERT_NO_FATAL_FAILURE(openTool());
    press(VectorForm->sbRect);
    drag({ 10, 10 }, { DesignWidth - 10, DesignHeight - 10 });
    ASSERT_EQ(objects().size(), 1u);
    // A solid block, so that it outlives the preview's reduction to paper size.
    objects()[0]->Filled = 1;
    objects()[0]->FillColor = objects()[0]->LineColor;
    press(MainMenuForm->Button(TToolTag::sbVector));

    int inked = -1;
    QImage picture;
    MainForm->ExecModal = [&inked, &picture](QDialog& dialog) {
        auto* form = qobject_cast<TTPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, form, [form, &inked, &picture] {
            QTest::mouseClick(form->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, form->View->height() / 2));
            picture = form->ViewImage->grab().toImage();
            // The frame drawn round the picture is left out.
            inked = 0;
            for (int y = 3; y < picture.height() - 3; ++y)
                for (int x = 3; x < picture.width() - 3; ++x)
                    inked += qGray(picture.pixel(x, y)) < 220 ? 1 : 0;
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem")));
    ASSERT_GE(inked, 0) << "the print dialog was shown";
    ASSERT_GT(picture.width(), 10);
    EXPECT_GT(inked, (picture.width() - 6) * (picture.height() - 6) / 4) << "the filled rectangle";
}

} // namespace
