// The reader of the dialect's texts: the kind="text" group's record gives
// the object and its lines of character items; the spans of the text
// element give each run its font and colour (and, for records of version
// 100, its characters). A text on a path names its path by id.
#pragma once

#include "vector/LineTextBox.h"
#include "vectorio/SvgElement.h"

class SVGText : public SVGElement {
public:
    using SVGElement::SVGElement;
    // False for a field that does not pass; a line or item count that is no
    // integer throws TSvgConversionError.
    bool ParseTextRecord(const QString& record, TVecData& object);
    // Reads the spans (or the textPath); item indices beyond a line throw
    // std::out_of_range.
    bool ReadAttributes(const TSvgNode& node, TVecData& object) override;
    bool BuildOutline(TVecData&) override { return true; }
    // Keeps the lines up to Line; the character count follows.
    void TrimLines(TVecData& object) const;

    int Line = 0;
    int Position = 0;
    int RecordVersion = 100;
    QString PathId;

private:
    int readSpanStyle(const TSvgNode& span, TVecData& object);
    void readSpans(const TSvgNode& node, TVecData& object);
    void applySpan(const TSvgNode& span, const QString& text, TVecData& object);
    void readTextPath(const TSvgNode& textPath, TVecData& object);
    void styleItem(GlyphRecord& item, const TVecData& object) const;
};
