/*
 * Tells whether printing is possible and whether a control is one that takes typed text, and
 * selects the text of simple editors. The control checks go by widget class, and the first class
 * that matches decides.
 */
#include "foundation/EditorHelpers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

bool IsPrinterReady() { return !QPrinterInfo::availablePrinters().isEmpty(); }

bool IsEditorFocused(const QWidget* control)
{
    if (!control)
        return false;
    // A read-only edit answers false here and is not tried against the later classes.
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(control))
        return !edit->isReadOnly();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(control))
        return !box->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->isEditable();
    if (const auto* tree = qobject_cast<const QTreeView*>(control)) {
        // Only a tree directly on a file system model counts; one behind a proxy model falls
        // through to false.
        if (qobject_cast<const QFileSystemModel*>(tree->model()))
            return true;
    }
    // Of the item views only a grid whose cells are edited takes typed text;
    // lists and other trees leave the keys to the shortcuts.
    if (const auto* grid = qobject_cast<const QTableView*>(control))
        return grid->editTriggers() != QAbstractItemView::NoEditTriggers;
    return false;
}

bool SelectAllInEditor(QWidget* control)
{
    // Spin boxes and multi-line edits match neither branch, so they get false and keep their focus
    // and selection.
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->isReadOnly()) {
        edit->setFocus();
        edit->selectAll();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable() && combo->lineEdit()) {
        // The focus goes to the combo box, but the selection belongs to its inner line edit.
        combo->setFocus();
        combo->lineEdit()->selectAll();
        return true;
    }
    return false;
}
