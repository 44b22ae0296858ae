// Loading and saving a raster file through the kit beside GraphicsMagick's
// own command line ("gm convert in out") on the same files, and, for PNG,
// JPEG and TIFF, loading alone beside the format's own library decoding the
// file alone (libpng to B,G,R or palette indices, libjpeg to B,G,R, libtiff
// reading every strip): each run in turn as separate processes so that each
// side's time and peak memory are its own. Each case reports the medians of
// five runs of each side and the ratios:
//   x_time = kit / gm wall time, x_peak = kit / gm peak resident memory,
//   x_load = kit load / codec decode wall time (the floor of a load).
// The inputs are written once by the kit at the start (a smooth picture with
// noise), in a process of its own: a child's peak memory is never below its
// parent's, so the parent stays small. gm reading them also shows that other
// programs take the kit's files.
//
// Needs the gm program (Debian package graphicsmagick); without it every
// case is skipped.
#include "BenchFloors.h"
#include "platform/kit/KitFile.h"
#include "platform/kit/KitPixels.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <png.h>
#include <spawn.h>
#include <tiffio.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Case {
    const char* name;
    int format;
    int bpp;
    int32_t side;
    int quality;
};

const Case Cases[] = {
    { "tiff24", kit::Tiff, 24, 8000, 0 },
    { "tiff8", kit::Tiff, 8, 8000, 0 },
    { "bmp24", kit::Bmp, 24, 8000, 0 },
    { "png24", kit::Png, 24, 3000, 0 },
    { "png8", kit::Png, 8, 4000, 0 },
    { "jpeg24", kit::Jpeg, 24, 8000, 66 },  // quality 75, as gm writes by default
    { "gif8", kit::Gif, 8, 4000, 0 },
    { "tga24", kit::Tga, 24, 4000, 0 },
    { "pcx8", kit::Pcx, 8, 4000, 0 },
    { "sun8", kit::SunRaster, 8, 4000, 0 },
};

QString folder;

std::string pathFor(const Case& c, const char* what)
{
    const char* extension = "gif";
    switch (c.format) {
    case kit::Tiff: extension = "tif"; break;
    case kit::Bmp: extension = "bmp"; break;
    case kit::Png: extension = "png"; break;
    case kit::Jpeg: extension = "jpg"; break;
    case kit::Tga: extension = "tga"; break;
    case kit::Pcx: extension = "pcx"; break;
    case kit::SunRaster: extension = "ras"; break;
    default: break;
    }
    return (folder + "/" + c.name + "-" + what + "." + extension).toStdString();
}

// A smooth picture with a little noise: compresses about as photographs and
// designs do.
void makeInput(const Case& c)
{
    kit::KitBitmap bmp;
    const int32_t side = bench::smokeSized(c.side, 40);
    if (kit::detail::allocate(bmp, side, side, c.bpp) != kit::Success)
        std::abort();
    uint32_t state = 0x9E3779B9u;
    for (int32_t y = 0; y < side; ++y) {
        uint8_t* row = bmp.row(y);
        for (int32_t x = 0; x < side; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = int(state & 7);
            if (c.bpp == 8) {
                row[x] = uint8_t(((x / 37 + y / 53) * 7 + noise) & 0xFF);
            } else {
                row[3 * x] = uint8_t((x * 255 / side + noise) & 0xFF);
                row[3 * x + 1] = uint8_t((y * 255 / side + noise) & 0xFF);
                row[3 * x + 2] = uint8_t(((x + y) / 64 + noise) & 0xFF);
            }
        }
    }
    for (int i = 0; i < 256; ++i)
        bmp.palette[i] = kit::RgbQuad { uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0 };
    bmp.colors = c.bpp == 8 ? 256 : 0;
    bmp.xResolution = bmp.yResolution = 150;
    if (kit::SaveFile(QString::fromStdString(pathFor(c, "in")), bmp, kit::FileFormat(c.format), c.bpp, c.quality ? c.quality : 2)
        != kit::Success)
        std::abort();
}

struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

Run spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string self;

bool hasCodecFloor(const Case& c)
{
    return c.format == kit::Png || c.format == kit::Jpeg || c.format == kit::Tiff;
}

void BM_LoadAndSave(benchmark::State& state, const Case& c)
{
    std::vector<double> kitTimes, gmTimes, kitPeaks, gmPeaks, loadTimes, decodeTimes;
    for (auto _ : state) {
        for (int pair = 0, pairs = bench::smokeRun() ? 1 : 5; pair < pairs; ++pair) {
            const Run k = spawn({ self, "--roundtrip", pathFor(c, "in"), pathFor(c, "kit"), std::to_string(c.format),
                std::to_string(c.quality) });
            const Run g = spawn({ "gm", "convert", pathFor(c, "in"), pathFor(c, "gm") });
            if (!k.ok || !g.ok) {
                state.SkipWithError(k.ok ? "gm convert failed or is missing" : "kit load and save failed");
                return;
            }
            kitTimes.push_back(k.seconds);
            gmTimes.push_back(g.seconds);
            kitPeaks.push_back(k.peakMegabytes);
            gmPeaks.push_back(g.peakMegabytes);
            if (!hasCodecFloor(c))
                continue;
            const Run l = spawn({ self, "--load", pathFor(c, "in") });
            const Run d = spawn({ self, "--decode", pathFor(c, "in"), std::to_string(c.format) });
            if (!l.ok || !d.ok) {
                state.SkipWithError(l.ok ? "the codec could not decode the file" : "kit load failed");
                return;
            }
            loadTimes.push_back(l.seconds);
            decodeTimes.push_back(d.seconds);
        }
    }
    if (!loadTimes.empty()) {
        state.counters["load_s"] = median(loadTimes);
        state.counters["codec_s"] = median(decodeTimes);
        state.counters["x_load"] = median(loadTimes) / median(decodeTimes);
    }
    state.counters["kit_s"] = median(kitTimes);
    state.counters["gm_s"] = median(gmTimes);
    state.counters["x_time"] = median(kitTimes) / median(gmTimes);
    state.counters["kit_MB"] = median(kitPeaks);
    state.counters["gm_MB"] = median(gmPeaks);
    state.counters["x_peak"] = median(kitPeaks) / median(gmPeaks);
}

// The kit side, in a process of its own: load at the stored depth, save in
// the same format.
int roundTrip(const char* in, const char* out, int format, int quality)
{
    kit::KitBitmap bmp;
    if (kit::LoadFile(QString::fromLocal8Bit(in), bmp, 0, nullptr) != kit::Success)
        return 1;
    return kit::SaveFile(QString::fromLocal8Bit(out), bmp, kit::FileFormat(format), 0, quality ? quality : 2) == kit::Success ? 0 : 2;
}

// The format's own library alone, decoding the whole file into memory.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

int decodePng(const char* path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return 1;
    const bool indexed = image.format & PNG_FORMAT_FLAG_COLORMAP;
    image.format = indexed ? PNG_FORMAT_BGR_COLORMAP : PNG_FORMAT_BGR;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
    std::vector<uint8_t> colours(indexed ? PNG_IMAGE_COLORMAP_SIZE(image) : 1);
    return png_image_finish_read(&image, nullptr, pixels.get(), 0, indexed ? colours.data() : nullptr) ? 0 : 1;
}

int decodeJpeg(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return 1;
    jpeg_decompress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegError*>(common->err)->jump, 1);
    };
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * info.output_components;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return 0;
}

int decodeTiff(const char* path)
{
    TIFF* tiff = TIFFOpen(path, "r");
    if (!tiff)
        return 1;
    const tmsize_t stripSize = TIFFStripSize(tiff);
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(stripSize) * strips]);
    int result = 0;
    for (uint32_t strip = 0; strip < strips; ++strip)
        if (TIFFReadEncodedStrip(tiff, strip, pixels.get() + size_t(stripSize) * strip, stripSize) < 0)
            result = 1;
    TIFFClose(tiff);
    return result;
}

int decodeAlone(const char* path, int format)
{
    switch (format) {
    case kit::Png: return decodePng(path);
    case kit::Jpeg: return decodeJpeg(path);
    case kit::Tiff: return decodeTiff(path);
    default: return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        kit::KitBitmap bmp;
        return kit::LoadFile(QString::fromLocal8Bit(argv[2]), bmp, 0, nullptr) == kit::Success ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--decode") == 0)
        return decodeAlone(argv[2], std::atoi(argv[3]));
    if (argc == 6 && std::strcmp(argv[1], "--roundtrip") == 0)
        return roundTrip(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        folder = QString::fromLocal8Bit(argv[2]);
        makeInput(Cases[std::atoi(argv[3])]);
        return 0;
    }
    self = "/proc/self/exe";
    char resolved[4096];
    const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (n > 0)
        self.assign(resolved, size_t(n));
    QTemporaryDir dir;
    folder = dir.path();
    benchmark::Initialize(&argc, argv);
    for (const Case& c : Cases) {
        if (!spawn({ self, "--make", folder.toStdString(), std::to_string(&c - Cases) }).ok)
            return 1;
        benchmark::RegisterBenchmark((std::string("BM_LoadAndSave/") + c.name).c_str(),
            [&c](benchmark::State& state) { BM_LoadAndSave(state, c); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
