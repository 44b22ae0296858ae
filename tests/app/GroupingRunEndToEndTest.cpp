// The grouping workspace's work as a user does it: colours picked on the
// view with the mouse, grouping, undo and redo, halftone, the colour lists
// with their buttons and files, and Finish into a new canvas.
#include "GroupingWorkspaceFrame.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "grouping/ColorGrouping.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/Swatch.h"
#include "grouping/SwatchBox.h"
#include "grouping/SwatchLayout.h"
#include "foundation/StatusBar.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/CtrlTFunc.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "views/VQLayerImage.h"
#include "viewer/FullView.h"
#include "viewer/MainForm.h"
#include "views/VQStretchImage.h"

#include <QMdiArea>
#include <QTemporaryDir>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <set>

namespace {

using namespace lumora::test;

class GroupingRunEndToEndTest : public GroupingWorkspaceFrame {
protected:
    // Pixel (x, y) of 24-bit rows as 0x00BBGGRR.
    static uint32_t pixelOf(const std::vector<uint8_t>& rows, int width, int x, int y)
    {
        return ColorOfPixel(rows.data() + (size_t(y) * size_t(width) + size_t(x)) * 3);
    }
    static QPoint find(TUnionBitmap& image, const std::function<bool(uint32_t)>& wanted)
    {
        for (int y = 1; y + 1 < image.Height; ++y)
            for (int x = 1; x + 1 < image.Width; ++x)
                if (wanted(image.GetPixel(x, y) & 0xFFFFFF))
                    return { x, y };
        ADD_FAILURE() << "no such pixel";
        return {};
    }
    static void pick(TNewGroupingForm& w, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::KeyboardModifiers shift = button == Qt::LeftButton ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mouseClick(w.Image, button, shift, at(w, p));
        QCoreApplication::processEvents();
    }
    static std::set<uint32_t> colours(TUnionBitmap& image)
    {
        std::set<uint32_t> out;
        const std::vector<uint8_t> rows = imagePixels(image);
        for (size_t i = 0; i + 2 < rows.size(); i += 3)
            out.insert(ColorOfPixel(rows.data() + i));
        return out;
    }
    static QStringList labelTexts(const TNewGroupingForm& w)
    {
        QStringList texts;
        for (QWidget* label : w.groupingColorLabels)
            texts << static_cast<QLabel*>(label)->text();
        return texts;
    }
    // The colours the Full View window shows.
    static std::set<QRgb> overviewColours()
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(FullViewForm && FullViewForm->isVisible());
        if (!FullViewForm)
            return {};
        FullViewForm->Image->repaint();
        const QImage shot = FullViewForm->Image->grab().toImage();
        std::set<QRgb> out;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                out.insert(shot.pixel(x, y) | 0xFF000000u);
        return out;
    }
    // The colours of an 8-bit design's pixels, through its palette.
    static std::set<QRgb> designColours(TUnionBitmap& image)
    {
        RGBQUAD quads[256];
        image.GetPalette(0, 256, quads);
        std::set<QRgb> out;
        for (uint8_t index : imagePixels(image))
            out.insert(qRgb(quads[index].red, quads[index].green, quads[index].blue));
        return out;
    }
    // A design whose middle row holds a grey ramp: not a grouped picture.
    void paintRamp(int width, int height)
    {
        paintDesign(width, height);
        TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
        ASSERT_TRUE(design.BeginLineAccess());
        for (int y = height / 3; y < 2 * height / 3; ++y) {
            uint8_t* row = design.ReadLine(y);
            for (int x = 0; x < width; ++x)
                std::fill(row + x * 3, row + x * 3 + 3, uint8_t(x * 255 / (width - 1)));
            design.WriteLine(y);
        }
        design.EndLineAccess();
    }
};

} // namespace

TEST_F(GroupingRunEndToEndTest, PicksGroupsUndoesHalftonesAndFinishesIntoA256ColourCanvas)
{
    paintDesign(DesignWidth, DesignHeight);
    TMainImageForm* design = MainImageForm;
    TNewGroupingForm& w = openWorkspace();
    const int width = w.imageBitmap->Width;
    const std::vector<uint8_t> original = imagePixels(*w.imageBitmap);
    click(w.sbInitGrouping);
    ASSERT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmGrouping);

    // Shift+click on a stroke takes its colour; the middle button on the
    // white background gives 0xFEFEFE; a middle-button drag the mean of the
    // rectangle, the rubber rectangle following the pointer.
    const QPoint onStroke = find(*w.imageBitmap, [](uint32_t c) { return c != 0xFFFFFF; });
    const uint32_t strokeColour = pixelOf(original, width, onStroke.x(), onStroke.y());
    pick(w, onStroke);
    pick(w, { 2, 2 }, Qt::MiddleButton);
    // (A view point of (0, 0) would be taken for the view's centre.)
    const QPoint from(1, 1), to(onStroke.x() + 10, onStroke.y() + 10);  // white and the stroke
    QTest::mousePress(w.Image, Qt::MiddleButton, Qt::NoModifier, at(w, from));
    QTest::mouseMove(w.Image, at(w, to));
    EXPECT_TRUE(w.Image->OnPaintLocate) << "the rubber rectangle shows";
    QTest::mouseRelease(w.Image, Qt::MiddleButton, Qt::NoModifier, at(w, to));
    EXPECT_FALSE(w.Image->OnPaintLocate);
    uint64_t sum[3] = {};
    for (int y = from.y(); y <= to.y(); ++y)
        for (int x = from.x(); x <= to.x(); ++x)
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += original[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(ch)];
    const uint64_t n = uint64_t(to.x() - from.x() + 1) * uint64_t(to.y() - from.y() + 1);
    const uint8_t mean[3] = { uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n) };
    const uint32_t meanColour = ColorOfPixel(mean);
    pick(w, onStroke);  // already listed: nothing added
    ASSERT_EQ(w.groupingColors, (std::vector<uint32_t> { strokeColour, 0xFEFEFE, meanColour }));
    EXPECT_EQ(labelTexts(w), (QStringList { "1", "2", "3" }));
    EXPECT_EQ(w.groupingColorShapes[2]->geometry(), QRect(9 + 2 * 23, 15, 20, 20));

    // A click on the second swatch removes its colour; the rest renumber.
    QTest::mouseClick(w.groupingColorShapes[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.groupingColors, (std::vector<uint32_t> { strokeColour, meanColour }));
    EXPECT_EQ(labelTexts(w), (QStringList { "1", "2" }));
    EXPECT_EQ(w.groupingColorShapes[1]->geometry(), QRect(9 + 23, 15, 20, 20));
    pick(w, { 2, 2 }, Qt::MiddleButton);
    const std::vector<uint32_t> chosen = w.groupingColors;
    ASSERT_EQ(chosen.size(), 3u);

    // RUN: every pixel takes one of the chosen colours; the colours of the
    // image are listed and the functions that need a grouped image open.
    click(w.sbGrouping);
    const std::set<uint32_t> grouped = colours(*w.imageBitmap);
    for (uint32_t c : grouped)
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), c), chosen.end()) << std::hex << c;
    EXPECT_GE(grouped.size(), 2u);
    EXPECT_TRUE(w.ColorInImagePanel->isVisible());
    EXPECT_EQ(std::set<uint32_t>(w.imageColors.begin(), w.imageColors.end()), grouped);
    EXPECT_EQ(w.lastGroupingColors, chosen);
    EXPECT_TRUE(w.UndoBtn->isEnabled());
    EXPECT_FALSE(w.RedoBtn->isEnabled());
    const std::vector<uint8_t> groupedPixels = imagePixels(*w.imageBitmap);

    // A right press marks the swatch of the colour under the pointer.
    QTest::mouseClick(w.Image, Qt::RightButton, Qt::NoModifier, at(w, { 2, 2 }));
    const size_t white = size_t(std::find(w.imageColors.begin(), w.imageColors.end(), w.imageBitmap->GetPixel(2, 2) & 0xFFFFFF)
        - w.imageColors.begin());
    ASSERT_LT(white, w.imageColorFrames.size());
    EXPECT_EQ(static_cast<TSwatch*>(w.imageColorFrames[white])->Colour(), 0x0000FFu);

    // Undo to the start: the original image, Undo disabled, the starting look.
    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), original);
    EXPECT_FALSE(w.UndoBtn->isEnabled());
    EXPECT_TRUE(w.RedoBtn->isEnabled());
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmNone);
    EXPECT_FALSE(w.halftoneSourceReady);
    EXPECT_FALSE(w.ColorInImagePanel->isVisible());
    EXPECT_FALSE(w.sbInitHalftone->isEnabled());
    // Redo brings the grouping back.
    click(w.RedoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), groupedPixels);
    EXPECT_FALSE(w.RedoBtn->isEnabled());
    EXPECT_TRUE(w.UndoBtn->isEnabled());
    EXPECT_TRUE(w.sbInitHalftone->isEnabled());

    // Halftone between the stroke's group and the background's group, at
    // spread 0 (a threshold on the softened original).
    click(w.sbInitHalftone);
    const uint32_t first = w.imageBitmap->GetPixel(onStroke.x(), onStroke.y()) & 0xFFFFFF;
    const uint32_t last = w.imageBitmap->GetPixel(2, 2) & 0xFFFFFF;
    ASSERT_NE(first, last);
    pick(w, onStroke);
    pick(w, { 2, 2 }, Qt::MiddleButton);
    pick(w, { 2, 2 });
    EXPECT_EQ(w.halftoneColors, (std::vector<uint32_t> { first, last, last })) << "picked twice, listed twice";
    EXPECT_EQ(w.halftoneColorShapes.size(), 3u);
    w.tbDiffusionLoss->setFocus();
    QTest::keyClick(w.tbDiffusionLoss, Qt::Key_Home);
    ASSERT_EQ(w.tbDiffusionLoss->value(), 0);
    click(w.sbHalftone);
    EXPECT_FLOAT_EQ(diffusionLossFactor, 1.0f);
    EXPECT_TRUE(w.halftoneColors.empty());
    EXPECT_TRUE(w.halftoneColorShapes.empty());
    const std::vector<uint8_t> source = imagePixels(*w.halftoneSourceBitmap);
    const std::vector<uint8_t> halftoned = imagePixels(*w.imageBitmap);
    int changed = 0;
    for (int y = 0; y < w.imageBitmap->Height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t before = pixelOf(groupedPixels, width, x, y);
            const uint32_t after = pixelOf(halftoned, width, x, y);
            if (before != first && before != last) {
                ASSERT_EQ(after, before) << x << "," << y;
                continue;
            }
            const uint8_t* s = source.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            const double t = ProjectOnColorSegment({ s[0], s[1], s[2] }, PixelOfColor(first), PixelOfColor(last));
            ASSERT_EQ(after, std::clamp(t, 0.0, 1.0) > 0.5 ? last : first) << x << "," << y;
            changed += after != before;
        }
    EXPECT_GT(changed, 0) << "the softened edges of the strokes turn";
    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), groupedPixels);
    click(w.RedoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), halftoned);

    // Finish (256): a new canvas of the workspace's size and resolution
    // whose pixels index the design colours at entries 2..251; the
    // workspace closes without a question.
    const std::set<uint32_t> finalColours = colours(*w.imageBitmap);
    const QSize bars(w.sbVert->width(), w.sbHorz->height());
    click(w.BtnFinish256);
    QCoreApplication::processEvents();
    EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
    EXPECT_NE(MainMenuForm->ActiveToolId, tiNewGrouping);
    EXPECT_EQ(NewGroupingForm, nullptr);
    ASSERT_NE(MainImageForm, design);
    TUnionBitmap& canvas = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(canvas.BitsPerPixel, 8);
    EXPECT_EQ(QSize(canvas.Width, canvas.Height), QSize(DesignWidth, DesignHeight));
    EXPECT_EQ(MainImageForm->CanvasSize.DPI, design->CanvasSize.DPI);
    EXPECT_EQ(MainImageForm->CanvasSize.PaperKind, pkCustom);
    // The window is shrunk to the image, its scroll bar and 4 pixels.
    EXPECT_EQ(MainImageForm->size(), QSize(bars.width() + DesignWidth + 4, bars.height() + DesignHeight + 4));
    RGBQUAD quads[256];
    canvas.GetPalette(0, 256, quads);
    EXPECT_EQ(quads[255].red + quads[255].green + quads[255].blue, 3 * 255) << "entry 255 white";
    const std::vector<uint8_t> indices = imagePixels(canvas);
    std::set<uint32_t> shown;
    for (int y = 0; y < canvas.Height; ++y)
        for (int x = 0; x < canvas.Width; ++x) {
            const uint8_t index = indices[size_t(y) * size_t(canvas.Width) + size_t(x)];
            ASSERT_GE(index, 2) << x << "," << y;
            ASSERT_LE(index, 251) << x << "," << y;
            const RGBQUAD& q = quads[index];
            const uint32_t colour = uint32_t(q.red) | uint32_t(q.green) << 8 | uint32_t(q.blue) << 16;
            ASSERT_EQ(colour, pixelOf(halftoned, width, x, y)) << x << "," << y;
            shown.insert(colour);
        }
    EXPECT_EQ(shown, finalColours);
    // The next opening (on the full-colour design) shows the spread of the
    // last halftone run.
    MainForm->ClientArea->setActiveSubWindow(subWindowOf(design));
    QCoreApplication::processEvents();
    ASSERT_EQ(MainImageForm, design);
    TNewGroupingForm& again = openWorkspace();
    EXPECT_EQ(again.tbDiffusionLoss->value(), 0);
    diffusionLossFactor = 0.2f;
    // The last grouping colours are kept for the next opening.
    EXPECT_EQ(readFile(UserDezudezFile(QStringLiteral("backupGroupingColorList.tmp"))).split('\n').first(),
        QByteArray::number(qulonglong(chosen.size())));
}

// A rectangle whose lines cannot be read adds no colour: the memory message
// is shown and the grouping list stays as it was.
TEST_F(GroupingRunEndToEndTest, ARectanglePickThatCannotReadAddsNothing)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    click(w.sbInitGrouping);
    pick(w, { 2, 2 }, Qt::MiddleButton);
    const std::vector<uint32_t> before = w.groupingColors;
    ASSERT_EQ(before.size(), size_t(1));
    questions.clear();
    GroupingLineReadFails = [] { return true; };
    QTest::mousePress(w.Image, Qt::MiddleButton, Qt::NoModifier, at(w, { 3, 3 }));
    QTest::mouseMove(w.Image, at(w, { 30, 30 }));
    QTest::mouseRelease(w.Image, Qt::MiddleButton, Qt::NoModifier, at(w, { 30, 30 }));
    QCoreApplication::processEvents();
    GroupingLineReadFails = nullptr;
    EXPECT_EQ(questions, QStringList { GetMessageText(ErrNoMemory) });
    EXPECT_EQ(w.groupingColors, before) << "no black entry";
    EXPECT_EQ(w.groupingColorShapes.size(), before.size());
}

TEST_F(GroupingRunEndToEndTest, HalftoneBeforeAnyGroupingSoftensItsOwnSource)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    const int width = w.imageBitmap->Width;
    const std::vector<uint8_t> original = imagePixels(*w.imageBitmap);
    ASSERT_FALSE(w.halftoneSourceReady);
    TUnionBitmap softened;
    ASSERT_TRUE(softened.Create(w.originalBitmap->Width, w.originalBitmap->Height, nullptr, 24));
    ASSERT_TRUE(SoftenImage(*w.originalBitmap, softened));
    ASSERT_NE(imagePixels(softened), original) << "the fixture's strokes have edges to soften";

    click(w.sbInitHalftone);
    const QPoint onStroke = find(*w.imageBitmap, [](uint32_t c) { return c != 0xFFFFFF; });
    const uint32_t first = pixelOf(original, width, onStroke.x(), onStroke.y()), last = 0xFFFFFF;
    pick(w, onStroke);
    pick(w, { 2, 2 });
    ASSERT_EQ(w.halftoneColors, (std::vector<uint32_t> { first, last }));
    w.tbDiffusionLoss->setFocus();
    QTest::keyClick(w.tbDiffusionLoss, Qt::Key_Home);
    click(w.sbHalftone);
    EXPECT_TRUE(w.halftoneSourceReady);
    const std::vector<uint8_t> source = imagePixels(*w.halftoneSourceBitmap);
    ASSERT_EQ(source, imagePixels(softened));
    // Spread 0: a threshold on the softened source, only where the two colours were.
    const std::vector<uint8_t> halftoned = imagePixels(*w.imageBitmap);
    for (int y = 0; y < w.imageBitmap->Height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t before = pixelOf(original, width, x, y), after = pixelOf(halftoned, width, x, y);
            if (before != first && before != last) {
                ASSERT_EQ(after, before) << x << "," << y;
                continue;
            }
            const uint8_t* s = source.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            const double t
                = ProjectOnColorSegment({ s[0], s[1], s[2] }, PixelOfColor(first), PixelOfColor(last));
            ASSERT_EQ(after, std::clamp(t, 0.0, 1.0) > 0.5 ? last : first) << x << "," << y;
        }
    // A later grouping keeps the source made here.
    click(w.sbInitGrouping);
    pick(w, { 2, 2 }, Qt::MiddleButton);
    click(w.sbGrouping);
    EXPECT_EQ(imagePixels(*w.halftoneSourceBitmap), source);
}

TEST_F(GroupingRunEndToEndTest, FinishNeverGrowsTheNewWindowBeyondItsFirstSize)
{
    constexpr int Wide = 3000;
    paintDesign(Wide, DesignHeight);
    TMainImageForm* design = MainImageForm;
    const QSize designClient = design->size();
    ASSERT_LT(designClient.width(), Wide) << "the fixture needs an image wider than a new window";
    TNewGroupingForm& w = openWorkspace();
    const QSize bars(w.sbVert->width(), w.sbHorz->height());
    click(w.BtnFinish256);
    QCoreApplication::processEvents();
    ASSERT_NE(MainImageForm, design);
    EXPECT_EQ(MainImageForm->width(), designClient.width()) << "wider image: the first width stays";
    EXPECT_EQ(MainImageForm->height(), std::min(designClient.height(), bars.height() + DesignHeight + 4));
}

// The Full View window pictures a 256-colour design in its colours: the
// one Finish (256) makes after a full-colour design of the same overview
// size, and the same design opened again from its file.
TEST_F(GroupingRunEndToEndTest, FullViewShowsTheFinishedDesignInItsColoursAndAgainWhenReopened)
{
    paintDesign(DesignWidth, DesignHeight);
    click(openWorkspace().BtnFinish256);
    ASSERT_NE(MainImageForm->iMainImage->CurrentBitmap, nullptr);
    TUnionBitmap& finished = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(finished.BitsPerPixel, 8);
    const std::set<QRgb> colours = designColours(finished);
    ASSERT_GE(colours.size(), 7u) << "white and the six strokes";
    std::set<QRgb> shown = overviewColours();
    for (QRgb colour : colours)
        EXPECT_TRUE(shown.count(colour)) << std::hex << colour << " not in the overview of " << shown.size() << " colours";
    // The two figures beside the grid button say what they are.
    EXPECT_TRUE(FullViewForm->stGridX->toolTip().contains(QStringLiteral("Grid spacing across")));
    EXPECT_TRUE(FullViewForm->stGridY->toolTip().contains(QStringLiteral("Grid spacing down")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("finished.vaz"));
    saveAs(path);
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::processEvents();
    MainForm->ExecModal = [&dir](QDialog& dialog) {
        return fmtest::runShown(dialog, [&dir](TFileManagerForm& form) {
            fmtest::typeFolder(form, dir.path());
            fmtest::doubleClick(form, QStringLiteral("finished.vaz"));
        });
    };
    MainForm->FManagerItem->trigger();
    answerDialogs(*MainForm);
    QCoreApplication::processEvents();
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("finished.vaz"));
    shown = overviewColours();
    for (QRgb colour : designColours(*MainImageForm->iMainImage->CurrentBitmap))
        EXPECT_TRUE(shown.count(colour)) << std::hex << colour << " not in the reopened overview";
}

TEST_F(GroupingRunEndToEndTest, FinishFullAsksToCloseForAnUngroupedImageAndCopiesAGroupedOne)
{
    paintRamp(DesignWidth, DesignHeight);
    TMainImageForm* design = MainImageForm;
    TNewGroupingForm& w = openWorkspace();
    answer = mrCancel;
    click(w.BtnFinish);
    QCoreApplication::processEvents();
    ASSERT_EQ(questions.size(), 1) << "the close question, no canvas";
    EXPECT_EQ(MainImageForm, design);
    EXPECT_EQ(NewGroupingForm, &w);
    EXPECT_FALSE(w.sbInitHalftone->isEnabled()) << "not grouped: the grouped functions close";

    click(w.sbInitGrouping);
    pick(w, { 2, 2 }, Qt::MiddleButton);
    pick(w, { 0, DesignHeight / 2 });  // black end of the ramp
    click(w.sbGrouping);
    const std::vector<uint8_t> result = imagePixels(*w.imageBitmap);
    questions.clear();
    click(w.BtnFinish);
    QCoreApplication::processEvents();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(NewGroupingForm, nullptr);
    ASSERT_NE(MainImageForm, design);
    TUnionBitmap& canvas = *MainImageForm->iMainImage->CurrentBitmap;
    EXPECT_EQ(canvas.BitsPerPixel, 24);
    EXPECT_EQ(imagePixels(canvas), result);
}

TEST_F(GroupingRunEndToEndTest, ColourListsFollowTheirButtonsAndTheirFiles)
{
    // Last-used lists from an earlier opening: the grouping one too long.
    QByteArray lines = "101\n";
    for (int i = 0; i < 101; ++i)
        lines += QByteArray::number(i) + " 0 " + QByteArray::number(255 - i) + "\n";
    writeFile(UserDezudezFile(QStringLiteral("backupGroupingColorList.tmp")), lines);
    writeFile(UserDezudezFile(QStringLiteral("backupFilterColorList.tmp")), "2\n0 0 255\n255 0 0\n");
    writeFile(UserDezudezFile(QStringLiteral("backupPenColorList.tmp")), "garbage\n");
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();

    // Grouping's Last: the list holds 100, as many as were read of the file;
    // a pick on the full list is refused with a message.
    click(w.sbInitGrouping);
    click(w.findChild<QToolButton*>(QStringLiteral("groupingLastBtn")));
    EXPECT_EQ(w.groupingColors.size(), size_t(MaxGroupingColors));
    EXPECT_EQ(w.groupingColors.front(), 0x0000FFu);
    EXPECT_TRUE(questions.isEmpty()) << questions.value(0).toStdString();
    EXPECT_TRUE(w.groupingColorBox->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
    pick(w, { 2, 2 }, Qt::MiddleButton);
    EXPECT_EQ(w.groupingColors.size(), size_t(MaxGroupingColors)) << "a full list takes no more picks";
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(QStringLiteral("100")));
    click(w.findChild<QToolButton*>(QStringLiteral("gbClearlBtn")));
    EXPECT_TRUE(w.groupingColors.empty());
    EXPECT_TRUE(w.groupingColorLabels.empty());

    // Filter list: Block picks single pixels, Insert removes, All takes every
    // colour, Clear empties, Last brings back the file's colours.
    click(w.fileteringButton);
    const QPoint onStroke = find(*w.imageBitmap, [](uint32_t c) { return c != 0xFFFFFF; });
    const uint32_t strokeColour = w.imageBitmap->GetPixel(onStroke.x(), onStroke.y()) & 0xFFFFFF;
    click(w.filterColorBlockBtn);
    pick(w, onStroke);
    pick(w, { 2, 2 });
    EXPECT_EQ(w.filterColors, (std::vector<uint32_t> { strokeColour, 0xFFFFFF }));
    click(w.filterColorInsertBtn);
    pick(w, onStroke);
    EXPECT_EQ(w.filterColors, (std::vector<uint32_t> { 0xFFFFFF }));
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorAllBtn")));
    EXPECT_EQ(std::set<uint32_t>(w.filterColors.begin(), w.filterColors.end()), colours(*w.imageBitmap));
    EXPECT_EQ(w.filterColors.front(), 0xFFFFFFu) << "in scan order";
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorClearBtn")));
    EXPECT_TRUE(w.filterColors.empty());
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorLastBtn")));
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorLastBtn")));
    EXPECT_EQ(w.filterColors, (std::vector<uint32_t> { 0x0000FF, 0xFF0000 })) << "twice gives the colours once";

    // Colour change, Single To Single: the first pick is the source, the
    // second the target; a click then paints the pen over the source.
    click(w.colorChangeBtn);
    pick(w, onStroke);
    EXPECT_EQ(w.sourceColor, strokeColour);
    EXPECT_EQ(w.sSourceShape->Colour(), strokeColour);
    EXPECT_TRUE(w.sTargetBtn->isChecked());
    pick(w, { 2, 2 });
    EXPECT_EQ(w.targetColor, 0xFFFFFFu);
    EXPECT_TRUE(w.targetPicked);
    questions.clear();
    const int steps = w.undo->Count();
    QTest::mouseClick(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, onStroke));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(w.imageBitmap->GetPixel(onStroke.x(), onStroke.y()) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(w.undo->Count(), steps + 1);
    // Multi To Single: two Shift+clicks pick the colours of a rectangle.
    click(w.pen_mTOsBtn);
    pick(w, { 1, 1 });
    pick(w, { DesignWidth - 1, DesignHeight - 1 });
    EXPECT_EQ(std::set<uint32_t>(w.penSourceColors.begin(), w.penSourceColors.end()), colours(*w.imageBitmap));
    EXPECT_EQ(w.penSourceShapes[6]->geometry().topLeft(), QPoint(5, 6 + 17)) << "six swatches a row";

    // Shift+S and Shift+L open the save and open dialogs; cancelled, nothing follows.
    questions.clear();
    const int dialogsBefore = dialogsRun;
    QTest::keyClick(w.Image, Qt::Key_S, Qt::ShiftModifier);
    QTest::keyClick(w.Image, Qt::Key_L, Qt::ShiftModifier);
    EXPECT_EQ(dialogsRun, dialogsBefore + 2);
    EXPECT_TRUE(questions.isEmpty());

    // Closing writes the lists whose colours were restored; the pen list,
    // empty and never restored, keeps its file.
    answer = mrOk;
    MainMenuForm->CloseActiveTool(true);
    EXPECT_EQ(NewGroupingForm, nullptr);
    EXPECT_EQ(readFile(UserDezudezFile(QStringLiteral("backupFilterColorList.tmp"))), QByteArray("2\n0 0 255\n255 0 0\n"));
    EXPECT_EQ(readFile(UserDezudezFile(QStringLiteral("backupPenColorList.tmp"))), QByteArray("garbage\n"));
    EXPECT_EQ(readFile(UserDezudezFile(QStringLiteral("backupGroupingColorList.tmp"))).left(4), QByteArray("100\n"))
        << "every colour of the last-used list, as read: as many as the grouping list holds";
}

// A plain left click in the grouping mode picks nothing (the Shift+click and
// the middle button pick); the status bar says so, and the next pick clears it.
TEST_F(GroupingRunEndToEndTest, APlainLeftClickSaysHowColoursArePicked)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    click(w.sbInitGrouping);
    ASSERT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmGrouping);
    ASSERT_GE(w.gbStatusBar->Panels.size(), 7u);
    const QString& hint = w.gbStatusBar->Panels[6].Text;
    EXPECT_TRUE(hint.isEmpty());

    QTest::mouseClick(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, { 2, 2 }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.groupingColors.empty());
    EXPECT_EQ(hint, QStringLiteral("Pick colors with the middle button, or Shift and the left button."));
    // Its panel holds the text whole, inside the panel's margins and frame,
    // and lies inside the bar, however narrow the workspace.
    const TStatusBar& bar = *w.gbStatusBar;
    const QRect shown = bar.PanelRect(6);
    EXPECT_LE(bar.fontMetrics().horizontalAdvance(hint) + 6, shown.width() - 1);
    EXPECT_TRUE(bar.rect().contains(shown)) << bar.width();
    QTest::mouseMove(w.Image, at(w, { 6, 6 }));
    EXPECT_FALSE(hint.isEmpty()) << "moving on keeps the hint";

    pick(w, { 2, 2 }, Qt::MiddleButton);
    EXPECT_EQ(w.groupingColors.size(), 1u);
    EXPECT_TRUE(hint.isEmpty());
    EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
}

// Ctrl+T over the whole of a finished 256-colour design: the floating piece
// inside the transform frame shows in the design's colours, as the canvas
// showed them before (an 8-bit canvas paints palette indices).
TEST_F(GroupingRunEndToEndTest, FreeTransformOfTheFinishedDesignShowsItsColours)
{
    paintDesign(DesignWidth, DesignHeight);
    click(openWorkspace().BtnFinish256);
    ASSERT_NE(MainImageForm->iMainImage->CurrentBitmap, nullptr);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 8);
    ASSERT_NO_FATAL_FAILURE(activateFrame(*MainForm));
    VQLayerImage* view = MainImageForm->iMainImage;
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
    view->repaint();
    const QImage before = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
    QCoreApplication::processEvents();
    view->repaint();
    const QImage during = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    {
        // The piece floats where it was lifted, at the same size: inside the
        // frame the canvas shows what it showed before.
        int differ = 0, seen = 0;
        for (int y = 12; y + 12 < std::min(before.height(), during.height()); y += 5)
            for (int x = 12; x + 12 < std::min(before.width(), during.width()); x += 5) {
                ++seen;
                differ += before.pixel(x, y) != during.pixel(x, y);
            }
        EXPECT_GT(seen, 20);
        EXPECT_LT(differ, seen / 10) << differ << " of " << seen << " points differ";
    }
    ASSERT_NE(dynamic_cast<TCtrlTFunc*>(ToolFormOf(tiFreeTransform)), nullptr);
    QTest::keyClick(view, Qt::Key_Escape);
}

// The grouping box shows its eight columns whole inside its frame, clear of
// it: the empty slots, then nine colours with their numbers.
TEST_F(GroupingRunEndToEndTest, TheGroupingBoxShowsItsEightColumnsWholeInsideItsFrame)
{
    QByteArray lines = "9\n";
    for (int i = 0; i < 9; ++i)
        lines += QByteArray::number(20 * i) + " 0 " + QByteArray::number(255 - 20 * i) + "\n";
    writeFile(UserDezudezFile(QStringLiteral("backupGroupingColorList.tmp")), lines);
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    click(w.sbInitGrouping);
    TSwatchBox& box = *w.groupingColorBox;
    auto check = [&box](const char* when, const std::vector<QWidget*>& shapes) {
        QCoreApplication::processEvents();
        const QWidget& panel = *box.parentWidget();
        EXPECT_TRUE(QRect(QPoint(1, 1), panel.size() - QSize(2, 2)).contains(box.geometry()))
            << when << ": the box's frame inside its panel's";
        const QRect inside = box.viewport()->rect();
        for (size_t i = 0; i < shapes.size(); ++i) {
            const QRect r(shapes[i]->mapTo(box.viewport(), QPoint(0, 0)), shapes[i]->size());
            EXPECT_TRUE(inside.adjusted(1, 1, -1, -1).contains(r))
                << when << " #" << i << " at " << r.left() << ".." << r.right() << " in 0.." << inside.right();
        }
    };
    std::vector<QWidget*> empties;
    for (int i = 1; i <= GroupingEmptySlots; ++i)
        empties.push_back(box.findChild<TSwatch*>(QStringLiteral("groupingSlot%1").arg(i)));
    check("empty slots", empties);
    click(w.findChild<QToolButton*>(QStringLiteral("groupingLastBtn")));
    ASSERT_EQ(w.groupingColorShapes.size(), 9u);
    std::vector<QWidget*> colours(w.groupingColorShapes.begin(), w.groupingColorShapes.end());
    colours.insert(colours.end(), w.groupingColorLabels.begin(), w.groupingColorLabels.end());
    check("nine colours", colours);
}
