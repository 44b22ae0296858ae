// The colour chart: a grid of the palette's entries, sixteen to a row after
// a caption column. The palette window only selects the cell of a chosen
// index in it; the program never opens the chart itself, so ColorChartForm
// stays none unless a caller makes one.
#pragma once

#include <QWidget>

class QTableWidget;

class TColorChartForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ColumnsPerRow = 16;

    explicit TColorChartForm(QWidget* parent = nullptr);

    // Index i of 1 or more: column (i - 1) mod 16 + 1, row (i - 1) div 16;
    // index 0: column 0, row 0.
    void SelectColor(int index);
    static void ChartCell(int index, int& column, int& row);
    void ApplyFont();

    QTableWidget* ColorChartGrid = nullptr;
};

extern TColorChartForm* ColorChartForm;
