// The DTP window's books, tags, pages and chips.
#include "colour_controls/DTPColorLibrary_F.h"

#include "colour/ColorConversions.h"
#include "colour_controls/DIB256Palette.h"
#include "colour/DtpColorBook.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/CommonDialogs.h"
#include "colour/Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "colour_controls/ColorInfoView_F.h"
#include "colour_controls/EditMask.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/StatusPanels.h"
#include "colour_controls/UserColorData_F.h"
#include "colour_controls/VQShape.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"
#include "platform/IniFile.h"
#include "imaging/DocumentHost.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSaveFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Shows a colour book as scrolling pages of chips and passes its colours to the palette grid.
// TakeBook first copies a book to the one WorkingCopy file, and reading, searching and editing
// then use that copy, so the source changes only through a save. BookModified, CopyFile and
// takenBook_ record whether the copy holds unsaved edits and where they belong, so MayDropEdits
// has to be asked before another book is taken. After that LoadBookTags must run before ShowPages,
// because chip labels are found through TagMap. CurrentPage and CurrentRow name the entry that
// edits, pours and searches start from.
TDTPColorLibraryForm* DTPColorLibraryForm = nullptr;

namespace {

enum DtpText {
    DtpCaptionText = 0,
    FileNameText = 1,
    AllToPaletteText = 2,
    DtpReadStatus = 3,
    SaveEditsText = 26,
    CopyFilter = 27,
    DtpFirstPageText = 10,
    DtpCenterPageText = 11,
    DtpEndPageText = 12,
    DtpBeforePageText = 13,
    DtpNextPageText = 14,
};

const QString DefaultBook = QStringLiteral("PANTONE f + h paper.pcl");
const QString FallbackBook = QStringLiteral("PANTONE f + h paper(R290).pcl");
const QString BookMask = QStringLiteral("99-9999;1");
constexpr int LastAllToPaletteCell = 250;
constexpr int DtpButtonPanelHeight = 32;
constexpr int FilePaneWidth = 200;

// Gives null without a palette window or while its grid has no palette; callers then do nothing.
TDIB256Palette* dtpPaletteGrid()
{
    return PaletteWindow && PaletteWindow->DIB256Palette->GetPalette() ? PaletteWindow->DIB256Palette : nullptr;
}

void warnBox(const QString& text)
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.PlainBox = true;
    request.Caption = QStringLiteral("Warning");
    request.Text = text;
    RunMessageDialog(request);
}

} // namespace

// The second spelling matters where folder names are case-sensitive. If neither folder exists the
// first path is still returned, so callers always get a path but not always a folder.
QString PantoneFolder()
{
    const QString canonical = ColorFolder + QStringLiteral("/Pantone");
    const QString other = ColorFolder + QStringLiteral("/PANTONE");
    return !QFileInfo(canonical).isDir() && QFileInfo(other).isDir() ? other : canonical;
}

QString DtpWorkingCopyPath()
{
    return UserFolder + QStringLiteral("/Backup/pantonecolorlib.bak");
}

namespace {

// Book files of a folder, "*.pcl" in any letter case.
QStringList bookFilesIn(const QString& folder)
{
    // An empty path would make QDir list the program's current directory, so it is answered with
    // an empty list.
    return folder.isEmpty() ? QStringList()
                            : QDir(folder).entryList({ QStringLiteral("*.pcl") }, QDir::Files, QDir::Name);
}

QStringList booksIn(const QString& folder)
{
    QStringList names;
    // The filter lets through names ending in ".pcl" in some letter case, so cutting four
    // characters leaves the bare book name.
    for (const QString& file : bookFilesIn(folder))
        names << file.left(file.size() - 4);
    return names;
}

// The folder's file of the book of that name, whatever the case of its
// extension; empty when there is none.
QString bookFileIn(const QString& folder, const QString& name)
{
    for (const QString& file : bookFilesIn(folder))
        if (file.left(file.size() - 4) == name)
            return folder + u'/' + file;
    return QString();
}

} // namespace

// A name found in both folders appears once, and DtpBookPath then settles which of the two files
// it means.
QStringList DtpBookNames()
{
    QStringList names = booksIn(PantoneFolder()) + booksIn(UserColorLibraryFile::UserColorFolder());
    names.sort();
    names.removeDuplicates();
    return names;
}

// The user's own book wins over a shipped one of the same name. The last line returns a path even
// when no such file was found, so a missing book shows up as a failed copy in TakeBook.
QString DtpBookPath(const QString& name)
{
    if (const QString own = bookFileIn(UserColorLibraryFile::UserColorFolder(), name); !own.isEmpty())
        return own;
    if (const QString shipped = bookFileIn(PantoneFolder(), name); !shipped.isEmpty())
        return shipped;
    return PantoneFolder() + u'/' + name + QStringLiteral(".pcl");
}

TDTPColorLibraryForm::TDTPColorLibraryForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("DTPColorLibraryForm"));
    // The texts come first because BuildControls puts them on the controls, and InitForm comes
    // last because it opens a book into those controls.
    texts_.LoadStrings(BinFolder, LanguageName, QStringLiteral("DTPColorLibrary"));
    BuildControls();
    setWindowTitle(texts_.GetString(DtpCaptionText));
    resize(795, 626);
    ApplyProgramFont(this);
    InitForm();
}

TDTPColorLibraryForm::~TDTPColorLibraryForm()
{
    WriteLibrarySettings();
    // The global pointer may already name another window, so it is cleared only when it points to
    // this one.
    if (DTPColorLibraryForm == this)
        DTPColorLibraryForm = nullptr;
}

// ---- controls ----

QToolButton* TDTPColorLibraryForm::AddFileButton(QWidget* parent, const char* name, const QString& caption,
    bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCheckable(checkable);
    // Checkable buttons under one parent release each other, which keeps a single file mode
    // pressed. The "make" button is not checkable and stays out of the group.
    button->setAutoExclusive(checkable);
    return button;
}

QPushButton* TDTPColorLibraryForm::AddPageButton(const char* name, int textItem,
    void (TDTPColorLibraryForm::*handler)())
{
    // The button is created inside ButtonPanel, so that panel has to exist before the first call.
    auto* button = new QPushButton(texts_.GetString(textItem), ButtonPanel);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TDTPColorLibraryForm::BuildControls()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(2, 2, 2, 2);
    SbRead = AddFileButton(Panel1, "SbRead", CommonStrings.GetString(19), true);
    SbSave = AddFileButton(Panel1, "SbSave", CommonStrings.GetString(20), true);
    SbSaveAs = AddFileButton(Panel1, "SbSaveAs", CommonStrings.GetString(21), true);
    SbRename = AddFileButton(Panel1, "SbRename", CommonStrings.GetString(23), true);
    SbDelete = AddFileButton(Panel1, "SbDelete", CommonStrings.GetString(22), true);
    sbMake = AddFileButton(Panel1, "sbMake", QStringLiteral("make"), false);
    for (QToolButton* b : { SbRead, SbSave, SbSaveAs, SbRename, SbDelete, sbMake })
        strip->addWidget(b);
    strip->addStretch();
    SbRead->setChecked(true);
    connect(SbRead, &QToolButton::clicked, this, &TDTPColorLibraryForm::SbReadClick);
    connect(SbSave, &QToolButton::clicked, this, &TDTPColorLibraryForm::SbSaveClick);
    connect(SbSaveAs, &QToolButton::clicked, this, &TDTPColorLibraryForm::SbSaveAsClick);
    connect(SbRename, &QToolButton::clicked, this, &TDTPColorLibraryForm::SbRenameClick);
    connect(SbDelete, &QToolButton::clicked, this, &TDTPColorLibraryForm::SbDeleteClick);
    connect(sbMake, &QToolButton::clicked, this, &TDTPColorLibraryForm::sbMakeClick);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(30);
    LibraryNameComboBx = new QComboBox(Panel4);
    LibraryNameComboBx->setObjectName(QStringLiteral("LibraryNameComboBx"));
    LibraryNameComboBx->setGeometry(2, 3, 220, 24);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so restoring the
    // index from code does not open a book again.
    connect(LibraryNameComboBx, qOverload<int>(&QComboBox::activated), this,
        [this] { LibraryNameComboBxCloseUp(); });
    lbBookName = new QLabel(QStringLiteral("Book Name"), Panel4);
    lbBookName->setObjectName(QStringLiteral("lbBookName"));
    lbBookName->setStyleSheet(QStringLiteral("color: blue"));
    rzcomboTagChange = new QComboBox(Panel4);
    rzcomboTagChange->setObjectName(QStringLiteral("rzcomboTagChange"));
    connect(rzcomboTagChange, qOverload<int>(&QComboBox::activated), this,
        [this] { rzcomboTagChangeCloseUp(); });
    sbAllToPalette = new QPushButton(texts_.GetString(AllToPaletteText), Panel4);
    sbAllToPalette->setObjectName(QStringLiteral("sbAllToPalette"));
    connect(sbAllToPalette, &QPushButton::clicked, this, &TDTPColorLibraryForm::sbAllToPaletteClick);

    StatusBar1 = new TStatusPanels(this, { 50, 100, 50 }, { true, true, false });
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->hide();
    BuildFilePanels();
    BuildPagePanel();

    // The file panels stand beside the pages: the file commands work on
    // their folder and list.
    auto* files = new QWidget(this);
    files->setObjectName(QStringLiteral("FilePane"));
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(0);
    filesLayout->addWidget(Panel2);
    filesLayout->addWidget(Panel5, 1);
    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("FileSplitter"));
    split->addWidget(files);
    split->addWidget(PanelPantone);
    split->setStretchFactor(1, 1);
    split->setSizes({ FilePaneWidth, 795 - FilePaneWidth });
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel4);
    layout->addWidget(split, 1);
    layout->addWidget(StatusBar1);
    // FormResize places the controls of both panels, so the filter goes on once they are all
    // built.
    Panel4->installEventFilter(this);
}

void TDTPColorLibraryForm::BuildFilePanels()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    PFMDirectoryListBox = new TFolderTree(Panel5);
    PFMDirectoryListBox->setObjectName(QStringLiteral("PFMDirectoryListBox"));
    PFMFileListBox = new QListWidget(Panel5);
    PFMFileListBox->setObjectName(QStringLiteral("PFMFileListBox"));
    auto* files = new QVBoxLayout(Panel5);
    files->setContentsMargins(2, 2, 2, 2);
    files->addWidget(PFMDirectoryListBox, 1);
    files->addWidget(PFMFileListBox, 1);
    PFMDriveComboBox = new TFolderCombo(Panel2, PFMDirectoryListBox);
    PFMDriveComboBox->setObjectName(QStringLiteral("PFMDriveComboBox"));
    Label4 = new QLabel(texts_.GetString(FileNameText), Panel2);
    Label4->setObjectName(QStringLiteral("Label4"));
    FileEdit = new QLineEdit(Panel2);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    sbSv_as = new QPushButton(CommonStrings.GetString(20), Panel2);
    sbSv_as->setObjectName(QStringLiteral("sbSv_as"));
    FilterComboBox = new QComboBox(Panel2);
    FilterComboBox->setObjectName(QStringLiteral("FilterComboBox"));
    FilterComboBox->addItem(QStringLiteral("UserColorLib File(*.ucl)"));
    FilterComboBox->hide();
    auto* name = new QGridLayout(Panel2);
    name->setContentsMargins(2, 2, 2, 2);
    name->addWidget(PFMDriveComboBox, 0, 0, 1, 2);
    name->addWidget(Label4, 1, 0);
    name->addWidget(FileEdit, 1, 1);
    name->addWidget(sbSv_as, 2, 0, 1, 2);
    name->addWidget(FilterComboBox, 3, 0, 1, 2);
    connect(PFMDirectoryListBox, &TFolderTree::FolderChanged, this, &TDTPColorLibraryForm::FillFileList);
    connect(PFMFileListBox, &QListWidget::itemClicked, this, &TDTPColorLibraryForm::PFMFileListBoxClick);
    connect(PFMFileListBox, &QListWidget::itemDoubleClicked, this, &TDTPColorLibraryForm::PFMFileListBoxDblClick);
    connect(FileEdit, &QLineEdit::textChanged, this, &TDTPColorLibraryForm::FileEditChange);
    connect(FileEdit, &QLineEdit::returnPressed, this, [this] { FileEditKeyDown(Qt::Key_Return); });
    connect(sbSv_as, &QPushButton::clicked, this, &TDTPColorLibraryForm::sbSv_asClick);
    connect(FilterComboBox, qOverload<int>(&QComboBox::activated), this, &TDTPColorLibraryForm::FilterComboBoxChange);
}

void TDTPColorLibraryForm::BuildPagePanel()
{
    PanelPantone = new QFrame(this);
    PanelPantone->setObjectName(QStringLiteral("PanelPantone"));
    // The pages stay disabled until InitForm is ready to fill them.
    PanelPantone->setEnabled(false);
    ScrollBarPantone = new QScrollBar(Qt::Horizontal, PanelPantone);
    ScrollBarPantone->setObjectName(QStringLiteral("ScrollBarPantone"));
    // A provisional range; ShowPages lowers the maximum to what the open book needs.
    ScrollBarPantone->setRange(0, 10000);
    connect(ScrollBarPantone, &QScrollBar::valueChanged, this, &TDTPColorLibraryForm::ScrollBarPantoneChange);
    ButtonPanel = new QWidget(PanelPantone);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonFirstPage = AddPageButton("ButtonFirstPage", DtpFirstPageText, &TDTPColorLibraryForm::ButtonFirstPageClick);
    ButtonCenterPage = AddPageButton("ButtonCenterPage", DtpCenterPageText, &TDTPColorLibraryForm::ButtonCenterPageClick);
    ButtonEndPage = AddPageButton("ButtonEndPage", DtpEndPageText, &TDTPColorLibraryForm::ButtonEndPageClick);
    EditPage = new TNumEdit(ButtonPanel);
    EditPage->setObjectName(QStringLiteral("EditPage"));
    EditPage->SetBlankValue(1);
    EditPage->SetValue(1);
    // Connected after the first SetValue, so building the panel does not run EditPageChange.
    connect(EditPage, &TNumEdit::OnChange, this, &TDTPColorLibraryForm::EditPageChange);
    EditPage->installEventFilter(this);
    ButtonBeforePage = AddPageButton("ButtonBeforePage", DtpBeforePageText, &TDTPColorLibraryForm::ButtonBeforePageClick);
    ButtonNextPage = AddPageButton("ButtonNextPage", DtpNextPageText, &TDTPColorLibraryForm::ButtonNextPageClick);
    sbExit = new QPushButton(CommonStrings.GetString(24), ButtonPanel);
    sbExit->setObjectName(QStringLiteral("sbExit"));
    sbExit->hide();
    connect(sbExit, &QPushButton::clicked, this, &TDTPColorLibraryForm::sbExitClick);
    PanelPantone->installEventFilter(this);
}

bool TDTPColorLibraryForm::eventFilter(QObject* watched, QEvent* event)
{
    // The splitter can resize the page panel without resizing the form, in which case resizeEvent
    // does not run and the chips would keep their old places.
    if (event->type() == QEvent::Resize && (watched == PanelPantone || watched == Panel4))
        FormResize();
    // The text is selected on release because the press before it sets the caret and would undo a
    // selection. The event still goes on to the base class.
    if (watched == EditPage && event->type() == QEvent::MouseButtonRelease) {
        EditPage->setFocus();
        EditPage->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

void TDTPColorLibraryForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}


// Places by hand the controls that no layout manages. It can run before InitForm has made the
// columns; the loop over columns_ then has nothing to do.
void TDTPColorLibraryForm::FormResize()
{
    const int width = PanelPantone->width();
    const int height = PanelPantone->height();
    ButtonPanel->setGeometry(0, height - DtpButtonPanelHeight, width, DtpButtonPanelHeight);
    const int sbHeight = ScrollBarPantone->sizeHint().height();
    ScrollBarPantone->setGeometry(0, ButtonPanel->y() - sbHeight, width, sbHeight);
    // Six controls share the width after 10 pixels are set aside: a panel 595 wide gives (595 -
    // 10) / 6 = 97 for each.
    const int a = (ButtonPanel->width() - 10) / 6;
    const std::pair<QWidget*, int> lefts[] = { { ButtonFirstPage, 0 }, { ButtonCenterPage, a },
        { ButtonEndPage, 2 * a }, { EditPage, 3 * a + 4 }, { ButtonBeforePage, 4 * a + 8 },
        { ButtonNextPage, 5 * a + 8 } };
    for (const auto& [control, left] : lefts)
        control->setGeometry(left, 4, a, DtpButtonPanelHeight - 8);
    const int panelWidth = Panel4->width();
    sbAllToPalette->setGeometry(panelWidth - 2 - 110, 3, 110, 24);
    rzcomboTagChange->setGeometry(sbAllToPalette->x() - 2 - 180, 3, 180, 24);
    const int labelLeft = LibraryNameComboBx->geometry().right() + 1 + 2;
    // The label takes what is left between the book list and the tag list; the limit at 0 keeps a
    // narrow window from giving it a negative width.
    lbBookName->setGeometry(labelLeft, 3, std::max(0, rzcomboTagChange->x() - 2 - labelLeft), 24);

    // Five columns with six gaps of 16 pixels: a width of 595 gives (595 - 96) / 5 = 99.
    const int w = (width - 5 * 16 - 16) / 5;
    const int labelHeight = 12;
    const int c = height - sbHeight - DtpButtonPanelHeight - 52;
    // Each of seven chips has 28 pixels below it for its label and spacing. A height of 520 with a
    // scroll bar 16 high gives c = 520 - 16 - 32 - 52 = 420 and h = (420 - 196 - 8) / 7 = 30, so
    // the second chip starts at 8 + 58 = 66.
    const int h = (c - 7 * 28 - 8) / 7;
    for (int i = 0; i < int(columns_.size()); ++i) {
        TChipColumn& column = *columns_[size_t(i)];
        const int x = 16 + i * (w + 16);
        column.Caption->setGeometry(x, 16, w, labelHeight);
        column.Panel->setGeometry(x, labelHeight + 24, w, c);
        for (int j = 0; j < Rows; ++j) {
            const int y = 8 + j * (h + 28);
            column.Chips[size_t(j)].Chip->setGeometry(8, y, w - 16, h);
            column.Chips[size_t(j)].Label->setGeometry(8, y + h + 8, w - 16, 15);
        }
    }
}

// ---- start-up and settings ----

void TDTPColorLibraryForm::InitForm()
{
    // Page and row -1 mean that no entry is current, so ShowPages marks no chip.
    CurrentPage = -1;
    CurrentRow = -1;
    PanelPantone->setEnabled(true);
    PanelPantone->show();
    for (int i = 0; i < Columns; ++i) {
        auto column = MakeColorChipColumn(PanelPantone, Rows, [this](VQShape* chip) {
            chip->OnMouseDown = [this](VQShape* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                ChipMouseDown(sender, button);
            };
            chip->OnDblClick = [this](VQShape* sender) { ChipDblClick(sender); };
        });
        columns_.push_back(std::move(column));
    }
    FileMode = ModeRead;
    StatusBar1->SetPanelText(2, texts_.GetString(DtpReadStatus));
    sbSv_as->setEnabled(false);
    PFMDirectoryListBox->SelectFolder(ColorFolder);
    // The working copy lives in the per-user folder whatever the library kind.
    WorkingCopy = DtpWorkingCopyPath();
    if (PaletteWindow && PaletteWindow->LibraryKind == LibraryDtp) {
        BookKind = 0;
        FileMask = QStringLiteral("*.pcl");
    }
    // Has to follow the columns and the working copy path, since it opens the remembered book and
    // ShowPages fills the chips made above.
    ReadLibrarySettings(true);
    FormResize();
}

bool TDTPColorLibraryForm::EnsureBackupFolder()
{
    // mkpath also succeeds when the folder is already there, so a warning means it could not be
    // made.
    if (QDir().mkpath(QFileInfo(DtpWorkingCopyPath()).absolutePath()))
        return true;
    warnBox(QStringLiteral("The Directory can not be created."));
    return false;
}

QString TDTPColorLibraryForm::SettingsSection() const
{
    return BookKind == 0 ? QStringLiteral("PantoneColor") : QStringLiteral("UserDTPColor");
}

void TDTPColorLibraryForm::ReadLibrarySettings(bool fill)
{
    // Stands as the name when the settings hold none, and also when the backup folder cannot be
    // made and the method stops early.
    BookName = DefaultBook;
    const QString folder = PantoneFolder() + u'/';
    if (!EnsureBackupFolder())
        return;
    const platform::TIniFile ini(UserDezudezFile(QStringLiteral("ColorLibrary.ini")));
    BookName = ini.ReadString(SettingsSection(), QStringLiteral("FileName"), BookName);
    // Books of the list are remembered without an extension, so it is added here and cut off again
    // for the search in the list: "Blue" becomes "Blue.pcl" and is looked up as "Blue".
    if (!BookName.endsWith(QLatin1String(".pcl"), Qt::CaseInsensitive))
        BookName += QStringLiteral(".pcl");
    // The copies the window saves go to the user's colour folder: the
    // shipped books' folder is not the user's to write.
    const QString own = UserColorLibraryFile::UserColorFolder();
    PFMDirectoryListBox->SelectFolder(own.isEmpty() ? folder : own);
    if (fill) {
        FillBookList(QString());
        // A remembered book that is no longer listed gives -1, and no book is opened.
        const int index = LibraryNameComboBx->findText(BookName.left(BookName.size() - 4));
        if (index >= 0)
            OpenBook(true, LibraryNameComboBx->itemText(index), index);
    } else {
        FillFileList();
        const auto found = PFMFileListBox->findItems(BookName, Qt::MatchExactly);
        if (!found.isEmpty()) {
            PFMFileListBox->setCurrentItem(found.first());
            PFMFileListBoxClick();
            // Replays the user's click and double-click, so the file goes through the same steps
            // as one picked by hand. What the double-click does depends on FileMode.
            PFMFileListBoxDblClick();
        }
    }
}

void TDTPColorLibraryForm::WriteLibrarySettings()
{
    // Without a user settings folder there is nowhere to write, so the name is not kept.
    if (UserDezudezFolder.isEmpty())
        return;
    platform::TIniFile ini(UserDezudezFile(QStringLiteral("ColorLibrary.ini")));
    ini.WriteString(SettingsSection(), QStringLiteral("FileName"), BookName);
    ini.UpdateFile();
}

// An empty folder means the books of both book folders. Filling the cleared box makes its first
// item current, so a caller that cares about the selection has to set it again.
void TDTPColorLibraryForm::FillBookList(QString folder)
{
    LibraryNameComboBx->clear();
    LibraryNameComboBx->addItems(folder.isEmpty() ? DtpBookNames() : booksIn(folder));
}

// ---- books ----

void TDTPColorLibraryForm::OpenBook(bool keepKind, const QString& name, int index)
{
    // Asked before the kind, the name or the list changes. On refusal MayDropEdits has already put
    // the list back on the edited book.
    if (!MayDropEdits())
        return;
    if (!keepKind)
        BookKind = 0;
    // An index outside the list leaves the selection alone, and BookName below is then taken from
    // whatever the list shows.
    if (index >= 0 && index < LibraryNameComboBx->count())
        LibraryNameComboBx->setCurrentIndex(index);
    BookName = LibraryNameComboBx->currentText();
    FileMask = QStringLiteral("*.pcl");
    WorkingCopy = DtpWorkingCopyPath();
    // FallbackBook already has its extension, so it is joined to the folder directly, while a list
    // name has to go through DtpBookPath.
    const QString source = name.isEmpty() ? PantoneFolder() + u'/' + FallbackBook : DtpBookPath(name);
    // A book that cannot be copied leaves the previous working copy in use.
    TakeBook(source, BookName);
    LoadBookTags();
    ShowPages();
}

void TDTPColorLibraryForm::LibraryNameComboBxCloseUp()
{
    if (!MayDropEdits())
        return;
    CurrentPage = -1;
    CurrentRow = -1;
    const QString name = LibraryNameComboBx->currentText();
    // BookName follows only a successful copy, so it does not name a book whose entries are not in
    // the working copy.
    if (TakeBook(DtpBookPath(name), name))
        BookName = name;
    LoadBookTags();
    ShowPages();
}

// Overwrites the working copy and forgets its edits, so callers ask MayDropEdits first. On failure
// the flags and names stay as they were. CopyFile is cleared on success, and a caller that reads
// back a user's copy sets it afterwards.
bool TDTPColorLibraryForm::TakeBook(const QString& source, const QString& name)
{
    if (!EnsureBackupFolder() || !DtpColorBook::CopyBook(source, WorkingCopy))
        return false;
    BookModified = false;
    CopyFile.clear();
    takenBook_ = name;
    return true;
}

void TDTPColorLibraryForm::KeepEditedBook()
{
    // A caller may have named another book already: the list and the
    // remembered name go back to the book the edits belong to.
    if (!takenBook_.isEmpty())
        BookName = takenBook_;
    // A name that is not in the list, such as the path of a copy, gives -1 and leaves the box
    // without a selection.
    LibraryNameComboBx->setCurrentIndex(LibraryNameComboBx->findText(BookName));
}

// True means the working copy may be overwritten: there were no edits, they were saved, or the
// user gave them up. While the entry form is open no question is asked, because EditUserEntry
// holds the book's bytes and puts them back afterwards.
bool TDTPColorLibraryForm::MayDropEdits()
{
    if (!BookModified || entryFormOpen_)
        return true;
    // A caller that opens a book in two steps asks once: Cancel holds for
    // the rest of the command.
    if (keepAnswered_) {
        KeepEditedBook();
        return false;
    }
    const QString name = CopyFile.isEmpty() ? BookName : QFileInfo(CopyFile).fileName();
    switch (AskToSaveChanges(texts_.GetString(SaveEditsText) + u' ' + name)) {
    case mrYes:
        return SaveEditsAsCopy();
    case mrNo:
        // Cleared so that a second step of the same command does not ask again.
        BookModified = false;
        return true;
    default:
        keepAnswered_ = true;
        // A zero timer fires when control returns to the event loop, so the answer holds for the
        // current command and the next one asks afresh.
        QTimer::singleShot(0, this, [this] { keepAnswered_ = false; });
        KeepEditedBook();
        return false;
    }
}

// The user's copy the book was read from takes the edits; a book of the
// list is kept as a new copy under a name the user gives.
bool TDTPColorLibraryForm::SaveEditsAsCopy()
{
    QString target = CopyFile;
    if (target.isEmpty()) {
        TFileDialogRequest request;
        request.Save = true;
        request.Caption = CommonStrings.GetString(21);
        request.Folder = FileListFolder();
        request.Filter = texts_.GetString(CopyFilter);
        target = RunFileDialog(request, this);
        if (target.isEmpty())
            return false;
        // The extension is added before MayReplaceFile, so the question names the file that will
        // be written.
        if (QFileInfo(target).suffix().toLower() != QLatin1String("ucl"))
            target += QStringLiteral(".ucl");
        if (!MayReplaceFile(target))
            return false;
    }
    if (!DtpColorBook::CopyBook(WorkingCopy, target)) {
        ShowMessageCode(ErrWriteFile, mbOK, QFileInfo(target).fileName());
        return false;
    }
    // Reached after a successful copy; the earlier returns leave BookModified set, so the edits
    // are still asked about next time.
    BookModified = false;
    CopyFile = target;
    FillFileList();
    return true;
}

// A working copy that cannot be opened counts as empty.
bool TDTPColorLibraryForm::BookIsEmpty() const
{
    TDtpBookFile book;
    return !book.Open(WorkingCopy) || book.Count() <= 0;
}

bool TDTPColorLibraryForm::ReadEntry(int index, TColorData& entry) const
{
    // The file is opened anew for each call, so an entry just replaced, or a book just taken, is
    // what gets read.
    TDtpBookFile book;
    return book.Open(WorkingCopy) && book.ReadEntry(index, entry);
}

bool TDTPColorLibraryForm::ReadAllEntries(std::vector<TColorData>& entries) const
{
    TDtpBookFile book;
    return book.Open(WorkingCopy) && book.ReadAll(entries);
}

// ---- tags ----

QString TDTPColorLibraryForm::GetTagName(int key) const
{
    return DtpColorBook::TagName(uint16_t(key));
}

QString TDTPColorLibraryForm::GetTagText(const TColorData& entry, int index) const
{
    // A negative index stands for the tag selected in the list, as the chip labels and the small
    // print layout use it. An index without a tag gives an empty text.
    if (index < 0)
        index = rzcomboTagChange->currentIndex();
    const auto it = TagMap.find(index);
    return it == TagMap.end() ? QString() : DtpColorBook::TagText(entry, uint16_t(it->second));
}

// Keys come in list order, which is how Search receives them. After rzcomboTagChangeCloseUp the
// tag the user picked is the first.
std::vector<uint16_t> TDTPColorLibraryForm::TagKeys() const
{
    std::vector<uint16_t> keys;
    for (int i = 0; i < rzcomboTagChange->count(); ++i) {
        const auto it = TagMap.find(i);
        if (it != TagMap.end())
            keys.push_back(uint16_t(it->second));
    }
    return keys;
}

void TDTPColorLibraryForm::ShowBookName(const TColorData& entry)
{
    const QString label = DtpColorBook::BookNameLabel(entry);
    // An entry without a label leaves the text already shown.
    if (label.isEmpty())
        return;
    lbBookName->setText(label);
    lbBookName->setStyleSheet(QStringLiteral("color: blue"));
}

void TDTPColorLibraryForm::SetPaletteSearchMask(int key)
{
    // Two tags get the book mask. Any other key, including the -1 passed when no tag is selected,
    // clears it.
    if (PaletteWindow)
        SetEditMask(PaletteWindow->rzedLibrarySearch, key == DtpTag::PantoneCode || key == DtpTag::DefaultName ? BookMask
                                                                                                             : QString());
}

void TDTPColorLibraryForm::LoadBookTags()
{
    rzcomboTagChange->clear();
    TagMap.clear();
    lbBookName->clear();
    // The first entry stands for the whole book: its tags make up the list. If it cannot be read
    // the list and the map stay empty, and the labels are blank.
    TColorData first;
    if (!ReadEntry(0, first))
        return;
    // A book without extra data still gets one tag, so that its chips have something to show.
    if (first.AdditionalData.IsEmpty()) {
        rzcomboTagChange->addItem(GetTagName(DtpTag::DefaultName));
        TagMap[0] = DtpTag::DefaultName;
    }
    for (const TAdditionalColorDataTag& item : first.AdditionalData.Items()) {
        const QString name = GetTagName(item.Key);
        if (name.isEmpty()) {
            if (item.Key == DtpTag::BookName)
                ShowBookName(first);
            continue;
        }
        // The count before addItem is the index the new item will get. Skipped tags add no item,
        // so the map and the list keep the same numbering without gaps.
        TagMap[rzcomboTagChange->count()] = int16_t(item.Key);
        rzcomboTagChange->addItem(name);
    }
    // The second tag is preferred when there is one. In an empty list nothing becomes current, and
    // the mask is cleared below.
    rzcomboTagChange->setCurrentIndex(rzcomboTagChange->count() > 1 ? 1 : 0);
    const auto it = TagMap.find(rzcomboTagChange->currentIndex());
    SetPaletteSearchMask(it == TagMap.end() ? -1 : it->second);
}

void TDTPColorLibraryForm::ExchangeTags(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= rzcomboTagChange->count() || b >= rzcomboTagChange->count())
        return;
    const QString textA = rzcomboTagChange->itemText(a);
    rzcomboTagChange->setItemText(a, rzcomboTagChange->itemText(b));
    rzcomboTagChange->setItemText(b, textA);
    // The key moves together with the text; swapping one without the other would show one tag's
    // values under another's name.
    std::swap(TagMap[a], TagMap[b]);
}

void TDTPColorLibraryForm::rzcomboTagChangeCloseUp()
{
    // The chosen tag trades places with the one at index 0 and stays selected there: picking the
    // third of A, B, C gives C, B, A.
    ExchangeTags(0, rzcomboTagChange->currentIndex());
    rzcomboTagChange->setCurrentIndex(0);
    if (PaletteWindow)
        SetEditMask(PaletteWindow->rzedLibrarySearch, TagMap[0] == DtpTag::PantoneCode ? BookMask : QString());
    ShowPages();
}

// ---- pages ----

void TDTPColorLibraryForm::ShowPages()
{
    TDtpBookFile book;
    if (!book.Open(WorkingCopy))
        return;
    const int count = book.Count();
    // Rounds up, and the maximum then lets the last page stand in the last column: 100 entries in
    // rows of 7 make 15 pages, and with 5 columns the highest position is 10.
    const int pages = (count + Rows - 1) / Rows;
    // Lowering the maximum can move the value, and its signal would start this method again in the
    // middle of its work. The position is read afterwards, when it fits the new range.
    ScrollBarPantone->blockSignals(true);
    ScrollBarPantone->setMaximum(std::max(pages - Columns, 0));
    ScrollBarPantone->blockSignals(false);
    const int position = ScrollBarPantone->value();
    int remaining = count - position * Rows;
    // One seek is enough: the loops go down each column and on to the next, which is the order of
    // the entries in the file.
    const bool positioned = remaining > 0 && book.SeekEntry(position * Rows);
    for (int i = 0; i < int(columns_.size()); ++i) {
        TChipColumn& column = *columns_[size_t(i)];
        column.Caption->setText(QString::asprintf("< %d >", position + i + 1));
        for (int j = 0; j < Rows; ++j) {
            TChipRecord& chip = column.Chips[size_t(j)];
            TColorData entry;
            if (remaining <= 0 || !positioned || !book.ReadNext(entry)) {
                // After the end or a failed read the count is set to 0, so the remaining chips are
                // hidden too and no entry lands under the wrong chip.
                remaining = 0;
                chip.Chip->hide();
                chip.Label->clear();
                continue;
            }
            --remaining;
            const uint32_t color = entry.GetColorRef();
            // The page is counted over the whole book, so the mark goes with its entry when the
            // pages scroll.
            const bool current = i + position == CurrentPage && j == CurrentRow;
            chip.Chip->SetBrushColor(color);
            // Other chips get a pen of their own colour, which leaves them without a visible
            // outline.
            chip.Chip->SetPenColor(current ? GetContrastColor(color) : color);
            chip.Chip->show();
            const QString text = GetTagText(entry, -1);
            chip.Chip->setToolTip(text);
            chip.Label->setText(text);
            chip.Label->setToolTip(text);
            chip.Label->setStyleSheet(current ? QStringLiteral("color: red") : QString());
        }
    }
}

void TDTPColorLibraryForm::GoToEntry(int index)
{
    if (index < 0)
        return;
    // With 7 rows entry 45 is page 6, row 3, both counted from 0.
    CurrentPage = index / Rows;
    CurrentRow = index % Rows;
    ScrollBarPantone->blockSignals(true);
    // The bar stops at its maximum, so an entry on one of the last pages appears in a later
    // column; ShowPages still marks it, because it compares book pages. Signals are blocked
    // because the field and the chips are updated below.
    ScrollBarPantone->setValue(index / Rows);
    ScrollBarPantone->blockSignals(false);
    EditPage->setText(QString::number(ScrollBarPantone->value() + 1));
    ShowPages();
}

void TDTPColorLibraryForm::ScrollBarPantoneChange()
{
    // If this text runs EditPageChange, that sets the value the bar already has. Qt emits no
    // signal for an unchanged value, so the two handlers do not call each other endlessly.
    EditPage->setText(QString::number(ScrollBarPantone->value() + 1));
    ShowPages();
}

void TDTPColorLibraryForm::EditPageChange()
{
    // An emptied field stands for its blank value, page 1.
    const int value = EditPage->GetIntValue();
    // Pages are typed from 1 and the bar counts from 0. Numbers past the end are held at the bar's
    // maximum, and 0 is ignored.
    if (value > 0)
        ScrollBarPantone->setValue(value - 1);
}

void TDTPColorLibraryForm::ButtonFirstPageClick()
{
    ScrollBarPantone->setValue(ScrollBarPantone->minimum());
}

void TDTPColorLibraryForm::ButtonCenterPageClick()
{
    ScrollBarPantone->setValue((ScrollBarPantone->minimum() + ScrollBarPantone->maximum()) / 2);
}

void TDTPColorLibraryForm::ButtonEndPageClick()
{
    ScrollBarPantone->setValue(ScrollBarPantone->maximum());
}

void TDTPColorLibraryForm::ButtonBeforePageClick()
{
    // The bar keeps its value within the range, so no check is needed on the first page; the same
    // holds for the next-page button at the end.
    ScrollBarPantone->setValue(ScrollBarPantone->value() - 1);
}

void TDTPColorLibraryForm::ButtonNextPageClick()
{
    ScrollBarPantone->setValue(ScrollBarPantone->value() + 1);
}

// ---- chips ----

void TDTPColorLibraryForm::SelectChip(VQShape* pressed)
{
    // Goes through every chip, not just the pressed one, so that the earlier selection loses its
    // outline and red label.
    for (int i = 0; i < int(columns_.size()); ++i) {
        for (int j = 0; j < Rows; ++j) {
            TChipRecord& chip = columns_[size_t(i)]->Chips[size_t(j)];
            const bool selected = chip.Chip == pressed;
            if (selected) {
                CurrentPage = i + ScrollBarPantone->value();
                CurrentRow = j;
            }
            const uint32_t brush = chip.Chip->Brush().Color;
            chip.Chip->SetPenColor(selected ? GetContrastColor(brush) : brush);
            chip.Label->setStyleSheet(selected ? QStringLiteral("color: red") : QString());
        }
    }
}

void TDTPColorLibraryForm::ChipMouseDown(VQShape* chip, Qt::MouseButton button)
{
    // Comes first because GetCurrentIndex below depends on the page and row it sets. The middle
    // button stops there and only selects.
    SelectChip(chip);
    if (button == Qt::MiddleButton)
        return;
    TColorData entry;
    if (!ReadEntry(GetCurrentIndex(), entry))
        return;
    if (button == Qt::RightButton) {
        const uint8_t* flag = entry.AdditionalData.Find(DtpTag::EditFlag);
        // An entry whose edit flag is present and 0 is shown for reading. One without the flag, or
        // with another value, opens for editing.
        if (flag && *flag == 0)
            ShowColorInfo(entry);
        else
            EditUserEntry(entry);
    }
    ShowPages();
}

void TDTPColorLibraryForm::ShowColorInfo(const TColorData& entry)
{
    TColorInfoViewForm info(this);
    for (int i = 0; i < rzcomboTagChange->count(); ++i) {
        const auto it = TagMap.find(i);
        if (it != TagMap.end())
            info.AddRow(GetTagName(it->second), GetTagText(entry, i));
    }
    info.SetSwatch(entry.GetColorRef());
    info.SetRGB(entry.GetRed(), entry.GetGreen(), entry.GetBlue());
    info.exec();
}

namespace {

QByteArray bookBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TDTPColorLibraryForm::EditUserEntry(const TColorData& entry)
{
    // The colour-entry form looks colours up through this window: it may
    // open another book over the working copy and make another entry
    // current. The edit goes to the entry it started on, in its own book.
    const QByteArray book = bookBytes(WorkingCopy);
    const QString bookName = BookName;
    const int bookIndex = LibraryNameComboBx->currentIndex();
    const int page = CurrentPage, row = CurrentRow, position = ScrollBarPantone->value();
    const bool modified = BookModified;
    const QString copyFile = CopyFile;
    TUserColorDataForm entryForm(this);
    // The form gets a copy, so the caller's entry stays unchanged whatever the dialog does.
    TColorData edited(entry);
    entryForm.EditingFlag = true;
    entryForm.EditedColor = &edited;
    entryFormOpen_ = true;
    const bool accepted
        = entryForm.exec() == QDialog::Accepted && entryForm.ResultCode == TUserColorDataForm::ResultOk;
    entryFormOpen_ = false;
    // TakeBook clears both values when the form opens another book, so they are put back to
    // describe the book being edited.
    BookModified = modified;
    CopyFile = copyFile;
    if (bookBytes(WorkingCopy) != book) {
        // QSaveFile replaces the file at commit, so a failed write does not leave half a book. If
        // the book cannot be restored the edit is dropped, as it would go into whatever book is
        // there now.
        QSaveFile restored(WorkingCopy);
        if (!restored.open(QIODevice::WriteOnly) || restored.write(book) != book.size() || !restored.commit())
            return;
        LoadBookTags();
        ShowPages();
    }
    BookName = bookName;
    LibraryNameComboBx->setCurrentIndex(bookIndex);
    // Moving the bar can redraw the chips. Page and row are set after it, and both have to be back
    // before ReplaceCurrentEntry asks for the current index.
    ScrollBarPantone->setValue(position);
    CurrentPage = page;
    CurrentRow = row;
    if (accepted)
        ReplaceCurrentEntry(entryForm);
}

bool TDTPColorLibraryForm::ReplaceCurrentEntry(TUserColorDataForm& entryForm)
{
    // The stored entry is read again, handed to the form's ColorOf and written back at the same
    // index. BookModified is set only after the write succeeds.
    TColorData record;
    if (!ReadEntry(GetCurrentIndex(), record))
        return false;
    entryForm.ColorOf(record);
    if (record.HasFileName())
        record.Flags |= ColorFlagFileName;
    if (!DtpColorBook::ReplaceEntry(WorkingCopy, GetCurrentIndex(), record))
        return false;
    BookModified = true;
    return true;
}

void TDTPColorLibraryForm::ChipDblClick(VQShape*)
{
    TDIB256Palette* grid = dtpPaletteGrid();
    TColorData entry;
    if (!grid || !ReadEntry(GetCurrentIndex(), entry))
        return;
    // The undo step has to be taken before the cell changes. The chip itself is not looked at,
    // because the press before a double-click has already made its entry current.
    PaletteWindow->PushColorUndo();
    grid->SetPantoneColor2(uint8_t(grid->GetChoiceIndex()), entry);
    RefreshActiveDocument(false);
}

void TDTPColorLibraryForm::sbAllToPaletteClick()
{
    TDIB256Palette* grid = dtpPaletteGrid();
    TDtpBookFile book;
    if (!grid || !book.Open(WorkingCopy))
        return;
    // With no current entry the pour starts at the beginning of the book.
    int index = std::max(GetCurrentIndex(), 0);
    if (!book.SeekEntry(std::min(index, book.Count())))
        return;
    // The whole pour is one step of the design's undo, taken when the first
    // entry goes in: from a cell past the last one poured into, or from the
    // book's end, nothing does.
    bool poured = false;
    // Cells and entries advance together until the last permitted cell or the end of the book:
    // from cell 248 at most three entries go in, to 248, 249 and 250.
    for (int cell = grid->GetChoiceIndex(); cell <= LastAllToPaletteCell && index < book.Count(); ++cell, ++index) {
        TColorData entry;
        if (!book.ReadNext(entry))
            break;
        if (!poured && ActiveDocument())
            ActiveDocument()->SaveUndoAll(hkPalette);
        poured = true;
        grid->SetPantoneColor2(uint8_t(cell), entry);
    }
    if (!poured) {
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
        return;
    }
    RefreshActiveDocument(true);
}

// ---- searches ----

bool TDTPColorLibraryForm::SearchColor(const QString& text, TColorData* record, bool exact, bool cont)
{
    std::vector<TColorData> entries;
    if (!ReadAllEntries(entries))
        return false;
    // The search is told the current entry, and a hit becomes current through GoToEntry, so a
    // continued search goes on from the last hit.
    const int found = DtpColorBook::Search(entries, TagKeys(), text, exact, cont, GetCurrentIndex());
    if (found < 0)
        return false;
    TColorData& entry = entries[size_t(found)];
    // Removes the flag from the entry in memory, which the caller receives; the working copy on
    // disk keeps it.
    entry.AdditionalData.Remove(DtpTag::EditFlag);
    if (record)
        record->Assign(entry);
    GoToEntry(found);
    return true;
}

// The channels arrive as blue, green, red, while Nearest takes red, green, blue, so they are
// reordered in the call. When the result is false colorRef, record and text are left untouched.
bool TDTPColorLibraryForm::FindNearestColor(uint8_t blue, uint8_t green, uint8_t red, uint32_t& colorRef,
    TColorData* record, QString& text)
{
    std::vector<TColorData> entries;
    if (!ReadAllEntries(entries))
        return false;
    const int found = DtpColorBook::Nearest(entries, red, green, blue);
    if (found < 0)
        return false;
    const TColorData& best = entries[size_t(found)];
    colorRef = best.GetColorRef();
    text = GetTagText(best, -1);
    GoToEntry(found);
    if (record)
        record->Assign(best);
    return true;
}
