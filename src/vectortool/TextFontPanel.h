// The font panel of the vector tool's Text Edit tool: face, style, size,
// character spacing (width gap) and line spacing (height gap) of rich text.
// The sizes and gaps a box offers live in FontValueTable; item 0 of the size
// and gap boxes holds a typed or stepped custom value, item 1 is a
// separator. A value chosen or typed is reported by OnChange (0 face, 1 size,
// 2 style, 3 width gap, 4 height gap); the spin buttons apply at once to a
// glyph selection through OnSpin.
#pragma once

#include "vector/TextEditor.h"
#include "vector/VecSettingsFiles.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QToolButton;
class TStringTable;
struct GlyphRecord;

// The item indexes of the panel's boxes (-1: none).
struct TTextPanelItems {
    int Font = -1;
    int Style = -1;
    int Size = -1;
    int WidthGap = -1;
    int HeightGap = -1;
};

class TTextFontPanel : public QWidget {
public:
    TTextFontPanel(QWidget* parent, const TStringTable& strings);

    // Fills the boxes: the face of defaultFace (else item 0), 12 pt, 100 %
    // both gaps, regular.
    void InitTextPanel(const QString& defaultFace);

    // ---- choosing and typing ----
    void FontNameBoxCloseUp();
    void FontStyleBoxCloseUp();
    void FontSizeComboBoxCloseUp();
    void WidthGapComboBoxCloseUp();
    void HeightGapComboBoxCloseUp();
    // Enter in a box.
    void FontNameBoxEnter();
    void FontStyleBoxEnter();
    void FontSizeComboBoxEnter();
    void WidthGapComboBoxEnter();
    void HeightGapComboBoxEnter();
    void SizeStep(bool up);
    void WidthGapStep(bool up);
    void HeightGapStep(bool up);

    // ---- the boxes' values ----
    int SizeValue() const;
    int WidthGapValue() const;
    int HeightGapValue() const;

    // ---- kept items and the settings file ----
    TTextPanelItems Items() const;
    // Selects each item that the box has ("Other" only while it holds a
    // custom value); the canvas font follows.
    void SelectItems(const TTextPanelItems& items);
    // The panel as "VectorText.ini" holds it, and back.
    TTextSettings Settings() const;
    void ApplySettings(const TTextSettings& settings);
    // What reading the settings file needs of the panel.
    TTextPanelState State(const QString& programFont, const QString& defaultGuiFont) const;

    // ---- filling the panel from a glyph ----
    void ShowGlyphFontName(const GlyphRecord& glyph);
    void ShowGlyphSizes(const GlyphRecord& glyph);

    // The canvas font: what new glyphs take.
    TTextPanelFont Font;
    // The face the panel starts at, taken for a face chosen that is not
    // installed.
    QString DefaultFace;
    std::array<int, 38> FontValueTable {};
    // Set while a value is typed into one of the boxes (TypingBox): the
    // canvas leaves text keys alone meanwhile.
    bool PanelTyping = false;
    QComboBox* TypingBox = nullptr;
    // The typing is over without a value taken: a text edit begins or the
    // tool closes.
    void EndTyping()
    {
        PanelTyping = false;
        TypingBox = nullptr;
    }
    std::function<void(int code)> OnChange;
    std::function<void(int code, int value)> OnSpin;

    QComboBox* FontNameBox = nullptr;
    QComboBox* FontStyleBox = nullptr;
    QComboBox* FontSizeComboBox = nullptr;
    QComboBox* WidthGapComboBox = nullptr;
    QComboBox* HeightGapComboBox = nullptr;
    QToolButton* SizeRxSpinDown = nullptr;
    QToolButton* SizeRxSpinUp = nullptr;
    QToolButton* WidthGapRxSpinDown = nullptr;
    QToolButton* WidthGapRxSpinUp = nullptr;
    QToolButton* HeightGapRxSpinDown = nullptr;
    QToolButton* HeightGapRxSpinUp = nullptr;
    QCheckBox* cbTextAntialiasing = nullptr;

private:
    void build(const TStringTable& strings);
    QComboBox* combo(const char* name, bool editable);
    void fillGapBox(QComboBox* box, int first);
    // Item 0 of a size or gap box becomes a custom value and is selected.
    void setCustom(QComboBox* box, int tableIndex, int value, const char* unit);
    void selectFace(const QString& face);
    void applyStyleItem(int item);
    // The leading decimal digits of a box's text; false when it starts with
    // none.
    static bool leadingNumber(const QString& text, int& value);
    void gapEnter(QComboBox* box, int customIndex, void (TTextFontPanel::*closeUp)());
    void gapCloseUp(QComboBox* box, int customIndex, int code);
    int gapValue(const QComboBox* box, int base) const;
    // The item can be selected in the box; customIndex: the table entry of
    // the box's custom value.
    bool selectable(const QComboBox* box, int item, int customIndex) const;
    void gapStep(QComboBox* box, int customIndex, int base, bool up, int code);
};
