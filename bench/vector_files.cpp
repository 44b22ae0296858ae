// Reading vector drawings beside their floors: a 20 MB SVG of paths in the
// program's own dialect imported into objects against libxml2 parsing the
// same bytes into a tree, and a 50 MB DXF of lines and polylines imported
// against reading its group-code pairs with std::getline and
// std::from_chars. Peak memory of each run beside the times.
#include "BenchRatio.h"

#include "vectorio/Dxf.h"
#include "vectorio/Svg2Vector.h"

#include <libxml/parser.h>

#include <charconv>
#include <sstream>
#include <string>

namespace {

// Built on the first call and kept in a function-local static, so both SVG runs read identical
// bytes and neither rebuilds them inside its timed loop.
const QByteArray& svgBytes()
{
    static const QByteArray bytes = [] {
        const size_t target = size_t(bench::smokeRun() ? 1 : 20) << 20;
        QByteArray svg = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<svg width=\"4000px\" height=\"4000px\" "
                         "viewBox=\"0 0 4000 4000\" version=\"1.1\">\n";
        // The size is tested before each path is added, so the result passes the target by at most
        // one path and the closing tag.
        for (int i = 0; size_t(svg.size()) < target; ++i) {
            // x steps along a row of 3900 starts and y moves 7 down per full row: i = 8000 gives x
            // = 200, y = 14. Even the furthest point, x + 36 and y + 15, stays inside the 4000 x
            // 4000 viewBox.
            const int x = i % 3900, y = (i / 3900 * 7) % 3900;
            svg += "\t<path d=\"M" + QByteArray::number(x) + " " + QByteArray::number(y) + " C";
            // Twelve pairs after a single C make four cubic segments. The last pair, k = 12, is (x
            // + 36, y), and Z closes the path from there.
            for (int k = 1; k <= 12; ++k)
                svg += " " + QByteArray::number(x + k * 3) + " " + QByteArray::number(y + (k % 4) * 5);
            svg += "Z\" fill=\"#FF0000\" fill-rule=\"evenodd\" stroke=\"#0000FF\" stroke-width=\"2\"/>\n";
        }
        return svg + "</svg>";
    }();
    return bytes;
}

const QByteArray& dxfBytes()
{
    static const QByteArray bytes = [] {
        const size_t target = size_t(bench::smokeRun() ? 1 : 50) << 20;
        std::string dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n0.0\n 20\n0.0\n  9\n$EXTMAX\n 10\n1000.0\n 20\n"
                          "1000.0\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n  0\nLTYPE\n  2\n"
                          "CONTINUOUS\n 73\n0\n  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n 62\n7\n  6\n"
                          "CONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n  0\nSECTION\n"
                          "  2\nENTITIES\n";
        for (int i = 0; dxf.size() < target; ++i) {
            // 997 and 991 share no factor, so a start point returns only after 997 x 991 = 988027
            // entities.
            const double x = i % 997, y = (i * 7) % 991;
            if (i % 2 == 0) {
                dxf += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(x) + "\n 20\n" + std::to_string(y) + "\n 30\n0.0\n 11\n"
                    + std::to_string(x + 3.5) + "\n 21\n" + std::to_string(y + 1.25) + "\n 31\n0.0\n";
            } else {
                // Group 90 states the vertex count, so its 4 must match the loop below. For i = 1
                // the vertices are (1, 7), (2, 7.5), (3, 8) and (4, 8.5).
                dxf += "  0\nLWPOLYLINE\n  8\n0\n 90\n4\n 70\n0\n";
                for (int k = 0; k < 4; ++k)
                    dxf += " 10\n" + std::to_string(x + k) + "\n 20\n" + std::to_string(y + k * 0.5) + "\n";
            }
        }
        dxf += "  0\nENDSEC\n  0\nEOF\n";
        return QByteArray::fromStdString(dxf);
    }();
    return bytes;
}

void SvgImport(benchmark::State& state)
{
    // The bytes are fetched before the peak is reset, which keeps their construction out of the
    // measured span.
    const QByteArray& bytes = svgBytes();
    bench::resetPeak();
    for (auto _ : state) {
        // A fresh list for each iteration, destroyed at the end of the body, so freeing the
        // objects is timed too, as xmlFreeDoc is in the libxml2 run.
        TVecList list;
        if (!ImportSVG(QString(), bytes, list, 0).Ok || list.empty())
            state.SkipWithError("the SVG was not read");
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["peakMB"] = bench::peakSinceResetMB();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void LibXml2Tree(benchmark::State& state)
{
    const QByteArray& bytes = svgBytes();
    bench::resetPeak();
    for (auto _ : state) {
        // XML_PARSE_HUGE lifts the parser's built-in size limits, which a document this large
        // could otherwise meet.
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "drawing.svg", nullptr, XML_PARSE_HUGE);
        if (!doc)
            state.SkipWithError("libxml2 refused the SVG");
        // xmlFreeDoc accepts null, so a refused parse can fall through to it.
        xmlFreeDoc(doc);
    }
    state.counters["peakMB"] = bench::peakSinceResetMB();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void DxfImport(benchmark::State& state)
{
    const QByteArray& bytes = dxfBytes();
    bench::resetPeak();
    for (auto _ : state) {
        TVecList list;
        if (ImportDXF(bytes, 1000, list, 0) != NoError || list.empty())
            state.SkipWithError("the DXF was not read");
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["peakMB"] = bench::peakSinceResetMB();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void DxfGroupPairs(benchmark::State& state)
{
    const QByteArray& bytes = dxfBytes();
    bench::resetPeak();
    for (auto _ : state) {
        // The copies into the string and the stream are made inside the loop, so they count
        // towards both time and peak.
        std::istringstream in(bytes.toStdString());
        std::string code, value;
        double sum = 0;
        // A pair is a code line followed by a value line; the loop ends as soon as either is
        // absent.
        while (std::getline(in, code) && std::getline(in, value)) {
            int c = 0;
            // std::from_chars does not skip leading blanks and the codes are padded, as in " 10",
            // so parsing starts at the first non-space character. This relies on every code line
            // having one, as the generated lines do.
            std::from_chars(code.data() + code.find_first_not_of(' '), code.data() + code.size(), c);
            // Only coordinate codes such as 10, 21 or 31 have their values converted; names and
            // codes such as 62 or 90 are read and dropped.
            if (c >= 10 && c < 40) {
                double v = 0;
                std::from_chars(value.data(), value.data() + value.size(), v);
                sum += v;
            }
        }
        // Using the sum keeps the number parsing from being optimised away.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["peakMB"] = bench::peakSinceResetMB();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(SvgImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibXml2Tree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DxfImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DxfGroupPairs)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // In each pair the import comes first and its floor second; the strings must follow the names
    // of the registered functions.
    return bench::runWithRatios(argc, argv, { { "SvgImport", "LibXml2Tree" }, { "DxfImport", "DxfGroupPairs" } });
}
