// The window itself: controls, texts, settings in Main.ini, views, menus and
// the keys and mouse of the list.
#include "filemanager/FileManagerForm.h"

#include "filemanager/FileManagerThumbnails.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Set when a window is shown, not when it is constructed, and cleared by the destructor of the
// window it points to.
TFileManagerForm* FileManagerForm = nullptr;

// Descriptions and masks alternate, separated by bars. An entry's position matters: the filter
// index kept in Main.ini, DesignKindsFilter and the icon index in ReassignIcons all count entries,
// so inserting one in the middle shifts them.
const char* const MainFileManagerFilter
    = "Lumora Dezudez 256 Colors File (*.vaz)|*.vaz|Lumora Dezudez Full Colors File (*.tfc)|*.tfc|"
      "Lumora Dezudez 3D File (*.t3d)|*.t3d|Lumora Weave File (*.wea)|*.wea|Lumora Weave File - V7.01 (*.wav)|*.wav|"
      "Lumora Knit File (*.knt)|*.knt|Lumora Vector File (*.vst)|*.vst|Microsoft Windows Bitmap (*.bmp)|*.bmp|"
      "JPEG (*.jpg)|*.jpg|Macintosh PICT (*.pct)|*.pct|PC Paintbrush File Format (*.pcx)|*.pcx|PNG (*.png)|*.png|"
      "PSD (*.psd)|*.psd|SUN Raster (*.ras)|*.ras|Targa Image File (*.tga)|*.tga|TIFF uncomp (*.tif)|*.tif|"
      "Encapsulated PostScript File (*.eps)|*.eps|Drawing Interchange File Format (*.dxf)|*.dxf|"
      "Scalable Vector Graphics (*.svg)|*.svg|Lumora Pile File (*.pil)|*.pil|"
      "Lumora Dezudez 256 Color File -V10.0 (*.vaz)|*.vaz|Lumora Dezudez Full Color File -V10.0 (*.tfc)|*.tfc|"
      "ALL Files (*.*)|*.*|Lumora Dezudez Designs (*.vaz;*.tfc)|*.vaz;*.tfc";

namespace {

// Serves both as the section name in Main.ini and as the name of the window's text table.
const QString Section = QStringLiteral("FileManager");
constexpr int DesignedWidth = 834;
constexpr int DesignedHeight = 647;

// Common texts of the tool bar buttons.
constexpr int CommonRead = 19, CommonSave = 20, CommonSaveAs = 21, CommonDelete = 22, CommonRename = 23,
              CommonExit = 24, CommonMerge = 25, CommonSize = 31, CommonType = 91;

// Reads the shared texts, while Text() reads the window's own table; the same number gives
// different texts in the two.
QString commonText(int index) { return CommonStrings.GetString(index); }

// The object names are more than labels: SetTexts finds several widgets by them.
template <class T> T* fmNamed(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton* fmToolButton(QWidget* parent, const char* name, bool checkable)
{
    auto* button = fmNamed(new QToolButton(parent), name);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

// The icon set of the window: a page with a coloured band, one colour per
// icon number.
QIcon fmDrawnIcon(int number)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 1, 11, 13);
    // The number sets the hue, wrapped at 360: icon 15 gives 705 and so hue 345.
    painter.fillRect(3, 9, 10, 5, QColor::fromHsv((number * 47) % 360, 180, 210));
    return QIcon(pixmap);
}

// The position is the index KindIcon takes and the value is the number fmDrawnIcon draws: index 3
// shows drawing 15.
const int Kind9Icons[] = { 0, 1, 2, 15, 3, 21, 4, 5, 24, 6, 7, 8, 9, 10, 11, 12, 27 };
// Some drawings appear twice, so that the entry at index 20 has the same icon as the one at index
// 0.
const int FullColourIcons[] = { 0, 1, 2, 3, 21, 4, 26, 5, 24, 6, 7, 8, 9, 10, 11, 12, 27, 13, 14, 28, 0, 1, 26 };

} // namespace

TFileManagerForm::TFileManagerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FileManagerForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    StringTable.LoadStrings(BinFolder, LanguageName, Section);
    // The order of these calls matters: BuildMenus attaches ViewMenu to a button made by
    // BuildControls, and SetTexts labels widgets and actions of both.
    BuildControls();
    BuildMenus();
    SetTexts();
    ApplyProgramFont(this);
    // Comes before StartFilter, which clamps the remembered index against the number of entries in
    // the combo box.
    SetFilterList(QLatin1String(MainFileManagerFilter));
    ReadSettings();
    {
        // Selecting the remembered entry is no change by the user: the view
        // it may need ("*.*" is never shown as thumbnails) is not set yet.
        const QSignalBlocker block(FilterComboBox);
        FilterComboBox->setCurrentIndex(StartFilter());
    }
    EnterMode(imRead);
    // Nothing is rebuilt here because the tree has no folder selected yet.
    ApplyViewType(ViewType, false);
    PopupMenuVazFile->setEnabled(true);
    // The remembered folder may have been removed since the last run; the home folder then takes
    // its place.
    SelectTreePath(QFileInfo(StartFolder).isDir() ? StartFolder : QDir::homePath());
    CurrentFolder = TreePath();
    ListedFilter = FilterComboBox->currentText();
    StartMode();
    PreviewBox->hide();
    progress_ = std::make_unique<TStatusProgress>(StatusBar, 2);
    progress_->SetMax(100);
    // DirectoryListBoxChange returns early unless this is set, which is why it follows the
    // selection of the start folder.
    treeEnabled_ = true;
    DirectoryListBox->setEnabled(true);
}

TFileManagerForm::~TFileManagerForm()
{
    // The settings are taken from the widgets, which still exist here: Qt deletes the child
    // widgets in the base class destructor, after this body.
    WriteSettings();
    if (FileManagerForm == this)
        FileManagerForm = nullptr;
}

QString TFileManagerForm::Text(int index) const { return StringTable.GetString(index); }

// ---- controls ----------------------------------------------------------------

void TFileManagerForm::BuildToolBars(QVBoxLayout* top)
{
    auto* bar1 = new QHBoxLayout;
    // The checkable buttons can stay pressed. ListViewKeyUp reads the state of the merge, rename
    // and save-as buttons to decide what to do with the Input box.
    rztbRead = fmToolButton(this, "rztbRead", true);
    rztbMerge = fmToolButton(this, "rztbMerge", true);
    rztbSave = fmToolButton(this, "rztbSave", true);
    rztbSaveAs = fmToolButton(this, "rztbSaveAs", true);
    rztbDelete = fmToolButton(this, "rztbDelete", true);
    rztbRename = fmToolButton(this, "rztbRename", true);
    rztbNewFolder = fmToolButton(this, "rztbNewFolder", false);
    rztbView = fmToolButton(this, "rztbView", false);
    rztbExit = fmToolButton(this, "rztbExit", false);
    // The order of this table is also the order of the buttons on the bar.
    const std::pair<QToolButton*, QStyle::StandardPixmap> faces[] = { { rztbRead, QStyle::SP_DialogOpenButton },
        { rztbMerge, QStyle::SP_ArrowDown }, { rztbSave, QStyle::SP_DialogSaveButton },
        { rztbSaveAs, QStyle::SP_DriveFDIcon }, { rztbDelete, QStyle::SP_TrashIcon },
        { rztbRename, QStyle::SP_FileDialogDetailedView }, { rztbNewFolder, QStyle::SP_FileDialogNewFolder },
        { rztbView, QStyle::SP_FileDialogListView }, { rztbExit, QStyle::SP_DialogCloseButton } };
    for (const auto& [button, face] : faces) {
        button->setIcon(style()->standardIcon(face));
        bar1->addWidget(button);
    }
    bar1->addStretch();
    top->addLayout(bar1);
    connect(rztbRead, &QToolButton::clicked, this, &TFileManagerForm::rztbReadClick);
    connect(rztbMerge, &QToolButton::clicked, this, &TFileManagerForm::rztbMergeClick);
    connect(rztbSave, &QToolButton::clicked, this, &TFileManagerForm::rztbSaveClick);
    connect(rztbSaveAs, &QToolButton::clicked, this, &TFileManagerForm::rztbSaveAsClick);
    connect(rztbDelete, &QToolButton::clicked, this, &TFileManagerForm::rztbDeleteClick);
    connect(rztbRename, &QToolButton::clicked, this, &TFileManagerForm::rztbRenameClick);
    connect(rztbNewFolder, &QToolButton::clicked, this, &TFileManagerForm::rztbNewFolderClick);
    connect(rztbExit, &QToolButton::clicked, this, &QDialog::reject);

    auto* bar2 = new QHBoxLayout;
    // The label has no member of its own; SetTexts finds it by its object name.
    bar2->addWidget(fmNamed(new QLabel(this), "PathLabel"));
    PathComboBox = fmNamed(new QComboBox(this), "PathComboBox");
    PathComboBox->setEditable(true);
    PathComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar2->addWidget(PathComboBox, 1);
    bar2->addWidget(fmNamed(new QLabel(this), "FileTypeLabel"));
    FilterComboBox = fmNamed(new QComboBox(this), "FilterComboBox");
    FilterComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar2->addWidget(FilterComboBox, 1);
    top->addLayout(bar2);
    // This signal comes only from the user's choice, so the setEditText call in
    // DirectoryListBoxChange does not lead back into OpenTypedPath.
    connect(PathComboBox, &QComboBox::textActivated, this, [this](const QString& path) { OpenTypedPath(path); });

    auto* bar3 = new QHBoxLayout;
    bar3->addWidget(fmNamed(new QLabel(this), "DirectoryLabel"));
    LabelDirectory = fmNamed(new QLabel(this), "LabelDirectory");
    LabelDirectory->setMinimumWidth(200);
    bar3->addWidget(LabelDirectory, 1);
    Input = fmNamed(new QLineEdit(this), "Input");
    bar3->addWidget(Input, 1);
    SearchSpeedBtn = fmToolButton(this, "SearchSpeedBtn", true);
    SearchSpeedBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SearchSpeedBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar3->addWidget(SearchSpeedBtn);
    CompressCheckBox = fmNamed(new QCheckBox(this), "CompressCheckBox");
    bar3->addWidget(CompressCheckBox);
    top->addLayout(bar3);
    connect(SearchSpeedBtn, &QToolButton::clicked, this, &TFileManagerForm::SearchSpeedBtnClick);
    // Lets eventFilter take Enter in this box before the dialog handles the key.
    Input->installEventFilter(this);
}

void TFileManagerForm::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    BuildToolBars(top);

    Splitter1 = fmNamed(new QSplitter(Qt::Horizontal, this), "Splitter1");
    auto* left = new QWidget(Splitter1);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    DirectoryModel = new QFileSystemModel(this);
    DirectoryModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    // The model is read-only by default. With that off, the edit key enabled below can rename a
    // folder in the tree.
    DirectoryModel->setReadOnly(false);
    DirectoryModel->setRootPath(QStringLiteral("/"));
    DirectoryListBox = fmNamed(new QTreeView(left), "DirectoryListBox");
    DirectoryListBox->setModel(DirectoryModel);
    // The model also offers size, type and date columns; only the name in column 0 stays visible.
    for (int column = 1; column < DirectoryModel->columnCount(); ++column)
        DirectoryListBox->hideColumn(column);
    DirectoryListBox->setHeaderHidden(true);
    DirectoryListBox->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The constructor enables the tree as its last step, once the start folder is selected.
    DirectoryListBox->setEnabled(false);
    leftLayout->addWidget(DirectoryListBox, 1);
    // Has to follow setModel, which gives the view a new selection model and would leave an
    // earlier connection on the old one.
    connect(DirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { DirectoryListBoxChange(); });

    PreviewBox = fmNamed(new QFrame(left), "PreviewBox");
    PreviewBox->setFixedSize(246, 170);
    PreviewBox->setFrameShape(QFrame::StyledPanel);
    PreviewLabel = fmNamed(new QLabel(PreviewBox), "PreviewLabel");
    PreviewLabel->setGeometry(63, 4, 120, 18);
    PreviewImage = fmNamed(new QLabel(PreviewBox), "PreviewImage");
    PreviewImage->setGeometry(63, 24, 120, 140);
    leftLayout->addWidget(PreviewBox);
    left->setMinimumWidth(250);
    // Keeps the picture and its label centred in the box: with widths of 246 and 120 x is 63, the
    // same as in the fixed geometry above.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        const int x = (PreviewBox->width() - PreviewImage->width()) / 2;
        PreviewImage->move(x, PreviewImage->y());
        PreviewLabel->move(x, PreviewLabel->y());
    });

    // One model feeds both views, so a row is filled once whichever view is on show.
    Items = new QStandardItemModel(0, 4, this);
    ListStack = fmNamed(new QStackedWidget(Splitter1), "ListStack");
    ListView = fmNamed(new QListView(ListStack), "ListView");
    ReportView = fmNamed(new QTreeView(ListStack), "ReportView");
    ListView->setModel(Items);
    ReportView->setModel(Items);
    // With a shared selection model the selection survives a change of view, and one connection to
    // selectionChanged serves both. It must follow setModel, which installs a selection model of
    // its own.
    ReportView->setSelectionModel(ListView->selectionModel());
    ReportView->setRootIsDecorated(false);
    ReportView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ReportView->header()->setSectionsClickable(true);
    ReportView->header()->setSortIndicatorShown(false);
    for (QAbstractItemView* view : { static_cast<QAbstractItemView*>(ListView), static_cast<QAbstractItemView*>(ReportView) }) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // Key events go to the view and mouse events to its viewport, so the filter has to be on
        // both.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // Without tracking, move events come only while a button is held, and ListViewMouseMove
        // would miss plain hovering.
        view->viewport()->setMouseTracking(true);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ListViewDblClick(); });
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            // Called before the menu opens, so that the entries match the selection of this
            // moment.
            PopupMenuVazFilePopup();
            PopupMenuVazFile->popup(view->viewport()->mapToGlobal(at));
        });
    }
    ListStack->addWidget(ListView);
    ListStack->addWidget(ReportView);
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListViewChange(); });
    connect(ReportView->header(), &QHeaderView::sectionClicked, this, &TFileManagerForm::ListViewColumnClick);
    Splitter1->addWidget(left);
    Splitter1->addWidget(ListStack);
    // Extra width goes to the list, while the folder side keeps its size when the window grows.
    Splitter1->setStretchFactor(1, 1);
    top->addWidget(Splitter1, 1);

    StatusBar = fmNamed(new TStatusBar(this), "StatusBar");
    StatusBar->Panels.resize(4);
    StatusBar->Panels[0].Width = 90;
    StatusBar->Panels[1].Width = 430;
    // The first two panels take 520 of the designed 834 pixels; the remaining 314 are split 3 to
    // 4, into 134 and 179.
    const int rest = std::max(0, DesignedWidth - 520);
    StatusBar->Panels[2].Width = rest * 3 / 7;
    StatusBar->Panels[3].Width = rest * 4 / 7;
    top->addWidget(StatusBar);

    // Not added to the window's layout: the box floats above the other controls, and
    // Preference1Click sizes and places it.
    FilePreferBox = fmNamed(new QFrame(this), "FilePreferBox");
    FilePreferBox->setFrameShape(QFrame::Panel);
    FilePreferBox->setAutoFillBackground(true);
    auto* prefer = new QGridLayout(FilePreferBox);
    PreferName = fmNamed(new QLabel(FilePreferBox), "PreferName");
    prefer->addWidget(PreferName, 0, 0, 1, 2);
    const char* labels[] = { "PreferLocationLabel", "PreferSizeLabel", "PreferCreateLabel", "PreferChangeLabel",
        "PreferUsedLabel" };
    // Holds the addresses of the member pointers, so the loop can fill them. The three arrays run
    // in parallel, and row 0 of the grid is taken by the file name.
    QLabel** values[] = { &PreferLocation, &PreferSize, &PreferCreate, &PreferChange, &PreferUsed };
    const char* valueNames[] = { "PreferLocation", "PreferSize", "PreferCreate", "PreferChange", "PreferUsed" };
    for (int i = 0; i < 5; ++i) {
        prefer->addWidget(fmNamed(new QLabel(FilePreferBox), labels[i]), i + 1, 0);
        *values[i] = fmNamed(new QLabel(FilePreferBox), valueNames[i]);
        prefer->addWidget(*values[i], i + 1, 1);
    }
    auto* ok = fmNamed(new QPushButton(FilePreferBox), "ExitPreferButton");
    ok->setAutoDefault(false);
    prefer->addWidget(ok, 6, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, FilePreferBox, &QWidget::hide);
    FilePreferBox->hide();
    resize(DesignedWidth, DesignedHeight);
}

void TFileManagerForm::BuildMenus()
{
    PopupMenuVazFile = fmNamed(new QMenu(this), "PopupMenuVazFile");
    // Entries start without text: SetTexts labels those of the view menu, and
    // PopupMenuVazFilePopup those of the list's menu.
    auto entry = [this](QMenu* menu, const char* name, void (TFileManagerForm::*slot)()) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    Load256Colors1 = entry(PopupMenuVazFile, "Load256Colors1", &TFileManagerForm::Load256Colors1Click);
    LoadFullColors1 = entry(PopupMenuVazFile, "LoadFullColors1", &TFileManagerForm::LoadFullColors1Click);
    LoadSeparator = PopupMenuVazFile->addSeparator();
    Copy1 = entry(PopupMenuVazFile, "Copy1", &TFileManagerForm::Copy1Click);
    Cut1 = entry(PopupMenuVazFile, "Cut1", &TFileManagerForm::Cut1Click);
    Paste1 = entry(PopupMenuVazFile, "Paste1", &TFileManagerForm::Paste1Click);
    Paste1->setEnabled(false);
    PopupSave = entry(PopupMenuVazFile, "PopupSave", &TFileManagerForm::PopupSaveClick);
    PopupDelete = entry(PopupMenuVazFile, "PopupDelete", &TFileManagerForm::PopupDeleteClick);
    Rename1 = entry(PopupMenuVazFile, "Rename1", &TFileManagerForm::Rename1Click);
    PopupMenuVazFile->addSeparator();
    Preference1 = entry(PopupMenuVazFile, "Preference1", &TFileManagerForm::Preference1Click);

    ViewMenu = fmNamed(new QMenu(this), "ViewMenu");
    // The group is exclusive, so checking one view action unchecks the others.
    auto* group = new QActionGroup(this);
    QAction** views[] = { &miLargeView, &miSmallView, &miListView, &miReportView };
    const char* viewNames[] = { "miLargeView", "miSmallView", "miListView", "miReportView" };
    // The position is the tag that ApplyViewType understands and Main.ini stores: 0 large, 1
    // small, 2 list, 3 report. Reordering the actions would change the meaning of stored values.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* action = ViewMenu->addAction(QString());
        action->setObjectName(QLatin1String(viewNames[tag]));
        action->setCheckable(true);
        group->addAction(action);
        *views[tag] = action;
        connect(action, &QAction::triggered, this, [this, tag] { ViewDropDownClick(tag); });
    }
    ViewMenu->addSeparator();
    miAllView = entry(ViewMenu, "miAllView", &TFileManagerForm::miAllViewClick);
    miAllView->setCheckable(true);
    miPreview = entry(ViewMenu, "miPreview", &TFileManagerForm::miPreviewClick);
    miPreview->setCheckable(true);
    rztbView->setMenu(ViewMenu);
    // A press opens the menu at once; the button has no click handler of its own.
    rztbView->setPopupMode(QToolButton::InstantPopup);
}

void TFileManagerForm::SetTexts()
{
    setWindowTitle(Text(13));
    const std::pair<QToolButton*, QString> buttons[] = { { rztbRead, commonText(CommonRead) },
        { rztbMerge, commonText(CommonMerge) }, { rztbSave, commonText(CommonSave) },
        { rztbSaveAs, commonText(CommonSaveAs) }, { rztbDelete, commonText(CommonDelete) },
        { rztbRename, commonText(CommonRename) }, { rztbExit, commonText(CommonExit) }, { rztbNewFolder, Text(0) },
        { rztbView, Text(35) } };
    for (const auto& [button, text] : buttons) {
        button->setText(text);
        button->setToolTip(text);
    }
    // These labels are found by the names given when they were built. A name changed in one place
    // only would make findChild return null here.
    findChild<QLabel*>(QStringLiteral("FileTypeLabel"))->setText(Text(1));
    findChild<QLabel*>(QStringLiteral("DirectoryLabel"))->setText(Text(2));
    findChild<QLabel*>(QStringLiteral("PathLabel"))->setText(Text(36));
    CompressCheckBox->setText(Text(14));
    SearchSpeedBtn->setToolTip(Text(3));
    miLargeView->setText(Text(6));
    miSmallView->setText(Text(7));
    miListView->setText(Text(8));
    miReportView->setText(Text(9));
    miAllView->setText(Text(34));
    miPreview->setText(Text(16));
    // The order fixes the columns of the model: the item's name is in column 0, where
    // ReassignIcons reads it.
    Items->setHorizontalHeaderLabels({ Text(10), commonText(CommonSize), commonText(CommonType), Text(11) });
    ReportView->setColumnWidth(0, 300);
    ReportView->setColumnWidth(1, 100);
    ReportView->setColumnWidth(2, 100);
    ReportView->setColumnWidth(3, 200);
    findChild<QLabel*>(QStringLiteral("PreferLocationLabel"))->setText(Text(4));
    findChild<QLabel*>(QStringLiteral("PreferSizeLabel"))->setText(Text(5));
    findChild<QLabel*>(QStringLiteral("PreferCreateLabel"))->setText(Text(12));
    findChild<QLabel*>(QStringLiteral("PreferChangeLabel"))->setText(Text(27));
    findChild<QLabel*>(QStringLiteral("PreferUsedLabel"))->setText(Text(28));
    findChild<QPushButton*>(QStringLiteral("ExitPreferButton"))->setText(commonText(7));
    PreviewLabel->setText(Text(15));
}

// ---- settings ----------------------------------------------------------------

void TFileManagerForm::ReadSettings()
{
    const platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    StartFolder = ini.ReadString(Section, QStringLiteral("DirectoryName"), QDir::homePath());
    ini.ReadInteger(Section, QStringLiteral("DirectoryIndex"), 0);
    const int width = ini.ReadInteger(Section, QStringLiteral("FormWidth"), DesignedWidth);
    const int height = ini.ReadInteger(Section, QStringLiteral("FormHeight"), DesignedHeight);
    // The limits keep a damaged entry usable, so a stored width of 0 becomes 200. The size is
    // applied before the position because the default position centres the resulting size.
    resize(std::clamp(width, 200, 10000), std::clamp(height, 150, 10000));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Without a stored place the window is centred: on a screen 1920 wide, a window of 834 starts
    // at 543.
    const int left = ini.ReadInteger(Section, QStringLiteral("FormLeft"), (area.width() - this->width()) / 2);
    const int top = ini.ReadInteger(Section, QStringLiteral("FormTop"), (area.height() - this->height()) / 2);
    move(left, top);
    keepOnScreen();
    // The value -1 means that nothing is remembered, and StartFilter then chooses an entry itself.
    RememberedFilter = ini.ReadInteger(Section, QStringLiteral("Filter"), -1);
    ViewType = ini.ReadInteger(Section, QStringLiteral("ViewType"), 0);
}

// A place kept from a larger screen, or dragged partly off the screen,
// comes back inside the screen's available area, shrunk where it is larger.
// The window manager's frame, not known before the window is shown, is
// taken to be as large as the frame window's.
void TFileManagerForm::keepOnScreen()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // The owner's screen is preferred, so that on a desk with several screens the window opens
    // beside the one it belongs to.
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame;
    // If the reported frame does not enclose the window, the margins stay zero and cannot turn
    // negative.
    if (owner && owner->isVisible() && owner->frameGeometry().contains(owner->geometry())) {
        const QRect outer = owner->frameGeometry();
        const QRect inside = owner->geometry();
        frame = QMargins(inside.left() - outer.left(), inside.top() - outer.top(), outer.right() - inside.right(),
            outer.bottom() - inside.bottom());
    }
    const QRect area = screen->availableGeometry();
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The minimum sizes are applied last and so win over a small screen: the window may then stay
    // larger than the area.
    resize(size().boundedTo(area.size() - frameSize).expandedTo(minimumSizeHint()).expandedTo(minimumSize()));
    // The outer size limits the position: in an area from 0 to 1919, an outer width of 834 allows
    // x up to 1086. For a window larger than the area the upper limit is raised to the area's
    // edge, since std::clamp needs a low bound not above the high one.
    const QSize outer = size() + frameSize;
    // A window's position is its frame's corner.
    move(std::clamp(x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
        std::clamp(y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
}

void TFileManagerForm::WriteSettings()
{
    platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    // An empty path, written when the tree has no current folder, is not a directory at the next
    // start, and the home folder is used.
    ini.WriteString(Section, QStringLiteral("DirectoryName"), TreePath());
    // Position is that of the frame and size that of the inside, which is what move and resize in
    // ReadSettings expect.
    ini.WriteInteger(Section, QStringLiteral("FormLeft"), x());
    ini.WriteInteger(Section, QStringLiteral("FormTop"), y());
    ini.WriteInteger(Section, QStringLiteral("FormWidth"), width());
    ini.WriteInteger(Section, QStringLiteral("FormHeight"), height());
    ini.WriteInteger(Section, QStringLiteral("Filter"), FilterComboBox->currentIndex());
    ini.WriteInteger(Section, QStringLiteral("ViewType"), ViewType);
    ini.UpdateFile();
}

// ---- folder tree and filter --------------------------------------------------

QString TFileManagerForm::TreePath() const
{
    const QModelIndex current = DirectoryListBox->currentIndex();
    return current.isValid() ? DirectoryModel->filePath(current) : QString();
}

void TFileManagerForm::SelectTreePath(const QString& path)
{
    // The path is made absolute and cleaned first, so that relative parts and trailing separators
    // still lead to the right node. A path the model does not know leaves the selection alone.
    const QModelIndex index = DirectoryModel->index(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!index.isValid())
        return;
    // Changing the current index also fires DirectoryListBoxChange, so a call from code takes the
    // same way as a click.
    DirectoryListBox->setCurrentIndex(index);
    DirectoryListBox->scrollTo(index);
}

bool TFileManagerForm::DesignKindsListed() const
{
    // SetFilterList can install another list, so the position alone proves nothing and the mask is
    // compared as well. The size test comes first to keep the index in range.
    return int(filters_.size()) > DesignKindsFilter
        && filters_[size_t(DesignKindsFilter)].Mask == QLatin1String("*.vaz;*.tfc");
}

int TFileManagerForm::StartFilter() const
{
    if (RememberedFilter < 0)
        return DesignKindsListed() ? DesignKindsFilter : 0;
    // An index remembered from a longer list falls back to the last entry: 30 in a list of 24
    // becomes 23.
    return std::clamp(RememberedFilter, 0, FilterComboBox->count() - 1);
}

void TFileManagerForm::SetFilterList(const QString& filter)
{
    filters_ = filemanager::ParseFilterList(filter);
    // Clearing and refilling changes the current index, and the handler would otherwise list the
    // folder for an entry nobody chose.
    const QSignalBlocker block(FilterComboBox);
    FilterComboBox->clear();
    for (const filemanager::FilterEntry& entry : filters_)
        FilterComboBox->addItem(entry.Description);
    // Drops the connection of an earlier call first; without this a second filter list would make
    // the handler run twice for each change.
    disconnect(FilterComboBox, nullptr, this, nullptr);
    connect(FilterComboBox, &QComboBox::currentIndexChanged, this, &TFileManagerForm::FilterComboBoxChange);
}

void TFileManagerForm::FilterComboBoxChange(int index)
{
    // Rejects -1, which the combo box reports when it has no current entry.
    if (index < 0 || index >= int(filters_.size()))
        return;
    // Both values are kept because the choice can still be refused below, after SetButtonStates
    // has run with the new mask.
    const QString previousMask = CurrentMask;
    const uint8_t previousType = CurrentFileType;
    CurrentMask = filters_[size_t(index)].Mask;
    SetButtonStates();
    Input->clear();
    // A mask that lists every file cannot be shown as thumbnails. The message is shown and the
    // former entry, mask and type code come back.
    if (filemanager::MaskListsEveryFile(CurrentMask) && LargeView) {
        ShowText(-1, Text(37));
        // Blocked, since putting the old entry back would otherwise call this handler again.
        const QSignalBlocker block(FilterComboBox);
        FilterComboBox->setCurrentIndex(LastFilterIndex);
        CurrentMask = previousMask;
        CurrentFileType = previousType;
        return;
    }
    // Recorded only once the choice is accepted, so that a refusal returns to an entry that
    // worked.
    LastFilterIndex = index;
    ImagePreview(-1);
    // While the window is still being set up the listing is left to FormActivate, which clears
    // Constructing first.
    if (!Constructing)
        InitData(true, QString());
}

void TFileManagerForm::DirectoryListBoxChange()
{
    // Ignores changes during construction and a current entry that is no longer a folder on disk.
    if (!treeEnabled_ || !QFileInfo(TreePath()).isDir())
        return;
    if (!Constructing)
        InitData(true, QString());
    // Assigned after InitData, as in FormActivate, so when the listing starts this still holds the
    // former folder.
    CurrentFolder = TreePath();
    LabelDirectory->setText(CurrentFolder);
    // Skipped when the text already matches, which leaves the cursor alone in a path just typed.
    if (PathComboBox->currentText() != CurrentFolder)
        PathComboBox->setEditText(CurrentFolder);
    Input->clear();
}

// ---- show and activation -----------------------------------------------------

QIcon TFileManagerForm::KindIcon(int index) const
{
    // An index outside the set gives an empty icon. This matters for the kinds that load a single
    // icon, and for the -1 that ReassignIcons can pass.
    return index >= 0 && index < int(icons_.size()) ? icons_[size_t(index)] : QIcon();
}

// Prepares the icon set and the first filter entry for FileKind. showEvent calls it before
// FormActivate, because the listing started there needs the mask and icons chosen here.
void TFileManagerForm::FormShow()
{
    icons_.clear();
    // With the handler silenced, the mask, the type code and LastFilterIndex are set by hand at
    // the end of this method.
    const QSignalBlocker block(FilterComboBox);
    switch (FileKind) {
    case fkCombo:
    case fkJacquard:
    case fkStripe:
    case fk3D:
    case fkColourWay: {
        const int icon = FileKind == fkCombo ? 18
            : FileKind == fkJacquard        ? 19
            : FileKind == fkStripe          ? 20
            : FileKind == fk3D              ? 2
                                            : 25;
        icons_.push_back(fmDrawnIcon(icon));
        // These kinds start at the first entry and ignore the remembered filter.
        FilterComboBox->setCurrentIndex(0);
        break;
    }
    case fkMain256:
        for (int icon : Kind9Icons)
            icons_.push_back(fmDrawnIcon(icon));
        // Starts with the design files if the list has that entry; the remembered index counts
        // only in the default case.
        FilterComboBox->setCurrentIndex(DesignKindsListed() ? DesignKindsFilter : 0);
        break;
    default:
        for (int icon : FullColourIcons)
            icons_.push_back(fmDrawnIcon(icon));
        FilterComboBox->setCurrentIndex(StartFilter());
        break;
    }
    const int index = FilterComboBox->currentIndex();
    // An empty combo box reports -1, which leaves the mask empty instead of reading outside the
    // list.
    CurrentMask = index >= 0 && index < int(filters_.size()) ? filters_[size_t(index)].Mask : QString();
    CurrentFileType = filemanager::MaskTypeCode(CurrentMask);
    if (filemanager::MaskListsEveryFile(CurrentMask) && LargeView)
        ApplyViewType(1, false);  // a remembered "*.*" entry cannot be shown as thumbnails
    LastFilterIndex = index;
}

// Runs at the first show and again whenever the window becomes active, so InitData is called anew
// after the user returns from another window.
void TFileManagerForm::FormActivate()
{
    // Only the first time: later activations must keep the folder the user has moved to.
    if (!activated_)
        SelectTreePath(QFileInfo(StartFolder).isDir() ? StartFolder : QDir::homePath());
    activated_ = true;
    SetButtonStates();
    // From here on the filter and folder handlers call InitData themselves.
    Constructing = false;
    InitData(true, QString());
    CurrentFolder = TreePath();
    ListedFilter = FilterComboBox->currentText();
    LabelDirectory->setText(CurrentFolder);
}

void TFileManagerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FileManagerForm = this;
    // Hiding the window and showing it again skips this, so the chosen filter and folder survive.
    if (!activated_) {
        FormShow();
        FormActivate();
    }
}

void TFileManagerForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The test of activated_ ignores an activation that arrives before showEvent has done the
    // first setup.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && activated_)
        FormActivate();
}

// ---- views -------------------------------------------------------------------

void TFileManagerForm::ApplyViewType(int tag, bool rebuild)
{
    // An unknown tag, for instance from Main.ini, leaves the present view as it is.
    if (tag < 0 || tag > 3)
        return;
    LargeView = tag == 0;
    if (tag == 3) {
        ListStack->setCurrentWidget(ReportView);
    } else {
        ListStack->setCurrentWidget(ListView);
        // The mode brings defaults of its own for flow and movement, so those are set after it.
        // The list mode fills columns downwards; both icon modes fill rows.
        ListView->setViewMode(tag == 2 ? QListView::ListMode : QListView::IconMode);
        ListView->setFlow(tag == 2 ? QListView::TopToBottom : QListView::LeftToRight);
        ListView->setWrapping(true);
        ListView->setResizeMode(QListView::Adjust);
        ListView->setMovement(QListView::Static);
        ListView->setIconSize(
            tag == 0 ? QSize(filemanager::ThumbnailWidth, filemanager::ThumbnailHeight) : QSize(16, 16));
        // An empty size switches the fixed grid off, so small icons and lists take the space their
        // names need.
        ListView->setGridSize(tag == 0 ? QSize(110, 130) : QSize());
    }
    miAllView->setVisible(LargeView);
    miPreview->setVisible(!LargeView);
    // Thumbnails already show the picture, so the preview box appears only in the other views.
    PreviewBox->setVisible(!LargeView && miPreview->isChecked());
    QAction* views[] = { miLargeView, miSmallView, miListView, miReportView };
    // Needed when the view is set from code, as in FormShow; the exclusive group unchecks the
    // former action.
    views[tag]->setChecked(true);
    ViewType = tag;
    // A rebuild fills the list anew, and otherwise only the small icons are replaced. Switching to
    // thumbnails without a rebuild leaves the items as they are until the next InitData.
    if (rebuild)
        InitData(false, QString());
    else if (!LargeView)
        ReassignIcons();
}

void TFileManagerForm::ViewDropDownClick(int tag)
{
    // Thumbnails are refused for a mask that lists every file. The click has already checked the
    // large view action, so the mark goes back to the view in use.
    if (tag == 0 && filemanager::MaskListsEveryFile(CurrentMask)) {
        ShowText(76);
        QAction* views[] = { miLargeView, miSmallView, miListView, miReportView };
        views[ViewType]->setChecked(true);
        return;
    }
    // Saved first, because ApplyViewType overwrites LargeView.
    const bool wasLarge = LargeView;
    // Only entering or leaving the thumbnails needs a rebuild: going from 0 to 2 lists the folder
    // again, while going from 1 to 3 just reassigns icons.
    ApplyViewType(tag, !Constructing && (tag == 0 || wasLarge));
}

void TFileManagerForm::miPreviewClick()
{
    PreviewBox->setVisible(miPreview->isChecked() && !LargeView);
    if (miPreview->isChecked())
        PreviewLabel->setText(Text(17));
    // Looks at the selection again, so the picture appears or disappears at once and not at the
    // next selection.
    ListViewChange();
}

void TFileManagerForm::ReassignIcons()
{
    for (int row = 0; row < Items->rowCount(); ++row) {
        QStandardItem* item = Items->item(row, 0);
        // Files listed by one filter entry share that entry's icon, whose index equals the entry's
        // position.
        int icon = FilterComboBox->currentIndex();
        if (CurrentFileType == 27)
            icon = int(GetFileTypeFromExt(FileExtension(item->text()).toLower())) - 1;
        item->setIcon(KindIcon(icon));
    }
}

// ---- selection, popup, information ------------------------------------------

void TFileManagerForm::ListViewChange()
{
    // Called for selections in either view, as they share one selection model. Renaming, saving
    // and the file information work on a single file, so several selected rows disable them.
    const QList<int> rows = SelectedRows();
    const bool one = rows.size() == 1;
    Rename1->setEnabled(one);
    Preference1->setEnabled(one);
    PopupSave->setEnabled(one);
    if (one && !LargeView && miPreview->isChecked())
        ImagePreview(rows.first());
    else
        PreviewImage->hide();
}

void TFileManagerForm::PopupMenuVazFilePopup()
{
    // Files of this kind offer no choice between loading as 256 or full colours, so both entries
    // and their separator disappear.
    const bool colourWays = CurrentMask == QLatin1String("*.mcw");
    Load256Colors1->setVisible(!colourWays);
    LoadFullColors1->setVisible(!colourWays);
    LoadSeparator->setVisible(!colourWays);
    const QList<int> rows = SelectedRows();
    // With nothing selected the former name stays, which is why the test further down checks the
    // rows as well as the name.
    if (!rows.isEmpty())
        SelectedName = ItemCaption(rows.first());
    SetTexts();
    Load256Colors1->setText(Text(18));
    LoadFullColors1->setText(Text(19));
    Copy1->setText(Text(20));
    Cut1->setText(Text(21));
    Paste1->setText(Text(22));
    PopupSave->setText(commonText(CommonSave));
    PopupDelete->setText(Text(24));
    Rename1->setText(Text(25));
    Preference1->setText(Text(26));
    const bool selected = !rows.isEmpty() && !SelectedName.isEmpty();
    Copy1->setEnabled(selected);
    Cut1->setEnabled(selected);
    // Copy and cut are already off at this point; paste does not depend on a selection and is left
    // alone.
    if (!selected) {
        for (QAction* action : { Load256Colors1, LoadFullColors1, PopupSave, PopupDelete, Rename1 })
            action->setEnabled(false);
        return;
    }
    // Renaming needs the caller's name check, so this is stricter than the state ListViewChange
    // has set.
    Rename1->setEnabled(rows.size() == 1 && OnCheckName != nullptr);
    const bool canSave = rows.size() == 1 && OnSave != nullptr && OnCheckName != nullptr;
    // The whole mask is compared, so a combined one such as "*.vaz;*.tfc" ends in the last branch.
    // Each branch sets all four entries, since the states left by an earlier popup would otherwise
    // remain.
    if (CurrentMask == QLatin1String("*.t3d")) {
        Load256Colors1->setEnabled(false);
        LoadFullColors1->setEnabled(false);
        // Such a file can be saved only while the window was opened for that kind.
        PopupSave->setEnabled(canSave && FileKind == fk3D);
        PopupDelete->setEnabled(true);
    } else if (CurrentMask == QLatin1String("*.dxf")) {
        Load256Colors1->setEnabled(false);
        PopupSave->setEnabled(false);
        // Drawings load as full colours only, and only if the caller supplied a read handler.
        LoadFullColors1->setEnabled(OnRead != nullptr);
        PopupDelete->setEnabled(true);
    } else if (CurrentMask == QLatin1String("*.svg")) {
        Load256Colors1->setEnabled(false);
        LoadFullColors1->setEnabled(OnRead != nullptr);
        PopupSave->setEnabled(canSave);
        PopupDelete->setEnabled(true);
    } else if (CurrentMask == QLatin1String("*.wea") || CurrentMask == QLatin1String("*.wav")
        || CurrentMask == QLatin1String("*.knt")) {
        Load256Colors1->setEnabled(OnRead != nullptr);
        LoadFullColors1->setEnabled(OnRead != nullptr);
        PopupDelete->setEnabled(true);
        // These kinds can be loaded in both ways and deleted, but saving is off whatever handlers
        // are set.
        PopupSave->setEnabled(false);
    } else {
        Load256Colors1->setEnabled(OnRead != nullptr);
        LoadFullColors1->setEnabled(OnRead != nullptr);
        PopupSave->setEnabled(canSave);
        PopupDelete->setEnabled(true);
    }
}

void TFileManagerForm::Preference1Click()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const QFileInfo info(QDir(CurrentFolder).filePath(ItemCaption(rows.first())));
    auto stamp = [](const QDateTime& time, bool withTime) {
        const QDateTime local = time.toLocalTime();
        const QDate d = local.date();
        const QTime t = local.time();
        QString text = QString::asprintf("%2d-%2d-%d", d.month(), d.day(), d.year());
        // Seconds are rounded down to even numbers, so 37 shows as 36.
        if (withTime)
            text += QString::asprintf("   %2d : %2d : %2d", t.hour(), t.minute(), t.second() / 2 * 2);
        return text;
    };
    PreferName->setText(info.fileName());
    PreferLocation->setText(TreePath());
    // The fixed English locale groups digits the same way on every system: 1234567 becomes
    // 1,234,567 Bytes.
    PreferSize->setText(QLocale(QLocale::English).toString(info.size()) + QLatin1String(" Bytes"));
    const QDateTime born = info.birthTime();
    // Not every file system records a creation time; the date is then invalid and a text stands in
    // for it.
    PreferCreate->setText(born.isValid() ? stamp(born, true) : QStringLiteral("(Unknown)"));
    PreferChange->setText(stamp(info.lastModified(), true));
    PreferUsed->setText(stamp(info.lastRead(), false));
    // The new texts can change the width, so the box is resized before its centre is worked out.
    FilePreferBox->adjustSize();
    FilePreferBox->move((width() - FilePreferBox->width()) / 2, (height() - FilePreferBox->height()) / 2);
    // The box overlaps its sibling widgets and has to be raised to appear above them.
    FilePreferBox->raise();
    FilePreferBox->show();
}

// ---- keys and mouse ----------------------------------------------------------

void TFileManagerForm::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the Input box and the list; Escape is Exit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool TFileManagerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Input) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                InputKeyDown(key);
                // Ends the event here, so Enter reaches neither the line edit nor the dialog.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    const bool view = watched == ListView || watched == ReportView;
    const bool viewport = watched == ListView->viewport() || watched == ReportView->viewport();
    // The list's own keys come before the frame's shortcuts of the same keys
    // (Delete, copy and paste of the canvas).
    if (view && event->type() == QEvent::ShortcutOverride && ListViewOwnsKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt send the key as an ordinary press instead of firing the
        // shortcut; it then arrives in ListViewKeyDown.
        event->accept();
        return true;
    }
    if (view && event->type() == QEvent::KeyPress && ListViewKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    // The release is read because by then the view has moved the selection for the key. The event
    // still goes on to the view.
    if (view && event->type() == QEvent::KeyRelease)
        ListViewKeyUp();
    if (viewport && event->type() == QEvent::MouseButtonPress) {
        // let the view select first, then read the selection
        QMetaObject::invokeMethod(this, [this] { ListViewMouseDown(); }, Qt::QueuedConnection);
    }
    if (viewport && event->type() == QEvent::MouseMove)
        ListViewMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QDialog::eventFilter(watched, event);
}

bool TFileManagerForm::ListViewOwnsKey(const QKeyEvent& event)
{
    // The keypad's Enter carries a modifier of its own and must count as plain Enter. Shift is
    // dropped too, so Shift+Delete is owned by the list, while Ctrl+Delete is not.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (event.key()) {
    case Qt::Key_Delete:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == Qt::NoModifier;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
        return modifiers == Qt::ControlModifier;
    default:
        return false;
    }
}

// Returns true for a key that is used up here; with false the view handles it, as the arrow keys
// need.
bool TFileManagerForm::ListViewKeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Delete:
        PopupDeleteClick();
        return true;
    case Qt::Key_F2:
        // F2 is used up even when there is nothing to rename, so the view does not see it.
        if (ItemClicked && !SelectedRows().isEmpty())
            StartRenameOfSelection();
        return true;
    case Qt::Key_F3:
        RunFindNext(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only in save mode does Enter act like a double click. In the other modes it is swallowed
        // without effect.
        if (InputMode == imSave)
            ListViewDblClick();
        return true;
    case Qt::Key_C:
        // Without Ctrl the letter goes on to the view, whose keyboard search jumps to a matching
        // name. The same holds for V and X.
        if (ctrl) {
            Copy1Click();
            return true;
        }
        break;
    case Qt::Key_V:
        if (ctrl) {
            Paste1Click();
            return true;
        }
        break;
    case Qt::Key_X:
        if (ctrl) {
            Cut1Click();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TFileManagerForm::ListViewKeyUp()
{
    const QList<int> rows = SelectedRows();
    // Ctrl with the space bar or a new listing can leave no selection, and the remembered name is
    // then dropped with the preview.
    if (rows.isEmpty()) {
        SelectedName.clear();
        ImagePreview(-1);
        return;
    }
    // With several rows selected, the first one of the list supplies the name.
    SelectedName = ItemCaption(rows.first());
    ItemClicked = true;
    // While merging, the text in Input is left as it is.
    if (!rztbMerge->isChecked() && !rztbNewFolder->isDown())
        Input->setText(SelectedName);
    // Rename and save-as go on in the Input box, so the focus moves there once the name is filled
    // in.
    if (rztbRename->isChecked() || rztbSaveAs->isChecked())
        Input->setFocus();
}

// Runs from the event queue after the press, when the view has already updated the selection.
void TFileManagerForm::ListViewMouseDown()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        SelectedName.clear();
        return;
    }
    SelectedName = ItemCaption(rows.first());
    ItemClicked = true;
    // Keeps the text that the next line overwrites. Unlike ListViewKeyUp, a click fills Input in
    // merge mode as well.
    SavedInput = Input->text();
    Input->setText(SelectedName);
}

// ---- messages ----------------------------------------------------------------

void TFileManagerForm::ShowText(int messageIndex, const QString& text)
{
    TMessageRequest request;
    request.Kind = mtInformation;
    request.PlainBox = true;
    request.Caption = windowTitle();
    // A negative index means the caller brings the text: FilterComboBoxChange passes -1 with a
    // text of the window's table, while ViewDropDownClick passes 76 as an index into
    // MessageStrings.
    request.Text = messageIndex >= 0 ? MessageStrings.GetString(messageIndex) : text;
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

void TFileManagerForm::ShowCode(TMessageCode code, const QString& fileName)
{
    ShowMessageCode(code, mbOK, fileName);
}
