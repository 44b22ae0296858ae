// Edit masks of the colour search fields, given in the original mask form
// ("99-9999;1": digits, literals kept in the text). The text of a masked
// edit holds its literals; a text of nothing but blanks and literals is blank.
#pragma once

#include <QString>

class QLineEdit;

// Sets the mask ("" removes it; the edit is emptied either way).
void SetEditMask(QLineEdit* edit, const QString& mask);
QString EditMaskOf(const QLineEdit* edit);
// True for "", and for the blank forms "  -    " and "  -  :  " of the two
// masks (with or without their blanks).
bool IsBlankMaskText(const QString& text);
