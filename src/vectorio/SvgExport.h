// The vector objects of a document's current layer as one SVG document in
// the program's dialect, built whole in memory.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct TSvgExportSource {
    TVecList* List = nullptr;
    int32_t LayerKey = 0;
    // The work-area rectangle; none: the canvas size and absolute coordinates.
    const TileRect* Area = nullptr;
    int Width = 0;  // the canvas size, without an area
    int Height = 0;
    int Flags = 0x02;
    QString Version;
    // Told before each object of the list and once at the end.
    std::function<void(int done, int total)> Progress;
    // Receives the numbers (from 1, in list order) of the objects whose
    // pattern fill could not be written; they are written with their own fill.
    std::vector<int>* LostPatterns = nullptr;
    // Set when the document would be larger than the reader takes.
    bool* TooLarge = nullptr;
};

// The document as UTF-8 without byte-order mark; empty (and *badText set)
// when a rich text has a font height outside 0 .. 1000, or (and *TooLarge
// set) as soon as it grows past MaxSvgFileSize. Writing motifs updates their
// gap and count from their path's length.
QByteArray ExportSVG(const TSvgExportSource& source, bool* badText = nullptr);
// Every point the export writes, a work area's corner taken off, lies within
// the reach the reader takes back.
bool SvgExportInVecReach(const TSvgExportSource& source);
// Test seam: the size the export holds a document to in place of
// MaxSvgFileSize; a negative size restores it.
void SetSvgWriteCap(qint64 bytes);
