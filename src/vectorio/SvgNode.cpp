#include "vectorio/SvgNode.h"

#include <QXmlStreamReader>
#include <tinyxml.h>

#include <cstring>
#include <string>

const QString* TSvgNode::Attribute(const QString& name) const
{
    for (const auto& [n, v] : Attributes)
        if (n == name)
            return &v;
    return nullptr;
}

TSvgNode* TSvgNode::Add(std::unique_ptr<TSvgNode> child)
{
    child->Parent = this;
    Children.push_back(std::move(child));
    return Children.back().get();
}

namespace {

bool blank(QStringView text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// Index of the end of what starts at i with open, after close; size when unclosed.
qsizetype skipPast(const QByteArray& text, qsizetype i, const char* close)
{
    const qsizetype at = text.indexOf(close, i);
    return at < 0 ? text.size() : at + qsizetype(qstrlen(close));
}

bool startsAt(const QByteArray& text, qsizetype i, const char* marker)
{
    const qsizetype n = qsizetype(qstrlen(marker));
    return i + n <= text.size() && std::memcmp(text.constData() + i, marker, size_t(n)) == 0;
}

std::unique_ptr<TSvgNode> documentNode()
{
    auto node = std::make_unique<TSvgNode>();
    node->Name = QStringLiteral("#document");
    return node;
}

void addText(TSvgNode& parent, TSvgNode::Type type, QStringView text)
{
    if (type == TSvgNode::Text && blank(text))
        return;
    auto node = std::make_unique<TSvgNode>();
    node->NodeType = type;
    node->Name = type == TSvgNode::CData ? QStringLiteral("#cdata-section") : QStringLiteral("#text");
    node->Value = text.toString();
    parent.Add(std::move(node));
}

// Tag and attribute names repeat across a document: each distinct name is
// made once and the nodes share it, which spares an allocation per name.
class TNameTable {
public:
    QString Share(QStringView name)
    {
        for (const QString& known : names_)
            if (known == name)
                return known;
        if (names_.size() >= 64)
            return name.toString();
        names_.push_back(name.toString());
        return names_.back();
    }

private:
    std::vector<QString> names_;
};

QString utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

void copyTiny(const TiXmlNode& from, TSvgNode& to)
{
    for (const TiXmlNode* child = from.FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* text = child->ToText()) {
            addText(to, text->CDATA() ? TSvgNode::CData : TSvgNode::Text, utf8(text->Value()));
            continue;
        }
        const TiXmlElement* element = child->ToElement();
        if (!element)
            continue;
        auto node = std::make_unique<TSvgNode>();
        node->Name = utf8(element->Value());
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            node->Attributes.emplace_back(utf8(a->Name()), utf8(a->Value()));
        copyTiny(*element, *to.Add(std::move(node)));
    }
}

} // namespace

int XmlNestingDepth(const QByteArray& text)
{
    int depth = 0, deepest = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (startsAt(text, i, "<!--")) {
            i = skipPast(text, i, "-->");
        } else if (startsAt(text, i, "<![CDATA[")) {
            i = skipPast(text, i, "]]>");
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            // A declaration; an internal subset's brackets hold '>' of its own.
            int brackets = 0;
            for (++i; i < n; ++i) {
                if (text[i] == '[')
                    ++brackets;
                else if (text[i] == ']')
                    --brackets;
                else if (text[i] == '>' && brackets <= 0)
                    break;
            }
            ++i;
        } else if (i + 1 < n && text[i + 1] == '/') {
            depth = std::max(0, depth - 1);
            i = skipPast(text, i, ">");
        } else {
            char quote = 0;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n || text[j - 1] != '/')
                deepest = std::max(deepest, ++depth);
            i = j + 1;
        }
    }
    return deepest;
}

std::unique_ptr<TSvgNode> ParseWithStreamReader(const QByteArray& utf8Text)
{
    if (XmlNestingDepth(utf8Text) > MaxSvgDepth)
        return nullptr;
    QXmlStreamReader reader(utf8Text);
    reader.setNamespaceProcessing(false);
    TNameTable names;
    auto document = documentNode();
    TSvgNode* current = document.get();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<TSvgNode>();
            node->Name = names.Share(reader.qualifiedName());
            // A named copy: iterating the returned list itself would detach it.
            const QXmlStreamAttributes attributes = reader.attributes();
            node->Attributes.reserve(size_t(attributes.size()));
            for (const QXmlStreamAttribute& a : attributes)
                node->Attributes.emplace_back(names.Share(a.qualifiedName()), a.value().toString());
            current = current->Add(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current->Parent;
            break;
        case QXmlStreamReader::Characters:
            addText(*current, reader.isCDATA() ? TSvgNode::CData : TSvgNode::Text, reader.text());
            break;
        case QXmlStreamReader::EntityReference:
            return nullptr;
        default:
            break;
        }
    }
    if (reader.hasError())
        return nullptr;
    return document;
}

std::unique_ptr<TSvgNode> ParseWithTinyXml(const QByteArray& bytes)
{
    if (XmlNestingDepth(bytes) > MaxSvgDepth)
        return nullptr;
    // Line ends as TinyXML's own file loading leaves them: CR LF and CR
    // become LF.
    QByteArray lines = bytes;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    // TinyXML reads up to a terminating zero: it gets a text of its own that
    // has one, never a view of the caller's bytes, which may lack it. A text
    // that ends inside a UTF-8 sequence makes TinyXML step over the length
    // its lead byte announces, up to four bytes, past that zero: the zeros
    // behind the text take those steps.
    std::string text = lines.toStdString();
    text.append(4, '\0');
    TiXmlDocument tiny;
    tiny.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (tiny.Error())
        return nullptr;
    auto document = documentNode();
    copyTiny(tiny, *document);
    return document;
}
