// The kasuri sub window beside the pen window: a larger copy of the pen
// profile preview and the crayon settings, each control passing on to the
// kasuri window.
#pragma once

#include "foundation/StringTable.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TKasuriForm;

class TKasuriSubForm : public QWidget {
    Q_OBJECT
public:
    explicit TKasuriSubForm(TKasuriForm* kasuri, QWidget* parent = nullptr);

    // Copies the kasuri window's preview.
    void UpdatePenImage();

    QGroupBox* gbCrayon = nullptr;
    QLabel* penImage = nullptr;
    QPushButton* rzbtApplyPen = nullptr;
    QSlider* tbrCrayon = nullptr;
    QCheckBox* rzcbCrayon = nullptr;
    QLabel* lbDensity = nullptr;
    QSpinBox* rzseDensity = nullptr;
    QPushButton* rzbtOK = nullptr;
    QPushButton* rzbtCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKasuriForm* kasuri_;
    TStringTable Strings;  // section "Kasuri_sub"
};
