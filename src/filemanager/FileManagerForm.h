// The program's modal file browser: a folder tree, the files of the chosen
// folder that match the chosen filter entry as thumbnails, icons, a list or
// a report, and reading, writing, searching and file operations.
//
// The window reads and writes no design itself: its opener fills the
// callback slots before showing it, and the window calls them with the
// folder, name, type code and depth the user chose. An empty slot disables
// the buttons of its action.
#pragma once

#include "filemanager/FolderListing.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFileInfo;
class QFileSystemModel;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QSplitter;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class TStatusBar;
class TStatusProgress;

// What the file manager hands a read callback.
struct TFMReadParameter {
    QString Directory;
    QString FileName;
    uint8_t FileType = 0;
    uint16_t BitsPerPixel = 0;
};

// The file kinds an opener sets: tool kinds, the main window without a
// full-colour canvas (9), or the depth of the active full-colour canvas.
enum TFileManagerKind : int32_t {
    fkCombo = 0,
    fkJacquard = 1,
    fkStripe = 2,
    fk3D = 3,
    fkColourWay = 6,
    fkMain256 = 9,
};

// The main window's filter list.
extern const char* const MainFileManagerFilter;
// The entry of MainFileManagerFilter that lists both design kinds, which the
// window shows until the user chooses another.
constexpr int DesignKindsFilter = 23;

class TFileManagerForm : public QDialog {
    Q_OBJECT
public:
    enum TInputMode : uint8_t { imRead = 0, imMerge = 1, imSave = 2, imSaveAs = 3, imDelete = 4, imRename = 6 };

    explicit TFileManagerForm(QWidget* parent = nullptr);
    ~TFileManagerForm() override;

    // ---- the opener's contract ----
    int32_t FileKind = fkMain256;
    std::function<TMessageCode(bool convert, const TFMReadParameter& parameter)> OnRead;
    std::function<bool(const QString& path, uint8_t type)> OnMerge;
    std::function<QString(const QString& name, uint8_t type)> OnCheckName;
    std::function<TMessageCode(const QString& folder, const QString& name, uint8_t type, uint8_t compression)> OnSave;
    // Replaces the entries of FilterComboBox ("text|mask|text|mask").
    void SetFilterList(const QString& filter);
    // What the main window does after a read: switch the tool palette to the
    // background layer's buttons. (A picture read into full colour takes the
    // default palette in its own load.)
    std::function<void(bool clearFreshPalette)> OnAfterRead;
    // Whether at least one canvas is open (Merge start mode) and whether a
    // jacquard window exists (Save and SaveAs disabled).
    bool CanvasOpen = false;
    bool JacquardWindowExists = false;

    // ---- state ----
    QString StartFolder;
    QString CurrentFolder;
    QString CurrentMask;
    QString ListedFilter;
    int ListedFilterIndex = -1;
    int LastFilterIndex = 0;
    int RememberedFilter = 0;
    int ViewType = 0;
    bool LargeView = true;
    bool Constructing = true;
    bool ItemClicked = false;
    uint8_t CurrentFileType = 0;
    uint8_t InputMode = imRead;
    QString SelectedName;
    QString SavedInput;
    QStringList Names;
    bool SortAscending[4] = { false, false, false, false };
    int SearchStart = 0;
    QString SearchText;
    std::vector<uint32_t> ListedHeaders;
    std::vector<uint32_t> ListedDepths;
    QStringList PasteList;  // source path, name, source path, name ...
    bool HasPasteList = false;
    bool PasteMoves = false;
    int ScanCount = 0;  // folder scans made (a rescan test reads it)

    // ---- controls ----
    QToolButton* rztbRead = nullptr;
    QToolButton* rztbMerge = nullptr;
    QToolButton* rztbSave = nullptr;
    QToolButton* rztbSaveAs = nullptr;
    QToolButton* rztbDelete = nullptr;
    QToolButton* rztbRename = nullptr;
    QToolButton* rztbNewFolder = nullptr;
    QToolButton* rztbView = nullptr;
    QToolButton* rztbExit = nullptr;
    QComboBox* PathComboBox = nullptr;
    QComboBox* FilterComboBox = nullptr;
    QLabel* LabelDirectory = nullptr;
    QLineEdit* Input = nullptr;
    QToolButton* SearchSpeedBtn = nullptr;
    QCheckBox* CompressCheckBox = nullptr;
    QTreeView* DirectoryListBox = nullptr;
    QFileSystemModel* DirectoryModel = nullptr;
    QFrame* PreviewBox = nullptr;
    QLabel* PreviewLabel = nullptr;
    QLabel* PreviewImage = nullptr;
    QSplitter* Splitter1 = nullptr;
    QStackedWidget* ListStack = nullptr;
    QListView* ListView = nullptr;  // large, small and list views
    QTreeView* ReportView = nullptr;  // the report view of the same items
    QStandardItemModel* Items = nullptr;
    TStatusBar* StatusBar = nullptr;
    QFrame* FilePreferBox = nullptr;
    QLabel* PreferName = nullptr;
    QLabel* PreferLocation = nullptr;
    QLabel* PreferSize = nullptr;
    QLabel* PreferCreate = nullptr;
    QLabel* PreferChange = nullptr;
    QLabel* PreferUsed = nullptr;
    QMenu* PopupMenuVazFile = nullptr;
    QAction* Load256Colors1 = nullptr;
    QAction* LoadFullColors1 = nullptr;
    QAction* LoadSeparator = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* PopupSave = nullptr;
    QAction* PopupDelete = nullptr;
    QAction* Rename1 = nullptr;
    QAction* Preference1 = nullptr;
    QMenu* ViewMenu = nullptr;
    QAction* miLargeView = nullptr;
    QAction* miSmallView = nullptr;
    QAction* miListView = nullptr;
    QAction* miReportView = nullptr;
    QAction* miAllView = nullptr;
    QAction* miPreview = nullptr;

    TStringTable StringTable;

    // ---- the listing ----
    void InitData(bool onlyIfChanged, const QString& search);
    void InitLargeData();
    void ImagePreview(int index);
    // The current folder of the tree; selecting one there.
    QString TreePath() const;
    void SelectTreePath(const QString& path);
    // The main list's entry of both design kinds is there.
    bool DesignKindsListed() const;
    // The entry the window opens on: the one last chosen, else the design kinds.
    int StartFilter() const;
    // Rows in list order.
    int ItemCount() const;
    QString ItemCaption(int row) const;
    QList<int> SelectedRows() const;

    // ---- events ----
    void FormShow();
    void FormActivate();
    void FilterComboBoxChange(int index);
    void DirectoryListBoxChange();
    void ListViewChange();
    void ListViewColumnClick(int column);
    void ListViewDblClick();
    void ViewDropDownClick(int tag);
    void miAllViewClick();
    void miPreviewClick();
    void SearchSpeedBtnClick();
    void Preference1Click();
    void PopupMenuVazFilePopup();
    void rztbReadClick();
    void rztbMergeClick();
    void rztbSaveClick();
    void rztbSaveAsClick();
    void rztbDeleteClick();
    void rztbRenameClick();
    void rztbNewFolderClick();
    void Load256Colors1Click();
    void LoadFullColors1Click();
    void PopupSaveClick();
    void Copy1Click();
    void Cut1Click();
    void Paste1Click();
    void PopupDeleteClick();
    void Rename1Click();

    // Status panel texts (0 count, 1 disk or counters, 3 hover).
    QString StatusText(int panel) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildToolBars(class QVBoxLayout* top);
    void BuildMenus();
    void SetTexts();
    void ReadSettings();
    void keepOnScreen();
    void WriteSettings();
    void ApplyViewType(int tag, bool rebuild);
    void SetButtonStates();
    void EnterMode(uint8_t mode);
    void StartMode();
    void AddListItem(const QString& name, const filemanager::FileFacts& file, int icon, const QImage* thumbnail);
    void UpdateStatusBar();
    void SetStatus(int panel, const QString& text);
    void ReassignIcons();
    QIcon KindIcon(int index) const;
    int FilterIconIndex(int filterIndex) const;
    void RunFindNext(bool reset);
    void ReadItem(int row);
    // Reads a file of the folder shown; the window closes only when it was read.
    void ReadNamed(const QString& name);
    // A typed folder is shown, a typed file (name or path) read; false when
    // the text names neither.
    bool OpenTypedPath(const QString& typed);
    void MergeItem(int row);
    void SaveItemConfirmed(const QString& name, bool afterDoubleClick);
    void SaveStep(const QString& name);
    void SaveAsFromInput();
    // A name in Input (in Save As mode only, unless inAnyMode): writes it;
    // false otherwise.
    bool saveTypedName(bool inAnyMode);
    void ReadSelected(uint16_t bitsPerPixel);
    void DeletePaths(const QStringList& paths);
    void DeleteByDoubleClick(int row);
    void RenameSelected(const QString& newText);
    void StartRenameOfSelection();
    void RememberSelection(bool moves);
    void InputKeyDown(QKeyEvent* event);
    static bool ListViewOwnsKey(const QKeyEvent& event);
    bool ListViewKeyDown(QKeyEvent* event);
    void ListViewKeyUp();
    void ListViewMouseDown();
    void ListViewMouseMove(const QPoint& at);
    void ShowText(int messageIndex, const QString& caption = QString());
    // The code's message; a file it concerns is named on a line of its own.
    void ShowCode(TMessageCode code, const QString& fileName = QString());
    QString Text(int index) const;

    std::unique_ptr<TStatusProgress> progress_;
    std::vector<QIcon> icons_;  // the small icons, one per filter entry
    std::vector<filemanager::FilterEntry> filters_;
    QPoint lastMouse_ { -1, -1 };
    bool activated_ = false;
    bool treeEnabled_ = false;
    QString hoverText_;
    QString panelTexts_[4];
};

// The window while it is shown.
extern TFileManagerForm* FileManagerForm;
