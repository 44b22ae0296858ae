// The frame's ways to the order-sheet editor: its View item and its close
// question.
#pragma once

class TMainForm;

// Makes the one editor of the run over the frame, or shows it again.
void LumWorkCommand(TMainForm& frame);
// At shutdown: a modified sheet is offered for saving (Yes, No). False when
// Yes did not save it, so the frame stays open with the sheet.
bool LumWorkFrameCloseQuery(TMainForm& frame);
