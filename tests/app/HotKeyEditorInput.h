// The shortcut editor as a user reaches and drives it: Edit > HotKey from the
// menu bar, a side tab clicked, a command's row clicked and a key pressed.
#pragma once

#include "FrameInput.h"

#include "tools/HotKeyForm.h"

#include <QInputDialog>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace lumora::test {

// Edit > HotKey; the editor, once shown, gets `steps` and closes with OK. A
// set name the editor asks for is answered with `saveName`. False when the
// menu item could not be clicked or the editor never showed.
inline bool runHotKeyEditor(TMainForm& frame, const QString& saveName, const std::function<void(THotKeyForm&)>& steps)
{
    bool ran = false;
    frame.ExecModal = [&](QDialog& dialog) {
        if (auto* query = qobject_cast<QInputDialog*>(&dialog)) {
            query->setTextValue(saveName);
            return int(QDialog::Accepted);
        }
        auto* form = qobject_cast<THotKeyForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, form, [&, form] {
            steps(*form);
            ran = true;
            form->accept();
        });
        return dialog.exec();
    };
    QMenu* edit = frameMenu(frame, "EditItem");
    QAction* hotKey = frameItem(frame, "miHotKey");
    const bool clicked = edit && hotKey && clickMenuItem(frame, edit, hotKey);
    return clicked && ran;
}

// A click on a tab of one of the editor's tab bars, after clicking the bar's
// scroll arrows until the tab shows.
inline void clickEditorTab(QTabBar* tabs, int index)
{
    auto shown = [tabs, index] {
        const QRect tab = tabs->tabRect(index);
        if (!tabs->rect().contains(tab.center()))
            return false;
        for (auto* arrow : tabs->findChildren<QToolButton*>())
            if (arrow->isVisible() && arrow->geometry().contains(tab.center()))
                return false;
        return true;
    };
    for (int clicks = 0; !shown() && clicks < tabs->count(); ++clicks) {
        const bool before = tabs->tabRect(index).center().y() < 0 || tabs->tabRect(index).center().x() < 0;
        auto* arrow = tabs->findChild<QToolButton*>(before ? "ScrollLeftButton" : "ScrollRightButton");
        if (!arrow || !arrow->isVisible())
            break;
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

// A click on a command's row, then the key combination pressed.
inline void giveEditorKey(THotKeyForm& form, int row, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTableWidget* grid = form.vallstedHotKeyList;
    const QRect cell = grid->visualItemRect(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(grid, key, modifiers);
}

} // namespace lumora::test
