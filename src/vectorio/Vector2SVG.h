// The pieces of the program's SVG dialect: header, polygon and Bezier
// paths, pattern fills as embedded JPEG images, plain, rich and path texts,
// and the records of the dialect's groups (kind="pattern", kind="text",
// kind="motive"), each one CDATA section of fields ending in "|".
//
// Coordinates of a work-area export are relative to the area's left-top
// corner. Texts and face names are XML-escaped.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <QString>
#include <vector>

class TVector2SVG {
public:
    static constexpr int Version = 100;

    TVector2SVG(bool useArea, const TileRect& area) : useArea_(useArea), area_(area) {}

    int OffsetX() const { return useArea_ ? area_.left : 0; }
    int OffsetY() const { return useArea_ ? area_.top : 0; }

    void WriteHeader(QString& out, const QString& version, int width, int height) const;
    // n + 1 vertices from points 0, 3, 6 ... of the object (its point list
    // as integer points).
    void WritePolygon(QString& out, const std::vector<QPoint>& points, const TVecData& object) const;
    // The path; with id >= 0 it gets the id myPath{id}. A patterned object
    // whose pattern element cannot be written is written with its own fill.
    void WriteBezier(QString& out, const std::vector<QPoint>& points, int patternCounter, int id,
        const TVecData& object) const;
    QString PatternRecord(const TVecData& object) const;
    // False, counted in LostPatterns, when the tile cannot be written.
    bool WritePattern(QString& out, int patternCounter, const TVecData& object) const;
    // Pattern fills written as plain paths so far.
    int LostPatterns() const { return lostPatterns_; }
    void WriteText(QString& out, int x, int y, const TVecData& object) const;
    // False when an item's font height is outside 0 .. 1000.
    bool WriteRichText(QString& out, const TVecData& object, int x, int y) const;
    void WritePathText(QString& out, const TVecData& object, int patternCounter, int index) const;
    QString TextRecord(const TVecData& object, bool onPath) const;
    QString MotiveRecord(const TVecData& object) const;

    // The object's points as integers, less the area origin; a closed solid
    // path ends on its first point.
    std::vector<QPoint> IntegerPoints(const TVecData& object) const;

    static QString MapFontName(const QString& face);
    static bool IsPlainFontName(const QString& face);
    static QString FaceText(const QString& face) { return IsPlainFontName(face) ? face : MapFontName(face); }
    static bool IsRunStart(const TVecData& object, int line, int item);
    static int RunLength(const TVecData& object, int line, int item);

private:
    void writeRuns(QString& out, const TVecData& object, int line, bool onPath, const QString& runIndent) const;

    bool useArea_;
    TileRect area_;
    mutable int lostPatterns_ = 0;
};

// XML text and attribute escaping of &, <, > and "; a NUL is left out.
QString XmlEscaped(const QString& text);
