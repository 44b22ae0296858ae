/*
 * Checks what the SVG importer adds to a list of vector objects, and that a refused file adds
 * nothing. A shared scene is exported to bytes and read back, with each returned object compared
 * against its source; the other tests build small SVG texts around a root element and look at the
 * result's Ok, its root size and the list. Most go through one helper that calls ImportSVG, which
 * may fall back to a second reader, while a few drive TSVG2Vector directly to hold the fall-back
 * on or off. Size, depth and cut-off cases also bound time and memory or the bytes that may be
 * read.
 */
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgExport.h"
#include "vectorio/SvgNumbers.h"

#include "SvgScene.h"
#include "support/TestSupport.h"
#include "vector/LogFont.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>

namespace {

// The folder is where pattern images are looked up; tests without image files leave it empty.
// Objects are added behind whatever the list already holds, so a test that reuses a list has to
// clear it or count on.
TSvgImportResult import(const QByteArray& bytes, TVecList& list, const QString& folder = QString())
{
    return ImportSVG(folder, bytes, list, 0);
}

// The attributes and body are pasted in unescaped, so callers can pass broken markup on purpose.
// The default body is one line, which is why an accepted file is expected to add exactly one
// object.
QByteArray withRoot(const QByteArray& rootAttributes, const QByteArray& body = "<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>")
{
    return "<?xml version=\"1.0\"?>\n<svg " + rootAttributes + ">" + body + "</svg>\n";
}

// Mean absolute difference of two 24-bit bitmaps' bytes.
double meanDifference(const kit::KitBitmap& a, const kit::KitBitmap& b)
{
    // Both bitmaps must have the same size, as b is read with a's width and height; callers assert
    // that first. Only the pixel bytes of a row count, not its padding: a 16 x 8 tile gives 16 * 3
    // * 8 = 384 bytes to average.
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width * 3; ++x)
            sum += std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
    return sum / (a.width * a.height * 3.0);
}

// Takes the exported object as a and the one read back as b; they cannot be swapped, because the
// expected points are worked out from a alone by repeating what writing and reading do to them.
void expectSameCurve(const TVecData& a, const TVecData& b, int index)
{
    SCOPED_TRACE(index);
    EXPECT_EQ(b.Kind, VecBezier);
    // Coordinates are written as whole numbers; a closed solid path ends on
    // its first point, and a closed path that ends elsewhere (the writer
    // keeps a dashed path's own end) comes back with a straight closing edge.
    std::vector<QPointF> expected;
    // The conversion to int drops the fraction towards zero, it does not round: 10.7 is expected
    // as 10 and -10.7 as -10.
    for (const QPointF& p : a.Points)
        expected.emplace_back(int(p.x()), int(p.y()));
    if (a.Closed && a.DashStyle == 0)
        expected.back() = expected.front();
    // A straight edge is a cubic whose control points lie on its ends, so closing adds three
    // points and one segment: 7 points with 2 segments become 10 with 3. This must come after the
    // solid path's last point has been set to its first, or such a path would get an extra edge.
    if (a.Closed && expected.back() != expected.front())
        expected.insert(expected.end(), { expected.back(), expected.front(), expected.front() });
    EXPECT_EQ(b.Points, expected);
    EXPECT_EQ(b.Count, int(expected.size() - 1) / 3);
    EXPECT_EQ(a.Closed, b.Closed);
    EXPECT_EQ(a.LineColor, b.LineColor);
    // An object with children, such as the motif path, is expected back with a line width of 0
    // whatever width it had in the scene.
    EXPECT_EQ(a.Children.empty() ? a.LineWidth : 0.0, b.LineWidth);
    EXPECT_EQ(a.DashStyle, b.DashStyle);
    EXPECT_EQ(a.RoundCaps, b.RoundCaps);
    EXPECT_EQ(a.HasPattern, b.HasPattern);
    // A patterned path's fill fields are left out here; the test compares its tile and pattern
    // placement instead.
    if (!a.HasPattern) {
        EXPECT_EQ(a.Filled, b.Filled);
        if (a.Filled) {
            EXPECT_EQ(a.FillColor, b.FillColor);
        }
    }
}

void expectSameText(const TVecData& a, const TVecData& b)
{
    EXPECT_EQ(b.Kind, VecPathText);
    EXPECT_EQ(a.Bounds, b.Bounds);
    EXPECT_EQ(a.TextBoxA, b.TextBoxA);
    EXPECT_EQ(a.TextBoxB, b.TextBoxB);
    EXPECT_EQ(a.TextOrigin, b.TextOrigin);
    EXPECT_EQ(a.TextCentre, b.TextCentre);
    EXPECT_EQ(a.Count, b.Count);
    // The loops index b with a's counts, so differing counts have to stop the comparison. An
    // ASSERT in a helper leaves only the helper: the calling test runs on with its next check.
    ASSERT_EQ(a.Words->LineCount(), b.Words->LineCount());
    for (int l = 0; l < a.Words->LineCount(); ++l) {
        const auto& ga = a.Words->Lines[size_t(l)]->Glyphs;
        const auto& gb = b.Words->Lines[size_t(l)]->Glyphs;
        EXPECT_EQ(a.Words->Lines[size_t(l)]->LineHeight, b.Words->Lines[size_t(l)]->LineHeight);
        ASSERT_EQ(ga.size(), gb.size());
        for (size_t i = 0; i < ga.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << l << " item " << i);
            EXPECT_EQ(ga[i]->Character, gb[i]->Character);
            EXPECT_EQ(ga[i]->GlyphColor, gb[i]->GlyphColor);
            EXPECT_EQ(ga[i]->GlyphFont.lfHeight, gb[i]->GlyphFont.lfHeight);
            EXPECT_EQ(ga[i]->GlyphFont.lfItalic, gb[i]->GlyphFont.lfItalic);
            // Weights are compared only as bold or not bold: 400 against 500 passes, 700 against
            // 400 fails.
            EXPECT_EQ(ga[i]->GlyphFont.lfWeight == 700, gb[i]->GlyphFont.lfWeight == 700);
            EXPECT_EQ(FaceName(ga[i]->GlyphFont), FaceName(gb[i]->GlyphFont));
            EXPECT_EQ(ga[i]->Advance, gb[i]->Advance);
            EXPECT_EQ(ga[i]->CellWidth, gb[i]->CellWidth);
            EXPECT_EQ(ga[i]->OnPath, gb[i]->OnPath);
            EXPECT_EQ(ga[i]->PathX, gb[i]->PathX);
            EXPECT_EQ(ga[i]->NormalY, gb[i]->NormalY);
        }
    }
}

} // namespace

TEST(SvgImport, ExportedSceneComesBackInEveryFieldTheDialectCarries)
{
    TVecList scene = svgtest::scene();
    const QByteArray bytes = svgtest::svgOf(scene);
    // The same bytes go through the reader with its fall-back flag off and on, and both passes
    // have to give the same objects.
    for (const bool fallBack : { false, true }) {
        SCOPED_TRACE(fallBack);
        TVecList back;
        TSVG2Vector reader(back, 0, fallBack);
        ASSERT_TRUE(reader.ReadSVGFile(QString(), bytes));
        EXPECT_EQ(reader.RootWidth, 800);
        EXPECT_EQ(reader.RootHeight, 700);
        // The plain text is not a text of the dialect's groups: it stays out.
        ASSERT_EQ(back.size(), scene.size() - 1);
        // One scene object stays out, so indices after it move down by one: scene 4 is back 4, but
        // scene 6 is back 5 and scene 9 is back 8.
        for (const auto& [from, to] : { std::pair { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 7, 6 }, { 9, 8 } })
            expectSameCurve(*scene[size_t(from)], *back[size_t(to)], from);
        // A polygon path holds no command letter: the pairs after its moveto
        // are straight lines.
        EXPECT_EQ(back[0]->Count, 2);
        EXPECT_EQ(back[0]->Points,
            (std::vector<QPointF> { { 10, 10 }, { 10, 10 }, { 50, 10 }, { 50, 10 }, { 50, 10 }, { 50, 40 }, { 50, 40 } }));
        expectSameText(*scene[6], *back[5]);
        expectSameText(*scene[8], *back[7]);
        // The text on the path is linked to its path again.
        EXPECT_EQ(back[7]->Words->Path, back[6].get());
        // The link is held at both ends, the text's words pointing to the path and the path to its
        // text, so each direction is checked.
        EXPECT_EQ(back[6]->PathOwner, back[7].get());
        for (int i : { 3, 4 }) {
            const TVecData& a = *scene[size_t(i)];
            const TVecData& b = *back[size_t(i)];
            EXPECT_EQ(b.PatternAngle, a.PatternAngle);
            EXPECT_EQ(b.PatternOffsetX, a.PatternOffsetX);
            EXPECT_EQ(b.PatternOffsetY, a.PatternOffsetY);
            EXPECT_EQ(b.PatternScaleX, a.PatternScaleX);
            EXPECT_EQ(b.PatternScaleY, a.PatternScaleY);
            ASSERT_TRUE(b.PatternTile);
            ASSERT_EQ(b.PatternTile->KitHandle.width, 16);
            ASSERT_EQ(b.PatternTile->KitHandle.height, 8);
            EXPECT_LT(meanDifference(a.PatternTile->KitHandle, b.PatternTile->KitHandle), 4.0);
        }
        const TVecData& motif = *back[8];
        EXPECT_EQ(motif.MotifPath, 1);
        EXPECT_EQ(motif.MotifMode, 1);
        EXPECT_EQ(motif.MotifCount, 2);
        EXPECT_EQ(motif.MotifScale, 0.5);
        EXPECT_EQ(motif.MotifCentreX, 110);
        EXPECT_EQ(motif.MotifCentreY, 605);
        ASSERT_EQ(motif.Children.size(), 2u);
        for (size_t c = 0; c < 2; ++c)
            expectSameCurve(*scene[9]->Children[c], *motif.Children[c], int(c));
    }
}

// Units are dropped without conversion, so 210mm reads as 210, and a comma counts as a decimal
// point. The row for 100% pins the value 10, which is the text less its last two characters, just
// as for mm and px. Text without a number and a huge value refuse the whole file.
TEST(SvgImport, RootSizeRows)
{
    struct Row {
        const char* width;
        bool ok;
        double value;
    };
    for (const Row& row : { Row { "210mm", true, 210 }, Row { "800px", true, 800 }, Row { "100%", true, 10 },
             Row { "595.28", true, 595.28 }, Row { "595,28", true, 595.28 }, Row { "12", true, 12 },
             Row { "wide", false, 0 }, Row { "1e300px", false, 0 } }) {
        TVecList list;
        const TSvgImportResult result = import(withRoot(QByteArray("width=\"") + row.width + "\" height=\"50\""), list);
        EXPECT_EQ(result.Ok, row.ok) << row.width;
        if (row.ok) {
            EXPECT_DOUBLE_EQ(result.RootWidth, row.value) << row.width;
        }
        EXPECT_EQ(list.size(), row.ok ? 1u : 0u) << row.width;
    }
}

TEST(SvgImport, FilesEitherReaderTakesOrBothRefuse)
{
    // The list is shared by the calls up to the size check: only the first file is accepted, so a
    // size of 1 at the end shows that none of the refused files added an object.
    TVecList list;
    // A byte-order mark before the declaration.
    EXPECT_TRUE(import("\xEF\xBB\xBF" + withRoot("width=\"10\" height=\"10\""), list).Ok);
    // No declaration: neither reader reads it.
    EXPECT_FALSE(import("<svg width=\"10\" height=\"10\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></svg>", list).Ok);
    EXPECT_FALSE(import("<?xml version=\"1.0\"?><html/>", list).Ok);
    EXPECT_FALSE(import(QByteArray(), list).Ok);
    // The closing tag and its newline are 7 bytes, so cutting 8 also takes the last character of
    // the line element.
    EXPECT_FALSE(import(withRoot("width=\"10\"").chopped(8), list).Ok);  // truncated
    EXPECT_EQ(list.size(), 1u);

    // An undeclared entity: only the fall-back reader takes the file.
    list.clear();
    // XML itself predefines only lt, gt, amp, apos and quot, so nbsp without a declaration is an
    // error to a strict parser.
    const QByteArray tinyOnly = withRoot("width=\"10\" height=\"10\"",
        "<desc>&nbsp;</desc><line x1=\"0\" y1=\"0\" x2=\"4\" y2=\"4\"/>");
    TVecList first;
    EXPECT_FALSE(TSVG2Vector(first, 0, false).ReadSVGFile(QString(), tinyOnly));
    const TSvgImportResult result = import(tinyOnly, list);
    EXPECT_TRUE(result.Ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->Points.back(), QPointF(4, 4));

    // A declared entity in the root's width: the first reader expands it; a
    // dollar in a value stays as written.
    const QByteArray declared = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY w \"300\"> <!ENTITY d \"$1&amp;\\0\"> ]>\n"
                                "<svg width=\"&w;\" height=\"20\"><desc>&d;</desc><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></svg>";
    list.clear();
    EXPECT_EQ(import(declared, list).RootWidth, 300);
    // $1, \0 and $& are group references in common regular expression replacements; the value has
    // to arrive letter for letter.
    std::string text = "a &d; b";
    TSvgEntities entities { { "d" }, { "$1\\0$&" } };
    ASSERT_TRUE(TSVG2Vector::ReplaceEntities(text, entities, 1000));
    EXPECT_EQ(text, "a $1\\0$& b");
}

// Each entity level holds ten of the level below, so lol9 stands for 10^9 copies of lol0. The
// second file nests 100000 groups, which would strain a reader that recurses per element. Both
// must be refused within a second and 64 MiB of added memory.
TEST(SvgImport, HostileFilesFailFastAndSmall)
{
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY lol0 \"lollollollollollollollollollol\">\n";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&lol" + QByteArray::number(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<svg width=\"&lol9;\" height=\"10\"><text>&lol9;</text></svg>";
    QByteArray deep = "<?xml version=\"1.0\"?>\n<svg width=\"10\" height=\"10\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    deep += "<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>";
    deep += "</svg>";
    for (const QByteArray& file : { laughs, deep }) {
        lumora::test::ResetPeakResident();
        const uint64_t before = lumora::test::ResidentBytes();
        QElapsedTimer timer;
        timer.start();
        TVecList list;
        EXPECT_FALSE(import(file, list).Ok);
        EXPECT_LT(timer.elapsed(), 1000);
        // The std::min keeps the unsigned difference from wrapping to a huge number should the
        // peak read lower than the starting figure.
        EXPECT_LT(lumora::test::PeakResidentBytes() - std::min(before, lumora::test::PeakResidentBytes()),
            uint64_t(64) << 20);
        EXPECT_TRUE(list.empty());
    }
}

// Files cut short inside or right after one of a few thousand generated
// attribute names, inside an attribute value or a text, the last bytes
// often the start of a UTF-8 sequence whose rest is missing; handed over as
// views of a buffer that ends right after their last byte. A parser that
// reads on past its text's end is caught by the sanitizer build.
TEST(SvgImport, FilesCutShortAreReadInsideTheirBytes)
{
    const QByteArray nameStart = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:";
    const QByteArray nameRest = nameStart + "0123456789.-\xC3\xA9";
    const QByteArray leads[] = { "", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "&", "&#", "&#x" };
    // The fixed seed makes every run build the same files, so a failure can be repeated.
    QRandomGenerator random(93);
    for (int i = 0; i < 3000; ++i) {
        QByteArray name(1, nameStart[int(random.bounded(nameStart.size()))]);
        const int length = int(random.bounded(0, 24));
        // Names are 1 to 24 bytes long. The last two bytes of nameRest form one UTF-8 letter but
        // are drawn singly, so a name may hold half a letter.
        for (int k = 0; k < length; ++k)
            name += nameRest[int(random.bounded(nameRest.size()))];
        const QByteArray lead = leads[random.bounded(int(std::size(leads)))];
        QByteArray file = withRoot("width=\"10\" height=\"10\"", "<path " + name + "=\"v" + lead + "\" d=\"M0 0 L1 1\"/><desc>t" + lead + "</desc>");
        qsizetype end = 0;
        switch (i % 3) {
        case 0:  // inside or right after the name
            // The draw is 0 to size - 1, so 1 to all bytes of the name remain. A short name can
            // match earlier, as x does in the declaration; the file is then cut there and is just
            // as incomplete.
            end = file.indexOf(name) + name.size() - qsizetype(random.bounded(0, int(name.size())));
            break;
        case 1:  // inside the value, after the lead bytes
            end = file.indexOf("=\"v") + 3 + lead.size();
            break;
        default:  // inside the text
            end = file.indexOf("<desc>t") + 7 + lead.size();
            break;
        }
        file.truncate(end);
        // As 3 and 4 share no factor, each kind of cut occurs both with and without a DOCTYPE. The
        // insertion has to precede the copy below, which takes the final size.
        if (i % 4 == 0)
            file.replace("<?xml version=\"1.0\"?>\n", "<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n");
        // A QByteArray of its own keeps a zero byte after its data, which would hide a read past
        // the end. This block has exactly the file's size, and fromRawData does not copy it, so it
        // must outlive the import.
        const std::unique_ptr<char[]> exact(new char[size_t(file.size())]);
        std::memcpy(exact.get(), file.constData(), size_t(file.size()));
        TVecList list;
        EXPECT_FALSE(import(QByteArray::fromRawData(exact.get(), file.size()), list).Ok) << file.constData();
        EXPECT_TRUE(list.empty());
    }
}

TEST(SvgImport, PatternImagesFromFilesStayInsideTheImportFolder)
{
    lumora::test::ScratchDir dir;
    QDir(dir.path()).mkpath("svg/images");
    auto tile = svgtest::tile(8, 8, 0x0000FF, 0x00FF00);
    ASSERT_TRUE(tile->SaveToFile(dir.file("svg/images/tile_s.jpg"), kit::Jpeg, 96, 2));
    // This picture really exists one level above the import folder, so a path without a pattern
    // shows that the reference was refused, not that the file was missing.
    ASSERT_TRUE(tile->SaveToFile(dir.file("secret_s.jpg"), kit::Jpeg, 96, 2));
    auto svg = [](const char* href) {
        return withRoot("width=\"100\" height=\"100\"",
            QByteArray("<g kind=\"pattern\"><pattern id=\"p\"><image width=\"8px\" height=\"8px\" xlink:href=\"") + href
                + "\" xlink:sourcehref=\"no\"/></pattern><path d=\"M0 0 C 10 0 10 10 0 0Z\" fill=\"url(#p)\"/>"
                  "<![CDATA[100|0|0|0|100|100|8|8|]]></g>");
    };
    // References name a .png while the file on disk is tile_s.jpg, so the first row also pins that
    // mapping. From svg, images/../../secret.png leads to the folder above. A refused picture does
    // not fail the import: the path still comes in, only without its pattern.
    for (const auto& [href, loads] : { std::pair { "images/tile.png", true }, std::pair { "../secret.png", false },
             std::pair { "images/../../secret.png", false }, std::pair { "/etc/passwd.png", false } }) {
        TVecList list;
        ASSERT_TRUE(import(svg(href), list, dir.file("svg")).Ok) << href;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front()->HasPattern != 0, loads) << href;
    }
}

// The tile a path gets is the record's tile size cut from the pattern's
// picture; a record without one, or asking for more than the picture holds,
// gets the picture.
TEST(SvgImport, ThePatternRecordsTileSizeCutsTheTileFromItsPicture)
{
    lumora::test::ScratchDir dir;
    auto picture = svgtest::tile(16, 8, 0x0000FF, 0x00FF00);
    ASSERT_TRUE(picture->SaveToFile(dir.file("tile_s.jpg"), kit::Jpeg, 96, 2));
    struct Row {
        const char* record;
        int width, height;
    };
    // The last two numbers of a record are the tile's width and height: 6|5 cuts a 6 x 5 tile from
    // the 16 x 8 picture, while 100000|100000 exceeds it and gives the whole picture.
    for (const Row& row : { Row { "100|30|2|3|150|50|16|8|", 16, 8 }, Row { "100|30|2|3|150|50|6|5|", 6, 5 },
             Row { "", 16, 8 }, Row { "100|0|0|0|100|100|100000|100000|", 16, 8 } }) {
        SCOPED_TRACE(row.record);
        TVecList list;
        const QByteArray svg = withRoot("width=\"100\" height=\"100\"",
            QByteArray("<g kind=\"pattern\"><pattern id=\"p\"><image width=\"16px\" height=\"8px\" xlink:href=\"tile.png\" "
                       "xlink:sourcehref=\"no\"/></pattern><path d=\"M0 0 L40 0 L40 40 Z\" fill=\"url(#p)\"/><![CDATA[")
                + row.record + "]]></g>");
        ASSERT_TRUE(import(svg, list, dir.path()).Ok);
        ASSERT_EQ(list.size(), 1u);
        const TVecData& path = *list.front();
        ASSERT_EQ(path.HasPattern, 1);
        ASSERT_TRUE(path.PatternTile);
        EXPECT_EQ(path.PatternTile->Width, row.width);
        EXPECT_EQ(path.PatternTile->Height, row.height);
        EXPECT_EQ(path.PatternTile->KitHandle.width, row.width);
        EXPECT_EQ(path.PatternTile->KitHandle.height, row.height);
        EXPECT_EQ(path.PatternTile->BitsPerPixel, 24);
        // The picture's left half is red (B, G, R rows).
        const uint8_t* pixel = path.PatternTile->KitHandle.row(1) + 3;
        // The pixel at x 1 lies in the red half for every row's tile, even the 6 wide one. The
        // limits are loose because JPEG does not keep colours exactly.
        EXPECT_GT(pixel[2], 200);
        EXPECT_LT(pixel[1], 60);
    }
}
