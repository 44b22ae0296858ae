// What the vector undo needs of the engine that owns the document's text
// editing state. The engine implements it; the defaults do nothing, so the
// undo also works on a bare object list.
#pragma once

#include <cstdint>

class TVecData;

class TVectorUndoHost {
public:
    virtual ~TVectorUndoHost() = default;
    virtual int32_t CurrentLayerKey() { return 0; }
    // The caret index of the text being edited.
    virtual int32_t CaretIndex() { return 0; }
    // Makes the text at index the one being edited, its caret at caret.
    virtual void EditText(int32_t index, int32_t caret) {}
    virtual void SetTextEditing(bool on) {}
    // Lays a text out again along its path.
    virtual void LayoutTextOnPath(TVecData& text) {}
    // A text-modify step has to be recorded again for the next text edit.
    virtual void ClearTextUndoRecorded() {}
};
