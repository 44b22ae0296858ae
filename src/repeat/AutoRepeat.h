// The auto repeat tool window (tool 7): opening it turns the work-area
// selection of the active canvas into a repeat unit at once; its buttons,
// keys, canvas popup and drop list choose the repeat kind and drop, and
// STOP ends the repeat, putting the edited unit back where the selection was.
//
// Split by concern: AutoRepeat.cpp (construction, tool protocol, modes,
// drops), AutoRepeatCanvas.cpp (the start and the end of a repeat on the
// canvas).
//
// The repeat's start is one history step of kind 7 recorded before anything
// changes; undoing it ends the repeat whatever came after.
#pragma once

#include "foundation/StringTable.h"
#include "imaging/TileRect.h"

#include <QWidget>
#include <cstdint>

class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class TMainImageForm;

class TAutoRepeatForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 204;
    static constexpr int ClosedHeight = 99;
    static constexpr int PanelHeight = 180;
    // The mode buttons' tags.
    enum : int { TagNormal = 1, TagVertical = 2, TagHorizontal = 3 };

    explicit TAutoRepeatForm(QWidget* owner = nullptr);
    ~TAutoRepeatForm() override;

    // ---- tool protocol ----
    void InitForm(int flag);
    void CloseTool();
    void MainImageKeyDown(int key);
    void ExecuteCommand(const QString& caption);
    // The buttons' hints with the keys now given to their commands.
    void SetCommandHints();

    // ---- start and end (AutoRepeatCanvas.cpp) ----
    void ApplyRepeat();
    void ShowRepeatPanel();
    void SaveRepeatSource();
    void SetupRepeatCanvas();
    void rzbtStopClick();
    void SelectUnit();
    void RestoreRepeatSource();

    // ---- modes and drops ----
    void rzbtAMethodClick(int tag);
    void Nomal2Click(int tag);
    void Exit1Click() { rzbtStopClick(); }
    // An item of the drop list (0 "1/8" .. 4 "7/8"), or -1 for typed text.
    void ComboBoxWH1_Change(int item);
    void ComboBoxWH1_DblClick();
    bool IsTypedDrop() const;
    void ApplyDrops();

    // ---- state ----
    TileRect UnitRect;
    int32_t UnitWidth = 0;
    int32_t UnitHeight = 0;
    int32_t HorzDropValue = 0;
    int32_t VertDropValue = 0;
    int32_t MaxDrop = 0;

    // ---- controls (objectName = field name) ----
    QToolButton* rzbtANormal = nullptr;
    QToolButton* rzbtAHor = nullptr;
    QToolButton* rzbtAVer = nullptr;
    QLabel* LabelMax1 = nullptr;
    QComboBox* ComboBoxWH1 = nullptr;
    QToolButton* rzbtStop = nullptr;
    QMenu* rptPopupMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setClientHeight(int height);
    // Shows the mode's button down, and the drop of a half drop with its
    // largest value in the label; with showDrop the list shows the drop.
    void showMode(int8_t mode, bool showDrop = true);
    // The typed drop applied: empty text becomes "1", an integer the drop of
    // the half drop that is down (held to 0 .. side - 1), anything else "0".
    void applyTypedDrop();
    void setDropOfMode(int32_t drop);
    void fillMargins(TMainImageForm& canvas);
    void installUnitFrame(TMainImageForm& canvas);
    void leaveSubView(TMainImageForm& canvas);
    void copyUnitBack(TMainImageForm& canvas, const QPoint& to);
    TMainImageForm* canvas() const;
    bool stopAllowed(const TMainImageForm& c) const;

    TStringTable Strings;  // section "Repeat"
    QButtonGroup* modeGroup_ = nullptr;
};

extern TAutoRepeatForm* AutoRepeatForm;
