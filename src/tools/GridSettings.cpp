/*
 * Converts grid gaps between units by way of dots, turns them into text and back, and keeps the
 * preset list in section [Grid] of status.ini. The conversions take the unit as a plain number and
 * treat one they do not know as dots.
 */
#include "tools/GridSettings.h"

#include "platform/IniFile.h"

#include <algorithm>

namespace {

constexpr double InchesPerCm = 0.39370078740157479763;
const QString GridSection = QStringLiteral("Grid");
const QString CatalogCountKey = QStringLiteral("Catalog-Count");

QString catalogKey(int i) { return QStringLiteral("Catalog-%1").arg(i); }

} // namespace

double GridGapToDots(int unit, double value, int dpi)
{
    if (unit == guInch)
        return value * dpi;
    if (unit == guCm)
        return value * dpi * InchesPerCm;
    return value;
}

double GridDotsToGap(int unit, double dots, int dpi)
{
    // Without a usable resolution the number passes through unchanged, which also avoids dividing
    // by zero.
    if (dpi <= 0)
        return dots;
    if (unit == guInch)
        return dots / dpi;
    if (unit == guCm)
        return dots / (dpi * InchesPerCm);
    return dots;
}

QString GridGapText(double value)
{
    // Fifteen digits hide the rounding noise of a conversion: 0.1 + 0.2 shows as 0.3.
    return QString::number(value, 'g', 15);
}

std::optional<double> GridGapValue(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QStringList ReadGridCatalog(const platform::TIniFile& status)
{
    int count = status.ReadInteger(GridSection, CatalogCountKey, 0);
    if (count < 0 || count > MaxGridCatalog)
        count = 0;
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << status.ReadString(GridSection, catalogKey(i), QString());
    return entries;
}

void WriteGridCatalog(platform::TIniFile& status, const QStringList& entries)
{
    status.WriteInteger(GridSection, CatalogCountKey, int(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i)
        status.WriteString(GridSection, catalogKey(i), entries[i]);
    // Every entry key beyond the list goes, whatever count the file claimed.
    for (const QString& key : status.ReadSection(GridSection)) {
        if (!key.startsWith(QLatin1String("Catalog-"), Qt::CaseInsensitive))
            continue;
        bool number = false;
        // "Catalog-" is 8 characters long. "Catalog-Count" leaves "Count", which is no number, so
        // the count survives; with 3 entries, "Catalog-3" and higher are deleted.
        const int index = key.mid(8).toInt(&number);
        if (number && index >= int(entries.size()))
            status.DeleteKey(GridSection, key);
    }
}
