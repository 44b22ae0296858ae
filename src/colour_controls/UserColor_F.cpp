// The library window itself: controls, loading and saving, the grid and the
// window's own file commands. The folder walks are in UserColorWalk.cpp and
// the printing in UserColorPrint.cpp.
#include "colour_controls/UserColor_F.h"
#include "colour_controls/PaneLayout.h"

#include "colour/ChoiceColor.h"
#include "colour/ColorBooks.h"
#include "colour_controls/DIB256Palette.h"
#include "colour/Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "colour_controls/CommonDialogs.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/StatusPanels.h"
#include "colour_controls/UserColorData_F.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/DocumentHost.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Keeps one list of user colours in memory and moves it between .ucl files, a grid of chips and
// the palette. Grid cells hold no data: clicks, drags and painting turn a cell into an entry
// number from 1, where 0 means no entry. File buttons mostly just set FileMode; the work is done
// by a later double click in the file list or Return in the name field, after which the mode falls
// back to reading. Modified and LibraryPath decide whether the list may be dropped and where it is
// saved, so code that replaces the list calls MayDropEntries first.
TUserColorLibForm* UserColorLibForm = nullptr;
TColorWaySource* ColorWaySource = nullptr;

namespace {

// The values are item numbers passed to texts_.GetString, so they must match the string table and
// cannot be renumbered here alone.
enum UserColorText {
    UserColorCaptionText = 0,
    ReadText = 1,
    SaveText = 2,
    SaveAsText = 3,
    DeleteText = 4,
    RenameText = 5,
    NewFileText = 6,
    NewFolderText = 7,
    AllOnPaletteText = 8,
    ExitText = 9,
    ConfirmTrash = 10,
    NotPlainName = 11,
    TrashFailed = 12,
    NewFolderPrompt = 13,
    FolderFailed = 14,
    EntriesText = 15,
    SaveChangesText = 18,
    LibraryFilter = 19,
};

const QString SourceFile = QStringLiteral("UserColor_F");
const QString Extension = QStringLiteral(".ucl");
// The highest cell that loading a whole library may write; rztbLoadOnPaletteClick drops the
// entries that would land beyond it.
constexpr int LastPaletteCell = 251;

QColor colorOf(const TColorData& c)
{
    return QColor(c.GetRed(), c.GetGreen(), c.GetBlue());
}

void warn(const QString& text)
{
    QApplication::beep();
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = text;
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// The grid draws each entry as a chip with its name under it.
class TChipDrawer : public QStyledItemDelegate {
public:
    explicit TChipDrawer(TUserColorLibForm* form) : QStyledItemDelegate(form), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TColorData* entry = form_->Entry(form_->EntryAt(index.row(), index.column()));
        painter->save();
        painter->fillRect(option.rect, QColor(0xC0, 0xC0, 0xC0));
        if (entry) {
            // The 20 pixels left free below the chip hold the name. In a cell 64 pixels high the
            // chip is 40 high, and the 16-pixel name strip starts just under it.
            const QRect chip = option.rect.adjusted(6, 4, -6, -20);
            painter->fillRect(chip, colorOf(*entry));
            painter->setPen(Qt::black);
            painter->drawText(QRect(option.rect.left(), chip.bottom() + 2, option.rect.width(), 16),
                Qt::AlignCenter, entry->GetColorName());
            // The current entry and the selection are separate things: the current one gets a red
            // frame even when it is also selected, other selected chips get the highlight colour.
            // Cells without an entry get neither.
            const bool current = form_->EntryAt(index.row(), index.column()) == form_->CurrentEntry;
            if (current || (option.state & QStyle::State_Selected)) {
                painter->setPen(QPen(current ? Qt::red : option.palette.highlight().color(), 2));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            }
        }
        // Pairs with the save above, so the pen and brush set for one cell do not carry over into
        // the next.
        painter->restore();
    }

private:
    TUserColorLibForm* form_;
};

} // namespace

QString PathNameReturn(const QString& folder, const QString& name)
{
    // The root folder is the usual case here: "/" and "reds.ucl" give "/reds.ucl", not
    // "//reds.ucl".
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

TUserColorLibForm::TUserColorLibForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("UserColorLibForm"));
    // Must come before BuildControls, which takes the button captions from this table.
    texts_.LoadStrings(BinFolder, LanguageName, QStringLiteral("UserColor"));
    BuildControls();
    setWindowTitle(texts_.GetString(UserColorCaptionText));
    resize(795, 626);
    ApplyFont();
    const QString start = UserColorLibraryFile::UserColorFolder();
    // The per-user colour folder is preferred; an empty answer falls back to ColorFolder.
    DirectoryShellTree->SelectFolder(start.isEmpty() ? ColorFolder : start);
    DirectoryShellTreeChange();
    // Connected only after the first folder is selected, which is why the handler is called by
    // hand just above to fill the label and the file list.
    connect(DirectoryShellTree, &TFolderTree::FolderChanged, this, &TUserColorLibForm::DirectoryShellTreeChange);
}

TUserColorLibForm::~TUserColorLibForm()
{
    // The global is cleared only when it points at this very window, so destroying a second
    // instance leaves the registered one reachable.
    if (UserColorLibForm == this)
        UserColorLibForm = nullptr;
}

QToolButton* TUserColorLibForm::AddButton(const char* name, int textItem, bool checkable)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(texts_.GetString(textItem));
    button->setCheckable(checkable);
    return button;
}

void TUserColorLibForm::BuildControls()
{
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("RzToolbar1"));
    rztbRead = AddButton("rztbRead", ReadText, true);
    rztbSave = AddButton("rztbSave", SaveText, true);
    rztbSaveAs = AddButton("rztbSaveAs", SaveAsText, true);
    rztbDelete = AddButton("rztbDelete", DeleteText, true);
    rztbRename = AddButton("rztbRename", RenameText, true);
    rztbNewFile = AddButton("rztbNewFile", NewFileText, true);
    rztbNewFolder = AddButton("rztbNewFolder", NewFolderText, false);
    rztbLoadOnPalette = AddButton("rztbLoadOnPalette", AllOnPaletteText, false);
    rztbExit = AddButton("rztbExit", ExitText, false);
    // A QButtonGroup is exclusive by default, so checking one of these six buttons releases the
    // others. New folder, load on palette and exit stay outside it because they act at once and
    // leave the chosen mode alone.
    auto* group = new QButtonGroup(this);
    for (QToolButton* b : { rztbRead, rztbSave, rztbSaveAs, rztbDelete, rztbRename, rztbNewFile })
        group->addButton(b);
    for (QToolButton* b : { rztbRead, rztbSave, rztbSaveAs, rztbDelete, rztbRename, rztbNewFile, rztbNewFolder,
             rztbLoadOnPalette, rztbExit })
        toolbar->addWidget(b);
    rztbRead->setChecked(true);
    connect(rztbRead, &QToolButton::clicked, this, &TUserColorLibForm::rztbReadClick);
    connect(rztbSave, &QToolButton::clicked, this, &TUserColorLibForm::rztbSaveClick);
    connect(rztbSaveAs, &QToolButton::clicked, this, &TUserColorLibForm::rztbSaveAsClick);
    connect(rztbDelete, &QToolButton::clicked, this, &TUserColorLibForm::rztbDeleteClick);
    connect(rztbRename, &QToolButton::clicked, this, &TUserColorLibForm::rztbRenameClick);
    connect(rztbNewFile, &QToolButton::clicked, this, &TUserColorLibForm::rztbNewFileClick);
    connect(rztbNewFolder, &QToolButton::clicked, this, &TUserColorLibForm::rztbNewFolderClick);
    connect(rztbLoadOnPalette, &QToolButton::clicked, this, &TUserColorLibForm::rztbLoadOnPaletteClick);
    connect(rztbExit, &QToolButton::clicked, this, &TUserColorLibForm::rztbExitClick);

    FileEdit = new QLineEdit(QStringLiteral("*.ucl"), this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    connect(FileEdit, &QLineEdit::returnPressed, this, [this] { FileEditKeyDown(Qt::Key_Return); });
    DirLabel = new QLabel(this);
    DirLabel->setObjectName(QStringLiteral("DirLabel"));
    DirLabel->setAlignment(Qt::AlignCenter);
    DirectoryShellTree = new TFolderTree(this);
    DirectoryShellTree->setObjectName(QStringLiteral("DirectoryShellTree"));
    // The combo is given the tree, so the tree has to be created first.
    rzShellCombo = new TFolderCombo(this, DirectoryShellTree);
    rzShellCombo->setObjectName(QStringLiteral("rzShellCombo"));
    FileListView = new QListWidget(this);
    FileListView->setObjectName(QStringLiteral("FileListView"));
    connect(FileListView, &QListWidget::itemDoubleClicked, this, &TUserColorLibForm::FileListViewDblClick);

    StringGrid = new QTableWidget(GridRows, GridColumns, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    StringGrid->verticalHeader()->setDefaultSectionSize(64);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid->setItemDelegate(new TChipDrawer(this));
    StringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a table arrive at its viewport, not at the table itself, so the filter that
    // starts drags has to sit there.
    StringGrid->viewport()->installEventFilter(this);
    connect(StringGrid, &QTableWidget::cellClicked, this, &TUserColorLibForm::StringGridClick);
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, &TUserColorLibForm::StringGridDblClick);
    connect(StringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = StringGrid->indexAt(at);
        // A valid cell is enough, even one without a chip: EditEntry then adds a new entry instead
        // of editing one.
        if (index.isValid())
            EditEntry(index.row(), index.column());
    });

    StatusBar = new TStatusPanels(this, { 250, 50, 100, 150, 100 }, { false, true, true, true, true });
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    Splitter2 = new QSplitter(this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->addWidget(PaneOf(
        this, { { rzShellCombo }, { DirLabel }, { DirectoryShellTree, 2 }, { FileEdit }, { FileListView, 1 } }));
    Splitter2->addWidget(StringGrid);
    Splitter2->setStretchFactor(1, 1);
    StackInPane(this, { { toolbar }, { Splitter2, 1 }, { StatusBar } });
}

void TUserColorLibForm::ApplyFont()
{
    ApplyProgramFont(this);
    ApplyProgramFont(StatusBar);
    ApplyProgramFont(StringGrid);
}

void TUserColorLibForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is hidden rather than closed by its exit button, so the list is read again at
    // each showing to pick up files that came or went meanwhile.
    FillFileList(CurrentFolder, QStringLiteral("*.ucl"));
}

// ---- loading and saving ----

bool TUserColorLibForm::LoadFromFile(const QString& path)
{
    const TMessageCode code = UserColorLibraryFile::Read(path, Entries);
    CurrentEntry = 0;
    Modified = false;
    LibraryPath = code == 0 ? path : QString();
    UpdateGrid();
    if (code == 0)
        return true;
    // Only this code goes to the error log, but every failure is shown to the user.
    if (code == ErrCreateFile)
        WriteErrorLog(code, SourceFile, QStringLiteral("TUserColorLibForm::LoadFromFile"), 667);
    ShowMessageCode(code, mbOK);
    return false;
}

// Refuses an empty list, and writes only if MayReplaceFile agrees to the path. False can thus mean
// nothing to save, a refusal or a failed write; in each case Modified stays as it was.
bool TUserColorLibForm::SaveToFile(const QString& path)
{
    if (Entries.empty())
        return false;
    if (!MayReplaceFile(path))
        return false;
    return WriteLibrary(path);
}

// The writing step shared by SaveToFile and MayDropEntries, with no question about replacing a
// file. Modified and LibraryPath change only after a successful write, so a failed one leaves the
// entries marked as unsaved.
bool TUserColorLibForm::WriteLibrary(const QString& path)
{
    const TMessageCode code = UserColorLibraryFile::Write(path, Entries);
    if (code != 0) {
        WriteErrorLog(code, SourceFile, QStringLiteral("TUserColorLibForm::SaveToFile"), code == ErrCreateFile ? 771 : 792);
        ShowMessageCode(code, mbOK);
        return false;
    }
    Modified = false;
    LibraryPath = path;
    // The print location names the library just saved.
    SetLocatePrint(path);
    return true;
}

// True means the caller may go on and replace the list. After Yes the answer is that of the save
// itself, so a failed or cancelled save also keeps the entries.
bool TUserColorLibForm::MayDropEntries()
{
    // An emptied list has nothing a file could keep.
    if (!Modified || Entries.empty())
        return true;
    const QString name = LibraryPath.isEmpty() ? windowTitle() : QFileInfo(LibraryPath).fileName();
    switch (AskToSaveChanges(texts_.GetString(SaveChangesText) + u' ' + name)) {
    case mrYes:
        break;
    case mrNo:
        // Answering No clears only the flag; the entries remain until the caller replaces them.
        Modified = false;
        return true;
    default:
        return false;
    }
    // The library's own file is written over unasked; a new one gets a name.
    if (!LibraryPath.isEmpty())
        return WriteLibrary(LibraryPath);
    TFileDialogRequest request;
    request.Save = true;
    request.Caption = texts_.GetString(SaveAsText);
    request.Folder = CurrentFolder;
    request.Filter = texts_.GetString(LibraryFilter);
    QString path = RunFileDialog(request, this);
    if (path.isEmpty())
        return false;
    // The dialog may return a name without the extension: "reds" becomes "reds.ucl", while
    // "reds.UCL" is left alone because case is ignored.
    if (!path.endsWith(Extension, Qt::CaseInsensitive))
        path += Extension;
    return SaveToFile(path);
}

void TUserColorLibForm::SetLocatePrint(const QString& text)
{
    if (PaletteWindow)
        PaletteWindow->rzedLocatePrint->setText(text);
}

// Copies just the fields named here; Flags and Fourth are not assigned, so a caller that needs
// them has to set them itself.
void TUserColorLibForm::CopyEntry(const TColorData& entry, TColorData& target)
{
    target.ColorName = entry.ColorName;
    target.FileName = entry.FileName;
    target.SetType(entry.GetType());
    target.Page = entry.Page;
    target.Number = entry.Number;
    target.SetRGBQuad(entry.GetRGBQuad());
}

// With no current entry the target is left untouched, so the caller should pass a record that
// already holds usable values.
void TUserColorLibForm::GetCurrentColor(TColorData& target) const
{
    if (const TColorData* entry = Entry(CurrentEntry))
        CopyEntry(*entry, target);
}

bool TUserColorLibForm::IsNameUnique(const QString& name) const
{
    for (int n = 1; n <= EntryCount(); ++n)
        if (n != CurrentEntry && Entry(n)->GetColorName().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

// Builds a new list from the chosen colours of the colour way, one entry for each code, named "1",
// "2" and so on. True means the list was built; with an empty name, or when the save does not go
// through, it simply stays in the window marked as modified.
bool TUserColorLibForm::LoadFromNewColorWay(const QString& name)
{
    const TChoiceColor* chosen = ColorWaySource ? ColorWaySource->ChosenColors() : nullptr;
    const TPalette* palette = PaletteWindow ? PaletteWindow->DIB256Palette->GetPalette() : nullptr;
    if (!chosen || !palette)
        return false;
    // Checked before the user is asked about unsaved entries, so a bad name costs nothing. An
    // empty name is allowed and means do not save.
    if (!name.isEmpty() && !IsPlainFileName(name + Extension)) {
        warn(texts_.GetString(NotPlainName));
        return false;
    }
    if (!MayDropEntries())
        return false;
    Entries.clear();
    LibraryPath.clear();
    for (int i = 0; i < chosen->GetCount(); ++i) {
        // Each chosen code is an index into the palette, which supplies the colour, page and
        // number.
        const TColorData& source = palette->GetColorData(chosen->Codes[size_t(i)]);
        auto entry = std::make_unique<TColorData>();
        entry->SetUserColor(0, source.Page, source.Number, source.GetRed(), source.GetGreen(), source.GetBlue(),
            nullptr, nullptr);
        entry->Fourth = source.Fourth;
        const uint16_t kind = source.GetKind();
        // Kinds up to ColorKindDezudez are merged into the type that SetUserColor has just set, so
        // its bits survive; for a higher kind the source type replaces it whole. This must
        // therefore follow SetUserColor.
        entry->SetType(kind <= ColorKindDezudez ? uint16_t(entry->GetType() | kind) : source.GetType());
        entry->SetColorName(QString::number(i + 1));
        entry->Flags |= ColorFlagColorName;
        Entries.push_back(std::move(entry));
    }
    CurrentEntry = 0;
    Modified = true;
    UpdateGrid();
    const QString folder = UserColorLibraryFile::UserColorFolder();
    if (!name.isEmpty() && !folder.isEmpty()) {
        SaveToFile(PathNameReturn(folder, name + Extension));
        DirectoryShellTree->SelectFolder(folder);
        // Filled after the save so that the new file is listed, and before SelectFileItem, which
        // can only find names already in the list.
        FillFileList(folder, QStringLiteral("*.ucl"));
        SelectFileItem(name + Extension);
    }
    return true;
}

// ---- the file list ----

void TUserColorLibForm::ClearFileList()
{
    FileListView->clear();
}

void TUserColorLibForm::FillFileList(const QString& folder, const QString& mask)
{
    ClearFileList();
    // A folder given as "0" counts as no folder, like an empty one, and leaves the list empty.
    if (folder.isEmpty() || folder == QLatin1String("0"))
        return;
    // Libraries whatever the case of their extension, as the program's home
    // system matches the mask.
    FileListView->addItems(QDir(folder).entryList({ mask }, QDir::Files, QDir::Name));
}

void TUserColorLibForm::SelectFileItem(const QString& name)
{
    const auto found = FileListView->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        FileListView->setCurrentItem(found.first());
}

QString TUserColorLibForm::SelectedFile() const
{
    const QListWidgetItem* item = FileListView->currentItem();
    // A list can have a current item that is no longer selected, so both are checked; otherwise a
    // file the user has deselected could be saved over or deleted.
    return item && item->isSelected() ? PathNameReturn(CurrentFolder, item->text()) : QString();
}

// Asks nothing about unsaved entries, since LoadFromFile replaces them; callers have to settle
// that first. The list is filled before the file name is looked up in it.
void TUserColorLibForm::ShowLibrary(const QString& path)
{
    const QFileInfo info(path);
    DirectoryShellTree->SelectFolder(info.absolutePath());
    CurrentFolder = info.absolutePath();
    FillFileList(CurrentFolder, QStringLiteral("*.ucl"));
    SelectFileItem(info.fileName());
    LoadFromFile(path);
    setWindowTitle(path);
}

void TUserColorLibForm::DirectoryShellTreeChange()
{
    CurrentFolder = DirectoryShellTree->SelectedPath();
    DirLabel->setText(CurrentFolder);
    FillFileList(CurrentFolder, QStringLiteral("*.ucl"));
}

// ---- the grid ----

int TUserColorLibForm::EntryAt(int row, int column) const
{
    // Row 2, column 3 gives 2 * 5 + 3 + 1 = 14. The column is checked separately because a column
    // of 5 would otherwise yield the first entry of the next row.
    const int n = row * GridColumns + column + 1;
    return row >= 0 && column >= 0 && column < GridColumns && n <= EntryCount() ? n : 0;
}

void TUserColorLibForm::UpdateGrid()
{
    // Rounds up to whole rows and never goes below GridRows: 350 entries fit in 70 rows, while 351
    // give (351 + 4) / 5 = 71.
    StringGrid->setRowCount(std::max(GridRows, (EntryCount() + GridColumns - 1) / GridColumns));
    StringGrid->viewport()->update();
    StatusBar->SetPanelText(4, texts_.GetString(EntriesText).arg(EntryCount()));
}

void TUserColorLibForm::ShowEntry(int n)
{
    CurrentEntry = n;
    const TColorData* entry = Entry(n);
    if (entry) {
        // The reverse of EntryAt: entry 14 gives 13 / 5 = row 2 and 13 % 5 = column 3.
        StringGrid->setCurrentCell((n - 1) / GridColumns, (n - 1) % GridColumns);
        StringGrid->scrollTo(StringGrid->model()->index((n - 1) / GridColumns, (n - 1) % GridColumns));
        StatusBar->SetPanelText(1, QString::number(n));
        StatusBar->SetPanelText(2,
            QString::asprintf("%d-%d-%d", entry->GetRed(), entry->GetGreen(), entry->GetBlue()));
        StatusBar->SetPanelText(3, entry->GetColorName());
    }
    StringGrid->viewport()->update();
}

void TUserColorLibForm::StringGridClick(int row, int column)
{
    const int n = EntryAt(row, column);
    if (n)
        ShowEntry(n);
}

void TUserColorLibForm::StringGridDblClick(int row, int column)
{
    const int n = EntryAt(row, column);
    TDIB256Palette* grid = PaletteWindow ? PaletteWindow->DIB256Palette : nullptr;
    if (!n || !grid || !grid->GetPalette())
        return;
    ShowEntry(n);
    // The undo step has to be taken before the cell is overwritten, or it would record the new
    // colour.
    PaletteWindow->PushColorUndo();
    TColorData color;
    GetCurrentColor(color);
    grid->SetUserColor(uint8_t(grid->GetChoiceIndex()), color);
    RefreshActiveDocument(true);
}

void TUserColorLibForm::EditEntry(int row, int column)
{
    const int n = EntryAt(row, column);
    // A new entry is checked against every name: no entry is current then.
    CurrentEntry = n;
    // Kept apart from CurrentEntry because the dialog reports back through UserDataOnChange, which
    // uses this number to tell editing from adding; 0 means add.
    editedEntry_ = n;
    TUserColorDataForm dialog(this);
    dialog.EditingFlag = n != 0;
    dialog.EditedColor = Entry(n);
    dialog.OnNotify = [this](TUserColorDataForm* sender) { UserDataOnChange(sender); };
    dialog.exec();
    editedEntry_ = 0;
}

void TUserColorLibForm::UserDataOnChange(TUserColorDataForm* dialog)
{
    if (dialog->ResultCode == TUserColorDataForm::ResultOk) {
        if (TColorData* entry = Entry(editedEntry_)) {
            dialog->ColorOf(*entry);
        } else {
            auto added = std::make_unique<TColorData>();
            dialog->ColorOf(*added);
            Entries.push_back(std::move(added));
            // Once added, the entry becomes the edited one, so a further OK from the same dialog
            // changes it instead of adding a second copy.
            editedEntry_ = EntryCount();
        }
        Modified = true;
        ShowEntry(editedEntry_);
    } else if (dialog->ResultCode == TUserColorDataForm::ResultDelete && Entry(editedEntry_)) {
        Entries.erase(Entries.begin() + (editedEntry_ - 1));
        Modified = true;
        // Entries behind the erased one move down by one, so entry 4 becomes 3 when 3 goes. Both
        // numbers are reset so that neither points at a neighbour.
        editedEntry_ = 0;
        CurrentEntry = 0;
    }
    UpdateGrid();
}

// ---- dragging chips to the palette ----

QList<int> TUserColorLibForm::SelectedEntries() const
{
    QList<int> numbers;
    for (const QTableWidgetSelectionRange& range : StringGrid->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
                if (const int n = EntryAt(row, column))
                    numbers << n;
    // Ranges may come in any order; sorting by entry number gives row order, since numbers rise
    // along each row and then downwards.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Turns a left press followed by enough movement into a drag. Press and release are only noted and
// passed on, so ordinary clicking and selecting still work.
bool TUserColorLibForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            pressed_ = press->button() == Qt::LeftButton;
            pressAt_ = press->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressed_ = false;
        } else if (event->type() == QEvent::MouseMove && pressed_) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both directions: 6 pixels right and 4 down count as 10.
            // Smaller movements are left to the grid as part of a click or selection.
            if ((move->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag begins so that later moves cannot start another one;
                // returning true then keeps this move from changing the selection being dragged.
                pressed_ = false;
                StartDrag();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUserColorLibForm::StartDrag()
{
    const QList<int> numbers = SelectedEntries();
    if (numbers.isEmpty())
        return;
    QStringList text;
    for (int n : numbers)
        text << QString::number(n);
    auto* data = new QMimeData;
    // Only entry numbers travel, for example "3,4,5", so the receiver has to look the colours up
    // in this window's list.
    data->setData(QString::fromLatin1(DragMimeType), text.join(u',').toLatin1());
    auto* drag = new QDrag(StringGrid);
    drag->setMimeData(data);
    DragFlag = 1;  // the palette window's drop handler clears it
    drag->exec(Qt::CopyAction);
}

// ---- the window's own commands ----

void TUserColorLibForm::EndFileOperation()
{
    // Checking a button from code does not emit clicked, so FileMode has to be set here as well.
    rztbRead->setChecked(true);
    FileMode = ModeRead;
}

void TUserColorLibForm::rztbReadClick()
{
    FileMode = ModeRead;
}

void TUserColorLibForm::rztbSaveClick()
{
    FileMode = ModeSave;
}

void TUserColorLibForm::rztbSaveAsClick()
{
    FileMode = ModeSaveAs;
    // The field normally shows the file mask, which must not be taken as a name, so it is emptied
    // and given the focus for typing.
    FileEdit->clear();
    FileEdit->setFocus();
}

void TUserColorLibForm::rztbDeleteClick()
{
    FileMode = ModeDelete;
}

void TUserColorLibForm::rztbRenameClick()
{
    FileMode = ModeRename;
}

void TUserColorLibForm::rztbNewFileClick()
{
    if (!MayDropEntries()) {
        // The click has already checked the new-file button, so even when the user cancels the
        // toolbar must be put back to reading.
        EndFileOperation();
        return;
    }
    Entries.clear();
    LibraryPath.clear();
    CurrentEntry = 0;
    Modified = false;
    UpdateGrid();
    setWindowTitle(texts_.GetString(UserColorCaptionText));
    EndFileOperation();
}

void TUserColorLibForm::rztbNewFolderClick()
{
    QString name;
    TInputQueryRequest request;
    request.Caption = texts_.GetString(NewFolderText);
    request.Prompt = texts_.GetString(NewFolderPrompt);
    if (!InputQuery(request, name, this) || name.isEmpty())
        return;
    if (!IsPlainFileName(name)) {
        warn(texts_.GetString(NotPlainName));
        return;
    }
    const QString folder = PathNameReturn(CurrentFolder, name);
    // The empty folder is tested first, since the joined path would otherwise lie in the root.
    // mkdir creates a single level and also fails when the folder already exists.
    if (CurrentFolder.isEmpty() || !QDir().mkdir(folder)) {
        warn(texts_.GetString(FolderFailed));
        return;
    }
    DirectoryShellTree->SelectFolder(folder);
}

void TUserColorLibForm::rztbLoadOnPaletteClick()
{
    TDIB256Palette* grid = PaletteWindow ? PaletteWindow->DIB256Palette : nullptr;
    if (!grid || !grid->GetPalette() || Entries.empty())
        return;
    const int first = grid->GetChoiceIndex();
    // From cell 250 with five entries the sum is 254, cut to 251, so only the first two entries
    // are loaded.
    const int last = std::min(first + int(Entries.size()) - 1, LastPaletteCell);
    // The whole load is one step of the design's undo.
    PaletteWindow->PushColorUndoRange(first, last);
    for (int cell = first; cell <= last; ++cell)
        grid->SetUserColor(uint8_t(cell), *Entries[size_t(cell - first)]);
    RefreshActiveDocument(true);
}

void TUserColorLibForm::rztbExitClick()
{
    hide();
}

void TUserColorLibForm::FileListViewDblClick()
{
    // The path is taken once, up front, because filling the list again below clears the selection
    // it comes from.
    const QString path = SelectedFile();
    if (path.isEmpty())
        return;
    switch (FileMode) {
    case ModeRead:
        if (!MayDropEntries())
            return;
        if (LoadFromFile(path))
            setWindowTitle(path);
        break;
    case ModeSave:
        SaveToFile(path);
        break;
    case ModeDelete:
        Delete_File(path);
        break;
    // Save as and rename take their name from the edit field, so a double click does nothing then
    // and the mode stays on.
    default:
        return;
    }
    FillFileList(CurrentFolder, QStringLiteral("*.ucl"));
    EndFileOperation();
}

void TUserColorLibForm::FileEditKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (FileMode == ModeSaveAs)
        SaveAsFromEdit();
    else if (FileMode == ModeRename)
        RenameFromEdit();
    else
        return;
    // Reached whether or not the save or rename worked: the list is read again and the mode ends,
    // so another try starts with the button.
    FillFileList(CurrentFolder, QStringLiteral("*.ucl"));
    EndFileOperation();
}

void TUserColorLibForm::SaveAsFromEdit()
{
    QString name = FileEdit->text();
    if (!IsPlainFileName(name)) {
        warn(name.isEmpty() ? MessageStrings.GetString(0) : texts_.GetString(NotPlainName));
        return;
    }
    // Any other ending is kept and extended: "reds.txt" is saved as "reds.txt.ucl".
    if (!name.endsWith(Extension, Qt::CaseInsensitive))
        name += Extension;
    const QString path = PathNameReturn(CurrentFolder, name);
    if (SaveToFile(path))
        setWindowTitle(path);
}

void TUserColorLibForm::RenameFromEdit()
{
    QString name = FileEdit->text();
    const QString source = SelectedFile();
    if (source.isEmpty() || name.isEmpty())
        return;
    if (!IsPlainFileName(name)) {
        warn(texts_.GetString(NotPlainName));
        return;
    }
    // Unlike saving, renaming adds the extension only when the name has none, so "reds.txt" stays
    // as typed and then no longer matches the list's *.ucl mask.
    if (QFileInfo(name).suffix().isEmpty())
        name += Extension;
    const QString target = PathNameReturn(CurrentFolder, name);
    // An existing target is refused rather than replaced, and it shares one message with a rename
    // that fails.
    if (QFileInfo::exists(target) || !QFile::rename(source, target))
        ShowMessageCode(0x80000004u, mbOK);
}

// True only when the file really went to the trash. Other outcomes give false, and only Failed
// brings up a warning.
bool TUserColorLibForm::Delete_File(const QString& path)
{
    const TrashResult result = AskAndTrash(path, texts_.GetString(ConfirmTrash));
    if (result == TrashResult::Failed)
        warn(texts_.GetString(TrashFailed));
    return result == TrashResult::Trashed;
}
