// The "New Canvas" dialog: paper kind or a size of the user's own, the
// orientation, the resolution and the unit sizes are shown in. Its one result
// is the canvas size record, read by the caller after OK.
//
// Only a size the user types goes into the record: the edits show the
// record's dots rounded to three decimals, and showing them changes nothing,
// so a paper's size taken over as a size of the user's own keeps its dots.
// The unit the user last chose in it is the one it opens with again
// (status.ini, section "NewCanvas", key "Unit").
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/StringTable.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TNumEdit;

class TNewCanvasForm : public QDialog {
    Q_OBJECT
public:
    // The unit codes of the dialog, as the document window counts them.
    enum TUnitCode : uint8_t { unitDot = 0, unitInch = 1, unitCm = 2 };
    // The list's last entry: a size of the user's own.
    static constexpr int UserDefinedEntry = 8;

    explicit TNewCanvasForm(QWidget* parent = nullptr);
    ~TNewCanvasForm() override;

    // The nine list texts for a unit at a resolution; afterDPIExit gives the
    // dot texts shown right after the resolution box was left.
    static QStringList SizeTexts(uint8_t unit, int dpi, bool afterDPIExit = false);

    void ShowSizes();
    void cbSizeTypeChange();
    void edWidthChange();
    void edHeightChange();
    void seDPIChange();
    void seDPIExit();
    void rbPortClick();
    void rbLandClick();
    void rgUnitClick();
    void BtnDefaultClick();

    CanvasSizeInfo CanvasSize;
    uint8_t Unit = unitCm;
    TStringTable StringTable;  // section "NewCanvas"

    QGroupBox* GroupBox1 = nullptr;  // paper size
    QLabel* Label1 = nullptr;
    QComboBox* cbSizeType = nullptr;
    QLabel* Label2 = nullptr;
    TNumEdit* edWidth = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    TNumEdit* edHeight = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QSpinBox* seDPI = nullptr;
    QLabel* Label7 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // orientation
    QRadioButton* rbPort = nullptr;
    QRadioButton* rbLand = nullptr;
    QGroupBox* rgUnit = nullptr;
    QButtonGroup* rgUnitItems = nullptr;  // 0 "Cm", 1 "Inch", 2 "Dot"
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnDefault = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetTexts();
    void FormCreate();
    int DPI() const;
    bool PaperSelected() const;
    void StoreSize(double value, bool width);
    void SizeEditEntered(TNumEdit* edit);
    void FillList(const QStringList& texts);
    void ShowUnit();

    bool showing_ = false;  // the edits are written by ShowSizes
};
