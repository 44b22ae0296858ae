// The selection tool as a user reaches it: the whole program on a fresh
// account, a new design, the selection button of the tool palette, drags
// and clicks on the canvas, keys, the canvas's right-click popup and the
// tool palette's Window items. The work area is checked against the pixels
// it should hold, and the marching outline in the view's own pixels.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitRegion.h"
#include "selection/WindowForm.h"
#include "selection/WorkAreaMenu.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The same pixels, whatever rectangles make the regions up.
::testing::AssertionResult sameArea(const QRegion& a, const QRegion& b)
{
    const QRegion difference = a.xored(b);
    if (difference.isEmpty())
        return ::testing::AssertionSuccess();
    const QRect d = difference.boundingRect();
    return ::testing::AssertionFailure() << "they differ within (" << d.x() << ", " << d.y() << ", " << d.width()
                                         << " x " << d.height() << ")";
}

class SelectionEndToEndTest : public lumora::test::FreshAccountTest {
protected:
    void start()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        view = canvas->iMainImage;
        canvas->SetZoom(1, 1);
        // Index 9 everywhere, a block of index 20 at (40, 30) - (69, 49).
        TUnionBitmap& image = *view->CurrentBitmap;
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x)
                row[x] = x >= 40 && x < 70 && y >= 30 && y < 50 ? 20 : 9;
            image.WriteLine(y);
        }
        image.EndLineAccess();
        view->Invalidate();
        QApplication::processEvents();
    }
    QPoint at(int x, int y) const { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    void click(QPoint p) { drag(p, p); }
    // Opens the drop-down by a click on the button's arrow and chooses the
    // item by the keyboard, as the menu runs its own loop meanwhile.
    static void chooseFromDropDown(QToolButton* button, QAction* item)
    {
        QMenu* menu = button->menu();
        QTimer::singleShot(0, menu, [menu, item] {
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
                return;
            for (int i = 0; i < 10 && menu->activeAction() != item; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 4, button->height() / 2));
        closeMenus();
        QApplication::processEvents();
    }
    static void closeMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // shift: the modifiers held before the key, as the window system
    // reports a key press (a modifier key's own bit comes with it).
    void key(int qtKey, Qt::KeyboardModifiers shift)
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, shift);
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
    }
    // A right click on the canvas, and the popup it opens.
    QMenu* rightClick(QPoint p)
    {
        const QPoint local = at(p.x(), p.y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Chooses an item of a shown popup (opening its submenu when it has one).
    static QMenu* choose(QMenu* menu, const QString& objectName)
    {
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == objectName || (a->menu() && a->menu()->objectName() == objectName))
                item = a;
        EXPECT_NE(item, nullptr) << objectName.toStdString();
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->isEnabled()) << objectName.toStdString();
        // By the keyboard: down to the item, then open or choose it.
        for (int i = 0; i < 40 && menu->activeAction() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction(), item) << objectName.toStdString();
        if (QMenu* sub = item->menu()) {
            QTest::keyClick(menu, Qt::Key_Right);
            EXPECT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000)) << objectName.toStdString();
            return sub;
        }
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
        return nullptr;
    }
    QRegion selected() const
    {
        const VQWorkArea& area = *canvas->WorkArea;
        QRegion region;
        if (!area.Mask)
            return region;
        const kit::KitBitmap& mask = area.Mask->KitHandle;
        for (int32_t y = 0; y < mask.height; ++y)
            for (int32_t x = 0; x < mask.width; ++x)
                if (mask.row(y)[x] == 255)
                    region += QRect(area.Bounds.left() + x, area.Bounds.top() + y, 1, 1);
                else
                    EXPECT_EQ(mask.row(y)[x], 0);
        return region;
    }
    QRegion kitRegion() const
    {
        QRegion region;
        kit::GetRegionHandle(*view->CurrentBitmap->RegionBitmap->GetHandle(), region);
        return region;
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
};

TEST_F(SelectionEndToEndTest, ADesignerSelectsWithTheMouseKeysAndPopups)
{
    start();
    ASSERT_NE(MainMenuForm, nullptr);
    QToolButton* sbWindow = MainMenuForm->Button(TToolTag::sbWindow);
    ASSERT_TRUE(sbWindow->isEnabled());
    QTest::mouseClick(sbWindow, Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    ASSERT_NE(WindowForm, nullptr);
    EXPECT_TRUE(WindowForm->isVisible());
    TWorkAreaMenu& tool = *WindowForm->WorkAreaMenu();

    // A rectangle dragged on the canvas.
    drag(QPoint(10, 12), QPoint(29, 21));
    EXPECT_TRUE(sameArea(selected(), QRegion(10, 12, 20, 10)));
    EXPECT_TRUE(sameArea(kitRegion(), selected()));
    // The marching outline in the view's pixels: the border of the work
    // area shows black and white, its inside the design's colour.
    const QImage& shown = *view->GetCanvas()->image();
    const QColor design = shown.pixelColor(at(20, 16));
    int black = 0, white = 0;
    for (int x = 10; x < 30; ++x) {
        const QColor c = shown.pixelColor(at(x, 12));
        black += c == QColor(Qt::black);
        white += c == QColor(Qt::white);
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    EXPECT_NE(design, QColor(Qt::black));
    EXPECT_EQ(black + white, 20) << "the whole top edge is outlined";

    // Ctrl + Shift picks Addition; a click adds one pixel.
    key(Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_TRUE(WindowForm->rbAddition->isChecked());
    click(QPoint(50, 5));
    EXPECT_TRUE(sameArea(selected(), QRegion(10, 12, 20, 10) + QRegion(50, 5, 1, 1)));
    // The keypad nudges the work area.
    key(Qt::Key_6, Qt::KeypadModifier);
    EXPECT_TRUE(sameArea(selected(), QRegion(11, 12, 20, 10) + QRegion(51, 5, 1, 1)));

    // Outline > Surface (Single) from the canvas popup; Shift picks Set; a
    // click selects the block of index 20.
    QMenu* popup = rightClick(QPoint(5, 5));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, WindowForm->WindowPopupMenu);
    QMenu* outline = choose(popup, QStringLiteral("OutlinePopup"));
    ASSERT_NE(outline, nullptr);
    choose(outline, QStringLiteral("SurfaceSingle1"));
    EXPECT_EQ(tool.SelectionMode, smOutline);
    EXPECT_EQ(tool.ShapeKind, skSurfaceSingle);
    key(Qt::Key_Shift, Qt::NoModifier);
    EXPECT_TRUE(WindowForm->rbSet->isChecked());
    click(QPoint(55, 40));
    EXPECT_TRUE(sameArea(selected(), QRegion(40, 30, 30, 20)));

    // Invert Region from the popup.
    popup = rightClick(QPoint(5, 5));
    ASSERT_NE(popup, nullptr);
    choose(popup, QStringLiteral("InvertRegionPopup"));
    const QRegion whole(0, 0, view->CurrentBitmap->Width, view->CurrentBitmap->Height);
    EXPECT_TRUE(sameArea(selected(), whole - QRegion(40, 30, 30, 20)));
    EXPECT_TRUE(sameArea(kitRegion(), selected()));

    // Irregular by key: three clicks and X close a triangle.
    key(Qt::Key_2, Qt::NoModifier);
    EXPECT_EQ(tool.SelectionMode, smIrregular);
    click(QPoint(100, 10));
    click(QPoint(140, 10));
    click(QPoint(100, 50));
    key(Qt::Key_X, Qt::NoModifier);
    EXPECT_TRUE(sameArea(selected(), PolygonRegion(FlattenPolygon({ { 0, 100, 10, 100, 10 }, { 0, 140, 10, 140, 10 },
                              { 0, 100, 50, 100, 50 } }))));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // The tool closes from its button; its counter is in window.ini.
    QTest::mouseClick(sbWindow, Qt::LeftButton);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(WindowForm, nullptr);
    // Without the window, the palette's Window > Off and Whole still act.
    popup = rightClick(QPoint(5, 5));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, MainMenuForm->PopupMenu1);
    QMenu* windowMenu = choose(popup, QStringLiteral("Window1"));
    ASSERT_NE(windowMenu, nullptr);
    choose(windowMenu, QStringLiteral("subOff"));
    EXPECT_FALSE(canvas->WorkArea->Mask);
    popup = rightClick(QPoint(5, 5));
    windowMenu = choose(popup, QStringLiteral("Window1"));
    ASSERT_NE(windowMenu, nullptr);
    choose(windowMenu, QStringLiteral("subfull"));
    EXPECT_TRUE(sameArea(selected(), whole));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
}

// Every item of the window's Outline drop-down enters the outline mode from
// the shape mode the window opens in, as the canvas popup's items do.
struct OutlineDropDownCase {
    const char* item;
    uint8_t kind;
    bool similar;  // the Similar check box shows and can be ticked
};

class OutlineDropDown : public SelectionEndToEndTest, public ::testing::WithParamInterface<OutlineDropDownCase> {};

TEST_P(OutlineDropDown, TheItemEntersTheOutlineMode)
{
    const OutlineDropDownCase& c = GetParam();
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_NE(WindowForm, nullptr);
    TWorkAreaMenu& tool = *WindowForm->WorkAreaMenu();
    ASSERT_EQ(tool.SelectionMode, smShape);
    QAction* item = WindowForm->PopupOutline->findChild<QAction*>(QLatin1String(c.item));
    ASSERT_NE(item, nullptr);

    chooseFromDropDown(WindowForm->rzmtbtOutline, item);
    EXPECT_EQ(tool.SelectionMode, smOutline);
    EXPECT_EQ(tool.ShapeKind, c.kind);
    EXPECT_TRUE(WindowForm->rzmtbtOutline->isChecked());
    EXPECT_FALSE(WindowForm->rzmtbtShape->isChecked());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(WindowForm->Similar->isEnabled(), c.similar);
    EXPECT_EQ(!WindowForm->Similar->visibleRegion().isEmpty(), c.similar) << "Similar within the window";
    if (c.kind == skSurfaceSingle) {
        click(QPoint(55, 40));
        EXPECT_TRUE(sameArea(selected(), QRegion(40, 30, 30, 20))) << "the click selects the block of its colour";
    }
}

INSTANTIATE_TEST_SUITE_P(Items, OutlineDropDown,
    ::testing::Values(OutlineDropDownCase { "miOutlineSurfaceSingle", skSurfaceSingle, true },
        OutlineDropDownCase { "miOutlineSurfaceMulti", skSurfaceMulti, true },
        OutlineDropDownCase { "miOutlineBorder", skBorder, false }),
    [](const auto& info) { return std::string(info.param.item + 9); });

// A Border selection in the Outline mode: while its stroke is drawn the area
// may not move; once released, Move/Copy and Pattern Repeat come back, and
// the same for the next stroke.
TEST_F(SelectionEndToEndTest, AFinishedBorderSelectionLetsTheAreaMove)
{
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_NE(WindowForm, nullptr);
    QAction* border = WindowForm->PopupOutline->findChild<QAction*>(QStringLiteral("miOutlineBorder"));
    ASSERT_NE(border, nullptr);
    chooseFromDropDown(WindowForm->rzmtbtOutline, border);
    TWorkAreaMenu& tool = *WindowForm->WorkAreaMenu();
    ASSERT_EQ(tool.SelectionMode, smOutline);
    ASSERT_EQ(tool.ShapeKind, skBorder);
    for (int stroke = 1; stroke <= 2; ++stroke) {
        SCOPED_TRACE(stroke);
        // From the background to the block: the background is selected up
        // to the block's colour.
        drag(QPoint(5, 5), QPoint(55, 40));
        ASSERT_TRUE(canvas->WorkArea->Mask);
        EXPECT_TRUE(sameArea(selected(), QRegion(0, 0, view->CurrentBitmap->Width, view->CurrentBitmap->Height)
                                              - QRegion(40, 30, 30, 20)));
        EXPECT_EQ(tool.MoveAllowed, 1);
        for (TToolTag tag : { TToolTag::sbMoveCopy, TToolTag::sbPatternRepeat })
            EXPECT_TRUE(MainMenuForm->Button(tag)->isEnabled()) << MainMenuForm->Button(tag)->objectName().toStdString();
    }
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
}

// With the selection window still open, a drawn area brings the tools that
// work on it: Move/Copy, Pattern Repeat and Auto Repeat, and Shift+R starts
// the repeat on the area.
// A click without a drag draws no shape: with Set it clears the work area
// (one undo step), with Addition it adds the pixel.
TEST_F(SelectionEndToEndTest, AClickWithSetClearsTheWorkArea)
{
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    ASSERT_TRUE(WindowForm->rbSet->isChecked());
    click(QPoint(50, 5));
    EXPECT_EQ(canvas->WorkArea->Mask, nullptr) << "a click on a design without a work area makes none";

    drag(QPoint(10, 12), QPoint(29, 21));
    ASSERT_TRUE(sameArea(selected(), QRegion(10, 12, 20, 10)));
    key(Qt::Key_Shift, Qt::ControlModifier);
    ASSERT_TRUE(WindowForm->rbAddition->isChecked());
    click(QPoint(50, 5));
    const QRegion area = QRegion(10, 12, 20, 10) + QRegion(50, 5, 1, 1);
    EXPECT_TRUE(sameArea(selected(), area)) << "with Addition a click adds its pixel";

    key(Qt::Key_Shift, Qt::NoModifier);
    ASSERT_TRUE(WindowForm->rbSet->isChecked());
    click(QPoint(60, 60));
    EXPECT_EQ(canvas->WorkArea->Mask, nullptr);
    EXPECT_TRUE(kitRegion().isEmpty());
    EXPECT_FALSE(WindowForm->rzmtbtOff->isEnabled());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(sameArea(selected(), area)) << "Ctrl+Z gives the work area back";
}

TEST_F(SelectionEndToEndTest, TheAreaToolsActWhileTheSelectionWindowIsOpen)
{
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    ASSERT_FALSE(MainMenuForm->Button(TToolTag::sbMoveCopy)->isEnabled());
    drag(QPoint(40, 30), QPoint(69, 49));
    ASSERT_EQ(selected(), QRegion(40, 30, 30, 20));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    for (TToolTag tag : { TToolTag::sbMoveCopy, TToolTag::sbAutoRepeat, TToolTag::sbPatternRepeat })
        EXPECT_TRUE(MainMenuForm->Button(tag)->isEnabled()) << MainMenuForm->Button(tag)->objectName().toStdString();
    EXPECT_TRUE(MainMenuForm->Item(TToolItem::MoveCopy1)->isEnabled());
    EXPECT_TRUE(MainMenuForm->Item(TToolItem::repeat1)->isEnabled());

    lumora::test::activateFrame(*frame);
    QTest::keyClick(view, Qt::Key_R, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiAutoRepeat);
    EXPECT_TRUE(canvas->IsRepeat);
    EXPECT_EQ(canvas->RepeatRect, (TileRect { 40, 30, 70, 50 }));
}

// "Transform Region" of the selection tool's popup: the tool closes, the
// free transform frames the work area, and Enter after a drag writes a copy
// of the block where the frame was dragged to.
TEST_F(SelectionEndToEndTest, TransformRegionFromTheSelectionPopupStartsTheFreeTransform)
{
    start();
    QToolButton* sbWindow = MainMenuForm->Button(TToolTag::sbWindow);
    QTest::mouseClick(sbWindow, Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    QMenu* popup = rightClick(QPoint(5, 5));
    ASSERT_EQ(popup, WindowForm->WindowPopupMenu);
    QAction* transform = WindowForm->TransformRegionPopup;
    EXPECT_FALSE(transform->isEnabled()) << "nothing selected yet";
    popup->close();

    drag(QPoint(40, 30), QPoint(69, 49));
    ASSERT_EQ(canvas->WorkArea->Bounds, QRect(40, 30, 30, 20));
    popup = rightClick(QPoint(5, 5));
    ASSERT_EQ(popup, WindowForm->WindowPopupMenu);
    choose(popup, QStringLiteral("TransformRegionPopup"));
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    EXPECT_EQ(WindowForm, nullptr) << "the selection tool closed";
    EXPECT_EQ(canvas->WorkArea->Bounds, QRect(40, 30, 30, 20));

    // Pressed away from the frame's handles: the frame moves.
    drag(QPoint(47, 35), QPoint(87, 35));
    key(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    TUnionBitmap& image = *view->CurrentBitmap;
    ASSERT_TRUE(image.BeginLineAccess());
    const uint8_t* row = image.ReadLine(40);
    const std::vector<uint8_t> line(row, row + 120);
    image.EndLineAccess();
    for (int x = 30; x < 120; ++x) {
        const bool block = (x >= 40 && x < 70) || (x >= 80 && x < 110);
        ASSERT_EQ(line[size_t(x)], block ? 20 : 9) << x << ": the block and its copy 40 dots right";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Closing the tool while a piece is still being drawn drops the piece: the
// work area the designer had stays, whatever road closes the tool.
enum class OpenPiece { Polygon, Border, Rectangle };
enum class CloseRoad { ToolButton, AnotherTool, Undo };
struct OpenPieceCase {
    const char* name;
    OpenPiece piece;
    CloseRoad road;
};

class ClosingWithAnOpenPiece : public SelectionEndToEndTest, public ::testing::WithParamInterface<OpenPieceCase> {};

TEST_P(ClosingWithAnOpenPiece, KeepsTheWorkAreaTheDesignerHad)
{
    const OpenPieceCase& c = GetParam();
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_NE(WindowForm, nullptr);
    TWorkAreaMenu& tool = *WindowForm->WorkAreaMenu();
    drag(QPoint(10, 12), QPoint(29, 21));
    const QRegion area(10, 12, 20, 10);
    ASSERT_TRUE(sameArea(selected(), area));
    ASSERT_TRUE(WindowForm->rbSet->isChecked());

    bool held = false;
    switch (c.piece) {
    case OpenPiece::Polygon:
        key(Qt::Key_2, Qt::NoModifier);
        ASSERT_EQ(tool.SelectionMode, smIrregular);
        click(QPoint(100, 10));
        click(QPoint(140, 10));
        click(QPoint(100, 50));
        break;
    case OpenPiece::Border: {
        QAction* border = WindowForm->PopupOutline->findChild<QAction*>(QStringLiteral("miOutlineBorder"));
        ASSERT_NE(border, nullptr);
        chooseFromDropDown(WindowForm->rzmtbtOutline, border);
        ASSERT_EQ(tool.ShapeKind, skBorder);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(5, 5));
        QTest::mouseMove(view, at(55, 40));
        QApplication::processEvents();
        held = true;
        EXPECT_TRUE(canvas->RectTrackerShown);
        break;
    }
    case OpenPiece::Rectangle:
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(100, 10));
        QTest::mouseMove(view, at(120, 30));
        QApplication::processEvents();
        held = true;
        break;
    }
    ASSERT_GT(tool.StrokeState, 0) << "the piece is still open";
    ASSERT_TRUE(sameArea(selected(), area));

    switch (c.road) {
    case CloseRoad::ToolButton:
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        break;
    case CloseRoad::AnotherTool:
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbDraw), Qt::LeftButton);
        break;
    case CloseRoad::Undo:
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        break;
    }
    QApplication::processEvents();
    EXPECT_EQ(WindowForm, nullptr) << "the selection tool closed";
    EXPECT_TRUE(sameArea(selected(), area));
    EXPECT_TRUE(sameArea(kitRegion(), area));
    EXPECT_FALSE(canvas->RectTrackerShown);
    if (held)
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(60, 45));
    QApplication::processEvents();
    EXPECT_TRUE(sameArea(selected(), area)) << "the late release makes no piece";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, ClosingWithAnOpenPiece,
    ::testing::Values(OpenPieceCase { "PolygonByUndo", OpenPiece::Polygon, CloseRoad::Undo },
        OpenPieceCase { "PolygonByToolButton", OpenPiece::Polygon, CloseRoad::ToolButton },
        OpenPieceCase { "PolygonByAnotherTool", OpenPiece::Polygon, CloseRoad::AnotherTool },
        OpenPieceCase { "BorderByAnotherTool", OpenPiece::Border, CloseRoad::AnotherTool },
        OpenPieceCase { "BorderByUndo", OpenPiece::Border, CloseRoad::Undo },
        OpenPieceCase { "RectangleByToolButton", OpenPiece::Rectangle, CloseRoad::ToolButton }),
    [](const auto& info) { return std::string(info.param.name); });

// With no tool open, the whole-design and release keys bring and take away
// the tools that work on a work area.
TEST_F(SelectionEndToEndTest, TheAreaToolsFollowTheWholeAndReleaseKeys)
{
    start();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    const TToolTag areaTools[] = { TToolTag::sbMoveCopy, TToolTag::sbAutoRepeat, TToolTag::sbPatternRepeat };
    for (TToolTag tag : areaTools)
        ASSERT_FALSE(MainMenuForm->Button(tag)->isEnabled()) << MainMenuForm->Button(tag)->objectName().toStdString();
    lumora::test::activateFrame(*frame);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(canvas->WorkArea->Mask);
    for (TToolTag tag : areaTools)
        EXPECT_TRUE(MainMenuForm->Button(tag)->isEnabled()) << MainMenuForm->Button(tag)->objectName().toStdString();
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_FALSE(canvas->WorkArea->Mask);
    for (TToolTag tag : areaTools)
        EXPECT_FALSE(MainMenuForm->Button(tag)->isEnabled()) << MainMenuForm->Button(tag)->objectName().toStdString();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
}

} // namespace
