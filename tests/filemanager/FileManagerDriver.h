// Drives a shown file manager window as a user does: choose a folder and a
// file type, click, double-click and right-click items by their names.
#pragma once

#include "filemanager/FileManagerForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace fmtest {

inline QAbstractItemView* listOf(TFileManagerForm& form)
{
    return static_cast<QAbstractItemView*>(form.ListStack->currentWidget());
}

inline int rowOf(TFileManagerForm& form, const QString& name)
{
    for (int row = 0; row < form.ItemCount(); ++row)
        if (form.ItemCaption(row) == name)
            return row;
    return -1;
}

inline QPoint pointOf(TFileManagerForm& form, const QString& name)
{
    QAbstractItemView* view = listOf(form);
    const int row = rowOf(form, name);
    if (row < 0)
        return QPoint(-1, -1);
    QApplication::processEvents();
    view->doItemsLayout();
    view->scrollTo(form.Items->index(row, 0));
    return view->visualRect(form.Items->index(row, 0)).center();
}

// The folder is chosen in the tree, the entry in the File Type box.
inline void choose(TFileManagerForm& form, const QString& folder, int filterIndex = -1)
{
    if (filterIndex >= 0)
        form.FilterComboBox->setCurrentIndex(filterIndex);
    form.SelectTreePath(folder);
    QApplication::processEvents();
}

inline void click(TFileManagerForm& form, const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(listOf(form)->viewport(), Qt::LeftButton, modifiers, pointOf(form, name));
    QApplication::processEvents();
}

inline void doubleClick(TFileManagerForm& form, const QString& name)
{
    const QPoint at = pointOf(form, name);
    QWidget* viewport = listOf(form)->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

inline void key(TFileManagerForm& form, int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    listOf(form)->setFocus();
    QTest::keyClick(listOf(form), Qt::Key(keyCode), modifiers);
    QApplication::processEvents();
}

// Types folder into the path box and goes there.
inline void typeFolder(TFileManagerForm& form, const QString& folder)
{
    QLineEdit* path = form.PathComboBox->lineEdit();
    path->selectAll();
    QTest::keyClicks(path, folder);
    QTest::keyClick(path, Qt::Key_Return);
    QApplication::processEvents();
}

// Runs a file manager as the frame's modal dialog: shows it modal, as exec()
// does (the frame's own shortcuts then wait), lets act drive it, and returns
// its result.
inline int runShown(QDialog& dialog, const std::function<void(TFileManagerForm&)>& act)
{
    auto* form = qobject_cast<TFileManagerForm*>(&dialog);
    if (!form)
        return int(QDialog::Rejected);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QTest::qWaitForWindowExposed(form);
    QApplication::processEvents();
    act(*form);
    const int result = form->result();
    form->hide();
    return result;
}

} // namespace fmtest
