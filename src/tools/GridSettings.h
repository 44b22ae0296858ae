// The grid settings shared by the environment preferences and the grid
// dialog: gap units and their conversion through dots, the gap texts, and the
// stored list of gap presets in "status.ini" [Grid].
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {
class TIniFile;
}

// Gap units: 0 dots, 1 inches, 2 centimetres.
enum TGridUnit : uint8_t { guDot = 0, guInch = 1, guCm = 2 };
constexpr int GridUnitCount = 3;

// A gap in unit at dpi, in dots / a number of dots in unit.
double GridGapToDots(int unit, double value, int dpi);
double GridDotsToGap(int unit, double dots, int dpi);
// A gap as the edits show it: shortest form, up to 15 significant digits.
QString GridGapText(double value);
// The number a gap text holds (blanks around it allowed); none for any other text.
std::optional<double> GridGapValue(const QString& text);

// The preset list: "Catalog-Count" and "Catalog-0" ... A count outside
// 0..MaxGridCatalog reads as an empty list.
QStringList ReadGridCatalog(const platform::TIniFile& status);
// Writes the list and deletes every entry key beyond it.
void WriteGridCatalog(platform::TIniFile& status, const QStringList& entries);

// The largest preset list read (a guard against a hostile count).
constexpr int MaxGridCatalog = 1000;
