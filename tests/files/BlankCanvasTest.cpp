// Small design files that claim huge canvases: a blank tile costs one byte
// in the file, so a few kilobytes describe 40000 x 40000 pixels and layers.
// Such a file opens at either depth in little time and memory: blank tiles
// stay blank through the depth change, layers of the other depth are
// stepped over, and nothing is made per pixel before it is used. A loader
// that runs out of memory answers with a code.
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileType.h"

#include "DesignTestSupport.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>
#include <sys/resource.h>

namespace {

using designtest::Design;
using designtest::readAll;

constexpr int32_t Side = 40000;
constexpr uint64_t MiB = 1024 * 1024;

// Processor time this process has used, in seconds.
double processSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What an open may cost: 2 s, or on a machine that is slow to hand out fresh
// memory just now (a shared one), what taking 1 GB of it costs there. An
// open that works per pixel of these canvases takes several gigabytes.
double openBudget()
{
    constexpr size_t Sample = 64 * 1024 * 1024;
    const double started = processSeconds();
    {
        std::vector<char> fresh(Sample);
        std::memset(fresh.data(), 1, fresh.size());
        volatile char seen = 0;
        for (size_t at = 0; at < Sample; at += 4096)
            seen = char(seen + fresh[at]);
    }
    const double perGigabyte = (processSeconds() - started) * double(1024 * 1024 * 1024) / double(Sample);
    return std::max(2.0, perGigabyte);
}

class BlankCanvas : public ::testing::Test, public designtest::Folders {
protected:
    // A blank canvas of two blank layers and a vector block, saved.
    void saveBlank(const QString& name, uint16_t bpp, uint8_t type)
    {
        Design d;
        designtest::fillPalette(d.palette);
        d.document.ColorTable = designfile::PaletteQuads(d.palette);
        const bool eight = bpp == 8;
        const RGBQUAD* table = eight ? d.document.ColorTable.data() : nullptr;
        const uint32_t background = eight ? 0x01000001 : d.palette.GetColorRef(1);
        ASSERT_TRUE(d.view->Create(Side, Side, bpp, background, table));
        ASSERT_TRUE(d.view->AddLayer(QStringLiteral("Top"), Side, Side, bpp, background, table));
        d.workArea.MaskDepth = eight ? 8 : 1;
        SetCanvasSize(d.document.CanvasSize, pkCustom, Side, Side);
        designtest::addVectorPath(d.document, 7);
        ASSERT_EQ(SaveToFile(d.document, designs(), name, 2, type), 0u);
    }
};

TEST_F(BlankCanvas, HugeBlankDesignsOpenAtEitherDepthQuicklyAndSmall)
{
    saveBlank(QStringLiteral("blank.vaz"), 8, ftVaz);
    saveBlank(QStringLiteral("blank.tfc"), 24, ftTfc);
    const struct {
        const char* name;
        uint16_t depth;
        int layers;  // layers of another depth are not taken
    } cases[] = {
        { "blank.vaz", 24, 1 },
        { "blank.tfc", 8, 1 },
        { "blank.vaz", 8, 2 },
        { "blank.tfc", 24, 2 },
    };
    const double budget = openBudget();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " as " << c.depth << " bits");
        EXPECT_LT(readAll(path(QString::fromLatin1(c.name))).size(), 128 * 1024);
        auto opened = std::make_unique<Design>();
        lumora::test::ResetPeakResident();
        const uint64_t before = lumora::test::ResidentBytes();
        const double started = processSeconds();
        ASSERT_EQ(LoadByType(opened->document, designs(), QString::fromLatin1(c.name), ftByExtension, c.depth, false),
            0u);
        [[maybe_unused]] const double seconds = processSeconds() - started;
        [[maybe_unused]] const uint64_t peak = lumora::test::PeakResidentBytes() - before;
#if !defined(__SANITIZE_ADDRESS__)  // its allocator and shadow memory cost more of both
        EXPECT_LT(seconds, budget);
        EXPECT_LT(peak, 300 * MiB);
#endif

        EXPECT_EQ(opened->view->LayerCount(), c.layers);
        EXPECT_EQ(designtest::vectorNames(opened->document), std::vector<double> { 7 });
        TUnionBitmap& image = *opened->document.Image();
        ASSERT_EQ(image.BitsPerPixel, c.depth);
        ASSERT_EQ(image.Width, Side);
        ASSERT_EQ(image.Height, Side);
        // Blank tiles stayed blank and show the design's background.
        for (const TileState& state : image.TileStates[0])
            ASSERT_TRUE(state.Blank);
        const uint32_t background = c.depth == 8 ? 1u : opened->palette.GetColorRef(1);
        EXPECT_EQ(image.GetPixel(Side - 1, Side / 2), background);
        EXPECT_FALSE(image.RegionBitmap);
    }
}

// A loader that runs out of memory fails with the memory code.
class ThrowingRoutes : public TDesignFileRoutes {
public:
    TMessageCode LoadFromT3D(TDesignDocument&, const QString&, const QString&, uint8_t) override { throw std::bad_alloc(); }
    TMessageCode LoadFromVST(TDesignDocument&, const QString&, const QString&) override { throw std::bad_alloc(); }
    TMessageCode LoadFromDXF(TDesignDocument&, const QString&, const QString&) override { throw std::bad_alloc(); }
    TMessageCode LoadFromSVG(TDesignDocument&, const QString&, const QString&) override { throw std::bad_alloc(); }
    TMessageCode SaveToOtherType(TDesignDocument&, const QString&, const QString&, uint8_t, uint8_t) override
    {
        return 0;
    }
    TMessageCode Save3DData(TDesignDocument&, QIODevice&, const DesignFileHeader&) override { return 0; }
};

TEST_F(BlankCanvas, ALoaderOutOfMemoryAnswersWithTheMemoryCode)
{
    ThrowingRoutes routes;
    DesignFileRoutes = &routes;
    const auto reset = qScopeGuard([] { DesignFileRoutes = nullptr; });
    for (const char* name : { "style.vst", "drawing.dxf", "drawing.svg" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(designtest::writeAll(path(QString::fromLatin1(name)), "x"));
        Design d;
        TMessageCode code = 0;
        EXPECT_NO_THROW(code = LoadByType(d.document, designs(), QString::fromLatin1(name), ftByExtension, 24, false));
        EXPECT_EQ(code, ErrNoMemory);
    }
}

} // namespace
