// The paper-size record of a design: paper kind, orientation, resolution and
// size in dots. The same 12 bytes stand in the design-file header and the
// headers of the tool files.
#pragma once

#include <QString>
#include <cstdint>

class QIODevice;
namespace platform {
class BinaryReader;
}

enum TPaperKind : uint8_t {
    pkA4 = 0,
    pkA3 = 1,
    pkA2 = 2,
    pkA1 = 3,
    pkA0 = 4,
    pkCustom = 5,
    pkLetter = 6,
    pkLegal = 7,
    pkTabloid = 8,
};

struct CanvasSizeInfo {
    uint8_t PaperKind = pkA4;
    uint8_t Landscape = 0;  // 0 portrait, anything else landscape
    uint16_t DPI = 0;
    int32_t Width = 0;  // dots
    int32_t Height = 0;

    static constexpr int RecordSize = 12;
    bool Read(QIODevice& device);  // false on a short read
    bool Read(platform::BinaryReader& in);
    bool Write(QIODevice& device) const;
};

// Stores kind; for pkCustom also width and height, for a paper kind its size
// in dots at the record's DPI and orientation (set those first).
void SetCanvasSize(CanvasSizeInfo& info, uint8_t kind, int32_t width, int32_t height);
// Dots: the stored value for pkCustom, else trunc(DPI x inches) computed in
// extended precision, as the stored files and the paper table expect.
int32_t CanvasSizeWidth(const CanvasSizeInfo& info);
int32_t CanvasSizeHeight(const CanvasSizeInfo& info);

// The resolution fields of the imaging kit's shared load options, which raster
// file loading hands to the kit so files rendered at load come in at the
// canvas resolution.
struct TLoadResolution {
    int32_t XResolution = 0;
    int32_t YResolution = 0;
};
extern TLoadResolution LoadOptionsResolution;
void CanvasSizeSetDPI(const CanvasSizeInfo& info);

// The paper name for a paper kind; otherwise the size in unit 0 dots
// ("800 x 600"), 1 inches or 2 centimetres ("8.00 x 6.00", the user's decimal
// separator); empty for another unit.
QString CanvasSizeText(const CanvasSizeInfo& info, int unit, int32_t width, int32_t height);

// The one-line size texts of the grid catalogue: "Cm) 1.50 x 2.00".
struct SizeSpec {
    int32_t unit = 0;  // 0 Dot, 1 Inch, 2 Cm
    double width = 0;
    double height = 0;
};
// Numbers always use "." so that ParseSizeText reads back what this wrote.
QString SizeText(int unit, double width, double height);
SizeSpec ParseSizeText(const QString& text);
