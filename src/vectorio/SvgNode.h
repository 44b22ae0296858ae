// An SVG document as an ordered node tree: element names, attributes in
// document order, text and CDATA children. Two parsers fill it: Qt's
// stream reader (refuses undeclared entities, fetches nothing) and TinyXML
// (keeps an unknown entity reference as written). Both refuse nesting
// deeper than MaxSvgDepth before parsing; whitespace-only text between
// elements is not kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

constexpr int MaxSvgDepth = 256;

struct TSvgNode {
    enum Type { Element, Text, CData };
    Type NodeType = Element;
    QString Name;  // the tag; "#text" or "#cdata-section" for text
    std::vector<std::pair<QString, QString>> Attributes;
    QString Value;  // the text of a text or CDATA node
    TSvgNode* Parent = nullptr;
    std::vector<std::unique_ptr<TSvgNode>> Children;

    bool IsText() const { return NodeType != Element; }
    // The first attribute of this name, or none.
    const QString* Attribute(const QString& name) const;
    TSvgNode* Add(std::unique_ptr<TSvgNode> child);
};

// The deepest element nesting of an XML text, by a linear scan of its tags.
int XmlNestingDepth(const QByteArray& text);

// The document (a node named "#document" holding the top-level nodes);
// none when the parser refuses the text or it nests too deep.
std::unique_ptr<TSvgNode> ParseWithStreamReader(const QByteArray& utf8);
std::unique_ptr<TSvgNode> ParseWithTinyXml(const QByteArray& bytes);
