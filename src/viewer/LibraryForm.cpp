/*
 * Shows a folder tree beside a grid of the library items found in the chosen folder, with toolbars
 * for the work mode, a search and a size. Choosing a folder or changing the search ends in
 * RefreshItems, which lists the folder, filters the paths through matches into items_ and has
 * fillGrid draw them. Each grid cell carries its item's path, which the mouse handlers read back
 * through pathAt. Bit 0 of Flags holds whether the search is on, and both the listing and the
 * search bar follow it. The widgets must be built before the first listing, since the listing
 * reads them.
 */
#include "viewer/LibraryForm.h"

#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/ProgramFont.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QPixmap>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Set by the first form built while it is null and cleared when that same form is destroyed. A
// further form leaves it alone. It does not own the form.
TLibraryForm* LibraryForm = nullptr;

namespace {

constexpr int GridColumns = 3;
constexpr int CellSize = 150;

// An item's name under its thumbnail, not beside it (where the thumbnail
// leaves it no room).
class NameUnderThumbnail : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base goes first because it fills the option from the index, the text alignment included,
    // and would otherwise overwrite the values set here.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignBottom;
    }
};
constexpr const char* ItemMask = "*.tlf";

// Hands the object back with its own type, so that a widget can be created, named and stored in
// one expression.
template <class T> T* libraryNamed(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

TLibraryForm::TLibraryForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("LibraryForm"));
    // The texts must be loaded before the first call of text(), which the title and the build
    // methods below make.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("Library"));
    setWindowTitle(text(0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order of these two calls is the order on screen: both append to the same vertical
    // layout, toolbars first.
    buildToolbars();
    buildBody();
    buildPopup();
    resize(640, 480);
    QFont f = font();
    ApplyProgramFont(f);
    setFont(f);
    // Lists the items at once, so the tree, the grid and the search widgets must exist by now.
    SetCurrentFolder(LibraryFolder());
    if (!LibraryForm)
        LibraryForm = this;
}

TLibraryForm::~TLibraryForm()
{
    if (LibraryForm == this)
        LibraryForm = nullptr;
}

QString TLibraryForm::text(int index) const
{
    return StringTable.GetString(index);
}

// Makes the folder, with its missing parents, on each call. An existing folder is left as it is,
// so the method can be called whenever the root path is needed.
QString TLibraryForm::LibraryFolder()
{
    const QString folder = UserDezudezFolder + QStringLiteral("/Library");
    QDir().mkpath(folder);
    return folder;
}

QToolButton* TLibraryForm::toolButton(
    QToolBar* bar, const char* name, int textIndex, bool checkable, TFileGlyph glyph)
{
    auto* button = libraryNamed(new QToolButton(bar), name);
    button->setText(text(textIndex));
    button->setToolTip(text(textIndex));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    PutGlyphOnButton(button, FileGlyph(glyph));
    bar->addWidget(button);
    return button;
}

void TLibraryForm::buildToolbars()
{
    // Relies on the constructor having installed a QVBoxLayout already.
    auto* top = qobject_cast<QVBoxLayout*>(layout());
    Toolbar = libraryNamed(new QToolBar(this), "Toolbar");
    rztbRead = toolButton(Toolbar, "rztbRead", 1, true, TFileGlyph::Open);
    rztbSave = toolButton(Toolbar, "rztbSave", 2, false, TFileGlyph::Save);
    rztbMerge = toolButton(Toolbar, "rztbMerge", 3, true, TFileGlyph::Merge);
    rztbDelete = toolButton(Toolbar, "rztbDelete", 4, true, TFileGlyph::Delete);
    rztbRename = toolButton(Toolbar, "rztbRename", 5, true, TFileGlyph::Rename);
    // Exactly one mode button stays down. The ids are the Mode values, so a click passes straight
    // to SetMode. Save and New folder stay outside the group because they act at once and set no
    // mode.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    modes->addButton(rztbRead, ModeRead);
    modes->addButton(rztbMerge, ModeMerge);
    modes->addButton(rztbDelete, ModeDelete);
    modes->addButton(rztbRename, ModeRename);
    // idClicked reports only the user's clicks, so SetMode can check a button without being called
    // again.
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) { SetMode(id); });
    connect(rztbSave, &QToolButton::clicked, this, &TLibraryForm::rztbSaveClick);
    Toolbar->addSeparator();
    rztbNewFolder = toolButton(Toolbar, "rztbNewFolder", 6, false, TFileGlyph::NewFolder);
    connect(rztbNewFolder, &QToolButton::clicked, this, &TLibraryForm::rztbNewFolderClick);
    // The view options have no behaviour of their own yet.
    rztbViewOption = toolButton(Toolbar, "rztbViewOption", 7, false, TFileGlyph::ViewOptions);
    rztbViewOption->setEnabled(false);
    rztbViewOption->setToolTip(text(35));
    Toolbar->addSeparator();
    rztbSearch = toolButton(Toolbar, "rztbSearch", 8, true, TFileGlyph::Search);
    rztbProportion = toolButton(Toolbar, "rztbProportion", 9, true, TFileGlyph::SizeOptions);
    rzcbGrayscale = libraryNamed(new QCheckBox(text(10), Toolbar), "rzcbGrayscale");
    Toolbar->addWidget(rzcbGrayscale);
    // Changes only bit 0 and keeps the other flags. UpdateSearchBar empties the search text before
    // the listing runs, so switching the search on first shows the whole folder.
    connect(rztbSearch, &QToolButton::clicked, this, [this](bool on) {
        Flags = on ? uint8_t(Flags | 1) : uint8_t(Flags & ~1);
        UpdateSearchBar();
        RefreshItems();
    });
    connect(rztbProportion, &QToolButton::clicked, this, [this](bool) { LayoutToolbars(); });
    top->addWidget(Toolbar);

    ToolbarSearch = libraryNamed(new QToolBar(this), "ToolbarSearch");
    ToolbarSearch->addWidget(new QLabel(text(11), ToolbarSearch));
    rzcbSearchOption = libraryNamed(new QComboBox(ToolbarSearch), "rzcbSearchOption");
    rzcbSearchOption->addItems({ text(12), text(13), text(14) });
    ToolbarSearch->addWidget(rzcbSearchOption);
    rzcbSubInclude = libraryNamed(new QCheckBox(text(15), ToolbarSearch), "rzcbSubInclude");
    ToolbarSearch->addWidget(rzcbSubInclude);
    Input = libraryNamed(new QLineEdit(ToolbarSearch), "Input");
    ToolbarSearch->addWidget(Input);
    // textEdited reports typing only. Clearing the text in UpdateSearchBar therefore starts no
    // listing of its own, and its callers refresh afterwards.
    connect(Input, &QLineEdit::textEdited, this, [this] { RefreshItems(); });
    connect(rzcbSearchOption, &QComboBox::activated, this, [this] { RefreshItems(); });
    connect(rzcbSubInclude, &QCheckBox::toggled, this, [this] { RefreshItems(); });
    top->addWidget(ToolbarSearch);

    ToolbarProportion = libraryNamed(new QToolBar(this), "ToolbarProportion");
    rzcbUnit = libraryNamed(new QComboBox(ToolbarProportion), "rzcbUnit");
    rzcbUnit->addItems({ text(16), text(17), text(18), text(19) });
    ToolbarProportion->addWidget(rzcbUnit);
    rzedWidth = libraryNamed(new QLineEdit(ToolbarProportion), "rzedWidth");
    rzedHeight = libraryNamed(new QLineEdit(ToolbarProportion), "rzedHeight");
    for (QLineEdit* edit : { rzedWidth, rzedHeight }) {
        edit->setMaximumWidth(70);
        ToolbarProportion->addWidget(edit);
    }
    sbSameSize = toolButton(ToolbarProportion, "sbSameSize", 20, true, TFileGlyph::SameSize);
    // "Same size" keeps the height equal to the width.
    connect(rzedWidth, &QLineEdit::textEdited, this, [this](const QString& value) {
        if (sbSameSize->isChecked())
            rzedHeight->setText(value);
    });
    // Copies the width as soon as the button goes down, since the handler above acts only on the
    // next typed change. Releasing the button frees the height but leaves its value.
    connect(sbSameSize, &QToolButton::toggled, this, [this](bool on) {
        rzedHeight->setEnabled(!on);
        if (on)
            rzedHeight->setText(rzedWidth->text());
    });
    connect(rzcbUnit, &QComboBox::activated, this, [this] { UpdateUnitDecimals(); });
    top->addWidget(ToolbarProportion);
}

void TLibraryForm::buildBody()
{
    auto* splitter = libraryNamed(new QSplitter(Qt::Horizontal, this), "Splitter");
    ShellModel = new QFileSystemModel(this);
    // The tree shows folders only; the items in them appear in the grid. Column 0, the name, is
    // the one column kept.
    ShellModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    RzShellTree = libraryNamed(new QTreeView(splitter), "RzShellTree");
    RzShellTree->setModel(ShellModel);
    for (int column = 1; column < ShellModel->columnCount(); ++column)
        RzShellTree->hideColumn(column);
    RzShellTree->header()->hide();
    // One click can send both signals where the platform activates on a single click. folderChosen
    // ignores a path that is already current, so the folder is not listed twice.
    connect(RzShellTree, &QTreeView::clicked, this, &TLibraryForm::folderChosen);
    connect(RzShellTree, &QTreeView::activated, this, &TLibraryForm::folderChosen);

    MotiveDrawGrid = libraryNamed(new QTableWidget(0, GridColumns, splitter), "MotiveDrawGrid");
    MotiveDrawGrid->horizontalHeader()->hide();
    MotiveDrawGrid->verticalHeader()->hide();
    MotiveDrawGrid->horizontalHeader()->setDefaultSectionSize(CellSize);
    // The extra 20 pixels make a cell 170 high and 150 wide, which leaves room for the name below
    // the picture.
    MotiveDrawGrid->verticalHeader()->setDefaultSectionSize(CellSize + 20);
    MotiveDrawGrid->setIconSize(QSize(LibraryData::ItemThumbnailSize, LibraryData::ItemThumbnailSize));
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // deleted.
    MotiveDrawGrid->setItemDelegate(new NameUnderThumbnail(MotiveDrawGrid));
    MotiveDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without mouse tracking cellEntered would come only while a button is held, and the status
    // would not follow the pointer.
    MotiveDrawGrid->setMouseTracking(true);
    MotiveDrawGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MotiveDrawGrid, &QTableWidget::cellDoubleClicked, this, &TLibraryForm::MotiveDrawGridDblClick);
    connect(MotiveDrawGrid, &QTableWidget::cellEntered, this,
        [this](int row, int column) { showItemStatus(pathAt(row, column)); });
    // A click on an empty cell keeps the earlier ChosenPath.
    connect(MotiveDrawGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const QString path = pathAt(row, column);
        if (!path.isEmpty())
            ChosenPath = path;
        showItemStatus(path);
    });
    splitter->setStretchFactor(1, 1);
    // Stays hidden. RefreshItems fills it with the file names in the same order as items_.
    FileListBox = libraryNamed(new QListWidget(this), "FileListBox");
    FileListBox->hide();
    layout()->addWidget(splitter);

    StatusBar = libraryNamed(new QStatusBar(this), "StatusBar");
    StatusPane1 = new QLabel(StatusBar);
    StatusPane2 = new QLabel(StatusBar);
    StatusBar->addWidget(StatusPane1, 1);
    StatusBar->addWidget(StatusPane2, 2);
    layout()->addWidget(StatusBar);
}

// Returns the form to read mode with the search off. The listing comes last so that it sees the
// cleared flag and text. The subfolder box keeps its tick, which has no effect while the search is
// off.
void TLibraryForm::InitData()
{
    Mode = ModeRead;
    Flags = 0;
    SetMode(ModeRead);
    UpdateSearchBar();
    UpdateUnitDecimals();
    RefreshItems();
}

void TLibraryForm::SetMode(int mode)
{
    Mode = mode;
    if (mode == ModeRead)
        rztbRead->setChecked(true);
    // The mode is the index into this table: mode 3 shows text 4. A mode outside 0 to 4 leaves the
    // status text as it was.
    static const int statusTexts[] = { 1, 2, 3, 4, 5 };
    if (mode >= 0 && mode < 5)
        StatusPane1->setText(text(statusTexts[mode]));
}

void TLibraryForm::LayoutToolbars()
{
    ToolbarSearch->setVisible(Flags & 1);
    ToolbarProportion->setVisible(rztbProportion->isChecked());
}

// Brings the button and the bar in line with Flags. setChecked sends no clicked signal, so the
// search button's handler is not entered again.
void TLibraryForm::UpdateSearchBar()
{
    rztbSearch->setChecked(Flags & 1);
    Input->clear();
    LayoutToolbars();
}

void TLibraryForm::UpdateUnitDecimals()
{
    if (MainImageForm)
        Unit = MainImageForm->UnitType;
    // "%" and dots take whole numbers; inches and centimetres two decimals.
    const int chosen = rzcbUnit->currentIndex();
    // Entries 2 and 3 allow 0 to 100 with two decimals, so 12.25 is accepted; the others allow
    // whole numbers up to 10000.
    const bool fraction = chosen == 2 || chosen == 3;
    for (QLineEdit* edit : { rzedWidth, rzedHeight }) {
        auto* validator = new QDoubleValidator(0, fraction ? 100 : 10000, fraction ? 2 : 0, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        // The C locale makes the decimal sign a dot whatever the system's language.
        validator->setLocale(QLocale::c());
        // setValidator does not delete the validator it replaces, so the old one is removed here.
        // The first time there is none, and deleting null does nothing.
        delete edit->validator();
        edit->setValidator(validator);
    }
}

void TLibraryForm::SetCurrentFolder(const QString& folder)
{
    folder_ = folder;
    const QString root = LibraryFolder();
    ShellModel->setRootPath(root);
    // The tree is rooted one level above the library folder, so that the library folder itself is
    // a row and can be chosen again after a subfolder.
    RzShellTree->setRootIndex(ShellModel->index(root).parent());
    // Selecting from code sends neither clicked nor activated, so folderChosen is not called back.
    RzShellTree->setCurrentIndex(ShellModel->index(folder));
    RzShellTree->expand(ShellModel->index(root));
    RefreshItems();
}

void TLibraryForm::folderChosen(const QModelIndex& index)
{
    const QString path = ShellModel->filePath(index);
    if (!path.isEmpty() && path != folder_)
        SetCurrentFolder(path);
}

// Appends to out and sorts only what this call found. The sort compares whole paths without regard
// to case, so files from subfolders are ordered by folder and then by name.
void TLibraryForm::listItems(const QString& folder, bool subFolders, QStringList& out) const
{
    QDirIterator it(folder, { QLatin1String(ItemMask) }, QDir::Files | QDir::Readable,
        subFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    QStringList found;
    while (it.hasNext())
        found << it.next();
    found.sort(Qt::CaseInsensitive);
    out << found;
}

// Option 0 looks in the name only, option 1 in the keywords only, and option 2 in both. With the
// search off or its text empty, each path matches. The text may stand anywhere in the name or
// keyword, in either case.
bool TLibraryForm::matches(const QString& path) const
{
    const QString wanted = Input->text();
    if (!(Flags & 1) || wanted.isEmpty())
        return true;
    const int option = rzcbSearchOption->currentIndex();
    // The name is tried first because it needs only the path, while the keywords need the item's
    // info loaded. With option 2 a matching name saves that load.
    if (option != 1 && QFileInfo(path).completeBaseName().contains(wanted, Qt::CaseInsensitive))
        return true;
    if (option == 0)
        return false;
    const std::unique_ptr<LibraryData::FileInfo> info = LoadItemInfo(path);
    if (!info || !info->Keywords)
        return false;
    for (const QString& keyword : info->Keywords->Texts)
        if (keyword.contains(wanted, Qt::CaseInsensitive))
            return true;
    return false;
}

// Rebuilds items_ from the current folder and search; the list box, the grid and the count all
// follow from it. Subfolders are included only while the search is on.
void TLibraryForm::RefreshItems()
{
    QStringList all;
    listItems(folder_, (Flags & 1) && rzcbSubInclude->isChecked(), all);
    items_.clear();
    FileListBox->clear();
    for (const QString& path : all) {
        if (!matches(path))
            continue;
        items_ << path;
        FileListBox->addItem(QFileInfo(path).fileName());
    }
    fillGrid();
    StatusPane2->setText(text(27).arg(items_.size()));
}

void TLibraryForm::fillGrid()
{
    MotiveDrawGrid->clearContents();
    // Rounds up to whole rows: 7 items give (7 + 2) / 3 = 3 rows, and none give 0. Item 4 then
    // goes to row 1, column 1.
    MotiveDrawGrid->setRowCount(int((items_.size() + GridColumns - 1) / GridColumns));
    for (int i = 0; i < items_.size(); ++i) {
        auto* cell = new QTableWidgetItem(QFileInfo(items_.at(i)).completeBaseName());
        cell->setData(Qt::UserRole, items_.at(i));
        cell->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        if (std::unique_ptr<TSarvikBitmap> thumb = LoadItemThumbnail(items_.at(i))) {
            const kit::KitBitmap& k = thumb->KitHandle;
            // The QImage only borrows the thumbnail's pixels, which are freed at the end of this
            // block. The copy gives the icon pixels of its own. An item without a thumbnail shows
            // its name alone.
            const QImage picture(k.pixels.data(), thumb->Width, thumb->Height, int(k.bytesPerLine),
                QImage::Format_BGR888);
            cell->setIcon(QIcon(QPixmap::fromImage(picture.copy())));
        }
        MotiveDrawGrid->setItem(i / GridColumns, i % GridColumns, cell);
    }
}

// Cells after the last item are never filled, so the table returns null for them and the caller
// gets an empty path.
QString TLibraryForm::pathAt(int row, int column) const
{
    const QTableWidgetItem* cell = MotiveDrawGrid->item(row, column);
    return cell ? cell->data(Qt::UserRole).toString() : QString();
}

// An empty path leaves the last status standing. When the info cannot be loaded, the file name is
// shown without a size.
void TLibraryForm::showItemStatus(const QString& path)
{
    if (path.isEmpty())
        return;
    const std::unique_ptr<LibraryData::FileInfo> info = LoadItemInfo(path);
    // With no image form there is no resolution or unit to follow, so the default DPI and unit 0
    // are used.
    const int dpi = MainImageForm ? MainImageForm->CanvasSize.DPI : LibraryData::DefaultItemDPI;
    StatusPane2->setText(QFileInfo(path).fileName() + QStringLiteral("  ")
        + (info ? info->GetSizeText(MainImageForm ? MainImageForm->UnitType : 0, dpi) : QString()));
}

std::unique_ptr<LibraryData::FileInfo> TLibraryForm::LoadItemInfo(const QString& path)
{
    return LibraryData::LoadItemInfo(path);
}

std::unique_ptr<LibraryData::LibData> TLibraryForm::LoadItemData(const QString& path)
{
    return LibraryData::LoadItemData(path);
}

std::unique_ptr<TSarvikBitmap> TLibraryForm::LoadItemThumbnail(const QString& path)
{
    return LibraryData::LoadItemThumbnail(path);
}

bool TLibraryForm::Grayscale() const
{
    return rzcbGrayscale->isChecked();
}

// Holds one hook at a time, so a second call replaces the first. The merge button stays disabled
// until UnbindItemHook is called, which must therefore follow each binding.
void TLibraryForm::BindItemHook(std::function<void()> hook)
{
    ItemHook = std::move(hook);
    rztbMerge->setEnabled(false);
}

void TLibraryForm::UnbindItemHook()
{
    ItemHook = nullptr;
    rztbMerge->setEnabled(true);
}
