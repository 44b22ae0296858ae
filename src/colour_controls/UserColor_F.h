// The user colour library window: one ".ucl" library at a time as a grid of
// chips (five to a row), a folder tree and file list of libraries, and the
// operations the rest of the program calls: load and save, find a colour by
// name or by nearest colour across the libraries of a folder, relink the
// user colours of a palette, print a library, and build a library from the
// chosen colours of a colour way.
//
// Folder walks never change the process's current folder, never follow
// symbolic links and stop at a fixed depth. Relinking looks for a colour's
// library only inside the colour folders (the shipped one and the per-user
// one) and turns a colour plain only when its library is really gone.
#pragma once

#include "colour/UserColorLibraryFile.h"
#include "foundation/StringTable.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTableWidget;
class QToolButton;
class TChoiceColor;
class TFolderCombo;
class TFolderTree;
class TPalette;
class TSarvikBitmap;
class TStatusPanels;
class TUserColorDataForm;

// What the library window reads of the colour-way window: its chosen colours.
// The colour-way window sets ColorWaySource while it exists.
class TColorWaySource {
public:
    virtual ~TColorWaySource() = default;
    virtual const TChoiceColor* ChosenColors() const = 0;
};
extern TColorWaySource* ColorWaySource;

// folder + "/" + name, with no "/" added when the folder already ends in one.
QString PathNameReturn(const QString& folder, const QString& name);

// The print layouts of a user library: chips per page and their places.
struct TUserPrintLayout {
    int Columns, Rows, PerPage, ColumnStep, RowStep, ChipLeft, ChipTop, ChipRight, ChipBottom;
};
const TUserPrintLayout& UserPrintLayout(int layout);
// Draws the pages of a library into page (made here, 24 bits, white): page n
// (from 1) in band pages - n from the top, so the first page lies at the
// bottom. False when the bitmap cannot be made.
bool BuildUserLibraryPages(TSarvikBitmap& page, const TColorEntryList& entries, int layout, int pageWidth,
    int pageHeight, const QString& path);

class TUserColorLibForm : public QWidget {
    Q_OBJECT
public:
    enum TFileMode { ModeRead = 0, ModeSave = 1, ModeSaveAs = 2, ModeDelete = 3, ModeRename = 4 };
    static constexpr int GridColumns = 5;
    static constexpr int GridRows = 70;

    explicit TUserColorLibForm(QWidget* owner = nullptr);
    ~TUserColorLibForm() override;

    bool LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path);
    // Before the list is replaced or the program ends: entries not yet
    // saved are saved (Yes), dropped (No) or kept (Cancel, false).
    bool MayDropEntries();
    // A colour by name, or the nearest one, over the libraries of a folder:
    // the match is copied into the record. The window then shows its library
    // unless it holds entries not yet saved, which are kept (FoundShown
    // tells which).
    bool FindColor(const QString& colorName, const QString& folder, bool subFolders, TColorData& record);
    bool LocateColor(uint32_t rgb, const QString& folder, bool subFolders, TColorData& record);
    void GetCurrentColor(TColorData& target) const;
    bool IsNameUnique(const QString& name) const;
    bool PrintLibrary(int layout, int copies, int method);
    void ApplyFont();
    bool LoadFromNewColorWay(const QString& name);
    void FillFileList(const QString& folder, const QString& mask);
    void ClearFileList();

    // The window's own commands.
    void rztbReadClick();
    void rztbSaveClick();
    void rztbSaveAsClick();
    void rztbDeleteClick();
    void rztbRenameClick();
    void rztbNewFileClick();
    void rztbNewFolderClick();
    void rztbLoadOnPaletteClick();
    void rztbExitClick();
    void DirectoryShellTreeChange();
    void FileListViewDblClick();
    void FileEditKeyDown(int key);
    void StringGridClick(int row, int column);
    void StringGridDblClick(int row, int column);
    // The colour-entry dialog for the cell: edits its entry or adds one.
    void EditEntry(int row, int column);
    // Takes the dialog's outcome into the entry being edited.
    void UserDataOnChange(TUserColorDataForm* dialog);
    bool Delete_File(const QString& path);

    int EntryCount() const { return int(Entries.size()); }
    TColorData* Entry(int n) const { return n >= 1 && n <= EntryCount() ? Entries[size_t(n - 1)].get() : nullptr; }
    QString SelectedFile() const;
    // The entry (from 1) of a grid cell, 0 past the last one.
    int EntryAt(int row, int column) const;

    TStatusPanels* StatusBar = nullptr;
    QTableWidget* StringGrid = nullptr;
    QToolButton* rztbRead = nullptr;
    QToolButton* rztbSave = nullptr;
    QToolButton* rztbSaveAs = nullptr;
    QToolButton* rztbDelete = nullptr;
    QToolButton* rztbRename = nullptr;
    QToolButton* rztbNewFile = nullptr;
    QToolButton* rztbNewFolder = nullptr;
    QToolButton* rztbLoadOnPalette = nullptr;
    QToolButton* rztbExit = nullptr;
    QLineEdit* FileEdit = nullptr;
    QLabel* DirLabel = nullptr;
    TFolderCombo* rzShellCombo = nullptr;
    TFolderTree* DirectoryShellTree = nullptr;
    QListWidget* FileListView = nullptr;
    QSplitter* Splitter2 = nullptr;

    int CurrentEntry = 0;
    int NearestIndex = -1;
    double NearestMean = 256.0;
    QString NearestLibrary;
    TColorData NearestEntry;
    // The list holds changes its file does not: set by the colour entry
    // dialog, cleared when a library is read or saved, or a new one begun.
    bool Modified = false;
    // The last search left its match current in the window.
    bool FoundShown = false;
    // The file the list was read from or last saved to; none for a new one.
    QString LibraryPath;
    QString CurrentFolder;
    uint8_t DragFlag = 0;
    TColorEntryList Entries;
    int FileMode = ModeRead;

    // MIME type of a drag of selected chips; the data lists their entry
    // numbers (from 1), comma-separated.
    static constexpr const char* DragMimeType = "application/x-lumora-user-colors";
    // Entry numbers of the grid's selection, in row order.
    QList<int> SelectedEntries() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QToolButton* AddButton(const char* name, int textItem, bool checkable);
    void ShowLibrary(const QString& path);
    void SelectFileItem(const QString& name);
    void ShowEntry(int n);
    void UpdateGrid();
    bool FindInFolder(
        const QString& folder, const QString& lowerName, bool subFolders, int depth, TColorData& record);
    void ShowFound(const QString& library, int n, const TColorData& entry, TColorData& record);
    static void CopyEntry(const TColorData& entry, TColorData& target);
    void ScanFolderForNearest(const QString& folder, uint32_t rgb, bool subFolders, int depth);
    void CheckNearest(uint32_t rgb, const QString& library, const TColorEntryList& held);
    bool WriteLibrary(const QString& path);
    void SaveAsFromEdit();
    void RenameFromEdit();
    void SetLocatePrint(const QString& text);
    void EndFileOperation();

    void StartDrag();

    TStringTable texts_;
    int editedEntry_ = 0;
    QPoint pressAt_;
    bool pressed_ = false;
};

// The user colour library window of the run, none before the frame makes it.
extern TUserColorLibForm* UserColorLibForm;

// The library a user colour names: the library file it was saved to while it
// is there, else one of that file name in the colour folders; "" when gone.
QString ResolveUserColorLibrary(const QString& storedName);
// What every loader does with a palette it read: user colours whose library
// no longer holds their name become plain colours. The libraries are read
// without a word; the library window is left as the user has it.
void RelinkPaletteUserColors(TPalette& palette);
