// The text printed under a colour chip: the colour's name, book code or
// book entry name by its kind, or 255 minus its RGB bytes for a plain
// colour. The page style (combo sheets) writes the numbers closer and leaves
// the special colours unnamed; the legend style spaces them and names them.
#pragma once

#include <QString>

class TColorData;

enum class TChipLabelStyle { Page, Legend };

QString ColorChipLabel(const TColorData& color, TChipLabelStyle style);
