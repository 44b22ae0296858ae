// The manual repeat as a designer reaches it: a rectangle selected with the
// mouse, the tool opened from the tool palette, the half drop chosen by key
// and its drop typed (first too large), the preview checked on the screen,
// a forward step clicked in MATCH NORMAL and undone with Ctrl+Z, and the
// tool opened again on the same unit.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "LayoutChecks.h"
#include "ProgressWatch.h"

#include "colour/Palette.h"
#include "foundation/StringTable.h"
#include "imaging/WorkArea.h"
#include "repeat/ManualPreview.h"
#include "repeat/ManualRepeat.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ManualRepeatEndToEndTest : public FreshAccountTest {
protected:
    QPoint at(int x, int y) const
    {
        return QPoint(window->iMainImage->BitmapToCanvasX(x), window->iMainImage->BitmapToCanvasY(y));
    }
    void drag(QPoint from, QPoint to)
    {
        QWidget* view = window->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    uint8_t pixel(int32_t x, int32_t y)
    {
        TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
        return imagePixels(image)[size_t(y) * size_t(image.Width) + size_t(x)];
    }
    // What the screen shows at design pixel (x, y).
    QRgb shown(int32_t x, int32_t y)
    {
        const QImage screen = window->iMainImage->grab().toImage();
        return screen.pixel(at(x, y)) & 0xFFFFFF;
    }
    QRgb rgbOf(uint8_t index)
    {
        const uint32_t ref = window->Palette->GetColorRef(index);
        return qRgb(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF)) & 0xFFFFFF;
    }

    // The frame with a new 256-colour design shown at 1:1.
    void startWithDesign()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        window = MainImageForm;
        window->SetZoom(1, 1);
    }

    TMainForm* frame = nullptr;
    TMainImageForm* window = nullptr;
};

TEST_F(ManualRepeatEndToEndTest, PreviewsAHalfDropTypedByKeyAndStepsAMatchThatUndoes)
{
    ASSERT_NO_FATAL_FAILURE(startWithDesign());
    TUnionBitmap& design = *window->iMainImage->CurrentBitmap;
    const int32_t width = design.Width, height = design.Height;
    ASSERT_GE(width, 140);
    ASSERT_GE(height, 110);
    // Distinct colours over the part that becomes the unit, 9 elsewhere.
    for (int i = 2; i < 250; ++i)
        window->Palette->SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    window->ApplyPaletteToLayers();
    ASSERT_TRUE(design.BeginLineAccess());
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = design.ReadLine(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = x >= 40 && x < 70 && y >= 30 && y < 50 ? uint8_t(10 + ((x - 40) + (y - 30) * 30) % 240) : 9;
        design.WriteLine(y);
    }
    design.EndLineAccess();
    window->iMainImage->Invalidate();
    const std::vector<uint8_t> original = imagePixels(design);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(40, 30), QPoint(69, 49));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_TRUE(window->WorkArea->Mask);

    QToolButton* sbManualRepeat = MainMenuForm->Button(TToolTag::sbManualRepeat);
    ASSERT_TRUE(sbManualRepeat->isEnabled());
    QTest::mouseClick(sbManualRepeat, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(int(MainMenuForm->ActiveToolId), int(tiManualRepeat));
    TManualRepeatForm* tool = ManualRepeatForm;
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(window->IsRepeat);
    EXPECT_TRUE(tool->rzbtNormal->isChecked());
    EXPECT_EQ(tool->UnitRect, (TileRect { 40, 30, 70, 50 }));
    // NORMAL previews at once: (5, 5) shows the unit pixel (25, 15).
    QApplication::processEvents();
    EXPECT_EQ(shown(5, 5), rgbOf(original[size_t(45) * size_t(width) + size_t(65)]));

    // "2" on the canvas: HALF DROP VER; 500 typed becomes 19, then 7.
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_2);
    ASSERT_TRUE(tool->rzbtHDVer->isChecked());
    QLineEdit* drop = tool->ComboBoxWH->lineEdit();
    drop->selectAll();
    QTest::keyClicks(drop, "500");
    QTest::keyClick(drop, Qt::Key_Return);
    EXPECT_EQ(tool->DropY, 19);
    EXPECT_EQ(tool->ComboBoxWH->currentText(), QStringLiteral("19"));
    drop->selectAll();
    QTest::keyClicks(drop, "7");
    QTest::keyClick(drop, Qt::Key_Return);
    EXPECT_EQ(tool->DropY, 7);
    QApplication::processEvents();
    // (75, 35) lies in column band 1: unit pixel (5, (5 - 7) mod 20) = (5, 18).
    EXPECT_EQ(shown(75, 35), rgbOf(original[size_t(30 + 18) * size_t(width) + size_t(45)]));
    EXPECT_EQ(imagePixels(design), original) << "the preview leaves the design as it is";

    // "4": MATCH NORMAL; the forward cell clicked moves (0, 0) to (15, 10).
    QTest::keyClick(window->iMainImage, Qt::Key_4);
    ASSERT_TRUE(tool->rzbtMatchNormal->isChecked());
    ASSERT_TRUE(tool->RepeatCell2->isVisible());
    QTest::mouseClick(tool->RepeatCell2, Qt::LeftButton);
    EXPECT_EQ(pixel(55, 40), original[size_t(30) * size_t(width) + size_t(40)]);
    EXPECT_EQ(tool->stNormal->text(), QStringLiteral("1"));
    QApplication::processEvents();
    EXPECT_EQ(shown(55, 40), rgbOf(original[size_t(30) * size_t(width) + size_t(40)]));
    // "4" again keeps the counter.
    QTest::keyClick(window->iMainImage, Qt::Key_4);
    EXPECT_EQ(tool->stNormal->text(), QStringLiteral("1"));

    // Ctrl+Z ends the tool and takes the step back.
    QTest::keyClick(window->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    tool = nullptr;
    EXPECT_EQ(int(MainMenuForm->ActiveToolId), int(tiNone));
    EXPECT_EQ(imagePixels(*window->iMainImage->CurrentBitmap), original);

    // Opened again on the same unit it comes back in MATCH NORMAL, and the
    // counter still says 1: undo does not count the step back.
    QTest::mouseClick(sbManualRepeat, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(int(MainMenuForm->ActiveToolId), int(tiManualRepeat));
    ASSERT_NE(ManualRepeatForm, nullptr);
    EXPECT_TRUE(ManualRepeatForm->rzbtMatchNormal->isChecked());
    EXPECT_EQ(ManualRepeatForm->stNormal->text(), QStringLiteral("1"));

    // The tool closes from its palette button and leaves no sub view.
    QTest::mouseClick(sbManualRepeat, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(int(MainMenuForm->ActiveToolId), int(tiNone));
    EXPECT_FALSE(window->iMainImage->SubEnabled);
    EXPECT_FALSE(window->IsRepeat);
}

// Each mode's panel, by its button, on a unit selected on the design: the
// window stays as wide as its captions ask, nothing in it is cut, and the
// unit's picture lies beside the drop's label and box, not over them.
// The NORMAL preview the tool builds as it opens shows on the status bar:
// the piece mask fills the bar, then the copies fill it again; both runs
// are cleared.
TEST_F(ManualRepeatEndToEndTest, TheNormalPreviewShowsItsRunsOnTheStatusBar)
{
    ASSERT_NO_FATAL_FAILURE(startWithDesign());
    ASSERT_NE(StatusProgress, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(40, 30), QPoint(69, 49));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_TRUE(window->WorkArea->Mask);

    ProgressWatch watch(frame->StatusBar);
    std::vector<int> shown;
    watch.OnPaintWithBlocks = [&] { shown.push_back(watch.Blocks()); };
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbManualRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(int(MainMenuForm->ActiveToolId), int(tiManualRepeat));
    ASSERT_TRUE(ManualRepeatForm->rzbtNormal->isChecked());
    const int full = ProgressWatch::FullBlocks();
    ASSERT_GT(full, 2);
    int fills = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        fills += shown[i] == full && (i == 0 || shown[i - 1] < full) ? 1 : 0;
    EXPECT_EQ(fills, 2) << "the piece mask, then the copies";
    // The copies' run grows row by row; it does not jump to a full bar.
    const auto first = std::find(shown.begin(), shown.end(), full);
    const auto partway = std::find_if(first, shown.end(), [full](int b) { return b > 0 && b < full; });
    EXPECT_NE(partway, shown.end()) << "the copies show their rows";
    EXPECT_FALSE(watch.BlocksShown()) << "the bar is cleared";
    EXPECT_EQ(StatusProgress->Position, 0);
}

TEST_F(ManualRepeatEndToEndTest, EveryModeKeepsTheWindowWideEnoughAndItsControlsApart)
{
    ASSERT_NO_FATAL_FAILURE(startWithDesign());
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(10, 10), QPoint(109, 89));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_TRUE(window->WorkArea->Mask);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbManualRepeat), Qt::LeftButton);
    QApplication::processEvents();
    TManualRepeatForm* tool = ManualRepeatForm;
    ASSERT_NE(tool, nullptr);
    const int natural = tool->sizeHint().width();
    for (QToolButton* mode : { tool->rzbtHDVer, tool->rzbtNormal, tool->rzbtHDHor, tool->rzbtMatchNormal,
             tool->rzbtMatchVer, tool->rzbtMatchHor, tool->rzbtHDVer }) {
        QTest::mouseClick(mode, Qt::LeftButton);
        QApplication::processEvents();
        const std::string name = mode->objectName().toStdString();
        EXPECT_GE(tool->width(), natural) << name;
        EXPECT_EQ(LayoutFaults(tool, QStringLiteral("ManualRepeatForm"), frame).join(u'\n').toStdString(), "")
            << name;
        if (tool->Image1->isVisible()) {
            const QRect picture = tool->Image1->geometry();
            EXPECT_FALSE(picture.intersects(tool->LabelMax->geometry())) << name;
            EXPECT_FALSE(picture.intersects(tool->ComboBoxWH->geometry())) << name;
        }
    }
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbManualRepeat), Qt::LeftButton);
}

} // namespace

namespace {

// When the preview images cannot be made the tool says so and closes; the
// design is untouched.
TEST_F(ManualRepeatEndToEndTest, PreviewImagesThatCannotBeMadeCloseTheTool)
{
    ASSERT_NO_FATAL_FAILURE(startWithDesign());
    const std::vector<uint8_t> original = imagePixels(*window->iMainImage->CurrentBitmap);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(40, 30), QPoint(69, 49));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_TRUE(window->WorkArea->Mask);

    Messages.clear();
    SubBitmapsFail = [] { return true; };
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbManualRepeat), Qt::LeftButton);
    QApplication::processEvents();
    SubBitmapsFail = nullptr;
    EXPECT_EQ(Messages, QStringList { MessageStrings.GetString(6) });
    EXPECT_FALSE(MessageStrings.GetString(6).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([] { return MainMenuForm->ActiveToolId == tiNone; }, 2000)) << "the tool closes";
    EXPECT_EQ(imagePixels(*window->iMainImage->CurrentBitmap), original);
}

} // namespace
