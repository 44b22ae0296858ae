// The Reflection tool window (tool 35): chooses the mirror mode and starts
// mirror drawing on the active design with Run, and ends it with Apply
// (the mirror goes into the design, or floats when it leaves the design)
// or Cancel (the design as it was at Run). Opened during mirror drawing it
// offers only Apply and Cancel. The run itself is the document window's.
#pragma once

#include "foundation/StringTable.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TReflection;

class TReflectionForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 256;
    static constexpr int ClientHeight = 236;

    explicit TReflectionForm(QWidget* owner = nullptr);
    ~TReflectionForm() override;

    // After creation: with mirror drawing on, only Apply and Cancel.
    void InitForm();

    // The mode and direction of the run on the design, checked.
    void ShowRunningMode(const TReflection& run);
    void rzRunClick();
    void rzApplyClick();
    void rzCancelClick();
    void ModeClick();
    void ReflectionModeClick() {}

    QPushButton* rzRun = nullptr;
    QPushButton* rzApply = nullptr;
    QPushButton* rzCancel = nullptr;
    QRadioButton* rzrbMode = nullptr;
    QRadioButton* rzrbGetImage = nullptr;
    QGroupBox* rzgbMode = nullptr;
    QRadioButton* rzrbVerL = nullptr;
    QRadioButton* rzrbVerR = nullptr;
    QRadioButton* rzrbHorT = nullptr;
    QRadioButton* rzrbHorB = nullptr;
    QLabel* ModeImageL = nullptr;
    QLabel* ModeImageR = nullptr;
    QLabel* ModeImageT = nullptr;
    QLabel* ModeImageB = nullptr;
    QLabel* ModeImageLD = nullptr;
    QLabel* ModeImageRD = nullptr;
    QLabel* ModeImageTD = nullptr;
    QLabel* ModeImageBD = nullptr;
    QGroupBox* rzgbGetImage = nullptr;
    QRadioButton* rzrbGetVL = nullptr;
    QRadioButton* rzrbGetVR = nullptr;
    QRadioButton* rzrbGetHT = nullptr;
    QRadioButton* rzrbGetHB = nullptr;
    QLabel* GetImageL = nullptr;
    QLabel* GetImageR = nullptr;
    QLabel* GetImageT = nullptr;
    QLabel* GetImageB = nullptr;
    QLabel* GetImageLD = nullptr;
    QLabel* GetImageRD = nullptr;
    QLabel* GetImageTD = nullptr;
    QLabel* GetImageBD = nullptr;

    TStringTable StringTable;  // section "Reflection"
    TStringTable CommonStrings;
    // Set when Apply left the mirror floating: the palette then switches to
    // the pending paste as this tool closes.
    uint8_t AppliedToFloating = 0;
    // Asks the tool palette to close the tool (a queued request).
    std::function<void()> OnCloseRequest;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void ShowModeImages(bool usable);
    void ShowGetImageImages(bool usable);
    // Apply and Cancel: the end of the run, then the work area and scroll
    // position back; restore chooses Cancel.
    void endRun(bool restore);
    void requestClose();
};
