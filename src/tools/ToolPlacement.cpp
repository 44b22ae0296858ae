/*
 * Works out a tool window's size from its rule, then puts it below the palette, or to the left or
 * over it where the rule or lack of height demands.
 */
#include "tools/ToolPlacement.h"

namespace {

constexpr int SmallScreenRows = 768;

QRect leftOfPalette(const QRect& palette, QSize form, int mainClientHeight)
{
    // Moves the form up when its bottom would pass the client area: palette y 100, form height 300
    // and client height 350 give top 50.
    const int top = mainClientHeight < palette.y() + form.height() ? mainClientHeight - form.height() : palette.y();
    return QRect(palette.x() - form.width(), top, form.width(), form.height());
}

} // namespace

QRect PlaceToolForm(const TToolPlacement& rule, const QRect& palette, QSize form, int mainClientHeight,
    int screenRows)
{
    // A negative width takes the palette's; zero keeps the form's own.
    if (rule.Width < 0)
        form.setWidth(palette.width());
    else if (rule.Width > 0)
        form.setWidth(rule.Width);
    if (rule.Height > 0)
        form.setHeight(rule.Height);

    const bool smallScreen = screenRows <= SmallScreenRows;
    if (rule.Placement == TToolPlacement::LeftOnSmallScreen && smallScreen)
        return leftOfPalette(palette, form, mainClientHeight);
    if (rule.Placement == TToolPlacement::OverPaletteOnSmallScreen && smallScreen)
        return QRect(palette.topLeft(), form);

    const QRect below(palette.x(), palette.y() + palette.height(), form.width(), form.height());
    if (mainClientHeight < below.y() + below.height())
        return leftOfPalette(palette, form, mainClientHeight);
    return below;
}
