// The DTP book maker: builds a DTP colour book (".pcl", version 501) from a
// tab-separated text export of Pantone data, one colour per line.
//
// Columns used (from 0): 0 page, 1 number on the page, 3 book order, 4 colour
// code, 5 colour name, 18/19/20 red, green and blue as decimal numbers
// (truncated toward zero). Every line must hold at least these columns with
// valid values; one that does not refuses the whole book, so a damaged export
// never becomes a book with wrong colours. Blank lines are skipped.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>

struct TDtpBookMakerResult {
    TMessageCode Code = 0;  // 0 when the book was written
    int Count = 0;  // entries written
    int BadLine = 0;  // 1-based line that was refused, or 0
};

namespace DtpBookMaker {

// The book name the maker gives its books.
QString DefaultBookName();

// Reads input and writes the book to output (replaced atomically). Codes:
// ErrOpenFile when the input cannot be opened, ErrReadFile when a line is
// not valid (BadLine says which) or the input is absurdly large,
// ErrCreateFile / ErrWriteFile when the book cannot be written.
TDtpBookMakerResult Make(const QString& input, const QString& output, const QString& bookName);

} // namespace DtpBookMaker
