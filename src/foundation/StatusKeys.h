// The "status.ini" keys that several windows share, each with one coding that
// every writer and reader uses:
//
// - [MainImage] Size is a paper kind code (TPaperKind: 0 A4 .. 4 A0, 6 Letter,
//   7 Legal, 8 Tabloid). A list of the eight papers without "custom" maps
//   through PaperKindOfListIndex / ListIndexOfPaperKind.
// - [MainImage] Unit is the item of the unit choice "Cm", "Inch", "Dot":
//   0 centimetres, 1 inches, 2 dots. Windows that hold a unit as a unit type
//   (0 dot, 1 inch, 2 cm) convert with UnitTypeOfUnitKey / UnitKeyOfUnitType.
// - [CanvasInfor] DPI lies in 50..1000; anything else reads as the default.
#pragma once

#include <cstdint>

class QString;

constexpr int MinResolutionDPI = 50;
constexpr int MaxResolutionDPI = 1000;
constexpr int DefaultResolutionDPI = 160;

// True for a resolution the program works with; sizes are never divided by
// one outside this range.
constexpr bool IsResolutionDPI(int dpi) { return dpi >= MinResolutionDPI && dpi <= MaxResolutionDPI; }

// The paper kind the key stands for; A4 for a value that is no paper (custom,
// out of range).
uint8_t PaperKindOfSizeKey(int value);
// The key for a paper kind; 0 (A4) for custom or an unknown kind.
int SizeKeyOfPaperKind(uint8_t kind);

// The eight-paper lists (A4, A3, A2, A1, A0, Letter, Legal, Tabloid).
uint8_t PaperKindOfListIndex(int index);  // A4 for an index outside 0..7
int ListIndexOfPaperKind(uint8_t kind);  // -1 for custom or an unknown kind

// Unit type (0 dot, 1 inch, 2 cm) of a Unit key: 0 cm, 1 inch, anything else dot.
int UnitTypeOfUnitKey(int key);
int UnitKeyOfUnitType(int unitType);

// The keys as stored, read and checked.
uint8_t ReadStatusPaperKind(const QString& statusFile);
int ReadStatusDPI(const QString& statusFile);
int ReadStatusUnitType(const QString& statusFile);
