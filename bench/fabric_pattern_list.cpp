// The fabric window's Pattern page over a folder of 200 designs of
// 4000 x 4000 (20 of 400 x 400 in the smoke run), side by side in one run:
// - BM_PatternList: what the page asks of the folder and the files: the
//   scan, each design's stored thumbnail, its size and its date (the list
//   control itself is left out);
// - BM_HeaderBytes, the floor: the folder read and each file's first
//   DesignFileHeader::Size bytes read with plain POSIX calls, which the
//   program does not contain.
#include "BenchFloors.h"
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SarvikFileDetail.h"
#include "imaging/WorkArea.h"
#include "mapping3d/PatternListing.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int DesignCount = bench::smokeSized(200);
const int32_t DesignSide = bench::smokeSized(4000);

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString folder() { return scratch().filePath("designs"); }

// One 8-bit design of vertical stripes in 40 colours, copied DesignCount
// times.
void makeFolder()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    qputenv("TMPDIR", QFile::encodeName(scratch().filePath("tmp")));
    QDir().mkpath(scratch().filePath("tmp"));
    QDir().mkpath(folder());
    VQLayerImage view;
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(3 * i));
    VQWorkArea workArea(&view.CurrentBitmap);
    TDesignDocument document;
    document.Layers = &view;
    document.Palette = &palette;
    document.WorkArea = &workArea;
    document.ColorTable = designfile::PaletteQuads(palette);
    view.Create(DesignSide, DesignSide, 8, 0x01000001, document.ColorTable.data());
    workArea.MaskDepth = 8;
    document.CanvasSize.DPI = 160;
    SetCanvasSize(document.CanvasSize, pkCustom, DesignSide, DesignSide);
    const int32_t stripe = std::max(1, DesignSide / 40);
    for (int32_t x = 0, k = 0; x < DesignSide; x += stripe, ++k)
        document.Image()->FillRect(0x01000000 | uint32_t(2 + k % 40), x, 0, std::min(DesignSide, x + stripe), DesignSide);
    if (SaveToFile(document, folder(), "d0000.vaz", 2, ftVaz) != NoError) {
        std::fprintf(stderr, "the design could not be saved\n");
        std::exit(1);
    }
    for (int i = 1; i < DesignCount; ++i)
        QFile::copy(folder() + "/d0000.vaz", folder() + QString::asprintf("/d%04d.vaz", i));
}

void BM_PatternList(benchmark::State& state)
{
    makeFolder();
    for (auto _ : state) {
        const std::vector<TPatternFile> files = ListPatternFiles(folder(), QStringLiteral("*.vaz"));
        if (int(files.size()) != DesignCount)
            state.SkipWithError("not every design was listed");
        benchmark::DoNotOptimize(files.data());
    }
}

void BM_HeaderBytes(benchmark::State& state)
{
    makeFolder();
    const QByteArray base = QFile::encodeName(folder()) + '/';
    for (auto _ : state) {
        int read = 0;
        DIR* dir = opendir(base.constData());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            if (entry->d_name[0] == '.')
                continue;
            const int fd = open((base + entry->d_name).constData(), O_RDONLY | O_CLOEXEC);
            unsigned char head[DesignFileHeader::Size];
            read += fd >= 0 && ::read(fd, head, sizeof head) == ssize_t(sizeof head);
            if (fd >= 0)
                close(fd);
        }
        if (dir)
            closedir(dir);
        if (read != DesignCount)
            state.SkipWithError("not every header was read");
        benchmark::DoNotOptimize(read);
    }
}

BENCHMARK(BM_PatternList)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HeaderBytes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv, { { "BM_PatternList", "BM_HeaderBytes" } });
}
