// Loading a weave library of 500 item files against reading the same files
// whole with QFile::readAll. The load should stay within 2x of it.
#include "BenchRatio.h"
#include "platform/BinaryStream.h"
#include "weave/Texture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const int Items = bench::smokeRun() ? 50 : 500;
constexpr int WeavesPerItem = 12;

// A library under a temporary folder: items spread over the seven folders,
// each with twelve 16 x 16 weaves, half of them with shaft matrices.
void makeLibrary(const QTemporaryDir& made)
{
    // itemFiles repeats this list; a folder added here alone would be left out of the reference
    // reading. With 500 items the first three folders get 72 files each, the other four 71.
    const char* folders[] = { "Found/Plain", "Found/Twill", "Found/Satin", "Deriv/Plain", "Deriv/Twill",
        "Deriv/Satin", "Special" };
    for (int i = 0; i < Items; ++i) {
        const QString folder = made.filePath(QString::fromLatin1(folders[i % 7]));
        QDir().mkpath(folder);
        TTextureItem item;
        // SaveToFile takes no path, so the full one is set here. The item number keeps names
        // distinct.
        item.FileName = folder + QStringLiteral("/item%1.ttd").arg(i);
        item.Name = QString::number(4 + i % 13);
        for (int w = 0; w < WeavesPerItem; ++w) {
            auto weave = std::make_unique<TVazBitData>();
            weave->Name = QString::number(w + 1);
            weave->Width = weave->Height = 16;
            weave->Cells.assign(256, 0);
            // The step runs from 3 to 7 with w, so the density varies: w = 0 sets 86 of the 256
            // cells, w = 4 sets 37.
            for (int c = 0; c < 256; c += 3 + w % 5)
                weave->Cells[size_t(c)] = 1;
            // Odd w only, so six of the twelve weaves carry 8 x 16 shaft matrices of 128 entries
            // each.
            if (w % 2) {
                weave->ShaftFlag = 1;
                weave->ShaftCount = 8;
                weave->ShaftRows.assign(8 * 16, 1);
                weave->ShaftColumns.assign(16 * 8, 0);
            }
            item.Weaves.push_back(std::move(weave));
        }
        item.SaveToFile();
    }
}

const QTemporaryDir& library()
{
    static const QTemporaryDir dir;
    // The comma expression runs makeLibrary once, on the first call, and yields true. It must
    // follow dir, whose folder it fills; that folder is removed when dir is destroyed at exit.
    static const bool made = (makeLibrary(dir), true);
    (void)made;
    return dir;
}

// Lists the paths folder by folder, sorted by name. The reference calls it before timing, so its
// loop pays for opening and reading but not for the listing.
QStringList itemFiles()
{
    QStringList files;
    const QDir root(library().path());
    for (const char* folder : { "Found/Plain", "Found/Twill", "Found/Satin", "Deriv/Plain", "Deriv/Twill",
             "Deriv/Satin", "Special" }) {
        const QDir dir(root.filePath(QString::fromLatin1(folder)));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

void BM_ReadAllReference(benchmark::State& state)
{
    const QStringList files = itemFiles();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& path : files) {
            QFile file(path);
            // A file that fails to open adds nothing to the sum.
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_TextureLoad(benchmark::State& state)
{
    const QString root = library().path();
    for (auto _ : state) {
        // A new object per pass makes each load start empty; destroying it is part of the measured
        // time as well.
        TTexture texture;
        texture.Load(root);
        benchmark::DoNotOptimize(texture.Items(0, 0).size());
    }
}

} // namespace

BENCHMARK(BM_ReadAllReference)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));
BENCHMARK(BM_TextureLoad)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));

int main(int argc, char** argv)
{
    // The load comes first and the plain reading it is measured against second.
    return bench::runWithRatios(argc, argv, { { "BM_TextureLoad", "BM_ReadAllReference" } });
}
