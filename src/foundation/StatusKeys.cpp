/*
 * Converts paper, unit and resolution values between their stored numbers and the positions in
 * choice lists, with a default for numbers out of range. The Read functions open the ini file on
 * each call and check what they find, so a missing key also gives a usable value.
 */
#include "foundation/StatusKeys.h"

#include "foundation/CanvasSize.h"
#include "platform/IniFile.h"

#include <QString>
#include <array>

namespace {

// The position here is the list index: pkLetter is item 5 although its code is 6, because custom
// has no item.
constexpr std::array<uint8_t, 8> ListedPapers = { pkA4, pkA3, pkA2, pkA1, pkA0, pkLetter, pkLegal, pkTabloid };

// Relies on the codes running without other gaps from pkA4 to pkTabloid.
bool isPaper(int kind) { return kind >= pkA4 && kind <= pkTabloid && kind != pkCustom; }

} // namespace

uint8_t PaperKindOfSizeKey(int value) { return isPaper(value) ? uint8_t(value) : uint8_t(pkA4); }

int SizeKeyOfPaperKind(uint8_t kind) { return isPaper(kind) ? kind : int(pkA4); }

uint8_t PaperKindOfListIndex(int index)
{
    return index >= 0 && index < int(ListedPapers.size()) ? ListedPapers[size_t(index)] : uint8_t(pkA4);
}

int ListIndexOfPaperKind(uint8_t kind)
{
    for (size_t i = 0; i < ListedPapers.size(); ++i)
        if (ListedPapers[i] == kind)
            return int(i);
    return -1;
}

// Choice items and unit types run in opposite orders.
int UnitKeyOfUnitChoice(int item) { return item >= 0 && item <= 2 ? 2 - item : 0; }

// Keys 0, 1, 2 give items 2, 1, 0; any other key gives item 2, the one for dots.
int UnitChoiceOfUnitKey(int key) { return key >= 0 && key <= 2 ? 2 - key : 2; }

uint8_t ReadStatusPaperKind(const QString& statusFile)
{
    const platform::TIniFile status(statusFile);
    return PaperKindOfSizeKey(status.ReadInteger(QStringLiteral("MainImage"), QStringLiteral("Size"), 0));
}

int ReadStatusDPI(const QString& statusFile)
{
    const platform::TIniFile status(statusFile);
    const int dpi = status.ReadInteger(QStringLiteral("CanvasInfor"), QStringLiteral("DPI"), DefaultResolutionDPI);
    return IsResolutionDPI(dpi) ? dpi : DefaultResolutionDPI;
}

int ReadStatusUnitType(const QString& statusFile)
{
    const platform::TIniFile status(statusFile);
    const int unit = status.ReadInteger(QStringLiteral("MainImage"), QStringLiteral("Unit"), 0);
    return unit >= 0 && unit <= 2 ? unit : 0;
}
