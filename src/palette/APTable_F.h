// The "After Processing Table" window: the ".apt" tables of a folder as a
// grid of thumbnails. On an 8-bit canvas it saves the design (the work area
// or the whole image) as a table, and deletes or renames tables; on a
// full-colour canvas a double click hands the table to the after-processing
// tool. Made hidden by that tool, shown by its File buttons, freed when it
// closes.
//
// Invariant: grid cell i (row x column count + column) is entry i of the
// table list, for drawing and for every action; a table whose thumbnail
// cannot be read is not in the list.
#pragma once

#include "foundation/MessageCode.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPainter;
class QTableWidget;
class QToolBar;
class QToolButton;
class TFolderCombo;
class TFolderTree;

class TAPTableForm : public QWidget {
    Q_OBJECT
public:
    enum TMode { ModeNone = 0, ModeSaveAs = 1, ModeSave = 2, ModeDelete = 3, ModeRename = 4 };
    static constexpr int CellWidth = 100, CellHeight = 130;

    explicit TAPTableForm(QWidget* owner = nullptr);
    ~TAPTableForm() override;

    void InitTable();
    void RefreshList();
    void SetFolder(const QString& folder);
    // Writes the active canvas's current layer (work area or whole image)
    // as a table: 0 or a message code.
    TMessageCode SaveToAPTFile(const QString& path);

    // ---- handlers ----
    void DirectoryListBoxChange();
    void DrawGridDrawCell(QPainter& painter, const QRect& rect, int row, int column);
    void DrawGridDblClick(int row, int column);
    void sbFunctionClick(int tag);
    void Edit1KeyDown(int key);
    void sbZoomClick();
    void sbZoomOutClick();
    void txtZoomChange();
    void rztbExitClick();

    // A double click on a full-colour canvas: the table's full path for the
    // after-processing tool's list.
    std::function<void(const QString& path)> OnTableChosen;

    struct TableEntry {
        QString Name;
        QImage Thumbnail;
    };

    QString Folder;
    QStringList Names;
    std::vector<TableEntry> Tables;
    int Mode = ModeNone;
    bool FreeOnClose = false;

    QToolBar* RzToolbar1 = nullptr;
    QToolButton* rztbSaveAs = nullptr;
    QToolButton* rztbSave = nullptr;
    QToolButton* rztbDelete = nullptr;
    QToolButton* rztbRename = nullptr;
    QToolButton* rztbExit = nullptr;
    QToolBar* RzToolbar2 = nullptr;
    QLabel* lbPath = nullptr;
    TFolderCombo* RzShellCombo1 = nullptr;  // the tree's folder; a folder typed and Enter selects it
    QLineEdit* Edit1 = nullptr;
    QWidget* RzSpacer1 = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QLineEdit* txtZoom = nullptr;
    QToolButton* sbZoom = nullptr;
    TFolderTree* DirectoryListBox = nullptr;
    QTableWidget* DrawGrid = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layOutGrid();
    int zoom() const;
    int columnCount() const;
    // The entry of a grid cell, or none.
    const TableEntry* entryAt(int row, int column) const;
    void saveOver(const QString& path);
    void saveAs(const QString& name);
    void renameTo(const QString& oldName);
    void deleteTable(const QString& name);
    // Logs and shows a save failure, naming the file or folder it concerns.
    void reportSave(TMessageCode code, const QString& path);
    void refreshAndRepaint();

    QAction* edit1Action_ = nullptr;
};

// The table window of the open after-processing tool, none otherwise.
extern TAPTableForm* APTableForm;
