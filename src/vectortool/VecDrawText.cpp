/*
 * Points the one text editor at the bound window's objects, undo, layer and view, and unbinds it
 * without a window; binding comes before an edit begins, so BeginEdit works on the current window.
 */
#include "vectortool/VecDraw.h"

#include "vector/RichTextLayout.h"
#include "vector/VecData.h"
#include "vector/VectorUndo.h"
#include "viewer/MainImage.h"

void TVecDraw::BindTextEditor()
{
    if (!form_) {
        Text.Bind(nullptr, nullptr, 0, {});
        return;
    }
    const TVecPaintSettings s = ViewSettings(*form_, 0, 0);
    Text.Bind(&form_->VectorObjects(), &UndoOf(*form_), LayerKeyOf(*form_),
        TTextView { s.ZoomIn, s.ZoomOut, s.ScrollX, s.ScrollY });
}

void TVecDraw::EditText(int32_t index, int32_t caret)
{
    BindTextEditor();
    Text.BeginEdit(index, caret);
}

void TVecDraw::SetTextEditing(bool on)
{
    if (!on && Text.TextEditing)
        Text.End();
    // Editing turns on only while the editor has a current text; asking for it with none leaves
    // the flag false.
    Text.TextEditing = on && Text.Current() != nullptr;
}

void TVecDraw::LayoutTextOnPath(TVecData& text)
{
    FitTextBox(text);
    ::LayoutTextOnPath(text);
}

void TVecDraw::UpdateTextCaret()
{
    if (!form_ || !Text.TextEditing)
        return;
    const TVecPaintSettings s = ViewSettings(*form_, 0, 0);
    Text.SetView(TTextView { s.ZoomIn, s.ZoomOut, s.ScrollX, s.ScrollY });
    Text.LocateTextCaret(Text.CaretIndex);
}
