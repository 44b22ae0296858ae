#include "vector/LineTextBox.h"
#include "vector/RichTextLayout.h"
#include "vector/WordList.h"
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgExport.h"

#include "SvgScene.h"

#include <QFile>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using svgtest::bezier;

std::unique_ptr<TVecData> plainText(const QString& text, int32_t layer = 0)
{
    auto plain = std::make_unique<TVecData>(layer);
    plain->Kind = VecPlainText;
    plain->Text = text;
    plain->Font.lfHeight = 12;
    SetFaceName(plain->Font, QStringLiteral("Sans"));
    plain->Bounds = { 100, 595, 130, 615 };
    return plain;
}

// A rich text whose box is (100, 590) .. (150, 610).
std::unique_ptr<TVecData> richText(const char16_t* line, int height = 16)
{
    auto rich = vectest::text({ line });
    rich->Points = { { 100, 590 }, { 100, 610 }, { 150, 610 }, { 150, 590 }, { 100, 590 } };
    rich->Bounds = { 100, 590, 150, 610 };
    rich->TextOrigin = { 100, 600 };
    rich->TextCentre = { 125, 600 };
    for (auto& g : rich->Words->Lines[0]->Glyphs)
        g->GlyphFont.lfHeight = height;
    return rich;
}

// A straight motif path from (100, 600) to (300, 600) with two copies, the
// motif centre at (110, 605): copy k stands 100 k pixels further right,
// 10 left and 5 up of the elements' own place.
std::unique_ptr<TVecData> motifPath(int copies = 2)
{
    auto motif = bezier({ { 100, 600 }, { 150, 600 }, { 250, 600 }, { 300, 600 } });
    motif->MotifPath = 1;
    motif->MotifMode = 1;
    motif->MotifCount = copies;
    motif->MotifScale = 1;
    motif->MotifWidth = 20;
    motif->MotifHeight = 10;
    motif->MotifCentreX = 110;
    motif->MotifCentreY = 605;
    return motif;
}

// A motif of a curve, a plain text, a rich text, a text along a curve and a
// plain text of another layer.
std::unique_ptr<TVecData> motifWithTexts()
{
    auto motif = motifPath();
    motif->Children.push_back(bezier({ { 100, 600 }, { 110, 600 }, { 120, 600 }, { 120, 610 } }));
    motif->Children.push_back(plainText(QStringLiteral("Tw&ill")));
    motif->Children.push_back(richText(u"ab"));
    auto path = bezier({ { 100, 620 }, { 110, 610 }, { 130, 610 }, { 140, 620 } });
    auto onPath = richText(u"cd");
    onPath->Words->Path = path.get();
    path->PathOwner = onPath.get();
    motif->Children.push_back(std::move(path));
    motif->Children.push_back(std::move(onPath));
    motif->Children.push_back(plainText(QStringLiteral("elsewhere"), 7));
    motif->ChildCount = int32_t(motif->Children.size());
    return motif;
}

QString motifSvg(TVecList& list, bool* bad = nullptr)
{
    TSvgExportSource source;
    source.List = &list;
    source.Width = 800;
    source.Height = 700;
    return QString::fromUtf8(ExportSVG(source, bad));
}

// The repetitions of the first motif group: after its element list, before
// its record.
QString repetitions(const QString& svg)
{
    const qsizetype from = svg.indexOf(QStringLiteral("</lumora_pattern>"));
    const qsizetype to = svg.indexOf(QStringLiteral("<![CDATA[170|"), from);
    return from < 0 || to < 0 ? QString() : svg.mid(from, to - from);
}

} // namespace

TEST(SvgMotifTexts, EveryCopyWritesItsTextsInElementOrder)
{
    TVecList list;
    list.push_back(motifWithTexts());
    const QString svg = motifSvg(list);
    const QString copies = repetitions(svg);
    ASSERT_FALSE(copies.isEmpty()) << svg.toStdString();

    // Per copy: the curve, the plain text, the rich text and the text on its
    // path; the text's path is written inside the text's group only, and
    // the other layer's text not at all.
    const std::pair<const char*, int> counts[] = { { "<path ", 4 }, { "<g kind=\"text\">", 4 },
        { "<textPath xlink:href=\"#myPath4\">", 2 }, { "<path id=\"myPath4\" ", 2 }, { "Tw&amp;ill", 2 },
        { "elsewhere", 0 }, { "<![CDATA[101|", 4 } };
    for (const auto& [piece, count] : counts)
        EXPECT_EQ(copies.count(QString::fromUtf8(piece)), count) << piece << "\n" << copies.toStdString();
    const qsizetype curve = copies.indexOf(QStringLiteral("<path d="));
    const qsizetype plain = copies.indexOf(QStringLiteral("Tw&amp;ill"));
    const qsizetype rich = copies.indexOf(QStringLiteral("<![CDATA[101|"));
    const qsizetype onPath = copies.indexOf(QStringLiteral("<textPath"));
    EXPECT_TRUE(curve < plain && plain < rich && rich < onPath) << copies.toStdString();

    // The rich text's box follows the copy along the path.
    EXPECT_TRUE(copies.contains(QStringLiteral("<![CDATA[101|90|585|140|605|"))) << copies.toStdString();
    EXPECT_TRUE(copies.contains(QStringLiteral("<![CDATA[101|190|585|240|605|"))) << copies.toStdString();
    // Each piece of a copy stands one tab further in than the group.
    EXPECT_TRUE(copies.contains(QStringLiteral("\n\t\t<path d=\"M90 595 C"))) << copies.toStdString();

    // Other viewers take the document, texts and all.
    QSvgRenderer renderer(svg.toUtf8());
    EXPECT_TRUE(renderer.isValid());
}

TEST(SvgMotifTexts, AnUnwritableTextDropsOnlyItsOwnMotifGroup)
{
    TVecList list;
    auto good = motifPath();
    good->Children.push_back(richText(u"ok"));
    list.push_back(std::move(good));
    auto bad = motifPath();
    bad->Children.push_back(bezier({ { 100, 600 }, { 110, 600 }, { 120, 600 }, { 120, 610 } }));
    bad->Children.push_back(richText(u"no", 2000));
    list.push_back(std::move(bad));
    list.push_back(vectest::line({ 10, 10 }, { 40, 10 }));

    bool refused = true;
    const QString svg = motifSvg(list, &refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(svg.count(QStringLiteral("<g kind = \"motive\"")), 1) << svg.toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral("<g kind = \"motive\" id = \"0\">")));
    EXPECT_EQ(svg.count(QStringLiteral("<![CDATA[101|")), 2);
    // The object after the dropped group is written.
    EXPECT_TRUE(svg.contains(QStringLiteral("<path d=\"M10 10 20 10\"")));
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</svg>")));
}

// The characters of a rich text, a line break as '|'.
QString glyphsOf(const TVecData& text)
{
    QString out;
    for (const auto& line : text.Words->Lines)
        for (const auto& g : line->Glyphs)
            out += g->Character[0] == 13 ? QStringLiteral("|") : GlyphText(*g);
    return out;
}

TEST(SvgMotifTexts, ReopenedMotifHoldsItsPathsAndTextsAndNoLooseCopies)
{
    for (const int copies : { 1, 2, 3 }) {
        TVecList list;
        list.push_back(motifWithTexts());
        list.back()->MotifCount = copies;
        list.push_back(richText(u"own"));
        const QByteArray bytes = motifSvg(list).toUtf8();
        for (const bool fallBack : { false, true }) {
            SCOPED_TRACE(testing::Message() << copies << " copies, fall-back reader " << fallBack);
            TVecList back;
            ASSERT_TRUE(TSVG2Vector(back, 0, fallBack).ReadSVGFile(QString(), bytes));
            // The motif path and the text of the document's own: the copies'
            // texts and their paths are not read as objects.
            ASSERT_EQ(back.size(), 2u);
            const TVecData& motif = *back[0];
            EXPECT_EQ(motif.MotifPath, 1);
            EXPECT_EQ(motif.MotifCount, copies);
            // The motif's paths, then its texts, once each, from the first
            // copy: the rich text at its own place, the path text along
            // the motif's path it followed.
            ASSERT_EQ(motif.Children.size(), 4u);
            EXPECT_EQ(motif.Children[0]->Points.front(), QPointF(100, 600));
            EXPECT_EQ(motif.Children[1]->Points.front(), QPointF(100, 620));
            const TVecData& rich = *motif.Children[2];
            ASSERT_EQ(rich.Kind, VecPathText);
            EXPECT_EQ(glyphsOf(rich), QStringLiteral("ab"));
            EXPECT_EQ(rich.TextOrigin, QPoint(100, 600));
            EXPECT_EQ(rich.Bounds.left, 100);
            EXPECT_EQ(rich.Bounds.top, 580) << "the box holds the line, 20 high, above the anchor";
            EXPECT_EQ(rich.Words->Path, nullptr);
            const TVecData& along = *motif.Children[3];
            ASSERT_EQ(along.Kind, VecPathText);
            EXPECT_EQ(glyphsOf(along), QStringLiteral("cd"));
            EXPECT_EQ(along.Words->Path, motif.Children[1].get());
            EXPECT_EQ(motif.Children[1]->PathOwner, &along);
            EXPECT_EQ(back[1]->Kind, VecPathText);
            EXPECT_EQ(back[1]->Bounds, (TileRect { 100, 590, 150, 610 }));
        }
    }
}

// Texts that hold characters beyond the basic plane (a surrogate pair in
// one glyph) come back whole, and so do the glyphs and fields after them.
TEST(SvgMotifTexts, CharactersBeyondTheBasicPlaneComeBackWhole)
{
    const char16_t* lines[] = { u"a\U0001F600b", u"\U00020000\U0001F9F5", u"x\U0002A6D6" };
    for (const char16_t* line : lines) {
        SCOPED_TRACE(QString::fromUtf16(line).toStdString());
        TVecList list;
        auto text = richText(u"m");
        auto& glyphs = text->Words->Lines[0]->Glyphs;
        const auto model = CopyGlyph(*glyphs.front());
        glyphs.clear();
        const QString chars = QString::fromUtf16(line);
        for (qsizetype i = 0; i < chars.size(); ++i) {
            auto glyph = CopyGlyph(*model);
            const bool pair = chars[i].isHighSurrogate();
            glyph->Character = { chars[i].unicode(), pair ? chars[i + 1].unicode() : u'\0' };
            glyph->GlyphFlag = pair ? 2 : 1;
            glyph->Advance = 10 + int(i);
            i += pair ? 1 : 0;
            glyphs.push_back(std::move(glyph));
        }
        text->Count = text->Words->CharCount();
        const int items = int(glyphs.size());
        list.push_back(std::move(text));
        auto motif = motifPath();
        auto copy = CopyOf(*list.back(), 0);
        motif->Children.push_back(std::move(copy));
        list.push_back(std::move(motif));
        const QByteArray bytes = motifSvg(list).toUtf8();
        for (const bool fallBack : { false, true }) {
            SCOPED_TRACE(fallBack);
            TVecList back;
            ASSERT_TRUE(TSVG2Vector(back, 0, fallBack).ReadSVGFile(QString(), bytes));
            ASSERT_EQ(back.size(), 2u);
            ASSERT_EQ(back[1]->Children.size(), 1u);
            for (const TVecData* read : { back[0].get(), back[1]->Children[0].get() }) {
                ASSERT_EQ(read->Kind, VecPathText);
                EXPECT_EQ(glyphsOf(*read), chars);
                ASSERT_EQ(int(read->Words->Lines[0]->Glyphs.size()), items);
                for (int i = 0; i < items; ++i) {
                    const GlyphRecord& g = *read->Words->Lines[0]->Glyphs[size_t(i)];
                    EXPECT_EQ(g.Advance, (*list[0]->Words->Lines[0]->Glyphs[size_t(i)]).Advance) << i;
                    EXPECT_EQ(g.GlyphFlag, list[0]->Words->Lines[0]->Glyphs[size_t(i)]->GlyphFlag) << i;
                }
            }
        }
    }
}

namespace {

// A text of three lines along a path, with runs of their own on the first
// two lines, saved to a file by the program's writer and read back by its
// reader: every glyph, line break and run comes back.
TEST(SvgMotifTexts, APathTextOfSeveralLinesAndRunsComesBackWhole)
{
    TVecList list;
    auto path = bezier({ { 500, 500 }, { 550, 450 }, { 600, 450 }, { 650, 500 } });
    auto onPath = std::make_unique<TVecData>(0);
    svgtest::fillText(*onPath, { u"abc", u"de", u"f" });
    onPath->Kind = VecPathText;
    onPath->ResizePoints(5);
    onPath->Bounds = { 500, 450, 650, 500 };
    onPath->Words->Path = path.get();
    path->PathOwner = onPath.get();
    for (auto& line : onPath->Words->Lines)
        for (auto& g : line->Glyphs) {
            g->OnPath = 1;
            g->PathX = 510.5;
            g->PathY = 490.25;
        }
    auto& lines = onPath->Words->Lines;
    for (size_t i : { 1u, 2u }) {
        lines[0]->Glyphs[i]->GlyphColor = 0x0000FF;
        lines[0]->Glyphs[i]->GlyphFont.lfItalic = 1;
    }
    lines[1]->Glyphs[0]->GlyphFont.lfWeight = 700;
    lines[1]->Glyphs[0]->GlyphColor = 0x00AA00;
    list.push_back(std::move(path));
    list.push_back(std::move(onPath));
    const TVecData& written = *list.back();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("lines.svg"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(svgtest::svgOf(list)), 0);
    }
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    TVecList back;
    ASSERT_TRUE(ImportSVG(folder.path(), in.readAll(), back, 0).Ok) << "the reader refuses the saved drawing";
    const auto read = std::find_if(back.begin(), back.end(), [](const auto& o) { return o->Words != nullptr; });
    ASSERT_NE(read, back.end()) << "the path text is dropped";
    const TVecData& text = **read;
    EXPECT_EQ(glyphsOf(text), QStringLiteral("abc|de|f"));
    ASSERT_EQ(text.Words->Lines.size(), 3u);
    ASSERT_NE(text.Words->Path, nullptr);
    for (size_t l = 0; l < 3; ++l)
        for (size_t i = 0; i < written.Words->Lines[l]->Glyphs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << l << ", glyph " << i);
            const GlyphRecord& want = *written.Words->Lines[l]->Glyphs[i];
            const GlyphRecord& got = *text.Words->Lines[l]->Glyphs[i];
            EXPECT_EQ(got.GlyphColor, want.GlyphColor);
            EXPECT_EQ(got.GlyphFont.lfItalic, want.GlyphFont.lfItalic);
            EXPECT_EQ(got.GlyphFont.lfWeight == 700, want.GlyphFont.lfWeight == 700);
            EXPECT_EQ(got.GlyphFont.lfHeight, want.GlyphFont.lfHeight);
        }
}

} // namespace
