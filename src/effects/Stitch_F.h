// The stitch tool window (tool 17): the settings of up to three parallel
// stitch lines (a kind picture each, with a dot and a gap for the kinds that
// have them), two spaces and two draw types, read from "Stitch.ini" on
// opening and written on closing. The canvas keeps painting with its plain
// pen while the tool is open.
#pragma once

#include "effects/StitchSettings.h"
#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QWidget>
#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QSpinBox;

class TStitchForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 204;
    static constexpr int ClientHeight = 248;

    explicit TStitchForm(QWidget* owner = nullptr);
    ~TStitchForm() override;

    QWidget* Form() override { return this; }
    void InitForm(int flag = 0) override;
    bool CloseTool(bool forced = false) override;
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;
    void MainImagePaint() override { RefreshImage(); }

    void ReadIni();
    void WriteIni();
    void ShowKinds();
    void UpdateLineControls(int line);
    void RefreshImage();
    void StitchComboChange(int line);
    void seDotGapChange(QSpinBox* edit);
    void seSpaceChange(QSpinBox* edit);

    TStitchSettings Settings;
    TStringTable Strings;
    std::array<QGroupBox*, 3> gbLine {};
    std::array<QComboBox*, 3> StitchCombo {};
    std::array<QFrame*, 3> DotGapPanel {};
    std::array<QLabel*, 3> ImageDot {};
    std::array<QLabel*, 3> ImageGap {};
    std::array<QSpinBox*, 3> seDot {};
    std::array<QSpinBox*, 3> seGap {};
    QSpinBox* seSpace1 = nullptr;
    QSpinBox* seSpace2 = nullptr;
    QLabel* Image7 = nullptr;
    QLabel* Image8 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* rzcbDrawtype1 = nullptr;
    QComboBox* rzcbDrawtype2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showValues();
    bool loading_ = false;
    bool opened_ = false;
};

extern TStitchForm* StitchForm;
