// The "status.ini" keys that several windows share, each with one coding that
// every writer and reader uses:
//
// - [MainImage] Size is a paper kind code (TPaperKind: 0 A4 .. 4 A0, 6 Letter,
//   7 Legal, 8 Tabloid). A list of the eight papers without "custom" maps
//   through PaperKindOfListIndex / ListIndexOfPaperKind.
// - [MainImage] Unit is the unit type the document windows hold: 0 dots,
//   1 inches, 2 centimetres. A unit choice listed "Cm", "Inch", "Dot" (the
//   environment preferences) converts with UnitKeyOfUnitChoice /
//   UnitChoiceOfUnitKey.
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

// The Unit key of the choice item (0 Cm, 1 Inch, 2 Dot) and back; a value
// outside the range stands for dots.
int UnitKeyOfUnitChoice(int item);
int UnitChoiceOfUnitKey(int key);

// The keys as stored, read and checked.
uint8_t ReadStatusPaperKind(const QString& statusFile);
int ReadStatusDPI(const QString& statusFile);
// The unit type stored; dots for a value that is none.
int ReadStatusUnitType(const QString& statusFile);
