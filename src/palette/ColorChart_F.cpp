/*
 * Builds a table of 16 rows by 17 columns and makes current the cell that ChartCell works out for
 * a palette index.
 */
#include "palette/ColorChart_F.h"

#include "foundation/ProgramFont.h"

#include <QTableWidget>
#include <QVBoxLayout>

TColorChartForm* ColorChartForm = nullptr;

TColorChartForm::TColorChartForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorChartForm"));
    ColorChartGrid = new QTableWidget(ColumnsPerRow, ColumnsPerRow + 1, this);
    ColorChartGrid->setObjectName(QStringLiteral("ColorChartGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ColorChartGrid);
}

void TColorChartForm::ChartCell(int index, int& column, int& row)
{
    // Negative indexes end here too, so the modulo below cannot yield a negative column.
    if (index < 1) {
        column = 0;
        row = 0;
        return;
    }
    // Index 16 gives column 16, row 0; 17 wraps to column 1, row 1; 256 reaches the last cell,
    // column 16, row 15.
    column = (index - 1) % ColumnsPerRow + 1;
    row = (index - 1) / ColumnsPerRow;
}

void TColorChartForm::SelectColor(int index)
{
    int column = 0, row = 0;
    ChartCell(index, column, row);
    ColorChartGrid->setCurrentCell(row, column);
}

void TColorChartForm::ApplyFont()
{
    ApplyProgramFont(this);
    ApplyProgramFont(ColorChartGrid);
}
