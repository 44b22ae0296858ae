// The grid dialog of the overview: the overview's grid (unit, gaps, colours,
// lines per section) is set in, edited with the grid controls of the
// preferences, and read back after OK. The stored gap presets are shared with
// the preferences and written back when the dialog goes, OK or Cancel.
#pragma once

#include "foundation/StringTable.h"

#include <QDialog>
#include <cstdint>

class QPushButton;
class TGridControls;

struct TGridSpacing {
    uint8_t Unit = 0;  // 0 dot, 1 inch, 2 cm
    double GapX = 1.0;
    double GapY = 1.0;
};

class TGridForm : public QDialog {
    Q_OBJECT
public:
    explicit TGridForm(QWidget* owner = nullptr);
    ~TGridForm() override;

    TGridSpacing GetGridSpacing() const;
    uint32_t GetGridColor() const;
    int GetLinesPerSection() const;
    uint32_t GetSectionColor() const;
    void SetGridSpacing(uint8_t unit, double gapX, double gapY);
    void SetGridColor(uint32_t colour);
    void SetLinesPerSection(int lines);
    void SetSectionColor(uint32_t colour);
    // Converts the gap texts to unit; nothing for the unit they are in or
    // one outside 0..2.
    void SetGridUnit(int unit);
    void View();

    void btnDefaultClick();

    TGridControls* Grid = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* btnDefault = nullptr;
    // The resolution the unit conversion uses (the active design's).
    uint16_t Dpi = 160;
    TStringTable Strings;  // section "Grid"

private:
    void setTexts();
    void updateOk();
    QString statusPath() const;
};
