// The colour combo tool window: the two mode buttons, the pool of chosen
// colours and the play bar of the automatic colour-way run. The colour-way
// mode opens the colour-way editor; the combination mode, the hue shift and
// printing are not in this version and their buttons stay disabled.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TNewColorWayForm;
class TPlayBar;

class TComboMenu : public QWidget {
    Q_OBJECT
public:
    explicit TComboMenu(QWidget* owner);
    ~TComboMenu() override;

    bool CloseTool(bool force);
    void ChoiceColorChanged(int index);
    void ColorWayPaletteChanged();
    void Collapse();

    void rzbitbtnNewClick();
    void rzbitbtnRunClick();
    void rzbitbtnExitClick();
    void rzbitbtnAutoClick();
    void sbChangeClick();
    void sbComboNewClick();
    void sbComboAllClick();
    void sbFileClick();
    void PlayBarPlay();
    void ProgressChange(int position);

    QPushButton* rzbitbtnOld = nullptr;
    QPushButton* rzbitbtnNew = nullptr;
    QToolButton* sbChange = nullptr;
    QToolButton* sbHue = nullptr;
    QToolButton* sbFile = nullptr;
    QToolButton* sbPrint = nullptr;
    QSpinBox* StyleNumEdit = nullptr;
    QWidget* ChangePanel = nullptr;
    QWidget* SelectorPanel = nullptr;
    QWidget* PlayPanel = nullptr;
    TColorSelector* Selector = nullptr;
    QToolButton* sbComboNew = nullptr;
    QToolButton* sbComboAll = nullptr;
    TPlayBar* PlayBar = nullptr;
    QSlider* Progress = nullptr;
    QLabel* lPageTotal = nullptr;
    QPushButton* rzbitbtnRun = nullptr;
    QPushButton* rzbitbtnExit = nullptr;
    QPushButton* rzbitbtnAuto = nullptr;

    TNewColorWayForm* ColorWay = nullptr;
    bool ColorWayModeOn = false;
    bool RefreshAllowed = false;
    bool Playing = false;
    // How the window shows a modal dialog (the frame's, in the program).
    std::function<int(class QDialog&)> ExecModal;
    // The window's close box: the tool palette closes the tool.
    std::function<void()> OnCloseRequest;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showCounter();
    void closeColorWay();
};
