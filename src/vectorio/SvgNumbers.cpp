#include "vectorio/SvgNumbers.h"

#include <cmath>
#include <cstdio>

QString SvgReal(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.dddddddddddddde[+-]xx
    QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(u'e');
    const int exponent = text.mid(e + 1).toInt();
    const bool negative = text.startsWith(u'-');
    QString digits = text.left(e).remove(u'.').remove(u'-');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent < -4 || exponent >= 15) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        return out + u'E' + QString::number(exponent);
    }
    if (exponent < 0)
        return out + QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    if (digits.size() <= exponent + 1)
        return out + digits + QString(exponent + 1 - digits.size(), u'0');
    return out + digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
}

QString SvgColor(uint32_t color)
{
    QString text = QString::number(color, 16).toUpper().rightJustified(6, u'0');
    if (text.size() > 7)
        return text;
    const QString first = text.mid(0, 2);
    text.replace(0, 2, text.mid(4, 2));
    text.replace(4, 2, first);
    return text;
}

namespace {

bool parseWith(QStringView text, QChar separator, double& value)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    bool digits = false;
    while (i < t.size() && t[i].isDigit()) {
        ++i;
        digits = true;
    }
    if (i < t.size() && t[i] == separator) {
        ++i;
        while (i < t.size() && t[i].isDigit()) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < t.size() && t[i].isDigit())
            ++i;
        if (i == start)
            return false;
    }
    if (i != t.size())
        return false;
    QString plain = t.toString();
    if (separator != u'.')
        plain.replace(separator, u'.');
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok && std::isfinite(value) && std::fabs(value) <= SvgLargestNumber;
}

} // namespace

bool TryParseReal(QStringView text, double& value)
{
    return parseWith(text, u'.', value) || parseWith(text, u',', value);
}

double ParseReal(QStringView text)
{
    double value = 0;
    if (!TryParseReal(text, value))
        throw TSvgConversionError();
    return value;
}

bool TryParseInt(QStringView text, int32_t& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

int32_t ParseInt(QStringView text)
{
    int32_t value = 0;
    if (!TryParseInt(text, value))
        throw TSvgConversionError();
    return value;
}
