// The scratch tool window (tool 21): four settings, kept in "Scratch.ini",
// and a run button; Enter on the canvas runs it as the button does. A run
// scratches the work area (or the whole image of the current layer) as one
// history step.
#pragma once

#include "effects/ScratchRun.h"
#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QWidget>

class QLabel;
class QSpinBox;
class QToolButton;
class TMainImageForm;

class TScratchForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 204;
    static constexpr int ClientHeight = 76;

    explicit TScratchForm(QWidget* owner = nullptr);
    ~TScratchForm() override;

    // ---- tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int flag = 0) override;
    bool CloseTool(bool forced = false) override;
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;

    // ---- handlers ----
    void sbWarpClick();
    void warp_none();
    void warp_layer();
    void RxAngleChange();
    void RxDensityChange();
    void RxLengthChange();
    void RxWidthChange();

    // The settings as the edits hold them now.
    TScratchSettings Settings() const;

    // How the run writes its result back; tests replace it to make the
    // write fail.
    TScratchWriteBack WriteBack = WriteScratchBack;

    TStringTable Strings;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* RxAngle = nullptr;
    QSpinBox* RxDensity = nullptr;
    QSpinBox* RxLength = nullptr;
    QSpinBox* RxWidth = nullptr;
    QToolButton* sbWarp = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One run; layer set fills the region of the layer mask afterwards.
    void run(bool layer, const char* method);

    bool ready_ = false;  // the edits hold the file's values
};

extern TScratchForm* ScratchForm;
