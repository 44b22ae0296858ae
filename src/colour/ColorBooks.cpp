#include "colour/ColorBooks.h"

#include "colour/ColorData.h"
#include "colour/DezudezColor.h"
#include "colour/DtpColorBook.h"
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

QString ColorDisplayName(const TColorData& color)
{
    if (color.GetFlags() & ColorFlagUser)
        return color.GetColorName();
    switch (color.GetKind()) {
    case ColorKindPlain:
        return color.Page ? TPrinterColor::GetCodeText(color.Page, color.Number) : QString();
    case ColorKindPantone1000Old:
        return Pantone1000Book ? Pantone1000Book->GetName(color.Page, color.Number) : QString();
    case ColorKindPantoneDezudezOld:
        return PantoneDezudezBook ? PantoneDezudezBook->GetName(color.Page, color.Number) : QString();
    case ColorKindStandard:
        return StandardColorBook ? StandardColorBook->GetName(color.Page, color.Number) : QString();
    case ColorKindDezudez:
        return DezudezColorBook ? DezudezColorBook->GetName(color.Page, color.Number) : QString();
    case ColorKindDtp:
        return DtpColorBook::TagText(color, DtpTag::PantoneCode);
    default:
        return color.GetColorName();
    }
}
