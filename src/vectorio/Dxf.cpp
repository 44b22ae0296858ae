/*
 * Reads the text of a DXF drawing into Bézier and text objects fitted to a canvas width. ImportDXF
 * runs one CDXF, whose Import visits the header, tables, blocks and entities in that order,
 * because blocks take colours from the layers and entities draw on both. The readers share one
 * cursor, position_, which readGroup moves past a code and its value; a reader that meets the
 * start of the next entity sets it back. Without usable header extents the entities are read
 * twice, first to measure, then to draw. A TDxfError from these readers ends in Import, which
 * drops the objects.
 */
#include "vectorio/Dxf.h"

#include "vector/LogFont.h"
#include "vector/VecReach.h"
#include "platform/AnsiCodec.h"
#include "vectorio/SvgNumbers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>
#include <stdexcept>

namespace {

// A file that runs out inside a group or holds a value that is no number.
struct TDxfError : std::runtime_error {
    TDxfError() : std::runtime_error("dxf") {}
};

// Control points of a quarter ellipse lie this share of the half axis away from the ends of the
// arc.
constexpr double Kappa = 0.55228474983;
// Text heights, extents and line widths in dots are held to this.
constexpr double MaxLength = 1e6;
// Group reads a whole import may spend on block entities, re-read for each
// insertion.
constexpr int64_t BlockGroupBudget = int64_t(1) << 23;

// Indexed by the DXF colour number and written 0xRRGGBB; DxfColor swaps red and blue for the
// caller.
constexpr uint32_t AciColours[256] = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF, 0x989898, 0xC0C0C0, 0xFF0000, 0xFF8080,
    0xA60000, 0xA65353, 0x800000, 0x804040, 0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF4000, 0xFF9F80, 0xA62900, 0xA66853,
    0x802000, 0x805040, 0x4C1300, 0x4C3026, 0x260A00, 0x261813, 0xFF8000, 0xFFBF80, 0xA65300, 0xA67C53, 0x804000, 0x806040,
    0x4C2600, 0x4C3926, 0x261300, 0x261D13, 0xFFBF00, 0xFFDF80, 0xA67C00, 0xA69153, 0x806000, 0x807040, 0x4C3900, 0x4C4326,
    0x261D00, 0x262113, 0xFFFF00, 0xFFFF80, 0xA6A600, 0xA6A653, 0x808000, 0x808040, 0x4C4C00, 0x4C4C26, 0x262600, 0x262613,
    0xBFFF00, 0xDFFF80, 0x7CA600, 0x91A653, 0x608000, 0x708040, 0x394C00, 0x434C26, 0x1D2600, 0x212613, 0x80FF00, 0xBFFF80,
    0x53A600, 0x7CA653, 0x408000, 0x608040, 0x264C00, 0x394C26, 0x132600, 0x1D2613, 0x40FF00, 0x9FFF80, 0x29A600, 0x68A653,
    0x208000, 0x508040, 0x134C00, 0x304C26, 0x0A2600, 0x182613, 0x00FF00, 0x80FF80, 0x00A600, 0x53A653, 0x008000, 0x408040,
    0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF40, 0x80FF9F, 0x00A629, 0x53A668, 0x008020, 0x408050, 0x004C13, 0x264C30,
    0x00260A, 0x132618, 0x00FF80, 0x80FFBF, 0x00A653, 0x53A67C, 0x008040, 0x408060, 0x004C26, 0x264C39, 0x002613, 0x13261D,
    0x00FFBF, 0x80FFDF, 0x00A67C, 0x53A691, 0x008060, 0x408070, 0x004C39, 0x264C43, 0x00261D, 0x132621, 0x00FFFF, 0x80FFFF,
    0x00A6A6, 0x53A6A6, 0x008080, 0x408080, 0x004C4C, 0x264C4C, 0x002626, 0x132626, 0x00BFFF, 0x80DFFF, 0x007CA6, 0x5391A6,
    0x006080, 0x407080, 0x00394C, 0x26434C, 0x001D26, 0x132126, 0x0080FF, 0x80BFFF, 0x0053A6, 0x537CA6, 0x004080, 0x406080,
    0x00264C, 0x26394C, 0x001326, 0x131D26, 0x0040FF, 0x809FFF, 0x0029A6, 0x5368A6, 0x002080, 0x405080, 0x00134C, 0x26304C,
    0x000A26, 0x131826, 0x0000FF, 0x8080FF, 0x0000A6, 0x5353A6, 0x000080, 0x404080, 0x00004C, 0x26264C, 0x000026, 0x131326,
    0x4000FF, 0x9F80FF, 0x2900A6, 0x6853A6, 0x200080, 0x504080, 0x13004C, 0x30264C, 0x0A0026, 0x181326, 0x8000FF, 0xBF80FF,
    0x5300A6, 0x7C53A6, 0x400080, 0x604080, 0x26004C, 0x39264C, 0x130026, 0x1D1326, 0xBF00FF, 0xDF80FF, 0x7C00A6, 0x9153A6,
    0x600080, 0x704080, 0x39004C, 0x43264C, 0x1D0026, 0x211326, 0xFF00FF, 0xFF80FF, 0xA600A6, 0xA653A6, 0x800080, 0x804080,
    0x4C004C, 0x4C264C, 0x260026, 0x261326, 0xFF00BF, 0xFF80DF, 0xA6007C, 0xA65391, 0x800060, 0x804070, 0x4C0039, 0x4C2643,
    0x26001D, 0x261321, 0xFF0080, 0xFF80BF, 0xA60053, 0xA6537C, 0x800040, 0x804060, 0x4C0026, 0x4C2639, 0x260013, 0x26131D,
    0xFF0040, 0xFF809F, 0xA60029, 0xA65368, 0x800020, 0x804050, 0x4C0013, 0x4C2630, 0x26000A, 0x261318, 0x545454, 0x767676,
    0x989898, 0xBBBBBB, 0xDDDDDD, 0xFFFFFF,
};

// A hash key over the bytes of a value, without a copy.
QByteArray key(QByteArrayView value) { return QByteArray::fromRawData(value.data(), value.size()); }

// The file's bytes as UTF-8 or the ANSI code page: a UTF-16 file is
// converted, a UTF-8 byte-order mark dropped.
QByteArray textBytes(const QByteArray& bytes, bool& utf8)
{
    // utf8 decides later how CDXF::text decodes values: bytes without a byte-order mark stay as
    // they are and count as ANSI.
    utf8 = true;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.sliced(3);
    // The decoder takes the byte order from the mark and drops it. Lines and numbers are read from
    // single bytes, so the text has to become UTF-8 first.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QString(QStringDecoder(QStringDecoder::Utf16)(bytes)).toUtf8();
    utf8 = false;
    return bytes;
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return text.sliced(a, b - a);
}

// Four Bézier quarters, 13 points, run from the top over the left, the bottom and the right back
// to the top, so the first and last points are equal.
void ellipsePoints(std::vector<QPointF>& p, double left, double top, double right, double bottom)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double w = (right - left) / 2, h = (bottom - top) / 2;
    p = { { cx, top }, { cx - Kappa * w, top }, { left, cy - Kappa * h }, { left, cy }, { left, cy + Kappa * h },
        { cx - Kappa * w, bottom }, { cx, bottom }, { cx + Kappa * w, bottom }, { right, cy + Kappa * h }, { right, cy },
        { right, cy - Kappa * h }, { cx + Kappa * w, top }, { cx, top } };
}

// A straight segment is a cubic whose control points sit on its ends, which keeps a path at 3n + 1
// points. p must not be empty. The list given to insert holds copies, so `to` may refer to a point
// of p itself, as p.front() does for a closing edge.
void addStraight(std::vector<QPointF>& p, const QPointF& to)
{
    const QPointF from = p.back();
    p.insert(p.end(), { from, to, to });
}

// The first vertex starts the path; each further one adds a straight segment.
void addVertex(std::vector<QPointF>& p, const QPointF& vertex)
{
    if (p.empty())
        p.push_back(vertex);
    else
        addStraight(p, vertex);
}

} // namespace

// The result has red in the low byte: number 1, 0xFF0000 in the table, comes back as 0x0000FF.
// Number 7, white in the table, and numbers outside 0 to 255 give 0, black.
uint32_t DxfColor(int number)
{
    if (number < 0 || number > 255 || number == 7)
        return 0;
    const uint32_t rgb = AciColours[number];
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// Other counts, 0 included, give 0, the value that lineTypeDash gives CONTINUOUS.
int DxfDashStyle(int elements)
{
    switch (elements) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
    }
}

// Carried from readInsert down to the block's entities: placed subtracts the base point, scales,
// then adds X and Y. A Color of -1 means that no group has given one yet; Start is the byte offset
// from which the block's entities are read.
struct CDXF::Insertion {
    int Color = -1;
    double BaseX = 0, BaseY = 0, X = 0, Y = 0, ScaleX = 1, ScaleY = 1;
    int Start = -1;
};

// What the groups of an entity have said so far, changed by common in file order. LayerColor is
// kept apart from Color so that colour 256 can go back to it.
struct CDXF::Attributes {
    int Dash = 1;
    int Color = 0;
    int LayerColor = 0;
    double Width = 1.0;
};

CDXF::Attributes CDXF::startAttributes(const Insertion* insertion) const
{
    Attributes a;
    // Without any layer nothing names a line type: the default CONTINUOUS.
    if (Layers.empty())
        a.Dash = 0;
    // An insertion without a known colour (-1) becomes 0, which DxfColor turns into black.
    if (insertion)
        a.Color = std::max(insertion->Color, 0);
    return a;
}

// Steps back before a 0 group, because that group names the next entity and the calling loop has
// to read it. A code of -1 in the file ends the entity in the same way; a file that runs out
// throws from readGroup instead.
bool CDXF::entityGroup(int& code, QByteArrayView& value)
{
    const int at = position_;
    code = readGroup(value);
    if (code != 0 && code != -1)
        return true;
    position_ = at;
    return false;
}

CDXF::CDXF(const QByteArray& bytes, int canvasWidth, int32_t layerKey)
    : canvasWidth_(canvasWidth), layerKey_(layerKey)
{
    bytes_ = textBytes(bytes, utf8_);
    // Group positions are byte offsets held in an int.
    if (bytes_.size() >= std::numeric_limits<int>::max())
        position_ = -1;
}

// The line that starts at `at` (without its CR LF) and where the next one
// starts; false when no line starts there.
bool CDXF::nextLine(int at, QByteArrayView& text, int& next) const
{
    const qsizetype n = bytes_.size();
    if (at < 0 || at > n)
        return false;
    const char* data = bytes_.constData();
    const void* found = std::memchr(data + at, '\n', size_t(n - at));
    // Without a line feed the line ends at n and next becomes n + 1, which a further call refuses:
    // in "0\nEOF" the value ends at 5 and next is 6. When at equals n, an empty line still starts
    // there.
    const qsizetype end = found ? static_cast<const char*>(found) - data : n;
    qsizetype length = end - at;
    if (length > 0 && data[at + length - 1] == '\r')
        --length;
    text = QByteArrayView(data + at, length);
    next = int(end + 1);
    return true;
}

QString CDXF::text(QByteArrayView value) const
{
    return utf8_ ? QString::fromUtf8(value) : platform::decodeAnsi(value.toByteArray());
}

// The value is a view into bytes_, which the readers leave unchanged, so callers may keep a name
// while they read on. lastGroup_ remembers where this group began and allows one step back, not
// more.
int CDXF::readGroup(QByteArrayView& value)
{
    QByteArrayView code;
    int valueAt = 0, next = 0;
    // A group is two lines: a code line that ends in a line feed, and a value.
    if (!nextLine(position_, code, valueAt) || valueAt > bytes_.size() || !nextLine(valueAt, value, next))
        throw TDxfError();
    const int number = integer(trimmed(code));
    value = trimmed(value);
    lastGroup_ = position_;
    position_ = next;
    return number;
}

// Looks ahead without moving position_ or throwing, so findSection can report a file that runs out
// as a missing section. A code that is no integer still throws once readGroup comes to it.
bool CDXF::hasGroup() const
{
    QByteArrayView line;
    int valueAt = 0, next = 0;
    return nextLine(position_, line, valueAt) && valueAt <= bytes_.size() && nextLine(valueAt, line, next);
}

// Starts again at the first byte, so the sections may stand in the file in another order than
// Import asks for them. On success position_ is just past the name, at the first group of the
// section.
bool CDXF::findSection(QByteArrayView name)
{
    position_ = 0;
    QByteArrayView value;
    while (hasGroup()) {
        const int code = readGroup(value);
        if (code == -1 || (code == 0 && value == "EOF"))
            return false;
        // The order of the tests matters: readGroup overwrites value, so the last comparison sees
        // the section's name and no longer "SECTION".
        if (code == 0 && value == "SECTION" && hasGroup() && readGroup(value) == 2 && value == name)
            return true;
    }
    return false;
}

double CDXF::number(QByteArrayView value) const
{
    const double v = anyNumber(value);
    // Written as a negated comparison so that NaN, which from_chars accepts as "nan", fails as
    // well.
    if (!(std::fabs(v) <= SvgLargestNumber))
        throw TDxfError();
    return v;
}

// Leaves out the range check of number() for the header extents, where a marker such as 1e20 must
// reach usableExtents instead of failing the import. Text that is no number, or one too large for
// a double, still throws.
double CDXF::anyNumber(QByteArrayView value) const
{
    QByteArrayView t = trimmed(value);
    // from_chars does not accept a leading plus sign.
    if (t.startsWith('+'))
        t = t.sliced(1);
    double v = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (error != std::errc() || end != t.data() + t.size()) {
        // Files written where the decimal separator is a comma.
        if (t.size() > 60 || !t.contains(','))
            throw TDxfError();
        // The limit of 60 characters above keeps the copy within this buffer.
        char buffer[64];
        std::copy(t.begin(), t.end(), buffer);
        // "3,5" stopped the first parse at the comma and now reads as 3.5; "1,2,3" becomes
        // "1.2.3", stops at the second point and throws.
        std::replace(buffer, buffer + t.size(), ',', '.');
        const auto [end2, error2] = std::from_chars(buffer, buffer + t.size(), v);
        if (error2 != std::errc() || end2 != buffer + t.size())
            throw TDxfError();
    }
    return v;
}

// The whole value must be an integer within int: "5.0", an empty value and a number too large
// throw.
int CDXF::integer(QByteArrayView value) const
{
    QByteArrayView t = trimmed(value);
    if (t.startsWith('+'))
        t = t.sliced(1);
    int v = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (error != std::errc() || end != t.data() + t.size() || t.isEmpty())
        throw TDxfError();
    return v;
}

// CONTINUOUS is solid in every drawing, also where the file's line type
// table leaves it out or lists it without its dash count.
int CDXF::lineTypeDash(QByteArrayView name) const
{
    const auto found = LineTypes.constFind(key(name));
    if (found != LineTypes.constEnd())
        return *found;
    // A result of -1 means an unknown line type: common then keeps the dash it has, and readTables
    // leaves the layer out.
    return name.compare("CONTINUOUS", Qt::CaseInsensitive) == 0 ? 0 : -1;
}

// Entities mostly name the layer of the one before: the last name found is
// kept (and forgotten when the table grows).
int CDXF::layerIndex(QByteArrayView name) const
{
    // A name that was not found is remembered too, as -1; comparing the table size makes such a
    // name be looked up again after a layer was added.
    if (lastLayer_.TableSize == Layers.size() && name == QByteArrayView(lastLayer_.Name))
        return lastLayer_.Index;
    const auto found = LayerIndex.constFind(key(name));
    lastLayer_ = { QByteArray(name.data(), name.size()), found != LayerIndex.constEnd() ? *found : -1, Layers.size() };
    return lastLayer_.Index;
}

// An unknown name falls back on the first layer, and the result is null when there are no layers.
// The pointer leads into the Layers vector, so use it before another layer is pushed.
const CDXF::Layer* CDXF::layer(QByteArrayView name) const
{
    const int index = layerIndex(name);
    if (index >= 0)
        return &Layers[size_t(index)];
    return Layers.empty() ? nullptr : &Layers.front();
}

// Extents needs both corners, each with its 10 and 20 groups straight after its name. Failed means
// that the header broke off before ENDSEC; Import then ends without objects and without an error.
CDXF::THeader CDXF::readHeader()
{
    if (!findSection("HEADER"))
        return THeader::NoExtents;
    QByteArrayView value;
    bool hasMin = false, hasMax = false;
    for (;;) {
        const int code = readGroup(value);
        if (code == 9 && (value == "$EXTMIN" || value == "$EXTMAX")) {
            // Kept now, because the next readGroup overwrites value.
            const bool min = value == "$EXTMIN";
            // Another group than 10 then 20 leaves the extents unknown; that
            // group is read again by this loop.
            if (readGroup(value) != 10) {
                position_ = lastGroup_;
                hasMin = hasMax = false;
                continue;
            }
            (min ? MinX : MaxX) = anyNumber(value);
            if (readGroup(value) != 20) {
                position_ = lastGroup_;
                hasMin = hasMax = false;
                continue;
            }
            (min ? MinY : MaxY) = anyNumber(value);
            (min ? hasMin : hasMax) = true;
        } else if (code == 0 && value == "ENDSEC") {
            return hasMin && hasMax ? THeader::Extents : THeader::NoExtents;
        } else if (code == -1 || (code == 0 && value == "EOF")) {
            return THeader::Failed;
        }
    }
}

// Writers mark extents they never measured with +-1e20; extents beyond any
// drawing's range, turned inside out or of no size at all say nothing
// about where the entities lie either.
bool CDXF::usableExtents() const
{
    for (const double v : { MinX, MinY, MaxX, MaxY })
        if (!(std::fabs(v) <= SvgLargestNumber))
            return false;
    // One side may be zero, as for a single horizontal line; fit scales by the longer side.
    return MinX <= MaxX && MinY <= MaxY && (MaxX > MinX || MaxY > MinY);
}

void CDXF::extend(const QPointF& p)
{
    // The first point sets the box itself, so no start value such as 0 can stretch it.
    if (boxEmpty_) {
        boxLeft_ = boxRight_ = p.x();
        boxTop_ = boxBottom_ = p.y();
        boxEmpty_ = false;
        return;
    }
    boxLeft_ = std::min(boxLeft_, p.x());
    boxRight_ = std::max(boxRight_, p.x());
    boxTop_ = std::min(boxTop_, p.y());
    boxBottom_ = std::max(boxBottom_, p.y());
}

// Runs readEntities at Scale 1 from a zero corner, with measuring_ making it grow the box instead
// of keeping objects. Position and block budget are put back afterwards, so the drawing pass
// starts from the same state. If nothing was measured the extents stay 0 and fit uses Scale 1.
void CDXF::measureEntities()
{
    const int entities = position_;
    const int64_t budget = budget_;
    MinX = MinY = MaxX = MaxY = 0;
    Scale = 1;
    measuring_ = true;
    readEntities();
    measuring_ = false;
    // The pass put a drawing point (x, y) at (x, -y).
    if (!boxEmpty_) {
        MinX = boxLeft_;
        MaxX = boxRight_;
        // Turning y over swaps the ends: y values 2 and 5 were placed at -2 and -5, so boxBottom_
        // -2 gives MinY 2 and boxTop_ -5 gives MaxY 5.
        MinY = -boxBottom_;
        MaxY = -boxTop_;
    }
    position_ = entities;
    budget_ = budget;
}

// An entry is kept as soon as the groups it needs are in, whatever their order within the entry;
// one that lacks a group is left out. A layer looks up its line type at once, so the LTYPE table
// has to come before the LAYER table for names other than CONTINUOUS. False means that the section
// broke off before ENDSEC.
bool CDXF::readTables()
{
    QByteArrayView kind, value;
    bool inTable = false;
    for (;;) {
        int code = readGroup(value);
        if (code == -1 || (code == 0 && value == "EOF"))
            return false;
        if (code == 0 && value == "ENDSEC")
            return true;
        if (code == 0 && value == "TABLE")
            inTable = true;
        else if (code == 0 && value == "ENDTAB")
            inTable = false;
        else if (code == 2 && (value == "LTYPE" || value == "LAYER" || value == "STYLE"))
            kind = value;
        // An entry starts with a 0 group that repeats the kind of its table, such as LAYER inside
        // the LAYER table.
        if (code != 0 || !inTable || value != kind)
            continue;
        // One entry; a 0 group ends it and is read again by the table loop.
        QByteArrayView name;
        // Here -1 and 0 stand for "not read yet"; a layer is stored once both have changed.
        int dash = -1, color = 0;
        bool off = true;
        Style style;
        bool hasHeight = false, hasWidth = false, hasOblique = false, hasFlags = false;
        for (;;) {
            const int at = position_;
            code = readGroup(value);
            if (code == 0 || code == -1) {
                position_ = at;
                break;
            }
            if (code == 2) {
                name = value;
            } else if (kind == "LTYPE" && code == 73) {
                dash = DxfDashStyle(integer(value));
            } else if (kind == "LAYER" && code == 6) {
                dash = lineTypeDash(value);
                // The layer stays out of the table, and entities that name it take the first layer
                // through layer().
                if (dash == -1)
                    break;
            } else if (kind == "LAYER" && code == 62) {
                color = integer(value);
                // A negative colour marks a layer that is switched off: -3 is colour 3 with off
                // set.
                off = color < 0;
                color = std::abs(color);
            } else if (kind == "STYLE") {
                if (code == 40)
                    style.Height = number(value), hasHeight = true;
                else if (code == 41)
                    style.WidthFactor = number(value), hasWidth = true;
                else if (code == 50)
                    style.Oblique = number(value), hasOblique = true;
                else if (code == 71)
                    style.Flags = integer(value), hasFlags = true;
            }
            if (kind == "LTYPE" && !name.isEmpty() && dash != -1) {
                // The table needs a key that owns its bytes; key() merely lends them, which is
                // enough for a lookup.
                LineTypes.insert(name.toByteArray(), dash);
                break;
            }
            if (kind == "LAYER" && !name.isEmpty() && color != 0 && dash != -1) {
                // The first entry of a repeated name stays, and LayerIndex keeps pointing at it.
                if (!LayerIndex.contains(key(name))) {
                    LayerIndex.insert(name.toByteArray(), int(Layers.size()));
                    Layers.push_back({ name.toByteArray(), color, dash, off });
                }
                break;
            }
            // A style needs these four values besides its name; without them it is not stored, and
            // a text that names it keeps its own height and slant.
            if (kind == "STYLE" && !name.isEmpty() && hasHeight && hasWidth && hasOblique && hasFlags) {
                Styles.insert(name.toByteArray(), style);
                break;
            }
        }
    }
}

// Notes where the entities of each stored block begin, without reading them; readInsert comes back
// to that place. Colours come from Layers, so the tables must have been read before.
bool CDXF::readBlocks()
{
    QByteArrayView value, name;
    bool inBlock = false;
    Block block;
    for (;;) {
        const int code = readGroup(value);
        if (code == -1 || (code == 0 && value == "EOF"))
            return false;
        if (code == 0 && value == "ENDSEC")
            return true;
        if (code == 0 && value == "ENDBLK") {
            inBlock = false;
        } else if (code == 0 && value == "BLOCK") {
            inBlock = true;
            name = {};
            block = {};
        } else if (inBlock) {
            if (code == 2) {
                name = value;
            } else if (code == 8) {
                const Layer* l = layer(value);
                // With no layers at all the colour stays unknown, and readInsert can still take it
                // from another group.
                block.Color = l ? l->Color : -1;
            } else if (code == 10) {
                block.BaseX = number(value);
            } else if (code == 20) {
                block.BaseY = number(value);
            } else if (code == 70) {
                block.Flags = integer(value);
            } else if (code == 3) {
                // The 3 group completes the block, so Start is the group after it. Clearing
                // inBlock keeps the 8, 10 and 20 groups of the entities that follow from being
                // taken for the block's own.
                block.Start = position_;
                Blocks.insert(name.toByteArray(), block);
                inBlock = false;
            }
        }
    }
}

// The longer side fills canvasWidth_ and the other keeps the proportion: extents of 200 by 100 on
// a canvas 400 wide give Scale 2 and a fitted size of 400 by 200.
void CDXF::fit()
{
    const double dx = MaxX - MinX, dy = MaxY - MinY;
    const double w = canvasWidth_;
    if (!(dx > 0) && !(dy > 0)) {
        Scale = 1;
        FittedWidth = FittedHeight = 0;
    } else if (dx < dy) {
        // dx may be 0 here, but dy is greater than it, so the division holds; the last branch
        // likewise divides by the side that is not 0.
        Scale = w / dy;
        FittedWidth = dx * Scale;
        FittedHeight = w;
    } else {
        Scale = w / dx;
        FittedWidth = w;
        FittedHeight = dy * Scale;
    }
}

// Turns y over, so that MaxY lands on 0: with MaxY 100 and Scale 2, y = 100 goes to 0 and y = 0 to
// 200. A point out of range throws and so fails the whole import, not just its entity.
QPointF CDXF::canvas(double x, double y) const
{
    const QPointF p(Scale * (x - MinX), Scale * (MaxY - y));
    if (!(std::fabs(p.x()) <= SvgLargestNumber) || !(std::fabs(p.y()) <= SvgLargestNumber))
        throw TDxfError();
    return p;
}

QPointF CDXF::placed(double x, double y, const Insertion* insertion) const
{
    if (!insertion)
        return canvas(x, y);
    // With base 1, scale 2 and insertion point 10, a block's x of 3 becomes 10 + 2 * (3 - 1) = 14
    // before canvas scales it to the drawing.
    return canvas(insertion->X + insertion->ScaleX * (x - insertion->BaseX),
        insertion->Y + insertion->ScaleY * (y - insertion->BaseY));
}

// Applies the groups that different kinds of entity share; codes without a case pass without
// effect. False means that the entity lies on a layer switched off and has to be dropped.
bool CDXF::common(int code, QByteArrayView value, Attributes& a, const Insertion* insertion) const
{
    switch (code) {
    case 8: {
        const int index = layerIndex(value);
        // Within a block the layer of the single entity does not hide it; readInsert has already
        // tested the layer of the insertion.
        if (index >= 0 && Layers[size_t(index)].Off && !insertion)
            return false;
        if (const Layer* l = layer(value)) {
            a.Dash = l->Dash;
            a.LayerColor = l->Color;
            // An entity in a block keeps the colour of the insertion until a 62 group changes it.
            if (!insertion)
                a.Color = l->Color;
        }
        break;
    }
    case 6:
        if (const int dash = lineTypeDash(value); dash != -1)
            a.Dash = dash;
        break;
    case 62: {
        // 256 names the layer's colour, 0 the block's; others outside the
        // table leave the colour.
        const int c = integer(value);
        // This relies on an 8 group read earlier in the entity; without one LayerColor is still 0.
        if (c == 256)
            a.Color = a.LayerColor;
        else if (c == 0)
            a.Color = insertion && insertion->Color >= 0 ? insertion->Color : 0;
        else if (c > 0 && c < 256)
            a.Color = c;
        break;
    }
    case 39:
        // A thickness of 0.5 at Scale 2 gives a width of 10. Negative values become 0.
        a.Width = std::clamp(number(value) * Scale * 10, 0.0, MaxLength);
        break;
    default:
        break;
    }
    return true;
}

// points must hold a start point, since size() - 1 would wrap round on an empty vector, and then
// three points for each segment. Points left over that fill no segment are cut off.
void CDXF::finish(TVecData& object, const Attributes& a, std::vector<QPointF> points, bool closed) const
{
    object.Kind = VecBezier;
    object.LineWidth = a.Width;
    object.RoundCaps = 1;
    object.LineColor = DxfColor(a.Color);
    object.DashStyle = uint8_t(std::clamp(a.Dash, 0, 5));
    object.Count = int32_t((points.size() - 1) / 3);
    // The points move in whole; only the flags are made.
    const size_t used = size_t(3 * object.Count + 1);
    points.resize(used);
    object.Points = std::move(points);
    // One bit for each point, rounded up to whole bytes: 13 points take (13 + 7) / 8 = 2 bytes.
    object.PointFlags.assign((used + 7) / 8, 0);
    if (closed)
        object.Closed = 1;
    // Starts inside out so that the first point sets all four sides. Control points count as well,
    // so the box can be larger than the curve.
    TileRect b { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
    for (const QPointF& p : object.Points)
        b = { std::min(b.left, Truncate(p.x())), std::min(b.top, Truncate(p.y())), std::max(b.right, Truncate(p.x())),
            std::max(b.bottom, Truncate(p.y())) };
    object.Bounds = b;
}

// POINT, LINE, CIRCLE, ELLIPSE and SOLID: a fixed set of groups.
bool CDXF::readFixed(QByteArrayView name, TVecData& object, const Insertion* insertion)
{
    static constexpr int pointGroups[] = { 10, 20 }, lineGroups[] = { 10, 20, 11, 21 },
                         circleGroups[] = { 10, 20, 40 }, ellipseGroups[] = { 10, 20, 11, 21, 40 },
                         solidGroups[] = { 10, 11, 12, 13, 20, 21, 22, 23 };
    std::span<const int> required = solidGroups;
    if (name == "POINT")
        required = pointGroups;
    else if (name == "LINE")
        required = lineGroups;
    else if (name == "CIRCLE")
        required = circleGroups;
    else if (name == "ELLIPSE")
        required = ellipseGroups;
    const bool solid = name == "SOLID";
    Attributes a = startAttributes(insertion);
    double v[41] = {};  // by group code: 10 .. 23 and 40
    size_t left = required.size();
    QByteArrayView value;
    // Reading stops at the last required group: attributes that come later have no effect, and the
    // calling loop skips them. An entity that ends before that is dropped.
    while (left > 0) {
        int code = 0;
        if (!entityGroup(code, value))
            return false;
        if (std::find(required.begin(), required.end(), code) != required.end()) {
            v[code] = number(value);
            --left;
        } else if (solid && code != 8 && code != 62) {
            continue;
        } else if (!common(code, value, a, insertion)) {
            return false;
        }
    }
    std::vector<QPointF> p;
    // Radii and half axes take this one factor from ScaleX, while placed moves the centre by both
    // scales.
    const double unit = insertion ? insertion->ScaleX * Scale : Scale;
    if (name == "POINT") {
        // A point is two dots across on the canvas; measured, it has no size.
        const QPointF c = placed(v[10], v[20], insertion), d = measuring_ ? QPointF() : QPointF(1, 1);
        p = { c - d, c - d, c + d, c + d };
    } else if (name == "LINE") {
        const QPointF a0 = placed(v[10], v[20], insertion), b0 = placed(v[11], v[21], insertion);
        p = { a0, a0, b0, b0 };
    } else if (name == "CIRCLE") {
        const QPointF c = placed(v[10], v[20], insertion);
        const double r = v[40] * unit;
        ellipsePoints(p, c.x() - r, c.y() - r, c.x() + r, c.y() + r);
    } else if (name == "ELLIPSE") {
        const QPointF c = placed(v[10], v[20], insertion);
        // Groups 11 and 21 hold the main axis relative to the centre. The longer of its two parts
        // becomes the half axis and the other is dropped, so the ellipse lies along x or y: (4, 0)
        // with ratio 0.5 at unit 1 gives a box of 8 by 4.
        const double ax = std::fabs(v[11] * unit), by = std::fabs(v[21] * unit), ratio = v[40];
        if (ax >= by)
            ellipsePoints(p, c.x() - ax, c.y() - ax * ratio, c.x() + ax, c.y() + ax * ratio);
        else
            ellipsePoints(p, c.x() - by * ratio, c.y() - by, c.x() + by * ratio, c.y() + by);
    } else {
        const QPointF c1 = placed(v[10], v[20], insertion), c2 = placed(v[11], v[21], insertion);
        const QPointF c3 = placed(v[12], v[22], insertion), c4 = placed(v[13], v[23], insertion);
        // The third and fourth corners change places, because a SOLID lists its corners in a
        // zigzag: (0,0), (1,0), (0,1), (1,1) taken in file order would cross itself.
        p = { c1 };
        for (const QPointF& to : { c2, c4, c3, c1 })
            addStraight(p, to);
        // Replaces the dash that the layer group may have set.
        a.Dash = 1;
    }
    finish(object, a, std::move(p), name == "CIRCLE" || name == "ELLIPSE" || solid);
    // A SOLID whose colour comes out as 0, as number 7 does, keeps its outline and gets no fill.
    if (solid && object.LineColor != 0) {
        object.FillColor = object.LineColor;
        object.Filled = 1;
    }
    return true;
}

// Reads on over the 0 groups of its VERTEX records up to SEQEND, which is why it calls readGroup
// and not entityGroup. Layer and colour groups of a vertex also go through common, so the last one
// read decides for the whole line.
bool CDXF::readPolyline(TVecData& object, const Insertion* insertion)
{
    Attributes a = startAttributes(insertion);
    bool closed = false, drop = false, inVertices = false, hasX = false;
    double x = 0;
    std::vector<QPointF> p;
    QByteArrayView value;
    for (;;) {
        const int code = readGroup(value);
        if (code == -1)
            return false;
        if (code == 0) {
            if (value == "SEQEND")
                break;
            if (value == "VERTEX") {
                inVertices = true;
                continue;
            }
            // Some other entity began before SEQEND: step back to its 0 group so that the calling
            // loop reads it, and give up this one.
            position_ = lastGroup_;
            return false;
        }
        // Codes mean different things before and after the first VERTEX: a 70 there is the closed
        // flag of the line, later a flag of one vertex, and a 10 or 20 before it is no vertex.
        if (!inVertices && code == 66)
            drop = integer(value) != 1;
        else if (!inVertices && code == 70)
            closed = integer(value) == 1;
        else if (inVertices && code == 10)
            x = number(value), hasX = true;
        else if (inVertices && code == 20 && hasX) {
            addVertex(p, placed(x, number(value), insertion));
            hasX = false;
        } else if (!common(code, value, a, insertion)) {
            // Only marked, not returned, so that the vertices are still read through to SEQEND.
            drop = true;
        }
    }
    // Two vertices are the least that make a segment: one start point and three more.
    if (drop || p.size() < 4)
        return false;
    if (closed)
        addStraight(p, p.front());
    finish(object, a, std::move(p), closed);
    return true;
}

// The vertices lie within the entity itself, so entityGroup bounds the reading. The loop ends with
// the vertex that completes the count of the 90 group; fewer vertices than announced, or no count,
// drop the entity.
bool CDXF::readLwPolyline(TVecData& object, const Insertion* insertion)
{
    Attributes a = startAttributes(insertion);
    int count = -1;
    bool closed = false, hasX = false;
    double x = 0;
    std::vector<QPointF> p;
    QByteArrayView value;
    int vertices = 0;
    while (count < 0 || vertices < count) {
        int code = 0;
        if (!entityGroup(code, value))
            return false;
        if (code == 90) {
            count = integer(value);
            if (count <= 0)
                return false;
            // A hostile count must not reserve much: the vertices read say.
            p.reserve(size_t(std::min(count, 1024)) * 3 + 1);
        } else if (code == 66) {
            if (integer(value) != 1)
                return false;
        } else if (code == 70) {
            closed = integer(value) == 1;
        } else if (code == 10) {
            // hasX pairs the coordinates: a 20 counts as a vertex only after a 10 of its own.
            x = number(value), hasX = true;
        } else if (code == 20 && hasX) {
            addVertex(p, placed(x, number(value), insertion));
            hasX = false;
            ++vertices;
        } else if (!common(code, value, a, insertion)) {
            return false;
        }
    }
    if (p.size() < 4)
        return false;
    // The closing edge is drawn like any other: a segment back to the first
    // vertex, unless the last vertex is already there.
    if (closed && p.back() != p.front())
        addStraight(p, p.front());
    finish(object, a, std::move(p), closed);
    return true;
}

// Takes the control points of the spline directly as those of a chain of Bézier segments; knots
// are passed over. index counts the points in the file against the 73 group, taken counts those
// kept.
bool CDXF::readSpline(TVecData& object, const Insertion* insertion)
{
    Attributes a = startAttributes(insertion);
    int kind = 0, count = -1, taken = 0, index = 0;
    bool hasX = false;
    double x = 0;
    std::vector<QPointF> p;
    QByteArrayView value;
    while (count < 0 || index < count) {
        int code = 0;
        if (!entityGroup(code, value))
            return false;
        if (code == 70) {
            kind = integer(value);
        } else if (code == 73) {
            count = integer(value);
            if (count <= 0)
                return false;
        } else if (code == 10) {
            x = number(value), hasX = true;
        } else if (code == 20 && hasX) {
            ++index;
            hasX = false;
            // Of a non-planar spline the points numbered 5, 9, 13 ... are left out.
            if (kind == 8 || index < 5 || (index - 5) % 4 != 0) {
                p.push_back(placed(x, number(value), insertion));
                ++taken;
            }
        } else if (!common(code, value, a, insertion)) {
            return false;
        }
    }
    if (taken < 4)
        return false;
    // Cuts the tail that fills no segment: 6 points taken become 5 / 3 * 3 + 1 = 4, while 7 stay
    // 7.
    p.resize(size_t((taken - 1) / 3 * 3 + 1));
    finish(object, a, std::move(p), kind == 1);
    return true;
}

// Reads the entity to its end, since its groups may follow in another order, and works out
// position and size afterwards. In the measuring pass it grows the box and returns false, so no
// object comes of it.
bool CDXF::readText(TVecData& object)
{
    Attributes a;
    QString text;
    QByteArrayView style, value;
    QPointF first, second;
    double rawFirst = 0, rawSecond = 0, height = 0, rotation = 0, oblique = 0, x1 = 0, x2 = 0;
    bool hasX1 = false, hasX2 = false, off = false;
    int horizontal = -1, vertical = -1;
    for (;;) {
        int code = 0;
        if (!entityGroup(code, value))
            break;
        switch (code) {
        // The local variable hides the method of the same name, hence this->.
        case 1: text = this->text(value); break;
        case 10: x1 = number(value), hasX1 = true; break;
        // The x read before is used here, so a 10 has to precede its 20. rawFirst keeps the
        // unscaled x for the width of a text fitted between two points.
        case 20: first = canvas(x1, number(value)), rawFirst = x1; break;
        case 11: x2 = number(value), hasX2 = true; break;
        case 21: second = canvas(x2, number(value)), rawSecond = x2; break;
        case 40: height = number(value); break;
        case 50: rotation = number(value); break;
        case 51: oblique = number(value); break;
        case 72: horizontal = integer(value); break;
        case 73: vertical = integer(value); break;
        case 7: {
            style = value;
            const auto s = Styles.constFind(key(value));
            if (s != Styles.constEnd()) {
                // The style fills in a height while none is known; a 40 group read later still
                // replaces it.
                if (s->Height > 0 && height == 0)
                    height = s->Height;
                if (s->Oblique != 0 && s->Oblique != -1 && oblique == 0)
                    oblique = s->Oblique;
            }
            break;
        }
        default:
            if (!common(code, value, a, nullptr))
                off = true;
            break;
        }
    }
    (void)hasX1;
    (void)hasX2;
    if (off)
        return false;
    QPointF at = first;
    int dots = 0;
    // These alignments place the text by its second point, groups 11 and 21.
    if (horizontal == 1 || horizontal == 2 || horizontal == 3 || horizontal == 5)
        at = second;
    if (horizontal == 4) {
        // The height follows from the span between the two points: 30 units apart at Scale 1 with
        // 10 characters give 30 * 2 / 10 = 6 dots. Empty text is excluded from the division.
        dots = text.isEmpty() ? 0 : Truncate(std::clamp((rawSecond - rawFirst) * 2 * Scale / text.size() + 0.5, -MaxLength, MaxLength));
        at = second + QPointF(0, dots / 2.0);
    } else {
        dots = Truncate(std::clamp(height * Scale + 0.5, -MaxLength, MaxLength));
        if (vertical == 1 || vertical == 3)
            at = second;
        else if (vertical == 2)
            at = second + QPointF(0, dots / 2.0);
    }
    if (measuring_) {
        // Taken in drawing units without rounding to dots: at Scale 1 a text 0.2 units high would
        // otherwise shrink to nothing.
        const double h = horizontal != 4 ? height : text.isEmpty() ? 0 : (rawSecond - rawFirst) * 2 / text.size();
        measureText(text, at, h, Truncate(-rotation * 10 - 0.5));
        return false;
    }
    object.Kind = VecPlainText;
    object.Text = text;
    object.Count = int32_t(text.size());
    object.LineColor = DxfColor(a.Color);
    LOGFONTW& font = object.Font;
    font.lfHeight = dots;
    font.lfWidth = 0;
    // In tenths of a degree with the sign turned over: a rotation of 90 gives -900.
    font.lfEscapement = Truncate(-rotation * 10 - 0.5);
    font.lfOrientation = Truncate(-oblique * 10 - 0.5);
    font.lfWeight = Truncate(a.Width);
    font.lfPitchAndFamily = 1;  // fixed pitch
    QFont measure;
    // A pixel size must be positive, so a height of 0 or less is measured as 1. The width comes
    // from the default font and is an estimate for Bounds.
    measure.setPixelSize(std::clamp(dots, 1, 4096));
    const double cx = std::min(QFontMetricsF(measure).horizontalAdvance(text), MaxLength);
    const double angle = font.lfEscapement / 10.0 * std::numbers::pi / 180;
    const int left = Truncate(at.x()), top = Truncate(at.y() - dots);
    object.Bounds = { left, top, Truncate(left + cx * std::cos(angle) - dots * std::sin(angle)),
        Truncate(top - cx * std::sin(angle) - dots * std::cos(angle)) };
    return true;
}

// A text is drawn with its cell standing on its box's top (top = the point
// less the height, as the text's box is made below): the box grows by the
// four corners of that cell, turned as the text is.
void CDXF::measureText(const QString& text, const QPointF& at, double height, int escapement)
{
    // Measured at one large size and scaled down, because a pixel size is a whole number and
    // heights in drawing units may be fractions: an advance of 3000 at height 0.5 gives 1.5.
    constexpr int ReferencePixels = 1000;
    QFont measure;
    measure.setPixelSize(ReferencePixels);
    const double h = std::clamp(std::fabs(height), 0.0, MaxLength);
    const double cx = std::min(QFontMetricsF(measure).horizontalAdvance(text) * h / ReferencePixels, MaxLength);
    const double angle = escapement / 10.0 * std::numbers::pi / 180;
    const QPointF base(at.x(), at.y() - h);
    const QPointF along(cx * std::cos(angle), -cx * std::sin(angle)), up(-h * std::sin(angle), -h * std::cos(angle));
    for (const QPointF& corner : { base, base + along, base + up, base + along + up })
        extend(corner);
}

// Jumps to the block's entities, reads them with the insertion's placement and colour, and returns
// to the group after the INSERT. The entities are assigned to one object in turn, so an INSERT
// yields at most one.
bool CDXF::readInsert(TVecData& object)
{
    Insertion record;
    bool named = false, off = false;
    QByteArrayView value;
    for (;;) {
        int code = 0;
        if (!entityGroup(code, value))
            break;
        switch (code) {
        case 8: {
            const auto found = LayerIndex.constFind(key(value));
            if (found != LayerIndex.constEnd() && Layers[size_t(*found)].Off)
                off = true;
            // Layer and block supply a colour only while none is known, so the first of the two
            // groups in the file wins; a 62 group from 0 to 255 replaces it in either case.
            if (const Layer* l = layer(value); l && record.Color < 0)
                record.Color = l->Color;
            break;
        }
        case 2: {
            const auto block = Blocks.constFind(key(value));
            if (block == Blocks.constEnd()) {
                off = true;
                break;
            }
            named = true;
            if (record.Color < 0)
                record.Color = block->Color;
            record.BaseX = block->BaseX;
            record.BaseY = block->BaseY;
            record.Start = block->Start;
            break;
        }
        case 62: {
            const int c = integer(value);
            // 256 and other values outside the table leave the colour from the layer or block.
            if (c >= 0 && c < 256)
                record.Color = c;
            break;
        }
        case 10: record.X = number(value); break;
        case 20: record.Y = number(value); break;
        case 41: record.ScaleX = number(value); break;
        case 42: record.ScaleY = number(value); break;
        default: break;
        }
    }
    if (off || !named || record.Start < 0)
        return false;
    // entityGroup has stepped back, so this is the 0 group after the INSERT, where readEntities
    // has to go on.
    const int resume = position_;
    position_ = record.Start;
    for (;;) {
        // The budget is shared by the insertions of a pass: a large block inserted many times
        // would otherwise multiply the reading without limit. Running out fails the whole import.
        if (--budget_ < 0)
            throw TDxfError();
        const int code = readGroup(value);
        if (value == "ENDBLK" || code == -1)
            break;
        if (code != 0)
            continue;
        if (value == "EOF") {
            // A block that runs into the end of the file gives no object, even if some of its
            // entities were read.
            position_ = resume;
            return false;
        }
        if (value == "ENDSEC")
            break;
        auto replacement = std::make_unique<TVecData>(layerKey_);
        if (value != "ARC" && readEntity(value, *replacement, &record) && !replacement->Points.empty())
            object.Assign(*replacement);
    }
    position_ = resume;
    return !object.Points.empty();
}

// False means that nothing is to be kept. position_ may then stand in the middle of the entity,
// and the calling loops skip ahead to the next 0 group.
bool CDXF::readEntity(QByteArrayView name, TVecData& object, const Insertion* insertion)
{
    if (name == "POINT" || name == "LINE" || name == "CIRCLE" || name == "ELLIPSE" || name == "SOLID")
        return readFixed(name, object, insertion);
    if (name == "POLYLINE")
        return readPolyline(object, insertion);
    if (name == "LWPOLYLINE")
        return readLwPolyline(object, insertion);
    if (name == "SPLINE")
        return readSpline(object, insertion);
    if (!insertion && name == "TEXT")
        return readText(object);
    // INSERT is read outside blocks only, so blocks do not nest and one that inserts itself cannot
    // recurse.
    if (!insertion && name == "INSERT")
        return readInsert(object);
    return false;
}

// Serves both passes: drawing keeps the objects, measuring takes their points into the box and
// lets them go.
void CDXF::readEntities()
{
    QByteArrayView value;
    for (;;) {
        const int code = readGroup(value);
        if (code == -1 || (code == 0 && (value == "EOF" || value == "ENDSEC")))
            return;
        if (code != 0)
            continue;
        static const QByteArrayView kinds[] = { "POINT", "LINE", "CIRCLE", "POLYLINE", "ELLIPSE", "TEXT", "SOLID",
            "INSERT", "SPLINE", "LWPOLYLINE" };
        // Checked before the object is made, so that other entity names cost no allocation.
        if (std::find(std::begin(kinds), std::end(kinds), value) == std::end(kinds))
            continue;
        auto object = std::make_unique<TVecData>(layerKey_);
        if (!readEntity(value, *object, nullptr))
            continue;
        if (!measuring_)
            Objects.push_back(std::move(object));
        else
            for (const QPointF& p : object->Points)
                extend(p);
    }
}

// A missing TABLES or BLOCKS section is accepted, while one that breaks off ends the import with
// NoError and no objects. The result is ErrReadFile once a reader throws.
TMessageCode CDXF::Import()
{
    budget_ = BlockGroupBudget;
    try {
        const THeader header = readHeader();
        if (header == THeader::Failed)
            return NoError;
        if (findSection("TABLES") && !readTables())
            return NoError;
        if (findSection("BLOCKS") && !readBlocks())
            return NoError;
        if (!findSection("ENTITIES"))
            return NoError;
        if (header != THeader::Extents || !usableExtents())
            measureEntities();
        // Must follow measuring, which changes Scale and the extents, and precede the drawing
        // pass, which places points by them.
        fit();
        readEntities();
    } catch (const TDxfError&) {
        // Objects read before the error go too, so a failed import leaves no partial drawing.
        Objects.clear();
        return ErrReadFile;
    }
    return NoError;
}

TMessageCode ImportDXF(const QByteArray& bytes, int canvasWidth, TVecList& objects, int32_t layerKey)
{
    CDXF reader(bytes, canvasWidth, layerKey);
    const TMessageCode code = reader.Import();
    // Tested before the move below, so objects is left as it was on either error; on success the
    // new objects are added after those already in the list.
    if (code == NoError && !SettleInVecReach(reader.Objects))
        return ErrDrawingBeyondReach;
    if (code == NoError)
        for (auto& object : reader.Objects)
            objects.push_back(std::move(object));
    return code;
}
