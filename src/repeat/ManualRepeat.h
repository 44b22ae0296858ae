// The manual repeat tool window (tool 8): the work-area selection's bounds
// are the unit. Three preview modes tile the unit over the canvas in the
// view's sub view with a chosen drop; three match modes offset the unit's
// quarters in place, one undoable step per click on a cell, forward or back.
// The last match state is kept per canvas and unit in "Repeat.ini".
//
// The counter changes only after a step moved the pixels; undoing a step
// leaves the counter as it is.
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/TileRect.h"
#include "repeat/MatchStep.h"

#include <QWidget>
#include <cstdint>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TMainImageForm;

class TManualRepeatForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 210;
    static constexpr int PreviewHeight = 190;
    static constexpr int NormalHeight = 177;
    static constexpr int HalfDropHeight = 210;

    explicit TManualRepeatForm(QWidget* owner = nullptr);
    ~TManualRepeatForm() override;

    // ---- tool protocol ----
    void InitForm(bool again);
    void ShowManualPanel();
    void CloseTool();
    void MainImageKeyDown(int key);
    void ExecuteCommand(const QString& name);
    // The mode buttons' hints with the keys now given to their commands.
    void SetCommandHints();
    void MaskChanged() { SetRepeatImage(); }

    // ---- handlers ----
    void FunctionClick(uint8_t mode);
    void FunctionMatchClick(uint8_t mode);
    void RepeatABCDDown();
    void RecoverABCDDown();
    void spEditChange(QSpinBox* edit);
    // An item of the drop list (0 "1/8" .. 4 "7/8"), or -1 for typed text.
    void ComboBoxWH_Change(int item);
    void RzCbIsSizeClick();
    void Nomal1Click(int tag);
    void SetRepeatImage();

    // The settings file of the tool.
    static QString SettingsFile();

    // ---- state ----
    TileRect UnitRect;
    int32_t UnitWidth = 0;
    int32_t UnitHeight = 0;
    uint8_t Mode = mrNormal;
    int32_t DropX = 0;
    int32_t DropY = 0;
    bool DropXBelowHalf = false;
    bool DropYBelowHalf = false;
    int32_t MatchType = 0;
    int32_t MatchCount = 0;
    bool MatchReset = true;
    // The steps; a test may put a failing one in.
    std::unique_ptr<TMatchStep> Stepper;

    // ---- controls (objectName = field name) ----
    QToolButton* rzbtNormal = nullptr;
    QToolButton* rzbtHDVer = nullptr;
    QToolButton* rzbtHDHor = nullptr;
    QToolButton* rzbtMatchNormal = nullptr;
    QToolButton* rzbtMatchVer = nullptr;
    QToolButton* rzbtMatchHor = nullptr;
    QStackedWidget* ManualPanel = nullptr;
    QWidget* PreViewPanel = nullptr;
    QWidget* NormalPanel = nullptr;
    QWidget* VerPanel = nullptr;
    QWidget* HorPanel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LabelMax = nullptr;
    QComboBox* ComboBoxWH = nullptr;
    QCheckBox* RzCbIsSize = nullptr;
    QSpinBox* spEditX = nullptr;
    QSpinBox* spEditY = nullptr;
    QLabel* LabelCross = nullptr;
    QToolButton* RepeatCell1 = nullptr;
    QToolButton* RepeatCell2 = nullptr;
    QToolButton* RepeatCell3 = nullptr;
    QToolButton* RepeatCell4 = nullptr;
    QToolButton* RepeatCell5 = nullptr;
    QToolButton* RepeatCell6 = nullptr;
    QToolButton* RepeatCell7 = nullptr;
    QToolButton* RepeatCell8 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* StdArrowL = nullptr;
    QLabel* StdArrowR = nullptr;
    QLabel* VerArrowL = nullptr;
    QLabel* VerArrowR = nullptr;
    QLabel* HozArrowL = nullptr;
    QLabel* HozArrowR = nullptr;
    QLabel* stNormal = nullptr;
    QLabel* stVertical = nullptr;
    QLabel* stHorizontal = nullptr;
    QLabel* LabelH = nullptr;
    QLabel* LabelW = nullptr;
    QSpinBox* spEditH = nullptr;
    QSpinBox* spEditW = nullptr;
    QMenu* rptPopupMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildPreviewPanel();
    QWidget* buildMatchPanel(const char* name, const char* backward, const char* forwardA, const char* forwardB,
        const char* arrowL, const char* arrowR, const char* counter, const char* label, const char* spin,
        const char* panelA, const char* panelB);
    void pressButton(uint8_t mode);
    QToolButton* buttonOf(uint8_t mode) const;
    void runStep(bool forward);
    void showCounter();
    void applyTypedDrop();
    void drawUnitPicture();
    void SelectFocus(QObject* cell);
    void readSettings(int32_t& savedWidth, int32_t& savedHeight);
    void writeSettings();
    TMainImageForm* canvas() const;

    TStringTable Strings;  // section "Repeat"
    QButtonGroup* modeGroup_ = nullptr;
};

extern TManualRepeatForm* ManualRepeatForm;
