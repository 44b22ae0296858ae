// The text printed under a colour chip: the colour's name, book code or
// book entry name by its kind, or 255 minus its RGB bytes for a plain
// colour. The page style (combo sheets) writes the numbers closer and leaves
// the special colours unnamed; the legend style spaces them and names them.
#pragma once

#include <QString>
#include <QStringList>

class QFontMetrics;
class TColorData;

enum class TChipLabelStyle { Page, Legend };

QString ColorChipLabel(const TColorData& color, TChipLabelStyle style);

// text broken into lines no wider than width, only between its words (the
// values of an RGB label stay whole); a word wider than width by itself is
// cut before the character that would make it too wide.
QStringList BreakChipText(const QString& text, const QFontMetrics& metrics, int width);
