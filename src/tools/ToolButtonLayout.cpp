/*
 * Works out where the palette's buttons go from a number and a list of Tags, without touching a
 * widget. LoadMenuSelection reads both settings and MenuLayoutOf turns them into a TMenuLayout for
 * the caller to apply. Listed Tags are placed first and the rest follow as hidden, so the order of
 * the two loops matters.
 */
#include "tools/ToolButtonLayout.h"

#include "platform/IniFile.h"
#include "tools/ToolButtonStates.h"

#include <QStringList>

const std::array<TShortcutHintPair, 13> ToolButtonShortcutHints { {
    { int(TToolTag::sbWindow), "WorkArea" }, { int(TToolTag::sbMoveCopy), "MoveCopy" },
    { int(TToolTag::sbColorChange), "ColorChange" }, { int(TToolTag::sbClear), "Clear" },
    { int(TToolTag::sbGrouping), "ColorGrouping" }, { int(TToolTag::sbAutoRepeat), "AutoRepeat" },
    { int(TToolTag::sbManualRepeat), "ManualRepeat" }, { int(TToolTag::sbDraw), "Draw" },
    { int(TToolTag::sbRepro), "Proportion" }, { int(TToolTag::sbFill), "Fill" }, { int(TToolTag::sbStripe), "Stripe" },
    { int(TToolTag::sbText), "Text" }, { int(TToolTag::sbVector), "Vector" },
} };

void TMenuLayout::PlaceToolButton(int tag, int position, bool visible)
{
    if (tag < 0 || tag >= ToolButtonCount)
        return;
    TButtonPlacement& place = Placements[size_t(tag)];
    place.Position = position;
    // Position 10 is column 2 of row 1: Left 57, Top 29.
    place.Left = (position % 8) * 24 + 9;
    place.Top = (position / 8) * 24 + 5;
    place.Visible = visible;
}

TMenuLayout MenuLayoutOf(int number, const QString& order)
{
    TMenuLayout layout;
    if (number <= 0)
        return layout;
    layout.Custom = true;
    // Doubled spaces give empty pieces, which fail to parse and are skipped.
    for (const QString& piece : order.split(u' ')) {
        bool ok = false;
        const int tag = piece.toInt(&ok);
        if (ok && tag >= 0 && tag < ToolButtonCount)
            layout.MenuOrder.push_back(tag);
    }
    std::array<bool, ToolButtonCount> listed {};
    int position = 0;
    // A repeated Tag uses up a position each time: with "3 5 3", Tag 3 ends at position 2 and the
    // hidden buttons start at 3.
    for (int tag : layout.MenuOrder) {
        layout.PlaceToolButton(tag, position++, true);
        listed[size_t(tag)] = true;
    }
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        if (!listed[size_t(tag)])
            layout.PlaceToolButton(tag, position++, false);
    const int n = int(layout.MenuOrder.size());
    // One to eight entries give 53, nine give 77. An empty list also gives 53, as -1 / 8 is 0.
    layout.PaletteHeight = 53 + 24 * ((n - 1) / 8);
    return layout;
}

TMenuLayout LoadMenuSelection(const QString& statusIni)
{
    const platform::TIniFile status(statusIni);
    const QString section = QStringLiteral("MenuSelect");
    return MenuLayoutOf(status.ReadInteger(section, QStringLiteral("Number"), 0),
        status.ReadString(section, QStringLiteral("Order"), QString()));
}
