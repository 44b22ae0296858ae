#include "colour/ColorBooks.h"

#include "colour/DezudezColor.h"
#include "colour/Pantone1000.h"
#include "colour/PantoneDezudez.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"

TPrinterColor* PrinterColorBook = nullptr;
TStandardColor* StandardColorBook = nullptr;
TDezudezColor* DezudezColorBook = nullptr;
TPantone1000* Pantone1000Book = nullptr;
TPantoneDezudez* PantoneDezudezBook = nullptr;

void CreateColorBooks(const QString& colorFolder)
{
    FreeColorBooks();
    PrinterColorBook = new TPrinterColor();
    StandardColorBook = new TStandardColor(colorFolder + QStringLiteral("/Standard.vqc"));
    DezudezColorBook = new TDezudezColor(colorFolder + QStringLiteral("/Dezudez.vqc"));
    Pantone1000Book = new TPantone1000(colorFolder + QStringLiteral("/Thousand.ptc"));
    PantoneDezudezBook = new TPantoneDezudez(colorFolder + QStringLiteral("/Dezudez.ptc"));
}

void FreeColorBooks()
{
    delete PantoneDezudezBook;
    PantoneDezudezBook = nullptr;
    delete Pantone1000Book;
    Pantone1000Book = nullptr;
    delete DezudezColorBook;
    DezudezColorBook = nullptr;
    delete StandardColorBook;
    StandardColorBook = nullptr;
    delete PrinterColorBook;
    PrinterColorBook = nullptr;
}
