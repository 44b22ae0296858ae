// What the document windows ask of the tool palette, answered by the one
// palette (MainMenuForm) while it exists and as a missing palette would
// afterwards.
#pragma once

#include "viewer/MainImageHooks.h"

class TMainMenuHook : public TToolPaletteHook {
public:
    int ActiveToolId() override;
    bool CloseActiveTool(bool flag) override;
    void EnableBaseToolButtons() override;
    void UpdateToolButtonsForLayer() override;
    void DisableToolButtons() override;
    void Open3DMappingTool() override;
    void MaskChanged(QObject* sender) override;
    void PaintActiveTool(TMainImageForm* form) override;
    bool ComboMenuExists() override;
    bool ComboMenuReading() override;
    bool PenUndoMode() override;
};

// Points the document windows' ToolPaletteHook at the palette.
void InstallToolPaletteHook();
