/*
 * Builds the widgets of one column and leaves placing and showing them to the caller. The returned
 * struct owns no widget: the Qt parents do, so deleting Panel also frees the chips and labels on
 * it, while Caption needs a delete of its own.
 */
#include "colour_controls/ColorChipColumn.h"

#include "colour_controls/VQShape.h"

#include <QFrame>
#include <QLabel>

namespace {

constexpr int ScissorsShape = 6;  // the chip outline of the colour books

} // namespace

std::unique_ptr<TColorChipColumn> MakeColorChipColumn(
    QWidget* parent, int count, const std::function<void(VQShape*)>& wire)
{
    auto column = std::make_unique<TColorChipColumn>();
    column->Caption = new QLabel(parent);
    column->Caption->setAlignment(Qt::AlignCenter);
    column->Panel = new QFrame(parent);
    for (int k = 0; k < count; ++k) {
        TColorChip chip;
        chip.Chip = new VQShape(column->Panel);
        chip.Chip->SetShape(ScissorsShape);
        chip.Chip->SetPenWidth(1);
        chip.Chip->hide();
        wire(chip.Chip);
        chip.Label = new QLabel(column->Panel);
        chip.Label->setAlignment(Qt::AlignCenter);
        column->Chips.push_back(chip);
    }
    return column;
}
