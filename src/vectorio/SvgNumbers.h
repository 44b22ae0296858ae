// Numbers and colours as the program's SVG dialect writes and reads them.
// Numbers always use '.'; files written where the decimal separator was a
// comma are read by retrying a number with ',' taken for '.'.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <stdexcept>

// A text an element reader cannot take as a number: ends the whole read.
struct TSvgConversionError : std::runtime_error {
    TSvgConversionError() : std::runtime_error("svg number") {}
};

// Coordinates and sizes beyond this are refused as no number: nothing a
// canvas can show, and their truncation to int would overflow.
constexpr double SvgLargestNumber = 1e9;

// A value held to what the reader takes: within SvgLargestNumber either way,
// NaN as 0. For lengths past any canvas (a dash, a motif gap) the drawing
// looks no different.
double SvgNumberInReach(double value);

// At most 15 significant digits, no trailing zeros, no point for whole
// values, exponent form ("1E-7", "1E20") below 1E-4 and from 1E15.
QString SvgReal(double value);
// Two hex digits each of red, green and blue: 0x0000FF (red) is "FF0000".
// A value above 0xFFFFFF keeps all its digits in their stored order.
QString SvgColor(uint32_t color);

// A decimal number: optional blanks, sign, digits with '.' (or ',' as the
// decimal separator), optional exponent. False for anything else, for a
// value not finite or larger in size than SvgLargestNumber.
bool TryParseReal(QStringView text, double& value);
double ParseReal(QStringView text);  // throws TSvgConversionError
// An integer in decimal, optional blanks and sign.
bool TryParseInt(QStringView text, int32_t& value);
int32_t ParseInt(QStringView text);  // throws TSvgConversionError

// A real truncated toward zero.
inline int32_t Truncate(double value) { return int32_t(value); }
