// The palette file manager: a modal window in which the user keeps palettes
// as ".fcr" files in a folder of his choice. He reads a file into the active
// design's palette, merges one into it, saves the design's palette, saves it
// under a new name, renames files or moves them to the trash. Reading,
// merging and saving go through the palette window's grid, which is attached
// to the active design's palette.
//
// Mode says what a double click on a file (or Enter in the name edit) does;
// every completed operation returns to reading.
#pragma once

#include "foundation/StringTable.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class TDIB256Palette;
class TFolderCombo;
class TFolderTree;
class TPalette;
class TStatusPanels;

class TPFMForm : public QDialog {
    Q_OBJECT
public:
    enum TMode { ModeRead = 0, ModeMerge = 1, ModeSave = 2, ModeSaveAs = 3, ModeRename = 4, ModeDelete = 5 };

    explicit TPFMForm(QWidget* owner = nullptr);
    ~TPFMForm() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void PFMDirectoryShellTreeChange();
    void ListBoxClick();
    void ListBoxDblClick();
    void FileEditKeyDown(int key);
    void FileEditChange() {}
    void ReviewPaletteMouseMove();
    void rztbReadClick();
    void rztbMergeClick();
    void rztbSaveClick();
    void rztbSaveAsClick();
    void rztbDeleteClick();
    void rztbRenameClick();
    void rztbExitClick();

    // Refills FileNames and the list from Folder.
    void FillFileList();
    // Moves path to the trash after the user confirmed; false when he did
    // not or the move failed (then a message says so).
    bool Delete_File(const QString& path);

    TFolderCombo* PFMShellCombo = nullptr;
    QLineEdit* FileEdit = nullptr;
    QLabel* dirLabel = nullptr;
    TFolderTree* PFMDirectoryShellTree = nullptr;
    TDIB256Palette* ReviewPalette = nullptr;
    QListWidget* ListBox = nullptr;
    TStatusPanels* StatusBar = nullptr;
    QToolButton* rztbRead = nullptr;
    QToolButton* rztbMerge = nullptr;
    QToolButton* rztbSave = nullptr;
    QToolButton* rztbSaveAs = nullptr;
    QToolButton* rztbDelete = nullptr;
    QToolButton* rztbRename = nullptr;
    QToolButton* rztbExit = nullptr;

    QString Folder;
    int Mode = ModeRead;
    QStringList FileNames;
    std::unique_ptr<TPalette> PreviewPalette;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    QToolButton* AddButton(const char* name, const QString& caption, bool checkable);
    QString SelectedItem() const;
    void ReadPalette(const QString& path);
    void MergePaletteFile(const QString& path);
    void SaveUnderName(QString name);
    void SaveAsFromEdit();
    void RenameFromEdit();
    // Writes the design's palette; a failure is shown, never passed off as saved.
    void SavePalette(const QString& path);

    TStringTable texts_;
};
