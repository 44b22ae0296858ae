/*
 * Turns doubles and colours into the text the SVG dialect stores, and text back into checked
 * numbers. Reading passes through the Try functions, which report failure by their result; the
 * Parse functions wrap them and throw instead. No state is kept between calls.
 */
#include "vectorio/SvgNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

QString SvgReal(double value)
{
    // Negative zero compares equal to 0, so it is written without a sign.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buffer[40];
    // Rounding to 15 digits happens here, so the exponent read below already belongs to the
    // rounded value. 1234.5 becomes 1.23450000000000e+03, leaving digits 12345 and exponent 3,
    // written as 1234.5.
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
    // 0.00025 has digits 25 and exponent -4: three zeros after the point, then 25.
    if (exponent < 0)
        return out + QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    if (digits.size() <= exponent + 1)
        return out + digits + QString(exponent + 1 - digits.size(), u'0');
    return out + digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
}

QString SvgColor(uint32_t color)
{
    // The padding guarantees three pairs to swap: 0x3456 becomes 003456, then 563400.
    QString text = QString::number(color, 16).toUpper().rightJustified(6, u'0');
    if (text.size() > 7)
        return text;
    const QString first = text.mid(0, 2);
    text.replace(0, 2, text.mid(4, 2));
    text.replace(4, 2, first);
    return text;
}

namespace {

// The grammar of a number checked on ASCII bytes, then converted.
bool parseWith(QStringView text, char separator, double& value)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 64)
        return false;
    char buffer[65];
    for (qsizetype k = 0; k < t.size(); ++k) {
        const char16_t c = t[k].unicode();
        if (c > 0x7E)
            return false;
        buffer[k] = c == char16_t(separator) ? '.' : char(c);
    }
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && buffer[i] >= '0' && buffer[i] <= '9')
            ++i;
        return i > from;
    };
    if (buffer[i] == '+' || buffer[i] == '-')
        ++i;
    // std::from_chars refuses a leading plus sign, so the conversion starts behind it.
    const qsizetype numberStart = buffer[0] == '+' ? 1 : 0;
    bool any = digits();
    // Looking at the original character keeps a '.' from passing as the separator when ',' is
    // asked for: "1.234,5" fails both attempts.
    if (i < n && buffer[i] == '.' && t[i] == QChar(separator)) {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return false;
    if (i < n && (buffer[i] == 'e' || buffer[i] == 'E')) {
        ++i;
        if (i < n && (buffer[i] == '+' || buffer[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    if (i != n)
        return false;
    const auto [end, error] = std::from_chars(buffer + numberStart, buffer + n, value);
    // The value may already be overwritten when this fails: 2e9 converts, then is refused for its
    // size.
    return error == std::errc() && end == buffer + n && std::isfinite(value) && std::fabs(value) <= SvgLargestNumber;
}

} // namespace

bool TryParseReal(QStringView text, double& value)
{
    return parseWith(text, '.', value) || parseWith(text, ',', value);
}

double ParseReal(QStringView text)
{
    double value = 0;
    if (!TryParseReal(text, value))
        throw TSvgConversionError();
    return value;
}

// On failure the caller's value stays untouched, which ParsePatternRecord relies on for its
// defaults.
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

double SvgNumberInReach(double value)
{
    // std::clamp would hand NaN back unchanged, so it is caught first; infinities become the limit
    // of their sign.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, -SvgLargestNumber, SvgLargestNumber);
}
