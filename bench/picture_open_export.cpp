// Opening a 12000 x 9000 JPEG photograph as a design (File > Open: the file
// read, decoded and made the design's layer), full colour and 256 colours,
// beside the floor: libjpeg decoding the same file into a flat buffer. And
// exporting the full-colour design as PNG (File > Save As, PNG), beside
// libpng writing the same rows at the same compression level and filters
// (zlib's default level, libpng's default adaptive filters) to a file of
// its own. Ratios by wall time at the end; each run is one open or export,
// three runs a side.
#include "BenchDocument.h"
#include "BenchRatio.h"

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitFile.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <png.h>
#include <vector>

namespace {

const int32_t Width = bench::smokeSized(12000);
const int32_t Height = bench::smokeSized(9000);
// Every benchmark here runs a single iteration per repetition, so this is the number of samples
// behind each median.
const int Repetitions = bench::smokeRun() ? 1 : 3;

// The directory is made on the first call and lives until the process exits, when QTemporaryDir
// deletes it with everything in it. Every caller gets the same path.
QString folder()
{
    static QTemporaryDir dir(QDir::tempPath() + "/lumora-bench-XXXXXX");
    return dir.path();
}

const QString JpegName = QStringLiteral("photograph.jpg");

using Document = bench::Document;

// A photograph: smooth shading and a little noise, written by libjpeg at
// quality 90.
void writeJpeg()
{
    const QByteArray path = QFile::encodeName(folder() + "/" + JpegName);
    FILE* file = std::fopen(path.constData(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write the JPEG\n");
        std::exit(1);
    }
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The standard handler prints a fatal libjpeg error and exits the process, which is why the
    // calls below have no result checks.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(Width);
    info.image_height = JDIMENSION(Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(Width) * 3);
    // A fixed seed gives the same photograph on every run. It must not be zero: the three xorshift
    // steps below would then yield zero for ever.
    uint32_t state = 0x9E3779B9u;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const uint8_t noise = uint8_t(state & 7);
            // The divisors keep the ramps within a byte at full size: x / 50 reaches 239 and the
            // noise adds at most 7, giving 246, so no hard wrap edges appear in the picture.
            row[size_t(x) * 3] = uint8_t(x / 50 + noise);
            row[size_t(x) * 3 + 1] = uint8_t(y / 40 + noise);
            row[size_t(x) * 3 + 2] = uint8_t(((x + y) / 90) ^ (noise << 1));
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    // Finishing flushes what libjpeg still buffers into the file, so it has to come before the
    // destroy and the fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Loads the JPEG into a new document at the given depth (24 or 8 here). Returns null when the load
// reports anything but 0; otherwise the caller owns the document.
std::unique_ptr<Document> open(int bits)
{
    auto d = std::make_unique<Document>();
    if (LoadByType(d->document, folder(), JpegName, ftByExtension, uint16_t(bits), false) != 0)
        return nullptr;
    return d;
}

void BM_OpenJpeg(benchmark::State& state)
{
    const int bits = int(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<Document> d = open(bits);
        if (!d) {
            state.SkipWithError("the open failed");
            // SkipWithError doesn't leave the loop by itself, so each failure path breaks out.
            break;
        }
        // The check of size and depth is untimed. It makes sure that a quick time can't come from
        // a load that produced something else.
        state.PauseTiming();
        const TUnionBitmap* image = d->document.Image();
        if (!image || image->Width != Width || image->Height != Height || image->BitsPerPixel != bits) {
            state.SkipWithError("the open made a design of another size or depth");
            break;
        }
        // Closing the design belongs outside the measurement. Left to the end of the loop body,
        // the destructor would run after timing resumes.
        d.reset();
        state.ResumeTiming();
    }
}

void BM_LibjpegDecode(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(folder() + "/" + JpegName);
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "rb");
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        // Blue, green, red is the byte order of the design's 24-bit rows, so the floor delivers
        // the same layout. The setting must follow jpeg_read_header, which fills in the default,
        // and precede the start of decompression.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        const size_t stride = size_t(info.output_width) * 3;
        // The buffer is allocated inside the timed part, since an open has to find memory for its
        // pixels too.
        pixels.resize(stride * info.output_height);
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the
        // next row's place in the buffer.
        while (info.output_scanline < info.output_height) {
            JSAMPROW line = pixels.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &line, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        benchmark::DoNotOptimize(pixels.data());
        state.PauseTiming();
        // clear() would keep the capacity. Swapping with an empty vector gives the memory back
        // while the clock is stopped, and a further iteration would have to allocate again.
        std::vector<uint8_t>().swap(pixels);
        state.ResumeTiming();
    }
}

// Opens the 24-bit design on the first call and hands the same one to both PNG benchmarks, so they
// compress identical pixels. They call it before their loops, which keeps the open out of their
// times.
Document& exported()
{
    static std::unique_ptr<Document> d = [] {
        std::unique_ptr<Document> made = open(24);
        if (!made) {
            std::fprintf(stderr, "cannot open the JPEG\n");
            std::exit(1);
        }
        return made;
    }();
    return *d;
}

void BM_ExportPng(benchmark::State& state)
{
    Document& d = exported();
    const QString path = folder() + "/export.png";
    for (auto _ : state) {
        state.PauseTiming();
        // Each export creates its file afresh, and the check below can't be satisfied by one left
        // from an earlier run.
        QFile::remove(path);
        state.ResumeTiming();
        if (SaveToFile(d.document, folder(), QStringLiteral("export.png"), 2, ftPng) != 0) {
            state.SkipWithError("the export failed");
            break;
        }
        state.PauseTiming();
        kit::FileInfo written;
        if (kit::GetFileInfo(path, written) != kit::Success || written.format != kit::Png || written.width != Width
            || written.height != Height || written.bitsPerPixel != 24) {
            state.SkipWithError("the export wrote no PNG of the design's size and depth");
            break;
        }
        state.ResumeTiming();
    }
    // Compare this with the same counter of the libpng run: a gap in size shows that the two sides
    // did not do equal compression work.
    state.counters["file_MiB"] = double(QFile(folder() + "/export.png").size()) / (1 << 20);
}

void BM_LibpngWrite(benchmark::State& state)
{
    Document& d = exported();
    TUnionBitmap& image = *d.document.Image();
    // Rows are packed at three bytes a pixel, the layout png_write_row expects for 8-bit RGB.
    const size_t stride = size_t(Width) * 3;
    std::vector<uint8_t> rows(stride * size_t(Height));
    // The pixels are copied out before the loop, so the reference times libpng and the file
    // writing without the design's line access. Nothing is changed, hence no WriteLine.
    image.BeginLineAccess();
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(rows.data() + stride * size_t(y), image.ReadLine(y), stride);
    image.EndLineAccess();
    const QByteArray path = QFile::encodeName(folder() + "/libpng.png");
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(Width), png_uint_32(Height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Tells libpng that the rows arrive as blue, green, red; the file itself still holds RGB.
        // It has to be set before the first row.
        png_set_bgr(png);
        for (int32_t y = 0; y < Height; ++y)
            png_write_row(png, rows.data() + stride * size_t(y));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        // libpng writes through this FILE until png_write_end is done, so the file is closed last.
        std::fclose(file);
    }
    state.counters["file_MiB"] = double(QFile(folder() + "/libpng.png").size()) / (1 << 20);
}

} // namespace

// ArgName puts bits:24 and bits:8 into the names, the spelling the ratio table in main looks up.
// Real time also counts waiting for the disk, which CPU time would miss.
BENCHMARK(BM_OpenJpeg)->ArgName("bits")->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repetitions)->UseRealTime();
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repetitions)->UseRealTime();
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repetitions)->UseRealTime();
BENCHMARK(BM_LibpngWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repetitions)->UseRealTime();

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. Qt reads the variable when the
    // application object is built, so this comes first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ColorFolder = folder();
    // The open and decode benchmarks, and through exported() the PNG ones, all read this file, so
    // it is written before any of them run.
    writeJpeg();
    bench::initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (medians, wall time):\n");
    for (const auto& [measured, reference] : {std::pair {"BM_OpenJpeg/bits:24", "BM_LibjpegDecode"},
             std::pair {"BM_OpenJpeg/bits:8", "BM_LibjpegDecode"}, std::pair {"BM_ExportPng", "BM_LibpngWrite"}}) {
        const double m = reporter.time(measured), r = reporter.time(reference);
        // A pair is printed only if its reference has a positive time, which also keeps the
        // division from meeting zero.
        if (r > 0)
            std::printf("  %-22s / %-18s = %6.2fx\n", measured, reference, m / r);
    }
    benchmark::Shutdown();
    return 0;
}
