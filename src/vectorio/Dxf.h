// DXF drawings (ASCII) read into curve and text objects, the drawing's
// extents fitted to the canvas width with the y axis turned down. Tables
// (line types, layers, text styles) and block definitions are read first and
// looked up by name; points, lines, circles, ellipses, solids, polylines,
// light-weight polylines, splines, texts and block insertions become objects.
//
// Each section is optional. A drawing without usable extents (no HEADER,
// no $EXTMIN/$EXTMAX, or extents a writer left unset at +-1e20) is read
// twice: once to measure its entities in drawing units, then fitted by
// that box like one with extents.
//
// The import is all or nothing: a file that runs out inside a group, holds a
// number that does not convert or one out of any canvas's range gives
// ErrReadFile and leaves the list as it was.
#pragma once

#include "foundation/MessageCode.h"
#include "vector/VecData.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QByteArrayView>
#include <vector>

// The colour of a DXF colour number 0 .. 255 (7, white, is black).
uint32_t DxfColor(int number);
// The dash style of a line type with this many dash elements (group 73).
int DxfDashStyle(int elements);

class CDXF {
public:
    // Objects are made for the layer; the drawing is fitted to width dots.
    CDXF(const QByteArray& bytes, int canvasWidth, int32_t layerKey);

    // ErrReadFile for a truncated or garbled file (objects then empty).
    TMessageCode Import();

    TVecList Objects;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    double Scale = 1;
    double FittedWidth = 0, FittedHeight = 0;

    struct Layer {
        QByteArray Name;
        int Color = 0;
        int Dash = -1;
        bool Off = true;
    };
    struct Style {
        double Height = -1, WidthFactor = -1, Oblique = -1;
        int Flags = -1;
    };
    struct Block {
        int Start = -1;
        int Color = -1;
        int Flags = 0;
        double BaseX = 0, BaseY = 0;
    };
    QHash<QByteArray, int> LineTypes;
    std::vector<Layer> Layers;
    QHash<QByteArray, int> LayerIndex;
    QHash<QByteArray, Style> Styles;
    QHash<QByteArray, Block> Blocks;

private:
    struct Insertion;
    struct Attributes;

    enum class THeader { Failed, NoExtents, Extents };

    int readGroup(QByteArrayView& value);
    // A whole group (two lines) starts at the position.
    bool hasGroup() const;
    // Positions the reader after "0 SECTION / 2 name", searched from the
    // file's start; false when the file has no such section.
    bool findSection(QByteArrayView name);
    // The entity's next group; false (the group left for the caller) at a 0
    // group or the end of the groups.
    bool entityGroup(int& code, QByteArrayView& value);
    Attributes startAttributes(const Insertion* insertion) const;
    // The dash style of a line type by name; -1 when it is unknown.
    int lineTypeDash(QByteArrayView name) const;
    THeader readHeader();
    bool usableExtents() const;
    // Extents from the entities' own points: a pass that keeps no object.
    void measureEntities();
    void extend(const QPointF& p);
    bool readTables();
    bool readBlocks();
    void fit();
    void readEntities();

    QPointF canvas(double x, double y) const;
    QPointF placed(double x, double y, const Insertion* insertion) const;
    double number(QByteArrayView value) const;
    // A number of any size (number() refuses those past the drawing limit).
    double anyNumber(QByteArrayView value) const;
    int integer(QByteArrayView value) const;
    int layerIndex(QByteArrayView name) const;
    const Layer* layer(QByteArrayView name) const;
    // Handles 8, 6, 62 and 39; false when the layer is off.
    bool common(int code, QByteArrayView value, Attributes& a, const Insertion* insertion) const;
    void finish(TVecData& object, const Attributes& a, std::vector<QPointF> points, bool closed) const;

    bool readEntity(QByteArrayView name, TVecData& object, const Insertion* insertion);
    bool readFixed(QByteArrayView name, TVecData& object, const Insertion* insertion);
    bool readPolyline(TVecData& object, const Insertion* insertion);
    bool readLwPolyline(TVecData& object, const Insertion* insertion);
    bool readSpline(TVecData& object, const Insertion* insertion);
    bool readText(TVecData& object);
    void measureText(const QString& text, const QPointF& at, double height, int escapement);
    bool readInsert(TVecData& object);

    bool nextLine(int at, QByteArrayView& text, int& next) const;
    QString text(QByteArrayView value) const;

    QByteArray bytes_;
    bool utf8_ = false;
    // Byte offsets of the next group and of the last one read.
    int position_ = 0;
    int lastGroup_ = 0;
    struct LastLayer {
        QByteArray Name;
        int Index = -1;
        size_t TableSize = size_t(-1);
    };
    mutable LastLayer lastLayer_;
    int canvasWidth_;
    int32_t layerKey_;
    int64_t budget_ = 0;
    // The measuring pass: at scale 1 with the y axis only negated, objects
    // are dropped once their points have grown the box.
    bool measuring_ = false;
    double boxLeft_ = 0, boxTop_ = 0, boxRight_ = 0, boxBottom_ = 0;
    bool boxEmpty_ = true;
};

// Reads the drawing and appends its objects: 0 or ErrReadFile.
TMessageCode ImportDXF(const QByteArray& bytes, int canvasWidth, TVecList& objects, int32_t layerKey);
