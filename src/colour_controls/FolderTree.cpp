/*
 * Shows the machine's folders as a tree and keeps an editable combo box in step with it. Both
 * directions meet in FolderChanged: a new current row, or a SelectFolder call, leads to the
 * signal, and the combo box answers by rewriting its text from the tree. The combo box does not
 * own the tree, which must outlive its use there.
 */
#include "colour_controls/FolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent)
{
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit FolderChanged(); });
}

bool TFolderTree::SelectFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    const QModelIndex index = model_->index(info.absoluteFilePath());
    if (!index.isValid())
        return false;
    // Qt sends no currentChanged for the row that is already current, so the signal is sent by
    // hand.
    if (index == currentIndex()) {
        emit FolderChanged();
        return true;
    }
    setCurrentIndex(index);
    expand(index);
    scrollTo(index);
    return true;
}

QString TFolderTree::SelectedPath() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? model_->filePath(index) : QString();
}

TFolderCombo::TFolderCombo(QWidget* parent, TFolderTree* tree) : QComboBox(parent), tree_(tree)
{
    setEditable(true);
    connect(tree_, &TFolderTree::FolderChanged, this, [this] { setEditText(tree_->SelectedPath()); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { tree_->SelectFolder(currentText()); });
}
