// The colour separation tool window (tool 16) of 8-bit single-layer designs:
// the separation set picked in the palette window, the overlap, Run, Restore
// and the separation sheet's print. The pixel work is ColorSeparation's.
//
// Invariant: Restore takes back only the step the last Run recorded, on the
// canvas it ran on, and only while that step is still the newest one.
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TMainImageForm;
class TSarvikBitmap;

class TSeparateForm : public QWidget {
    Q_OBJECT
public:
    explicit TSeparateForm(QWidget* owner = nullptr);
    ~TSeparateForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void ChoiceColorChanged(int index);
    void MainImageKeyDown(int key);

    // ---- handlers ----
    void sbRunClick();
    void sbRestoreClick();
    void sbPrintClick();
    void sbNewClick();
    void sbAllClick();
    void sbBlockClick();
    void sbDeleteClick();
    void sbBeforeClick();
    void spEditOverlapChange();

    static QString SettingsFile();

    // Posts the tool palette's close request; set by whoever opens the tool.
    std::function<void()> OnCloseRequest;
    // Runs the print options dialog; the frame's modal runner by default.
    std::function<int(QDialog&)> ExecModal;
    // Prints the 8-bit sheet (PrintBitmap's arguments); the program's printer
    // by default.
    std::function<bool(TSarvikBitmap& sheet, const QString& title, int copies, int method, double dpi)> PrintSheet;

    TStringTable Strings;  // section "Separate"

    TColorSelector* SepSelector = nullptr;
    QToolButton* sbNew = nullptr;
    QToolButton* sbAll = nullptr;
    QToolButton* sbBlock = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbBefore = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* spEditOverlap = nullptr;
    QPushButton* rzbitbtnRun = nullptr;
    QPushButton* sbRun = nullptr;  // hidden
    QToolButton* sbRestore = nullptr;
    QToolButton* sbPrint = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    bool ownStepIsNewest() const;
    void fail(const char* method, int line);

    TMainImageForm* runCanvas_ = nullptr;  // the canvas of the last Run
    uint64_t runStep_ = 0;  // serial of its history step
};

// The open separation tool window, none while the tool is closed.
extern TSeparateForm* SeparateForm;

// Prints an 8-bit sheet through the program's printer, as 24-bit pixels.
bool PrintSeparationSheet(TSarvikBitmap& sheet, const QString& title, int copies, int method, double dpi);
