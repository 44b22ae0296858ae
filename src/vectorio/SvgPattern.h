// The reader of a pattern fill: the pattern record of its kind="pattern"
// group, the pattern element's one image, and the tile that image carries
// (a JPEG embedded as Base64, or a "_s.jpg" file beside the SVG file). A
// path whose fill names the pattern by url takes it as its pattern fill.
#pragma once

#include "vectorio/SvgElement.h"

#include <QtGlobal>
#include <memory>

class TSarvikBitmap;

// The largest JPEG a pattern element carries embedded, in bytes: the reader
// skips a larger one, so the writer embeds none.
constexpr qsizetype SvgMaxEmbeddedJpeg = qsizetype(1) << 20;

class SVGPattern : public SVGElement {
public:
    SVGPattern();
    ~SVGPattern() override;

    void ParsePatternRecord(const QString& record);
    bool ReadPattern(const TSvgNode& pattern);
    // Embedded images of at most SvgMaxEmbeddedJpeg bytes; a file only when its name is
    // relative and stays inside folder.
    bool LoadImage(const QString& folder);

    QString Id, Href, SourceHref;
    double Width = 0, Height = 0;
    std::unique_ptr<TSarvikBitmap> Image;
    int32_t PatternAngle = 0, OffsetX = 0, OffsetY = 0, ScaleX = 0, ScaleY = 0, TileWidth = 0, TileHeight = 0;

private:
    bool loadImageFile(const QString& folder);
};

// The first pattern of this id gives the object its pattern fill: its
// settings and its tile (the record's tile size cut from the picture).
bool ApplyPattern(TVecData& object, const QString& patternId, const std::vector<std::unique_ptr<SVGPattern>>& patterns);
