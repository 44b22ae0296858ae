// Whole-work-area commands on the active document, with or without the
// selection tool's window: the tool palette, the menus and other tools call
// them as well.
#pragma once

// Frees the kit region of the view's current bitmap and empties the work
// area; nothing without a region.
void ClearWorkAreaRegion();
// Removes the work area; an existing one is recorded as a history step and
// saved in the region history first.
void WorkAreaOff();
// Selects the whole image (the working half in the mirrored view), always as
// one history step.
void WorkAreaFull();
// Inverts an existing work area within the image; nothing without one.
void WorkAreaInvert();
// Gives the tool palette these commands (WorkAreaCommands of the tools).
void InstallWorkAreaCommands();
