// The item library window: folders of library items (".tlf") under the
// user's "Library" folder, shown as thumbnails three to a row. Its modes act
// on the item double-clicked: Read places the piece on the active design as a
// pending paste (a new design when none is open), Merge adds an 8-bit item's
// colours to the design's palette, Delete moves the item to the trash after
// a question, Rename renames it. Save stores the active design's work area
// (or the whole image) as a new item of the shown folder. The search bar
// filters the items by name, keyword or both; the size bar and "Grayscale"
// scale and grey a piece before it is placed.
//
// The item readers work without the window; the fill tool binds one item
// hook while it is open and reads the chosen path and the grey option.
//
//   LibraryForm.cpp         layout, folders, listing, search
//   LibraryFormActions.cpp  the modes, the popup menu and placing a piece
#pragma once

#include "files/LibraryData.h"
#include "foundation/FileGlyphs.h"
#include "foundation/StringTable.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QDialog;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;
class QToolButton;
class QTreeView;
class TMainImageForm;

class TLibraryForm : public QWidget {
    Q_OBJECT
public:
    enum TMode { ModeRead = 0, ModeSave = 1, ModeMerge = 2, ModeDelete = 3, ModeRename = 4 };

    explicit TLibraryForm(QWidget* owner = nullptr);
    ~TLibraryForm() override;

    // The library's own folder in the user's data folder, made when missing.
    static QString LibraryFolder();

    void InitData();
    void SetMode(int mode);
    void LayoutToolbars();
    void UpdateSearchBar();
    void UpdateUnitDecimals();

    static std::unique_ptr<LibraryData::FileInfo> LoadItemInfo(const QString& path);
    static std::unique_ptr<LibraryData::LibData> LoadItemData(const QString& path);
    static std::unique_ptr<TSarvikBitmap> LoadItemThumbnail(const QString& path);

    // The folder shown, and the items listed (after the search filter).
    QString CurrentFolder() const { return folder_; }
    void SetCurrentFolder(const QString& folder);
    const QStringList& Items() const { return items_; }
    void RefreshItems();

    // The piece of an item as it is placed: scaled by the size bar and
    // greyed by "Grayscale". A null picture for a vector or unreadable item.
    QImage PieceOf(LibraryData::LibData& item) const;
    // An image's pixels as a picture of size, nearest neighbour, read from
    // its tiles a row at a time (TSampledRows): 8-bit indices with the
    // palette's colours, or B,G,R rows. Null when it cannot be made.
    static QImage PictureOf(TUnionBitmap& image, const TPalette& palette, const QSize& size);
    // Whether a piece of size at the depth may be made as one picture (the
    // roads that place an item or a motif as a pending piece); a larger one
    // is refused with ErrPieceTooLargeToPlace before any of it is made.
    static bool PieceFitsOnePicture(const QSize& size, int bitsPerPixel);
    // Target size of a piece of width x height under the size bar (the
    // piece's own size while the bar is hidden or blank).
    QSize ScaledSize(int32_t width, int32_t height, int dpi) const;

    // What tools read and bind.
    QString ChosenPath;
    bool Grayscale() const;
    std::function<void()> ItemHook;
    void BindItemHook(std::function<void()> hook);
    void UnbindItemHook();

    // Controls by their names.
    QTreeView* RzShellTree = nullptr;
    QFileSystemModel* ShellModel = nullptr;
    QTableWidget* MotiveDrawGrid = nullptr;
    QListWidget* FileListBox = nullptr;
    QToolBar* Toolbar = nullptr;
    QToolButton* rztbRead = nullptr;
    QToolButton* rztbSave = nullptr;
    QToolButton* rztbMerge = nullptr;
    QToolButton* rztbDelete = nullptr;
    QToolButton* rztbRename = nullptr;
    QToolButton* rztbNewFolder = nullptr;
    QToolButton* rztbViewOption = nullptr;
    QToolButton* rztbSearch = nullptr;
    QToolButton* rztbProportion = nullptr;
    QCheckBox* rzcbGrayscale = nullptr;
    QToolBar* ToolbarSearch = nullptr;
    QComboBox* rzcbSearchOption = nullptr;
    QCheckBox* rzcbSubInclude = nullptr;
    QLineEdit* Input = nullptr;
    QToolBar* ToolbarProportion = nullptr;
    QComboBox* rzcbUnit = nullptr;
    QLineEdit* rzedWidth = nullptr;
    QLineEdit* rzedHeight = nullptr;
    QToolButton* sbSameSize = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPane1 = nullptr;
    QLabel* StatusPane2 = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* Open256Color = nullptr;
    QAction* OpenFullColor = nullptr;
    QAction* FileInfoItem = nullptr;

    int Mode = ModeRead;
    uint8_t Flags = 0;  // 1: search bar shown
    int Unit = 0;
    TStringTable StringTable;  // section "Library"

    // The handlers.
    void rztbSaveClick();
    void rztbNewFolderClick();
    void MotiveDrawGridDblClick(int row, int column);
    void ReadItem(const QString& path, int newDesignBits);
    void MergeItem(const QString& path);
    void DeleteItem(const QString& path);
    void RenameItem(const QString& path);
    void ShowFileInfo(const QString& path);

private:
    void buildToolbars();
    void buildBody();
    void buildPopup();
    QToolButton* toolButton(QToolBar* bar, const char* name, int text, bool checkable, TFileGlyph glyph);
    void folderChosen(const QModelIndex& index);
    void listItems(const QString& folder, bool subFolders, QStringList& out) const;
    bool matches(const QString& path) const;
    void fillGrid();
    QString pathAt(int row, int column) const;
    QString pathUnderCursor() const;
    void showItemStatus(const QString& path);
    QString text(int index) const;
    // The design a piece goes to: the active one, or a new one of the piece's
    // size and depth (none when it cannot be made).
    TMainImageForm* designFor(const QImage& piece, int dpi, int newDesignBits, bool& made);
    // A raster item placed at its own size, not greyed, opened as a new
    // design of newDesignBits (0: the item's depth); false, nothing done,
    // for any other item or piece.
    bool openAsDesign(const QString& path, int newDesignBits);
    int runModal(QDialog& dialog);
    // The size a raster item is placed at: ScaledSize at the design's dpi.
    QSize pieceSize(const LibraryData::LibraryBitmapData& item) const;

    QString folder_;
    QStringList items_;
    int hookControlWasEnabled_ = -1;
};

extern TLibraryForm* LibraryForm;
