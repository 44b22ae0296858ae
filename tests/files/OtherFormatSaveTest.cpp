// Saving a design as a picture: every picture type at both depths, read back
// by GraphicsMagick's own identify and by the imaging kit; layers composed,
// the work area's rectangle, the vector question, and the types that have no
// picture writer or cannot take the design.
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/OtherFormatSave.h"
#include "imaging/UnionBitmap.h"
#include "platform/kit/KitFile.h"
#include "views/VQLayerImage.h"

#include "DesignTestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace {

using designtest::Design;
using designtest::pixels;

// Shared ground for the picture tests: a design to save, a directory to save into, and two
// independent ways to read the result back, GraphicsMagick as a separate process and the imaging
// kit in this one.
struct PictureFiles : ::testing::Test, designtest::Folders {
    // "width height" as gm identify reports the file, empty when it cannot.
    static QString identify(const QString& path)
    {
        QProcess gm;
        // EPS is drawn at the design's resolution.
        gm.start(QStringLiteral("gm"), { QStringLiteral("identify"), QStringLiteral("-density"), QStringLiteral("160"),
                                           QStringLiteral("-format"), QStringLiteral("%w %h"), path });
        // A program that cannot be started, runs for over a minute or reports an error gives an
        // empty string, which matches no expected size, so the test fails instead of hanging.
        if (!gm.waitForFinished(60000) || gm.exitCode() != 0)
            return QString();
        return QString::fromLatin1(gm.readAllStandardOutput()).trimmed();
    }

    // The file's pixels as the kit reads them, at the depth asked, as rows
    // of width * depth / 8 bytes.
    static QByteArray kitPixels(const QString& path, int bpp, int32_t& width, int32_t& height)
    {
        kit::KitBitmap bitmap;
        // On failure the result is empty and width and height keep what the caller put there.
        if (kit::LoadFile(path, bitmap, bpp, nullptr) != kit::Success)
            return QByteArray();
        width = bitmap.width;
        height = bitmap.height;
        QByteArray all;
        for (int32_t y = 0; y < bitmap.height; ++y)
            all.append(reinterpret_cast<const char*>(bitmap.row(y)), qsizetype(bitmap.width) * bpp / 8);
        return all;
    }

    // Hidden files are listed too, so a leftover with a dot name would also be noticed.
    QStringList filesInDesigns() const { return QDir(designs()).entryList(QDir::Files | QDir::Hidden); }

    Design design;
};

// One picture type at one depth, with how far the readers can be held to the result.
struct PictureCase {
    uint8_t type;
    const char* name;
    uint16_t bpp;
    bool exactPixels;  // the kit reads the pixels back unchanged
    bool gmReads = true;  // GraphicsMagick has no PSD reader
};

class EveryPictureType : public PictureFiles, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(EveryPictureType, WritesAFileOthersAndTheKitRead)
{
    const PictureCase c = GetParam();
    design.create(130, 70, c.bpp);
    // Set beforehand so that the save can be seen to clear it.
    design.document.Modified = true;
    // Taken before saving, so the comparison at the end is with the design as it was handed over.
    const QByteArray before = pixels(*design.document.Image());
    const QString name = QString::fromLatin1(c.name);

    ASSERT_EQ(SaveToFile(design.document, designs(), name, 2, c.type), 0u);
    EXPECT_EQ(design.document.FileName, name);
    EXPECT_EQ(design.document.FileType, c.type);
    EXPECT_FALSE(design.document.Modified);
    // Exactly one file may be there afterwards, with no temporary file beside it.
    EXPECT_EQ(filesInDesigns(), QStringList({ name }));
    // EPS comes back at its bounding box, rounded up to whole points.
    if (c.type == ftEps) {
        // At 160 dots per inch 130 pixels are 58.5 points. Rounded up to 59 points that is 131
        // pixels again, and 70 pixels become 71 in the same way.
        EXPECT_TRUE(identify(path(name)) == "130 70" || identify(path(name)) == "131 71");
    } else if (c.gmReads) {
        EXPECT_EQ(identify(path(name)), QStringLiteral("130 70"));
    }
    if (c.type == ftEps)
        return;  // the kit draws EPS at its own resolution
    kit::FileInfo info;
    // The size must be right for every type that gets this far, even where the pixels are not
    // expected to return unchanged.
    ASSERT_EQ(kit::GetFileInfo(path(name), info), kit::Success);
    EXPECT_EQ(info.width, 130);
    EXPECT_EQ(info.height, 70);
    if (!c.exactPixels)
        return;
    int32_t width = 0, height = 0;
    // This call also fills in width and height, so it has to come before the two checks below.
    EXPECT_EQ(kitPixels(path(name), c.bpp, width, height), before);
    EXPECT_EQ(width, 130);
    EXPECT_EQ(height, 70);
}

// EPS appears at 8 bits only, since a full-colour EPS is refused, which has its own test below.
// For PSD the kit is the only reader used.
INSTANTIATE_TEST_SUITE_P(BothDepths, EveryPictureType,
    ::testing::Values(PictureCase { ftBmp, "rose.bmp", 8, true }, PictureCase { ftBmp, "rose.bmp", 24, true },
        PictureCase { ftPng, "rose.png", 8, true }, PictureCase { ftPng, "rose.png", 24, true },
        PictureCase { ftTif, "rose.tif", 8, true }, PictureCase { ftTif, "rose.tif", 24, true },
        PictureCase { ftTga, "rose.tga", 8, true }, PictureCase { ftTga, "rose.tga", 24, true },
        PictureCase { ftPcx, "rose.pcx", 8, true }, PictureCase { ftPcx, "rose.pcx", 24, true },
        PictureCase { ftRas, "rose.ras", 8, true }, PictureCase { ftRas, "rose.ras", 24, true },
        PictureCase { ftPct, "rose.pct", 8, false }, PictureCase { ftPct, "rose.pct", 24, false },
        PictureCase { ftPsd, "rose.psd", 8, false, false }, PictureCase { ftPsd, "rose.psd", 24, true, false },
        PictureCase { ftEps, "rose.eps", 8, false }));

TEST_F(PictureFiles, LayersAreComposedAndAWorkAreaGivesItsRectangle)
{
    design.create(120, 90, 24, 1);
    design.addLayer("top", 7);
    // The caller owns the composed bitmap, hence the unique_ptr. It serves as the reference for
    // both saves.
    std::unique_ptr<TUnionBitmap> composed(design.document.Layers->Composition());
    ASSERT_TRUE(composed);
    ASSERT_EQ(SaveToFile(design.document, designs(), "both.bmp", 2, ftBmp), 0u);
    int32_t width = 0, height = 0;
    EXPECT_EQ(kitPixels(path("both.bmp"), 24, width, height), pixels(*composed));

    // Only the rectangle, pixels outside the selection's shape included.
    design.select(QRegion(10, 20, 30, 40, QRegion::Ellipse));
    ASSERT_EQ(SaveToFile(design.document, designs(), "part.png", 2, ftPng), 0u);
    const QByteArray part = kitPixels(path("part.png"), 24, width, height);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 40);
    QByteArray expected;
    const QByteArray all = pixels(*composed);
    // Cuts the same rectangle out of the composed rows, 120 pixels of 3 bytes each. Row 20 starts
    // at byte (20 * 120 + 10) * 3 = 7230 and gives 90 bytes.
    for (int y = 20; y < 60; ++y)
        expected.append(all.mid((qsizetype(y) * 120 + 10) * 3, 30 * 3));
    EXPECT_EQ(part, expected);
}

TEST_F(PictureFiles, TypesWithoutAPictureWriterWriteNothing)
{
    design.create(16, 16, 8);
    for (uint8_t type : { 4, 5, 6, 18, 20, 28, 29, 30, 31, 32, 33, 34 }) {
        SCOPED_TRACE(int(type));
        // Set again for each type, so every refusal is checked on its own for leaving the design
        // marked as changed.
        design.document.Modified = true;
        EXPECT_EQ(SaveToFile(design.document, designs(), "nothing.xyz", 2, type), ErrWriteFile);
        EXPECT_TRUE(design.document.Modified);
    }
    EXPECT_TRUE(filesInDesigns().isEmpty());
}

TEST_F(PictureFiles, AFullColourEpsIsRefusedAndTheDesignStaysAsItWas)
{
    design.create(16, 16, 24);
    // Name, directory and type are given values that a save to rose.eps would replace, so any
    // partial update shows up below.
    design.document.FileName = "Rose.tfc";
    design.document.FileDir = "/elsewhere";
    design.document.FileType = ftTfc;
    design.document.Modified = true;
    const TMessageCode code = SaveToFile(design.document, designs(), "rose.eps", 2, ftEps);
    // The refusal has its own code, different from the general write error, and IsNotSaved must
    // recognise it as well.
    EXPECT_EQ(code, SaveRefusedEps);
    EXPECT_TRUE(IsNotSaved(code));
    EXPECT_EQ(design.document.FileName, "Rose.tfc");
    EXPECT_EQ(design.document.FileDir, "/elsewhere");
    EXPECT_EQ(design.document.FileType, ftTfc);
    EXPECT_TRUE(design.document.Modified);
    EXPECT_TRUE(filesInDesigns().isEmpty());
}

// Vector objects as a window with an engine holds them: each draws a
// stripe of one colour over the rectangle it is given.
class FakeVectors : public TExportVectors {
public:
    bool HasObjects() override { return objects; }
    bool HasDrawableObjects() override { return drawable; }
    int AskRasterize(bool offer) override
    {
        // Keeps every question asked, so the test can check both how often it came and whether
        // drawing was offered.
        offers.push_back(offer);
        return answer;
    }
    void SetNoAntiAlias(bool on) override { noAntiAlias = on ? 1 : 0; }
    void DrawObjects(TUnionBitmap& picture, const TileRect& source) override
    {
        // The number of entries tells how often drawing was requested.
        sources.push_back(source);
        picture.FillRect(0x0000FF, 0, 0, picture.Width, 2);
    }
    bool objects = true;
    bool drawable = true;
    int answer = 0;
    // -1 means the setting was never touched, which keeps "not called" apart from "switched off".
    int noAntiAlias = -1;
    std::vector<bool> offers;
    std::vector<TileRect> sources;
};

TEST_F(PictureFiles, TheAnswerToTheVectorQuestionDecidesWhetherObjectsAreDrawnIn)
{
    // The first two fields are what the fake reports, the other three what the save must do with
    // it.
    struct Case {
        bool drawable;
        int answer;
        bool offered;
        bool drawn;
        int noAntiAlias;
    };
    // With drawable objects, answer 0 leaves them out, 1 draws them without smoothing and 2 draws
    // them with it. Without drawable objects the question comes with offer false, and only answer
    // 1 still leads to drawing.
    const Case cases[] = {
        { true, 0, true, false, -1 }, { true, 1, true, true, 1 }, { true, 2, true, true, 0 },
        { false, 1, false, true, 1 }, { false, 2, false, false, -1 }, { false, 0, false, false, -1 },
    };
    design.create(40, 30, 24);
    const QByteArray plain = pixels(*design.document.Image());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawable << " " << c.answer);
        // A fresh fake for each case, so that its lists start empty and the smoothing setting
        // starts at -1.
        FakeVectors vectors;
        vectors.drawable = c.drawable;
        vectors.answer = c.answer;
        design.document.ExportVectors = &vectors;
        ASSERT_EQ(SaveToFile(design.document, designs(), "v.png", 2, ftPng), 0u);
        // The question is put once per save, even when no object can be drawn.
        ASSERT_EQ(vectors.offers.size(), 1u);
        EXPECT_EQ(vectors.offers[0], c.offered);
        EXPECT_EQ(vectors.noAntiAlias, c.noAntiAlias);
        EXPECT_EQ(vectors.sources.size(), c.drawn ? 1u : 0u);
        int32_t width = 0, height = 0;
        const QByteArray written = kitPixels(path("v.png"), 24, width, height);
        // Checks both directions: the written picture differs from the plain design when the
        // stripe was drawn in and equals it when it was not.
        EXPECT_EQ(written == plain, !c.drawn);
        EXPECT_EQ(pixels(*design.document.Image()), plain);  // the design itself never changes
    }
    // The fakes lived only inside the loop while the design outlives it, so the document must not
    // keep pointing at the last one.
    design.document.ExportVectors = nullptr;
}

} // namespace
