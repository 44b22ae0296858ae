/*
 * Turns the text of an SVG document into vector objects appended to a caller's list. ImportSVG
 * tries a stream reader first and then a more lenient fallback; each pass prepares the text,
 * parses it into a node tree, finds the svg root and walks it in document order. The order
 * matters, because fill patterns, motif parents and path ids are collected on the way and looked
 * up by elements that come later. Groups whose kind attribute is text, pattern or motive carry
 * records from which richer objects are rebuilt than the plain elements describe. Conversion
 * errors end a pass, except while a text is being read, where they cost just that text.
 */
#include "vectorio/Svg2Vector.h"

#include "foundation/ErrorLog.h"
#include "vector/RichTextLayout.h"
#include "vector/VecReach.h"
#include "vector/WordList.h"
#include "vectorio/SvgNumbers.h"
#include "vectorio/SvgText.h"

#include <boost/regex.hpp>

#include <stdexcept>

namespace {

// Declarations past this count are not collected, so references to them stay in the text as
// written.
constexpr size_t MaxEntities = 256;
constexpr size_t MaxExpandedText = size_t(64) << 20;

// Accepts null, so callers can pass a Parent pointer without testing it first.
bool isElement(const TSvgNode* node, const char16_t* name)
{
    return node && !node->IsText() && node->Name == QStringView(name);
}

// The group's first attribute is kind="<kind>".
bool firstKind(const TSvgNode& group, const char16_t* kind)
{
    return isElement(&group, u"g") && !group.Attributes.empty() && group.Attributes.front().first == u"kind"
        && group.Attributes.front().second == QStringView(kind);
}

// Throws when the attribute is missing. Callers in the walk do not catch this, so a motive group
// without a number fails the whole pass, not just the element.
int secondAttributeNumber(const TSvgNode& group)
{
    if (group.Attributes.size() < 2)
        throw TSvgConversionError();
    return ParseInt(group.Attributes[1].second);
}

// The element of the tree under node whose id is id.
const TSvgNode* elementById(const TSvgNode& node, const QString& id)
{
    if (node.IsText())
        return nullptr;
    if (const QString* own = node.Attribute(QStringLiteral("id")); own && *own == id)
        return &node;
    for (const auto& child : node.Children)
        if (const TSvgNode* found = elementById(*child, id))
            return found;
    return nullptr;
}

// A length that does not parse as a number is tried again without its last two characters, so
// "210mm" gives 210: the unit is dropped, not converted. The min keeps the cut within texts
// shorter than two characters.
double rootLength(const QString& text)
{
    double v = 0;
    if (TryParseReal(text, v))
        return v;
    return ParseReal(QStringView(text).chopped(std::min<qsizetype>(2, text.size())));
}

} // namespace

// ---- text before parsing ------------------------------------------------------------------

bool TSVG2Vector::FindEntities(const std::string& text, TSvgEntities& entities)
{
    try {
        // Matches a name and a quoted value with exactly one space between them, so external
        // declarations, which have a keyword before the quote, are passed over. Angle brackets are
        // excluded from the value, which keeps a match from running into the next declaration.
        static const boost::regex declaration("ENTITY (\\w+) \"([^><]*)?\"");
        auto from = text.cbegin();
        boost::smatch match;
        while (entities.Names.size() < MaxEntities && boost::regex_search(from, text.cend(), match, declaration)) {
            entities.Names.push_back(match[1].str());
            entities.Values.push_back(match[2].matched ? match[2].str() : std::string());
            from = match[1].second;
        }
    } catch (const std::runtime_error&) {
        // The library gave up on the text: it is read without declarations.
        return false;
    }
    return !entities.Names.empty();
}

// Replaces the references of one entity after another, in order of declaration. A value may
// therefore use entities declared after its own: with a = "x&b;" declared before b, "&a;" becomes
// "x&b;" and the pass for b completes it. Inserted values are not searched again in the same pass,
// so an entity naming itself cannot loop.
bool TSVG2Vector::ReplaceEntities(std::string& text, const TSvgEntities& entities, size_t limitBase)
{
    // A text of 1 MiB may grow to 8 MiB; from 8 MiB upwards the fixed ceiling of 64 MiB applies.
    const size_t limit = std::min(MaxExpandedText, limitBase * 8);
    try {
        for (size_t e = 0; e < entities.Names.size(); ++e) {
            const boost::regex reference("&" + entities.Names[e] + ";");
            const std::string& value = entities.Values[e];
            std::string out;
            auto from = text.cbegin();
            boost::smatch match;
            while (boost::regex_search(from, text.cend(), match, reference)) {
                out.append(from, match[0].first);
                out.append(value);  // taken literally, never as a format
                // Tested after each insertion, since nested entities can multiply the text long
                // before a pass ends.
                if (out.size() > limit)
                    return false;
                from = match[0].second;
            }
            out.append(from, text.cend());
            // The rest after the last reference counts towards the limit too.
            if (out.size() > limit)
                return false;
            text.swap(out);
        }
    } catch (const std::runtime_error&) {
        // The text may already hold the replacements of earlier entities here, so a caller must
        // discard it on false.
        return false;
    }
    return true;
}

// Gives the text to parse, or an empty array when the bytes hold no XML declaration or no svg tag,
// which ReadSVGFile takes as failure. What lies between the document type declaration and the svg
// tag is cut out, so entities have to be expanded here, before the parser sees the text.
QByteArray TSVG2Vector::WorkingText(const QByteArray& bytes) const
{
    if (!bytes.contains("<?xml"))
        return {};
    const qsizetype doctype = bytes.indexOf("<!DOCTYPE");
    const qsizetype svg = bytes.indexOf("<svg");
    if (svg < 0)
        return {};
    QByteArray text;
    if (doctype < 0) {
        // A view of the caller's bytes, which outlive the read; a
        // truncation below makes its own copy.
        text = QByteArray::fromRawData(bytes.constData() + svg, bytes.size() - svg);
    } else {
        text = bytes.left(doctype) + bytes.mid(svg);
        // The fallback pass leaves references unexpanded, so a file that fails because of its
        // expanded entities gets a second chance without them.
        if (!FallBack) {
            std::string whole = bytes.toStdString();
            TSvgEntities entities;
            if (FindEntities(whole, entities) && ReplaceEntities(whole, entities, size_t(bytes.size())))
                text = bytes.left(doctype)
                    + (size_t(svg) < whole.size() ? QByteArray::fromStdString(whole.substr(size_t(svg))) : QByteArray());
        }
    }
    // The text ends at the first zero byte; what follows it is not parsed.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// ---- the read -----------------------------------------------------------------------------

const TSvgNode* TSVG2Vector::findRoot(const TSvgNode& document) const
{
    // The stream reader's tree must have svg as its first element, or the pass fails. The fallback
    // accepts the first svg found at any depth, searching depth first.
    if (!FallBack) {
        for (const auto& child : document.Children)
            if (!child->IsText())
                return child->Name == u"svg" ? child.get() : nullptr;
        return nullptr;
    }
    if (isElement(&document, u"svg"))
        return &document;
    for (const auto& child : document.Children)
        if (const TSvgNode* found = findRoot(*child))
            return found;
    return nullptr;
}

bool TSVG2Vector::ReadSVGFile(const QString& folder, const QByteArray& bytes)
{
    ImportFolder = folder;
    if (bytes.isEmpty() || bytes.size() > MaxSvgFileSize)
        return false;
    const QByteArray text = WorkingText(bytes);
    if (text.isEmpty())
        return false;
    const std::unique_ptr<TSvgNode> document = FallBack ? ParseWithTinyXml(text) : ParseWithStreamReader(text);
    if (!document)
        return false;
    const TSvgNode* root = findRoot(*document);
    if (!root)
        return false;
    // The root size and the walk both convert numbers, and an exception from either gives false.
    // Objects appended up to then stay in the list; ImportSVG removes them.
    try {
        ReadRootSize(*root);
        SearchSVGNode(*root);
    } catch (const TSvgConversionError&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

void TSVG2Vector::ReadRootSize(const TSvgNode& root)
{
    for (const auto& [name, value] : root.Attributes) {
        if (name == u"width")
            RootWidth = rootLength(value);
        else if (name == u"height")
            RootHeight = rootLength(value);
    }
}

// ---- the walk -----------------------------------------------------------------------------

void TSVG2Vector::SearchSVGNode(const TSvgNode& node)
{
    if (node.IsText())
        return;
    // Tested before the children, because a text element has content of its own that readText
    // handles as a unit.
    if (node.Name == u"text") {
        readText(node);
        return;
    }
    // An element with children is treated as a container: the walk goes into it, and the readers
    // below get just the leaves.
    if (!node.Children.empty()) {
        for (const auto& child : node.Children)
            SearchSVGNode(*child);
        return;
    }
    if (node.Name == u"path")
        readPath(node);
    else if (node.Name == u"image")
        readPattern(node);
    else
        readShape(node);
}

// The returned pointer stays valid while the list grows, since the list moves the owning pointers
// and not the objects. MotiveParents and the text path links rely on this.
TVecData* TSVG2Vector::append(std::unique_ptr<TVecData> object)
{
    ObjectList.push_back(std::move(object));
    return ObjectList.back().get();
}

// True for content of a pattern tile, which must not become an object on the page. The nearest svg
// or switch above the element ends the search.
bool TSVG2Vector::isInPattern(const TSvgNode& element)
{
    for (const TSvgNode* p = element.Parent; p; p = p->Parent) {
        if (isElement(p, u"svg") || isElement(p, u"switch"))
            return false;
        if (isElement(p, u"pattern"))
            return true;
    }
    return false;
}

// The repetitions of a motif that the writer places after the motif's own
// path and elements draw in other viewers; the motif rebuilds them, so a
// text group (with its path) among them is not read as an object of its own.
bool TSVG2Vector::isMotifRepetition(const TSvgNode& element)
{
    // Tracks the branch by which the climb arrives, so that at the motive group it can be compared
    // with the first child, which holds the motif's own path.
    const TSvgNode* child = &element;
    for (const TSvgNode* p = element.Parent; p; child = p, p = p->Parent) {
        if (isElement(p, u"svg") || isElement(p, u"switch") || isElement(p, u"lumora_pattern"))
            return false;
        if (firstKind(*p, u"motive"))
            return p->Children.empty() || p->Children.front().get() != child;
    }
    return false;
}

// The last matching child wins, and the record is empty when there is none. The fallback tree may
// deliver the record as plain text, so text nodes count there as well.
QString TSVG2Vector::groupRecord(const TSvgNode& group, int skipFirst) const
{
    QString record;
    for (size_t i = size_t(skipFirst); i < group.Children.size(); ++i) {
        const TSvgNode& child = *group.Children[i];
        if (child.NodeType == TSvgNode::CData || (FallBack && child.NodeType == TSvgNode::Text))
            record = child.Value;
    }
    return record;
}

// Climbs through an unbroken chain of g elements to the nearest one of kind text or pattern. For a
// text group it also sets TextGroupFlag, by which readText tells that a text has a record; the
// return value does not distinguish the two kinds.
bool TSVG2Vector::getGroupRecord(const TSvgNode& element, QString& record)
{
    for (const TSvgNode* p = element.Parent; isElement(p, u"g"); p = p->Parent) {
        for (const auto& [name, value] : p->Attributes) {
            if (name != u"kind" || (value != u"text" && value != u"pattern"))
                continue;
            if (value == u"text")
                TextGroupFlag = true;
            record = groupRecord(*p, 0);
            return true;
        }
    }
    return false;
}

// Classifies a path by its surroundings: 0 or more is the number of the motive group whose first
// child it is, -1 means no motif, -2 an element inside lumora_pattern, -3 a later child of a
// motive group. Pattern groups in between are climbed through, and then the group, not the path,
// has to be the first child.
int TSVG2Vector::getMotiveRole(const TSvgNode& node, QString& record) const
{
    const TSvgNode* p = node.Parent;
    if (!p || isElement(p, u"svg") || isElement(p, u"switch"))
        return -1;
    if (firstKind(*p, u"motive")) {
        if (p->Children.empty() || p->Children.front().get() != &node)
            return -3;
        const int role = secondAttributeNumber(*p);
        // Child 0 is the branch with the path itself, so the record is looked for from child 1 on.
        record = groupRecord(*p, 1);
        return role;
    }
    if (firstKind(*p, u"pattern"))
        return getMotiveRole(*p, record);
    if (isElement(p, u"lumora_pattern"))
        return -2;
    return -1;
}

// Finds the number of the motive group around a motif element, or -1. For a path in lumora_pattern
// in a motive group numbered 3, readPath passes the path's parent, lumora_pattern, and gets 3.
int TSVG2Vector::getMotiveNumber(const TSvgNode& element) const
{
    const TSvgNode* p = element.Parent;
    if (!p)
        return -1;
    if (firstKind(*p, u"motive"))
        return secondAttributeNumber(*p);
    if (firstKind(*p, u"pattern") || isElement(p, u"lumora_pattern"))
        return getMotiveNumber(*p);
    return -1;
}

void TSVG2Vector::readPath(const TSvgNode& node)
{
    if (isInPattern(node))
        return;
    QString record;
    const int role = getMotiveRole(node, record);
    // Role -1 needs the second test because getMotiveRole stops at an ordinary group, while a
    // repetition may be wrapped in one.
    if (role == -3 || (role == -1 && isMotifRepetition(node)))
        return;
    const int number = role == -2 ? getMotiveNumber(*node.Parent) : 0;
    if (role == -2 && number == -1)
        return;
    SVGPath reader(LayerKey);
    auto object = std::make_unique<TVecData>(LayerKey);
    reader.ReadAttributes(node, *object);
    const std::vector<TSvgSubpath> subpaths = reader.SplitSubpaths();
    if (subpaths.empty() || !reader.BuildSubpath(*object, subpaths.front()))
        return;
    std::vector<std::unique_ptr<TVecData>> copies;
    // Fill patterns are applied to paths of a single subpath, and only patterns read earlier in
    // the walk are in the list.
    if (subpaths.size() == 1 && !reader.PatternId.isEmpty())
        ApplyPattern(*object, reader.PatternId, Patterns);
    // Further subpaths become objects of their own with the attributes of the first. One that
    // cannot be built is skipped alone, whereas a failing first subpath drops the whole path.
    // Motif elements keep just their first subpath.
    for (size_t i = 1; i < subpaths.size() && role != -2; ++i) {
        auto copy = CopyOf(*object, LayerKey);
        if (reader.BuildSubpath(*copy, subpaths[i]))
            copies.push_back(std::move(copy));
    }
    // Taken before the move below empties object; the motive record is parsed into the object
    // after it has entered the list.
    TVecData* first = object.get();
    if (role == -2) {
        // The parent was registered when the motive's first path was read. Without a matching
        // parent that has a motif path, the element is still owned here and is discarded on
        // return.
        for (const TMotiveParent& parent : MotiveParents) {
            if (parent.Number == number && parent.Object->MotifPath) {
                parent.Object->Children.push_back(std::move(object));
                break;
            }
        }
    } else {
        append(std::move(object));
        for (auto& copy : copies)
            append(std::move(copy));
        if (role >= 0) {
            reader.ParseMotiveRecord(record, *first);
            MotiveParents.push_back({ role, first });
        }
    }
    // An id refers to the last object in the list: a path of three subpaths added to five objects
    // is found under index 7.
    for (const auto& [name, value] : node.Attributes)
        if (name == u"id" && !ObjectList.empty())
            PathIds.push_back({ value, int(ObjectList.size()) - 1 });
}

void TSVG2Vector::readShape(const TSvgNode& node)
{
    const QString& name = node.Name;
    std::unique_ptr<SVGElement> reader;
    if (name == u"rect")
        reader = std::make_unique<SVGRect>(LayerKey);
    else if (name == u"ellipse")
        reader = std::make_unique<SVGEllipse>(LayerKey);
    else if (name == u"circle")
        reader = std::make_unique<SVGCircle>(LayerKey);
    else if (name == u"line")
        reader = std::make_unique<SVGLine>(LayerKey);
    else if (name == u"polyline" || name == u"polygon")
        reader = std::make_unique<SVGPoly>(LayerKey, name == u"polygon");
    // Element names without a reader end here, so unknown leaves are ignored.
    if (!reader || isInPattern(node))
        return;
    auto object = std::make_unique<TVecData>(LayerKey);
    if (!reader->ReadAttributes(node, *object) || object->Points.empty())
        return;
    if (name == u"polyline") {
        object->Closed = 0;
    } else if (name == u"polygon") {
        // The polygon comes back open, its first point twice and its last
        // point left out.
        const int n = object->Count;
        // With n = 4 the 13 new points are P0, P0, P1 up to P11, and P12 is dropped. The size
        // stays 3n + 1, as the object's other point data expects after ResizePoints.
        std::vector<QPointF> points;
        points.reserve(size_t(3 * n + 1));
        points.push_back(object->Points[0]);
        points.insert(points.end(), object->Points.begin(), object->Points.begin() + 3 * n);
        object->ResizePoints(3 * n + 1);
        object->Points = std::move(points);
        object->Closed = 0;
    }
    append(std::move(object));
}

// A motif's texts are written only among its copies, every copy holding
// them in element order, one text group each: the groups of the first
// copy give the motif's own. The motif of such a group, or none.
TVecData* TSVG2Vector::motifOfFirstCopy(const TSvgNode& text, const TSvgNode*& group) const
{
    // After the climb, piece is the direct child of the motive group that contains the text; it
    // must itself be a text group.
    const TSvgNode* piece = &text;
    const TSvgNode* motifGroup = text.Parent;
    while (motifGroup && !firstKind(*motifGroup, u"motive")) {
        piece = motifGroup;
        motifGroup = motifGroup->Parent;
    }
    if (!motifGroup || !firstKind(*piece, u"text"))
        return nullptr;
    int index = -1, groups = 0;
    for (const auto& child : motifGroup->Children) {
        if (!firstKind(*child, u"text"))
            continue;
        if (child.get() == piece)
            index = groups;
        ++groups;
    }
    const int number = secondAttributeNumber(*motifGroup);
    for (const TMotiveParent& parent : MotiveParents) {
        if (parent.Number != number || !parent.Object->MotifPath)
            continue;
        // Six text groups for three copies make two texts per copy, so indexes 0 and 1 are adopted
        // and 2 to 5 are repetitions. A number of groups that does not divide evenly gives no
        // motif. The count is a divisor and must not be zero.
        const int copies = MotifCountInReach(parent.Object->MotifCount);
        if (groups % copies != 0 || index >= groups / copies)
            return nullptr;
        group = piece;
        return parent.Object;
    }
    return nullptr;
}

// A motif's own text read from its first copy. The box there follows the
// copy, so it is laid out again from the text's anchor, which the copies
// keep; a text along a path goes with the motif element that has the
// points of its path.
void TSVG2Vector::adoptMotifText(TVecData& motif, std::unique_ptr<TVecData> text, const QString& pathId,
    const TSvgNode& group)
{
    // The path is looked up inside the text's own group, not in PathIds, because paths among the
    // repetitions are not read as objects.
    const TSvgNode* pathNode = pathId.isEmpty() ? nullptr : elementById(group, pathId);
    if (pathNode && isElement(pathNode, u"path")) {
        SVGPath reader(LayerKey);
        TVecData path(LayerKey);
        reader.ReadAttributes(*pathNode, path);
        const std::vector<TSvgSubpath> subpaths = reader.SplitSubpaths();
        if (!subpaths.empty() && reader.BuildSubpath(path, subpaths.front()))
            for (const auto& element : motif.Children)
                if (element->IsCurve() && !element->PathOwner && element->Points == path.Points) {
                    // The link is set on both sides, and PathOwner keeps a second text from taking
                    // the same curve. The raw pointer to the text survives its move into the
                    // motif's children.
                    text->Words->Path = element.get();
                    element->PathOwner = text.get();
                    break;
                }
    }
    if (!text->Words->Path) {
        // Shrinks the box to the anchor point, so that FitTextBox starts from there and not from
        // the copy's box.
        const QPoint anchor = text->TextOrigin;
        text->Bounds = { anchor.x(), anchor.y(), anchor.x(), anchor.y() };
    }
    FitTextBox(*text);
    LayoutTextOnPath(*text);
    motif.Children.push_back(std::move(text));
}

void TSVG2Vector::readText(const TSvgNode& node)
{
    const TSvgNode* copyGroup = nullptr;
    TVecData* motif = nullptr;
    // A text in a repetition is either adopted by its motif or dropped; it does not become an
    // object on the page.
    if (isMotifRepetition(node)) {
        motif = motifOfFirstCopy(node, copyGroup);
        if (!motif)
            return;
    }
    QString record;
    getGroupRecord(node, record);
    // A text without a group of kind text has no record and is not imported. Clearing the flag
    // makes the next text find its own group.
    if (!TextGroupFlag)
        return;
    TextGroupFlag = false;
    SVGText reader(LayerKey);
    auto object = std::make_unique<TVecData>(LayerKey);
    // Errors are caught here so that one unreadable text is left out while the rest of the drawing
    // is still read.
    try {
        if (!reader.ParseTextRecord(record, *object)) {
            WriteErrorLog(0x40000104u, QStringLiteral("vectorio/Svg2Vector"), QStringLiteral("TSVG2Vector::SearchSVGNode"),
                __LINE__);
            return;
        }
        reader.ReadAttributes(node, *object);
        reader.TrimLines(*object);
    } catch (const TSvgConversionError&) {
        return;
    } catch (const std::out_of_range&) {
        return;
    }
    if (motif) {
        adoptMotifText(*motif, std::move(object), reader.PathId, *copyGroup);
        return;
    }
    // Only paths read before the text can be found, and of several with the same id the last one
    // wins. A path that already carries a text is not shared; the later text is then appended
    // without a path.
    TVecData* path = nullptr;
    if (!reader.PathId.isEmpty())
        for (const TCurveForTextPath& id : PathIds)
            if (id.Id == reader.PathId && size_t(id.Index) < ObjectList.size())
                path = ObjectList[size_t(id.Index)].get();
    if (path && path->IsCurve() && !path->PathOwner) {
        object->Words->Path = path;
        path->PathOwner = object.get();
    }
    append(std::move(object));
}

void TSVG2Vector::readPattern(const TSvgNode& node)
{
    // An image counts only as the direct child of a pattern element; any other image is ignored.
    if (!isElement(node.Parent, u"pattern"))
        return;
    auto reader = std::make_unique<SVGPattern>();
    QString record;
    getGroupRecord(*node.Parent, record);
    reader->ParsePatternRecord(record);
    // A pattern whose image does not load is not stored, and the import goes on without it.
    if (!reader->ReadPattern(*node.Parent) || !reader->LoadImage(ImportFolder))
        return;
    Patterns.push_back(std::move(reader));
}

TSvgImportResult ImportSVG(const QString& folder, const QByteArray& bytes, TVecList& objects, int32_t layerKey)
{
    TSvgImportResult result;
    if (bytes.size() > MaxSvgFileSize)
        return result;
    const size_t before = objects.size();
    // A fresh reader for each pass keeps ids, patterns and motif pointers of a failed pass from
    // reaching the next one.
    for (const bool fallBack : { false, true }) {
        TSVG2Vector reader(objects, layerKey, fallBack);
        if (reader.ReadSVGFile(folder, bytes)) {
            result = { true, reader.RootWidth, reader.RootHeight };
            break;
        }
        // A reader that fails in the middle of the walk has appended part of
        // the file; the next reader reads the whole file again.
        objects.erase(objects.begin() + ptrdiff_t(before), objects.end());
    }
    // The new objects are moved out, so that SettleInVecReach works on them alone and the caller's
    // earlier objects stay untouched.
    TVecList read;
    read.insert(read.end(), std::make_move_iterator(objects.begin() + ptrdiff_t(before)),
        std::make_move_iterator(objects.end()));
    // Removes the emptied slots. If settling then fails, the new objects go with read and the list
    // is as it was before the call.
    objects.resize(before);
    if (result.Ok && !SettleInVecReach(read))
        return { false, 0, 0, true };
    objects.insert(objects.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return result;
}
