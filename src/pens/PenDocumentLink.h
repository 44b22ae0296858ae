// The pen window and the document windows reach each other through the
// interfaces their layers declare: the canvas strokes with the pen window's
// pen (TPenWindowHook of the viewer) and the pen window works on the active
// document window (TPenCanvas of the pens). Start-up links them once the pen
// window exists; unlinking goes before the pen window is freed.
#pragma once

class TPenManagerForm;

void LinkPenWindowAndDocuments(TPenManagerForm* penWindow);
void UnlinkPenWindowAndDocuments();
