// The formula language of a sheet: numbers, + - * /, parentheses, unary minus,
// F<serial> and N<serial> (the value of that Formula or Number of the same
// sheet) and I<number> (a number, as the computed tables write them).
// Nothing else is read: no names, no calls. An expression longer than 1024
// characters, nested deeper than 64, a reference that is unknown, not a
// number or part of a cycle, and a division by zero all fail.
#pragma once

#include <QByteArray>

class VQDocObject;

struct TEvaluation {
    bool Ok = false;
    double Value = 0;
};

// context: the sheet, or any element of it (references are looked up in
// the sheet that holds it).
TEvaluation Evaluate(VQDocObject* context, const QByteArray& expression);
