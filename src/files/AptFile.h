// After-processing table files (".apt", file type 34): one design-file
// container holding an 8-bit grey pattern (palette indices used as levels
// around 26), its palette and an 80 x 100 thumbnail on which the pattern is
// shown once along its fitting side and repeated along the other.
//
// Invariant: a table is written to a temporary file in its folder and renamed
// over the target only when it is whole, so a failed save keeps the old file
// and a shorter table leaves no stale tail.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <QString>

class TPalette;
class TSarvikBitmap;
class TUnionBitmap;

// A name ending in exactly ".apt" (lower case) and longer than it stays as it
// is; any other name gets ".apt" appended.
QString WithAptExtension(const QString& name);

// The path of a table named by the user inside folder: a bare file name (no
// separators, "..", control characters, nor an empty stem), whose canonical
// parent is the folder. False otherwise; path is then empty.
bool AptPathInFolder(const QString& folder, const QString& name, QString& path);

// Makes the configured table folder (TreatmentFolder, the user's) on its
// first use and puts the tables the program ships (the install folder's
// "Treatment") into it; a table already there is kept. False when the folder
// can be neither found nor made.
bool PrepareTreatmentFolder();

// The table thumbnail of [left, right) x [top, bottom) of image: 80 x 100, 8
// bits with the image's palette (24 bits for other images), white, with the
// area scaled to fit one side and repeated along the other, the last copy
// cut. A copy side that truncates to 0 is 1. 0 or ErrNoMemory.
TMessageCode MakeAptTag(TSarvikBitmap& tag, TUnionBitmap& image, int32_t left, int32_t top, int32_t right,
    int32_t bottom);

// What a table is made of: the current layer image (8 bits), the canvas
// palette and size record, and the area saved (the work area's bounding
// rectangle, or the whole image).
struct AptSource {
    TUnionBitmap* Image = nullptr;
    const TPalette* Palette = nullptr;
    CanvasSizeInfo CanvasSize;
    TileRect Area;
    bool Masked = false;  // the area is a work area's rectangle
};

// Writes the table to path: 0, ErrNoMemory (thumbnail), ErrCreateFile (the
// file cannot be made) or ErrWriteFile. Nothing is written on failure.
TMessageCode SaveAptFile(const QString& path, const AptSource& source);

// Reads the table's pattern (8 bits, its pixels the table's indices) into a
// tiled image, so a table claiming a huge size costs what its blocks hold:
// 0, ErrReadFile for a file that is not an 8-bit table (known from its head,
// before any of the body is read), or the container reader's code.
TMessageCode LoadAptPattern(const QString& path, TUnionBitmap& pattern);
