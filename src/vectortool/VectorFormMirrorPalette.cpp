// The tool palette while a vector mirror edit runs: tools that would work on
// the image under the edit are switched off, so the edit ends through the
// vector tool, the file manager or the mirror buttons.
#include "vectortool/VectorForm.h"

#include "tools/MainMenu.h"

#include <QToolButton>

namespace {

using enum TToolTag;

constexpr TToolTag HeldDuringMirror[] = { sbWindow, sbMoveCopy, sbColorChange, sbClear, sbGrouping,
    sbAutoRepeat, sbManualRepeat, sbDraw, sbRepro, sbFill, sbSpreadFill, sbStipple, sbStyle, sbPatternRepeat,
    sb3D, sbShadow, sbAfter, sbStripe, sbSeparate, sbStitch, sbText, sbCombo, sbSmooth, sbScratch, sbJacquard,
    sbPrint, sbScan, sbUndo };
constexpr TToolTag OpenDuringMirror[] = { sbFile, sbVector };

// Visibility, enabled state and check state of the buttons and items.
constexpr uint8_t AllControlStates = 7;

} // namespace

void TVectorForm::holdPaletteForMirror()
{
    if (!MainMenuForm)
        return;
    MainMenuForm->SaveControlStates(AllControlStates);
    for (TToolTag tag : HeldDuringMirror)
        MainMenuForm->Button(tag)->setEnabled(false);
    for (TToolTag tag : OpenDuringMirror)
        MainMenuForm->Button(tag)->setEnabled(true);
}

void TVectorForm::releasePaletteAfterMirror(bool refresh)
{
    if (!MainMenuForm)
        return;
    MainMenuForm->RestoreControlStates(AllControlStates);
    if (refresh)
        MainMenuForm->UpdateToolButtons();
}
