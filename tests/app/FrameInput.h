// What a user does to the running frame, as input events: menu titles and
// items clicked, keys pressed on the canvas, the wheel turned over a widget.
#pragma once

#include "imaging/UnionBitmap.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDialog>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <vector>

namespace lumora::test {

// Closes every open popup menu, as Esc does.
inline void closeMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Opens a menu of the frame's menu bar by a click on its title.
inline bool openMenu(TMainForm& frame, QMenu* menu)
{
    closeMenus();
    QMenuBar* bar = frame.menuBar();
    const QRect title = bar->actionGeometry(menu->menuAction());
    if (title.isEmpty() || !menu->menuAction()->isVisible())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title.center());
    return QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000);
}

// Clicks an item of an open menu; a submenu opens. False when the item is
// not shown in the menu.
inline bool clickItem(QMenu* menu, QAction* item)
{
    const QRect place = menu->actionGeometry(item);
    if (!menu->isVisible() || !item->isVisible() || place.isEmpty())
        return false;
    QTest::mouseMove(menu, place.center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
    return true;
}

// Opens the menu by its title and clicks the item, then lets the command
// run to its end; the menu is closed afterwards either way. False when the
// item cannot be clicked.
inline bool clickMenuItem(TMainForm& frame, QMenu* menu, QAction* item)
{
    const bool clicked = openMenu(frame, menu) && clickItem(menu, item);
    closeMenus();
    QCoreApplication::processEvents();
    return clicked;
}

// Opens the menu by its title, then each submenu of `path` in turn by a
// click, and clicks the item of the last; the command runs to its end and
// the menus close either way. False when a step cannot be clicked.
inline bool clickSubmenuItem(TMainForm& frame, QMenu* menu, const std::vector<QMenu*>& path, QAction* item)
{
    bool clicked = openMenu(frame, menu);
    QMenu* parent = menu;
    for (QMenu* sub : path) {
        clicked = clicked && clickItem(parent, sub->menuAction())
            && QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000);
        parent = sub;
    }
    clicked = clicked && clickItem(parent, item);
    closeMenus();
    QCoreApplication::processEvents();
    return clicked;
}

// Whether a menu item is enabled as the user sees it with the menu open.
inline bool enabledInMenu(TMainForm& frame, QMenu* menu, QAction* item)
{
    const bool open = openMenu(frame, menu);
    const bool enabled = open && item->isVisible() && item->isEnabled();
    closeMenus();
    return enabled;
}

// The frame active, so that its shortcut keys reach it.
inline void activateFrame(TMainForm& frame)
{
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The keyboard moves into the frame a turn after its window is active; a
    // user's key comes after that.
    QTest::qWaitFor([&frame] {
        const QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == &frame;
    }, 500);
}

// One turn of the wheel (120 a notch, positive away from the user) over a
// point of a widget, delivered as the window system delivers it: a widget
// that does not take it passes it to its parent.
inline void turnWheel(QWidget* widget, const QPoint& at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
        modifiers, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
}

// The frame answers its New dialogs with OK, as a user accepting the
// proposed canvas; every other dialog it runs is cancelled.
inline void acceptNewCanvasDialogs(TMainForm& frame)
{
    frame.ExecModal = [](QDialog& dialog) {
        auto* newCanvas = qobject_cast<TNewCanvasForm*>(&dialog);
        if (!newCanvas)
            return int(QDialog::Rejected);
        newCanvas->BtnOK->click();
        return dialog.result();
    };
}

// Every pixel of an image, row after row.
inline std::vector<uint8_t> imagePixels(TUnionBitmap& image)
{
    std::vector<uint8_t> out;
    const size_t rowBytes = size_t(image.Width) * size_t(image.BitsPerPixel) / 8;
    out.reserve(rowBytes * size_t(image.Height));
    EXPECT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.ReadLine(y);
        out.insert(out.end(), row, row + rowBytes);
    }
    image.EndLineAccess();
    return out;
}

// A pen stroke by mouse on the canvas through bitmap points.
inline void penStroke(TMainImageForm& window, const std::vector<QPoint>& points)
{
    VQLayerImage& view = *window.iMainImage;
    auto at = [&](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(points.front()));
    for (size_t i = 1; i < points.size(); ++i)
        QTest::mouseMove(&view, at(points[i]));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(points.back()));
}

// The file dragged from a file browser and dropped on the frame.
inline void dropOnFrame(TMainForm& frame, const QString& path)
{
    ASSERT_TRUE(frame.acceptDrops());
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path) });
    const QPoint at = frame.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    QCoreApplication::processEvents();
}

// A menu item of the frame by its name.
inline QAction* frameItem(TMainForm& frame, const char* name)
{
    QAction* item = frame.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(item, nullptr) << name;
    return item;
}

// A menu of the frame by its name.
inline QMenu* frameMenu(TMainForm& frame, const char* name)
{
    QMenu* menu = frame.findChild<QMenu*>(QLatin1String(name));
    EXPECT_NE(menu, nullptr) << name;
    return menu;
}

// A value typed into a spin box over its whole text, then Enter.
inline void typeInto(QSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

// A combo box's entry chosen with the arrow keys.
inline void pickItem(QComboBox* box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
    QApplication::processEvents();
}

} // namespace lumora::test
