/*
 * Lets the user browse a folder of palette files, preview one with a click, and carry out the
 * chosen mode's operation on it. The folder tree sets Folder, which fills the list; a click loads
 * the file into a private preview palette, while the design's palette is reached through the
 * palette window's grid. A double click runs reading, merging, saving and deleting, and Enter in
 * the name edit runs saving under a new name and renaming. Operations that change the design first
 * work on a copy, so that an undo step is stored just before a real change. FormClose detaches the
 * preview before freeing it.
 */
#include "colour_controls/PalFileManager.h"

#include "colour_controls/PaneLayout.h"

#include "colour_controls/DIB256Palette.h"
#include "colour/Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "colour/PaletteMerge.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/CommonDialogs.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/StatusPanels.h"
#include "foundation/CombinePath.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/DocumentHost.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Items of the window's own texts.
enum PfmText {
    // The values are the positions passed to texts_.GetString, so they have to agree with the
    // loaded string table and cannot be renumbered to close the gaps.
    PalFileCaptionText = 0,
    PalFileReadStatus = 3,
    MergeStatus = 4,
    PalFileSaveStatus = 5,
    PalFileDeleteStatus = 7,
    PalFileRenameStatus = 8,
    NoFileToRename = 10,
    PalFileConfirmTrash = 11,
    PalFileNotPlainName = 12,
    PalFileTrashFailed = 13,
};

// Used both for the question before overwriting in SaveAsFromEdit and for the plain notice in
// RenameFromEdit; the buttons passed make the difference.
constexpr TMessageCode PalFileWarnNameInUse = 0x80000004u;

// The use colour, the count and every entry (colour, kind, protect mark)
// alike; the entries the grid whitens on attaching a palette (from the count
// to the last cell, and 255) do not count.
bool samePalette(const TPalette& a, const TPalette& b)
{
    if (a.GetUseColor() != b.GetUseColor() || a.GetColorCount() != b.GetColorCount())
        return false;
    // With a colour count of 10, entries 0 to 9 are compared, 10 to LastIndex are skipped, and
    // those above LastIndex are compared again except 255.
    for (int i = 0; i < TPalette::EntryCount; ++i)
        if ((i < a.GetColorCount() || (i > TDIB256Palette::LastIndex && i != 255))
            && (!a.GetColorData(i).IsSame(b.GetColorData(i))
                || a.GetColorData(i).GetProtect() != b.GetColorData(i).GetProtect()))
            return false;
    return true;
}

// The folder the window showed when it was last closed, for the rest of the
// run: the window opens on it again while it is there.
QString& lastFolder()
{
    static QString folder;
    return folder;
}
const QString PaletteExtension = QStringLiteral(".fcr");

void palFileWarn(const QString& text, TMsgDlgType kind = mtWarning)
{
    QApplication::beep();
    TMessageRequest request;
    request.Kind = kind;
    request.Caption = kind == mtError ? QStringLiteral("Error") : QStringLiteral("Warning");
    request.Text = text;
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// Null while there is no palette window. Callers also check GetPalette(), since a grid may have no
// palette attached.
TDIB256Palette* designGrid()
{
    return PaletteWindow ? PaletteWindow->DIB256Palette : nullptr;
}

} // namespace

TPFMForm::TPFMForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PFMForm"));
    texts_.LoadStrings(BinFolder, LanguageName, QStringLiteral("PalFileManager"));
    BuildControls();
    ApplyProgramFont(this);
    setWindowTitle(texts_.GetString(PalFileCaptionText));
    FormCreate();
    // Connected only after FormCreate, so the selection made there does not run the change
    // handler; FormCreate reads the folder and fills the list itself.
    connect(PFMDirectoryShellTree, &TFolderTree::FolderChanged, this, &TPFMForm::PFMDirectoryShellTreeChange);
}

// FormClose has to run here too. The PreviewPalette member is destroyed before the base class
// deletes the child widgets, so a grid still attached would outlive its palette.
TPFMForm::~TPFMForm()
{
    FormClose();
}

QToolButton* TPFMForm::AddButton(const char* name, const QString& caption, bool checkable)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void TPFMForm::BuildControls()
{
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("RzToolbar1"));
    rztbRead = AddButton("rztbRead", CommonStrings.GetString(19), true);
    rztbMerge = AddButton("rztbMerge", CommonStrings.GetString(25), true);
    rztbSave = AddButton("rztbSave", CommonStrings.GetString(20), true);
    rztbSaveAs = AddButton("rztbSaveAs", CommonStrings.GetString(21), true);
    rztbDelete = AddButton("rztbDelete", CommonStrings.GetString(22), true);
    rztbRename = AddButton("rztbRename", CommonStrings.GetString(23), true);
    rztbExit = AddButton("rztbExit", CommonStrings.GetString(24), false);
    // The exclusive group keeps one mode button down at a time. The exit button stays outside it
    // because it closes the window and is no mode.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : { rztbRead, rztbMerge, rztbSave, rztbSaveAs, rztbDelete, rztbRename }) {
        group->addButton(b);
        toolbar->addWidget(b);
    }
    toolbar->addWidget(rztbExit);
    rztbRead->setChecked(true);
    connect(rztbRead, &QToolButton::clicked, this, &TPFMForm::rztbReadClick);
    connect(rztbMerge, &QToolButton::clicked, this, &TPFMForm::rztbMergeClick);
    connect(rztbSave, &QToolButton::clicked, this, &TPFMForm::rztbSaveClick);
    connect(rztbSaveAs, &QToolButton::clicked, this, &TPFMForm::rztbSaveAsClick);
    connect(rztbDelete, &QToolButton::clicked, this, &TPFMForm::rztbDeleteClick);
    connect(rztbRename, &QToolButton::clicked, this, &TPFMForm::rztbRenameClick);
    connect(rztbExit, &QToolButton::clicked, this, &TPFMForm::rztbExitClick);

    PFMDirectoryShellTree = new TFolderTree(this);
    PFMDirectoryShellTree->setObjectName(QStringLiteral("PFMDirectoryShellTree"));
    PFMShellCombo = new TFolderCombo(this, PFMDirectoryShellTree);
    PFMShellCombo->setObjectName(QStringLiteral("PFMShellCombo"));
    dirLabel = new QLabel(this);
    dirLabel->setObjectName(QStringLiteral("dirLabel"));
    FileEdit = new QLineEdit(QStringLiteral("*.fcr"), this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ReviewPalette = new TDIB256Palette(this);
    ReviewPalette->setObjectName(QStringLiteral("ReviewPalette"));
    // Without tracking, Qt sends move events only while a mouse button is held, and the status bar
    // could not follow a hovering cursor.
    ReviewPalette->setMouseTracking(true);
    ReviewPalette->setMinimumSize(200, 160);
    StatusBar = new TStatusPanels(this, { 50, 120, 300 });
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(PaneOf(this, { { PFMShellCombo }, { PFMDirectoryShellTree } }));
    splitter->addWidget(PaneOf(this, { { dirLabel }, { FileEdit }, { ListBox, 1 }, { ReviewPalette, 1 } }));
    StackInPane(this, { { toolbar }, { splitter, 1 }, { StatusBar } }, 2);
    resize(640, 480);

    connect(ListBox, &QListWidget::itemClicked, this, &TPFMForm::ListBoxClick);
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &TPFMForm::ListBoxDblClick);
    // Only Enter is forwarded, so the handler's key test passes for this caller.
    connect(FileEdit, &QLineEdit::returnPressed, this, [this] { FileEditKeyDown(Qt::Key_Return); });
    connect(ReviewPalette, &TDIB256Palette::OnMouseMove, this, &TPFMForm::ReviewPaletteMouseMove);
}

// ---- form events ----

void TPFMForm::FormCreate()
{
    // Without a folder left from before, the user's own colour folder: the
    // install folder is not the user's to write in.
    const QString own = UserColorLibraryFile::UserColorFolder();
    // SelectFolder both tests and selects, so the && and || chain stops at the first folder that
    // works: the remembered one, then the user's own, then ColorFolder. If the remembered folder
    // has been deleted, the call returns false and the next is tried.
    if ((lastFolder().isEmpty() || !PFMDirectoryShellTree->SelectFolder(lastFolder()))
        && (own.isEmpty() || !PFMDirectoryShellTree->SelectFolder(own)))
        PFMDirectoryShellTree->SelectFolder(ColorFolder);
    Folder = PFMDirectoryShellTree->SelectedPath();
    dirLabel->setText(Folder);
    // The preview works on its own copy, because clicking a file loads it into the palette
    // attached to this grid. Attaching the document's palette instead would let mere browsing
    // change the design.
    PreviewPalette = std::make_unique<TPalette>();
    if (ActiveDocument() && ActiveDocument()->DocumentPalette())
        PreviewPalette->Assign(*ActiveDocument()->DocumentPalette());
    ReviewPalette->SetPalette(PreviewPalette.get());
    Mode = ModeRead;
    StatusBar->SetPanelText(2, texts_.GetString(PalFileReadStatus));
    FillFileList();
}

void TPFMForm::FormShow()
{
    Folder = PFMDirectoryShellTree->SelectedPath();
    FillFileList();
}

// The list is read again at each show, since files may have come or gone since the window was
// built.
void TPFMForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Qt's accept and reject both end in done, so the clean-up happens here whichever way the dialog
// is finished.
void TPFMForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// Runs from done and again from the destructor. The second run does no harm: it detaches an
// already detached grid and resets an empty pointer. An empty Folder leaves the remembered folder
// as it was.
void TPFMForm::FormClose()
{
    if (!Folder.isEmpty())
        lastFolder() = Folder;
    // The preview grid must never paint a freed palette.
    ReviewPalette->SetPalette(nullptr);
    PreviewPalette.reset();
    FileNames.clear();
}

void TPFMForm::PFMDirectoryShellTreeChange()
{
    Folder = PFMDirectoryShellTree->SelectedPath();
    FillFileList();
    dirLabel->setText(Folder);
}

void TPFMForm::FillFileList()
{
    // Emptied before the folder test, so that having no folder shows an empty list and not the
    // previous folder's files. The test itself matters because QDir takes an empty path as the
    // current directory.
    ListBox->clear();
    FileNames.clear();
    if (Folder.isEmpty() || Folder == QLatin1String("0"))
        return;
    // Palette files whatever the case of their extension, as the program's
    // home system matches "*.fcr".
    FileNames = QDir(Folder).entryList({ QStringLiteral("*.fcr") }, QDir::Files, QDir::Name);
    ListBox->addItems(FileNames);
}

// A list widget can have a current item that is not selected, so both are required. Callers take
// the empty string as nothing chosen.
QString TPFMForm::SelectedItem() const
{
    const QListWidgetItem* item = ListBox->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TPFMForm::ListBoxClick()
{
    const QString item = SelectedItem();
    if (item.isEmpty())
        return;
    ReviewPalette->LoadFromFile(CombinePath(Folder, item));
    // The name placed here is what a double click in save mode writes to, and the text the user
    // edits for a rename.
    FileEdit->setText(item);
    ReviewPalette->update();
}

void TPFMForm::ReviewPaletteMouseMove()
{
    // The palette is gone once FormClose has run, and the grid may still report a move.
    if (!PreviewPalette)
        return;
    const int cursor = ReviewPalette->GetCursorIndex();
    StatusBar->SetPanelText(0, QString::number(cursor - 1));
    const TColorData& entry = PreviewPalette->GetColorData(cursor);
    // Each channel is shown as its complement: a stored red of 255 reads 0, and one of 55 reads
    // 200.
    StatusBar->SetPanelText(1,
        QString::asprintf("%d - %d - %d", 255 - entry.GetRed(), 255 - entry.GetGreen(), 255 - entry.GetBlue()));
}

// ---- modes ----

void TPFMForm::rztbReadClick()
{
    // Needed because finished operations call this method directly, without a click. setChecked
    // does not emit clicked, so the handler is not entered again.
    rztbRead->setChecked(true);
    Mode = ModeRead;
    StatusBar->SetPanelText(2, texts_.GetString(PalFileReadStatus));
}

void TPFMForm::rztbMergeClick()
{
    rztbMerge->setChecked(true);
    Mode = ModeMerge;
    StatusBar->SetPanelText(2, texts_.GetString(MergeStatus));
}

void TPFMForm::rztbSaveClick()
{
    rztbSave->setChecked(true);
    Mode = ModeSave;
    StatusBar->SetPanelText(2, texts_.GetString(PalFileSaveStatus));
}

void TPFMForm::rztbSaveAsClick()
{
    rztbSaveAs->setChecked(true);
    Mode = ModeSaveAs;
    // This mode takes its name from the edit and not from the list, so the edit is emptied and
    // given the focus for typing.
    FileEdit->clear();
    FileEdit->setFocus();
    StatusBar->SetPanelText(2, QString());
}

void TPFMForm::rztbDeleteClick()
{
    rztbDelete->setChecked(true);
    Mode = ModeDelete;
    StatusBar->SetPanelText(2, texts_.GetString(PalFileDeleteStatus));
}

void TPFMForm::rztbRenameClick()
{
    rztbRename->setChecked(true);
    Mode = ModeRename;
    StatusBar->SetPanelText(2, texts_.GetString(PalFileRenameStatus));
}

void TPFMForm::rztbExitClick()
{
    accept();
}

// ---- the operations ----

void TPFMForm::ListBoxDblClick()
{
    // Saving under a new name and renaming fall to the default branch and do nothing here; they
    // wait for Enter in the name edit. Reading needs no switch back because it is the resting
    // mode.
    const QString item = SelectedItem();
    if (item.isEmpty())
        return;
    // Only reading and merging change the design's palette: saving and
    // deleting a file leave the design, and its history, as they are.
    const QString path = CombinePath(Folder, item);
    switch (Mode) {
    case ModeRead:
        ReadPalette(path);
        break;
    case ModeMerge:
        MergePaletteFile(path);
        rztbReadClick();
        break;
    case ModeSave:
        // The target is the edit's text, which a click on the item has set to the item's name but
        // which the user can have changed since.
        SaveUnderName(FileEdit->text());
        rztbReadClick();
        break;
    case ModeDelete:
        Delete_File(path);
        FillFileList();
        rztbReadClick();
        ReviewPalette->ClearAll();
        break;
    default:
        break;
    }
}

void TPFMForm::ReadPalette(const QString& path)
{
    TDIB256Palette* grid = designGrid();
    if (!grid || !grid->GetPalette())
        return;
    // Read beside the design's palette first: a file that cannot be read
    // leaves the palette, and the design's history, as they were.
    TPalette read;
    // Starting from the design's palette means that whatever the load does not set compares as
    // equal below.
    read.Assign(*grid->GetPalette());
    if (!read.LoadFromFile(path)) {
        ShowMessageCode(ErrReadFile, mbOK, path);
        return;
    }
    // The palette the design already holds, read again, changes nothing: no step.
    if (read.GetColorCount() < read.GetUseColor() + 1)
        read.SetColorCount(uint16_t(read.GetUseColor() + 1));
    if (samePalette(read, *grid->GetPalette()))
        return;
    // The undo step must be stored before the grid loads the file, or it would hold the new
    // palette.
    if (ActiveDocument())
        ActiveDocument()->SaveUndoAll(hkPalette);
    grid->LoadFromFile(path);
    TPalette& palette = *grid->GetPalette();
    if (palette.GetColorCount() < palette.GetUseColor() + 1)
        palette.SetColorCount(uint16_t(palette.GetUseColor() + 1));
    RefreshActiveDocument(true);
}

void TPFMForm::MergePaletteFile(const QString& path)
{
    TDIB256Palette* grid = designGrid();
    if (!grid || !grid->GetPalette())
        return;
    // An unreadable file would merge the blank palette's colours: nothing then.
    TPalette loaded;
    if (!loaded.LoadFromFile(path)) {
        ShowMessageCode(ErrReadFile, mbOK, path);
        return;
    }
    // A merge that copies nothing changes nothing: no step.
    TPalette merged;
    // A trial merge on a copy tells by its return value whether anything would be copied. Only
    // then are the undo step stored and the merge repeated on the real palette, in that order.
    merged.Assign(*grid->GetPalette());
    if (MergePalette(merged, loaded) == 0)
        return;
    if (ActiveDocument())
        ActiveDocument()->SaveUndoAll(hkPalette);
    MergePalette(*grid->GetPalette(), loaded);
    // The merge wrote to the palette directly and not through the grid, so the grid is told
    // afterwards.
    grid->ColorChange();
    RefreshActiveDocument(true);
}

void TPFMForm::SavePalette(const QString& path)
{
    TDIB256Palette* grid = designGrid();
    if (!grid || !grid->GetPalette())
        return;
    // Without a chosen folder the name would land in the file system's root.
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) {
        ShowMessageCode(ErrCreateFile, mbOK, path);
        return;
    }
    try {
        // Failure comes in two forms: a false return is reported as a write error, a runtime_error
        // as a file that could not be created.
        if (!grid->SaveToFile(path))
            ShowMessageCode(ErrWriteFile, mbOK, path);
    } catch (const std::runtime_error&) {
        ShowMessageCode(ErrCreateFile, mbOK, path);
    }
}

void TPFMForm::SaveUnderName(QString name)
{
    if (name.isEmpty()) {
        palFileWarn(MessageStrings.GetString(0));
    } else {
        // The extension is added only to a name that has none: "sky" becomes "sky.fcr", while
        // "sky.fcr" stays.
        if (QFileInfo(name).suffix().isEmpty())
            name += PaletteExtension;
        SavePalette(CombinePath(Folder, name));
    }
    FillFileList();
}

// Whatever the outcome, Enter puts the window back into read mode, even after a cancelled or
// refused operation. In the modes without a branch here that is its whole effect.
void TPFMForm::FileEditKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != 13)
        return;
    if (Mode == ModeSaveAs)
        SaveAsFromEdit();
    else if (Mode == ModeRename)
        RenameFromEdit();
    rztbReadClick();
}

void TPFMForm::SaveAsFromEdit()
{
    QString name = FileEdit->text();
    if (name.isEmpty()) {
        palFileWarn(MessageStrings.GetString(0));
        FillFileList();
        return;
    }
    // Here any other ending is kept as part of the name: "sky.b" becomes "sky.b.fcr", while
    // "sky.FCR" stays as typed.
    if (!name.endsWith(PaletteExtension, Qt::CaseInsensitive))
        name += PaletteExtension;
    FileEdit->setText(name);
    const QString path = CombinePath(Folder, name);
    // The list is searched without regard to case, so "Sky.fcr" meets a listed "sky.fcr" even
    // where the file system tells them apart. The test on disk finds files that appeared after the
    // list was filled.
    const bool listed = FileNames.contains(name, Qt::CaseInsensitive) || QFileInfo::exists(path);
    // The question is asked only for a name in use, and anything but OK skips the save.
    if (!listed || ShowMessageCode(PalFileWarnNameInUse, mbOKCancel, MessageStrings.GetString(49)) == mrOk)
        SavePalette(path);
    FillFileList();
}

void TPFMForm::RenameFromEdit()
{
    QString name = FileEdit->text();
    if (name.isEmpty())
        return;
    // A name with a folder part could move the file elsewhere, so the name is tested before it is
    // joined to Folder.
    if (!IsPlainFileName(name)) {
        palFileWarn(texts_.GetString(PalFileNotPlainName));
        return;
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += PaletteExtension;
    // The old name comes from the list selection and the new one from the edit. An unchanged name
    // counts as in use, because the target then exists.
    const QString item = SelectedItem();
    if (item.isEmpty()) {
        palFileWarn(texts_.GetString(NoFileToRename), mtError);
        return;
    }
    const QString target = CombinePath(Folder, name);
    // Never over another file: QFile::rename refuses an existing target.
    if (QFileInfo::exists(target) || !QFile::rename(CombinePath(Folder, item), target))
        ShowMessageCode(PalFileWarnNameInUse, mbOK);
    FillFileList();
}

bool TPFMForm::Delete_File(const QString& path)
{
    // A refusal by the user gives false without a message; only a failed move is reported.
    const TrashResult result = AskAndTrash(path, texts_.GetString(PalFileConfirmTrash));
    if (result == TrashResult::Failed)
        palFileWarn(texts_.GetString(PalFileTrashFailed), mtError);
    return result == TrashResult::Trashed;
}
