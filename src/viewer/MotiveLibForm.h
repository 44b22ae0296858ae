// The motif library window: the design files of one motif folder (the
// user's "Motive" folder, or one picked with "New") as large thumbnails with
// their sizes. Files belong to it when their names start with "motive" and
// are listed in the order motive0, motive1, ... as far as the number of such
// files goes. "Get a motif" stores the active design's work area (or the
// whole image) as the next motive file; Read (or a double click) places the
// chosen motif on the active design as a pending paste; Delete removes it and
// renumbers the rest; Load ends the motif mode of the frame.
//
// Whatever the operation, only "motive*" files of the motif folder are ever
// deleted or overwritten.
#pragma once

#include "foundation/StringTable.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

class TMotiveLibForm : public QWidget {
    Q_OBJECT
public:
    enum TScanOperation { ScanAdd = 0, ScanDelete = 1, ScanCount = 2, ScanCopy = 3, ScanNames = 4, ScanClear = 5 };

    explicit TMotiveLibForm(QWidget* owner = nullptr);
    ~TMotiveLibForm() override;

    static QString DefaultMotiveFolder();

    void InitData();
    void InitLargeData(const QString& path);
    int ScanFolder(const QString& folder, int operation, QStringList* list);
    void LoadClick();

    // The caption of a design file of width x height, 8 bits with count
    // colours or full colour, in the active design's unit (empty sizes
    // without a design).
    static QString MotiveCaption(int32_t width, int32_t height, bool eight, int colours, bool canvas, int unit,
        int dpi);

    void NewClick();
    void GetMotiveClick();
    void ReadClick();
    void DeleteClick();

    QString MotiveFolder;
    int ItemCounter = 0;
    TStringTable StringTable;  // section "MotiveLib"

    QToolButton* sbLoad = nullptr;
    QToolButton* sbNew = nullptr;
    QToolButton* sbGetMotive = nullptr;
    QToolButton* sbSave = nullptr;
    QListWidget* MotiveListView = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* DeleteItem = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    // The title bar's close button closes as Load does, so the frame's
    // item and key know the window is gone.
    void closeEvent(QCloseEvent* event) override;

private:
    QString text(int index) const;
    QString chosenPath() const;
    // The motive files in list order, renamed to motive0, motive1, ...
    void renumber();
};

extern TMotiveLibForm* MotiveLibForm;
