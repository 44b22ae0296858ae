// The path reader's objects pinned by hashes recorded when it came to read
// the SVG path grammar: random path texts read one by one, and a large
// generated drawing imported through both XML readers.
#include "support/PinHash.h"
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgElement.h"
#include "vectorio/SvgNumbers.h"

#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Running hash: every Add continues from the current Value, so the order of the calls counts as
// much as the data. Numbers go in as raw bytes of fixed-width types, so a double that differs in
// its last bit, or 0.0 against -0.0, gives another result.
struct TFnv {
    uint64_t Value = lumora::test::FnvOffset;
    void Add(const void* data, size_t size) { Value = lumora::test::Fnv1a(Value, data, size); }
    void Add(int64_t v) { Add(&v, sizeof v); }
    void Add(double v) { Add(&v, sizeof v); }
    void Add(const TVecData& object)
    {
        // The casts pick the overload: an int would convert equally well to int64_t and to double,
        // and the call would be ambiguous. They also keep the hash independent of a field's own
        // width. Adding, dropping or reordering a field here changes both pinned values.
        Add(int64_t(object.Kind));
        Add(int64_t(object.Count));
        Add(int64_t(object.Closed));
        Add(int64_t(object.Filled));
        Add(int64_t(object.WindingFill));
        Add(int64_t(object.LineColor));
        Add(int64_t(object.FillColor));
        Add(object.LineWidth);
        Add(int64_t(object.DashStyle));
        Add(int64_t(object.Bounds.left));
        Add(int64_t(object.Bounds.top));
        Add(int64_t(object.Bounds.right));
        Add(int64_t(object.Bounds.bottom));
        Add(int64_t(object.Points.size()));
        for (const QPointF& p : object.Points) {
            Add(p.x());
            Add(p.y());
        }
    }
};

QByteArray largeDrawing()
{
    // The fixed seed makes every run build the same bytes, which the pinned hash relies on. An
    // extra draw anywhere in the loop shifts all later numbers.
    QRandomGenerator random(2026);
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<svg width=\"4000px\" height=\"4000px\" "
                     "viewBox=\"0 0 4000 4000\" version=\"1.1\">\n";
    // Each arg call fills every place of the lowest marker left, so eight calls complete any form.
    // The third form uses %5 to %8 twice and holds two subpaths.
    const char* const forms[] = { "M%1 %2 C %3 %4 %5 %6 %7 %8Z", "M%1,%2C%3,%4-%5,%6 %7-%8",
        "M%1 %2\n\tC %3 %4 %5 %6 %7 %8 z M%7 %8 L %5 %6", "M%1 %2 S %3 %4 %5 %6 %7 %8", "M%1 %2 L %3 %4 H %5 V %6 l %7 %8",
        "M%1.5 %2.25 c %3 %4 %5 %6 %7 %8" };
    for (int i = 0; i < 20000; ++i) {
        QString d = QString::fromLatin1(forms[size_t(i) % std::size(forms)]);
        for (int k = 0; k < 8; ++k)
            d = d.arg(int(random.bounded(4000)));
        // Padding keeps the colour at six digits: 255 becomes 0000ff, not ff.
        svg += "\t<path d=\"" + d.toUtf8() + "\" fill=\"#" + QByteArray::number(random.bounded(0x1000000), 16).rightJustified(6, '0')
            + "\"" + (i % 2 ? " fill-rule=\"evenodd\"" : "") + " stroke=\"#0000FF\" stroke-width=\""
            + QByteArray::number(i % 5) + "\"/>\n";
    }
    return svg + "</svg>";
}

} // namespace

TEST(SvgReaderPin, RandomPathTextsReadAsBefore)
{
    const QString alphabet = QStringLiteral("MCcSsLlHhVvZz0123456789 ,-.\n\t");
    QRandomGenerator random(7);
    TFnv hash;
    for (int i = 0; i < 50000; ++i) {
        QString d = QStringLiteral("M");
        const int length = int(random.bounded(1, 60));
        for (int k = 0; k < length; ++k)
            d += alphabet[int(random.bounded(alphabet.size()))];
        SVGPath reader(0);
        std::vector<TSvgSubpath> subpaths;
        try {
            subpaths = ParsePathData(d);
        } catch (const TSvgConversionError&) {
            // A refusal is hashed as -1, which no subpath count can equal, so a text that changes
            // between refused and read moves the hash.
            hash.Add(int64_t(-1));
            continue;
        }
        hash.Add(int64_t(subpaths.size()));
        for (const TSvgSubpath& subpath : subpaths) {
            TVecData object(0);
            hash.Add(int64_t(reader.BuildSubpath(object, subpath)));
            hash.Add(object);
        }
    }
    EXPECT_EQ(hash.Value, 5397400391009129712ull);
}

TEST(SvgReaderPin, LargeDrawingImportsAsBefore)
{
    const QByteArray bytes = largeDrawing();
    for (const bool fallBack : { false, true }) {
        SCOPED_TRACE(fallBack);
        TVecList list;
        ASSERT_TRUE(TSVG2Vector(list, 0, fallBack).ReadSVGFile(QString(), bytes));
        TFnv hash;
        EXPECT_GE(list.size(), 20000u);
        hash.Add(int64_t(list.size()));
        for (const auto& object : list)
            hash.Add(*object);
        // One constant serves both passes, so the two XML readers must also agree with each other.
        EXPECT_EQ(hash.Value, 10435151644727936621ull);
    }
}
