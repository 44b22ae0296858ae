// The opener's callbacks: the input modes and their buttons, reading by
// double click and by the popup, merging, saving over a listed file and
// saving under a typed name.
#include "filemanager/FileManagerForm.h"

#include "files/Backup.h"
#include "files/FileType.h"
#include "foundation/CombinePath.h"
#include "foundation/Configuration.h"
#include "foundation/ScreenCatchUp.h"
#include "foundation/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QStringList>
#include <QToolButton>

namespace {

// Caption text 23 and message 72 of the save question.
constexpr int SaveQuestionCaption = 23;
constexpr int SaveQuestionText = 72;

} // namespace

// ---- modes and buttons -------------------------------------------------------

void TFileManagerForm::EnterMode(uint8_t mode)
{
    InputMode = mode;
    QToolButton* buttons[] = { rztbRead, rztbMerge, rztbSave, rztbSaveAs, rztbDelete, nullptr, rztbRename };
    for (int i = 0; i < 7; ++i)
        if (buttons[i])
            buttons[i]->setChecked(i == mode);
    if (mode == imSave)
        Input->clear();
    if (miPreview->isChecked() && miPreview->isVisible()) {
        const QList<int> rows = SelectedRows();
        ImagePreview(rows.size() == 1 ? rows.first() : -1);
    }
}

void TFileManagerForm::StartMode()
{
    if (SelectMode.compare(QLatin1String("MERGE"), Qt::CaseInsensitive) == 0 && CanvasOpen)
        EnterMode(imMerge);
    else
        EnterMode(imRead);
}

// Open also opens what was typed: a name or path in the Input box, else a
// path in the Path box other than the folder shown.
void TFileManagerForm::rztbReadClick()
{
    EnterMode(imRead);
    if (!SearchSpeedBtn->isChecked() && OpenTypedPath(Input->text()))
        return;
    const QString path = PathComboBox->currentText().trimmed();
    if (!path.isEmpty() && QFileInfo(path) != QFileInfo(CurrentFolder))
        OpenTypedPath(path);
}
void TFileManagerForm::rztbMergeClick() { EnterMode(imMerge); }
// A name in the name box is written by a click on Save in any mode (typed,
// or taken from a clicked item), and by a click on Save As after Save As, as
// by Enter there; a listed name asks first. Without one the buttons only
// choose their mode.
bool TFileManagerForm::saveTypedName(bool inAnyMode)
{
    if ((!inAnyMode && InputMode != imSaveAs) || SearchSpeedBtn->isChecked() || Input->text().trimmed().isEmpty())
        return false;
    SaveAsFromInput();
    return true;
}

void TFileManagerForm::rztbSaveClick()
{
    if (!saveTypedName(true))
        EnterMode(imSave);
}

void TFileManagerForm::rztbSaveAsClick()
{
    if (saveTypedName(false))
        return;
    EnterMode(imSaveAs);
    Input->setFocus();
}

void TFileManagerForm::rztbDeleteClick() { EnterMode(imDelete); }
void TFileManagerForm::rztbRenameClick() { EnterMode(imRename); }

void TFileManagerForm::SetButtonStates()
{
    rztbRead->setEnabled(OnRead != nullptr);
    rztbMerge->setEnabled(OnMerge != nullptr);
    const bool canSave = OnCheckName != nullptr && OnSave != nullptr;
    rztbSave->setEnabled(canSave);
    rztbSaveAs->setEnabled(canSave);
    rztbRename->setEnabled(OnCheckName != nullptr);
    CurrentFileType = filemanager::MaskTypeCode(CurrentMask);
    const bool filterEnabled = FilterComboBox->isEnabled();
    switch (CurrentFileType) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 18:
    case 20:
        if (FileKind == fk3D && CurrentFileType == 3) {
            rztbMerge->setEnabled(false);
            EnterMode(imRead);
            rztbSave->setEnabled(canSave);
            rztbSaveAs->setEnabled(canSave);
        } else if (filterEnabled) {
            rztbMerge->setEnabled(false);
            EnterMode(imRead);
            rztbSave->setEnabled(false);
            rztbSaveAs->setEnabled(false);
        }
        break;
    case 19:
        if (filterEnabled) {
            rztbMerge->setEnabled(false);
            EnterMode(imRead);
            rztbRead->setEnabled(OnRead != nullptr);
            rztbSave->setEnabled(canSave);
            rztbSaveAs->setEnabled(canSave);
        }
        break;
    default:
        break;
    }
    if (JacquardWindowExists) {
        rztbSave->setEnabled(false);
        rztbSaveAs->setEnabled(false);
    }
    // a disabled mode button cannot stay the current mode
    QToolButton* current = InputMode == imMerge ? rztbMerge
        : InputMode == imSave                  ? rztbSave
        : InputMode == imSaveAs                ? rztbSaveAs
                                               : nullptr;
    if (current && !current->isEnabled())
        EnterMode(imRead);
}

// ---- double click ------------------------------------------------------------

void TFileManagerForm::ListViewDblClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const QModelIndex current = ListView->selectionModel()->currentIndex();
    const int row = current.isValid() && rows.contains(current.row()) ? current.row() : rows.first();
    switch (InputMode) {
    case imRead:
        ReadItem(row);
        break;
    case imMerge:
        MergeItem(row);
        break;
    case imSave:
        SelectedName = ItemCaption(row);
        SaveItemConfirmed(SelectedName, true);
        break;
    case imSaveAs:
        InitData(false, QString());
        EnterMode(imRead);
        Input->clear();
        break;
    case imDelete:
        DeleteByDoubleClick(row);
        break;
    case imRename:
        Input->setText(SavedInput);
        RenameSelected(SavedInput);
        break;
    default:
        break;
    }
}

void TFileManagerForm::ReadItem(int row) { ReadNamed(ItemCaption(row)); }

void TFileManagerForm::ReadNamed(const QString& name)
{
    SelectedName = name;
    const QString extension = FileExtension(SelectedName).toLower();
    if (CurrentFileType == ftByExtension)
        CurrentFileType = GetFileTypeFromExt(extension);
    const uint8_t code = GetFileTypeFromExt(extension);
    if (code == 0) {
        ShowText(77);
        return;
    }
    TMessageCode result = NoError;
    {
        TWaitCursor wait;
        if (OnRead) {
            TFMReadParameter parameter;
            parameter.Directory = CurrentFolder;
            parameter.FileName = SelectedName;
            parameter.FileType = code;
            bool convert = false;
            if (code == ftVaz || code == ftKnt || code == ftVaz240) {
                parameter.BitsPerPixel = 8;
                convert = true;
            } else if (code == ftTfc || code == ftT3d || code == ftWea || code == ftWav || code == ftPil) {
                parameter.BitsPerPixel = 24;
                convert = true;
            } else {
                parameter.BitsPerPixel = 24;
            }
            // A picture read into full colour takes the default palette
            // in its own load (nothing else's palette is touched).
            result = OnRead(convert, parameter);
        }
    }
    if (OnAfterRead)
        OnAfterRead(true);
    // A file that could not be read leaves the window open at its folder.
    if (result != NoError) {
        if (CurrentFileType == ftT3d)
            ShowText(-1, Text(29));
        else
            ShowCode(result, SelectedName);
        return;
    }
    accept();
}

bool TFileManagerForm::OpenTypedPath(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return false;
    const QFileInfo target(QDir::isAbsolutePath(text) ? text : QDir(CurrentFolder).filePath(text));
    if (target.isDir()) {
        SelectTreePath(target.absoluteFilePath());
        return true;
    }
    if (!target.isFile())
        return false;
    const QString folder = target.absolutePath();
    if (QDir(folder) != QDir(CurrentFolder))
        SelectTreePath(folder);
    if (QDir(TreePath()) != QDir(folder))
        return false;
    CurrentFolder = TreePath();
    ReadNamed(target.fileName());
    return true;
}

void TFileManagerForm::MergeItem(int row)
{
    SelectedName = ItemCaption(row);
    const uint8_t code = GetFileTypeFromExt(FileExtension(SelectedName).toLower());
    bool merged = false;
    {
        TWaitCursor wait;
        if (OnMerge)
            merged = OnMerge(CombinePath(CurrentFolder, SelectedName), code);
    }
    if (OnAfterRead)
        OnAfterRead(true);
    if (merged)
        accept();
    else
        EnterMode(imRead);
}

void TFileManagerForm::ReadSelected(uint16_t bitsPerPixel)
{
    QStringList names;
    for (int row : SelectedRows())
        names << ItemCaption(row);
    // A large picture reads for seconds: the dialog and its menu leave the
    // screen before.
    accept();
    CatchUpScreen();
    {
        TWaitCursor wait;
        for (const QString& name : names) {
            SelectedName = name;
            if (!OnRead)
                continue;
            TFMReadParameter parameter { CurrentFolder, SelectedName, CurrentFileType, bitsPerPixel };
            if (CurrentFileType == ftByExtension)
                parameter.FileType = GetFileTypeFromExt(FileExtension(SelectedName).toLower());
            const TMessageCode result = OnRead(true, parameter);
            if (result != NoError)
                ShowCode(result, SelectedName);
        }
    }
    if (OnAfterRead)
        OnAfterRead(bitsPerPixel == 8);
}

void TFileManagerForm::Load256Colors1Click() { ReadSelected(8); }
void TFileManagerForm::LoadFullColors1Click() { ReadSelected(24); }

// ---- save --------------------------------------------------------------------

void TFileManagerForm::SaveStep(const QString& name)
{
    const bool existed = QFileInfo::exists(QDir(CurrentFolder).filePath(name));
    const bool backedUp = existed && BackupFile(CurrentFolder, name);
    uint8_t type = CurrentFileType;
    if (FileKind == fk3D && FilterComboBox->currentIndex() == 1 && type == ftT3d)
        type = ftT3dOlder;
    const TMessageCode result = OnSave(CurrentFolder, name, type, CompressCheckBox->isChecked() ? 2 : 0);
    if (result == NoError)
        return;
    if (backedUp)
        RestoreBackupFile(CurrentFolder, name);
    ShowCode(result);
}

void TFileManagerForm::SaveItemConfirmed(const QString& name, bool afterDoubleClick)
{
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Caption = Text(SaveQuestionCaption);
    request.Text = MessageStrings.GetString(SaveQuestionText);
    request.Buttons = mbOKCancel;
    if (RunMessageDialog(request) == mrOk) {
        TWaitCursor wait;
        if (OnSave)
            SaveStep(name);
    }
    InitData(false, QString());
    if (afterDoubleClick) {
        EnterMode(imRead);
        Input->clear();
    }
}

void TFileManagerForm::PopupSaveClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1 || !OnSave || !OnCheckName)
        return;
    SelectedName = ItemCaption(rows.first());
    SaveItemConfirmed(SelectedName, false);
}

void TFileManagerForm::SaveAsFromInput()
{
    if (!OnCheckName)
        return;
    {
        TWaitCursor wait;
        const QString name = OnCheckName(Input->text(), CurrentFileType);
        bool listed = false;
        for (const QString& known : Names)
            listed = listed || known.compare(name, Qt::CaseInsensitive) == 0;
        bool save = true;
        if (listed)
            save = ShowMessageCode(0x80000004u, mbOKCancel, MessageStrings.GetString(49)) == mrOk;
        if (save && OnSave && !name.isEmpty())
            SaveStep(name);
    }
    InitData(false, QString());
    EnterMode(imRead);
}

// ---- the Input box -----------------------------------------------------------

void TFileManagerForm::InputKeyDown(QKeyEvent*)
{
    if (SearchSpeedBtn->isChecked()) {
        if (!Input->text().isEmpty())
            InitData(false, Input->text());
        return;
    }
    switch (InputMode) {
    case imRead:
        RunFindNext(true);
        break;
    case imSave:
        ListViewDblClick();
        break;
    case imSaveAs:
        SaveAsFromInput();
        break;
    case imRename:
        RenameSelected(Input->text());
        break;
    default:
        break;
    }
}
