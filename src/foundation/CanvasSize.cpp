/*
 * Turns a paper kind, orientation and DPI into a size in dots, and moves that record and its size
 * texts in and out of storage. For a paper kind the size is worked out from the Papers table on
 * each request, so the stored Width and Height count only for pkCustom. SetCanvasSize fills them
 * in for paper kinds too, through the same two size functions, which keeps a written record
 * consistent. SizeText and ParseSizeText form a separate pair that does not use the record.
 */
#include "foundation/CanvasSize.h"

#include "platform/BinaryStream.h"
#include "platform/kit/KitFile.h"

#include <QLocale>
#include <QRegularExpression>

TLoadResolution LoadOptionsResolution;

namespace {

struct Paper {
    const char* name;
    double width;  // inches, portrait
    double height;
};

// Indexed by paper kind; kind 5 (custom) has no paper.
constexpr Paper Papers[] = {
    { "A4", 7.8, 11.0 }, { "A3", 11.0, 15.6 }, { "A2", 15.6, 22.0 }, { "A1", 22.0, 31.2 },
    { "A0", 31.2, 44.0 }, { nullptr, 0, 0 }, { "Letter", 8.0, 10.3 }, { "Legal", 8.0, 13.2 },
    { "Tabloid", 10.3, 16.0 },
};

// Kind 5 and kinds above 8, which a record read from a file may hold, fall back to A4, so the
// zero-sized custom slot never yields a size.
const Paper& paperOf(uint8_t kind) { return kind < std::size(Papers) && kind != pkCustom ? Papers[kind] : Papers[0]; }

int32_t dots(uint16_t dpi, double inches)
{
    // The product keeps a 64-bit significand: 150 x 7.8 is just below 1170
    // there and truncates to 1169, where a double product would round to 1170.
    const long double product = static_cast<long double>(dpi) * static_cast<long double>(inches);
    return static_cast<int32_t>(product);
}

// Landscape swaps the two sides: Letter at 100 DPI is 800 across and 1030 down in portrait, 1030
// across and 800 down in landscape.
int32_t paperDots(const CanvasSizeInfo& info, bool across)
{
    const Paper& p = paperOf(info.PaperKind);
    const bool useWidth = (info.Landscape != 0) ? !across : across;
    return dots(info.DPI, useWidth ? p.width : p.height);
}

QString twoDecimals(double v) { return QLocale().toString(v, 'f', 2); }

// Takes the number at the start of the piece and ignores what follows: "1.5cm" gives 1.5, "1,5"
// gives 1, and text without a leading number gives 0.
double leadingNumber(const QString& piece)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(piece);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

} // namespace

bool CanvasSizeInfo::Read(QIODevice& device)
{
    platform::BinaryReader r(device);
    return Read(r);
}

bool CanvasSizeInfo::Read(platform::BinaryReader& r)
{
    // Reading into a local leaves the record unchanged on a short read. The field order, 1 + 1 + 2
    // + 4 + 4 bytes, has to match Write.
    CanvasSizeInfo v;
    v.PaperKind = r.u8();
    v.Landscape = r.u8();
    v.DPI = r.u16();
    v.Width = r.i32();
    v.Height = r.i32();
    if (!r.ok())
        return false;
    *this = v;
    return true;
}

bool CanvasSizeInfo::Write(QIODevice& device) const
{
    platform::BinaryWriter w(device);
    w.u8(PaperKind);
    w.u8(Landscape);
    w.u16(DPI);
    w.i32(Width);
    w.i32(Height);
    return w.ok();
}

int32_t CanvasSizeWidth(const CanvasSizeInfo& info)
{
    return info.PaperKind == pkCustom ? info.Width : paperDots(info, true);
}

int32_t CanvasSizeHeight(const CanvasSizeInfo& info)
{
    return info.PaperKind == pkCustom ? info.Height : paperDots(info, false);
}

void SetCanvasSize(CanvasSizeInfo& info, uint8_t kind, int32_t width, int32_t height)
{
    info.PaperKind = kind;
    if (kind == pkCustom) {
        info.Width = width;
        info.Height = height;
        return;
    }
    // PaperKind is already stored, so both calls take the table branch; the width and height
    // arguments are ignored here.
    info.Width = CanvasSizeWidth(info);
    info.Height = CanvasSizeHeight(info);
}

void CanvasSizeSetDPI(const CanvasSizeInfo& info)
{
    LoadOptionsResolution.XResolution = info.DPI;
    LoadOptionsResolution.YResolution = info.DPI;
    kit::SetLoadResolution(info.DPI);
}

QString CanvasSizeText(const CanvasSizeInfo& info, int unit, int32_t width, int32_t height)
{
    // Unlike paperOf, a kind above 8 is not shown as A4 but goes on to the numeric texts.
    if (info.PaperKind < std::size(Papers) && info.PaperKind != pkCustom)
        return QString::fromLatin1(Papers[info.PaperKind].name);
    const double dpi = info.DPI;
    switch (unit) {
    case 0:
        return QStringLiteral("%1 x %2").arg(width).arg(height);
    case 1:
        // 800 dots at 100 DPI read 8.00 here, and 800 * 2.54 / 100 = 20.32 in centimetres.
        return twoDecimals(width / dpi) + QStringLiteral(" x ") + twoDecimals(height / dpi);
    case 2:
        return twoDecimals(width * 2.54 / dpi) + QStringLiteral(" x ") + twoDecimals(height * 2.54 / dpi);
    default:
        return QString();
    }
}

QString SizeText(int unit, double width, double height)
{
    static const char* const Units[] = { "Dot", "Inch", "Cm" };
    const QString name = unit >= 0 && unit < 3 ? QString::fromLatin1(Units[unit]) : QString();
    return QStringLiteral("%1) %2 x %3").arg(name, QString::number(width, 'f', 2), QString::number(height, 'f', 2));
}

SizeSpec ParseSizeText(const QString& text)
{
    // "Cm) 1.50 x 2.00" splits into "Cm", "1.50" and "2.00". Missing pieces come back as empty
    // strings and give 0, and an unknown unit name counts as dots.
    static const QRegularExpression separators(QStringLiteral("[) x]+"));
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    SizeSpec spec;
    const QString first = pieces.value(0);
    spec.unit = first == QLatin1String("Cm") ? 2 : first == QLatin1String("Inch") ? 1 : 0;
    spec.width = leadingNumber(pieces.value(1));
    spec.height = leadingNumber(pieces.value(2));
    return spec;
}
