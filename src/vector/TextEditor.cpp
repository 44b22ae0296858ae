/*
 * Edits one rich or path text at a time: caret, selection, typing, deletion, pasting and font
 * changes. Bind supplies the list, undo store and view; BeginNew or BeginEdit chooses the text
 * that Current then returns, and End closes the edit. A new text waits in PendingText until
 * editable moves it into the list. A change records its undo step first, alters glyphs, refreshes
 * line heights, then lays out the text and places the caret again. Changes that can enlarge the
 * text run inside keepWithinReach, which rolls them back if they carry it out of reach.
 */
#include "vector/TextEditor.h"

#include "vector/LogFont.h"
#include "vector/RichTextLayout.h"
#include "vector/VecReach.h"
#include "vector/VectorFontName.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Sets only the font fields. Colour, spacing, angle and the measured sizes stay as they were, so a
// caller has to run RemeasureGlyph afterwards, as MakeGlyph does.
void ApplyPanelFont(GlyphRecord& glyph, const TTextPanelFont& font)
{
    SetFaceName(glyph.GlyphFont, font.Face);
    glyph.GlyphFont.lfHeight = font.Size;
    glyph.GlyphFont.lfWeight = font.Bold ? 700 : 400;
    glyph.GlyphFont.lfItalic = font.Italic ? 1 : 0;
    glyph.GlyphFont.lfUnderline = font.Underline ? 1 : 0;
    glyph.GlyphFont.lfStrikeOut = font.StrikeOut ? 1 : 0;
    glyph.GlyphFont.lfCharSet = font.CharSet;
    glyph.GlyphFont.lfPitchAndFamily = font.PitchAndFamily;
}

// Takes one character of one or two UTF-16 units; an empty string gives a space. The glyph belongs
// to the caller and is not yet in any line.
std::unique_ptr<GlyphRecord> MakeGlyph(const QString& character, const TTextPanelFont& font, double textAngle)
{
    auto glyph = std::make_unique<GlyphRecord>();
    ApplyPanelFont(*glyph, font);
    // Escapement is in tenths of a degree: an angle of 45 is stored as 450. The painter turns a
    // straight glyph only when this is not 0.
    glyph->GlyphFont.lfEscapement = int32_t(textAngle * 10);
    glyph->GlyphFont.lfOrientation = glyph->GlyphFont.lfEscapement;
    glyph->GlyphFlag = character.size() == 2 ? 2 : 1;
    glyph->Character[0] = character.isEmpty() ? u' ' : char16_t(character[0].unicode());
    glyph->Character[1] = character.size() == 2 ? char16_t(character[1].unicode()) : u'\0';
    glyph->GlyphColor = font.Color;
    // The panel's gaps are percentages: 120 becomes a factor of 1.2.
    glyph->SpacingFactor = float(font.CharGap * 0.01);
    glyph->LineSpacingFactor = float(font.LineGap * 0.01);
    // Has to come last, since the sizes depend on the font and the characters set above.
    RemeasureGlyph(*glyph);
    return glyph;
}

// Builds an empty text with a single empty line, so the caret has a line to stand on and a height
// before anything is typed. The caller owns it; BeginNew takes it over as the pending text.
std::unique_ptr<TVecData> NewRichText(int32_t layerKey, const QPoint& origin, const TTextPanelFont& font, bool antialias)
{
    auto text = std::make_unique<TVecData>(layerKey);
    text->Kind = VecPathText;
    text->ResizePoints(5);
    text->Words = std::make_unique<TWordList>();
    auto line = std::make_unique<TLineTextBox>();
    line->LineHeight = font.Size;
    text->Words->AddLine(std::move(line));
    text->TextOrigin = origin;
    text->TextCentre = origin;
    text->LineColor = font.Color;
    text->AntiAlias = antialias ? 1 : 0;
    // A box without width standing on the origin: origin (100, 50) and size 20 give y from 30 to
    // 50. It must be set before FitTextBox, which keeps the left edge it finds.
    text->Bounds = { origin.x(), origin.y() - font.Size, origin.x(), origin.y() };
    FitTextBox(*text);
    LayoutTextOnPath(*text);
    return text;
}

// ---- binding and the edit -------------------------------------------------------

void TTextEditor::Bind(TVecList* list, VQVectorUndo* undo, int32_t layerKey, const TTextView& view)
{
    // List and undo store are borrowed, not owned: they must stay alive until the next Bind or
    // Forget.
    list_ = list;
    undo_ = undo;
    layerKey_ = layerKey;
    view_ = view;
}

// Looks the text up afresh on each call, so an index that no longer leads to an editable text
// gives null rather than a stale pointer. Callers must test the result.
TVecData* TTextEditor::Current() const
{
    if (!list_ || CurrentTextIndex < 0)
        return nullptr;
    // BeginNew sets the index to the list's size, so an index at or past the end stands for the
    // pending text; the result is null if there is none.
    if (CurrentTextIndex >= int32_t(list_->size()))
        return PendingText.get();
    TVecData* text = (*list_)[size_t(CurrentTextIndex)].get();
    return text && text->Kind == VecPathText && text->Words ? text : nullptr;
}

// The text must come with its Words, since Current hands out a pending text without the test it
// makes for listed ones. End has to run first because it throws away whatever PendingText holds.
void TTextEditor::BeginNew(std::unique_ptr<TVecData> text)
{
    End();
    PendingText = std::move(text);
    CurrentTextIndex = list_ ? int32_t(list_->size()) : 0;
    TextEditing = true;
    TextUndoRecorded = false;
    LocateTextCaret(0);
    showCaretGlyph();
}

// Calling this again for the text already in edit only moves the caret: without End the undo flag
// survives, and further typing still belongs to the same step.
void TTextEditor::BeginEdit(int32_t index, int32_t caret)
{
    if (CurrentTextIndex != index || !TextEditing) {
        End();
        CurrentTextIndex = index;
        TextUndoRecorded = false;
    }
    TextEditing = true;
    if (TVecData* text = Current())
        ClearTextSelection(*text);
    LocateTextCaret(caret);
    showCaretGlyph();
}

void TTextEditor::BeginPathTextEdit(int32_t index)
{
    BeginEdit(index, 0);
    TVecData* text = Current();
    if (!text || text->Words->LineCount() == 0)
        return;
    // SelectRange leaves the caret at the end of the range, hence the second LocateTextCaret. That
    // call changes caret fields only, so the selection stays.
    SelectRange(0, int(text->Words->Lines[0]->Glyphs.size()));
    SelStartLine = SelEndLine = 0;
    LocateTextCaret(0);
    RepaintTextArea();
}

// Returns true when a text went away with the edit: a listed one left without glyphs, or a pending
// one that was never committed. Safe to call with no edit open, as BeginNew does; the state is
// then merely reset.
bool TTextEditor::End()
{
    bool dropped = false;
    if (TVecData* text = Current()) {
        ClearTextSelection(*text);
        if (text->Words->CharCount() == 0 && text != PendingText.get()) {
            if (undo_)
                undo_->Record(UndoTextDelete, CurrentTextIndex, list_, 0, true);
            // The path a text runs along leaves with it (the step keeps both):
            // left behind it would point at a text that is gone.
            const TVecData* path = text->Words->OwnedPath ? nullptr : text->Words->Path;
            list_->erase(list_->begin() + CurrentTextIndex);
            // Compares addresses only, and a null path matches nothing. The search runs after the
            // erase because that shifts the positions in the list.
            const auto carrier = std::find_if(list_->begin(), list_->end(),
                [path](const std::unique_ptr<TVecData>& o) { return path && o.get() == path; });
            if (carrier != list_->end())
                list_->erase(carrier);
            dropped = true;
        }
    }
    dropped = dropped || PendingText != nullptr;
    PendingText.reset();
    TextEditing = false;
    CurrentTextIndex = -1;
    HasTextSelection = false;
    TextUndoRecorded = false;
    CaretIndex = CaretLine = 0;
    if (Repaint)
        Repaint();
    return dropped;
}

// Moves the pending text to the end of the list on the first real use. The object itself stays at
// its address, so pointers to it remain good, which keepWithinReach relies on.
TVecData* TTextEditor::commitPending()
{
    if (!list_ || !TextEditing)
        return nullptr;
    if (PendingText && CurrentTextIndex >= int32_t(list_->size())) {
        list_->push_back(std::move(PendingText));
        CurrentTextIndex = int32_t(list_->size() - 1);
        if (undo_)
            undo_->Record(UndoTextCreate, CurrentTextIndex, list_, 0, true);
        // The creation is the edit's step: typing adds to it.
        TextUndoRecorded = true;
    }
    return Current();
}

// Not a mere query: it commits a pending text before testing the layer. Call it only when the text
// is really about to be worked on.
TVecData* TTextEditor::editable()
{
    TVecData* text = commitPending();
    return text && text->IsOnLayer(layerKey_) ? text : nullptr;
}

// Records at most one step until the flag is cleared, so a run of typing is undone as a whole. It
// must be called before the change, while the list still holds the old state. A pending text has
// no place in the list yet and is passed over.
void TTextEditor::RecordTextModifyUndo()
{
    if (TextUndoRecorded || !undo_ || !list_ || CurrentTextIndex < 0 || CurrentTextIndex >= int32_t(list_->size()))
        return;
    undo_->Record(UndoTextModify, CurrentTextIndex, list_, 0, true);
    TextUndoRecorded = true;
}

void TTextEditor::RepaintTextArea()
{
    if (Repaint)
        Repaint();
}

// ---- the reader's reach -------------------------------------------------------------

namespace {

// What a refused change gives back of the text: its lines and box.
struct TTextShape {
    std::vector<std::unique_ptr<TLineTextBox>> Lines;
    TileRect Bounds;
    std::vector<QPointF> Points;
    int32_t Count = 0;

    explicit TTextShape(const TVecData& text) : Bounds(text.Bounds), Points(text.Points), Count(text.Count)
    {
        // The glyphs are copied one by one because changes alter the records in place; sharing
        // them would lose the old state.
        for (const auto& line : text.Words->Lines) {
            auto copy = std::make_unique<TLineTextBox>();
            copy->LineHeight = line->LineHeight;
            for (const auto& glyph : line->Glyphs)
                copy->Glyphs.push_back(CopyGlyph(*glyph));
            Lines.push_back(std::move(copy));
        }
    }
    void Restore(TVecData& text)
    {
        // Moves the saved lines out, so one shape can be restored only once.
        text.Words->Lines = std::move(Lines);
        text.Bounds = Bounds;
        text.Points = Points;
        text.Count = Count;
    }
};

// The caret and the selection of the edit.
struct TEditState {
    int32_t CurrentTextIndex, CaretIndex, CaretLine;
    double CaretX, CaretY;
    int32_t CaretHeight, CaretAngle, LastLineIndex;
    bool TextUndoRecorded, HasTextSelection;
    int32_t SelStart, SelEnd, SelStartLine, SelEndLine;
    double SelCaretX, SelCaretY;

    explicit TEditState(const TTextEditor& e)
        : CurrentTextIndex(e.CurrentTextIndex), CaretIndex(e.CaretIndex), CaretLine(e.CaretLine), CaretX(e.CaretX),
          CaretY(e.CaretY), CaretHeight(e.CaretHeight), CaretAngle(e.CaretAngle), LastLineIndex(e.LastLineIndex),
          TextUndoRecorded(e.TextUndoRecorded), HasTextSelection(e.HasTextSelection), SelStart(e.SelStart),
          SelEnd(e.SelEnd), SelStartLine(e.SelStartLine), SelEndLine(e.SelEndLine), SelCaretX(e.SelCaretX),
          SelCaretY(e.SelCaretY)
    {
    }
    void Restore(TTextEditor& e) const
    {
        e.CurrentTextIndex = CurrentTextIndex, e.CaretIndex = CaretIndex, e.CaretLine = CaretLine;
        e.CaretX = CaretX, e.CaretY = CaretY, e.CaretHeight = CaretHeight, e.CaretAngle = CaretAngle;
        e.LastLineIndex = LastLineIndex, e.TextUndoRecorded = TextUndoRecorded;
        e.HasTextSelection = HasTextSelection, e.SelStart = SelStart, e.SelEnd = SelEnd;
        e.SelStartLine = SelStartLine, e.SelEndLine = SelEndLine, e.SelCaretX = SelCaretX, e.SelCaretY = SelCaretY;
    }
};

} // namespace

// Runs the change and takes it back if it carries a text from within reach to beyond it.
// RefusedBeyondReach tells the caller which happened; it is cleared at the start of every call.
// Without a current text the change simply runs unchecked.
void TTextEditor::keepWithinReach(const std::function<void()>& change)
{
    RefusedBeyondReach = false;
    TVecData* text = Current();
    if (!text) {
        change();
        return;
    }
    // A text that lies beyond reach already takes any change.
    const bool within = ObjectInVecReach(*text);
    TTextShape shape(*text);
    const TEditState caret(*this);
    const bool pending = PendingText != nullptr;
    // The serial shows afterwards whether the change recorded anything. Without the comparison, a
    // refused change that had joined an open step would drop that earlier step too.
    const uint64_t step = undo_ ? undo_->UndoSerial() : 0;
    change();
    if (!within || ObjectInVecReach(*text))
        return;
    // The step the change began goes, and a new text not yet in the list
    // becomes pending again.
    if (undo_ && undo_->UndoSerial() != step)
        undo_->DropLastBundle();
    if (pending && !PendingText && list_) {
        // Found by address, since the change may have altered the index. The text is moved back to
        // PendingText before its emptied slot is erased, so the object survives.
        const auto at = std::find_if(list_->begin(), list_->end(),
            [text](const std::unique_ptr<TVecData>& o) { return o.get() == text; });
        if (at != list_->end()) {
            PendingText = std::move(*at);
            list_->erase(at);
        }
    }
    shape.Restore(*text);
    // Brings back the old CurrentTextIndex as well, which for a pending text is again the list's
    // size, so Current finds it in PendingText.
    caret.Restore(*this);
    RefusedBeyondReach = true;
    RepaintTextArea();
}

// ---- geometry --------------------------------------------------------------------

double TTextEditor::ratio() const
{
    return double(view_.ZoomIn) / double(std::max(1, view_.ZoomOut));
}

double TTextEditor::lineStartX(const TVecData& text) const
{
    // The origin in view pixels: x 100 with a scroll of 20 at ZoomIn 2 and ZoomOut 1 gives 160.
    // Every line starts here, as a break returns the pen to the origin's x.
    return view_.ZoomIn * (text.TextOrigin.x() - view_.ScrollX) / std::max(1, view_.ZoomOut);
}

double TTextEditor::firstBaseline(const TVecData& text) const
{
    return view_.ZoomIn * (text.TextOrigin.y() - view_.ScrollY) / std::max(1, view_.ZoomOut);
}

double TTextEditor::viewAdvance(const GlyphRecord& glyph) const
{
    return ratio() * glyph.Advance * double(glyph.SpacingFactor);
}

int TTextEditor::lineOf(const TVecData& text, int index) const
{
    int before = 0;
    const auto& lines = text.Words->Lines;
    for (size_t l = 0; l < lines.size(); ++l) {
        const int count = int(lines[l]->Glyphs.size());
        if (index < before + count)
            return int(l);
        before += count;
    }
    return std::max(0, int(lines.size()) - 1);
}

// Replays the layout from the first glyph to find the caret's line and view position; the caret
// stands before glyph `index`, and the glyph count itself is valid. It must follow any change of
// text, font or spacing, since CaretX and CaretY are stored and go stale.
void TTextEditor::LocateTextCaret(int index)
{
    TVecData* text = Current();
    if (!text)
        return;
    const TWordList& words = *text->Words;
    double x = lineStartX(*text), y = firstBaseline(*text);
    int line = 0;
    for (int i = 0; i < index; ++i) {
        // An index past the last glyph sends the caret back to the text's start.
        const GlyphRecord* glyph = words.GetChar(i);
        if (!glyph) {
            x = lineStartX(*text);
            y = firstBaseline(*text);
            line = 0;
            index = 0;
            break;
        }
        if (IsLineBreak(*glyph)) {
            ++line;
            x = lineStartX(*text);
            const TLineTextBox* next = words.GetLine(line);
            // Follows the painter's rule: the next line's height with the break's factor. Height
            // 20, factor 1.5 and ratio 2 move the caret down by 48.
            y += (next ? next->LineHeight : 0) * 0.8 * double(glyph->LineSpacingFactor) * ratio();
        } else
            x += viewAdvance(*glyph);
    }
    const TLineTextBox* caretLine = words.GetLine(line);
    CaretHeight = caretLine ? caretLine->LineHeight : 0;
    CaretX = x;
    CaretY = y;
    CaretIndex = index;
    CaretLine = line;
    const GlyphRecord* first = words.GetChar(0);
    // Turns tenths of a degree back into degrees. An empty text has no glyph to ask, so its own
    // angle serves.
    CaretAngle = first ? first->GlyphFont.lfEscapement / 10 : int32_t(text->TextAngle);
    LastLineIndex = words.LineCount() - 1;
}

// Maps an image point to the index the caret should take, from 0 to the glyph count. Path texts go
// by the nearest glyph centre, straight ones by line and then column.
int TTextEditor::CaretIndexAt(const QPointF& image) const
{
    const TVecData* text = Current();
    if (!text)
        return 0;
    const TWordList& words = *text->Words;
    int best = 0;
    if (words.Path) {
        double nearest = 1e300;
        for (int i = 0; i < words.CharCount(); ++i) {
            const GlyphRecord& g = *words.GetChar(i);
            if (!g.OnPath)
                continue;
            const double d = std::hypot(g.PathX - image.x(), g.PathY - image.y());
            if (d < nearest) {
                nearest = d;
                // The half of the glyph the point lies in decides the side.
                const double along = (image.x() - g.PathX) * g.TangentX + (image.y() - g.PathY) * g.TangentY;
                best = along > 0 ? i + 1 : i;
            }
        }
        return best;
    }
    // Into the unturned frame of the text.
    QPointF p = image;
    if (text->TextAngle != 0) {
        // Turns the point back by the text's angle, with dy counted upwards. At 90 degrees a point
        // 10 above the centre lands 10 to its right, where the unturned text has it.
        const double a = -text->TextAngle * M_PI / 180.0;
        const double cx = text->TextCentre.x(), cy = text->TextCentre.y();
        const double dx = p.x() - cx, dy = cy - p.y();
        p = QPointF(cx + dx * std::cos(a) - dy * std::sin(a), cy - (dx * std::sin(a) + dy * std::cos(a)));
    }
    double baseline = text->TextOrigin.y();
    int start = 0;
    for (int l = 0; l < words.LineCount(); ++l) {
        const auto& glyphs = words.Lines[size_t(l)]->Glyphs;
        const bool last = l + 1 == words.LineCount();
        // The factor sits on the line's last glyph, its break; an empty line has none and counts
        // as 1.
        const double gap = glyphs.empty() ? 1.0 : double(glyphs.back()->LineSpacingFactor);
        const double nextBaseline
            = last ? baseline : baseline + 0.8 * words.Lines[size_t(l + 1)]->LineHeight * gap;
        // A line takes the points down to halfway to the next baseline.
        if (last || p.y() <= (baseline + nextBaseline) / 2 + 0.2 * words.Lines[size_t(l)]->LineHeight * 0) {
            double x = text->TextOrigin.x();
            int column = 0;
            // The break is no column of its own: a point far right of "abc" and its break gives
            // column 3, before the break. Otherwise the caret would land on the next line.
            const int usable = int(glyphs.size()) - (last ? 0 : 1);
            while (column < usable) {
                const double step = glyphs[size_t(column)]->Advance * double(glyphs[size_t(column)]->SpacingFactor);
                // The middle of a glyph divides its two sides: for one starting at 10 with a step
                // of 8, 13 puts the caret before it and 15 behind it.
                if (p.x() < x + step / 2)
                    break;
                x += step;
                ++column;
            }
            return start + column;
        }
        start += int(glyphs.size());
        baseline = nextBaseline;
    }
    return start;
}

// ---- glyphs in and out -----------------------------------------------------------

void TTextEditor::insertGlyph(TVecData& text, std::unique_ptr<GlyphRecord> glyph)
{
    // Inserts at the caret and moves the caret past the glyph. Heights are refreshed only for a
    // line closed by a break; the caller must still update the caret's line and lay out the text,
    // which lets typeText do so once for a whole string.
    TWordList& words = *text.Words;
    if (words.LineCount() == 0)
        words.AddLine(std::make_unique<TLineTextBox>());
    CaretLine = std::clamp(CaretLine, 0, words.LineCount() - 1);
    int before = 0;
    for (int l = 0; l < CaretLine; ++l)
        before += int(words.Lines[size_t(l)]->Glyphs.size());
    auto& glyphs = words.Lines[size_t(CaretLine)]->Glyphs;
    const int column = std::clamp(CaretIndex - before, 0, int(glyphs.size()));
    // Both values are read now because the insertion below takes the glyph away from this pointer.
    const bool lineBreak = IsLineBreak(*glyph);
    const int height = glyph->CellHeight;
    glyphs.insert(glyphs.begin() + column, std::move(glyph));
    ++CaretIndex;
    if (lineBreak) {
        auto rest = std::make_unique<TLineTextBox>();
        // The new line may be empty, so it takes its height from the break until glyphs set it.
        rest->LineHeight = height;
        // A break splits the line: put at column 2 of "abcd", it leaves a, b and the break here
        // and carries c and d to the next line. The erase then removes the emptied pointers.
        for (auto it = glyphs.begin() + column + 1; it != glyphs.end(); ++it)
            rest->Glyphs.push_back(std::move(*it));
        glyphs.erase(glyphs.begin() + column + 1, glyphs.end());
        ++CaretLine;
        words.InsertLine(CaretLine, std::move(rest));
        // The tallest glyph may have moved to the new line, so the old line's height is worked out
        // again.
        UpdateLineHeight(*words.Lines[size_t(CaretLine - 1)]);
    }
    text.Count = words.CharCount();
}

// Removes one glyph, and joins the following line to this one when the glyph was the break between
// them. The caret, heights after a plain removal and the layout are left to the caller. An index
// without a glyph does nothing.
void TTextEditor::removeGlyph(TVecData& text, int index)
{
    TWordList& words = *text.Words;
    const GlyphRecord* glyph = words.GetChar(index);
    if (!glyph)
        return;
    // Found before the removal, which shifts the indices and ends the life of the record that
    // glyph points to.
    const int line = lineOf(text, index);
    if (IsLineBreak(*glyph) && line + 1 < words.LineCount()) {
        TLineTextBox& joined = *words.Lines[size_t(line)];
        TLineTextBox& next = *words.Lines[size_t(line + 1)];
        joined.LineHeight = std::max(joined.LineHeight, next.LineHeight);
        words.DeleteChar(index);
        for (auto& moved : next.Glyphs)
            joined.Glyphs.push_back(std::move(moved));
        words.DeleteLine(line + 1);
    } else
        words.DeleteChar(index);
    text.Count = words.CharCount();
}

void TTextEditor::relayout(TVecData& text)
{
    // The box comes first because the layout of a text without a path takes its box points from
    // Bounds.
    FitTextBox(text);
    LayoutTextOnPath(text);
}

void TTextEditor::showCaretGlyph()
{
    const TVecData* text = Current();
    if (!ShowCaretGlyph || !text)
        return;
    // Reports the glyph before the caret, whose font typing would continue, or the first glyph at
    // the very start. An empty text reports null, so the callback must accept it.
    const GlyphRecord* glyph = text->Words->GetChar(std::max(0, CaretIndex - 1));
    ShowCaretGlyph(glyph);
}

void TTextEditor::TypeText(const QString& typed)
{
    keepWithinReach([&] { typeText(typed); });
}

// Puts each character in as a glyph with the panel's font at the caret, replacing a selection.
// Empty input returns before editable is called, so it does not commit a pending text.
void TTextEditor::typeText(const QString& typed)
{
    TVecData* text = typed.isEmpty() ? nullptr : editable();
    if (!text)
        return;
    if (HasTextSelection) {
        // Typing over a selection is one step with taking the selection out.
        const int32_t before = text->Words->CharCount();
        deleteKey(*text);
        // deleteKey clears the flag after recording its own step. Setting it here makes the call
        // below record nothing more, so one undo brings back the replaced glyphs and takes out the
        // typed ones.
        TextUndoRecorded = TextUndoRecorded || text->Words->CharCount() != before;
    }
    RecordTextModifyUndo();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QString one(typed[i]);
        // A high and a low surrogate that follow each other make one glyph of two units; the index
        // skips the second so that it is not typed again.
        if (typed[i].isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate())
            one += typed[++i];
        // Breaks are stored as unit 13, so a newline is turned into it. Other control characters
        // below 32, such as a tab, are left out.
        if (one == QLatin1String("\n"))
            one = QString(QChar(13));
        else if (one.size() == 1 && one[0].unicode() < 32 && one[0].unicode() != 13)
            continue;
        insertGlyph(*text, MakeGlyph(one, Panel, text->TextAngle));
    }
    // Lines closed by a break were refreshed in insertGlyph; only the one the caret ended on
    // remains.
    UpdateLineHeight(*text->Words->Lines[size_t(CaretLine)]);
    relayout(*text);
    LocateTextCaret(CaretIndex);
    RepaintTextArea();
}

// ---- keys --------------------------------------------------------------------------

void TTextEditor::TextKeyDown(int key)
{
    // Even a key that only moves the caret commits a pending text, since editable is called for
    // all of them. A text on another layer ignores the keys.
    if (!TextEditing)
        return;
    TVecData* text = editable();
    if (!text)
        return;
    TWordList& words = *text->Words;
    const int count = words.CharCount();
    // The new line may have another height, and the panel should follow the glyph now before the
    // caret.
    const auto afterMove = [&] {
        const TLineTextBox* line = words.GetLine(CaretLine);
        CaretHeight = line ? line->LineHeight : 0;
        showCaretGlyph();
    };
    switch (key) {
    case TkPageUp:
    case TkPageDown:
        RepaintTextArea();
        return;
    case TkHome: {
        RepaintTextArea();
        ClearTextSelection(*text);
        // Compared as whole pixels, so tiny differences from adding up advances do not count as
        // being away from the start.
        if (int(CaretX) == int(lineStartX(*text)))
            return;
        int index = 0;
        for (int l = 0; l < CaretLine; ++l)
            index += int(words.Lines[size_t(l)]->Glyphs.size());
        CaretIndex = index;
        CaretX = lineStartX(*text);
        showCaretGlyph();
        return;
    }
    case TkEnd:
        RepaintTextArea();
        ClearTextSelection(*text);
        // Stops in front of the line's break, since passing it would mean the next line.
        while (CaretIndex < count && !IsLineBreak(*words.GetChar(CaretIndex))) {
            CaretX += viewAdvance(*words.GetChar(CaretIndex));
            ++CaretIndex;
        }
        showCaretGlyph();
        return;
    case TkLeft:
        RepaintTextArea();
        ClearTextSelection(*text);
        if (CaretIndex > 0) {
            // MoveTextCaret reads the glyph at CaretIndex, which must be the one stepped over. So
            // the index goes down before the move here, and up after it for the right key.
            --CaretIndex;
            MoveTextCaret(-1, 0, *text);
            afterMove();
        }
        return;
    case TkRight:
        RepaintTextArea();
        ClearTextSelection(*text);
        if (CaretIndex < count) {
            MoveTextCaret(1, 0, *text);
            CaretIndex = std::min(CaretIndex + 1, count);
            afterMove();
        } else
            CaretIndex = count;
        return;
    case TkUp:
        RepaintTextArea();
        ClearTextSelection(*text);
        if (CaretLine > 0) {
            CaretIndex = std::min(CaretIndex, count);
            MoveTextCaret(0, -1, *text);
            afterMove();
        } else
            CaretY = firstBaseline(*text);
        return;
    case TkDown:
        RepaintTextArea();
        ClearTextSelection(*text);
        // MoveTextCaret compares with LastLineIndex to offer the place behind the last glyph, so
        // it must be current before the move.
        LastLineIndex = words.LineCount() - 1;
        if (CaretLine != LastLineIndex) {
            CaretIndex = std::min(CaretIndex, count);
            MoveTextCaret(0, 1, *text);
            afterMove();
        }
        return;
    case TkDelete:
        // Removal is checked too: taking out a break joins two lines into a longer one.
        keepWithinReach([&] { deleteKey(*text); });
        return;
    default:
        return;
    }
}

// Takes out the selection or, without one, the glyph after the caret. Also called by typeText,
// which merges the step recorded here with its own.
void TTextEditor::deleteKey(TVecData& text)
{
    RepaintTextArea();
    TWordList& words = *text.Words;
    // Every Delete that removes glyphs is its own undo step.
    const auto record = [this] {
        // Cleared before, so that a step is recorded even in the middle of a typing run, and
        // after, so that the next change begins a new one.
        TextUndoRecorded = false;
        RecordTextModifyUndo();
        TextUndoRecorded = false;
    };
    if (HasTextSelection) {
        const int lo = std::min(SelStart, SelEnd), hi = std::max(SelStart, SelEnd);
        // A forward selection has its caret at the end; it returns to the position stored for the
        // start. In a backward one the caret already stands at the lower end.
        if (SelStart < SelEnd) {
            CaretX = SelCaretX;
            CaretY = SelCaretY;
        }
        CaretIndex = lo;
        if (SelStartLine > SelEndLine)
            std::swap(SelStartLine, SelEndLine);
        CaretLine = SelStartLine;
        // A range reaching past the glyphs is not removed, and no step is recorded for it.
        if (hi > words.CharCount())
            return;
        record();
        // The glyphs behind close up after each removal, so the same index is used each time: for
        // 2 to 5, index 2 goes three times.
        for (int i = lo; i < hi; ++i)
            removeGlyph(text, lo);
        HasTextSelection = false;
    } else {
        if (CaretIndex >= words.CharCount())
            return;
        record();
        removeGlyph(text, CaretIndex);
    }
    if (TLineTextBox* line = words.GetLine(CaretLine))
        UpdateLineHeight(*line);
    relayout(text);
    LocateTextCaret(CaretIndex);
    showCaretGlyph();
    RepaintTextArea();
}

// Moves the stored caret position without replaying the text. Sideways steps leave CaretIndex to
// the caller; a step up or down sets it here. On a path nothing moves, since CaretSegment works
// out that caret from the index.
void TTextEditor::MoveTextCaret(int dx, int dy, TVecData& text)
{
    TWordList& words = *text.Words;
    if (words.Path)
        return;
    const double start = lineStartX(text);
    const int first = int(firstBaseline(text));
    if (dx == -1 && dy == 0) {
        const GlyphRecord* glyph = words.GetChar(CaretIndex);
        if (!glyph)
            return;
        // Stepping back over a break leads to the end of the line above: its glyph advances are
        // summed, leaving out the break itself.
        if (IsLineBreak(*glyph)) {
            --CaretLine;
            CaretY = LineBaselineY(text, CaretLine, view_.ZoomOut, view_.ZoomIn, first);
            const auto& glyphs = words.Lines[size_t(CaretLine)]->Glyphs;
            CaretX = start;
            for (size_t k = 0; k + 1 < glyphs.size(); ++k)
                CaretX += viewAdvance(*glyphs[k]);
        } else
            CaretX -= viewAdvance(*glyph);
        return;
    }
    if (dx == 1 && dy == 0) {
        const GlyphRecord* glyph = words.GetChar(CaretIndex);
        if (!glyph)
            return;
        if (IsLineBreak(*glyph)) {
            ++CaretLine;
            CaretX = start;
            CaretY = LineBaselineY(text, CaretLine, view_.ZoomOut, view_.ZoomIn, first);
        } else
            CaretX += viewAdvance(*glyph);
        return;
    }
    if (dx != 0 || (dy != 1 && dy != -1))
        return;
    const int target = CaretLine + dy;
    if (target < 0 || target >= words.LineCount())
        return;
    CaretLine = target;
    CaretY = LineBaselineY(text, CaretLine, view_.ZoomOut, view_.ZoomIn, first);
    const auto& glyphs = words.Lines[size_t(CaretLine)]->Glyphs;
    int above = 0;
    for (int l = 0; l < CaretLine; ++l)
        above += int(words.Lines[size_t(l)]->Glyphs.size());
    // A line with a break has its last place in front of the break, so its glyphs offer places
    // enough. The last line has none and needs one more, behind its last glyph. Moving up never
    // reaches the last line.
    const bool ontoLast = dy == 1 && CaretLine == LastLineIndex;
    const int candidates = int(glyphs.size()) + (ontoLast ? 1 : 0);
    double b = start;
    double winnerX = start;
    int winner = 0;
    // Also a limit: a place 9999 or more pixels away never wins, and the line's start stays
    // chosen.
    int nearest = 9999;
    for (int k = 0; k < candidates; ++k) {
        const int distance = std::abs(int(b) - int(CaretX));
        // Keeps the place nearest to the old x, the earlier one on a tie. With places at 0, 10 and
        // 20 and the caret at 14, the distances 14, 4 and 6 choose the second.
        if (distance < nearest) {
            nearest = distance;
            winner = k;
            winnerX = b;
        }
        if (k < int(glyphs.size()))
            b += viewAdvance(*glyphs[size_t(k)]);
    }
    CaretX = winnerX;
    CaretIndex = winner + above;
    if (dy == 1)
        CaretIndex = std::min(CaretIndex, words.CharCount());
}

// ---- selection ---------------------------------------------------------------------

void TTextEditor::markSelection(TVecData& text)
{
    const int lo = std::min(SelStart, SelEnd), hi = std::max(SelStart, SelEnd);
    const int count = text.Words->CharCount();
    // Rewrites the flag of every glyph, so marks of an earlier selection vanish without being
    // cleared first. The upper end is excluded: 2 to 5 marks 2, 3 and 4.
    for (int i = 0; i < count; ++i)
        text.Words->GetChar(i)->GlyphSelected = HasTextSelection && i >= lo && i < hi ? 1 : 0;
}

void TTextEditor::ClearTextSelection(TVecData& text)
{
    if (HasTextSelection) {
        if (std::max(SelStart, SelEnd) > text.Words->CharCount())
            return;
        // Has to be false before the call, as markSelection then writes 0 everywhere.
        HasTextSelection = false;
        markSelection(text);
    }
    HasTextSelection = false;
    relayout(text);
    RepaintTextArea();
}

// Selects between two indices in either order, clamped to the text, and leaves the caret at `to`.
// The order is kept in SelStart and SelEnd because ExtendSelection grows from the start; users of
// the range take the smaller and larger.
void TTextEditor::SelectRange(int from, int to)
{
    TVecData* text = Current();
    if (!text)
        return;
    const int count = text->Words->CharCount();
    from = std::clamp(from, 0, count);
    to = std::clamp(to, 0, count);
    // The caret is placed at the start only to learn its line and view position, which deleteKey
    // uses later.
    LocateTextCaret(from);
    SelStart = from;
    SelStartLine = CaretLine;
    SelCaretX = CaretX;
    SelCaretY = CaretY;
    LocateTextCaret(to);
    SelEnd = to;
    SelEndLine = CaretLine;
    HasTextSelection = from != to;
    markSelection(*text);
    showCaretGlyph();
    RepaintTextArea();
}

// Keeps the anchor and moves the other end: the anchor is the selection's start, or the caret if
// nothing is selected. Steps past either end are clamped by SelectRange.
void TTextEditor::ExtendSelection(int key)
{
    TVecData* text = Current();
    if (!text || !TextEditing)
        return;
    const int anchor = HasTextSelection ? SelStart : CaretIndex;
    int to = CaretIndex;
    if (key == TkLeft)
        to = CaretIndex - 1;
    else if (key == TkRight)
        to = CaretIndex + 1;
    else if (key == TkHome || key == TkEnd || key == TkUp || key == TkDown) {
        const bool had = HasTextSelection;
        const int start = SelStart;
        // The key handlers drop a selection before moving. With the flag off they only move the
        // caret; the start is then put back and the range is marked anew.
        HasTextSelection = false;
        TextKeyDown(key);
        to = CaretIndex;
        if (had)
            HasTextSelection = true, SelStart = start;
    }
    SelectRange(anchor, to);
}

// ---- text clipboard ----------------------------------------------------------------

void TTextEditor::CopyTextSelection()
{
    const TVecData* text = Current();
    if (!text || !HasTextSelection)
        return;
    // The old content is replaced only when something is selected. Clipboard glyphs are copies of
    // their own, so later edits of the text do not reach them.
    TextClipboard.clear();
    const int lo = std::min(SelStart, SelEnd), hi = std::max(SelStart, SelEnd);
    for (int i = lo; i < hi; ++i) {
        const GlyphRecord* glyph = text->Words->GetChar(i);
        if (!glyph)
            break;
        // Copied field by field: the selection mark and the place on a path belong to the source
        // text and are left at their defaults.
        auto copy = std::make_unique<GlyphRecord>();
        copy->Character = glyph->Character;
        copy->GlyphFlag = glyph->GlyphFlag;
        copy->GlyphColor = glyph->GlyphColor;
        copy->CellWidth = glyph->CellWidth;
        copy->CellHeight = glyph->CellHeight;
        copy->Advance = glyph->Advance;
        copy->SpacingFactor = glyph->SpacingFactor;
        copy->LineSpacingFactor = glyph->LineSpacingFactor;
        copy->UseDefaultFace = glyph->UseDefaultFace;
        const LOGFONTW& f = glyph->GlyphFont;
        LOGFONTW& c = copy->GlyphFont;
        c.lfHeight = f.lfHeight;
        c.lfWidth = f.lfWidth;
        c.lfEscapement = f.lfEscapement;
        c.lfOrientation = f.lfOrientation;
        c.lfWeight = f.lfWeight;
        c.lfItalic = f.lfItalic;
        c.lfUnderline = f.lfUnderline;
        c.lfStrikeOut = f.lfStrikeOut;
        c.lfCharSet = f.lfCharSet;
        c.lfPitchAndFamily = f.lfPitchAndFamily;
        std::copy(std::begin(f.lfFaceName), std::end(f.lfFaceName), std::begin(c.lfFaceName));
        TextClipboard.push_back(std::move(copy));
    }
}

// The target must be the text in edit: glyphs go in at this editor's caret, and both the reach
// check and the undo step go by the current text.
void TTextEditor::PasteTextClipboard(TVecData& target)
{
    keepWithinReach([&] { pasteTextClipboard(target); });
}

void TTextEditor::pasteTextClipboard(TVecData& target)
{
    if (TextClipboard.empty())
        return;
    RecordTextModifyUndo();
    for (const auto& record : TextClipboard) {
        // A fresh copy each time, so the clipboard can be pasted again. The copy takes the
        // target's angle, or it would keep the turn of the text it came from.
        auto glyph = std::make_unique<GlyphRecord>(*record);
        glyph->GlyphSelected = 0;
        glyph->GlyphFont.lfEscapement = int32_t(target.TextAngle * 10);
        insertGlyph(target, std::move(glyph));
    }
    if (TLineTextBox* line = target.Words->GetLine(CaretLine))
        UpdateLineHeight(*line);
    relayout(target);
    LocateTextCaret(CaretIndex);
    RepaintTextArea();
}

// ---- font and spacing --------------------------------------------------------------

void TTextEditor::finishChange(bool locateCaret)
{
    // Common end of the font and spacing setters. It runs after the glyph changes because the box
    // and the caret depend on the new advances and line heights.
    if (TVecData* text = Current())
        relayout(*text);
    if (locateCaret)
        LocateTextCaret(CaretIndex);
    RepaintTextArea();
}

// Applies a change to the selected glyphs and refreshes the height of each line it passes. Pass
// remeasure when the change affects the font; spacing and colour leave the measured sizes alone.
void TTextEditor::changeSelected(const std::function<void(GlyphRecord&)>& change, bool remeasure)
{
    TVecData* text = editable();
    if (!text)
        return;
    // Recorded even without a selection, since a caller may go on to ApplyPanelToLineBreak, which
    // alters a glyph but records nothing itself.
    RecordTextModifyUndo();
    TWordList& words = *text->Words;
    if (HasTextSelection) {
        const int lo = std::min(SelStart, SelEnd), hi = std::min(std::max(SelStart, SelEnd), words.CharCount());
        int line = std::min(SelStartLine, SelEndLine);
        bool lastWasBreak = false;
        for (int i = lo; i < hi; ++i) {
            GlyphRecord& glyph = *words.GetChar(i);
            lastWasBreak = false;
            if (!glyph.GlyphSelected)
                continue;
            change(glyph);
            if (remeasure)
                RemeasureGlyph(glyph);
            // A selected break ends its line's share of the range, so that height can be settled
            // now and the count moves on.
            if (IsLineBreak(glyph)) {
                if (TLineTextBox* l = words.GetLine(line))
                    UpdateLineHeight(*l);
                ++line;
                lastWasBreak = true;
            }
        }
        if (hi > lo && !lastWasBreak)
            if (TLineTextBox* l = words.GetLine(line))
                UpdateLineHeight(*l);
    }
}

// Gives the selected glyphs a new face and lifts their substitute mark, so they are measured with
// that face. The line break step reads Panel, not these arguments, so Panel must already hold the
// new choice.
void TTextEditor::SetTextFontName(const QString& face, uint8_t charSet, uint8_t pitch)
{
    keepWithinReach([&] {
        changeSelected(
            [&](GlyphRecord& g) {
                SetFaceName(g.GlyphFont, face);
                g.GlyphFont.lfCharSet = charSet;
                g.GlyphFont.lfPitchAndFamily = pitch;
                g.UseDefaultFace = 0;
            },
            true);
        ApplyPanelToLineBreak(true);
        finishChange(false);
    });
}

// Glyph heights drive line heights and baselines, so the caret is placed again as well.
void TTextEditor::SetTextFontSize(int32_t size)
{
    keepWithinReach([&] {
        changeSelected([&](GlyphRecord& g) { g.GlyphFont.lfHeight = size; }, true);
        ApplyPanelToLineBreak(true);
        finishChange(true);
    });
}

void TTextEditor::SetTextFontStyle(bool bold, bool italic, bool underline, bool strikeOut)
{
    keepWithinReach([&] {
        changeSelected(
            [&](GlyphRecord& g) {
                g.GlyphFont.lfItalic = italic ? 1 : 0;
                g.GlyphFont.lfUnderline = underline ? 1 : 0;
                g.GlyphFont.lfWeight = bold ? 700 : 400;
                g.GlyphFont.lfStrikeOut = strikeOut ? 1 : 0;
            },
            true);
        ApplyPanelToLineBreak(true);
        finishChange(true);
    });
}

// No remeasuring: the factor is multiplied in wherever an advance is used. At 150 percent an
// advance of 8 counts as 12.
void TTextEditor::SetTextCharGap(int32_t percent)
{
    keepWithinReach([&] {
        changeSelected([&](GlyphRecord& g) { g.SpacingFactor = float(percent * 0.01); }, false);
        finishChange(true);
    });
}

// Only the factor on a break moves the next baseline, so the break at the caret is changed too,
// even when nothing is selected.
void TTextEditor::SetTextLineGap(int32_t percent)
{
    keepWithinReach([&] {
        changeSelected([&](GlyphRecord& g) { g.LineSpacingFactor = float(percent * 0.01); }, false);
        ApplyPanelToLineBreak(false);
        finishChange(true);
    });
}

// Returns true only when a listed text changed. A pending text is changed without a step of its
// own, since its creation is recorded later with the new value in it.
bool TTextEditor::SetTextAntialias(bool on)
{
    TVecData* text = TextEditing ? Current() : nullptr;
    if (!text || text->AntiAlias == (on ? 1 : 0))
        return false;
    const bool pending = text == PendingText.get();
    if (!pending)
        RecordTextModifyUndo();
    text->AntiAlias = on ? 1 : 0;
    RepaintTextArea();
    return !pending;
}

// Colour changes neither sizes nor the box, so the reach check and a new layout are not needed.
void TTextEditor::ColorSelectedText(uint32_t colorRef)
{
    if (!HasTextSelection)
        return;
    changeSelected([&](GlyphRecord& g) { g.GlyphColor = colorRef; }, false);
    RepaintTextArea();
}

// Brings the panel's settings to a break the caret stands directly before, selected or not. It
// records no undo step, so callers run changeSelected first.
void TTextEditor::ApplyPanelToLineBreak(bool font)
{
    TVecData* text = Current();
    if (!TextEditing || !text)
        return;
    TWordList& words = *text->Words;
    TLineTextBox* line = words.GetLine(CaretLine);
    if (!line)
        return;
    int above = 0;
    for (int l = 0; l < CaretLine; ++l)
        above += int(words.Lines[size_t(l)]->Glyphs.size());
    const int column = CaretIndex - above;
    // For "abc" and a break the line has 4 glyphs, and only column 3 passes: the caret must be
    // just before the last glyph, and that glyph must be a break.
    if (column < 0 || int(line->Glyphs.size()) != column + 1 || !IsLineBreak(*line->Glyphs.back()))
        return;
    GlyphRecord& glyph = *line->Glyphs.back();
    if (font) {
        glyph.GlyphFont.lfHeight = Panel.Size;
        SetFaceName(glyph.GlyphFont, Panel.Face);
        RemeasureGlyph(glyph);
    } else
        glyph.LineSpacingFactor = float(Panel.LineGap * 0.01);
}

// ---- missing faces -----------------------------------------------------------------

bool TTextEditor::CheckMissingFonts(TVecList& list, bool beforeSave, const TGetVectorFontName& fonts,
    uint8_t& fontsSubstituted, const std::function<bool(int entry)>& ask)
{
    // Goes through all texts for glyphs whose face is not installed or that carry the substitute
    // mark. Returns false only when the user declines outside a save; glyphs handled up to then
    // keep their changes. A substitute face is needed before any glyph is measured with it.
    if (SubstituteFontName().isEmpty())
        SetSubstituteFontName(GetLocalFontFaceName(gdi::GlyphCache::Instance().FamilyOf(QStringLiteral("sans-serif"))));
    fontsSubstituted = 0;
    // One answer serves the whole call, so the user is asked at most once. Without an ask callback
    // it counts as no.
    int answer = -1;  // not asked yet
    for (const auto& object : list) {
        if (object->Kind != VecPathText || !object->Words)
            continue;
        TWordList& words = *object->Words;
        bool substitutedHere = false;
        for (int i = 0; i < words.CharCount(); ++i) {
            GlyphRecord& glyph = *words.GetChar(i);
            const bool installed = fonts.IsVectorFont(FaceName(glyph.GlyphFont)) && !glyph.UseDefaultFace;
            if (installed)
                continue;
            substitutedHere = true;
            if (beforeSave) {
                if (answer < 0)
                    answer = ask && ask(5) ? 1 : 0;
                // Agreeing writes the substitute into the glyph as its own face and lifts the
                // mark. Declining keeps the stored face, marks the glyph and reports it through
                // fontsSubstituted.
                if (answer == 1) {
                    SetFaceName(glyph.GlyphFont, SubstituteFontName());
                    glyph.UseDefaultFace = 0;
                } else {
                    glyph.UseDefaultFace = 1;
                    fontsSubstituted = 1;
                }
                continue;
            }
            if (glyph.UseDefaultFace) {
                glyph.UseDefaultFace = 0;
                RemeasureGlyph(glyph);
                continue;
            }
            if (answer < 0)
                answer = ask && ask(4) ? 1 : 0;
            if (answer == 0)
                return false;
            // The mark goes on before measuring, because RemeasureGlyph takes the substitute face
            // only for a marked glyph.
            glyph.UseDefaultFace = 1;
            fontsSubstituted = 1;
            RemeasureGlyph(glyph);
        }
        // A save leaves texts without a substituted face as they are.
        if (!beforeSave || substitutedHere)
            relayout(*object);
    }
    return true;
}

// Lets go of everything without touching the list, the undo store or the screen, unlike End, so it
// can be used when the list is going away. Bind must be called before the next edit.
void TTextEditor::Forget()
{
    PendingText.reset();
    TextEditing = false;
    CurrentTextIndex = -1;
    HasTextSelection = false;
    TextUndoRecorded = false;
    CaretIndex = CaretLine = 0;
    list_ = nullptr;
    undo_ = nullptr;
}

// The caret as a line from its foot to its top in view pixels; a null line without a text.
QLineF TTextEditor::CaretSegment() const
{
    const TVecData* text = Current();
    if (!text)
        return {};
    const double zoom = ratio();
    // Four fifths of the line height at the current zoom, cut to whole pixels: 20 at a ratio of
    // 1.5 gives 24.
    const double length = std::trunc(CaretHeight * 0.8 * zoom);
    const TWordList& words = *text->Words;
    const auto view = [&](double x, double y) {
        return QPointF((x - view_.ScrollX) * zoom, (y - view_.ScrollY) * zoom);
    };
    if (words.Path) {
        const GlyphRecord* at = words.GetChar(CaretIndex);
        const GlyphRecord* before = CaretIndex > 0 ? words.GetChar(CaretIndex - 1) : nullptr;
        if (at && !at->OnPath)
            at = nullptr;
        if (before && !before->OnPath)
            before = nullptr;
        if (const GlyphRecord* g = at ? at : before) {
            // PathX and PathY are the glyph's centre, so half an advance back is its leading edge
            // and half forward its trailing one. An advance of 8 centred at x 50 on a level path
            // puts the caret at 46 before the glyph, or 54 behind it.
            const double side = at ? -0.5 : 0.5;
            const double step = g->Advance * double(g->SpacingFactor) * side;
            const QPointF foot = view(g->PathX + step * g->TangentX, g->PathY + step * g->TangentY);
            const double size = g->GlyphFont.lfHeight * double(g->LineSpacingFactor) * zoom;
            const QPointF p(std::trunc(foot.x()), std::trunc(foot.y()));
            // The normal (-ty, tx) points below the path; the caret rises.
            return QLineF(p, p - QPointF(size * g->NormalX, size * g->NormalY));
        }
        if (!words.Path->Points.empty()) {
            // No glyph yet: the caret stands on the path's first point along
            // its normal, on the side the glyphs will stand.
            const std::vector<QPointF>& points = words.Path->Points;
            QPointF along;
            // Takes the first of the next three points that differs from the start, since equal
            // points give no direction. If all coincide, the caret stands upright.
            for (size_t i = 1; i < std::min<size_t>(points.size(), 4) && along.isNull(); ++i)
                along = points[i] - points[0];
            const QPointF first = view(points[0].x(), points[0].y());
            const double norm = std::hypot(along.x(), along.y());
            if (norm <= 0)
                return QLineF(first, first - QPointF(0, length));
            // A quarter turn of the direction, scaled to the caret's length: (10, 0) becomes (0,
            // -10), which points up on the screen.
            return QLineF(first, first + QPointF(along.y(), -along.x()) * (length / norm));
        }
    }
    const QPointF foot(CaretX, CaretY);
    const QPointF top(CaretX, CaretY - length);
    if (CaretAngle == 0)
        return QLineF(foot, top);
    const QPointF c = view(text->TextCentre.x(), text->TextCentre.y());
    const double a = CaretAngle * M_PI / 180.0;
    // Turns a point anticlockwise about the text's centre, with v counted upwards: at 90 degrees a
    // point 10 to the right lands 10 above. This is the reverse of the turn in CaretIndexAt, and
    // both ends need it for the caret to lean with the text.
    const auto turn = [&](const QPointF& p) {
        const double u = p.x() - c.x(), v = c.y() - p.y();
        return QPointF(c.x() + u * std::cos(a) - v * std::sin(a), c.y() - (u * std::sin(a) + v * std::cos(a)));
    };
    return QLineF(turn(foot), turn(top));
}
