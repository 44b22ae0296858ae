// The caret, the glyph selection and the editing commands of the rich text
// being edited on a document window: caret keys and Delete, typing, the text
// clipboard (glyph records, apart from the clipboard of objects), changes of
// face, size, style and spacing of the selected glyphs, and the check for
// glyphs whose face is not installed.
//
// Caret positions are view pixels of the bound window without its origin
// offset: x = zoom-in x (image x - scroll x) / zoom-out, likewise y; CaretY is
// the baseline of the caret's line.
#pragma once

#include "vector/LineTextBox.h"
#include "vector/VecData.h"

#include <QLineF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGetVectorFontName;
class VQVectorUndo;

// The window the text lives on.
struct TTextView {
    int32_t ZoomIn = 1;
    int32_t ZoomOut = 1;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
};

// What the font panel shows: the font of new glyphs and of the line break at
// the caret.
struct TTextPanelFont {
    QString Face = QStringLiteral("DejaVu Sans");
    int32_t Size = 12;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t CharSet = 1;
    uint8_t PitchAndFamily = 0;
    int32_t CharGap = 100;  // percent
    int32_t LineGap = 100;  // percent
    uint32_t Color = 0;  // COLORREF
};

// Windows key codes the editor takes.
enum TTextKey : int {
    TkPageUp = 33,
    TkPageDown = 34,
    TkEnd = 35,
    TkHome = 36,
    TkLeft = 37,
    TkUp = 38,
    TkRight = 39,
    TkDown = 40,
    TkDelete = 46,
};

// The glyph's font from the panel's values.
void ApplyPanelFont(GlyphRecord& glyph, const TTextPanelFont& font);
// A new glyph of one character (one unit or a surrogate pair; 13 a line
// break) in the panel's font, measured.
std::unique_ptr<GlyphRecord> MakeGlyph(const QString& character, const TTextPanelFont& font, double textAngle);
// A straight text of one empty line at an image point.
std::unique_ptr<TVecData> NewRichText(int32_t layerKey, const QPoint& origin, const TTextPanelFont& font, bool antialias);

class TTextEditor {
public:
    using Glyphs = std::vector<std::unique_ptr<GlyphRecord>>;

    // The object list, its undo and layer, and the window's mapping.
    void Bind(TVecList* list, VQVectorUndo* undo, int32_t layerKey, const TTextView& view);
    void SetView(const TTextView& view) { view_ = view; }
    const TTextView& View() const { return view_; }

    // Starts editing a new text (not yet in the list) / the list's text at
    // index with the caret before glyph caret.
    void BeginNew(std::unique_ptr<TVecData> text);
    void BeginEdit(int32_t index, int32_t caret);
    // Starts editing the list's path text at index with its first line
    // selected and the caret before glyph 0.
    void BeginPathTextEdit(int32_t index);
    // Ends the edit; a text left without glyphs is taken out of the list
    // (an undo step of its own). True when a text was dropped.
    bool End();
    // The edited text: the list's entry, or the pending one.
    TVecData* Current() const;
    // The pending text joins the list (an undo step of its own); the edited
    // text on the current layer, or null.
    TVecData* Commit() { return editable(); }

    // ---- commands ----
    void TextKeyDown(int key);
    // Shift with a caret key: the selection grows or shrinks to the caret.
    void ExtendSelection(int key);
    // Selects the glyphs between two glyph indexes, the caret at `to`.
    void SelectRange(int from, int to);
    void TypeText(const QString& text);
    void ClearTextSelection(TVecData& text);
    void MoveTextCaret(int dx, int dy, TVecData& text);
    void LocateTextCaret(int index);
    void CopyTextSelection();
    void PasteTextClipboard(TVecData& text);
    // The glyph index the caret goes to for a click at an image point.
    int CaretIndexAt(const QPointF& image) const;

    void SetTextFontName(const QString& face, uint8_t charSet, uint8_t pitch);
    void SetTextFontSize(int32_t size);
    void SetTextFontStyle(bool bold, bool italic, bool underline, bool strikeOut);
    void SetTextCharGap(int32_t percent);
    void SetTextLineGap(int32_t percent);
    // The edited text is drawn smoothed or not; true when a text of the
    // list changed (one undo step with the edit's other changes).
    bool SetTextAntialias(bool on);
    void ColorSelectedText(uint32_t colorRef);
    // The line break at the caret (when the caret stands at its line's end
    // before one) takes the panel's font (font) or line gap (not font).
    void ApplyPanelToLineBreak(bool font);

    // Glyphs whose face is not among the vector fonts are offered the
    // substitute face through ask (entry 4 after loading, 5 before saving;
    // true = Yes). False when the user refused on loading.
    bool CheckMissingFonts(TVecList& list, bool beforeSave, const TGetVectorFontName& fonts,
        uint8_t& fontsSubstituted, const std::function<bool(int entry)>& ask);

    void RecordTextModifyUndo();
    void RepaintTextArea();
    // Clears the edit without touching the list (the window's objects are
    // going away).
    void Forget();

    // The caret line in view pixels (without the origin offset), L =
    // trunc(CaretHeight x 0.8 x zoom) long: up from the baseline, turned
    // with the text's angle about its centre; on a path, along the normal
    // at the glyph's leading edge. Empty without a text.
    QLineF CaretSegment() const;

    // ---- state ----
    bool TextEditing = false;
    int32_t CurrentTextIndex = -1;
    std::unique_ptr<TVecData> PendingText;
    int32_t CaretIndex = 0;
    int32_t CaretLine = 0;
    double CaretX = 0;
    double CaretY = 0;
    int32_t CaretHeight = 0;
    int32_t CaretAngle = 0;
    int32_t LastLineIndex = 0;
    bool TextUndoRecorded = false;
    bool HasTextSelection = false;
    int32_t SelStart = 0;
    int32_t SelEnd = 0;
    int32_t SelStartLine = 0;
    int32_t SelEndLine = 0;
    double SelCaretX = 0;
    double SelCaretY = 0;
    Glyphs TextClipboard;
    // What the system clipboard held when glyphs were last copied here: text
    // there that differs was put by another program since.
    QString SystemTextAtCopy;
    TTextPanelFont Panel;
    // The last command that changes glyphs was refused: its text's box would
    // have reached beyond what a design's reader takes back. The text, caret,
    // selection and history stand as before it; the window says so and
    // clears the flag.
    bool RefusedBeyondReach = false;

    // The view needs painting again.
    std::function<void()> Repaint;
    // The font panel shows the glyph before the caret (null: an empty text).
    std::function<void(const GlyphRecord* glyph)> ShowCaretGlyph;

private:
    // Runs a change of the edited text and keeps it only while the text's
    // box stays within the reader's reach.
    void keepWithinReach(const std::function<void()>& change);
    TVecData* commitPending();
    TVecData* editable();
    void typeText(const QString& typed);
    void pasteTextClipboard(TVecData& target);
    void insertGlyph(TVecData& text, std::unique_ptr<GlyphRecord> glyph);
    void removeGlyph(TVecData& text, int index);
    void deleteKey(TVecData& text);
    void relayout(TVecData& text);
    // After a font or spacing change: laid out again, the caret placed anew
    // (unless the face changed) and repainted.
    void finishChange(bool locateCaret);
    void showCaretGlyph();
    void markSelection(TVecData& text);
    void changeSelected(const std::function<void(GlyphRecord&)>& change, bool remeasure);
    int lineOf(const TVecData& text, int index) const;
    double lineStartX(const TVecData& text) const;
    double firstBaseline(const TVecData& text) const;
    double viewAdvance(const GlyphRecord& glyph) const;
    double ratio() const;

    TVecList* list_ = nullptr;
    VQVectorUndo* undo_ = nullptr;
    int32_t layerKey_ = 0;
    TTextView view_;
};
