// The style catalogue behind the style pattern chart: a folder tree of style
// bars (folders under the root), their columns (folders in a bar) and the
// style files of each column, with the rules for naming, writing, loading
// and searching styles. No window here; TStyleForm shows it.
//
// Names typed by the user become single path components only: separators,
// "..", control characters and empty stems are refused, and every path is
// checked to stay under the root.
#pragma once

#include "files/SearchFile.h"
#include "foundation/MessageCode.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TPalette;
class TSarvikBitmap;
class TUnionBitmap;
class VQWorkArea;
struct CanvasSizeInfo;

// A design's style is larger than the design it is loaded onto.
constexpr TMessageCode InfoStyleTooLarge = 0xC0000010u;
// The style colour cannot be reserved (the palette is full).
constexpr TMessageCode InfoStyleColourFull = 0xC0000001u;

struct TStyleColumn {
    QString Name;
    std::vector<TFileInfor*> Styles;  // owned by the scan, in name order
    bool Shipped = false;  // the folder came with the program
};

struct TStyleBar {
    QString Name;
    std::vector<TStyleColumn> Columns;
    bool Shipped = false;  // the folder came with the program
};

class TStyleChart {
public:
    // Scans the user's root and the shipped root (none when empty): bars,
    // their columns and the ".vaz"/".vst" files of the columns, the two
    // trees as one by name; a style of the user's hides a shipped one of the
    // same name in the same column. Deeper folders are not shown. Earlier
    // entries are invalid afterwards.
    void Scan(const QString& root, const QString& shippedRoot = QString());
    // The user's root: every folder and style the chart writes goes there.
    const QString& Root() const { return root_; }
    const std::vector<TStyleBar>& Bars() const { return bars_; }
    // Index of the bar named exactly name, else -1.
    int FindBar(const QString& name) const;
    const TStyleBar* Bar(int index) const;
    // The style of column c, row r (both from 0) of a bar; none outside.
    TFileInfor* StyleAt(int bar, int column, int row) const;

    // Paths under the user's root (a style's under its own root); empty
    // when a part is not a plain name or the result would leave the root.
    QString BarPath(const QString& bar) const;
    QString ColumnPath(const QString& bar, const QString& column) const;
    QString StylePath(const TFileInfor& style) const;
    // The style came with the program (it lies under the shipped root).
    bool IsShipped(const TFileInfor& style) const;

    // Reads the thumbnails of one bar's styles, turned to the chart's
    // colours; 0. olderNote runs, with the style's name, after the thumbnail
    // of each style kept in the older layout that carries its own colours.
    // unreadNote gets the name of each style whose file cannot be opened or
    // read; it stays without a thumbnail and the others are still made.
    TMessageCode MakeThumbnails(int bar, const std::function<void(const QString&)>& olderNote = {},
        const std::function<void(const QString&)>& unreadNote = {});
    void FreeThumbnails(int bar);

private:
    void addTree(TSearchFile& search, const QString& root, bool shipped);

    QString root_;
    QString shippedRoot_;
    TSearchFile search_;
    TSearchFile shippedSearch_;
    std::vector<TStyleBar> bars_;
    std::vector<const TFileInfor*> shippedStyles_;  // in address order
};

// The extension of a style file name with its dot, as written (the chart
// compares extensions exactly); empty without one.
QString StyleExtension(const QString& name);
// ".vst" and ".tvst" files hold vector styles.
bool IsVectorStyle(const QString& name);

// A typed name is a single plain file or folder name with a stem.
bool IsStyleName(const QString& name);
// The file name of a typed style name: kept when it ends in ".ttex", else
// ".vst" (vector) or ".vaz" appended, also after a typed ".vaz".
QString StyleFileName(const QString& typed, bool vector);

// The palette entry for the lines of loaded styles: the last colour in use
// when it is black, else the first entry after the colours in use. At 252
// or more the design cannot take styles.
int StyleColorFor(const TPalette& palette);
// Makes entry index black and counts it among the colours in use; an entry
// in use that is black already stays as it is. Nothing at 252 or more.
void ReserveStyleColor(TPalette& palette, int index);

// Whether every pixel of an 8-bit image that the work area selects (and the
// layer mask, when given, leaves painted: 0) is colour 1 or 2. Without a
// selection there is nothing to check.
bool SelectionHasStyleColors(TUnionBitmap& image, const VQWorkArea& area, TUnionBitmap* layerMask);

// Writes the part of an 8-bit image inside [left, right) x [top, bottom) as
// a bitmap style: container header (custom paper of the part's size), the
// palette with colour 1 white, an 80 x 100 thumbnail, the pixels and one 0
// byte. The file is replaced whole or not at all. 0, ErrCreateFile,
// ErrNoMemory or ErrWriteFile.
TMessageCode SaveStyleFile(const QString& path, const TPalette& palette, const CanvasSizeInfo& size,
    TUnionBitmap& image, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Reads a bitmap style as a mask: 0 where the style has a line (colour 2 and
// up), 255 elsewhere; mirrored left to right when asked. 0, ErrOpenFile,
// ErrReadFile, InfoNewerFileVersion or InfoStyleTooLarge (wider or higher
// than maxWidth x maxHeight).
TMessageCode LoadStyleMask(const QString& path, int32_t maxWidth, int32_t maxHeight, bool mirror, TUnionBitmap& mask);

// The name search of a bar: a plain search matches the names equal (any
// case) to the text with ".vaz" added unless it ends so; the substring
// search matches names that contain the text.
struct TStyleSearch {
    QString Text;
    bool All = false;
    int Column = 0;
    int Row = 0;
    int Count = 0;
    int Number = 0;

    bool Matches(const QString& name) const;
    // Starts a search: counts the matches and finds the first; false when
    // there is none. column, row: the cell of the match (from 0).
    bool Start(const TStyleBar& bar, const QString& text, bool all, int& column, int& row);
    // The next match after the last one; false when there is no further one.
    bool Next(const TStyleBar& bar, int& column, int& row);
};
