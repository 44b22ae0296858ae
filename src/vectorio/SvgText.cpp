/*
 * Rebuilds a text object in three steps that share the members RecordVersion, Line and Position.
 * ParseTextRecord goes first: it cuts the record into fields with a forward cursor and creates the
 * lines and glyph items, which the later steps fill in but never add to. ReadAttributes then walks
 * the spans, matches them to those items by count and styles them; for version 100 it also takes
 * the characters from the span text. TrimLines comes last, because it cuts the lines at the Line
 * where that walk ended.
 */
#include "vectorio/SvgText.h"

#include "vector/LineTextBox.h"
#include "vector/LogFont.h"
#include "vector/TextEditor.h"
#include "vector/WordList.h"
#include "vectorio/SvgNumbers.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A forward cursor over one record. It holds a reference, so the string must outlive it, and since
// each read moves at_ on, the order of calls has to be the order of the fields. integer, real and
// truncated return false for a bad field, while strict throws.
class TRecordFields {
public:
    explicit TRecordFields(const QString& record) : record_(record) {}
    QString next(bool keepBlanks = false)
    {
        QString field;
        at_ = SVGElement::ReadField(record_, field, keepBlanks, at_);
        return field;
    }
    bool integer(int32_t& out) { return TryParseInt(next(), out); }
    int32_t strict() { return ParseInt(next()); }
    bool real(double& out, bool single = true)
    {
        double v = 0;
        if (!TryParseReal(next(), v))
            return false;
        // With single set the value is rounded to float precision and widened again. truncated
        // reads this way too, so a field of 16777217 comes out as 16777216.
        out = single ? double(float(v)) : v;
        return true;
    }
    bool truncated(int32_t& out)
    {
        double v = 0;
        if (!real(v))
            return false;
        out = Truncate(v);
        return true;
    }
    // The glyph's count units at the position (two for a surrogate pair),
    // then past them and the '|' behind them. Two units that are no pair
    // keep the first.
    void characters(int count, GlyphRecord& item)
    {
        // The units are taken by position and not through ReadField, so a glyph that is itself a
        // '|' is still read as a character. For a count of 2 the cursor moves 3 places, even when
        // the two units are no pair.
        const int units = std::clamp(count, 1, 2);
        const char16_t first = unitAt(at_), second = units == 2 ? unitAt(at_ + 1) : u'\0';
        const bool pair = QChar::isHighSurrogate(first) && QChar::isLowSurrogate(second);
        item.Character = { first, pair ? second : u'\0' };
        item.GlyphFlag = pair ? 2 : 1;
        at_ += units + 1;
    }

private:
    // Past the end this gives zero, so a record cut short inside a glyph yields a NUL character
    // and no read out of range.
    char16_t unitAt(qsizetype at) const { return at < record_.size() ? record_[at].unicode() : 0; }

    const QString& record_;
    qsizetype at_ = 0;
};

// The character of a span's text at k for a glyph (a surrogate pair whole),
// k moved past it.
void takeSpanCharacter(const QString& text, qsizetype& k, GlyphRecord& item)
{
    // A text shorter than the span's length gives NUL characters for the remaining glyphs; k still
    // moves on.
    const char16_t first = k < text.size() ? text[k].unicode() : u'\0';
    const bool pair = QChar::isHighSurrogate(first) && k + 1 < text.size() && text[k + 1].isLowSurrogate();
    item.Character = { first, pair ? text[k + 1].unicode() : u'\0' };
    item.GlyphFlag = pair ? 2 : 1;
    k += pair ? 2 : 1;
}

// The one checked way to a glyph for the span readers. Negative values are tested before the
// casts, which would turn them into huge indices.
GlyphRecord& itemAt(TVecData& object, int line, int index)
{
    if (!object.Words || line < 0 || size_t(line) >= object.Words->Lines.size())
        throw std::out_of_range("line");
    auto& glyphs = object.Words->Lines[size_t(line)]->Glyphs;
    if (index < 0 || size_t(index) >= glyphs.size())
        throw std::out_of_range("item");
    return *glyphs[size_t(index)];
}

QString nodeText(const TSvgNode& node)
{
    for (const auto& child : node.Children)
        if (child->IsText())
            return child->Value;
    return {};
}

} // namespace

// The || chains read the fields from left to right and stop at the first bad one, so their order
// is the record's layout and must match TVector2SVG::TextRecord. On false the object stays partly
// filled, with its old words already replaced.
bool SVGText::ParseTextRecord(const QString& record, TVecData& object)
{
    object.Kind = VecPathText;
    object.LineColor = 0;
    object.Count = 0;
    object.Words = std::make_unique<TWordList>();
    TRecordFields f(record);
    int32_t left = 0, top = 0, right = 0, bottom = 0, ax = 0, ay = 0, cx = 0, cy = 0;
    if (!f.integer(RecordVersion) || !f.truncated(left) || !f.truncated(top) || !f.truncated(right)
        || !f.truncated(bottom))
        return false;
    object.Bounds = { left, top, right, bottom };
    if (!f.integer(object.TextBoxA) || !f.integer(object.TextBoxB) || !f.real(object.TextAngle, false)
        || !f.truncated(ax) || !f.truncated(ay) || !f.truncated(cx) || !f.truncated(cy) || !f.integer(object.Count))
        return false;
    object.TextOrigin = { ax, ay };
    object.TextCentre = { cx, cy };
    // A zero or negative count runs the loop no times and leaves the text without lines.
    const int32_t lines = f.strict();
    for (int32_t l = 0; l < lines; ++l) {
        auto line = std::make_unique<TLineTextBox>();
        const int32_t items = f.strict();
        for (int32_t i = 0; i < items; ++i) {
            auto item = std::make_unique<GlyphRecord>();
            SetFaceName(item->GlyphFont, f.next(true));
            int32_t count = 0, pathFlag = 0;
            double vertical = 0, horizontal = 0;
            if (!f.truncated(item->CellWidth) || !f.truncated(item->CellHeight) || !f.integer(count)
                || !f.integer(item->Advance) || !f.real(vertical) || !f.real(horizontal) || !f.integer(pathFlag))
                return false;
            // Holds until the characters are known: characters() sets it for later versions,
            // takeSpanCharacter for version 100.
            item->GlyphFlag = 1;
            item->LineSpacingFactor = float(vertical);
            item->SpacingFactor = float(horizontal);
            // A nonzero flag announces seven more fields: the on-path mark, then position, tangent
            // and normal, which keep full double precision.
            if (pathFlag != 0) {
                int32_t onPath = 0;
                if (!f.integer(onPath) || !f.real(item->PathX, false) || !f.real(item->PathY, false)
                    || !f.real(item->TangentX, false) || !f.real(item->TangentY, false)
                    || !f.real(item->NormalX, false) || !f.real(item->NormalY, false))
                    return false;
                item->OnPath = onPath != 0;
            }
            if (RecordVersion > 100)
                f.characters(count, *item);
            line->Glyphs.push_back(std::move(item));
        }
        if (!f.integer(line->LineHeight))
            return false;
        object.Words->AddLine(std::move(line));
    }
    object.ResizePoints(5);
    return true;
}

// Italic, weight and both colours start afresh for each span, so a bold run does not make the next
// one bold. Face, height and line width are not reset and carry over from the span before. The
// result is the number of glyphs the span covers, 0 without a length attribute.
int SVGText::readSpanStyle(const TSvgNode& span, TVecData& object)
{
    object.Font.lfItalic = 0;
    object.Font.lfWeight = 400;
    object.FillColor = 0;
    object.LineColor = 0;
    int length = 0;
    for (const auto& [name, value] : span.Attributes) {
        if (name == u"fill" || name == u"stroke") {
            if (value.startsWith(u'#'))
                (name == u"fill" ? object.FillColor : object.LineColor) = ParseColor(value.mid(1));
        } else if (name == u"stroke-width") {
            object.LineWidth = ParseReal(value);
        } else if (name == u"font-family") {
            SetFaceName(object.Font, value);
        } else if (name == u"font-size") {
            object.Font.lfHeight = Truncate(ParseReal(value));
        } else if (name == u"font-style") {
            if (value == u"italic")
                object.Font.lfItalic = 1;
        } else if (name == u"font-weight") {
            if (value == u"bold")
                object.Font.lfWeight = 700;
        } else if (name == u"length") {
            length = ParseInt(value);
        }
    }
    return length;
}

// Copies the span style now held in object.Font to one glyph. The face name is not touched here,
// so the glyph keeps the one ParseTextRecord gave it.
void SVGText::styleItem(GlyphRecord& item, const TVecData& object) const
{
    LOGFONTW& font = item.GlyphFont;
    font.lfHeight = object.Font.lfHeight;
    font.lfWidth = 0;
    // LOGFONT counts angles in tenths of a degree: 45.5 becomes 455.
    font.lfEscapement = Truncate(object.TextAngle * 10);
    font.lfOrientation = 0;
    font.lfWeight = object.Font.lfWeight == 700 ? 700 : 400;
    font.lfItalic = object.Font.lfItalic;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    font.lfOutPrecision = font.lfClipPrecision = font.lfQuality = 0;
    // The character set and pitch of the fonts the views write with.
    const TTextPanelFont viewFont;
    font.lfCharSet = viewFont.CharSet;
    font.lfPitchAndFamily = viewFont.PitchAndFamily;
    item.GlyphColor = object.FillColor;
}

bool SVGText::ReadAttributes(const TSvgNode& node, TVecData& object)
{
    for (const auto& child : node.Children) {
        // The first textPath decides: its spans are read and the node's other children are
        // ignored.
        if (!child->IsText() && child->Name == u"textPath") {
            readTextPath(*child, object);
            return true;
        }
    }
    readSpans(node, object);
    return true;
}

// Walks depth first, in document order. A text is applied with the element directly around it as
// its span, so the white space between nested spans, whose parent has no length, covers no glyph.
void SVGText::readSpans(const TSvgNode& node, TVecData& object)
{
    for (const auto& child : node.Children) {
        if (child->IsText())
            applySpan(node, child->Value, object);
        else
            readSpans(*child, object);
    }
}

// Styles the next n glyphs of the current line, from Position on. With a line of 5 glyphs ending
// in a line break and spans of length 2 and 3, the first takes glyphs 0 and 1, the second 2 to 4;
// the break then moves Line on and sets Position to 0.
void SVGText::applySpan(const TSvgNode& span, const QString& text, TVecData& object)
{
    int n = readSpanStyle(span, object);
    // Taken before the loop, since a line break in it changes Line.
    const int c = object.Words && size_t(Line) < object.Words->Lines.size()
        ? int(object.Words->Lines[size_t(Line)]->Glyphs.size())
        : 0;
    qsizetype k = 0;
    for (int i = Position; i < Position + n; ++i) {
        GlyphRecord& item = itemAt(object, Line, i);
        styleItem(item, object);
        if (RecordVersion == 100)
            takeSpanCharacter(text, k, item);
        if (item.Character[0] == u'\n') {
            item.Character[0] = u'\r';
            ++Line;
            Position = 0;
            // Keeps the addition after the loop from moving Position off the start of the new
            // line.
            n = 0;
            break;
        }
    }
    Position += n;
    if (Position == c)
        Position = 0;
}

void SVGText::readTextPath(const TSvgNode& textPath, TVecData& object)
{
    if (const QString* href = textPath.Attribute(QStringLiteral("xlink:href")))
        PathId = href->mid(1);
    // Each span styles the next glyphs in reading order: a line's runs one
    // after another, then the next line's.
    int line = 0;
    int offset = 0;
    const auto lineLength = [&object](int l) {
        return object.Words && size_t(l) < object.Words->Lines.size()
            ? int(object.Words->Lines[size_t(l)]->Glyphs.size())
            : 0;
    };
    for (const auto& child : textPath.Children) {
        if (child->IsText() || child->Name != u"tspan")
            continue;
        const int n = readSpanStyle(*child, object);
        const QString text = nodeText(*child);
        qsizetype k = 0;
        for (int i = 0; i < n; ++i) {
            // Steps over used-up and empty lines but stops at the last one, where itemAt then
            // throws if the spans ask for more. With lines of 3 and 2 glyphs, a span of length 4
            // takes the whole first line and one glyph of the second.
            while (object.Words && size_t(line) + 1 < object.Words->Lines.size() && offset >= lineLength(line)) {
                ++line;
                offset = 0;
            }
            GlyphRecord& item = itemAt(object, line, offset++);
            styleItem(item, object);
            if (RecordVersion == 100)
                takeSpanCharacter(text, k, item);
            // The lines kept are those the spans reach, and the one after
            // a line break.
            Line = line;
            if (item.Character[0] == u'\n') {
                item.Character[0] = u'\r';
                Line = line + 1;
            }
        }
    }
}

void SVGText::TrimLines(TVecData& object) const
{
    if (!object.Words)
        return;
    auto& lines = object.Words->Lines;
    // Line is an index, so Line + 1 lines stay: with Line at 2, five lines become three.
    if (size_t(Line) + 1 < lines.size())
        lines.resize(size_t(std::max(Line, 0)) + 1);
    object.Count = object.Words->CharCount();
}
