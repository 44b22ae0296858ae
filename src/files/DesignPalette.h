// The palette rules of a document's image: design colours in entries 2 to
// 251 (0 black, 255 white), foreign 8-bit indices moved into that range by
// adding 2, full-colour images reduced to 250 colours for a palette canvas.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>

#include <cstdint>

class TPalette;
struct TDesignDocument;

// The palette's 256 colours into the colour table and onto every 8-bit layer
// image and mask.
void PushPaletteToImage(TDesignDocument& document);
// The image's first 250 colours into palette entries 2 to 251 (0 to 249
// without shift), entry 0 black, entry 255 white; then pushed back.
void SetImagePalette(TDesignDocument& document, bool shift);
// Adds 2 to every pixel of the 8-bit image when shift is set (in 8-bit
// arithmetic); the highest index in use from 251 down to 1 becomes the use
// colour, and the colour count one more. 0x40000010 when the image cannot
// be read.
TMessageCode findUsedColor(TDesignDocument& document, bool shift);
// An 8-bit foreign image whose pixels use palette slots 250 to 255 gets its
// colours in use renumbered from 0 (reduced to 250 when it uses more), so
// the move by 2 into the design colours loses none of them. One of more
// than 250 colours keeps 250 of its own, the others moved to their nearest
// kept colour, and the document's notice says so.
TMessageCode TwoColoursToEight(TDesignDocument& document);
TMessageCode CompactForeignColours(TDesignDocument& document);
// An image of more than 8 bits to 250 colours in entries 2 to 251.
TMessageCode ReduceToPalette(TDesignDocument& document);
// An image of fewer than 24 bits to full colour; false when it fails.
bool WidenToFullColour(TDesignDocument& document);
// A full-colour design whose entry 1 is black takes the colours of the
// default palette file, or the fixed system colours when that is missing.
void ApplyDefaultFullColourPalette(TDesignDocument& document);
// The default palette file into the palette, or the fixed system colours
// (0 and 2 black, 1 and 255 white) when it cannot be read.
void LoadDefaultPalette(TPalette& palette);
// The palette of a new design: the default palette file, or the built-in
// design table when that cannot be read (entry 1 white either way).
void ApplyDesignPalette(TDesignDocument& document);
// The default palette file of the colour folder.
QString DefaultPaletteFile();
