// The undo window (tool 23): steps the active design's history back and
// forward, sets the history depth of the design window, and undoes by pen.
// In pen mode the user picks an older step with RUN and paints over the
// canvas; every painted pixel (and mask bit) gets back the value it had
// before that step. The window ends pen mode when WHOLE is chosen and when it
// closes.
//
// The paint-back itself is TUndoPenRestorer's; this form only decides when
// pen mode is possible (the older step's colours must fit the canvas
// palette) and drives the canvas stroke.
#pragma once

#include "foundation/StringTable.h"
#include "tools/ToolForm.h"
#include "tools/UndoPenRestore.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TMainImageForm;
class TUndo;
class THistoryData;

class TUndoForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    explicit TUndoForm(QWidget* owner = nullptr);
    ~TUndoForm() override;

    // ---- the tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int flag) override;
    bool CloseTool(bool forced) override;
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;
    void ExecuteCommand(const QString& caption) override;
    // Non-zero while the history is in pen-undo mode.
    int OperationState() const override { return PenMode; }

    // ---- handlers ----
    void UndoBtnClick();
    void RedoBtnClick();
    void UndoAllClick();
    void UndoPenClick();
    void BitBtn2Click();
    void EUndoMaxChange();
    void UpdateButtons();
    void UpdatePenState();
    void RestorePenColor();
    // The canvas's span writer while the tool is open: one row span of a
    // stroke, in design pixels.
    void SetHLine8(int32_t x, int32_t y, int32_t length);
    void SetHLine24(int32_t x, int32_t y, int32_t length);

    // ---- controls ----
    QRadioButton* UndoAll = nullptr;
    QRadioButton* UndoPen = nullptr;
    QPushButton* UndoBtn = nullptr;
    QPushButton* RedoBtn = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* EUndoMax = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LDelLabel = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // ---- state ----
    uint8_t PenMode = 0;
    uint8_t PaletteMapPending = 0;
    int32_t SavedUseColor = 0;
    TUndoPenColorMap ColorMap;
    TStringTable Strings;  // section "Undo"

    static constexpr int ClientWidth = 204;
    static constexpr int WholeHeight = 115;
    static constexpr int PenHeight = 165;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    TMainImageForm* canvas() const;
    TUndo* history() const;
    void installCanvasInput();
    void removeCanvasInput();
    void penDown(Qt::MouseButton button, int x, int y);
    void penMove(int x, int y);
    void penUp(int x, int y);
    bool beginStroke();
    void endStroke();
    void applyPendingPalette();
    THistoryData* openSpanEntry(const char* method, int line);
    void closeSpanEntry();
    void reportSpanFailure(const char* method, int line);

    QPointer<TMainImageForm> inputCanvas_;
    TUndoPenRestorer restorer_;
    bool eightBit_ = true;
    bool stroking_ = false;
    bool spanFailed_ = false;
    QPoint last_;
};

// The open undo window; none while the tool is closed.
extern TUndoForm* UndoForm;
