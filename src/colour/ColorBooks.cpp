/*
 * Owns the global colour books and turns a colour into the text that names its origin.
 * CreateColorBooks fills the globals and FreeColorBooks empties them, while ColorDisplayName picks
 * the book by the colour's kind and looks the page and number up in it. The file books are tested
 * for null before use, so a name can be asked for before the books exist or after they are freed.
 */
#include "colour/ColorBooks.h"

#include "colour/ColorBook.h"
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

namespace {

// The book of the file; an empty book when the file is there but cannot be
// opened, its path noted in unopened.
template <class Book> Book* makeBook(const QString& path, QStringList& unopened)
{
    // Only the open error is turned into an empty book; other exceptions leave CreateColorBooks,
    // with the books made so far still in their globals for FreeColorBooks to delete.
    try {
        return new Book(path);
    } catch (const TColorBookOpenError&) {
        unopened << path;
        return new Book(QString());
    }
}

} // namespace

QStringList CreateColorBooks(const QString& colorFolder)
{
    // Makes a repeated call replace the books instead of leaking the earlier ones. Pointers copied
    // from the globals before that are dangling afterwards.
    FreeColorBooks();
    QStringList unopened;
    PrinterColorBook = new TPrinterColor();
    StandardColorBook = makeBook<TStandardColor>(colorFolder + QStringLiteral("/Standard.vqc"), unopened);
    DezudezColorBook = makeBook<TDezudezColor>(colorFolder + QStringLiteral("/Dezudez.vqc"), unopened);
    Pantone1000Book = makeBook<TPantone1000>(colorFolder + QStringLiteral("/Thousand.ptc"), unopened);
    PantoneDezudezBook = makeBook<TPantoneDezudez>(colorFolder + QStringLiteral("/Dezudez.ptc"), unopened);
    return unopened;
}

void FreeColorBooks()
{
    delete PantoneDezudezBook;
    // Clearing each pointer after its delete makes a second call do nothing.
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
    // Tested before the kind, because SetUserColor leaves the kind bits at 0 and a user colour
    // with a page would otherwise be named as a printer colour.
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
