// A folder tree over the file system (folders only), standing in for the
// shell folder trees of the colour windows, and the combo box that shows and
// takes the tree's folder.
#pragma once

#include <QComboBox>
#include <QString>
#include <QTreeView>

class QFileSystemModel;

class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget* parent = nullptr);

    // Selects the folder (made visible and expanded); false when it is not
    // a folder.
    bool SelectFolder(const QString& path);
    // The selected folder's path, or "" when none is selected.
    QString SelectedPath() const;

signals:
    void FolderChanged();

private:
    QFileSystemModel* model_ = nullptr;
};

// An editable combo box bound to a folder tree: it shows the tree's folder,
// and a folder typed into it (Enter) is selected in the tree.
class TFolderCombo : public QComboBox {
    Q_OBJECT
public:
    TFolderCombo(QWidget* parent, TFolderTree* tree);

private:
    TFolderTree* tree_;
};
