// Vector style files written from a design and read back: the header's size
// by selection, the objects the selection and the style chart choose, fills
// left out for the chart, failed saves that leave the old file or none, and
// the chart's insert of a saved style (mirrored, empty, damaged, missing) or
// of the objects a bitmap style's design file carries.
#include "vectorio/VstLoad.h"
#include "vectorio/VstSave.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/DesignSave.h"
#include "files/DesignTestSupport.h"
#include "files/FileType.h"
#include "foundation/MessageCode.h"
#include "support/TestSupport.h"
#include "vector/VecReach.h"
#include "vector/VecTestSupport.h"
#include "vector/WordList.h"
#include "vectorio/Svg2Vector.h"
#include "vector/VecDocumentState.h"
#include "vector/VectorUndo.h"

#include <QDir>
#include <climits>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

using designtest::Design;

// Kept outside the fixture because chartShown is a free function without access to it. SetUp sets
// it back to false for each test.
bool chartShownAnswer = false;
bool chartShown()
{
    return chartShownAnswer;
}

// The code starts nonzero, so a file that cannot be opened already counts as a failure when
// readBack returns early.
struct ReadBack {
    TMessageCode code = 1;
    DesignFileHeader header;
    TVecList objects;
    TileRect bounds;
};

// Reads head and objects in file order from the same open file. A failed object stage gives only
// false, which is turned into ErrReadFile so that callers have one code to check.
ReadBack readBack(const QString& path)
{
    ReadBack back;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return back;
    TPalette palette;
    back.code = LoadVector(file, palette, back.header);
    if (back.code)
        return back;
    TVstLoadTarget target;
    target.List = &back.objects;
    TVstLoadResult result;
    if (!LoadVectorObjects(file, target, result))
        back.code = ErrReadFile;
    back.bounds = result.Bounds;
    return back;
}

// A file that cannot be opened gives an empty array, which differs from the bytes of any saved
// style it is compared with.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test starts with a 200 by 150 design holding three objects placed around one selection
// rectangle. The style window hook, the message handler and the write budget are global, so
// TearDown has to put them back or they would reach into later tests.
struct VstSave : ::testing::Test, designtest::Folders {
    void SetUp() override
    {
        design.create(200, 150, 24);
        // Inside the selection (10, 10)-(100, 80), across its edge, outside.
        const int32_t key = design.document.Image()->LayerKey;
        auto inside = vectest::curve({ { 20, 20 }, { 40, 20 }, { 40, 50 }, { 20, 20 } }, key);
        inside->Closed = 1;
        inside->Filled = 1;
        inside->FillColor = 0x00FF00;
        TVecList& list = design.document.VectorStore.Objects;
        list.push_back(std::move(inside));
        // This line runs from x 50 to 150 and so crosses the selection's right edge at 100. It is
        // the object that separates "touching" from "wholly inside".
        list.push_back(vectest::line({ 50, 40 }, { 150, 40 }, key));
        list.push_back(vectest::line({ 120, 100 }, { 180, 140 }, key));
        StyleWindowShown = &chartShown;
        chartShownAnswer = false;
        // Answers every message with OK, so no dialog waits for a user, and keeps the text so that
        // a test can count what was told.
        previousDialogs = SetMessageDialogHandler([this](const TMessageRequest& request) {
            told << request.Text;
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(previousDialogs);
        StyleWindowShown = nullptr;
        // A budget of -1 lifts the limit. Doing it here also covers a test that an ASSERT ends
        // while a budget is still set.
        SetAtomicWriteBudget(-1);
    }
    // Writes the fixture's design into the designs folder, where path(name) finds the file again.
    TMessageCode save(const QString& name)
    {
        return SaveToVST(design.document, designs(), name, 2, DesignVersionCurrent);
    }

    Design design;
    QStringList told;
    TMessageDialogHandler previousDialogs;
};

// Saves the same design four times, with and without a selection and the chart, and compares what
// is read back. The chart changes two things: fills are dropped, and with a selection the crossing
// line is left out as well.
TEST_F(VstSave, SelectionAndChartChooseSizeAndObjects)
{
    struct Row {
        bool selection;
        bool chart;
        int paperKind;
        int width, height;
        size_t objects;
        bool filled;  // the closed path keeps its fill
    };
    // With the selection (10, 10)-(100, 80) the size is 100 - 10 = 90 by 80 - 10 = 70; without one
    // it is the whole design, 200 by 150.
    const Row rows[] = {
        { false, false, 5, 200, 150, 3, true },
        { false, true, 5, 200, 150, 3, false },
        { true, false, 5, 90, 70, 2, true },  // the objects touching the selection
        { true, true, 5, 90, 70, 1, false },  // wholly inside, without fills
    };
    for (const Row& row : rows) {
        // The selection is made at the third row and stays for the fourth. Nothing clears it, so
        // rows without a selection have to come first.
        if (row.selection && !design.workArea.Mask)
            design.selectRect(10, 10, 100, 80);
        chartShownAnswer = row.chart;
        told.clear();
        // The function takes no arguments: the row reaches it through chartShownAnswer and the
        // hook, which must be set before this call.
        const TVstSaveFlags flags = VstSaveFlags();
        EXPECT_EQ(flags.Tag, row.chart ? 0x24 : 1);
        EXPECT_EQ(flags.Objects, row.chart ? 0x24 : 2);
        ASSERT_EQ(save("style.vst"), NoError) << row.selection << row.chart;
        const ReadBack back = readBack(path("style.vst"));
        ASSERT_EQ(back.code, NoError) << row.selection << row.chart;
        EXPECT_EQ(back.header.Version, DesignVersionCurrent);
        EXPECT_EQ(back.header.BitsPerPixel, 24);
        EXPECT_EQ(back.header.Storage, 2);
        EXPECT_EQ(back.header.CanvasSize.PaperKind, row.paperKind);
        EXPECT_EQ(CanvasSizeWidth(back.header.CanvasSize), row.width) << row.selection << row.chart;
        EXPECT_EQ(CanvasSizeHeight(back.header.CanvasSize), row.height) << row.selection << row.chart;
        ASSERT_EQ(back.objects.size(), row.objects) << row.selection << row.chart;
        EXPECT_EQ(back.objects.front()->Filled != 0, row.filled) << row.selection << row.chart;
        // Fills and colours left out of a style are told once.
        EXPECT_EQ(told.size(), row.chart ? 1 : 0) << row.selection << row.chart;
    }
    // All four saves went to one name. Hidden files are listed too, so a temporary file left
    // behind by a save would show up here.
    EXPECT_EQ(QDir(designs()).entryList(QDir::Files | QDir::Hidden), QStringList { "style.vst" });
}

TEST_F(VstSave, FailedSavesLeaveTheOldFileOrNone)
{
    // A folder the file cannot be made in.
    const QString locked = scratch.file("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    {
        lumora::test::ReadDenied denied(locked);
        ASSERT_TRUE(denied.Denied());
        EXPECT_EQ(SaveToVST(design.document, locked, "style.vst", 2, DesignVersionCurrent), ErrCreateFile);
    }
    // The folder has to be readable again before it is listed, since an unreadable one lists as
    // empty whatever it holds.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The disk filling up in the header, the tag and the object block.
    ASSERT_EQ(save("style.vst"), NoError);
    const QByteArray old = bytesOf(path("style.vst"));
    // With one object fewer the new content differs from the old file, so a failed save that still
    // replaced it would be seen in the byte comparison.
    design.document.VectorStore.Objects.pop_back();
    // The probe save gives the full size of the new content, from which the last two budgets are
    // counted. It is removed again because the loop expects style.vst to be alone in the folder.
    ASSERT_EQ(save("probe.vst"), NoError);
    const qint64 size = QFileInfo(path("probe.vst")).size();
    ASSERT_TRUE(QFile::remove(path("probe.vst")));
    // In the header, the thumbnail, the object block, its last bytes.
    for (const qint64 budget : { qint64(0), qint64(20), qint64(5000), size - 60, size - 1 }) {
        // The budget limits how many bytes may be written. Even at size - 1, where a single byte
        // is lacking, the save must fail and the old file must stay.
        SetAtomicWriteBudget(budget);
        EXPECT_EQ(save("style.vst"), ErrWriteFile) << budget;
        SetAtomicWriteBudget(-1);
        EXPECT_EQ(bytesOf(path("style.vst")), old) << budget;
        EXPECT_EQ(QDir(designs()).entryList(QDir::Files | QDir::Hidden), QStringList { "style.vst" }) << budget;
    }
    // With the limit lifted a save works again, so the failures above leave nothing behind that
    // blocks later ones.
    EXPECT_EQ(save("new.vst"), NoError);
    // The same failure for a name that has no old file: nothing may appear under it.
    SetAtomicWriteBudget(100);
    EXPECT_EQ(save("none.vst"), ErrWriteFile);
    SetAtomicWriteBudget(-1);
    EXPECT_FALSE(QFileInfo::exists(path("none.vst")));
}

TEST_F(VstSave, TheChartInsertsASavedStyleAsFloatingObjects)
{
    ASSERT_EQ(save("style.vst"), NoError);
    Design target;
    target.create(300, 200, 8);
    TVecList& list = target.document.VectorStore.Objects;
    // An object that is selected beforehand, so that the insert has something to deselect.
    list.push_back(vectest::line({ 5, 5 }, { 9, 9 }, target.document.Image()->LayerKey));
    list.back()->Selected = 1;
    VQVectorUndo undo;
    TVecDocumentState state;
    // The bounds of the objects from index `from` on, without line widths.
    auto boundsFrom = [&list](size_t from) {
        // Starts inside out, so the first object replaces all four sides. For an empty range it
        // stays that way, so callers ask only after objects have been added.
        TileRect r { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
        for (size_t i = from; i < list.size(); ++i)
            r = { std::min(r.left, list[i]->Bounds.left), std::min(r.top, list[i]->Bounds.top),
                std::max(r.right, list[i]->Bounds.right), std::max(r.bottom, list[i]->Bounds.bottom) };
        return r;
    };

    struct Row {
        bool mirror;
    };
    // Both passes insert into the same list, which grows from 1 object to 4 and then to 7. Counts
    // are therefore taken relative to before and bundles.
    for (const Row row : { Row { false }, Row { true } }) {
        const size_t before = list.size();
        const int bundles = undo.BundleCount();
        TileRect frame;
        ASSERT_EQ(InsertVectorStyleFile(target.document, path("style.vst"), row.mirror, &undo, state, frame), NoError);
        ASSERT_EQ(list.size(), before + 3);
        EXPECT_EQ(undo.BundleCount(), bundles + 1) << "one bundle of create steps";
        EXPECT_TRUE(state.FloatingActive && state.HasSelection);
        const TileRect bounds = boundsFrom(before);
        EXPECT_EQ(bounds.left, 0) << "their bounds start at the origin";
        EXPECT_EQ(bounds.top, 0);
        EXPECT_LE(frame.left, 0) << "the frame holds their lines";
        EXPECT_LE(frame.top, 0);
        EXPECT_GE(frame.right, bounds.right);
        // The saved objects reach from x 20 to 180, about 160 wide, so a frame that holds all of
        // them has to pass 150.
        EXPECT_GT(frame.right, 150);
        for (size_t i = 0; i < before; ++i)
            EXPECT_FALSE(list[i]->Selected) << "what was there is deselected";
        // The closed path (from x 20 .. 40 of 20 .. 180) keeps its side or turns over.
        const TVecData& path = *list[before];
        EXPECT_TRUE(path.Selected);
        const double width = bounds.right;
        // Moved to the origin, the path's first two points at x 20 and 40 come to about 0 and 20.
        // Mirrored in a width of about 160 they come to about 160 and 140, so their order turns
        // round and the first lies past the middle.
        const double x0 = path.Points.front().x();
        const double x1 = path.Points[1].x();
        if (row.mirror) {
            EXPECT_GT(x0, x1) << "mirrored left to right";
            EXPECT_GT(x0, width / 2);
        } else {
            EXPECT_LT(x0, x1);
            EXPECT_LT(x0, width / 2);
        }
        // Ends the floating state by hand, in the objects and in the document state, so that the
        // next insert starts without it.
        for (auto it = list.begin() + std::ptrdiff_t(before); it != list.end(); ++it)
            (*it)->Selected = 0;
        state = {};
    }

    // A bitmap style's design file brings the objects it carries, when it
    // fits the design.
    Design carrier;
    // 120 by 90 fits the 300 by 200 target, but exceeds the 100 by 80 design below in both
    // directions.
    carrier.create(120, 90, 8);
    designtest::addVectorPath(carrier.document, 10, 2);
    designtest::addVectorPath(carrier.document, 40, 1);
    ASSERT_EQ(SaveToTEXTFC(carrier.document, designs(), "carrier.vaz", 2, DesignVersionCurrent), NoError);
    // The same design saved again without objects gives a readable file that has nothing to
    // insert, used in the last table.
    carrier.document.VectorStore.Objects.clear();
    ASSERT_EQ(SaveToTEXTFC(carrier.document, designs(), "plain.vaz", 2, DesignVersionCurrent), NoError);
    {
        const size_t before = list.size();
        TileRect frame;
        ASSERT_EQ(InsertVectorStyleFile(target.document, path("carrier.vaz"), false, &undo, state, frame), NoError);
        ASSERT_EQ(list.size(), before + 2);
        EXPECT_TRUE(list.back()->Selected);
        EXPECT_EQ(boundsFrom(before).left, 0);
        EXPECT_EQ(boundsFrom(before).top, 0);
        state = {};
        for (auto it = list.begin() + std::ptrdiff_t(before); it != list.end(); ++it)
            (*it)->Selected = 0;
        Design small;
        small.create(100, 80, 8);
        // A design that is too small refuses the file with an error code and receives none of its
        // objects. No undo is passed here.
        EXPECT_EQ(InsertVectorStyleFile(small.document, path("carrier.vaz"), false, nullptr, state, frame), 0xC0000010u);
        EXPECT_TRUE(small.document.VectorStore.Objects.empty());
    }

    // An empty style, a damaged one and a missing one bring nothing.
    design.document.VectorStore.Objects.clear();
    ASSERT_EQ(save("empty.vst"), NoError);
    QFile damaged(path("damaged.vst"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Keeps only the first 24100 bytes of a good style, so the file opens but reading it ends in
    // an error.
    damaged.write(bytesOf(path("style.vst")).left(24100));
    damaged.close();
    struct Bad {
        const char* name;
        TMessageCode code;
    };
    // The first two files are valid and return NoError although they bring nothing, so the
    // unchanged list size is the real check for them.
    for (const Bad& bad : { Bad { "empty.vst", NoError }, Bad { "plain.vaz", NoError },
             Bad { "damaged.vst", ErrReadFile }, Bad { "missing.vst", ErrOpenFile } }) {
        const size_t before = list.size();
        TileRect frame { 1, 1, 2, 2 };
        EXPECT_EQ(InsertVectorStyleFile(target.document, path(bad.name), false, &undo, state, frame), bad.code) << bad.name;
        EXPECT_EQ(list.size(), before) << bad.name;
    }
}

} // namespace

// Every value the object block's reader bounds, made by an import and by the
// motif count an object carries: at the bound it is written and comes back
// whole; one past, the import holds it at the bound (widths and heights) or
// is refused (points), and a count past it is never written.
TEST_F(VstSave, ValuesAtTheReadersBoundsComeBackWholeAndOnePastIsHeldOrNeverWritten)
{
    const int32_t key = design.document.Image()->LayerKey;
    // A reference to the design's own objects: what the import or the test puts here is what save
    // writes.
    TVecList& list = design.document.VectorStore.Objects;
    const double reach = MaxVecCoordinate;
    // The size and the viewBox have the same numbers, so a value in the body is not scaled and can
    // be compared directly with the bound.
    const auto svg = [](const QString& body) {
        return QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" "
                              "height=\"700\" viewBox=\"0 0 800 700\">\n%1\n</svg>\n")
            .arg(body)
            .toUtf8();
    };
    // A horizontal path from x 10 to farX. Width and far point vary separately, so each row takes
    // one value to the bound while the other stays small.
    const auto stroke = [&](double width, double farX) {
        return svg(QStringLiteral("<path d=\"M10 10 L%1 10\" stroke=\"#000\" stroke-width=\"%2\" fill=\"none\"/>")
                       .arg(farX, 0, 'f', 2)
                       .arg(width, 0, 'f', 2));
    };
    // Only the font size varies; the rest of the text item is the same in both rows.
    const auto text = [&](double size) {
        return svg(QStringLiteral("<g kind=\"text\"><text><tspan x=\"1\" y=\"2\"><tspan font-size=\"%1\" "
                                  "length=\"2\">hi</tspan></tspan></text><![CDATA[101|0|0|10|10|0|0|0|1|2|0|0|2|1|\n"
                                  "2|Sans|1|1|1|5|1|1|0|h|Sans|1|1|1|5|1|1|0|i|12|\n]]></g>")
                       .arg(size, 0, 'f', 0));
    };
    const auto widthOf = [](const TVecData& o) { return o.LineWidth; };
    // Reading a style back moves its objects to the origin, so a position would not compare. The
    // distance between the end points survives the move: from 10 to the bound it is reach - 10.
    const auto spanOf = [](const TVecData& o) { return o.Points.back().x() - o.Points.front().x(); };
    // Gives -1 for an object without a glyph, so a text lost on the way fails the comparison and
    // the empty lists are never indexed.
    const auto heightOf = [](const TVecData& o) {
        return o.Words && !o.Words->Lines.empty() && !o.Words->Lines[0]->Glyphs.empty()
            ? double(o.Words->Lines[0]->Glyphs[0]->GlyphFont.lfHeight)
            : -1.0;
    };
    struct Row {
        const char* what;
        QByteArray file;
        std::function<double(const TVecData&)> value;
        double imported;  // < 0: the import is refused
    };
    const Row rows[] = {
        { "line width at the bound", stroke(reach, 50), widthOf, reach },
        { "line width one past", stroke(reach + 1, 50), widthOf, reach },
        { "point at the bound", stroke(1, reach), spanOf, reach - 10 },
        { "point one past", stroke(1, reach + 1), spanOf, -1 },
        { "font height at the bound", text(reach), heightOf, reach },
        { "font height one past", text(reach + 1), heightOf, reach },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        list.clear();
        // Goes straight into the design's list, which was cleared, so the save below writes this
        // one object and nothing from the fixture.
        const TSvgImportResult imported = ImportSVG(QString(), row.file, list, key);
        if (row.imported < 0) {
            EXPECT_FALSE(imported.Ok);
            EXPECT_TRUE(list.empty());
            // A refused import leaves nothing to save, so the round trip is skipped.
            continue;
        }
        ASSERT_TRUE(imported.Ok);
        ASSERT_EQ(list.size(), 1u);
        // Two steps are compared separately: first the import against the table, then the file
        // against the import. This tells a value changed by the import from one changed by saving
        // or loading.
        EXPECT_EQ(row.value(*list[0]), row.imported) << "held where the import makes it";
        ASSERT_EQ(save("bound.vst"), NoError);
        const ReadBack back = readBack(path("bound.vst"));
        ASSERT_EQ(back.code, NoError);
        ASSERT_EQ(back.objects.size(), 1u);
        EXPECT_EQ(row.value(*back.objects[0]), row.value(*list[0])) << "comes back as it was written";
    }

    // A motif count at the copy limit comes back; one past is never written.
    for (const int32_t count : { MaxMotifCopies, MaxMotifCopies + 1 }) {
        SCOPED_TRACE(count);
        list.clear();
        // The first round leaves a file of this name, and a refused save does not remove an old
        // one. Without this the check for a missing file would fail in the second round.
        QFile::remove(path("motif.vst"));
        list.push_back(vectest::line({ 10, 10 }, { 90, 10 }, key));
        list[0]->MotifPath = 1;
        // Set directly on the object, so no import can hold the count at the limit first and the
        // save itself has to refuse it.
        list[0]->MotifCount = count;
        const bool written = count <= MaxMotifCopies;
        // Unlike a width that is too large, a count past the limit is not reduced: the whole save
        // is refused with a warning code and no file is made.
        EXPECT_EQ(save("motif.vst"), written ? NoError : WarnBeyondVectorReach);
        EXPECT_EQ(QFileInfo::exists(path("motif.vst")), written);
        if (!written)
            continue;
        const ReadBack back = readBack(path("motif.vst"));
        ASSERT_EQ(back.code, NoError);
        ASSERT_EQ(back.objects.size(), 1u);
        EXPECT_EQ(back.objects[0]->MotifCount, count);
    }
}
