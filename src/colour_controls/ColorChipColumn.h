// A column of colour chips under a caption: how the colour book windows lay
// out the entries of one page.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QWidget;
class VQShape;

struct TColorChip {
    VQShape* Chip = nullptr;
    QLabel* Label = nullptr;
};

struct TColorChipColumn {
    QLabel* Caption = nullptr;
    QFrame* Panel = nullptr;
    std::vector<TColorChip> Chips;
};

// A caption and a panel on parent holding `count` hidden scissors-shaped
// chips with centred labels; wire connects each chip's events.
std::unique_ptr<TColorChipColumn> MakeColorChipColumn(
    QWidget* parent, int count, const std::function<void(VQShape*)>& wire);
