// The frame's exception reporter: an exception that escaped an event handler
// is recorded in the active document's error log, then its message shows and
// the program goes on. Conversion and cast errors are only shown.
#pragma once

#include <QString>
#include <exception>

class QObject;

void ReportException(QObject* sender, std::exception_ptr error);

// Whether an exception of this kind gets a record.
bool IsRecordedException(std::exception_ptr error);
// The record's sender line: "[Control]" and the object names of a widget's
// parents and of the widget, outermost first, each followed by "->";
// "[Component]" and an object's parent's name, "->" and its own name for
// other objects; empty without a sender. Unnamed ones go by their class.
QString ExceptionSenderLine(const QObject* sender);
// The exception's type, as the source names it ("std::runtime_error").
QString ExceptionTypeName(std::exception_ptr error);
