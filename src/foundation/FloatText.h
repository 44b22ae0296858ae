// Numbers as the forms show and read them: the general format of the class
// library (the shorter of fixed and scientific notation for a given number of
// significant digits, "." as the decimal point) and its text-to-number rule.
#pragma once

#include <QString>

// value rounded to precision significant digits; fixed notation while the
// integer part has at most precision digits and the value is at least
// 0.00001, else scientific ("1.5E-7", "1E20"). Trailing zeros are dropped.
// Empty for a value that is not finite.
QString FloatToStrGeneral(double value, int precision = 15);

// Leading and trailing blanks are ignored; an optional sign, digits with at
// most one ".", an optional exponent. At least one digit is needed; infinity
// and NaN spellings are refused.
bool TryTextToFloat(const QString& text, double& value);
