// The move/copy tool as a user reaches it: a rectangle selected with the
// mouse, the tool opened from the palette, a mirror chosen by key, a rotation
// typed into the angle box, a bend dragged, each laid down by a click on the
// canvas and taken back by Ctrl+Z.
#include "CanvasEndToEnd.h"
#include "ProgressWatch.h"

#include "colour/Palette.h"
#include "imaging/Rotation.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "selection/MoveCopySettings.h"
#include "selection/MirrorView.h"
#include "selection/MoveCopyForm.h"
#include "selection/ReflectionForm.h"
#include "selection/WindowForm.h"
#include "tools/MainMenu.h"
#include "viewer/FullView.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace lumora::test;

class MoveCopyEndToEndTest : public lumora::test::CanvasEndToEnd {
protected:
    void start()
    {
        startRowBlock();
    }
    // A move onto the point (from beside it: the pointer may rest there).
    void moveTo(int x, int y)
    {
        QTest::mouseMove(view, at(x + 1, y));
        QTest::mouseMove(view, at(x, y));
        QApplication::processEvents();
    }
    void clickAt(int x, int y)
    {
        moveTo(x, y);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(x, y));
        QApplication::processEvents();
    }
    void undoByKey()
    {
        activateFrame(*frame);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The move/copy tool opened from the palette; its window, or null.
    TMoveCopyForm* openTool()
    {
        QToolButton* button = MainMenuForm->Button(TToolTag::sbMoveCopy);
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
        EXPECT_TRUE(MoveCopyForm && MoveCopyForm->isVisible());
        return MoveCopyForm;
    }
    // A check box clicked on its box.
    void tick(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        QApplication::processEvents();
    }
    // The canvas popup by a right click, and the item at the end of `path`
    // by the keyboard.
    void choose(const QPoint& p, const QStringList& path)
    {
        const QPoint local = at(p.x(), p.y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        for (const QString& name : path) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << name.toStdString();
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
                    item = a;
            ASSERT_NE(item, nullptr) << name.toStdString();
            for (int i = 0; i < 20 && menu->activeAction() != item; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            ASSERT_EQ(menu->activeAction(), item) << name.toStdString();
            QTest::keyClick(menu, item->menu() ? Qt::Key_Right : Qt::Key_Return);
            QApplication::processEvents();
        }
    }
    // The block selected by a drag of the selection tool, then the
    // move/copy tool opened.
    TMoveCopyForm* selectBlockAndOpen()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        drag(QPoint(20, 30), QPoint(29, 35));
        return openTool();
    }
    std::vector<uint8_t> originalPixel(const std::vector<uint8_t>& original, int x, int y) const
    {
        const size_t at = (size_t(y) * size_t(view->CurrentBitmap->Width) + size_t(x)) * size_t(bytes);
        return std::vector<uint8_t>(original.begin() + std::ptrdiff_t(at), original.begin() + std::ptrdiff_t(at) + bytes);
    }
};

TEST_P(MoveCopyEndToEndTest, MirrorRotateAndBendPlacedByClicksAndUndone)
{
    start();
    const std::vector<uint8_t> original = all();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(29, 35));
    ASSERT_EQ(bounds(), QRect(20, 30, 10, 6));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);

    // Straight from the open selection window to the move/copy tool.
    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);

    // 3: the top-bottom mirror, copied with its centre at the click.
    QTest::keyClick(view, Qt::Key_3);
    EXPECT_TRUE(form->rzmtbtTBMirror->isChecked());
    EXPECT_EQ(form->State.Type(), mctTBMirror);
    clickAt(60, 50);  // top-left (55, 47)
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(pixel(57, 47 + r), pixel(22, 35 - r)) << "row " << r;
    EXPECT_EQ(pixel(22, 32), originalPixel(original, 22, 32)) << "a copy keeps its source";
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6)) << "a copy leaves the work area";
    // Ctrl+Z ends the tool, then takes the step back.
    undoByKey();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(all() == original);

    // Move, Rotate, 90 typed, Enter, a click.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    EXPECT_TRUE(form->rzrbMove->isChecked());
    EXPECT_EQ(form->State.Move(), 1);
    QTest::mouseClick(form->rzmtbtRotate, Qt::LeftButton);
    EXPECT_EQ(form->State.Type(), mctRotate);
    QLineEdit* angle = form->rzcbRotate->lineEdit();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("90"));
    QTest::keyClick(angle, Qt::Key_Return);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_FALSE(form->btnRotateRun->isEnabled());
    EXPECT_EQ(form->FloatImage.Width, 7);
    EXPECT_EQ(form->FloatImage.Height, 11);
    clickAt(80, 60);
    const std::vector<uint8_t> background = pixel(0, 0);
    for (int y = 30; y < 36; ++y)
        for (int x = 20; x < 30; ++x)
            ASSERT_EQ(pixel(x, y), background) << "the source is erased at " << x << "," << y;
    EXPECT_EQ(bounds().size(), QSize(6, 10)) << "the work area follows the turned piece";
    // The selection's top row runs up the piece's left column: its top-left
    // pixel ends at the bottom-left, its top-right at the top-left.
    const QRect turned = bounds();
    EXPECT_EQ(pixel(turned.left(), turned.bottom()), originalPixel(original, 20, 30));
    EXPECT_EQ(pixel(turned.left(), turned.top()), originalPixel(original, 29, 30));
    EXPECT_EQ(pixel(turned.right(), turned.top()), originalPixel(original, 29, 35));
    undoByKey();
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));

    // Copy, Bend: the pointer below the centre bends, a click runs it, the
    // next click places it.
    form = openTool();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rzrbMove->isChecked()) << "the tool starts as it was closed: move";
    QTest::mouseClick(form->rzrbCopy, Qt::LeftButton);
    EXPECT_EQ(form->State.Move(), 0);
    QTest::mouseClick(form->rzmtbtBend, Qt::LeftButton);
    EXPECT_EQ(form->State.Type(), mctBend);
    moveTo(25, 45);
    clickAt(25, 45);
    EXPECT_EQ(form->State.Stage(), 3);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_NE(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(10, 6));
    clickAt(100, 100);
    EXPECT_FALSE(all() == original);
    for (int y = 30; y < 36; ++y)
        EXPECT_NE(pixel(25, y), background) << "a copy keeps its source";
    undoByKey();
    EXPECT_TRUE(all() == original);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A placement that fails after its step leaves design, work area and
    // history as they were.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_1);
    const int steps = canvas->Undo->UndoCount();
    form->CommitFault = [] { return true; };
    Messages.clear();
    clickAt(60, 60);
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    EXPECT_EQ(canvas->Undo->UndoCount(), steps) << "no step is left to undo";
    EXPECT_FALSE(Messages.isEmpty()) << "the failure is reported";
    form->CommitFault = nullptr;

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
}

// The anchor picker, keypad nudges and Enter, a move that makes the moved
// piece the work area and shows Normal again, then copies by clicks.
TEST_P(MoveCopyEndToEndTest, AnchorKeypadEnterAndRepeatedPlacements)
{
    start();
    const std::vector<uint8_t> original = all();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rzrbCopy->isChecked()) << "no settings file: copy";
    EXPECT_TRUE(form->rzmtbtNormal->isChecked());
    EXPECT_EQ(form->Anchor, 5);

    // The top-left corner of the picker: the image hangs from the point.
    QTest::mouseClick(form->mpImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(form->Anchor, 1);
    moveTo(60, 50);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(60, 50));
    EXPECT_TRUE(view->SubVisible);
    // Any key, also a letter, brings it to the anchor point of the work area.
    key(Qt::Key_Q);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(20, 30)) << "a letter places by the anchor";
    // Near the design's top-left corner the bottom-right anchor is clamped.
    QTest::mouseClick(form->mpImage, Qt::LeftButton, Qt::NoModifier, QPoint(52, 23));
    EXPECT_EQ(form->Anchor, 4);
    moveTo(4, 3);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(0, 0));
    QTest::mouseClick(form->mpImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));

    // Move, left-right mirror by its key, two steps right and one down on
    // the keypad, Enter.
    key(Qt::Key_F2);
    EXPECT_TRUE(form->rzrbMove->isChecked());
    key(Qt::Key_2);
    EXPECT_EQ(form->State.Type(), mctLRMirror);
    key(Qt::Key_6, Qt::KeypadModifier);
    key(Qt::Key_6, Qt::KeypadModifier);
    key(Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(22, 31));
    // The placement runs under the hourglass.
    bool hourglass = false;
    form->CommitFault = [&hourglass] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        hourglass = cursor && cursor->shape() == Qt::WaitCursor;
        return false;
    };
    key(Qt::Key_Enter, Qt::KeypadModifier);
    form->CommitFault = nullptr;
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(bounds(), QRect(22, 31, 10, 6)) << "the work area moved with the piece";
    EXPECT_EQ(QRect(form->SelLeft, form->SelTop, form->SelWidth, form->SelHeight), QRect(22, 31, 10, 6));
    EXPECT_EQ(form->State.Type(), mctNormal) << "after a move the type is Normal again";
    EXPECT_TRUE(form->rzmtbtNormal->isChecked());
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c)
            ASSERT_EQ(pixel(22 + c, 31 + r), originalPixel(original, 29 - c, 30 + r)) << c << "," << r;
    EXPECT_EQ(pixel(20, 30), pixel(0, 0)) << "the uncovered source is background";

    // Copy: each click writes one more copy of the same floating image.
    key(Qt::Key_F1);
    clickAt(60, 60);
    clickAt(80, 10);
    for (const QPoint& p : { QPoint(60, 60), QPoint(80, 10) })
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(pixel(p.x() + 9, p.y() + r), originalPixel(original, 20, 30 + r)) << p.x() << " row " << r;
    EXPECT_EQ(bounds(), QRect(22, 31, 10, 6)) << "copies leave the work area";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The canvas popup's Copy and Move submenus choose the function and the
// type, and the window's radio buttons show the function chosen.
TEST_P(MoveCopyEndToEndTest, PopupSubmenusCheckTheFunctionTheyChoose)
{
    start();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->rzrbCopy->isChecked());
    const struct {
        const char* submenu;
        const char* item;
        bool move;
        int type;
    } cases[] = { { "Move1", "Nomal2", true, mctNormal }, { "Copy1", "TBMirror1", false, mctTBMirror },
        { "Move1", "LRMirror2", true, mctLRMirror }, { "Copy1", "Nomal1", false, mctNormal } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.submenu) + " > " + c.item);
        ASSERT_NO_FATAL_FAILURE(choose(QPoint(70, 70), { QLatin1String(c.submenu), QLatin1String(c.item) }));
        EXPECT_EQ(form->State.Move(), c.move ? 1 : 0);
        EXPECT_EQ(form->rzrbMove->isChecked(), c.move);
        EXPECT_EQ(form->rzrbCopy->isChecked(), !c.move);
        EXPECT_EQ(int(form->State.Type()), c.type);
    }
    // Move > Normal, then a click: the source goes, as the window says.
    ASSERT_NO_FATAL_FAILURE(choose(QPoint(70, 70), { QStringLiteral("Move1"), QStringLiteral("Nomal2") }));
    ASSERT_TRUE(form->rzrbMove->isChecked());
    const std::vector<uint8_t> background = pixel(0, 0);
    clickAt(70, 70);
    for (int y = 30; y < 36; ++y)
        for (int x = 20; x < 30; ++x)
            ASSERT_EQ(pixel(x, y), background) << "the source is erased at " << x << "," << y;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The canvas popup's Move > Rotate, the preview after a rest, a letter in
// the angle box, the settings written at close and read at the next open,
// and the shortcut commands.
TEST_P(MoveCopyEndToEndTest, PopupRotatePreviewSettingsAndCommands)
{
    start();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);

    choose(QPoint(70, 70), { QStringLiteral("Move1"), QStringLiteral("Rotate2") });
    EXPECT_EQ(form->State.Type(), mctRotate);
    EXPECT_TRUE(form->rzmtbtRotate->isChecked());
    EXPECT_EQ(form->State.Move(), 1) << "the Move submenu moves";
    EXPECT_TRUE(form->rzrbMove->isChecked()) << "and the window says so";
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFollow);
    // Chosen again, the type starts over: the angle follows the point anew.
    moveTo(25, 10);
    EXPECT_EQ(form->OverlayDrawn, 1);
    EXPECT_EQ(canvas->GetTrackerCount(), 8) << "the turned frame and its arrow";
    choose(QPoint(70, 70), { QStringLiteral("Move1"), QStringLiteral("Rotate2") });
    EXPECT_EQ(form->OverlayDrawn, 0);
    EXPECT_EQ(canvas->GetTrackerCount(), 0);

    // A pointer resting half a second shows the turned image.
    moveTo(5, 33);
    EXPECT_FALSE(view->SubVisible);
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->PreviewShown != 0; }, 3000));
    EXPECT_TRUE(view->SubVisible);
    EXPECT_EQ(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(7, 11)) << "a quarter turn";
    moveTo(25, 10);
    EXPECT_EQ(form->PreviewShown, 0);
    EXPECT_FALSE(view->SubVisible) << "the next move takes the preview away";
    // Without the preview box nothing shows.
    tick(form->rzcbRotatePreview);
    EXPECT_FALSE(form->rzcbRotatePreview->isChecked());
    moveTo(5, 33);
    QTest::qWait(700);
    EXPECT_EQ(form->PreviewShown, 0);
    tick(form->rzcbRotatePreview);

    // A letter in the angle box gives the last angle back; 22.5 typed and
    // run is the last angle, written at close as 22.
    QLineEdit* angle = form->rzcbRotate->lineEdit();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("a"));
    EXPECT_EQ(form->rzcbRotate->currentText(), QStringLiteral("0"));
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("22.5"));
    QTest::keyClick(angle, Qt::Key_Return);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_FLOAT_EQ(form->LastAngle, 22.5f);
    angle->setEnabled(true);
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("x"));
    EXPECT_EQ(form->rzcbRotate->currentText(), QStringLiteral("22.5"));

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    {
        const platform::TIniFile ini(MoveCopyIniFileName());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("MoveCopy"), QStringLiteral("Type"), -1), 0) << "Rotate is kept as 0";
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("MoveCopy"), QStringLiteral("State"), -1), 1);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Rotate"), QStringLiteral("BeforeDeg"), -1), 22);
    }
    form = openTool();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rzmtbtNormal->isChecked());
    EXPECT_TRUE(form->rzrbMove->isChecked());
    EXPECT_FLOAT_EQ(form->LastAngle, 22.0f);

    // The shortcut commands, compared exactly.
    struct Row {
        const char* command;
        int type;
        bool move;
    };
    const Row rows[] = { { "CopyLRMirror", mctLRMirror, false }, { "MoveRotate180", mctTBLRMirror, true },
        { "moveNormal", mctTBLRMirror, true }, { "CopyRotateMirror", mctRotatingMirror, false },
        { "CopyBend", mctBend, false }, { "MoveTBMirror ", mctBend, false }, { "MoveTBMirror", mctTBMirror, true },
        { "CopyRotate", mctRotate, false } };
    for (const Row& r : rows) {
        form->ExecuteCommand(QString::fromLatin1(r.command));
        EXPECT_EQ(form->State.Type(), r.type) << r.command;
        EXPECT_TRUE(form->TypeButton(r.type)->isChecked()) << r.command;
        EXPECT_EQ(form->State.Move(), r.move ? 1 : 0) << r.command;
        EXPECT_EQ(form->rzrbMove->isChecked(), r.move) << r.command;
    }
    // Already chosen: nothing starts over.
    moveTo(25, 10);
    ASSERT_EQ(form->OverlayDrawn, 1);
    form->ExecuteCommand(QStringLiteral("CopyRotate"));
    EXPECT_EQ(form->OverlayDrawn, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The rotating mirror's rest preview lies the area's diagonal away from the
// turned box, against the pointer's direction, and writes nothing.
TEST_P(MoveCopyEndToEndTest, RotatingMirrorPreviewSitsADiagonalFromItsBox)
{
    start();
    const std::vector<uint8_t> original = all();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    key(Qt::Key_6);
    ASSERT_EQ(form->State.Type(), mctRotatingMirror);

    // Left of the area on its middle row: the mirror line lies across, the
    // box is the area turned half way round and the preview shows 11.66
    // pixels left of it.
    moveTo(5, 33);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->PreviewShown != 0; }, 3000));
    EXPECT_TRUE(view->SubVisible);
    EXPECT_EQ(QRect(form->Geometry.BoxLeft, form->Geometry.BoxTop, form->Geometry.OutputWidth(),
                  form->Geometry.OutputHeight()),
        QRect(20, 30, 11, 7));
    EXPECT_EQ(view->SubRect, QRect(8, 30, 11, 7));

    // Above the area: the preview moves up by the diagonal.
    moveTo(25, 5);
    EXPECT_FALSE(view->SubVisible);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->PreviewShown != 0; }, 3000));
    EXPECT_EQ(QPoint(form->Geometry.BoxLeft, form->Geometry.BoxTop), QPoint(20, 30)) << "not turned";
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(20, 18));
    EXPECT_TRUE(all() == original) << "a preview writes nothing";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The bend's outline as the canvas's trackers get it, the preview after a
// rest, and a bent copy laid down.
TEST_P(MoveCopyEndToEndTest, BendOutlinePreviewAndPlacement)
{
    start();
    const std::vector<uint8_t> original = all();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzmtbtBend, Qt::LeftButton);
    ASSERT_EQ(form->State.Type(), mctBend);
    EXPECT_TRUE(form->BendPanel->isVisible());

    // The same figures the table gives, on the real canvas.
    const TMcRect area { 20, 30, 30, 36 };
    struct Row {
        bool fan;
        QPoint point;
    };
    const Row rows[] = { { true, { 25, 34 } }, { true, { 23, 33 } }, { false, { 25, 32 } }, { false, { 26, 33 } } };
    for (const Row& r : rows) {
        QTest::mouseClick(r.fan ? form->rzmtbtBendFan : form->rzmtbtBendTube, Qt::LeftButton);
        moveTo(r.point.x(), r.point.y());
        TBendFigure figure = BendFigureAt(area, r.point.x(), r.point.y(), r.fan);
        const TBendOutline expected = BendOutlineOf(figure, r.fan);
        ASSERT_FALSE(expected.Edges);
        EXPECT_EQ(canvas->ArcCentre, QPoint(expected.CentreX, expected.CentreY)) << r.point.x() << "," << r.point.y();
        EXPECT_DOUBLE_EQ(canvas->ArcRadius, expected.Length1);
        EXPECT_DOUBLE_EQ(canvas->ArcRadius2, expected.Length2);
        EXPECT_DOUBLE_EQ(canvas->ArcStart, expected.Start);
        EXPECT_DOUBLE_EQ(canvas->ArcEnd, expected.End);
        EXPECT_EQ(canvas->ArcFan, r.fan);
        EXPECT_EQ(form->OverlayDrawn, 1);
    }
    // At the centre the outline is the area's four edges.
    moveTo(25, 33);
    EXPECT_EQ(canvas->GetTrackerCount(), 4);

    // Tube, half a circle: the rest preview never bends by pi.
    moveTo(25, 38);
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->PreviewShown != 0; }, 3000));
    EXPECT_TRUE(view->SubVisible);
    EXPECT_NEAR(double(form->BendFigure.Theta), 19 * 3.14159265358979 / 20, 1e-9);
    EXPECT_EQ(canvas->GetTrackerCount(), 0) << "the outline gave way to the preview";
    EXPECT_TRUE(all() == original) << "a preview writes nothing";

    // The click bends, the next one writes a copy of the bent image.
    clickAt(25, 38);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_EQ(form->State.Stage(), 3);
    clickAt(70, 60);
    EXPECT_FALSE(all() == original);
    for (int y = 30; y < 36; ++y)
        EXPECT_EQ(pixel(25, y), originalPixel(original, 25, y)) << "a copy keeps its source";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Expansion: a band dragged from the area's corner stretches the floating
// image, which then floats at its size; with Rotate the stretched image is
// stamped, the work area is the stamp, and the turn's place takes the stamp
// off again.
TEST_P(MoveCopyEndToEndTest, ExpansionBandStretchAndStamp)
{
    start();
    const std::vector<uint8_t> original = all();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);

    // Ctrl + Shift on the canvas toggles the box as a click does.
    key(Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_TRUE(form->rzcbExp->isChecked());
    EXPECT_EQ(form->State.Expansion(), 1);
    key(Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_FALSE(form->rzcbExp->isChecked());
    EXPECT_EQ(form->State.Expansion(), 0);
    EXPECT_EQ(form->State.Phase(), 0);
    tick(form->rzcbExp);
    ASSERT_TRUE(form->rzcbExp->isChecked());
    EXPECT_EQ(form->State.Expansion(), 1);
    EXPECT_TRUE(form->State.Phase() & MoveCopyState::PhaseExpansion);
    EXPECT_FALSE(form->btnRotateRun->isEnabled());
    moveTo(39, 47);
    EXPECT_EQ(form->BandRect, (TMcRect { 20, 30, 39, 47 }));
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(20, 30));
    EXPECT_TRUE(view->SubVisible);
    drag(QPoint(29, 35), QPoint(39, 47));
    EXPECT_EQ(form->State.Expansion(), 0);
    EXPECT_EQ(form->State.Stage(), 2);
    EXPECT_EQ(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(19, 17));
    EXPECT_TRUE(all() == original) << "a committed band writes nothing yet";
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    // The stretched image floats by its centre and is copied at the click.
    clickAt(60, 50);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 19; ++x)
            ASSERT_EQ(pixel(50 + x, 41 + y), originalPixel(original, 20 + x * 10 / 19, 30 + y * 6 / 17))
                << x << "," << y;
    const std::vector<uint8_t> copied = all();

    // A band left of the area: the image's left edge lands at the point.
    tick(form->rzcbExp);
    tick(form->rzcbExp);
    ASSERT_TRUE(form->State.Phase() & MoveCopyState::PhaseExpansion);
    drag(QPoint(20, 33), QPoint(12, 36));
    EXPECT_EQ(form->ExpandedRect, (TMcRect { 12, 30, 30, 36 }));
    EXPECT_EQ(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(18, 6));

    // Rotate with Expansion: the stamp.
    tick(form->rzcbExp);
    key(Qt::Key_5);
    ASSERT_EQ(form->State.Type(), mctRotate);
    tick(form->rzcbExp);
    ASSERT_EQ(form->State.Phase(), MoveCopyState::PhaseFollow | MoveCopyState::PhaseExpansion);
    drag(QPoint(29, 35), QPoint(39, 36));
    EXPECT_TRUE(form->Stamped);
    EXPECT_EQ(bounds(), QRect(20, 30, 19, 6)) << "the work area is the stretched rectangle";
    for (int x = 0; x < 19; ++x)
        EXPECT_EQ(pixel(20 + x, 32), originalPixel(original, 20 + x * 10 / 19, 32)) << x;
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFollow);
    EXPECT_TRUE(form->btnRotateRun->isEnabled());
    // The click fixes the turn of the stamped image; the stamp comes off.
    moveTo(5, 33);
    clickAt(5, 33);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_FALSE(form->Stamped);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6)) << "the former work area is back";
    EXPECT_TRUE(all() == copied) << "and the pixels under the stamp";
    EXPECT_EQ(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(7, 20)) << "the stretched image turned";

    // A turn run from the angle box takes the stamp off at once, as the
    // fixing click does; the turned image waits to be placed.
    clickAt(80, 20);
    const std::vector<uint8_t> placed = all();
    key(Qt::Key_1);
    key(Qt::Key_5);
    drag(QPoint(29, 35), QPoint(35, 40));
    ASSERT_TRUE(form->Stamped);
    ASSERT_TRUE(form->btnRotateRun->isEnabled());
    QLineEdit* angle = form->rzcbRotate->lineEdit();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("90"));
    QTest::mouseClick(form->btnRotateRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_FALSE(form->Stamped);
    EXPECT_TRUE(all() == placed) << "the pixels under the stamp are back";
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    EXPECT_EQ(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(11, 16)) << "the stretched image turned";

    // A stamp is also taken off by closing the tool.
    key(Qt::Key_1);
    key(Qt::Key_5);
    drag(QPoint(29, 35), QPoint(35, 40));
    ASSERT_TRUE(form->Stamped);
    EXPECT_FALSE(all() == placed);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(all() == placed);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A stamp whose selection cannot be read back for the turn (here the area
// holds background alone, so in the display mode Normal the stamped piece
// selects nothing) is taken off again at once with the message: the design
// and the work area are as they were, and the next click still reaches the
// tool.
TEST_P(MoveCopyEndToEndTest, AnExpansionStampThatCannotBeReadIsTakenOffWithTheMessage)
{
    start();
    const std::vector<uint8_t> original = all();
    ASSERT_NE(FullViewForm, nullptr);
    QTest::mouseClick(FullViewForm->sbSNormal, Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(60, 50), QPoint(69, 55));
    ASSERT_EQ(bounds(), QRect(60, 50, 10, 6));
    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);
    key(Qt::Key_5);
    ASSERT_EQ(form->State.Type(), mctRotate);
    tick(form->rzcbExp);
    ASSERT_TRUE(form->State.Phase() & MoveCopyState::PhaseExpansion);
    drag(QPoint(69, 55), QPoint(79, 58));
    EXPECT_FALSE(Messages.isEmpty()) << "the failed read is shown";
    EXPECT_FALSE(form->Stamped);
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(60, 50, 10, 6)) << "the work area is back";
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
}

// A save while the Expansion stamp shows writes the design as it was: the
// stamp is taken off first, as a type click would, and the work area saved
// is the user's, not the stamp's.
TEST_P(MoveCopyEndToEndTest, ASaveWhileTheExpansionStampShowsWritesTheDesignWithoutIt)
{
    start();
    const std::vector<uint8_t> original = all();
    const int width = view->CurrentBitmap->Width;
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    key(Qt::Key_5);
    tick(form->rzcbExp);
    drag(QPoint(29, 35), QPoint(45, 40));
    ASSERT_TRUE(form->Stamped);
    ASSERT_FALSE(all() == original);

    const QString path = home + (bytes == 1 ? QStringLiteral("/saved.vaz") : QStringLiteral("/saved.tfc"));
    MainForm->ExecModal = [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, files, [files, path] {
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
    QApplication::processEvents();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(form->Stamped);
    EXPECT_TRUE(all() == original) << "the stamp is off the design";
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy) << "the tool stays open";

    // The file holds the work area as it was, not the stamp.
    MainForm->OpenFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), bytes == 1 ? 1 : 2, uint16_t(GetParam()));
    QApplication::processEvents();
    ASSERT_NE(MainImageForm, canvas);
    TUnionBitmap& reopened = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(QSize(reopened.Width, reopened.Height), QSize(10, 6));
    const std::vector<uint8_t> saved = imagePixels(reopened);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            for (int b = 0; b < bytes; ++b)
                ASSERT_EQ(saved[(size_t(y) * 10 + size_t(x)) * size_t(bytes) + size_t(b)],
                    original[(size_t(30 + y) * size_t(width) + size_t(20 + x)) * size_t(bytes) + size_t(b)])
                    << x << "," << y;
}

// A piece laid down where it changes nothing (Enter puts it on the work
// area's own place, a click on its source does the same) records no step and
// leaves the mark; a placement that changes the design is one step, taken
// back and given again by one Edit > Undo and one Edit > Redo each.
TEST_P(MoveCopyEndToEndTest, APlacementThatChangesNothingRecordsNoStep)
{
    start();
    const std::vector<uint8_t> original = all();
    for (const bool move : { false, true }) {
        SCOPED_TRACE(move ? "move" : "copy");
        TMoveCopyForm* form = move ? openTool() : selectBlockAndOpen();
        ASSERT_NE(form, nullptr);
        key(move ? Qt::Key_F2 : Qt::Key_F1);
        ASSERT_EQ(form->State.Move(), move ? 1 : 0);
        const int steps = canvas->Undo->UndoCount();
        key(Qt::Key_Enter, Qt::KeypadModifier);
        clickAt(25, 33);  // the centre anchor: the piece on its source
        ASSERT_TRUE(all() == original);
        EXPECT_EQ(canvas->Undo->UndoCount(), steps) << "no step for a placement that changed nothing";
        EXPECT_FALSE(canvas->Modified);
        EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));

        clickAt(65, 53);
        const std::vector<uint8_t> placed = all();
        ASSERT_FALSE(placed == original);
        EXPECT_EQ(canvas->Undo->UndoCount(), steps + 1);
        EXPECT_TRUE(canvas->Modified);
        if (!move) {
            // Enter lays the copy on the source again: nothing changes.
            key(Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_TRUE(all() == placed);
            EXPECT_EQ(canvas->Undo->UndoCount(), steps + 1);
        }

        ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->EUndoItem));
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
        EXPECT_TRUE(all() == original) << "one Undo takes the placement back";
        EXPECT_FALSE(canvas->Modified);
        ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->ERedoItem));
        EXPECT_TRUE(all() == placed) << "one Redo gives it again";
        EXPECT_TRUE(canvas->Modified);
        ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->EUndoItem));
        ASSERT_TRUE(all() == original);
        EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The overview's display mode edits the floating mask: Normal leaves the
// background out, Off takes it in, Gauze and Overlap leave the mask alone.
TEST_P(MoveCopyEndToEndTest, DisplayModeEditsTheFloatingMask)
{
    start();
    ASSERT_NE(FullViewForm, nullptr);
    QTest::mouseClick(FullViewForm->sbSNormal, Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(15, 25), QPoint(34, 40));
    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(20, 16));
    const std::vector<uint8_t> built = form->FloatImage.Pixels;
    auto maskAt = [form](int x, int y) { return form->FloatImage.Mask[size_t(y) * 20 + size_t(x)]; };
    EXPECT_EQ(maskAt(0, 0), 255) << "background stays behind in Normal";
    EXPECT_EQ(maskAt(6, 6), 0);
    struct Step {
        QToolButton* button;
        uint8_t background;
    };
    const Step steps[] = { { FullViewForm->sbSOff, 0 }, { FullViewForm->sbSGauze, 0 }, { FullViewForm->sbSNormal, 255 },
        { FullViewForm->sbSOverlap, 255 }, { FullViewForm->sbSOff, 0 } };
    for (const Step& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(maskAt(0, 0), step.background) << step.button->objectName().toStdString();
        EXPECT_EQ(maskAt(6, 6), 0) << step.button->objectName().toStdString();
        EXPECT_TRUE(form->FloatImage.Pixels == built) << "the mask is edited, the image not rebuilt";
    }
    QTest::mouseClick(FullViewForm->sbSNormal, Qt::LeftButton);
}

// A floating bitmap that cannot be made: the message, the tool closed, the
// design untouched; a move that fails keeps area and type.
TEST_P(MoveCopyEndToEndTest, FailuresLeaveDesignAreaAndType)
{
    start();
    const std::vector<uint8_t> original = all();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    key(Qt::Key_F2);
    key(Qt::Key_3);
    ASSERT_EQ(form->State.Type(), mctTBMirror);
    form->CommitFault = [] { return true; };
    clickAt(60, 60);
    EXPECT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    EXPECT_EQ(QRect(form->SelLeft, form->SelTop, form->SelWidth, form->SelHeight), QRect(20, 30, 10, 6));
    EXPECT_EQ(form->State.Type(), mctTBMirror);
    EXPECT_TRUE(form->rzmtbtTBMirror->isChecked());
    form->CommitFault = nullptr;

    Messages.clear();
    form->BuildFault = [] { return true; };
    key(Qt::Key_2);
    QApplication::processEvents();
    EXPECT_FALSE(Messages.isEmpty()) << "the failure is shown";
    EXPECT_TRUE(QTest::qWaitFor([] { return MainMenuForm->ActiveToolId == tiNone; }, 2000)) << "the tool closed";
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
}

// The angle box as the keyboard reaches it: a double click selects its text
// and leaves the focus where a click leaves it (the box itself, its line
// edit's focus proxy), the keys typed go there, and Enter from the main keys
// or the keypad fixes the typed angle, so the pointer moving over the canvas
// and the click there place the piece at that angle.
TEST_P(MoveCopyEndToEndTest, EnterInTheAngleBoxFixesTheTypedAngle)
{
    start();
    const std::vector<uint8_t> original = all();
    const struct {
        const char* type;
        QToolButton* TMoveCopyForm::*button;
        Qt::Key enter;
        Qt::KeyboardModifiers modifiers;
        QSize floating, placed;
    } cases[] = {
        { "rotate", &TMoveCopyForm::rzmtbtRotate, Qt::Key_Return, Qt::NoModifier, QSize(7, 11), QSize(6, 10) },
        { "rotate", &TMoveCopyForm::rzmtbtRotate, Qt::Key_Enter, Qt::KeypadModifier, QSize(7, 11), QSize(6, 10) },
        // Mirrored across the axis at 90 degrees: the piece keeps its shape.
        { "rotating mirror", &TMoveCopyForm::rzmtbtRotatingMirror, Qt::Key_Enter, Qt::KeypadModifier, QSize(11, 7),
            QSize(10, 6) },
    };
    for (const auto& c : cases) {
        TMoveCopyForm* form = selectBlockAndOpen();
        ASSERT_NE(form, nullptr) << c.type;
        QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
        QTest::mouseClick(form->*c.button, Qt::LeftButton);
        QLineEdit* angle = form->rzcbRotate->lineEdit();
        QTest::mouseDClick(angle, Qt::LeftButton, Qt::NoModifier, angle->rect().center());
        QWidget* focus = angle;
        while (focus->focusProxy())
            focus = focus->focusProxy();
        QTest::keyClicks(focus, QStringLiteral("90"));
        // The box completes "9" from its list: "90.0".
        ASSERT_EQ(form->rzcbRotate->currentText().toDouble(), 90.0) << c.type;
        QTest::keyClick(focus, c.enter, c.modifiers);
        EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed) << c.type << ": Enter fixed the angle";
        EXPECT_FALSE(form->btnRotateRun->isEnabled()) << c.type;
        const QSize turned(form->FloatImage.Width, form->FloatImage.Height);
        EXPECT_EQ(turned, c.floating) << c.type;
        moveTo(120, 40);
        clickAt(80, 60);
        EXPECT_EQ(QSize(form->FloatImage.Width, form->FloatImage.Height), turned)
            << c.type << ": the pointer did not turn the piece again";
        EXPECT_EQ(bounds().size(), c.placed) << c.type << ": placed at 90 degrees";
        undoByKey();
        EXPECT_TRUE(all() == original) << c.type;
        ASSERT_EQ(bounds(), QRect(20, 30, 10, 6));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Every build of the floating image shows its progress on the status bar
// while it runs and leaves the bar clear: the mirror chosen by key, the
// turns typed, the bends clicked.
TEST_P(MoveCopyEndToEndTest, BuildsShowTheirProgress)
{
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(10, 10), QPoint(209, 169));
    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);
    auto typeAngle = [form](const char* degrees) {
        QLineEdit* angle = form->rzcbRotate->lineEdit();
        angle->selectAll();
        QTest::keyClicks(angle, QLatin1String(degrees));
        QTest::keyClick(angle, Qt::Key_Return);
    };
    const struct {
        const char* build;
        std::function<void()> prepare, run;
    } builds[] = {
        { "top-bottom mirror", [] {}, [this] { key(Qt::Key_3); } },
        { "rotate", [form] { QTest::mouseClick(form->rzmtbtRotate, Qt::LeftButton); }, [&] { typeAngle("30"); } },
        { "rotating mirror", [form] { QTest::mouseClick(form->rzmtbtRotatingMirror, Qt::LeftButton); },
            [&] { typeAngle("30"); } },
        { "fan", [&] {
             QTest::mouseClick(form->rzmtbtBend, Qt::LeftButton);
             QTest::mouseClick(form->rzmtbtBendFan, Qt::LeftButton);
             moveTo(110, 250);
         },
            [&] { clickAt(110, 250); } },
        { "tube", [&] {
             QTest::mouseClick(form->rzmtbtNormal, Qt::LeftButton);
             QTest::mouseClick(form->rzmtbtBend, Qt::LeftButton);
             QTest::mouseClick(form->rzmtbtBendTube, Qt::LeftButton);
             moveTo(110, 250);
         },
            [&] { clickAt(110, 250); } },
    };
    for (const auto& b : builds) {
        b.prepare();
        lumora::test::ProgressWatch watch(frame->StatusBar);
        b.run();
        EXPECT_GT(watch.PaintsWithBlocks, 0) << b.build << ": the progress was shown";
        EXPECT_GE(watch.MovesWithin(watch.MostBlocks * 3 / 4), 3) << b.build << ": the bar moved on during the build";
        EXPECT_FALSE(watch.BlocksShown()) << b.build << ": and cleared";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The mirror view shows the working half as it is, so a turn placed there
// reads and writes the pixels the view shows: a rotation placed in the
// mirror view lays the same pixels as outside it, in the modes with either
// axis.
TEST_P(MoveCopyEndToEndTest, ARotationInTheMirrorViewPlacesWhatItPlacesOutside)
{
    startCanvas(QRect(20, 30, 10, 6), [this](int32_t x, int32_t y, uint8_t* p) {
        for (int i = 0; i < bytes; ++i)
            p[i] = uint8_t(2 + (y - 30) * 10 + (x - 20) + 60 * i);
    });
    const std::vector<uint8_t> original = all();
    // Copy, Rotate, the angle typed, placed by a click; points are design
    // points, shown at `shift` in the view.
    auto rotateAndPlace = [&](QPoint shift, const char* degrees) {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        drag(QPoint(20, 30) + shift, QPoint(29, 35) + shift);
        TMoveCopyForm* form = openTool();
        EXPECT_NE(form, nullptr);
        if (!form)
            return std::vector<uint8_t>();
        QTest::mouseClick(form->rzrbCopy, Qt::LeftButton);
        QTest::mouseClick(form->rzmtbtRotate, Qt::LeftButton);
        QLineEdit* angle = form->rzcbRotate->lineEdit();
        angle->selectAll();
        QTest::keyClicks(angle, QLatin1String(degrees));
        QTest::keyClick(angle, Qt::Key_Return);
        EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
        clickAt(60 + shift.x(), 50 + shift.y());
        const std::vector<uint8_t> placed = all();
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
        return placed;
    };
    auto reflection = [] {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbReflection), Qt::LeftButton);
        QApplication::processEvents();
        TToolForm* tool = ToolFormOf(tiReflection);
        return tool ? qobject_cast<TReflectionForm*>(tool->Form()) : nullptr;
    };
    for (const char* degrees : { "30", "90" }) {
        const std::vector<uint8_t> plain = rotateAndPlace(QPoint(), degrees);
        ASSERT_FALSE(plain == original);
        undoByKey();
        ASSERT_TRUE(all() == original);
        // Without a work area the mirror spans the design.
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_NE(WindowForm, nullptr);
        QTest::mouseClick(WindowForm->rzmtbtOff, Qt::LeftButton);
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_EQ(bounds(), QRect());
        for (QRadioButton* TReflectionForm::*mode : { &TReflectionForm::rzrbVerL, &TReflectionForm::rzrbHorT }) {
            TReflectionForm* dialog = reflection();
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->*mode, Qt::LeftButton, Qt::NoModifier, QPoint(7, (dialog->*mode)->height() / 2));
            QTest::mouseClick(dialog->rzRun, Qt::LeftButton);
            QApplication::processEvents();
            const TMirrorView mirror = MirrorViewOf(canvas);
            ASSERT_TRUE(mirror.On());
            const std::vector<uint8_t> mirrored = rotateAndPlace(mirror.Offset(), degrees);
            EXPECT_TRUE(mirrored == plain) << degrees << " degrees, axis " << mirror.Axis << ", side " << mirror.Side;
            dialog = reflection();
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->rzCancel, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_FALSE(MirrorViewOf(canvas).On());
            ASSERT_TRUE(all() == original);
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A mirror over the work area leaves a working half of five columns; a
// selection dragged beside it in the view is turned without reading or
// writing past the pieces (a sanitizer build sees any stray write).
TEST_P(MoveCopyEndToEndTest, ATurnBesideASmallWorkingHalfStaysInItsBuffers)
{
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(29, 35));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbReflection), Qt::LeftButton);
    QApplication::processEvents();
    TToolForm* tool = ToolFormOf(tiReflection);
    auto* dialog = tool ? qobject_cast<TReflectionForm*>(tool->Form()) : nullptr;
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->rzrbVerL, Qt::LeftButton, Qt::NoModifier, QPoint(7, dialog->rzrbVerL->height() / 2));
    QTest::mouseClick(dialog->rzRun, Qt::LeftButton);
    QApplication::processEvents();
    const TMirrorView mirror = MirrorViewOf(canvas);
    ASSERT_TRUE(mirror.On());
    ASSERT_EQ(mirror.Work, QRect(20, 30, 5, 6));
    const std::vector<uint8_t> before = all();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(0, 0), QPoint(9, 5));
    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzmtbtRotate, Qt::LeftButton);
    QLineEdit* angle = form->rzcbRotate->lineEdit();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("30"));
    QTest::keyClick(angle, Qt::Key_Return);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(all() == before);
}

// Where the view shows cross lines: the columns along view row `row` and the
// rows along view column `column` whose colour is not the one most of that
// line has (the design's background there).
std::pair<std::vector<int>, std::vector<int>> crossLinesShown(VQLayerImage* view, int row, int column)
{
    QApplication::processEvents();
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = std::min(shown.width(), view->CurrentBitmap->Width);
    const int h = std::min(shown.height(), view->CurrentBitmap->Height);
    auto odd = [](const std::vector<QRgb>& line) {
        std::map<QRgb, int> counts;
        for (QRgb c : line)
            ++counts[c];
        QRgb most = 0;
        int best = -1;
        for (const auto& [c, n] : counts)
            if (n > best) {
                best = n;
                most = c;
            }
        std::vector<int> at;
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] != most)
                at.push_back(int(i));
        return at;
    };
    std::vector<QRgb> across, down;
    for (int x = 0; x < w; ++x)
        across.push_back(shown.pixel(x, row));
    for (int y = 0; y < h; ++y)
        down.push_back(shown.pixel(column, y));
    return { odd(across), odd(down) };
}

// With the view's cross line on, one cross follows the point: the one
// before is taken away by every later mouse move, placement and keypad
// nudge, and turning the line off takes it away.
TEST_P(MoveCopyEndToEndTest, CrossLineFollowsThePointWithoutStaleLines)
{
    start();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(canvas->sbCrossLine, Qt::LeftButton);
    ASSERT_TRUE(view->CrossLine);
    using Lines = std::pair<std::vector<int>, std::vector<int>>;
    // Row 20 and column 10 lie off the block, the floating image and the
    // copies below: only the cross's lines run across them.
    auto shown = [this] { return crossLinesShown(view, 20, 10); };
    auto crossAt = [](int x, int y) { return Lines { { x }, { y } }; };

    moveTo(60, 50);
    moveTo(70, 55);
    moveTo(65, 45);
    EXPECT_EQ(shown(), crossAt(65, 45));

    // A click places a copy; the moves after it draw the cross anew.
    clickAt(80, 50);
    moveTo(90, 55);
    EXPECT_EQ(shown(), crossAt(90, 55));
    moveTo(50, 40);
    EXPECT_EQ(shown(), crossAt(50, 40));

    // Keypad nudges from the area's centre (25, 33).
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_6, Qt::KeypadModifier);
    EXPECT_EQ(shown(), crossAt(28, 33));
    key(Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(shown(), crossAt(28, 34));

    // Another type, then moves.
    key(Qt::Key_2);
    ASSERT_EQ(form->State.Type(), mctLRMirror);
    moveTo(75, 48);
    moveTo(72, 44);
    EXPECT_EQ(shown(), crossAt(72, 44));

    // Off: no line; on again: one at the next point.
    QTest::mouseClick(canvas->sbCrossLine, Qt::LeftButton);
    ASSERT_FALSE(view->CrossLine);
    EXPECT_EQ(shown(), Lines());
    moveTo(60, 50);
    EXPECT_EQ(shown(), Lines());
    QTest::mouseClick(canvas->sbCrossLine, Qt::LeftButton);
    moveTo(62, 52);
    moveTo(64, 47);
    EXPECT_EQ(shown(), crossAt(64, 47));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A long bar of one colour on the background, selected with the mouse and
// the move/copy tool opened on it.
// An ellipse chosen in the selection tool's popup and dragged, then moved by
// the move/copy tool: the source loses exactly the pixels the work area
// selects (its own pixel test, SelectsAt), those land at the click, the
// corners of the ellipse's box stay as they were, and the work area is the
// same shape at its new place. Ctrl+Z brings all back.
TEST_P(MoveCopyEndToEndTest, AnEllipseIsErasedAndMovedWhereTheWorkAreaSelects)
{
    const QRect block(16, 20, 21, 13);
    // No pixel of the block is background.
    startCanvas(block, [this](int32_t x, int32_t y, uint8_t* p) {
        if (bytes == 1) {
            *p = uint8_t(2 + (x * 7 + y * 3) % 250);
        } else {
            p[0] = uint8_t(x * 9);
            p[1] = uint8_t(y * 11);
            p[2] = 5;
        }
    });
    const std::vector<uint8_t> original = all();
    const std::vector<uint8_t> background = pixel(0, 0);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    choose(QPoint(5, 5), { QStringLiteral("ShapePopup"), QStringLiteral("Ellipse1") });
    drag(block.topLeft(), block.bottomRight());
    // The work area's pixel test over a box of the design.
    auto selection = [this](const QRect& box) {
        const VQWorkArea& area = *canvas->WorkArea;
        std::vector<bool> in;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const int my = y - area.Bounds.top();
                const uint8_t* row = area.Mask && my >= 0 && my < area.Mask->Height ? area.Mask->KitHandle.row(my) : nullptr;
                in.push_back(area.SelectsAt(row, x - area.Bounds.left()));
            }
        return in;
    };
    const QRect from = bounds();
    ASSERT_FALSE(from.isEmpty());
    const std::vector<bool> selected = selection(from);
    ASSERT_FALSE(selected.front()) << "the box's corner lies outside the ellipse";
    ASSERT_TRUE(selected[selected.size() / 2]) << "its centre inside";

    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_1);
    EXPECT_EQ(form->State.Type(), mctNormal);
    clickAt(70, 60);
    const QRect to = bounds();
    ASSERT_EQ(to.size(), from.size());
    ASSERT_FALSE(to.intersects(from));
    EXPECT_EQ(selection(to), selected) << "the work area keeps its shape";
    size_t i = 0;
    for (int dy = 0; dy < from.height(); ++dy)
        for (int dx = 0; dx < from.width(); ++dx, ++i) {
            const int x = from.left() + dx, y = from.top() + dy;
            const std::vector<uint8_t> was = originalPixel(original, x, y);
            ASSERT_EQ(pixel(x, y), selected[i] ? background : was) << "source " << x << "," << y;
            ASSERT_EQ(pixel(to.left() + dx, to.top() + dy), selected[i] ? was : background)
                << "target " << to.left() + dx << "," << to.top() + dy;
        }
    undoByKey();
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), from);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A design whose background colour is black: an ellipse moved with the
// overview's display mode switched to Off while it floats lays down the
// ellipse alone; the corners of its box, outside the work area, keep what
// lay under them. The floating piece holds its outside pixels erased (the
// background inverted), so showing the background does not take them in.
TEST_P(MoveCopyEndToEndTest, AnEllipseMovedInDisplayModeOffOverABlackBackgroundLeavesItsCornersAlone)
{
    // Nothing of the design is background (or black): the copy lands on
    // drawn pixels.
    startCanvas(QRect(0, 0, 120, 90), [this](int32_t x, int32_t y, uint8_t* p) {
        if (bytes == 1) {
            *p = uint8_t(2 + (x * 7 + y * 3) % 250);
        } else {
            p[0] = uint8_t(20 + x);
            p[1] = uint8_t(20 + y);
            p[2] = 90;
        }
    });
    canvas->Palette->SetRGB(1, 0, 0, 0);
    ASSERT_EQ(canvas->BackgroundColorFor(24), 0u);
    const std::vector<uint8_t> original = all();
    ASSERT_NE(FullViewForm, nullptr);
    QTest::mouseClick(FullViewForm->sbSNormal, Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    choose(QPoint(5, 5), { QStringLiteral("ShapePopup"), QStringLiteral("Ellipse1") });
    drag(QPoint(16, 20), QPoint(36, 32));
    const QRect from = bounds();
    ASSERT_FALSE(from.isEmpty());
    const std::vector<uint8_t> selected = canvas->WorkArea->SelectedBytes(from.width(), from.height());
    ASSERT_FALSE(selected.front()) << "the box's corner lies outside the ellipse";

    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_1);
    ASSERT_EQ(form->State.Type(), mctNormal);
    QTest::mouseClick(FullViewForm->sbSOff, Qt::LeftButton);
    clickAt(70, 60);
    // The work area follows the moved piece.
    ASSERT_EQ(bounds().size(), from.size());
    const QPoint to = bounds().topLeft();
    ASSERT_FALSE(bounds().intersects(from));
    size_t i = 0;
    for (int dy = 0; dy < from.height(); ++dy)
        for (int dx = 0; dx < from.width(); ++dx, ++i) {
            const int x = to.x() + dx, y = to.y() + dy;
            ASSERT_EQ(pixel(x, y),
                originalPixel(original, selected[i] ? from.left() + dx : x, selected[i] ? from.top() + dy : y))
                << (selected[i] ? "inside " : "outside ") << x << "," << y;
        }
    QTest::mouseClick(FullViewForm->sbSNormal, Qt::LeftButton);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

class MoveCopyBarEndToEndTest : public MoveCopyEndToEndTest {
protected:
    static constexpr int BarLeft = 40, BarTop = 60, BarWidth = 48, BarHeight = 8;
    TMoveCopyForm* startBar()
    {
        startCanvas(QRect(BarLeft, BarTop, BarWidth, BarHeight), [this](int32_t, int32_t, uint8_t* p) {
            if (bytes == 1) {
                *p = 20;
            } else {
                p[0] = 200;
                p[1] = 30;
                p[2] = 90;
            }
        });
        bar = pixel(BarLeft, BarTop);
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        drag(QPoint(BarLeft, BarTop), QPoint(BarLeft + BarWidth - 1, BarTop + BarHeight - 1));
        EXPECT_EQ(bounds(), QRect(BarLeft, BarTop, BarWidth, BarHeight));
        return openTool();
    }
    // The bar's pixels inside a rectangle of the design.
    int barPixelsIn(const QRect& r) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += pixel(x, y) == bar;
        return n;
    }
    std::vector<uint8_t> bar;
};

// Move, Rotate, a rest preview, 45 typed and Run clicked: the whole bar
// turns as the rotation's own transform maps it, and the click lays all of
// it down.
TEST_P(MoveCopyBarEndToEndTest, RotateRunTurnsTheWholeBar)
{
    TMoveCopyForm* form = startBar();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    QTest::mouseClick(form->rzmtbtRotate, Qt::LeftButton);
    ASSERT_EQ(form->State.Type(), mctRotate);
    // The pointer rests left of the bar first: the rest preview shows it
    // turned a quarter.
    moveTo(5, BarTop + BarHeight / 2);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->PreviewShown != 0; }, 3000));
    QLineEdit* angle = form->rzcbRotate->lineEdit();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("45"));
    QTest::mouseClick(form->btnRotateRun, Qt::LeftButton);
    ASSERT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_TRUE(form->rzcbExp->hasFocus()) << "Run takes the focus out of the angle box";
    clickAt(200, 150);

    // Every design pixel near the click, mapped back through the turn onto
    // the bar: well inside it shows the bar, well outside the background.
    const QRect around(150, 100, 100, 100);
    const long double cx = BarLeft + BarWidth / 2, cy = BarTop + BarHeight / 2;
    VQRotation turn;
    turn.Translate(-cx, -cy);
    turn.Rotate(form->Angle);
    const std::vector<uint8_t> background = pixel(0, 0);
    int wrong = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) {
            long double u = 0, v = 0;
            turn.TransformPoint(u, v, x - form->FloatLeft + form->Geometry.BoxLeft + 0.5L,
                y - form->FloatTop + form->Geometry.BoxTop + 0.5L);
            u += cx - BarLeft;
            v += cy - BarTop;
            const bool inside = u > 1.5L && u < BarWidth - 1.5L && v > 1.5L && v < BarHeight - 1.5L;
            const bool outside = u < -1.5L || u > BarWidth + 1.5L || v < -1.5L || v > BarHeight + 1.5L;
            if ((inside && pixel(x, y) != bar) || (outside && pixel(x, y) != background))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    const int area = BarWidth * BarHeight;
    EXPECT_NEAR(barPixelsIn(around), area, area / 8) << "the whole bar, turned";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The same drag across the bar and the same click bend it as a fan and as
// a tube: each placed copy holds the bar. The tube shifts whole columns, so
// every column of the copy keeps the bar's height of pixels, the ends by
// about nothing and the middle by the whole bulge.
TEST_P(MoveCopyBarEndToEndTest, FanAndTubeBendPlacedByTheSameDragAndClick)
{
    TMoveCopyForm* form = startBar();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzmtbtBend, Qt::LeftButton);
    ASSERT_EQ(form->State.Type(), mctBend);
    const QPoint centre(BarLeft + BarWidth / 2, BarTop + BarHeight / 2);
    struct Row {
        QToolButton* kind;
        QPoint to;
        QPoint place;
    };
    const Row rows[] = { { form->rzmtbtBendFan, { centre.x(), centre.y() + 12 }, { 120, 150 } },
        { form->rzmtbtBendTube, { centre.x(), centre.y() + 12 }, { 120, 250 } },
        { form->rzmtbtBendTube, { centre.x(), centre.y() - 12 }, { 240, 250 } },
        { form->rzmtbtBendFan, { centre.x() + 30, centre.y() }, { 360, 150 } },
        { form->rzmtbtBendTube, { centre.x() + 30, centre.y() }, { 360, 250 } },
        { form->rzmtbtBendTube, { centre.x() - 30, centre.y() }, { 480, 250 } },
        { form->rzmtbtBendFan, { centre.x(), centre.y() + 60 }, { 120, 450 } },
        { form->rzmtbtBendTube, { centre.x(), centre.y() + 60 }, { 300, 450 } },
        { form->rzmtbtBendTube, { centre.x(), centre.y() + 17 }, { 500, 450 } } };
    const int area = BarWidth * BarHeight;
    for (const Row& r : rows) {
        const std::string name = r.kind->objectName().toStdString() + " to " + std::to_string(r.to.x()) + ","
            + std::to_string(r.to.y());
        QTest::mouseClick(r.kind, Qt::LeftButton);
        moveTo(centre.x(), centre.y() + 1);
        drag(centre, r.to);
        ASSERT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed) << name;
        const QSize size(form->FloatImage.Width, form->FloatImage.Height);
        clickAt(r.place.x(), r.place.y());
        const QRect copy(form->FloatLeft, form->FloatTop, size.width(), size.height());
        EXPECT_LE((copy.center() - r.place).manhattanLength(), 2) << name;
        EXPECT_NEAR(barPixelsIn(copy.adjusted(-2, -2, 2, 2)), area, area / 4) << name;
        // The column shifts of a moderate vertical tube (a steep arc moves
        // the end columns by several pixels).
        if (r.kind == form->rzmtbtBendTube && std::abs(r.to.y() - centre.y()) == 12) {
            EXPECT_GT(size.height(), BarHeight) << name << ": the copy grows by the bulge";
            std::vector<int> shift;
            for (int x = copy.left(); x <= copy.right(); ++x) {
                int top = -1, count = 0;
                for (int y = copy.top(); y <= copy.bottom(); ++y)
                    if (pixel(x, y) == bar) {
                        top = top < 0 ? y : top;
                        ++count;
                    }
                EXPECT_NEAR(count, BarHeight, 1) << name << " column " << x - copy.left();
                shift.push_back(top - copy.top());
            }
            const int bulge = size.height() - BarHeight;
            const int middle = shift[shift.size() / 2];
            const int end = r.to.y() > centre.y() ? 0 : bulge;
            EXPECT_NEAR(shift.front(), end, 1) << name;
            EXPECT_NEAR(shift.back(), end, 1) << name;
            EXPECT_NEAR(middle, bulge - end, 1) << name;
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The work-area keys leave the selection alone while the tool holds the
// piece lifted from it: the move that follows moves that piece and nothing
// else of the design.
TEST_P(MoveCopyEndToEndTest, WorkAreaKeysLeaveTheLiftedSelectionAlone)
{
    start();
    const std::vector<uint8_t> original = all();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    ASSERT_EQ(form->State.Move(), 1);
    for (const char* caption : { "Whole", "Invert", "Release" }) {
        workAreaKey(caption);
        EXPECT_EQ(bounds(), QRect(20, 30, 10, 6)) << caption;
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy) << caption;
    }
    // The tool palette's popup offers no Invert Region meanwhile.
    {
        const QPoint at = MainMenuForm->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, MainMenuForm->mapToGlobal(at));
        QCoreApplication::sendEvent(MainMenuForm, &request);
        ASSERT_TRUE(QTest::qWaitFor([] { return MainMenuForm->PopupMenu1->isVisible(); }, 2000));
        QAction* invert = MainMenuForm->PopupMenu1->findChild<QAction*>(QStringLiteral("InvertRegion1"));
        ASSERT_NE(invert, nullptr);
        EXPECT_FALSE(clickItem(MainMenuForm->PopupMenu1, invert) && bounds() != QRect(20, 30, 10, 6));
        closeMenus();
        EXPECT_FALSE(invert->isEnabled());
        EXPECT_EQ(bounds(), QRect(20, 30, 10, 6)) << "the popup's Invert Region";
    }
    // Ctrl and Shift held together are the tool's own Expansion toggle.
    if (form->rzcbExp->isChecked())
        tick(form->rzcbExp);
    ASSERT_EQ(form->State.Expansion(), 0);
    clickAt(65, 53);  // the centre anchor: top-left (60, 50)
    const std::vector<uint8_t> background = originalPixel(original, 0, 0);
    const QRect source(20, 30, 10, 6), target(60, 50, 10, 6);
    const std::vector<uint8_t> now = all();
    for (int y = 0; y < view->CurrentBitmap->Height; ++y)
        for (int x = 0; x < view->CurrentBitmap->Width; ++x) {
            const std::vector<uint8_t> expected = target.contains(x, y) ? originalPixel(original, x - 40, y - 20)
                : source.contains(x, y)                                 ? background
                                                                        : originalPixel(original, x, y);
            ASSERT_EQ(originalPixel(now, x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(bounds(), target) << "the work area moved with the piece";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The seven type buttons show pictures of their own, no letters, each with
// its hint.
TEST_P(MoveCopyEndToEndTest, TypeButtonsShowPicturesOfTheirOwn)
{
    start();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    std::vector<QImage> faces;
    for (QToolButton* type : { form->rzmtbtNormal, form->rzmtbtLRMirror, form->rzmtbtTBMirror, form->rzmtbtTBLRMirror,
             form->rzmtbtRotate, form->rzmtbtRotatingMirror, form->rzmtbtBend }) {
        SCOPED_TRACE(type->objectName().toStdString());
        EXPECT_TRUE(type->text().isEmpty()) << type->text().toStdString();
        EXPECT_FALSE(type->toolTip().trimmed().isEmpty());
        ASSERT_FALSE(type->icon().isNull());
        const QImage face = type->icon().pixmap(16, 16).toImage();
        for (const QImage& other : faces)
            EXPECT_NE(face, other);
        faces.push_back(face);
    }
}

// The rotation band's picture beside Preview, and the Before Degree button:
// a picture with its hint, not the letter "<".
TEST_P(MoveCopyEndToEndTest, TheRotationBandShowsItsPictureAndBeforeDegreeAPicture)
{
    start();
    TMoveCopyForm* form = selectBlockAndOpen();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzmtbtRotate, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(form->imgPreview->isVisible());
    ASSERT_TRUE(form->sbBeforeDeg->isVisible());
    EXPECT_FALSE(form->imgPreview->pixmap().isNull()) << "an empty picture beside Preview";
    EXPECT_FALSE(form->imgPreview->toolTip().trimmed().isEmpty());
    QToolButton* before = form->sbBeforeDeg;
    EXPECT_TRUE(before->text().isEmpty() || before->toolButtonStyle() == Qt::ToolButtonIconOnly)
        << before->text().toStdString();
    EXPECT_EQ(before->toolTip(), QStringLiteral("Before Degree"));
    ASSERT_FALSE(before->icon().isNull());
    EXPECT_NE(before->icon().pixmap(16, 16).toImage(), form->rzmtbtRotate->icon().pixmap(16, 16).toImage());
}

INSTANTIATE_TEST_SUITE_P(Depths, MoveCopyBarEndToEndTest, ::testing::Values(8, 24),
    [](const auto& info) { return std::string(info.param == 8 ? "Palette" : "FullColour"); });

INSTANTIATE_TEST_SUITE_P(Depths, MoveCopyEndToEndTest, ::testing::Values(8, 24),
    [](const auto& info) { return std::string(info.param == 8 ? "Palette" : "FullColour"); });

} // namespace
