// SVG files saved from a design and read back by the program's own reader
// at the bounds that reader puts on a file: the whole file's size, the
// farthest point, the widest line, the tallest rich text and an embedded
// pattern picture. At a bound the value comes back whole; one past, the save
// is refused with nothing written, or the writer keeps within the bound.
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgExport.h"
#include "vectorio/SvgNumbers.h"
#include "vectorio/SvgPattern.h"
#include "vectorio/VectorFileRoutes.h"

#include "SvgScene.h"

#include "files/DesignTestSupport.h"
#include "foundation/MessageCode.h"
#include "imaging/SarvikBitmap.h"
#include "vector/LogFont.h"
#include "vector/VecTestSupport.h"
#include "vector/WordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

namespace {

using designtest::Design;

QByteArray svgFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putSvgFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct SvgSaveBounds : ::testing::Test, designtest::Folders {
    void SetUp() override
    {
        design.create(400, 300, 24);
        previousDialogs = SetMessageDialogHandler([this](const TMessageRequest& request) {
            told << request.Text;
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetSvgWriteCap(-1);
        SetMessageDialogHandler(previousDialogs);
    }
    int32_t key() { return design.document.Image()->LayerKey; }
    TVecList& list() { return design.document.VectorStore.Objects; }
    // Saved over an older file at path: the code, the folder's files after.
    TMessageCode saveOverOld(const QString& path)
    {
        putSvgFileBytes(path, "old drawing");
        return TVectorFileRoutes::SaveToSVG(design.document, path);
    }
    QStringList filesInDesigns() const { return QDir(designs()).entryList(QDir::Files); }
    // The file read back by the program's reader; empty when it refuses it.
    TVecList readBack(const QString& path, bool& ok)
    {
        TVecList read;
        ok = ImportSVG(designs(), svgFileBytes(path), read, key()).Ok;
        return read;
    }

    Design design;
    QStringList told;
    TMessageDialogHandler previousDialogs;
};

// The writer holds a file to the size its reader takes: with the writer's
// cap set to the size of this drawing's file the file is written and comes
// back whole; a byte less, the save is refused with its own message and the
// old file stays.
TEST_F(SvgSaveBounds, AFileAtTheReadersSizeComesBackWholeAndOnePastIsNeverWritten)
{
    list().push_back(svgtest::bezier({ { 10, 10 }, { 70, 20 }, { 130, 30 }, { 200, 40 } }, key()));
    list().push_back(svgtest::bezier({ { 20, 100 }, { 60, 60 }, { 120, 140 }, { 180, 100 } }, key()));
    list().push_back(vectest::text({ u"abc" }, nullptr, key()));
    for (auto& g : list().back()->Words->Lines[0]->Glyphs)
        g->GlyphFont.lfHeight = 16;
    const QString path = this->path("bound.svg");
    ASSERT_EQ(TVectorFileRoutes::SaveToSVG(design.document, path), NoError);
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 0);

    struct Row {
        const char* what;
        qint64 cap;
        TMessageCode saved;
    };
    const Row rows[] = {
        { "at the bound", size, NoError },
        { "one past", size - 1, ErrSvgTooLarge },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetSvgWriteCap(row.cap);
        EXPECT_EQ(saveOverOld(path), row.saved);
        SetSvgWriteCap(-1);
        EXPECT_EQ(filesInDesigns(), QStringList { QStringLiteral("bound.svg") });
        if (row.saved != NoError) {
            EXPECT_EQ(svgFileBytes(path), QByteArray("old drawing"));
            continue;
        }
        EXPECT_EQ(QFileInfo(path).size(), size);
        bool ok = false;
        const TVecList read = readBack(path, ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[0]->Points, list()[0]->Points);
        EXPECT_EQ(read[1]->Points, list()[1]->Points);
        ASSERT_TRUE(read[2]->Words);
        EXPECT_EQ(read[2]->Words->CharCount(), 3);
    }
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

// Values the reader bounds inside a file: the farthest point and the widest
// line a design holds, the tallest rich text the dialect writes (one taller
// is refused with the writer's message, the old file left whole), and a
// pattern picture: one the reader takes comes back, one whose JPEG is larger
// than the reader takes is written as a plain fill and the user is told.
TEST_F(SvgSaveBounds, ValuesAtTheReadersBoundsComeBackWholeAndOnePastIsHeldOrNeverWritten)
{
    const double reach = MaxVecCoordinate;
    const auto lineTo = [&](double farX, double width) {
        auto line = svgtest::bezier({ { 10, 10 }, { 20, 10 }, { 30, 10 }, { farX, 10 } }, key());
        line->LineWidth = width;
        return line;
    };
    const auto richText = [&](int32_t height) {
        auto text = vectest::text({ u"hi" }, nullptr, key());
        for (auto& g : text->Words->Lines[0]->Glyphs)
            g->GlyphFont.lfHeight = height;
        return text;
    };
    const auto patterned = [&](int side, bool noise) {
        auto shape = svgtest::bezier({ { 20, 20 }, { 20, 120 }, { 120, 120 }, { 120, 20 } }, key());
        shape->Closed = 1;
        shape->Filled = 1;
        svgtest::givePattern(*shape, 0x0000FF, 0x00FF00);
        shape->PatternTile = svgtest::tile(side, side, 0x0000FF, 0x00FF00);
        if (noise) {
            std::vector<uint8_t> rows(size_t(side) * side * 3);
            QRandomGenerator random(11);
            for (uint8_t& b : rows)
                b = uint8_t(random.bounded(256));
            EXPECT_TRUE(shape->PatternTile->PutRows(rows.data(), side * 3, false));
        }
        shape->PatternImage.reset();
        return shape;
    };
    // Lengths in pen widths of a hair-thin pen (as an imported stroke-width
    // gives) past any number the reader takes: drawn, a dash that long is
    // longer than any line.
    const auto thinDashed = [&] {
        auto line = lineTo(300, 1e-6);
        line->DashStyle = 5;
        line->DashCount = 2;
        line->DashLengths[0] = 1e10;
        line->DashLengths[1] = 4e12;
        return line;
    };
    // A motif laid by a gap past any path and any number the reader takes.
    const auto farGapMotif = [&] {
        auto path = svgtest::bezier({ { 100, 200 }, { 150, 200 }, { 250, 200 }, { 300, 200 } }, key());
        path->MotifPath = 1;
        path->MotifMode = 2;
        path->MotifGap = 5e12;
        path->MotifCount = 1;
        path->MotifScale = 1;
        path->MotifWidth = 20;
        path->MotifHeight = 10;
        path->MotifCentreX = 110;
        path->MotifCentreY = 205;
        path->Children.push_back(svgtest::bezier({ { 100, 200 }, { 110, 200 }, { 120, 200 }, { 120, 210 } }, key()));
        path->ChildCount = 1;
        return path;
    };
    const auto span = [](const TVecData& o) { return o.Points.back().x() - o.Points.front().x(); };
    const auto dash = [](const TVecData& o) { return o.DashStyle == 5 ? o.DashLengths[0] + o.DashLengths[1] : -1.0; };
    const auto motif = [](const TVecData& o) { return double(o.MotifPath && o.Children.size() == 1); };
    const auto width = [](const TVecData& o) { return o.LineWidth; };
    const auto height = [](const TVecData& o) {
        return o.Words && !o.Words->Lines.empty() && !o.Words->Lines[0]->Glyphs.empty()
            ? double(o.Words->Lines[0]->Glyphs[0]->GlyphFont.lfHeight)
            : -1.0;
    };
    const auto pattern = [](const TVecData& o) { return double(o.HasPattern); };
    struct Row {
        const char* what;
        std::function<std::unique_ptr<TVecData>()> make;
        std::function<double(const TVecData&)> value;
        double back;  // < 0: nothing is written
        bool told;  // the user is told of the save's outcome
    };
    const Row rows[] = {
        { "point at the bound", [&] { return lineTo(reach, 1); }, span, reach - 10, false },
        { "line width at the bound", [&] { return lineTo(50, reach); }, width, reach, false },
        { "rich text height at the writer's bound", [&] { return richText(1000); }, height, 1000, false },
        { "rich text height one past", [&] { return richText(1001); }, height, -1, true },
        { "pattern picture the reader takes", [&] { return patterned(64, false); }, pattern, 1, false },
        { "pattern picture past the reader's JPEG size", [&] { return patterned(1400, true); }, pattern, 0, true },
        { "dash lengths past the reader's numbers", thinDashed, dash, 2 * SvgLargestNumber, false },
        { "motif gap past the reader's numbers", farGapMotif, motif, 1, false },
    };
    const QString path = this->path("value.svg");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        list().clear();
        list().push_back(row.make());
        told.clear();
        const TMessageCode code = saveOverOld(path);
        EXPECT_EQ(told.isEmpty(), !row.told) << told.join('\n').toStdString();
        EXPECT_EQ(filesInDesigns(), QStringList { QStringLiteral("value.svg") });
        if (row.back < 0) {
            EXPECT_NE(code, NoError);
            EXPECT_EQ(svgFileBytes(path), QByteArray("old drawing"));
            continue;
        }
        ASSERT_EQ(code, NoError);
        bool ok = false;
        const TVecList read = readBack(path, ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(row.value(*read[0]), row.back);
    }
}

// A character the reader stops at: a plain text (as older style files
// carry) holding a NUL is written without it, so the file still opens with
// the drawing's other objects; the dialect reads no plain text back.
TEST_F(SvgSaveBounds, APlainTextHoldingANulLeavesTheFileReadable)
{
    auto plain = std::make_unique<TVecData>(key());
    plain->Kind = VecPlainText;
    plain->Text = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    plain->Count = int32_t(plain->Text.size());
    plain->Bounds = { 10, 10, 60, 30 };
    SetFaceName(plain->Font, QStringLiteral("Sans"));
    plain->Font.lfHeight = 16;
    list().push_back(std::move(plain));
    list().push_back(svgtest::bezier({ { 10, 60 }, { 40, 90 }, { 80, 30 }, { 120, 60 } }, key()));
    const QString path = this->path("plain.svg");
    ASSERT_EQ(TVectorFileRoutes::SaveToSVG(design.document, path), NoError);
    EXPECT_FALSE(svgFileBytes(path).contains('\0'));
    EXPECT_TRUE(svgFileBytes(path).contains(">\n\t\tab\n\t</text>")) << svgFileBytes(path).toStdString();
    bool ok = false;
    const TVecList read = readBack(path, ok);
    ASSERT_TRUE(ok) << "the reader refuses the saved drawing";
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->Points, list()[1]->Points);
}

} // namespace
