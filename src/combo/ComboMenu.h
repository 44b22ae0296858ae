// The colour combo tool window: the two mode buttons, the pool of chosen
// colours, the play bar of the runs and the hue panel. "Color Way" opens the
// combo form (four slots of one design), "Multi Color Way" the colour-way
// editor; "Print" prints the combo sheet or the selected colour ways.
#pragma once

#include "foundation/MessageCode.h"

#include <QRect>
#include <QWidget>
#include <functional>

class QImage;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TComboForms;
class THuePanel;
class TNewColorWayForm;
class TPalette;
class TUnionBitmap;
class TPlayBar;
struct TFMReadParameter;

class TComboMenu : public QWidget {
    Q_OBJECT
public:
    explicit TComboMenu(QWidget* owner);
    ~TComboMenu() override;

    bool CloseTool(bool force);
    void ChoiceColorChanged(int index);
    void ColorWayPaletteChanged();
    void ComboPaletteChanged(int index);
    void Collapse();
    void FitComboForms();

    void rzbitbtnOldClick();
    void rzbitbtnNewClick();
    void rzbitbtnRunClick();
    void rzbitbtnExitClick();
    void rzbitbtnAutoClick();
    void sbChangeClick();
    void sbHueClick();
    void rzbitBeforeClick();
    void sbComboNewClick();
    void sbComboAllClick();
    void sbBeforeClick();
    // A key on the canvas (a Windows virtual-key code): Enter runs.
    void MainImageKeyDown(int key);
    // The design canvas's wheel and zoom commands, for the colour-way editor.
    void MainImageMouseWheel(int delta);
    void ExecuteCommand(const QString& command);
    void sbFileClick();
    void sbPrintClick();
    void PlayBarPlay();
    void ProgressChange(int position);

    QPushButton* rzbitbtnOld = nullptr;
    QPushButton* rzbitbtnNew = nullptr;
    QToolButton* sbChange = nullptr;
    QToolButton* sbHue = nullptr;
    QToolButton* sbFile = nullptr;
    QToolButton* sbPrint = nullptr;
    QLabel* Label4 = nullptr;  // "Style No."
    QSpinBox* StyleNumEdit = nullptr;
    QWidget* ChangePanel = nullptr;
    QWidget* SelectorPanel = nullptr;
    QWidget* PlayPanel = nullptr;
    TColorSelector* Selector = nullptr;
    QToolButton* sbComboNew = nullptr;
    QToolButton* sbComboAll = nullptr;
    // How a pick on a slot or on the colour-way view changes the pool: down,
    // the one colour under the mouse, up, every colour of a band; "Insert
    // Color" down takes the colours out of the pool instead of adding them.
    QToolButton* sbComboBlock = nullptr;
    QToolButton* sbComboDelete = nullptr;
    QToolButton* sbBefore = nullptr;
    TPlayBar* PlayBar = nullptr;
    QSlider* Progress = nullptr;
    QLabel* lPageTotal = nullptr;
    QPushButton* rzbitbtnRun = nullptr;
    QPushButton* rzbitbtnExit = nullptr;
    QPushButton* rzbitbtnAuto = nullptr;
    THuePanel* HuePanel = nullptr;

    TNewColorWayForm* ColorWay = nullptr;
    TComboForms* ComboForm = nullptr;
    bool ComboModeOn = false;
    bool ColorWayModeOn = false;
    // A combination was shown, a combo file read or a hue drag moved the
    // colours; the close writes the current slot into the design only then.
    bool ComboChanged = false;
    bool RefreshAllowed = false;
    bool Playing = false;
    // A colour-way print is under way: the tool refuses to close.
    bool Printing = false;
    // How the window shows a modal dialog (the frame's, in the program).
    std::function<int(class QDialog&)> ExecModal;
    // The window's close box: the tool palette closes the tool.
    std::function<void()> OnCloseRequest;
    // The screen the combo form scales to (the primary screen's size when
    // empty).
    std::function<QSize()> ScreenSize;
    // The tool palette's width (the colour-way editor leaves it room).
    std::function<int()> ToolPaletteWidth;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCounter();
    void showColorWay();
    void closeColorWay();
    // A press on pool position p, before the selector takes the colour out:
    // its marks go with it.
    void selectorMouseDown(int position);
    void endBand();
    bool closeComboForm();
    void comboFormClosed();
    void colorWayClosed();
    bool closeQueriesAgree();
    void hueAuto();
    void comboFileManager();
    void comboPrint();
    void newColorWayPrint();
    void expand();
    void fitCounter();
    void comboPrepared(bool ready);
    void poolFromCurrentSlot();
    void runOn();
    void runOff();
    void openHuePanel();
    void hueShifted(bool changed);
    TPalette* hueTarget() const;
    void comboStepDone();
    TMessageCode comboSave(const QString& path, uint8_t storage);
    TMessageCode comboRead(const TFMReadParameter& parameter);
    // The history step of a mode's start: its serial, 0 when none was made.
    uint64_t saveModeUndo();
    // A mode that never opened takes its step and the modified mark back.
    void dropModeUndo(uint64_t step);
    void savePool();
    TMessageCode colorWayRead(const TFMReadParameter& parameter);
    TMessageCode placeStoredImage(const QImage& stored, const TPalette& palette, uint16_t dpi);
    TUnionBitmap* takeStoredSize(const QSize& stored, uint16_t dpi, bool& stepped);
    void fitDesignWindow();
    void dropReadWorkArea();

    QRect readWorkArea_;  // the work area the last read set
};
