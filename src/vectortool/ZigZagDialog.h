// The modal "Zig Zag" dialog: size, segment count and type of the zigzag
// of the selected paths, previewed live on the canvas from saved copies.
// Run keeps the last preview as one undo step; Cancel, Esc and the close
// box undo it and leave no redo, and so does Run, with a message, when the
// zigzag reaches beyond what the design's reader takes back.
#pragma once

#include "foundation/StringTable.h"
#include "vector/VecZigZag.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TNumEdit;
class TVectorForm;

class TZigZagDialog : public QDialog {
    Q_OBJECT
public:
    TZigZagDialog(TVectorForm& tool, TVecZigZag& engine);

    // Saves the selection, sets the controls for it (size 0 to limit) and
    // hides the tool window's edit panel meanwhile.
    void PrepareZigZag(int limit);
    void RestoreToolWindow();

    void trbZigZagSizeChange(int position);
    void trbZigZagSegmentChange(int position);
    void edZigZagSizeEnter();
    void edZigZagSegmentEnter();
    // Values typed without Enter count once their edit is left or Run is
    // clicked.
    void applyTyped();
    void TypeClick(QRadioButton* clicked);
    void btZigZagOKClick();
    void btZigZagCloseClick();
    // Esc and the close box act as Cancel.
    void reject() override;

    TStringTable Strings;
    // 1 after Run, 0 after Cancel.
    int Result = 0;
    int32_t SelectionState = ZigZagNothing;

    QWidget* ZigZagPanel = nullptr;
    QGroupBox* gbZigZag = nullptr;
    QLabel* lbZigZagSize = nullptr;
    QLabel* lbZigZagSegment = nullptr;
    QSlider* trbZigZagSize = nullptr;
    QSlider* trbZigZagSegment = nullptr;
    TNumEdit* edZigZagSize = nullptr;
    TNumEdit* edZigZagSegment = nullptr;
    QRadioButton* rbtnZigZagSmooth = nullptr;
    QRadioButton* rbtnZigZagCorner = nullptr;
    QRadioButton* rbtnFlower = nullptr;
    QPushButton* btZigZagOK = nullptr;
    QPushButton* btZigZagClose = nullptr;

private:
    int zigZagType() const;
    void preview();
    void finish(bool keep);

    TVectorForm& tool_;
    TVecZigZag& engine_;
    bool editPanelShown_ = false;
    int savedToolHeight_ = 0;
    bool finished_ = false;
};

// Runs the dialog modally for the engine's selection; returns its Result.
int ExecuteZigZagDialog(TVectorForm& tool, TVecZigZag& engine, int limit);
// "ZIGZAG" chosen in the pen style box: the dialog for a selection of paths,
// the tool window's message otherwise.
void OpenZigZag(TVectorForm& tool);
