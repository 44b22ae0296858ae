// What the colour-way editor keeps besides its windows: the design's
// starting colours, the working colours, and the colour ways, each a palette
// of its own with two 24-bit pictures. The colour-way file body is this
// state written out; reading builds a new book, so a bad file changes none.
#pragma once

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "foundation/MessageCode.h"

#include <QImage>
#include <memory>
#include <vector>

class QIODevice;

// One colour way.
class TImageData {
public:
    TPalette palette;
    TChoiceColor colors;  // the used colours in chip order
    QImage imagePicture;  // thumbnail and small chips, RGB888, 156 wide
    QImage chipPicture;  // large chips, RGB888, 156 wide
};

// Entry index of palette as a colour to paint.
QColor PaletteColour(const TPalette& palette, int index);
// The 256 colours of palette as an 8-bit image's colour table.
QList<QRgb> PaletteColourTable(const TPalette& palette);

// The used colours of list, taken afresh from palette.
void RebuildColors(TChoiceColor& colors, const TChoiceColor& list, const TPalette& palette);

class TColorWayBook {
public:
    TPalette BasePalette;
    TChoiceColor BaseColors;
    TPalette WorkPalette;
    TChoiceColor WorkColors;
    std::vector<std::unique_ptr<TImageData>> Ways;
    int32_t ThumbWidth = 0;
    int32_t ThumbHeight = 0;
    int32_t ImageTileHeight = 0;
    int32_t ChipTileHeight = 0;
    int32_t StripWidth = 185;

    // Appends the working colouring as a way drawn from image (the 8-bit
    // working image); false when 30 ways exist. The first way fixes the
    // picture sizes.
    bool AddWay(const QImage& image);
    // Redraws way i from the working colours.
    void RenderWay(int i, const QImage& image);
    // Loads way i into the working palette and colours.
    void LoadWay(int i);
    // The working palette back to the starting colours.
    void Refresh();
    // Everything of from, its colour lists taken afresh from the palettes;
    // from keeps no ways.
    void Take(TColorWayBook& from);

    // The body of a colour-way file. Writing: false at the first failed
    // write. Reading (palette and colour records in mode): 0x40000104 for a
    // short or hostile body (more than 30 ways, sizes outside 1..4096).
    bool WriteBody(QIODevice& file) const;
    static TMessageCode ReadBody(QIODevice& file, int mode, TColorWayBook& into);

private:
    void drawPictures(TImageData& way, const QImage& image) const;
};
