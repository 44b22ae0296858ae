// The style catalogue: the folder tree it lists, the names it takes, the
// style colour, the selection check, the style files it writes and reads
// (also hostile ones) and the name search.
#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "weave/StyleChart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>

#include <gtest/gtest.h>

namespace {

// An 8-bit bitmap from rows of colour indices.
void fill(TUnionBitmap& bitmap, const std::vector<std::vector<uint8_t>>& rows)
{
    // The colours stay all zero because only the indices matter here. ASSERT_TRUE returns from
    // this helper alone, so after a failed Create the calling test still runs on.
    std::array<RGBQUAD, 256> quads {};
    ASSERT_TRUE(bitmap.Create(int32_t(rows[0].size()), int32_t(rows.size()), quads.data(), 8));
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (size_t y = 0; y < rows.size(); ++y) {
        // The width comes from the first row, so each row must have that same length: copy takes
        // the row's own length and would run past the line with a longer one. WriteLine then puts
        // the edited line back.
        std::copy(rows[y].begin(), rows[y].end(), bitmap.ReadLine(int32_t(y)));
        bitmap.WriteLine(int32_t(y));
    }
    bitmap.EndLineAccess();
}

// Copies each line into a vector of its own, so the result stays usable after line access ends.
// The checks are EXPECT because ASSERT needs a function that returns void.
std::vector<std::vector<uint8_t>> pixels(TUnionBitmap& bitmap)
{
    std::vector<std::vector<uint8_t>> rows;
    EXPECT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const uint8_t* row = bitmap.ReadLine(y);
        rows.emplace_back(row, row + bitmap.Width);
    }
    bitmap.EndLineAccess();
    return rows;
}

// Makes the missing folders first, since QFile does not create them. An existing file is cut to
// the new bytes. The default content is no valid style, which is enough where only names are
// listed.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets a fresh fixture: a palette, a canvas size, a 5 x 4 design and a temporary folder
// that is deleted with its content afterwards. Tests may therefore overwrite the design or leave
// files behind.
class StyleChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Entry i is (i, 255 - i, i / 2), so no two entries are alike and entry 1 is (1, 254, 0),
        // not white. A ground colour turned white in a saved file is thus a visible change.
        for (int i = 0; i < 256; ++i)
            palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
        palette.SetUseColor(8);
        size.DPI = 100;
        size.Width = 300;
        size.Height = 200;
        // Colour 2 draws an L; colour 1 is ground; colour 7 lies outside the
        // part that is saved.
        fill(design, { { 7, 7, 7, 7, 7 }, { 7, 2, 1, 1, 7 }, { 7, 2, 1, 1, 7 }, { 7, 2, 2, 2, 7 } });
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The last four numbers are left, top, right and bottom, with right and bottom excluded: 1, 1,
    // 4, 4 cuts columns 1..3 of rows 1..3. The result is 3 x 3 and holds none of the 7s.
    TMessageCode saveStyle(const QString& name)
    {
        return SaveStyleFile(path(name), palette, size, design, 1, 1, 4, 4);
    }

    QTemporaryDir dir;
    TPalette palette;
    CanvasSizeInfo size;
    TUnionBitmap design;
};

// The catalogue has exactly three levels: a folder in the root is a bar, a folder in that is a
// column, and the files there are styles. loose.vaz sits too high and deeper/e.vaz too low, so
// neither may appear.
TEST_F(StyleChartTest, ScanListsBarsColumnsAndStylesButNothingDeeper)
{
    const QString root = path("styles");
    touch(root + "/Flowers/Roses/b.vaz");
    touch(root + "/Flowers/Roses/a.VST");
    touch(root + "/Flowers/Roses/c.txt");
    touch(root + "/Flowers/Roses/d.ttex");
    touch(root + "/Flowers/Roses/deeper/e.vaz");
    touch(root + "/Flowers/Tulips/f.vaz");
    touch(root + "/loose.vaz");
    QDir().mkpath(root + "/Empty");
    TStyleChart chart;
    chart.Scan(root);
    // ASSERT, since the lines below index into the vector. Entries come sorted by name, which puts
    // Empty at 0 and Flowers at 1 although Empty was made last.
    ASSERT_EQ(chart.Bars().size(), 2u);
    EXPECT_EQ(chart.Bars()[0].Name, "Empty");
    EXPECT_TRUE(chart.Bars()[0].Columns.empty());
    const TStyleBar& flowers = chart.Bars()[1];
    ASSERT_EQ(flowers.Columns.size(), 2u);
    EXPECT_EQ(flowers.Columns[0].Name, "Roses");
    ASSERT_EQ(flowers.Columns[0].Styles.size(), 2u) << "other extensions and deeper folders are not listed";
    EXPECT_EQ(flowers.Columns[0].Styles[0]->Name, "a.VST");
    EXPECT_EQ(flowers.Columns[0].Styles[1]->Name, "b.vaz");
    EXPECT_EQ(chart.StyleAt(1, 1, 0)->Name, "f.vaz");
    // One index is out of range at a time: Tulips holds a single style, Flowers has two columns,
    // and there are two bars. Each case must give null, not a neighbouring entry.
    EXPECT_EQ(chart.StyleAt(1, 1, 1), nullptr);
    EXPECT_EQ(chart.StyleAt(1, 2, 0), nullptr);
    EXPECT_EQ(chart.StyleAt(5, 0, 0), nullptr);
    EXPECT_EQ(chart.FindBar("Flowers"), 1);
    EXPECT_EQ(chart.FindBar("flowers"), -1) << "bar names compare exactly";
    EXPECT_EQ(chart.StylePath(*chart.StyleAt(1, 1, 0)), QDir::cleanPath(root + "/Flowers/Tulips/f.vaz"));

    TStyleChart none;
    none.Scan(path("missing"));
    EXPECT_TRUE(none.Bars().empty()) << "a missing root lists nothing";
}

TEST_F(StyleChartTest, NamesAreSinglePlainComponentsUnderTheRoot)
{
    const struct {
        const char* name;
        bool ok;
    } rows[] = { { "Roses", true }, { "rose 2.vaz", true }, { "", false }, { ".", false }, { "..", false },
        { "../up", false }, { "a/b", false }, { "a\\b", false }, { "tab\there", false }, { ".vaz", false } };
    TStyleChart chart;
    // This folder is never created. The paths are built from the root's name alone, so a good name
    // gets one even where nothing exists on disk yet.
    chart.Scan(path("root"));
    for (const auto& row : rows) {
        // The name check and the path builder must agree on each row: a refused name yields an
        // empty path, which callers can test for before touching the disk.
        EXPECT_EQ(IsStyleName(QString::fromLatin1(row.name)), row.ok) << row.name;
        EXPECT_EQ(chart.BarPath(QString::fromLatin1(row.name)).isEmpty(), !row.ok) << row.name;
    }
    EXPECT_TRUE(chart.ColumnPath("Bar", "..").isEmpty());
    // Filled in by hand, as Scan would not produce such a folder. The name is a plain component,
    // so it is the folder part that has to be checked again when the path is built.
    TFileInfor hostile;
    hostile.Folder = "../../etc";
    hostile.Name = "passwd";
    EXPECT_TRUE(chart.StylePath(hostile).isEmpty()) << "a scanned entry cannot lead out of the root";
}

TEST_F(StyleChartTest, TypedNamesGetTheChartsExtension)
{
    // The extension is added even when .vaz was typed, giving rose.vaz.vaz. Only a lower-case
    // .ttex is kept as typed; rose.TTEX counts as a plain name and gets .vaz.
    const struct {
        const char* typed;
        bool vector;
        const char* stored;
    } rows[] = { { "rose", false, "rose.vaz" }, { "rose.vaz", false, "rose.vaz.vaz" }, { "rose", true, "rose.vst" },
        { "rose.ttex", false, "rose.ttex" }, { "rose.TTEX", false, "rose.TTEX.vaz" } };
    for (const auto& row : rows)
        EXPECT_EQ(StyleFileName(QString::fromLatin1(row.typed), row.vector), QString::fromLatin1(row.stored))
            << row.typed;
}

// Entries 0 up to the use colour are in use: the style colour is the last
// of them only when it is black already, else the entry after them.
TEST_F(StyleChartTest, StyleColourIsReservedBlackAfterTheUsedColours)
{
    // The result is never below 2, so with use 0 or 1 even a black last entry is passed over and
    // entry 2 is taken. At the top, 251 is the highest entry that can be reserved: use 251 without
    // black asks for 252, and the use colour stays at 251.
    const struct {
        int use;
        bool lastIsBlack;
        int reserved;
        int useAfter;
    } rows[] = { { 10, false, 11, 11 }, { 10, true, 10, 10 }, { 2, false, 3, 3 }, { 250, false, 251, 251 },
        { 251, true, 251, 251 }, { 251, false, 252, 251 }, { 255, false, 256, 255 }, { 1, true, 2, 2 },
        { 0, true, 2, 2 } };
    for (const auto& row : rows) {
        // All entries start as (9, 9, 9), so a black one found later was set either by the row's
        // lastIsBlack or by the reservation.
        TPalette p;
        for (int i = 0; i < 256; ++i)
            p.SetRGB(i, 9, 9, 9);
        p.SetUseColor(uint16_t(row.use));
        if (row.lastIsBlack)
            p.SetRGB(row.use, 0, 0, 0);
        // Copied after the row's black entry is set and before the reservation, so differences
        // from here on come from ReserveStyleColor.
        TPalette before;
        before.Assign(p);
        const int index = StyleColorFor(p);
        EXPECT_EQ(index, row.reserved) << row.use;
        ReserveStyleColor(p, index);
        EXPECT_EQ(p.GetUseColor(), row.useAfter) << row.use;
        for (int i = 0; i <= std::min(row.use, 255); ++i)
            EXPECT_EQ(p.GetColorRef(i), before.GetColorRef(i)) << "entry " << i << " in use, use " << row.use;
        // Once reserved, the entry is both black and the last in use, so a second call finds it
        // again. Use 10 gives 11, and asking again gives 11, not 12.
        if (index < 252) {
            EXPECT_EQ(p.GetColorRef(index), 0u) << row.use;
            EXPECT_GT(p.GetColorCount(), index) << row.use;
            EXPECT_EQ(StyleColorFor(p), index) << "reserving again takes no further entry";
        } else if (index < 256) {
            // This is the case of index 252. Index 256 is kept out by the condition above, because
            // a palette of 256 entries has nothing to read there.
            EXPECT_EQ(p.GetColorRef(index), before.GetColorRef(index)) << "a refused reservation leaves the palette alone";
        }
    }
}

TEST_F(StyleChartTest, SelectionMayHoldGroundAndLineColoursOnly)
{
    // Selection over columns 1..3 of rows 1..3 but its bottom-right pixel,
    // kept a byte a pixel and a bit a pixel.
    const QRegion selected = QRegion(1, 1, 3, 2) + QRegion(1, 3, 2, 1);
    for (uint32_t depth : { 8u, 1u }) {
        SCOPED_TRACE(depth);
        VQWorkArea area(nullptr);
        // The depth has to be set before SetRegion, which builds the mask with it. Changing it
        // afterwards, as the end of this loop does, leaves the existing mask as it is.
        area.MaskDepth = depth;
        ASSERT_TRUE(area.SetRegion(&selected));
        EXPECT_TRUE(SelectionHasStyleColors(design, area, nullptr));
        TUnionBitmap other;
        // The 5 at column 2, row 2 is selected and must cause the refusal. The 9 at column 3, row
        // 3 is the one pixel the region leaves out of its 3 x 3 square.
        fill(other, { { 7, 7, 7, 7, 7 }, { 7, 2, 1, 1, 7 }, { 7, 2, 5, 1, 7 }, { 7, 2, 2, 9, 7 } });
        EXPECT_FALSE(SelectionHasStyleColors(other, area, nullptr)) << "colour 5 inside the selection";
        TUnionBitmap layerMask;
        // 255 marks a protected pixel. Only the one holding the 5 is covered, so the selected
        // pixels still checked are all 1 or 2.
        fill(layerMask, { { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 0, 0, 255, 0, 0 }, { 0, 0, 0, 0, 0 } });
        EXPECT_TRUE(SelectionHasStyleColors(other, area, &layerMask))
            << "a pixel the layer mask protects is not checked; 9 lies outside the selection";
        // The selection is read as its mask lies, whatever depth the design
        // would give a new one: 9 stays outside.
        area.MaskDepth = depth == 8 ? 1 : 8;
        EXPECT_TRUE(SelectionHasStyleColors(other, area, &layerMask));
    }
}

TEST_F(StyleChartTest, BitmapStyleFileHoldsThePartWithGroundStoredWhite)
{
    ASSERT_EQ(saveStyle("rose.vaz"), 0);
    QFile file(path("rose.vaz"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // ASSERT, because back() on an empty array is not allowed. A file no longer than its header
    // would hold no image either.
    ASSERT_GT(bytes.size(), DesignFileHeader::Size);
    EXPECT_EQ(bytes.back(), '\0') << "no layer section";
    // readAll left the position at the end, and the loader reads from the current position.
    file.seek(0);
    TPalette read;
    DesignFileHeader header;
    TUnionBitmap image;
    // The loader stops right behind the image instead of reading to the end, which lets the
    // bytesAvailable check below count what follows it.
    ASSERT_EQ(LoadFromSarvikFile(file, read, header, &image, ftVaz, true), 0);
    EXPECT_TRUE(header.IsContainer());
    EXPECT_EQ(header.Version, DesignVersionCurrent);
    EXPECT_EQ(header.CanvasSize.PaperKind, pkCustom);
    EXPECT_EQ(header.BitsPerPixel, 8);
    EXPECT_EQ(file.bytesAvailable(), 1) << "the image is followed by the one 0 byte";
    // Ground is entry 1, (1, 254, 0) in the design. Only its colour is replaced in the file; the
    // pixels keep index 1, as the last check shows.
    EXPECT_EQ(read.GetColorData(1).GetRed(), 255);
    EXPECT_EQ(read.GetColorData(1).GetGreen(), 255);
    EXPECT_EQ(read.GetColorData(1).GetBlue(), 255);
    EXPECT_EQ(read.GetColorRef(2), palette.GetColorRef(2));
    EXPECT_EQ(palette.GetColorData(1).GetGreen(), 254) << "the design's own palette is left alone";
    EXPECT_EQ(pixels(image), (std::vector<std::vector<uint8_t>> { { 2, 1, 1 }, { 2, 1, 1 }, { 2, 2, 2 } }));
}

TEST_F(StyleChartTest, LoadedStyleIsAMaskOfItsLinesPlainOrMirrored)
{
    ASSERT_EQ(saveStyle("rose.vaz"), 0);
    TUnionBitmap mask;
    // In the mask 0 is a line and 255 is ground, whatever colours the file holds. The first row 2,
    // 1, 1 becomes 0, 255, 255, and mirrored left to right 255, 255, 0.
    ASSERT_EQ(LoadStyleMask(path("rose.vaz"), 100, 100, false, mask), 0);
    EXPECT_EQ(pixels(mask),
        (std::vector<std::vector<uint8_t>> { { 0, 255, 255 }, { 0, 255, 255 }, { 0, 0, 0 } }));
    ASSERT_EQ(LoadStyleMask(path("rose.vaz"), 100, 100, true, mask), 0);
    EXPECT_EQ(pixels(mask),
        (std::vector<std::vector<uint8_t>> { { 255, 255, 0 }, { 255, 255, 0 }, { 0, 0, 0 } }));
    TUnionBitmap untouched;
    // The style is 3 x 3, so a limit of 2 on one side is exceeded while the other has ample room.
    // This shows that both limits are applied.
    EXPECT_EQ(LoadStyleMask(path("rose.vaz"), 2, 100, false, untouched), InfoStyleTooLarge);
    EXPECT_EQ(LoadStyleMask(path("rose.vaz"), 100, 2, false, untouched), InfoStyleTooLarge);
    EXPECT_EQ(untouched.Width, 0) << "a refused style makes no mask";
}

TEST_F(StyleChartTest, HostileStyleFilesAreRefusedWithACode)
{
    ASSERT_EQ(saveStyle("rose.vaz"), 0);
    QFile file(path("rose.vaz"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // QByteArray shares its data until one copy is written to, so changing huge leaves whole
    // intact for the cut files below. Each of the two four-byte numbers becomes 0x7F7F7F7F, or
    // 2139062143.
    QByteArray huge = whole;
    // width and height of the size record: absurd values
    for (int at : { 8, 12 })
        for (int b = 0; b < 4; ++b)
            huge[at + b] = char(0x7F);
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = { { "empty.vaz", QByteArray() }, { "header.vaz", whole.left(32) }, { "half.vaz", whole.left(whole.size() / 2) },
        { "huge.vaz", huge }, { "noise.vaz", QByteArray(4096, '\x5A') } };
    for (const auto& row : rows) {
        touch(path(row.name), row.bytes);
        TUnionBitmap mask;
        // The wide limits keep the true 3 x 3 size from being a ground for refusal. Which code
        // comes back is left open here; only success is ruled out.
        const TMessageCode code = LoadStyleMask(path(row.name), 10000, 10000, false, mask);
        EXPECT_NE(code, 0u) << row.name;
    }
    TUnionBitmap mask;
    EXPECT_EQ(LoadStyleMask(path("absent.vaz"), 100, 100, false, mask), ErrOpenFile);
}

TEST_F(StyleChartTest, FailedOverwriteKeepsTheOldStyleWhole)
{
    ASSERT_EQ(saveStyle("rose.vaz"), 0);
    QFile file(path("rose.vaz"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the same QFile can be opened again below; open fails on a file that is still
    // open.
    file.close();
    // The new picture differs from the saved one, otherwise comparing the bytes could not tell an
    // untouched file from a rewritten one.
    fill(design, { { 2, 2, 2, 2, 2 }, { 2, 2, 2, 2, 2 }, { 2, 2, 2, 2, 2 }, { 2, 2, 2, 2, 2 } });
    SetAtomicWriteBudget(100);
    // EXPECT and not ASSERT: a return here would skip the reset on the next line, and the budget
    // is not part of the fixture, so later tests would save under it.
    EXPECT_EQ(saveStyle("rose.vaz"), ErrWriteFile);
    SetAtomicWriteBudget(-1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "rose.vaz" }) << "no temporary file is left";
    // The folder does not exist and saving does not make it, so the failure comes when the file is
    // created, with a code other than that of a failed write.
    EXPECT_EQ(SaveStyleFile(path("missing/rose.vaz"), palette, size, design, 0, 0, 2, 2), ErrCreateFile);
}

TEST_F(StyleChartTest, ThumbnailsShowGroundWhiteAndLinesBlack)
{
    const QString root = path("styles");
    // The folders must exist before saving, as SaveStyleFile does not create them.
    QDir().mkpath(root + "/Bar/Col");
    ASSERT_EQ(SaveStyleFile(root + "/Bar/Col/rose.vaz", palette, size, design, 1, 1, 4, 4), 0);
    TStyleChart chart;
    chart.Scan(root);
    ASSERT_EQ(chart.MakeThumbnails(0), 0);
    const TFileInfor* style = chart.StyleAt(0, 0, 0);
    ASSERT_TRUE(style && style->Thumbnail);
    const QImage& tag = *style->Thumbnail;
    ASSERT_EQ(tag.size(), QSize(80, 100));
    EXPECT_EQ(tag.pixel(0, 0), qRgb(0, 0, 0)) << "the style's top-left pixel is a line";
    EXPECT_EQ(tag.pixel(79, 0), qRgb(255, 255, 255)) << "ground";
    // Frees the picture but keeps the catalogue entry, so style may still be read below. tag
    // refers to the freed picture and may not.
    chart.FreeThumbnails(0);
    EXPECT_FALSE(style->Thumbnail);
}

TEST_F(StyleChartTest, SearchFindsNamesPlainOrContainedAndStepsOn)
{
    // Owns the entries, as the columns hold bare pointers. When this vector grows only the
    // unique_ptrs move, so pointers already handed out stay valid.
    std::vector<std::unique_ptr<TFileInfor>> held;
    auto column = [&](std::initializer_list<const char*> names) {
        TStyleColumn c;
        for (const char* n : names) {
            held.push_back(std::make_unique<TFileInfor>());
            held.back()->Name = QString::fromLatin1(n);
            c.Styles.push_back(held.back().get());
        }
        return c;
    };
    TStyleBar bar;
    // The empty column in the middle makes the search step over a column without styles. Cells
    // below are pairs of column and row.
    bar.Columns = { column({ "Rose.vaz", "rose.vst", "tulip.vaz" }), column({}),
        column({ "ROSE.VAZ", "rosebud.vaz" }) };
    const struct {
        const char* text;
        bool all;
        int count;
        std::vector<std::pair<int, int>> cells;
    } rows[] = {
        { "rose", false, 2, { { 0, 0 }, { 2, 0 } } },
        { "rose.vaz", false, 2, { { 0, 0 }, { 2, 0 } } },
        { "ROSE", true, 4, { { 0, 0 }, { 0, 1 }, { 2, 0 }, { 2, 1 } } },
        { "lily", false, 0, {} },
    };
    for (const auto& row : rows) {
        TStyleSearch search;
        int c = -1, r = -1;
        // Start counts all hits at once and puts the first into c and r; Next moves them on. A
        // plain search for rose takes Rose.vaz and ROSE.VAZ but neither rose.vst nor rosebud.vaz,
        // while the contained search takes all four.
        const bool found = search.Start(bar, QString::fromLatin1(row.text), row.all, c, r);
        EXPECT_EQ(search.Count, row.count) << row.text;
        ASSERT_EQ(found, !row.cells.empty()) << row.text;
        std::vector<std::pair<int, int>> seen;
        for (bool more = found; more; more = search.Next(bar, c, r))
            seen.emplace_back(c, r);
        EXPECT_EQ(seen, row.cells) << row.text;
        // Number follows the hit last stepped to, so after the walk it equals Count, and it is 0
        // when nothing was found.
        EXPECT_EQ(search.Number, row.count) << row.text;
        EXPECT_FALSE(search.Next(bar, c, r)) << "stays exhausted";
    }
}

} // namespace
