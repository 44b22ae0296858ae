/*
 * Shows the ".apt" files of one folder as a grid of thumbnails and runs the chosen function on
 * them. SetFolder notes the folder, RefreshList reads it into Names and Tables, and layOutGrid
 * sizes the grid to match; painting and clicks then find their table through entryAt. The function
 * buttons only set Mode: the work waits for a double click on a cell or Enter in Edit1, and the
 * folder is read again afterwards. When the canvas is not 8-bit, a double click hands the path to
 * OnTableChosen and closes the window. InitTable must follow construction, as the constructor
 * leaves the list empty.
 */
#include "palette/APTable_F.h"

#include "colour/Palette.h"
#include "colour_controls/FolderTree.h"
#include "files/AptFile.h"
#include "files/FileType.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/FileGlyphs.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteCanvas.h"
#include "platform/IniFile.h"
#include "viewer/MainImage.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <algorithm>

TAPTableForm* APTableForm = nullptr;

namespace {

// Items of the "Common" section.
constexpr int AptCmnSave = 20, AptCmnSaveAs = 21, AptCmnDelete = 22, AptCmnRename = 23, AptCmnExit = 24;
// Items of the "APTable" section.
constexpr int AptTxtDeleteAsk = 0, AptTxtNotTrashed = 1;
// Item of the "Message" section: the question whether to replace a file.
constexpr int AptMsgReplace = 49;
// Shown in three cases: a name that gives no path in the folder, a Save As name already in the
// list, and a rename that fails.
constexpr TMessageCode WarnNameInUse = 0x80000004u;

// Paints each grid cell through the window.
class AptGridDelegate : public QStyledItemDelegate {
public:
    explicit AptGridDelegate(TAPTableForm* form) : QStyledItemDelegate(form), form_(form) { }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The highlight goes first, so that the thumbnail and the name are drawn on top of it.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        form_->DrawGridDrawCell(*painter, option.rect, index.row(), index.column());
    }

private:
    TAPTableForm* form_;
};

// A function button: its picture with the caption under it.
QToolButton* aptToolButton(
    QToolBar* bar, const char* name, const QString& text, bool checkable, TFileGlyph glyph)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(FileGlyph(glyph));
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(60, 40);
    bar->addWidget(b);
    return b;
}

// Loads the section anew on each call, so the text follows the language set at that moment.
QString aptText(int i)
{
    TStringTable table;
    table.LoadStrings(BinFolder, LanguageName, QStringLiteral("APTable"));
    return table.GetString(i);
}

} // namespace

TAPTableForm::TAPTableForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("APTableForm"));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("After Processing Table"));
    buildControls();
    ApplyProgramFont(this);
    resize(696, 600);
    // FormCreate: the configured treatment folder, made on first use; a
    // folder that cannot be made is reported when a table is saved.
    PrepareTreatmentFolder();
    // Sets only the folder and the two folder controls; the grid stays empty until InitTable or
    // RefreshList runs.
    SetFolder(TreatmentFolder);
    APTableForm = this;
}

TAPTableForm::~TAPTableForm()
{
    // The last folder is written here and not on closing, so a window that is merely hidden does
    // not store it.
    platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    ini.WriteString(QStringLiteral("APTable"), QStringLiteral("DirectoryName"), Folder);
    // A newer window may have taken over the global pointer; only the window it still points to
    // may clear it.
    if (APTableForm == this)
        APTableForm = nullptr;
}

void TAPTableForm::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    const auto button = [this](const char* name, int caption, bool checkable, TFileGlyph glyph) {
        return aptToolButton(RzToolbar1, name, CommonStrings.GetString(caption), checkable, glyph);
    };
    rztbSaveAs = button("rztbSaveAs", AptCmnSaveAs, true, TFileGlyph::SaveAs);
    rztbSave = button("rztbSave", AptCmnSave, true, TFileGlyph::Save);
    rztbDelete = button("rztbDelete", AptCmnDelete, true, TFileGlyph::Delete);
    rztbRename = button("rztbRename", AptCmnRename, true, TFileGlyph::Rename);
    rztbExit = button("rztbExit", AptCmnExit, false, TFileGlyph::Exit);
    // The tags count up from ModeSaveAs, so the order of the buttons in this list must match the
    // order of TMode: Save As 1, Save 2, Delete 3, Rename 4. Each lambda keeps its own copy of the
    // tag.
    int tag = ModeSaveAs;
    for (QToolButton* b : { rztbSaveAs, rztbSave, rztbDelete, rztbRename }) {
        connect(b, &QToolButton::clicked, this, [this, b, tag] {
            // One of the group down at most; any press sets the mode.
            for (QToolButton* other : { rztbSaveAs, rztbSave, rztbDelete, rztbRename })
                if (other != b)
                    other->setChecked(false);
            sbFunctionClick(tag);
        });
        ++tag;
    }
    connect(rztbExit, &QToolButton::clicked, this, &TAPTableForm::rztbExitClick);
    layout->addWidget(RzToolbar1);

    RzToolbar2 = new QToolBar(this);
    RzToolbar2->setObjectName(QStringLiteral("RzToolbar2"));
    lbPath = new QLabel(QStringLiteral("Path"), RzToolbar2);
    lbPath->setObjectName(QStringLiteral("lbPath"));
    RzToolbar2->addWidget(lbPath);
    // Made before the combo, which needs the tree in its constructor, and without a parent; the
    // splitter adopts it further down.
    DirectoryListBox = new TFolderTree;
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    RzShellCombo1 = new TFolderCombo(RzToolbar2, DirectoryListBox);
    RzShellCombo1->setObjectName(QStringLiteral("RzShellCombo1"));
    RzShellCombo1->setMinimumWidth(220);
    RzToolbar2->addWidget(RzShellCombo1);
    Edit1 = new QLineEdit(RzToolbar2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(140);
    // The action is kept because a widget in a QToolBar is shown and hidden through its action,
    // not through the widget itself.
    edit1Action_ = RzToolbar2->addWidget(Edit1);
    RzSpacer1 = new QWidget(RzToolbar2);
    RzSpacer1->setObjectName(QStringLiteral("RzSpacer1"));
    RzSpacer1->setFixedWidth(72);
    RzToolbar2->addWidget(RzSpacer1);
    sbZoomOut = new QToolButton(RzToolbar2);
    sbZoomOut->setObjectName(QStringLiteral("sbZoomOut"));
    sbZoomOut->setText(QStringLiteral("-"));
    sbZoomOut->setToolTip(QStringLiteral("Zoom Out"));
    RzToolbar2->addWidget(sbZoomOut);
    txtZoom = new QLineEdit(QStringLiteral("1"), RzToolbar2);
    txtZoom->setObjectName(QStringLiteral("txtZoom"));
    txtZoom->setFixedWidth(36);
    RzToolbar2->addWidget(txtZoom);
    sbZoom = new QToolButton(RzToolbar2);
    sbZoom->setObjectName(QStringLiteral("sbZoom"));
    sbZoom->setText(QStringLiteral("+"));
    sbZoom->setToolTip(QStringLiteral("Zoom In"));
    RzToolbar2->addWidget(sbZoom);
    layout->addWidget(RzToolbar2);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Edit1KeyDown(13); });
    Edit1->installEventFilter(this);
    connect(sbZoom, &QToolButton::clicked, this, &TAPTableForm::sbZoomClick);
    connect(sbZoomOut, &QToolButton::clicked, this, &TAPTableForm::sbZoomOutClick);
    connect(txtZoom, &QLineEdit::textChanged, this, &TAPTableForm::txtZoomChange);
    // Matches the starting zoom of 1; the text was set before the signal was connected, so
    // txtZoomChange has not run yet.
    sbZoomOut->setEnabled(false);

    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(DirectoryListBox);
    connect(DirectoryListBox, &TFolderTree::FolderChanged, this, [this] { DirectoryListBoxChange(); });
    DrawGrid = new QTableWidget(splitter);
    DrawGrid->setObjectName(QStringLiteral("DrawGrid"));
    DrawGrid->horizontalHeader()->hide();
    DrawGrid->verticalHeader()->hide();
    DrawGrid->horizontalHeader()->setDefaultSectionSize(CellWidth);
    DrawGrid->verticalHeader()->setDefaultSectionSize(CellHeight);
    DrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid->setItemDelegate(new AptGridDelegate(this));
    DrawGrid->viewport()->installEventFilter(this);
    connect(DrawGrid, &QTableWidget::cellDoubleClicked, this, &TAPTableForm::DrawGridDblClick);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({ 200, 496 });
    layout->addWidget(splitter, 1);
}

// Watches two children without consuming their events: the grid's viewport for its width, and
// Edit1 for double clicks.
bool TAPTableForm::eventFilter(QObject* watched, QEvent* event)
{
    // A resize that leaves the column count as it is needs no new layout. At 100 a column, going
    // from 430 to 480 wide keeps 4 columns, while 510 gives 5 and moves the entries to other
    // cells.
    if (watched == DrawGrid->viewport() && event->type() == QEvent::Resize && columnCount() != DrawGrid->columnCount())
        layOutGrid();
    // Queued so that it runs after the line edit has handled the double click itself, which
    // selects just one word and would otherwise replace the full selection.
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick)
        QMetaObject::invokeMethod(Edit1, [edit = Edit1] { edit->selectAll(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void TAPTableForm::closeEvent(QCloseEvent* event)
{
    // With FreeOnClose set the object goes once control is back in the event loop, so a handler
    // that called close() can still finish. Otherwise the window is hidden and keeps its folder,
    // list and mode.
    if (FreeOnClose) {
        event->accept();
        deleteLater();
        return;
    }
    event->ignore();
    hide();
}

// ---- folder and list ---------------------------------------------------------------

void TAPTableForm::SetFolder(const QString& folder)
{
    // Does not read the folder; callers refresh the list themselves. A folder that does not exist
    // is still kept and shown in the combo, while the tree stays where it was.
    Folder = folder;
    RzShellCombo1->setEditText(folder);
    if (QDir(folder).exists()) {
        // Without the blocker the selection could emit FolderChanged, which leads through
        // DirectoryListBoxChange back into this method.
        const QSignalBlocker block(DirectoryListBox);
        DirectoryListBox->SelectFolder(folder);
    }
}

// Fits the window to the depth of the current canvas, so it has to run again when that depth
// changes. The name box and the function buttons are there for 8-bit canvases only.
void TAPTableForm::InitTable()
{
    const bool eight = CanvasBitsPerPixel() == 8;
    edit1Action_->setVisible(eight);
    RzToolbar1->setVisible(eight);
    // The spacer takes over the minimum width of the hidden name box, 72 + 140 = 212, so the zoom
    // controls keep roughly their place.
    RzSpacer1->setFixedWidth(eight ? 72 : 72 + Edit1->minimumWidth());
    RefreshList();
}

void TAPTableForm::DirectoryListBoxChange()
{
    SetFolder(DirectoryListBox->SelectedPath());
    refreshAndRepaint();
}

void TAPTableForm::RefreshList()
{
    Names.clear();
    Tables.clear();
    // An empty folder name and the text "0" both count as no folder and give an empty list.
    if (!Folder.isEmpty() && Folder != QLatin1String("0")) {
        QDir dir(Folder);
        dir.setSorting(QDir::Name);
        dir.setFilter(QDir::Files | QDir::CaseSensitive);
        dir.setNameFilters({ QStringLiteral("*.apt") });
        Names = dir.entryList();
        // Second pass, run only when no lower-case ".apt" was found: it goes through all files and
        // accepts the extension in any case, such as ".APT".
        if (Names.isEmpty()) {
            dir.setFilter(QDir::Files);
            for (const QString& name : dir.entryList({ QStringLiteral("*") }))
                if (FileExtension(name).compare(QLatin1String(".apt"), Qt::CaseInsensitive) == 0)
                    Names << name;
        }
    }
    for (const QString& name : Names) {
        QFile file(QDir(Folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        TFileInfor entry;
        // A file skipped here gets no cell but stays in Names, so saveAs still asks before
        // replacing it.
        if (LoadFromSarvikTag(file, entry, ftApt) != NoError || !entry.Thumbnail)
            continue;
        Tables.push_back({ name, *entry.Thumbnail });
    }
    layOutGrid();
}

// Whole cells that fit the viewport, and at least one: layOutGrid divides by this number.
int TAPTableForm::columnCount() const
{
    return std::max(1, DrawGrid->viewport()->width() / CellWidth);
}

void TAPTableForm::layOutGrid()
{
    const int columns = columnCount();
    const int count = int(Tables.size());
    DrawGrid->setColumnCount(columns);
    // Rounds up to whole rows: with 5 columns, 10 tables give 9 / 5 + 1 = 2 rows and 11 give 10 /
    // 5 + 1 = 3. No tables give no rows.
    DrawGrid->setRowCount(count == 0 ? 0 : (count - 1) / columns + 1);
    DrawGrid->viewport()->update();
}

void TAPTableForm::refreshAndRepaint()
{
    RefreshList();
    DrawGrid->viewport()->update();
}

// The pointer is into Tables and holds only until the next RefreshList. Negative cells, which Qt
// reports when there is no current cell, and the blank cells after the last table give null.
const TAPTableForm::TableEntry* TAPTableForm::entryAt(int row, int column) const
{
    if (row < 0 || column < 0)
        return nullptr;
    // With 5 columns, row 2 and column 1 give entry 11. The grid's own column count is used, the
    // one the cells were laid out with.
    const size_t i = size_t(row) * size_t(DrawGrid->columnCount()) + size_t(column);
    return i < Tables.size() ? &Tables[i] : nullptr;
}

// ---- drawing and zoom ---------------------------------------------------------------

int TAPTableForm::zoom() const
{
    // Text that is not a number, an empty box, 0 and negative numbers all count as zoom 1.
    bool ok = false;
    const int z = txtZoom->text().trimmed().toInt(&ok);
    return ok && z >= 1 ? z : 1;
}

void TAPTableForm::DrawGridDrawCell(QPainter& painter, const QRect& rect, int row, int column)
{
    const TableEntry* entry = entryAt(row, column);
    if (!entry)
        return;
    // Three zoom steps add one to the magnification: zoom 1 gives 1, zoom 4 gives 2, zoom 7 gives
    // 3.
    const double f = (zoom() + 2) / 3.0;
    // Enlarges by taking a smaller top-left part of the thumbnail and stretching it over the same
    // 80 x 100 space. At zoom 4 that part is 40 x 50.
    const QRect source(0, 0, int(std::trunc(80 / f)), int(std::trunc(100 / f)));
    painter.drawImage(QRect(rect.left() + 10, rect.top() + 5, 80, 100), entry->Thumbnail, source);
    const int h = painter.fontMetrics().height();
    painter.drawText(QRect(rect.left() + 5, rect.top() + 110, 80, h), Qt::AlignLeft | Qt::TextSingleLine, entry->Name);
}

void TAPTableForm::sbZoomClick()
{
    // Setting the text triggers txtZoomChange, which repaints the grid. Unusable text counts as 1,
    // so the first press gives 2.
    txtZoom->setText(QString::number(zoom() + 1));
}

void TAPTableForm::sbZoomOutClick()
{
    const int z = zoom();
    txtZoom->setText(QString::number(z > 1 ? z - 1 : 1));
}

void TAPTableForm::txtZoomChange()
{
    // Zoom 1 is the smallest: zooming out further would change nothing.
    sbZoomOut->setEnabled(zoom() > 1);
    DrawGrid->viewport()->update();
}

void TAPTableForm::rztbExitClick()
{
    close();
}

// ---- the functions ------------------------------------------------------------------

void TAPTableForm::sbFunctionClick(int tag)
{
    // The mode stays set after an action, so the next double click or Enter repeats the same
    // function. Save As and Rename take their name from the box, hence the focus.
    Mode = tag;
    if (Mode == ModeSaveAs || Mode == ModeRename)
        Edit1->setFocus();
}

void TAPTableForm::reportSave(TMessageCode code, const QString& path)
{
    if (code == NoError)
        return;
    WriteErrorLog(code, QStringLiteral("APTable_F"), QStringLiteral("TAPTableForm::SaveToAPTFile"), __LINE__);
    ShowMessageCode(code, mbOK, path);
}

TMessageCode TAPTableForm::SaveToAPTFile(const QString& path)
{
    TMainImageForm* canvas = ActiveCanvas();
    TUnionBitmap* image = CanvasImage();
    const TPalette* palette = CanvasPalette();
    // Tables are made from 8-bit images only; without a canvas, an image or a palette there is
    // nothing to write either, and the caller gets the same write error.
    if (!canvas || !image || !palette || image->BitsPerPixel != 8)
        return ErrWriteFile;
    AptSource source;
    source.Image = image;
    source.Palette = palette;
    source.CanvasSize = canvas->CanvasSize;
    source.Area = TileRect { 0, 0, image->Width, image->Height };
    const VQWorkArea* workArea = canvas->WorkArea.get();
    if (workArea && workArea->Mask) {
        const QRect& b = workArea->Bounds;
        // Right and bottom are exclusive, hence left + width instead of QRect::right(), which is
        // one less. Bounds starting at -10 with a width of 50 give 0 to 40.
        source.Area = TileRect { std::max(0, b.left()), std::max(0, b.top()),
            std::min(image->Width, b.left() + b.width()), std::min(image->Height, b.top() + b.height()) };
        source.Masked = true;
    }
    return SaveAptFile(path, source);
}

void TAPTableForm::saveOver(const QString& path)
{
    // The table is written whole to a temporary file and renamed over the
    // old one, so a failed save leaves the old table as it was.
    reportSave(SaveToAPTFile(path), path);
}

void TAPTableForm::saveAs(const QString& name)
{
    // A folder that is not there is not the name's fault.
    if (!QFileInfo(Folder).isDir()) {
        reportSave(ErrCreateFile, Folder);
        return;
    }
    QString path;
    if (!AptPathInFolder(Folder, name, path)) {
        ShowMessageCode(WarnNameInUse, mbOK, name);
        return;
    }
    // Compared without case, so "Rose.apt" clashes with "rose.apt". Names is searched and not
    // Tables, to include files whose thumbnail could not be read.
    const bool clash = std::any_of(Names.begin(), Names.end(),
        [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    if (clash && ShowMessageCode(WarnNameInUse, mbOKCancel, MessageStrings.GetString(AptMsgReplace)) != mrOk)
        return;
    const TMessageCode code = SaveToAPTFile(path);
    reportSave(code, path);
    // After a failure the typed name is left in the box for another try.
    if (code != NoError)
        return;
    // The box names the table now saved, ready to be typed over.
    Edit1->setText(name);
    Edit1->selectAll();
}

// Takes the new name from Edit1; the caller refreshes the list.
void TAPTableForm::renameTo(const QString& oldName)
{
    QString path;
    const QString newName = WithAptExtension(Edit1->text());
    // QFile::rename does not overwrite: if a file with the new name exists it fails, both files
    // stay as they are and the message appears.
    if (!AptPathInFolder(Folder, newName, path) || !QFile::rename(QDir(Folder).filePath(oldName), path))
        ShowMessageCode(WarnNameInUse, mbOK, newName);
}

// Any answer but Yes keeps the file.
void TAPTableForm::deleteTable(const QString& name)
{
    TMessageRequest ask;
    ask.Kind = mtConfirmation;
    ask.Caption = windowTitle();
    ask.Text = aptText(AptTxtDeleteAsk) + QStringLiteral("\n") + name;
    ask.Buttons = mbYes | mbNo;
    if (RunMessageDialog(ask) != mrYes)
        return;
    // There is no fallback to a permanent delete: when the move to the trash fails, the table
    // stays and the user is told.
    if (!QFile::moveToTrash(QDir(Folder).filePath(name))) {
        TMessageRequest failed;
        failed.Kind = mtError;
        failed.Caption = windowTitle();
        failed.Text = aptText(AptTxtNotTrashed) + QStringLiteral("\n") + name;
        RunMessageDialog(failed);
    }
}

void TAPTableForm::DrawGridDblClick(int row, int column)
{
    const TableEntry* entry = entryAt(row, column);
    if (!entry)
        return;
    // A copy, because entry points into Tables, and the dialogs opened below run while that list
    // could be rebuilt.
    const QString name = entry->Name;
    const QString path = QDir(Folder).filePath(name);
    // Here Mode plays no part: a double click always means choosing the table.
    if (CanvasBitsPerPixel() != 8) {
        if (OnTableChosen)
            OnTableChosen(path);
        close();
        return;
    }
    switch (Mode) {
    case ModeSave: saveOver(path); break;
    case ModeDelete: deleteTable(name); break;
    case ModeRename: renameTo(name); break;
    // With no mode set, or with Save As, which works from the name box, a double click does
    // nothing and the list need not be read again.
    default: return;
    }
    refreshAndRepaint();
}

// Enter acts only for Save As and Rename; in the other modes it just reads the folder again.
void TAPTableForm::Edit1KeyDown(int key)
{
    if (key != 13)
        return;
    const QString name = WithAptExtension(Edit1->text());
    if (Mode == ModeSaveAs) {
        saveAs(name);
    } else if (Mode == ModeRename) {
        // Renames the table in the current cell; without a current cell, or on a blank one,
        // nothing is renamed.
        if (const TableEntry* entry = entryAt(DrawGrid->currentRow(), DrawGrid->currentColumn()))
            renameTo(entry->Name);
    }
    refreshAndRepaint();
}
