/*
 * Holds the parts of the colour books that do not depend on the entry type: the open error and the
 * text helpers.
 */
#include "colour/ColorBook.h"

TColorBookOpenError::TColorBookOpenError(const QString& path)
    : std::runtime_error((QStringLiteral("Cannot open file") + path).toStdString())
    , message_(QStringLiteral("Cannot open file") + path)
{
}

namespace ColorBookText {

// Four is a minimum width: 303 gives "0303", 12345 stays "12345".
QString PaddedCode(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0')); }

QString DezudezCode(const TDezudezBookEntry& entry)
{
    return QString::number(entry.Prefix) + QLatin1Char('-') + PaddedCode(entry.CodeNumber);
}

bool SameName(const QString& a, const QString& b, bool ignoreCase)
{
    return ignoreCase ? a.toUpper() == b.toUpper() : a == b;
}

} // namespace ColorBookText
