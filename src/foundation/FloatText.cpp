/*
 * Converts between doubles and the text the forms show, in both directions and without kept state.
 * Going out, snprintf rounds the value to a mantissa and an exponent, and the digits are then laid
 * out again in fixed or scientific form. Coming in, the text is checked character by character
 * before Qt converts it, so wider spellings that Qt takes do not get through.
 */
#include "foundation/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

QString FloatToStrGeneral(double value, int precision)
{
    if (!std::isfinite(value))
        return QString();
    precision = std::clamp(precision, 1, 17);
    // Negative zero compares equal too, so it shows as "0" without a sign.
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    // buffer: [-]d.ddddde[+-]xx
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    QString digits;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits += QLatin1Char(*p);
    }
    // The exponent is read after rounding, so a carry is already in it: 9.99 at precision 2 prints
    // as 1.0e+01 and comes out as "10".
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString text;
    if (exponent < precision && exponent >= -5) {
        if (exponent >= 0) {
            QString whole = digits.left(exponent + 1);
            whole = whole.leftJustified(exponent + 1, u'0');
            const QString fraction = digits.mid(exponent + 1);
            text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
        } else {
            // 0.00012 has the digits "12" and exponent -4, so three zeros go in after the point.
            text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
        }
    } else {
        text = digits.left(1);
        if (digits.size() > 1)
            text += u'.' + digits.mid(1);
        text += u'E';
        if (exponent < 0)
            text += u'-';
        text += QString::number(std::abs(exponent));
    }
    return negative ? u'-' + text : text;
}

bool TryTextToFloat(const QString& text, double& value)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int exponentDigits = 0;
        for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    const double parsed = t.toDouble(&ok);
    // A number too large for a double, such as 1e999, passes the scan and is refused here; value
    // stays untouched on every failure.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
