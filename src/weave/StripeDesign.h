// The stripe designer's state without its window: the two stripe lists, the
// edits the grids make on them, the part bitmaps and the crossed pattern, and
// the settings file that keeps the lists between uses of the tool.
//
// Colours: on 8 bits a stripe holds a design palette index and Mixture adds
// mixed colours to the design palette above its use colour; they stay there
// uncommitted (the use colour goes back) until a run commits them.
#pragma once

#include "foundation/MessageCode.h"
#include "weave/StripeFile.h"
#include "weave/StripeItem.h"
#include "weave/StripePattern.h"
#include "weave/StripeRaster.h"

#include <QString>
#include <array>
#include <cstdint>

class TPalette;

// The Mixture crossing ran out of palette entries (the designer warns and
// goes back to Gauze).
constexpr TMessageCode StripeMixturePaletteFull = 0x00000302u;

enum class TCellEdit { Applied, Unchanged, Refused };

class TStripeDesign {
public:
    // Grid columns.
    enum : int { ColNumber = 0, ColColor = 1, ColMethod = 2, ColLength = 3, ColRepeat = 4 };

    int Unit = suDot;
    int Dpi = 160;
    int BitCount = 8;
    TPalette* Palette = nullptr;  // the design palette
    int SavedUseColor = 0;
    int StripeUseColor = 0;
    // The top of the palette's used range that the tool itself added (the
    // colours of its settings or of a stripe file) since the last run: the
    // use colour and colour count before them, and the use colour after.
    struct TOwnColours {
        int FromUse = -1;
        int FromCount = 0;
        int ToUse = -1;
    };
    TOwnColours OwnColours;
    // The tool raised the palette's use colour from useBefore (colour count
    // countBefore); joins the tool's colours still on top of the used range.
    void OwnColoursAdded(int useBefore, int countBefore);
    // The used range still ends at the tool's own colours.
    bool OwnColoursOnTop() const;
    // The colour the designer has picked: an index, and its B, G, R.
    int CurrentIndex = 2;
    int CrossMethod = cmGauze;
    int Overlap = 50;
    int64_t Thickness = 160;
    TStripeLists Lists;
    std::array<bool, 2> Complete { true, true };
    std::array<int64_t, 2> StripeLength {};
    std::array<TStripeRaster, 2> PartBitmap;
    TStripeRaster PatternBitmap;

    bool AllComplete() const { return Complete[0] && Complete[1]; }
    bool HasStripes(int list) const { return !Lists[size_t(list)].empty(); }
    bool InRange(int list, int row) const { return row >= 1 && row <= int(Lists[size_t(list)].size()); }

    // A click in the colour column (not the middle button): appends a
    // stripe on the first empty row, or colours the row's stripe (a
    // placeholder takes the defaults); either takes the current colour.
    void ColourCell(int list, int row);
    // The middle button: the palette's choice becomes the stripe's colour
    // (8 bits) or the picked entry takes the stripe's colour (24 bits);
    // returns the index to choose, -1 for none.
    int PickCellColour(int list, int row);
    bool InsertPlaceholder(int list, int row);
    bool DeleteRow(int list, int row);
    // The method column: Normal, Reverse, Normal ...; under a Reverse stripe
    // Reverse, Center, Reverse ...
    void StepMethod(int list, int row);
    // The length or repeat typed into a cell. A 0 when no other stripe of
    // the list has length takes the default. Refused: a value that is no
    // number of the column's kind, below 0 or beyond what a stripe holds;
    // the stripe stays as it was, as it does for an empty cell (Unchanged).
    TCellEdit SetCellValue(int list, int row, int column, const QString& text);
    // The text a cell's editor starts with.
    QString CellValue(int list, int row, int column) const;
    static bool IsValidCellText(const QString& text, int column);
    void MakeSame();
    // kind 0 warp, 1 weft, 2 both (both on 8 bits gives the palette its
    // use colour at opening back).
    void DeleteStripes(int kind);
    // The thickness edit in the unit (no rounding here).
    void SetThickness(double value);
    double ThicknessInUnit() const;
    // Lengths in the unit, as the designer shows them.
    QString LengthText(int list, const QString& unitText) const;

    // Rebuilds the parts (when asked) and the pattern: 0, 0x40000010 for a
    // part too large, StripeMixturePaletteFull.
    TMessageCode MakeStripeImage(bool remakeParts);

    // Settings file: lists and angle; an 8-bit design takes a stripe only
    // when its index is below the palette's colour count.
    void LoadIni(const QString& path, QString& angle);
    void SaveIni(const QString& path, const QString& angle);

private:
    void takeCurrentColour(TStripeItem& stripe) const;
    bool checkCellValue(int list, int row, int column, QString& text) const;
    TMessageCode makePattern();
};
