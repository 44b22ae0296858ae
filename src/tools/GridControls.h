// The grid controls that the environment preferences' Grid page and the grid
// dialog share: the gap unit with its conversion, the two gap edits with
// their calculator buttons, the preset list, the two colour swatches, the
// lines-per-section spin and the preview. The controls are children of the
// page they are built on and carry their own names, so each form shows them
// as its own.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolButton;
class QWidget;

class TGridControls : public QObject {
    Q_OBJECT
public:
    // dpi: the resolution the unit conversion uses, asked at each change.
    TGridControls(QWidget* page, std::function<int()> dpi);

    int SelectedUnit() const;
    // Selects the unit as a click would (the gap texts convert).
    void SelectUnit(int unit);
    // Sets both gap texts to the values as decimal text.
    void SetGaps(double gapX, double gapY);
    uint32_t GridColor() const { return gridColor_; }
    uint32_t SectionColor() const { return sectionColor_; }
    void SetGridColor(uint32_t colour);
    void SetSectionColor(uint32_t colour);

    // ---- handlers ----
    void rgUnitClick();
    void View();
    void sbCatalogAddClick();
    void sbCatalogDeleteClick();
    void lbGridDblClick();
    void CalcButtonClick(QLineEdit* edit);
    void sbGridColorClick();
    void sbSectionColorClick();

    QGroupBox* rgUnit = nullptr;
    QButtonGroup* rgUnitItems = nullptr;  // ids 0 Dot, 1 Inch, 2 Cm
    QLabel* LabelGapX = nullptr;
    QLabel* LabelGapY = nullptr;
    QLineEdit* rceGapX = nullptr;
    QLineEdit* rceGapY = nullptr;
    QToolButton* rceGapXCalc = nullptr;
    QToolButton* rceGapYCalc = nullptr;
    QLabel* LabelCatalog = nullptr;
    QListWidget* lbGrid = nullptr;
    QToolButton* sbCatalogAdd = nullptr;
    QToolButton* sbCatalogDelete = nullptr;
    QLabel* LabelGridColor = nullptr;
    QFrame* shGridColor = nullptr;
    QToolButton* sbGridColor = nullptr;
    QLabel* LabelSection = nullptr;
    QSpinBox* seSectionNumber = nullptr;
    QLabel* LabelSectionColor = nullptr;
    QFrame* shSectionColor = nullptr;
    QToolButton* sbSectionColor = nullptr;
    QLabel* Image = nullptr;

    // The unit the gap texts are written in.
    uint8_t GapUnit = 0;

    // Chooses a colour (0x00BBGGRR) starting from the one given; false when
    // cancelled. Tests answer it; empty shows the colour dialog.
    static std::function<bool(QWidget* parent, uint32_t& colour)> ChooseColor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool chooseColour(uint32_t& colour);
    void paintSwatch(QFrame* swatch, uint32_t colour);

    QWidget* page_;
    std::function<int()> dpi_;
    uint32_t gridColor_ = 0;
    uint32_t sectionColor_ = 0;
};
