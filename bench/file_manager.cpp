// The file manager's large view over a folder of 2000 designs (200 in the
// smoke run), side by side in one run:
// - reading the 32-byte heads of the 2000 files alone (the reference of the
//   first listing);
// - the first listing: the scan, every thumbnail read from its file, the
//   size, type and date columns;
// - a second listing, its thumbnails from the cache of the run;
// - listing the names, sizes and times alone (the reference of the second).
// The list control itself is left out: what is timed is what the window
// asks of the folder and the files.
#include "BenchFloors.h"

#include "filemanager/FileManagerThumbnails.h"
#include "filemanager/FolderListing.h"
#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SarvikFileDetail.h"
#include "foundation/Configuration.h"
#include "imaging/WorkArea.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const int FileCount = bench::smokeSized(2000);

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString folder() { return scratch().filePath("designs"); }

void makeFolder()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch().filePath("cache")));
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
    view.Create(400, 300, 8, 0x01000001, document.ColorTable.data());
    workArea.MaskDepth = 8;
    document.CanvasSize.DPI = 160;
    SetCanvasSize(document.CanvasSize, pkCustom, 400, 300);
    document.Image()->FillRect(0x01000007, 0, 0, 400, 300);
    if (SaveToFile(document, folder(), "d0000.vaz", 2, ftVaz) != NoError) {
        std::fprintf(stderr, "the design could not be saved\n");
        std::exit(1);
    }
    for (int i = 1; i < FileCount; ++i)
        QFile::copy(folder() + "/d0000.vaz", folder() + QString::asprintf("/d%04d.vaz", i));
}

void BM_HeadsAlone(benchmark::State& state)
{
    makeFolder();
    for (auto _ : state) {
        int read = 0;
        for (const QString& name : QDir(folder()).entryList(QDir::Files)) {
            QFile file(folder() + "/" + name);
            DesignFileHeader header;
            read += file.open(QIODevice::ReadOnly) && header.Read(file);
        }
        benchmark::DoNotOptimize(read);
    }
}

void listing(bool fresh)
{
    if (fresh)
        filemanager::ForgetThumbnails();
    const QStringList names = filemanager::ScanFolder(folder(), "*.vaz");
    const QString base = folder() + "/";
    int listed = 0;
    for (const QString& name : names) {
        filemanager::FileFacts file;
        filemanager::StatFile(base + name, file);
        const filemanager::ThumbnailResult t = filemanager::MakeThumbnail(file, ftVaz, filemanager::ThumbnailLimit);
        filemanager::ItemColumns columns;
        listed += t.Listed && filemanager::ReadItemColumns(file, columns);
    }
    if (listed != FileCount)
        std::fprintf(stderr, "listed %d of %d\n", listed, FileCount);
}

void BM_FirstListing(benchmark::State& state)
{
    makeFolder();
    for (auto _ : state)
        listing(true);
}

void BM_SecondListing(benchmark::State& state)
{
    makeFolder();
    listing(true);
    for (auto _ : state)
        listing(false);
}

void BM_NamesSizesTimes(benchmark::State& state)
{
    makeFolder();
    for (auto _ : state) {
        int listed = 0;
        for (const QString& name : filemanager::ScanFolder(folder(), "*.vaz")) {
            filemanager::ItemColumns columns;
            listed += filemanager::ReadItemColumns(folder(), name, columns);
        }
        benchmark::DoNotOptimize(listed);
    }
}

BENCHMARK(BM_HeadsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesSizesTimes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
