// The shadow tool window (tool 27): a flat shadow of the selected motif at an
// angle and a distance, previewed live in the canvas's sub view and written
// into the current layer by Apply, which then closes the tool.
//
// The history step the tool opens on opening is the one Apply writes into:
// one Undo removes the shadow, and closing without Apply drops the step.
#pragma once

#include "effects/ShadowCast.h"
#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QWidget>

class QFrame;
class QLabel;
class QSlider;
class QToolButton;
class THistoryData;
class VQLayerImage;

class TShadowForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 204;
    static constexpr int ClientHeight = 86;

    explicit TShadowForm(QWidget* owner = nullptr);
    ~TShadowForm() override;

    // ---- tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int flag = 0) override;
    bool CloseTool(bool forced = false) override;
    void ChoiceColorChanged(int index) override;
    void PaletteChanged(int index) override;
    bool StartFailed() override { return startFailed_; }

    // ---- handlers ----
    void rztrackbarAngleChange();
    void rztrackbarDistanceChange();
    void rzbitRunClick();
    bool InitShadow();
    void DrawShadow();
    QPoint UpdateShadowPosition() const;

    TStringTable Strings;
    QLabel* ImgAngle = nullptr;
    QLabel* ImgDistance = nullptr;
    QSlider* rztrackbarAngle = nullptr;
    QLabel* lbAngle = nullptr;
    QSlider* rztrackbarDistance = nullptr;
    QLabel* lbDistance = nullptr;
    QLabel* lbColor = nullptr;
    QFrame* shColor = nullptr;
    QToolButton* rzbitRun = nullptr;

    uint32_t ShadowColor = 0;  // an index on 8 bits, else R | G << 8 | B << 16
    TShadowObject Object;
    TShadowPreview Preview;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fail(const char* method, int line);
    void endSubView();
    // The step opened on opening while it is still the newest of the canvas.
    bool ownStepIsNewest() const;

    VQLayerImage* view_ = nullptr;
    THistoryData* step_ = nullptr;
    bool startFailed_ = false;
    bool applied_ = false;
};

extern TShadowForm* ShadowForm;
