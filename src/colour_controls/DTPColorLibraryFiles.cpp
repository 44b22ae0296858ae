// The DTP window's file operations on copies of the open book, and the book
// maker. Renames take a plain file name and never replace a file; deletes
// ask first and go to the trash.
#include "colour_controls/DTPColorLibrary_F.h"

#include "colour/DtpBookMaker.h"
#include "colour/DtpColorBook.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/CommonDialogs.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/StatusPanels.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// Carries out file commands in two steps: a tool button sets FileMode, then a double-click in the
// list or the save button does the work for that mode. Saves copy WorkingCopy, the file that holds
// the open book with its edits, to a target in the shown folder. CopyFile remembers which user
// file takes further edits, so a save sets it, a rename moves it and a delete clears it.
// EndFileOperation then refills the list and returns to reading. The book maker at the end works
// apart from these modes.
enum DtpFileText {
    ReadStatus = 3,
    SaveStatus = 4,
    SaveAsStatus = 5,
    DeleteStatus = 6,
    RenameStatus = 7,
    ConfirmTrash = 15,
    NotPlainName = 16,
    TrashFailed = 17,
    BadLine = 18,
    OpenListCaption = 19,
    SaveBookCaption = 20,
    ListFilter = 21,
    BookFilter = 22,
};

constexpr TMessageCode WarnNameInUse = 0x80000004u;
const QString CopyExtension = QStringLiteral(".ucl");

void message(TMsgDlgType kind, const QString& text, TMsgDlgButtons buttons = mbOK)
{
    TMessageRequest request;
    request.Kind = kind;
    request.Caption = kind == mtError ? QStringLiteral("Error") : QStringLiteral("Warning");
    request.Text = text;
    request.Buttons = buttons;
    RunMessageDialog(request);
}

// Tells by the last suffix alone: "blue.UCL" stays as it is, "blue" becomes "blue.ucl" and
// "blue.pcl" becomes "blue.pcl.ucl".
QString withCopyExtension(const QString& name)
{
    return QFileInfo(name).suffix().toLower() == QLatin1String("ucl") ? name : name + CopyExtension;
}

// Compares absolute paths as text. An empty path matches nothing, so an unset CopyFile is not
// taken for a listed file.
bool sameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// ---- the file list ----

QString TDTPColorLibraryForm::FileListFolder() const
{
    return PFMDirectoryListBox->SelectedPath();
}

QString TDTPColorLibraryForm::SelectedFilePath() const
{
    // A list widget can keep a current item that is no longer selected, so both are checked;
    // otherwise a command could act on a file the user sees unmarked.
    const QListWidgetItem* item = PFMFileListBox->currentItem();
    if (!item || !item->isSelected())
        return QString();
    return FileListFolder() + u'/' + item->text();
}

void TDTPColorLibraryForm::FillFileList()
{
    PFMFileListBox->clear();
    const QString folder = FileListFolder();
    if (folder.isEmpty())
        return;
    // The books of the mask, and the copies the window saves.
    QStringList masks { FileMask };
    if (!FileMask.endsWith(CopyExtension, Qt::CaseInsensitive))
        masks << QStringLiteral("*") + CopyExtension;
    // QDir matches name filters without regard to letter case, so "*.UCL" also lists files ending
    // in ".ucl".
    PFMFileListBox->addItems(QDir(folder).entryList(masks, QDir::Files, QDir::Name));
}

void TDTPColorLibraryForm::EndFileOperation()
{
    FillFileList();
    // setChecked emits no clicked signal, so SbReadClick does not run and the mode has to be set
    // here as well.
    SbRead->setChecked(true);
    FileMode = ModeRead;
}

void TDTPColorLibraryForm::SbReadClick()
{
    FileMode = ModeRead;
    StatusBar1->SetPanelText(2, texts_.GetString(ReadStatus));
}

void TDTPColorLibraryForm::SbSaveClick()
{
    FileMode = ModeSave;
    StatusBar1->SetPanelText(2, texts_.GetString(SaveStatus));
    sbSv_as->setText(CommonStrings.GetString(20));
}

void TDTPColorLibraryForm::SbSaveAsClick()
{
    FileMode = ModeSaveAs;
    StatusBar1->SetPanelText(2, texts_.GetString(SaveAsStatus));
    sbSv_as->setText(CommonStrings.GetString(21));
    // FileMode is already ModeSaveAs, so clearing a name that stood here runs FileEditChange,
    // which disables the save button until something is typed.
    FileEdit->clear();
    FileEdit->setFocus();
}

void TDTPColorLibraryForm::SbRenameClick()
{
    FileMode = ModeRename;
    StatusBar1->SetPanelText(2, texts_.GetString(RenameStatus));
}

void TDTPColorLibraryForm::SbDeleteClick()
{
    FileMode = ModeDelete;
    StatusBar1->SetPanelText(2, texts_.GetString(DeleteStatus));
}

void TDTPColorLibraryForm::PFMFileListBoxClick()
{
    const QListWidgetItem* item = PFMFileListBox->currentItem();
    if (item)
        FileEdit->setText(item->text());
}

void TDTPColorLibraryForm::FileEditChange()
{
    if (FileMode == ModeSaveAs)
        sbSv_as->setEnabled(!FileEdit->text().isEmpty());
}

void TDTPColorLibraryForm::FileEditKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        sbSv_asClick();
}

void TDTPColorLibraryForm::FilterComboBoxChange()
{
    if (FilterComboBox->currentIndex() == 0) {
        FileMask = QStringLiteral("*.UCL");
        FillFileList();
    }
}

void TDTPColorLibraryForm::sbExitClick()
{
    hide();
}

void TDTPColorLibraryForm::PFMFileListBoxDblClick()
{
    const QString path = SelectedFilePath();
    switch (FileMode) {
    case ModeRead:
        // The question comes before any state changes, so a refusal leaves the shown book, its
        // page and its row as they were.
        if (path.isEmpty() || !MayDropEdits())
            return;
        CurrentPage = -1;
        CurrentRow = -1;
        // The full path serves as the book's name here. TakeBook clears CopyFile when it succeeds,
        // which is why the path of a copy is stored after that call and not before.
        BookName = path;
        // A copy read back takes the edits made to it on the next save.
        if (TakeBook(path, path) && QFileInfo(path).suffix().toLower() == QLatin1String("ucl"))
            CopyFile = path;
        LoadBookTags();
        ShowPages();
        break;
    case ModeSave:
        sbSv_asClick();
        break;
    case ModeRename:
        RenameFile(path);
        EndFileOperation();
        break;
    case ModeDelete:
        // Edits of a copy deleted here are no longer saved into it unasked.
        if (!path.isEmpty() && DeleteFileW(path) && sameFile(path, CopyFile))
            CopyFile.clear();
        EndFileOperation();
        break;
    default:
        break;
    }
}

// An empty path and the two reserved files, compared in lower case, are passed over without a
// message. The caller returns to reading whatever happens here.
void TDTPColorLibraryForm::RenameFile(const QString& path)
{
    const QString old = QFileInfo(path).fileName().toLower();
    if (path.isEmpty() || old == QLatin1String("default.fcr") || old == QLatin1String("dezudez.fcr"))
        return;
    TInputQueryRequest request;
    request.Caption = CommonStrings.GetString(23);
    request.Prompt = MessageStrings.GetString(75);
    QString name;
    if (!InputQuery(request, name, this) || name.isEmpty())
        return;
    if (!IsPlainFileName(name)) {
        message(mtWarning, texts_.GetString(NotPlainName));
        return;
    }
    const QString target = FileListFolder() + u'/' + withCopyExtension(name);
    // QFile::rename never replaces an existing file.
    const bool copyRenamed = sameFile(path, CopyFile);
    // The check and the rename share one message, so a rename that fails for another reason is
    // also reported as a name in use.
    if (QFileInfo::exists(target) || !QFile::rename(path, target)) {
        ShowMessageCode(WarnNameInUse, mbOK);
        return;
    }
    // The copy the window reads and saves into goes with its new name.
    if (copyRenamed)
        CopyFile = target;
}

// Saves the working copy under the typed name. Cancel at the overwrite question leaves the mode
// and the name in place for another try; the other ways through end in reading with the button
// disabled.
void TDTPColorLibraryForm::sbSv_asClick()
{
    const QString typed = FileEdit->text();
    if ((FileMode == ModeSave || FileMode == ModeSaveAs) && !typed.isEmpty()) {
        const QString name = withCopyExtension(typed);
        const QString target = FileListFolder() + u'/' + name;
        // The list may show another mask: a file on disk counts as listed.
        bool listed = QFileInfo::exists(target);
        // Comparing in lower case also finds a listed "Blue.ucl" when "blue.ucl" was typed, which
        // the test on disk misses where file names are case-sensitive.
        for (int i = 0; i < PFMFileListBox->count(); ++i)
            listed = listed || PFMFileListBox->item(i)->text().toLower() == name.toLower();
        if (listed && ShowMessageCode(WarnNameInUse, mbOKCancel, MessageStrings.GetString(49)) != mrOk)
            return;
        if (DtpColorBook::CopyBook(WorkingCopy, target)) {
            // The edits are now in the target, and naming it in CopyFile lets a later save of
            // edits go there without asking for a name.
            BookModified = false;
            CopyFile = target;
        } else {
            ShowMessageCode(ErrWriteFile, mbOK, name);
        }
    } else {
        QApplication::beep();
        message(mtWarning, MessageStrings.GetString(0), mbOKCancel);
    }
    sbSv_as->setEnabled(false);
    EndFileOperation();
}

bool TDTPColorLibraryForm::DeleteFileW(const QString& path)
{
    const TrashResult result = AskAndTrash(path, texts_.GetString(ConfirmTrash));
    if (result == TrashResult::Failed)
        message(mtError, texts_.GetString(TrashFailed));
    // The caller forgets CopyFile on true, so a result other than Trashed must give false.
    return result == TrashResult::Trashed;
}

// ---- the book maker ----

void TDTPColorLibraryForm::sbMakeClick()
{
    const QString start = UserColorLibraryFile::UserColorFolder();
    TFileDialogRequest open;
    open.Caption = texts_.GetString(OpenListCaption);
    open.Folder = start;
    open.Filter = texts_.GetString(ListFilter);
    const QString input = RunFileDialog(open, this);
    if (input.isEmpty())
        return;
    TFileDialogRequest save;
    save.Save = true;
    save.Caption = texts_.GetString(SaveBookCaption);
    save.Folder = start;
    save.Filter = texts_.GetString(BookFilter);
    QString output = RunFileDialog(save, this);
    if (output.isEmpty())
        return;
    // Done before MayReplaceFile, so the question is about the file that will really be written.
    if (QFileInfo(output).suffix().isEmpty())
        output += QStringLiteral(".pcl");
    if (!MayReplaceFile(output))
        return;
    const TDtpBookMakerResult result = DtpBookMaker::Make(input, output, DtpBookMaker::DefaultBookName());
    if (result.Code == 0) {
        // The list takes the new book and goes on naming the book shown.
        FillBookList(QString());
        // Refilling the list loses its selection. findText gives -1 when BookName is not in the
        // list, such as the path of a copy, and the box then shows no book.
        LibraryNameComboBx->setCurrentIndex(LibraryNameComboBx->findText(BookName));
        return;
    }
    ShowMessageCode(result.Code, mbOK,
        result.BadLine > 0 ? texts_.GetString(BadLine).arg(result.BadLine) : QFileInfo(output).fileName());
}
