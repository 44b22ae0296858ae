// The stipple tool window (tool 13): the dot type (line, circle, rectangle,
// pattern), the largest and smallest dot, the gaps, the angle, the stipple
// colour and a set of chosen colours, kept in "Stipple.ini". Its type menu
// is the canvas's context menu while it is open; the canvas keeps painting
// with its plain pen.
#pragma once

#include "effects/StippleSettings.h"
#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;
class TColorSelector;

class TStippleForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 204;
    static constexpr int ClientHeight = 173;

    explicit TStippleForm(QWidget* owner = nullptr);
    ~TStippleForm() override;

    QWidget* Form() override { return this; }
    void InitForm(int flag = 0) override;
    bool CloseTool(bool forced = false) override;
    void ChoiceColorChanged(int index) override;
    QMenu* CanvasPopupMenu() override { return PopupMenu; }
    // The palette's stipple items: press the type button of the tag.
    void SubMode(const QString& item, int tag) override { subLine1Click(tag); }

    void ReadIni();
    void WriteIni();
    void ShowType();
    void UpdateTypeControls();
    void rzmtbtTypeClick(int tag);
    void subLine1Click(int tag);
    void rzcbSelectColorClick();
    void sbNewClick();
    void sbAllClick();
    void sbOneClick();
    void sbDeleteClick();
    void sbBeforeClick();
    void spEditKeyDown(QSpinBox* edit);
    void cbAngleChange();

    int32_t Type = stLine;
    int32_t SizeMax = 10;
    int32_t SizeMin = 1;
    double Angle = 0;  // radians
    uint8_t StippleColorIndex = 0;
    uint32_t StippleColor = 0;  // COLORREF

    TStringTable Strings;
    TColorSelector* stColorSelector = nullptr;
    QToolButton* sbNew = nullptr;
    QToolButton* sbAll = nullptr;
    QToolButton* sbOne = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbBefore = nullptr;
    QCheckBox* rzcbSelectColor = nullptr;
    std::array<QToolButton*, 4> TypeButtons {};  // rzmtbtLine, rzmtbtCircle, rzmtbtRectangle, rzmtbtPattern
    QLabel* lbMax = nullptr;
    QLabel* lbMin = nullptr;
    QLabel* lbGapHorz = nullptr;
    QLabel* lbGapVert = nullptr;
    QLabel* lbAngle = nullptr;
    QLabel* lbColor = nullptr;
    QSpinBox* spMaxEdit = nullptr;
    QSpinBox* spMinEdit = nullptr;
    QSpinBox* spHorzEdit = nullptr;
    QSpinBox* spVertEdit = nullptr;
    QComboBox* cbAngle = nullptr;
    QFrame* UserShape = nullptr;
    QMenu* PopupMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSwatch(uint32_t colour, bool enabled);
    void angleFromText(bool enter);
    int lastPaletteIndex_ = -1;
    bool opened_ = false;
};

extern TStippleForm* StippleForm;
