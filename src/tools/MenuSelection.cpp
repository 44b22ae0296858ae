/*
 * Turns a stored order text into the lists of tools on and off the palette, edits them, and writes
 * the palette back as text. Load and RestoreDefault rebuild both lists; the moves then shift one
 * id at a time and ignore an id that is not in the list they take from.
 */
#include "tools/MenuSelection.h"

#include <QStringList>
#include <algorithm>
#include <array>

const char* const DefaultMenuOrder =
    "0 1 2 4 5 6 31 7 8 9 10 11 12 13 15 14 16 17 18 19 20 21 22 23 24 25 26 27 28 3 29 30";

std::vector<int> TMenuSelection::ParseOrder(const QString& order)
{
    std::vector<int> ids;
    std::array<bool, MenuToolCount> seen {};
    for (const QString& token : order.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = token.toInt(&ok, 10);
        // The range test comes before the lookup, so seen is never indexed outside its 32 places.
        // "5 x 5 40 2" gives 5, 2.
        if (!ok || id < 0 || id >= MenuToolCount || seen[size_t(id)])
            continue;
        seen[size_t(id)] = true;
        ids.push_back(id);
    }
    return ids;
}

void TMenuSelection::Load(const QString& order)
{
    Palette = ParseOrder(order);
    Pool.clear();
    for (int id = 0; id < MenuToolCount; ++id)
        if (std::find(Palette.begin(), Palette.end(), id) == Palette.end())
            Pool.push_back(id);
}

void TMenuSelection::RestoreDefault()
{
    // The pool can simply be emptied because the default text names each id from 0 to 31 once.
    Palette = ParseOrder(QString::fromLatin1(DefaultMenuOrder));
    Pool.clear();
}

namespace {

void moveBetween(std::vector<int>& from, std::vector<int>& to, int id)
{
    const auto found = std::find(from.begin(), from.end(), id);
    if (found == from.end())
        return;
    from.erase(found);
    to.push_back(id);
}

} // namespace

void TMenuSelection::MoveToPool(int id) { moveBetween(Palette, Pool, id); }

void TMenuSelection::MoveToPalette(int id) { moveBetween(Pool, Palette, id); }

void TMenuSelection::MoveInPalette(int id, int index)
{
    const auto found = std::find(Palette.begin(), Palette.end(), id);
    if (found == Palette.end())
        return;
    Palette.erase(found);
    // The index counts places after the removal: moving 4 to index 2 in 4 5 6 7 leaves 5 6 7, then
    // gives 5 6 4 7.
    Palette.insert(Palette.begin() + std::clamp(index, 0, int(Palette.size())), id);
}

QString TMenuSelection::OrderText() const
{
    QString text;
    for (int id : Palette)
        text += QString::number(id) + u' ';
    return text;
}
