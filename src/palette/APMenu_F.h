// The after-processing tool window (tool 29). On an 8-bit canvas: Rearrange,
// which turns a design of at most 52 colours into a grey pattern, and File,
// which shows the table window where the pattern is saved as a ".apt" table.
// On a full-colour canvas: a list of tables (or library items) with their
// thumbnails, the scale and the density, and Run, which shades the work area
// (or the whole image) by the chosen pattern. Settings: "APMenu.ini".
//
// Invariant: every Run while the tool stays open recomputes from the image
// as it was before the first Run, through that Run's history step; a Run
// after which another step became newer, or on another canvas, records a
// step of its own.
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QToolButton;
class TAPTableForm;
class TMainImageForm;
class TSarvikBitmap;

class TAPMenuForm : public QWidget {
    Q_OBJECT
public:
    explicit TAPMenuForm(QWidget* owner = nullptr);
    ~TAPMenuForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void MainImageKeyDown(int key);

    // The list: a table file (".apt") or, while the library window is there,
    // a library item. False (nothing added) when its thumbnail cannot be read.
    bool AddFile(const QString& path);
    void LoadSettings();
    void SaveSettings();
    void LibraryItemChosen();

    // ---- handlers ----
    void rzbitbtnRunClick();
    void rzbitbtnRearrangeClick();
    void rzbitbtnFileClick();
    void sbFileClick();
    void sbDeleteAllClick();
    void sbDeleteClick();
    void ScrollBar1Change();
    void ReproScrollChange();
    void DensityScrollChange();
    void txtReproChange();
    void txtDensityChange();

    static QString SettingsFile();
    // Posts the tool palette's close request; set by whoever opens the tool.
    std::function<void()> OnCloseRequest;

    struct ListEntry {
        QString Path;
        QImage Thumbnail;  // 80 x 100
    };

    TStringTable Strings;  // section "APMenu"
    std::vector<ListEntry> Files;
    std::unique_ptr<TSarvikBitmap> Pattern;  // of the last run
    QPointer<TAPTableForm> TableForm;  // a child of the main window, freed by CloseTool
    uint8_t Applied = 0;

    QFrame* Panel1 = nullptr;
    QPushButton* rzbitbtnRearrange = nullptr;
    QPushButton* rzbitbtnFile = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* lblfilename = nullptr;
    QLabel* fileimg = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QToolButton* sbDeleteAll = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbFile = nullptr;
    QLabel* lbRepro = nullptr;
    QSlider* ReproScroll = nullptr;
    QSpinBox* txtRepro = nullptr;
    QLabel* lbConcen = nullptr;
    QSlider* DensityScroll = nullptr;
    QSpinBox* txtDensity = nullptr;
    QPushButton* rzbitbtnRun = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void showEntry(int index);
    void clearShown();
    void enableListButtons();
    bool ownStepIsNewest() const;
    void dropOwnStep();
    void failRun(TMessageCode code, bool recorded, bool logged, int line);

    TMainImageForm* runCanvas_ = nullptr;
    uint64_t runStep_ = 0;
};

// The open after-processing tool window, none while the tool is closed.
extern TAPMenuForm* APMenuForm;
