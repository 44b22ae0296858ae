// The five colour books of the run. The frame makes them once at start-up
// (printer colours, standard, dezudez, Pantone 1000, Pantone dezudez, in that
// order), keeps them for the whole run and frees them in reverse order; the
// colour-library windows and the palette window only read them.
#pragma once

#include <QString>
#include <QStringList>

class TPrinterColor;
class TStandardColor;
class TDezudezColor;
class TPantone1000;
class TPantoneDezudez;

extern TPrinterColor* PrinterColorBook;
extern TStandardColor* StandardColorBook;
extern TDezudezColor* DezudezColorBook;
extern TPantone1000* Pantone1000Book;
extern TPantoneDezudez* PantoneDezudezBook;

// Makes the five books from the files of colorFolder ("Standard.vqc",
// "Dezudez.vqc", "Thousand.ptc", "Dezudez.ptc"). A book file that exists but
// cannot be opened leaves its book empty; the paths of such files are
// returned, for the caller to name them.
QStringList CreateColorBooks(const QString& colorFolder);
// Frees the books that exist, last made first, and clears the globals.
void FreeColorBooks();

class TColorData;

// The text that says where a colour came from: a user colour's name, the
// printer code of a printer colour, the book name of a book colour, the
// Pantone code of a DTP book colour; "" for a plain colour.
QString ColorDisplayName(const TColorData& color);
