// One SVG reader: the text of a file cut and (for the first reader)
// entity-expanded, parsed into a node tree, the root's size read, and the
// tree walked into vector objects. The first reader parses with Qt's stream
// reader, the fall-back reader with TinyXML; they differ only in the
// pre-pass, the parser, where they find the root and which text children
// carry a group's record.
#pragma once

#include "foundation/MessageCode.h"
#include "vector/VecData.h"
#include "vectorio/SvgNode.h"
#include "vectorio/SvgPattern.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Files larger than this are not read.
constexpr qint64 MaxSvgFileSize = qint64(256) << 20;

struct TCurveForTextPath {
    QString Id;
    int Index = 0;
};

struct TMotiveParent {
    int Number = 0;
    TVecData* Object = nullptr;
};

struct TSvgEntities {
    std::vector<std::string> Names;
    std::vector<std::string> Values;
};

class TSVG2Vector {
public:
    TSVG2Vector(TVecList& objects, int32_t layerKey, bool fallBack)
        : ObjectList(objects), LayerKey(layerKey), FallBack(fallBack)
    {
    }

    // The whole read of the file's bytes; false on any failure (objects
    // appended before a failure in the walk stay).
    bool ReadSVGFile(const QString& folder, const QByteArray& bytes);
    // The text the parser gets; empty when the file cannot be read. It may
    // view `bytes` without a copy, so it must not outlive them.
    QByteArray WorkingText(const QByteArray& bytes) const;
    void ReadRootSize(const TSvgNode& root);
    void SearchSVGNode(const TSvgNode& node);

    // At most 256 declarations; false when none was found.
    static bool FindEntities(const std::string& text, TSvgEntities& entities);
    // Literal replacement of "&name;" in list order; false when the text
    // would grow past 8 times limitBase or 64 MiB.
    static bool ReplaceEntities(std::string& text, const TSvgEntities& entities, size_t limitBase);

    TVecList& ObjectList;
    int32_t LayerKey;
    bool FallBack;
    bool TextGroupFlag = false;
    std::vector<TCurveForTextPath> PathIds;
    std::vector<std::unique_ptr<SVGPattern>> Patterns;
    std::vector<TMotiveParent> MotiveParents;
    double RootWidth = 0;
    double RootHeight = 0;
    QString ImportFolder;

private:
    const TSvgNode* findRoot(const TSvgNode& document) const;
    QString groupRecord(const TSvgNode& group, int skipFirst) const;
    bool getGroupRecord(const TSvgNode& element, QString& record);
    static bool isInPattern(const TSvgNode& element);
    static bool isMotifRepetition(const TSvgNode& element);
    int getMotiveRole(const TSvgNode& node, QString& record) const;
    int getMotiveNumber(const TSvgNode& element) const;
    TVecData* motifOfFirstCopy(const TSvgNode& text, const TSvgNode*& group) const;
    void adoptMotifText(TVecData& motif, std::unique_ptr<TVecData> text, const QString& pathId, const TSvgNode& group);
    void readText(const TSvgNode& node);
    void readPath(const TSvgNode& node);
    void readShape(const TSvgNode& node);
    void readPattern(const TSvgNode& node);
    TVecData* append(std::unique_ptr<TVecData> object);
};

struct TSvgImportResult {
    bool Ok = false;
    double RootWidth = 0;
    double RootHeight = 0;
    // The drawing was read but holds points a design cannot keep; no
    // object was appended.
    bool BeyondReach = false;
};

// The first reader, then, when it fails, the fall-back reader over the list
// as it was before the import; objects are appended to objects. Files over MaxSvgFileSize fail; motif counts come
// down to what a design holds.
TSvgImportResult ImportSVG(const QString& folder, const QByteArray& bytes, TVecList& objects, int32_t layerKey);
