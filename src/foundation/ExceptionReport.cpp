/*
 * Turns an exception that escaped an event handler into a log record and a message to the user.
 * ReportException asks IsRecordedException whether to write a record, fills it from
 * ExceptionSenderLine and ExceptionTypeName, and shows the message in either case. The functions
 * that inspect the exception rethrow it, so they need a non-null exception_ptr.
 */
#include "foundation/ExceptionReport.h"

#include "foundation/ErrorLog.h"
#include "foundation/LumoraApplication.h"

#include <QStringList>
#include <QWidget>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace {

QString objectName(const QObject& object)
{
    return object.objectName().isEmpty() ? QString::fromLatin1(object.metaObject()->className()) : object.objectName();
}

} // namespace

bool IsRecordedException(std::exception_ptr error)
{
    // Rethrowing lets the clauses match derived types too: std::bad_any_cast counts as a bad_cast,
    // while std::out_of_range is no invalid_argument and is recorded.
    try {
        std::rethrow_exception(error);
    } catch (const std::invalid_argument&) {  // a text that is no number
        return false;
    } catch (const std::bad_cast&) {
        return false;
    } catch (...) {
        return true;
    }
}

QString ExceptionSenderLine(const QObject* sender)
{
    if (!sender)
        return QString();
    if (sender->isWidgetType()) {
        QStringList chain;
        // Prepending while climbing puts the outermost parent first, as in
        // "[Control]MainForm->btnOpen->".
        for (const QWidget* w = static_cast<const QWidget*>(sender); w; w = w->parentWidget())
            chain.prepend(objectName(*w) + QStringLiteral("->"));
        return QStringLiteral("[Control]") + chain.join(QString());
    }
    const QObject* owner = sender->parent();
    return QStringLiteral("[Component]") + (owner ? objectName(*owner) + QStringLiteral("->") : QString())
        + objectName(*sender);
}

QString ExceptionTypeName(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        // The type can be asked for only inside a handler, hence the rethrow; it is null for a
        // foreign exception.
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (!type)
            return QStringLiteral("unknown");
        int status = 0;
        // The demangled name comes from malloc, so std::free releases it; if demangling fails, the
        // raw name serves.
        std::unique_ptr<char, void (*)(void*)> readable(
            abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
        return QString::fromLatin1(status == 0 && readable ? readable.get() : type->name());
    }
}

void ReportException(QObject* sender, std::exception_ptr error)
{
    if (IsRecordedException(error))
        WriteExceptionReport(ExceptionSenderLine(sender), ExceptionTypeName(error),
            LumoraApplication::ExceptionText(error));
    LumoraApplication::ShowException(error);
}
