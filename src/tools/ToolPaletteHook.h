// What the document windows ask of the tool palette, answered by the one
// palette (MainMenuForm) while it exists and as a missing palette would
// afterwards.
#pragma once

#include "viewer/MainImageHooks.h"

class TMainMenuHook : public TToolPaletteHook {
public:
    int ActiveToolId() override;
    bool CloseActiveTool(bool flag) override;
    bool ActiveToolSettlesNothing() override;
    void EnableBaseToolButtons() override;
    void UpdateToolButtonsForLayer() override;
    void UpdateToolButtons() override;
    void DisableToolButtons() override;
    void EnableImageToolButtons(bool enabled) override;
    void Open3DMappingTool() override;
    void MaskChanged(QObject* sender) override;
    void PaintActiveTool(TMainImageForm* form) override;
    bool ComboMenuExists() override;
    bool ComboMenuReading() override;
    bool PenUndoMode() override;
    void UnitChanged() override;
    int FreeTransformState() override;
    void ActiveToolKeyDown(TMainImageForm* form, int key, Qt::KeyboardModifiers shift) override;
    void PaintFreeTransform(TMainImageForm* form, HDC dc, int px, int py, int vw, int vh) override;
    void ActiveToolMouseWheel(Qt::KeyboardModifiers shift, int delta) override;
    void DesignToBeWritten() override;
    void DesignWritten() override;
    void SetActiveToolId(int id) override;
    bool VectorEditMode() override;
    void VectorEdit(int command) override;

    // The key code the tools take (a Windows virtual-key code) of a Qt key;
    // 0 when it has none.
    static int ToolKeyOf(int qtKey);
};

// Points the document windows' ToolPaletteHook at the palette.
void InstallToolPaletteHook();
