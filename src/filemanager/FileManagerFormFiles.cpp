// The file operations of the file manager window: copy, cut, paste, delete
// to the trash, rename and a new folder.
#include "filemanager/FileManagerForm.h"

#include "filemanager/FileOperations.h"
#include "files/FileType.h"
#include "foundation/CombinePath.h"
#include "foundation/WaitCursor.h"

#include <QAction>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

namespace {

// The question before an existing file is replaced.
bool fmAskOverwrite(const QString&)
{
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Caption = QStringLiteral("File already exists");
    request.Text = QStringLiteral("Do you want to overwrite?");
    request.Buttons = mbYes | mbNo;
    return RunMessageDialog(request) == mrYes;
}

} // namespace

void TFileManagerForm::RememberSelection(bool moves)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    PasteMoves = moves;
    PasteList.clear();
    const QString folder = TreePath();
    for (int row : rows)
        PasteList << CombinePath(folder, ItemCaption(row)) << ItemCaption(row);
    HasPasteList = true;
    Paste1->setEnabled(true);
}

void TFileManagerForm::Copy1Click() { RememberSelection(false); }
void TFileManagerForm::Cut1Click() { RememberSelection(true); }

void TFileManagerForm::Paste1Click()
{
    if (!HasPasteList)
        return;
    {
        TWaitCursor wait;
        const QString folder = TreePath();
        while (PasteList.size() >= 2) {
            filemanager::PasteFile(PasteList[0], folder, PasteList[1], PasteMoves, fmAskOverwrite);
            PasteList.remove(0, 2);
        }
        PasteList.clear();
        HasPasteList = false;
    }
    InitData(false, QString());
}

// ---- delete ------------------------------------------------------------------

void TFileManagerForm::DeletePaths(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Caption = Text(24);
    request.Text = paths.size() == 1 ? Text(38).arg(QFileInfo(paths.first()).fileName()) : Text(39).arg(paths.size());
    request.Buttons = mbYes | mbNo;
    if (RunMessageDialog(request) != mrYes)
        return;
    const QStringList failed = filemanager::MoveToTrash(paths);
    if (!failed.isEmpty())
        ShowText(-1, Text(40).arg(QFileInfo(failed.first()).fileName()));
}

void TFileManagerForm::PopupDeleteClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    QStringList paths;
    for (int row : rows) {
        SelectedName = ItemCaption(row);
        paths << QDir(CurrentFolder).filePath(SelectedName);
    }
    DeletePaths(paths);
    InitData(false, QString());
}

void TFileManagerForm::DeleteByDoubleClick(int row)
{
    DeletePaths({ QDir(CurrentFolder).filePath(ItemCaption(row)) });
    InitData(false, QString());
    EnterMode(imRead);
    Input->clear();
}

// ---- rename ------------------------------------------------------------------

void TFileManagerForm::StartRenameOfSelection()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !OnCheckName)
        return;
    EnterMode(imRename);
    SelectedName = ItemCaption(rows.first());
    Input->setText(SelectedName);
    Input->setFocus();
    Input->selectAll();
}

void TFileManagerForm::Rename1Click()
{
    if (SelectedRows().size() == 1)
        StartRenameOfSelection();
}

void TFileManagerForm::RenameSelected(const QString& newText)
{
    if (!OnCheckName)
        return;
    TMessageCode result = filemanager::NameMissing;
    // A list of every kind names each file by its own type.
    const uint8_t type = CurrentFileType == ftByExtension ? GetFileTypeFromExt(FileExtension(SelectedName).toLower())
                                                          : CurrentFileType;
    if (!SelectedRows().isEmpty() && !SelectedName.isEmpty() && !newText.isEmpty())
        result = filemanager::RenameFile(CurrentFolder, SelectedName, OnCheckName(newText, type));
    if (result != NoError)
        ShowCode(result);
    InitData(false, QString());
    EnterMode(imRead);
}

// ---- new folder --------------------------------------------------------------

void TFileManagerForm::rztbNewFolderClick()
{
    const QModelIndex parent = DirectoryListBox->currentIndex();
    if (!parent.isValid())
        return;
    const QDir folder(DirectoryModel->filePath(parent));
    QString name = Text(0);
    for (int n = 2; folder.exists(name); ++n)
        name = Text(0) + QStringLiteral(" (%1)").arg(n);
    const QModelIndex made = DirectoryModel->mkdir(parent, name);
    if (!made.isValid()) {
        ShowCode(0x40000100u);
        return;
    }
    DirectoryListBox->expand(parent);
    DirectoryListBox->setCurrentIndex(made);
    DirectoryListBox->edit(made);
}
