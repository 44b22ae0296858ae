// The colour combo tool's combinations as a user reaches them in the
// running program: "Color Way" opens the four slots, pool colours come from
// the palette window and a slot's selector, a slot is fixed, the track bar
// steps the free slots, the hue panel is dragged, the combo is saved and
// read back through the file manager, a damaged file is refused, and
// closing the tool writes the current slot into the design.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"
#include "filemanager/FileManagerDriver.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "combo/ComboFile.h"
#include "combo/ComboForms.h"
#include "combo/ComboMenu.h"
#include "combo/HuePanel.h"
#include "combo/HueShift.h"
#include "combo/NewColorWayForm.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StatusBar.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "mapping3d/Data3D.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <algorithm>
#include <cstring>

namespace {

using namespace lumora::test;

class ComboEndToEndTest : public SmallDesignFrameTest {
protected:
    void strokes(int first, int count)
    {
        for (int i = 0; i < count; ++i) {
            pickColour(first + i);
            stroke({ 20, 10 + 12 * i }, { 220, 10 + 12 * i });
        }
    }
    static TComboMenu* comboMenu()
    {
        TToolForm* tool = ToolFormOf(tiCombo);
        return tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
    }
    static std::array<uint32_t, 256> colours(const TPalette& palette)
    {
        std::array<uint32_t, 256> all {};
        for (int i = 0; i < 256; ++i)
            all[size_t(i)] = palette.GetColorRef(i);
        return all;
    }
    static QRgb rgbOf(uint32_t colorRef) { return qRgb(colorRef & 0xFF, colorRef >> 8 & 0xFF, colorRef >> 16 & 0xFF); }
    // The tool opened from the palette and one of its modes chosen.
    static TComboMenu* openMode(bool colourWays)
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        TComboMenu* menu = comboMenu();
        if (menu)
            QTest::mouseClick(colourWays ? menu->rzbitbtnNew : menu->rzbitbtnOld, Qt::LeftButton);
        return menu;
    }
    // The tool closed by its palette button, its questions answered OK.
    static bool closeTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        return QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000);
    }
    // Pool colours 20 and 21 and the design's colour 2 marked on slot 0's
    // selector, Run, then one step of the track bar.
    void runOneStepOnSlotZero(TComboMenu* menu)
    {
        pickColour(20);
        pickColour(21);
        TComboSelector& selector0 = *menu->ComboForm->SlotSelectors[0];
        const auto& used = menu->ComboForm->Sheet.Used;
        const int at2 = int(std::find(used.begin(), used.end(), 2) - used.begin());
        QTest::mouseClick(&selector0, Qt::LeftButton, Qt::NoModifier, selector0.ShapeRect(at2).center());
        QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
        ASSERT_TRUE(menu->rzbitbtnExit->isEnabled());
        menu->Progress->setFocus();
        QTest::keyClick(menu->Progress, Qt::Key_Right);
    }
    static QString closeQuestion(const char* section)
    {
        TStringTable texts;
        texts.LoadStrings(BinFolder, LanguageName, QLatin1String(section));
        return texts.GetString(1);
    }
    // Questions get `answer`; every text is recorded.
    void answerQuestions(int answer)
    {
        SetMessageDialogHandler([this, answer](const TMessageRequest& request) {
            Messages << request.Text;
            MessageCaptions << request.Caption;
            return request.Buttons == mbOKCancel ? answer : int(mrOk);
        });
    }
    // The first row of `index` in column x of an 8-bit picture.
    static int firstRow(const QImage& image, int x, int index)
    {
        int y = 0;
        while (y < image.height() && image.pixelIndex(x, y) != index)
            ++y;
        return y;
    }
    static std::vector<int> pool(const TComboMenu& menu)
    {
        std::vector<int> codes;
        for (int i = 0; i < menu.Selector->GetCount(); ++i)
            codes.push_back(menu.Selector->GetCode(i));
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    // A combo file of width x height at dpi: index 5 on its first row, 6
    // below.
    QString comboFile(const QString& name, QSize stored, uint16_t dpi)
    {
        QImage region(stored, QImage::Format_Indexed8);
        region.fill(6);
        std::memset(region.scanLine(0), 5, size_t(stored.width()));
        TPalette palette;
        for (int i = 0; i < 256; ++i)
            palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), 40);
        TComboSheet sheet;
        EXPECT_TRUE(sheet.Init({ 5, 6 }, palette));
        CanvasSizeInfo size;
        size.DPI = dpi;
        SetCanvasSize(size, pkCustom, stored.width(), stored.height());
        QImage preview(80, 100, QImage::Format_RGB888);
        preview.fill(Qt::white);
        EXPECT_EQ(SaveComboFile(dir.filePath(name), size, 0, palette, region, sheet, preview), 0u);
        return name;
    }
    QTemporaryDir dir;
};

TEST_F(ComboEndToEndTest, SlotsStepFixShiftHueSaveReadAndWriteBack)
{
    strokes(9, 3);
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> pixels = imagePixels(design);
    const std::array<uint32_t, 256> original = colours(*MainImageForm->Palette);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    menu->ScreenSize = [] { return QSize(640, 512); };
    QTest::mouseClick(menu->rzbitbtnOld, Qt::LeftButton);
    ASSERT_NE(menu->ComboForm, nullptr);
    TComboForms& form = *menu->ComboForm;
    EXPECT_EQ(menu->height(), 175);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Views[1]->geometry(), QRect(250, 1, 243, 184)) << "the layout at half the reference screen";
    const TComboSheet& sheet = form.Sheet;
    const int n = sheet.UsedCount();
    ASSERT_GE(n, 3);
    const int at9 = int(std::find(sheet.Used.begin(), sheet.Used.end(), 9) - sheet.Used.begin());
    ASSERT_LT(at9, n);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(MainImageForm->Palette->GetColorRef(TComboSheet::ReservedEntry(n, k, at9)), original[9])
            << "slot " << k << "'s colour 9 mirrored in the reserved block";

    // Pool: two palette colours, a reserved entry refused, and colour 9
    // marked on slot 0's selector (which takes it into the pool).
    pickColour(20);
    pickColour(21);
    Messages.clear();
    pickColour(TComboSheet::ReservedBase(n));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].endsWith(QStringLiteral(" %1.").arg(250 - 4 * n))) << Messages[0].toStdString();
    EXPECT_EQ(menu->Selector->GetCount(), 2);
    TComboSelector& selector0 = *form.SlotSelectors[0];
    QTest::mouseClick(&selector0, Qt::LeftButton, Qt::NoModifier, selector0.ShapeRect(at9).center());
    EXPECT_EQ(menu->Selector->GetCount(), 3);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(sheet.Marks[size_t(k)][size_t(at9)]) << "marked in slot " << k;
    QTest::mouseClick(&selector0, Qt::LeftButton, Qt::NoModifier, selector0.ShapeRect(35).center());
    EXPECT_EQ(menu->Selector->GetCount(), 3) << "a shape past the used colours does nothing";

    QTest::mouseClick(form.FixButtons[1], Qt::LeftButton);
    EXPECT_EQ(form.FixButtons[1]->text(), QStringLiteral("FIX"));
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->rzbitbtnExit->isEnabled());
    EXPECT_EQ(sheet.ComboCount, 3);
    EXPECT_FALSE(menu->sbHue->isEnabled()) << "no hue shift during a run";
    menu->Progress->setFocus();
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    EXPECT_EQ(menu->lPageTotal->text(), QStringLiteral("3/3"));
    // Pool order 20, 21, 9: the free slots 0, 2, 3 show combinations 0, 1, 2.
    EXPECT_EQ(sheet.Slots[0].GetColorRef(9), original[20]);
    EXPECT_EQ(sheet.Slots[1].GetColorRef(9), original[9]) << "the fixed slot keeps its colours";
    EXPECT_EQ(sheet.Slots[2].GetColorRef(9), original[21]);
    EXPECT_EQ(sheet.Slots[3].GetColorRef(9), original[9]);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(TComboSheet::ReservedEntry(n, 2, at9)), original[21]);
    EXPECT_EQ(form.SlotImages[0].pixel(100, 10), rgbOf(original[20])) << "the slot shows the step's colour";
    EXPECT_EQ(form.SlotImages[0].pixelIndex(100, 10), 9) << "no pixel changes";
    EXPECT_EQ(imagePixels(design), pixels);

    // The hue panel on slot 2, dragged on the disc.
    QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
    QTest::mouseClick(form.Views[2], Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(sheet.CurrentSlot, 2);
    QTest::mouseClick(menu->sbHue, Qt::LeftButton);
    EXPECT_EQ(menu->Selector->GetCount(), n) << "the hue pool is the slot's used colours";
    EXPECT_EQ(form.FixButtons[1]->text(), QStringLiteral("2")) << "the hue sub-mode releases the slots";
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->HuePanel->isVisible());
    THuePicture* disc = menu->HuePanel->ComboImageHS;
    QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, QPoint(32, 2));
    QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, QPoint(32, 2));
    EXPECT_EQ(menu->HuePanel->comboseHue->value(), 90);
    EXPECT_TRUE(menu->ComboChanged);
    EXPECT_NE(sheet.Slots[2].GetColorRef(9), original[21]) << "the slot's colours moved";
    EXPECT_EQ(sheet.Slots[0].GetColorRef(9), original[20]) << "other slots stay";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(TComboSheet::ReservedEntry(n, 2, at9)), sheet.Slots[2].GetColorRef(9));
    const std::array<uint32_t, 256> shifted = colours(sheet.Slots[2]);

    saveThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("spring"));
    const QString saved = dir.filePath(QStringLiteral("spring.cmb"));
    ASSERT_TRUE(QFileInfo::exists(saved)) << "the name check added the extension";

    // Another drag, then the file read back brings the saved slot back.
    QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, QPoint(2, 32));
    QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, QPoint(2, 32));
    ASSERT_NE(colours(sheet.Slots[2]), shifted);
    readThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("spring.cmb"));
    ASSERT_EQ(menu->ComboForm, &form);
    EXPECT_EQ(colours(sheet.Slots[2]), shifted);
    EXPECT_EQ(sheet.CurrentSlot, 2);
    EXPECT_TRUE(menu->sbChange->isChecked()) << "a read returns to the change sub-mode";
    EXPECT_EQ(imagePixels(design), pixels) << "the stored image is the design's";

    // A damaged copy is refused with its code and changes nothing.
    QFile whole(saved);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile bad(dir.filePath(QStringLiteral("bad.cmb")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(whole.readAll().chopped(40));
    bad.close();
    const std::array<uint32_t, 256> designBefore = colours(*MainImageForm->Palette);
    Messages.clear();
    readThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("bad.cmb"));
    EXPECT_TRUE(Messages.join('\n').contains(GetMessageText(0x40000104u))) << Messages.join('\n').toStdString();
    EXPECT_EQ(colours(sheet.Slots[2]), shifted);
    EXPECT_EQ(colours(*MainImageForm->Palette), designBefore);
    EXPECT_EQ(imagePixels(design), pixels);

    // Closing the tool writes slot 2 above the highest index m.
    const int m = *std::max_element(pixels.begin(), pixels.end());
    ASSERT_TRUE(closeTool());
    for (int k = 1; k <= m; ++k)
        ASSERT_EQ(MainImageForm->Palette->GetColorRef(m + k), shifted[size_t(k)]) << "entry " << m + k;
    const std::vector<uint8_t> after = imagePixels(design);
    ASSERT_EQ(after.size(), pixels.size());
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], pixels[i] + m) << "pixel " << i;
}

// A combo started over a work area records its step over the whole area:
// a step of the run and the close write the slot into it, and Undo gives
// every pixel back, the area's last column included.
TEST_F(ComboEndToEndTest, UndoAfterAComboOverAWorkAreaGivesBackEveryPixel)
{
    strokes(2, 3);
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(design);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    // The area's last column is the first of a tile of the design.
    stroke({ 10, 5 }, { 128, 40 });
    ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    const QRect area = MainImageForm->WorkArea->Bounds;
    ASSERT_EQ(area.right(), 128);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    answerQuestions(mrOk);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    // Two pool colours and the strokes' first colour: a run steps slot 0.
    ASSERT_NO_FATAL_FAILURE(runOneStepOnSlotZero(menu));
    ASSERT_TRUE(closeTool());
    const std::vector<uint8_t> written = imagePixels(design);
    int lastColumn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const size_t at = size_t(y) * size_t(design.Width) + size_t(area.right());
        lastColumn += written[at] != before[at];
    }
    ASSERT_GT(lastColumn, 0) << "the close wrote the area's last column";
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(imagePixels(design), before);
}

TEST_F(ComboEndToEndTest, SlotPicksBandsAndPageEdits)
{
    strokes(9, 3);
    const std::array<uint32_t, 256> original = colours(*MainImageForm->Palette);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    TComboForms& form = *menu->ComboForm;
    TComboSlotView& view = *form.Views[3];
    const QRect shown = view.ImageRect();
    auto viewPoint = [&](int x, int y) {
        return QPoint(x * shown.width() / form.SlotImages[3].width() + 1, y * shown.height() / form.SlotImages[3].height() + 1);
    };
    const int n = form.Sheet.UsedCount();

    // With "Block Colors" up a first click only starts a band and takes
    // nothing; down, a middle click ends that band and takes the one colour
    // under the mouse and marks it.
    QTest::mouseClick(&view, Qt::MiddleButton, Qt::NoModifier, viewPoint(100, 22));
    EXPECT_EQ(menu->Selector->GetCount(), 0);
    EXPECT_EQ(form.BandSlot, 3);
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    QTest::mouseClick(&view, Qt::MiddleButton, Qt::NoModifier, viewPoint(100, 22));
    ASSERT_EQ(menu->Selector->GetCount(), 1);
    EXPECT_EQ(menu->Selector->GetCode(0), 10);
    EXPECT_EQ(form.BandSlot, -1);
    const int at10 = int(std::find(form.Sheet.Used.begin(), form.Sheet.Used.end(), 10) - form.Sheet.Used.begin());
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(form.Sheet.Marks[size_t(k)][size_t(at10)]) << "slot " << k;
    EXPECT_EQ(form.Sheet.CurrentSlot, 0) << "a pick does not change the slot";

    // With "Block Colors" up again, two Shift + left clicks band the rows of
    // colours 9 and 10 and the background between them; its bottom edge, the
    // first row of colour 11, stays out.
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    int top11 = 0;
    while (top11 < form.SlotImages[3].height() && form.SlotImages[3].pixelIndex(65, top11) != 11)
        ++top11;
    ASSERT_LT(top11, form.SlotImages[3].height());
    const QPoint from = viewPoint(60, 2), to = viewPoint(70, top11);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(&view, to);
    EXPECT_EQ(form.BandSlot, 3) << "the band is shown between the clicks";
    EXPECT_EQ(menu->Selector->GetCount(), 1) << "nothing is taken before the second click";
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, to);
    EXPECT_EQ(form.BandSlot, -1);
    EXPECT_EQ(menu->Selector->GetCount(), 3);
    EXPECT_EQ(menu->Selector->GetNumber(11), 255) << "colour 11 lies below the band";
    EXPECT_NE(menu->Selector->GetNumber(9), 255);

    // A left click on a slot makes it current; a page edit shows its
    // combination, a value out of range shows the first.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, viewPoint(5, 5));
    EXPECT_EQ(form.Sheet.CurrentSlot, 3);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->rzbitbtnExit->isEnabled());
    const int targets = form.Sheet.RunTargets;
    ASSERT_EQ(targets, 3) << "three marks, three pool colours";
    EXPECT_EQ(form.Sheet.ComboCount, 6);
    QLineEdit* edit = form.PageEdits[3];
    ASSERT_TRUE(edit->isVisible());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Combination 1 of 3 pool colours over 3 targets is (0, 2, 1).
    std::vector<uint32_t> pool;
    for (int i = 0; i < 3; ++i)
        pool.push_back(menu->Selector->GetColorMap(i)->GetColorRef());
    std::vector<int> marked;
    for (int i = 0; i < n; ++i)
        if (form.Sheet.Marks[3][size_t(i)])
            marked.push_back(form.Sheet.Used[size_t(i)]);
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(form.Sheet.Slots[3].GetColorRef(marked[0]), pool[0]);
    EXPECT_EQ(form.Sheet.Slots[3].GetColorRef(marked[1]), pool[2]);
    EXPECT_EQ(form.Sheet.Slots[3].GetColorRef(marked[2]), pool[1]);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    EXPECT_EQ(form.Sheet.Slots[3].GetColorRef(marked[1]), pool[1]);
    EXPECT_EQ(form.Sheet.Slots[0].GetColorRef(marked[1]), original[marked[1]]) << "other slots stay";

    // Closing without a step keeps the design's colours below the block.
    ASSERT_TRUE(closeTool());
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(12), original[12]);
}

TEST_F(ComboEndToEndTest, HueShiftAndHueAutoOnColourWays)
{
    strokes(9, 3);
    const std::array<uint32_t, 256> original = colours(*MainImageForm->Palette);
    TComboMenu* menu = openMode(true);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ColorWay, nullptr);
    TNewColorWayForm& editor = *menu->ColorWay;
    QTest::mouseClick(menu->sbHue, Qt::LeftButton);
    Messages.clear();
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    EXPECT_EQ(Messages.size(), 1) << "no pool to shift";
    EXPECT_FALSE(menu->HuePanel->isVisible());

    // A middle click on the view with "Block Colors" down takes colour 9
    // into the pool; "Auto" with
    // style number 4 keeps the current colouring and three ways turned 90,
    // 120 and 180 degrees from the starting hue.
    const QRect shown = editor.View->ImageRect();
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    QTest::mouseClick(editor.View, Qt::MiddleButton, Qt::NoModifier,
        QPoint(100 * shown.width() / editor.WorkImage.width() + 1, 10 * shown.height() / editor.WorkImage.height() + 1));
    ASSERT_EQ(menu->Selector->GetCount(), 1);
    ASSERT_EQ(menu->Selector->GetCode(0), 9);
    double h9, l9, s9;
    editor.Book.WorkPalette.GetHLS(9, h9, l9, s9);
    ASSERT_GT(s9, 0.3) << "a colour whose hue shows";
    QTest::mouseClick(menu->rzbitbtnAuto, Qt::LeftButton);
    ASSERT_EQ(editor.Book.Ways.size(), 4u);
    EXPECT_EQ(editor.Book.Ways[0]->palette.GetColorRef(9), original[9]);
    for (auto [way, offset] : { std::pair { 1, 90 }, std::pair { 2, 120 }, std::pair { 3, 180 } }) {
        double h, l, sat;
        editor.Book.Ways[size_t(way)]->palette.GetHLS(9, h, l, sat);
        EXPECT_NEAR(std::remainder(h - (int(h9) + offset), 360.0), 0, 2) << "way " << way;
        EXPECT_EQ(editor.Book.Ways[size_t(way)]->palette.GetColorRef(10), original[10]) << "colour 10 is no pool colour";
    }

    // The triangle dragged to its top: the pool colour turns white.
    ASSERT_TRUE(menu->HuePanel->isVisible());
    THuePicture* triangle = menu->HuePanel->ComboImageL;
    QTest::mousePress(triangle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 0));
    QTest::mouseRelease(triangle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 0));
    EXPECT_EQ(menu->HuePanel->comboseLig->value(), 100);
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(9), 0xFFFFFFu);
    EXPECT_EQ(editor.WorkImage.pixel(100, 10), qRgb(255, 255, 255)) << "the view shows it";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(9), original[9]) << "the design's palette stays";
    QTest::mouseClick(menu->HuePanel->rzbitBefore, Qt::LeftButton);
    EXPECT_TRUE(menu->ChangePanel->isVisible());
    EXPECT_FALSE(menu->HuePanel->isVisible());
}

TEST_F(ComboEndToEndTest, ThirteenColoursAreRefusedAndTheToolCloses)
{
    strokes(9, 13);
    TChoiceColor used;
    ASSERT_TRUE(MainImageForm->CollectUsedColors(used));
    ASSERT_GT(used.Count, 12);
    const std::vector<uint8_t> pixels = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    Messages.clear();
    QTest::mouseClick(menu->rzbitbtnOld, Qt::LeftButton);
    EXPECT_EQ(menu->ComboForm, nullptr);
    ASSERT_EQ(Messages.size(), 1);
    // It tells what is refused, not that the pool of chosen colours is full.
    EXPECT_NE(Messages[0], GetMessageText(0xC0000003u));
    EXPECT_EQ(Messages[0], GetMessageText(0xC0000018u));
    EXPECT_TRUE(Messages[0].contains(QLatin1String("more than 12 colors"))) << Messages[0].toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000)) << "the close is queued";
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), pixels);
}

// The slots' colours take the n x 4 entries below 252. A design whose pixels
// use one of them, inside the shown region or outside it, is refused before
// anything changes; one whose colours stay below the block opens and keeps
// its palette outside it.
TEST_F(ComboEndToEndTest, ADesignUsingTheSlotEntriesIsRefusedBeforeAnythingChanges)
{
    struct Case {
        const char* name;
        bool workArea;
        int highEntry; // below 0: the entry just below the block
        bool refused;
    };
    const Case cases[] = {
        { "whole design, entry 245 in the block", false, 245, true },
        { "work area of two strokes, entry 250 outside it", true, 250, true },
        { "whole design, entry just below the block", false, -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        strokes(9, 2);
        TChoiceColor used;
        ASSERT_TRUE(MainImageForm->CollectUsedColors(used));
        // The third colour makes the whole design's count one more.
        const int high = c.highEntry >= 0 ? c.highEntry : TComboSheet::ReservedBase(used.Count + 1) - 1;
        pickColour(high);
        stroke({ 20, 150 }, { 220, 150 });
        if (c.workArea) {
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
            stroke({ 10, 5 }, { 230, 30 });
            ASSERT_TRUE(MainImageForm->WorkArea->Mask);
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        }
        const std::array<uint32_t, 256> palette = colours(*MainImageForm->Palette);
        const std::vector<uint8_t> pixels = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
        const int steps = MainImageForm->Undo->Count();
        answerQuestions(mrOk);
        Messages.clear();
        TComboMenu* menu = openMode(false);
        ASSERT_NE(menu, nullptr);
        if (c.refused) {
            EXPECT_EQ(menu->ComboForm, nullptr);
            EXPECT_EQ(Messages, QStringList { GetMessageText(0xC0000001u) });
            EXPECT_EQ(colours(*MainImageForm->Palette), palette);
            EXPECT_EQ(MainImageForm->Undo->Count(), steps) << "a refused combo records no step";
            ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000));
        } else {
            ASSERT_NE(menu->ComboForm, nullptr);
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
            const int base = TComboSheet::ReservedBase(menu->ComboForm->Sheet.UsedCount());
            EXPECT_EQ(base, high + 1);
            const std::array<uint32_t, 256> open = colours(*MainImageForm->Palette);
            EXPECT_TRUE(std::equal(open.begin(), open.begin() + base, palette.begin()));
            ASSERT_TRUE(closeTool());
        }
        EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), pixels);
    }
}

TEST_F(ComboEndToEndTest, PickingButtonsSetHowViewPicksChangeThePool)
{
    strokes(9, 3);
    TComboMenu* menu = openMode(true);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ColorWay, nullptr);
    TNewColorWayForm& editor = *menu->ColorWay;

    // The two toggles tell their state in their hints.
    struct HintCase {
        QToolButton* button;
        int up, down;
    };
    for (const HintCase& c : { HintCase { menu->sbComboBlock, 14, 13 }, HintCase { menu->sbComboDelete, 16, 15 } }) {
        ASSERT_TRUE(c.button->isVisible()) << c.button->objectName().toStdString();
        EXPECT_EQ(c.button->toolTip(), CommonStrings.GetString(c.up));
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(c.button->toolTip(), CommonStrings.GetString(c.down));
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(c.button->toolTip(), CommonStrings.GetString(c.up));
    }
    EXPECT_EQ(menu->sbBefore->toolTip(), QStringLiteral("Before Color"));

    const QImage& image = editor.WorkImage;
    // A view point inside pixel x, y at the view's zoom.
    const QRect shown = editor.View->ImageRect();
    auto viewPoint = [&](int x, int y) {
        return shown.topLeft()
            + QPoint((2 * x + 1) * shown.width() / (2 * image.width()), (2 * y + 1) * shown.height() / (2 * image.height()));
    };
    const int top10 = firstRow(image, 65, 10), top11 = firstRow(image, 65, 11);
    ASSERT_LT(top11, image.height());
    const int background = image.pixelIndex(65, 2);
    auto marked = [&](int index) { return bool(editor.TargetMarks[size_t(editor.Book.WorkColors.Numbers[size_t(index)])]); };
    // Two middle clicks span a band; the mouse carries its second corner
    // between them.
    auto band = [&](QPoint from, QPoint to) {
        QTest::mouseClick(editor.View, Qt::MiddleButton, Qt::NoModifier, from);
        QTest::mouseMove(editor.View, (from + to) / 2);
        QTest::mouseMove(editor.View, to);
        QTest::mouseClick(editor.View, Qt::MiddleButton, Qt::NoModifier, to);
    };

    // Up, up: a middle drag is only the band's first click; the second
    // takes every colour above the band's bottom edge and marks exactly
    // their chips.
    QTest::mousePress(editor.View, Qt::MiddleButton, Qt::NoModifier, viewPoint(60, 2));
    QTest::mouseMove(editor.View, viewPoint(70, top11));
    QTest::mouseRelease(editor.View, Qt::MiddleButton, Qt::NoModifier, viewPoint(70, top11));
    EXPECT_EQ(menu->Selector->GetCount(), 0) << "the band is still open";
    QTest::mouseClick(editor.View, Qt::MiddleButton, Qt::NoModifier, viewPoint(70, top11));
    EXPECT_EQ(pool(*menu), (std::vector<int> { background, 9, 10 }));
    EXPECT_EQ(editor.TargetCount, 3);
    EXPECT_TRUE(marked(9) && marked(10));
    EXPECT_FALSE(marked(11)) << "the bottom edge stays out";
    band(viewPoint(60, top11 + 1), viewPoint(60, top11 + 1));
    EXPECT_EQ(menu->Selector->GetCount(), 3) << "a band of no width takes nothing";

    // "Insert Color" and "Block Colors" down: a click takes its one colour out.
    QTest::mouseClick(menu->sbComboDelete, Qt::LeftButton);
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    QTest::mouseClick(editor.View, Qt::MiddleButton, Qt::NoModifier, viewPoint(100, 10));
    EXPECT_EQ(pool(*menu), (std::vector<int> { background, 10 }));
    EXPECT_FALSE(marked(9));
    EXPECT_EQ(editor.TargetCount, 2);

    // "Insert Color" down, "Block Colors" up: a band takes its colours out.
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    band(viewPoint(60, 2), viewPoint(70, top10 + 1));
    EXPECT_TRUE(pool(*menu).empty());
    EXPECT_EQ(editor.TargetCount, 0);

    // "Block Colors" down, "Insert Color" up: the clicked colour joins.
    QTest::mouseClick(menu->sbComboDelete, Qt::LeftButton);
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    QTest::mouseClick(editor.View, Qt::MiddleButton, Qt::NoModifier, viewPoint(100, top11 + 1));
    EXPECT_EQ(pool(*menu), (std::vector<int> { 11 }));
    EXPECT_TRUE(marked(11));
}

TEST_F(ComboEndToEndTest, InsertColorTakesSlotPicksOutOfThePool)
{
    strokes(9, 3);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    TComboForms& form = *menu->ComboForm;
    TComboSlotView& view = *form.Views[1];
    const QImage& image = form.SlotImages[1];
    const QRect shown = view.ImageRect();
    auto viewPoint = [&](int x, int y) {
        return QPoint(x * shown.width() / image.width() + 1, y * shown.height() / image.height() + 1);
    };
    auto markedEverywhere = [&](int index) {
        const int at = int(std::find(form.Sheet.Used.begin(), form.Sheet.Used.end(), index) - form.Sheet.Used.begin());
        int count = 0;
        for (const std::vector<bool>& marks : form.Sheet.Marks)
            count += marks[size_t(at)] ? 1 : 0;
        return count;
    };
    QTest::mouseClick(menu->sbComboAll, Qt::LeftButton);
    const int n = form.Sheet.UsedCount();
    ASSERT_EQ(menu->Selector->GetCount(), n);

    QTest::mouseClick(menu->sbComboDelete, Qt::LeftButton);
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    QTest::mouseClick(&view, Qt::MiddleButton, Qt::NoModifier, viewPoint(100, 22));
    EXPECT_EQ(menu->Selector->GetCount(), n - 1);
    EXPECT_EQ(menu->Selector->GetNumber(10), 255);
    EXPECT_EQ(markedEverywhere(10), 0) << "its shape is unmarked in every slot";
    EXPECT_EQ(markedEverywhere(9), 4);

    // A band over the background and colour 9 takes both out.
    QTest::mouseClick(menu->sbComboBlock, Qt::LeftButton);
    const QPoint from = viewPoint(60, 2), to = viewPoint(70, firstRow(image, 65, 10));
    QTest::mouseClick(&view, Qt::MiddleButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, to);
    QTest::mouseClick(&view, Qt::MiddleButton, Qt::NoModifier, to);
    EXPECT_EQ(pool(*menu), (std::vector<int> { 11 }));
    EXPECT_EQ(markedEverywhere(9), 0);
    EXPECT_EQ(markedEverywhere(11), 4);
    EXPECT_EQ(form.Sheet.CurrentSlot, 0) << "picks leave the current slot";
}

TEST_F(ComboEndToEndTest, BeforeColorBringsBackThePoolTheLastCloseKept)
{
    strokes(9, 3);
    TComboMenu* menu = openMode(true);
    ASSERT_NE(menu, nullptr);
    pickColour(20);
    pickColour(9);
    ASSERT_EQ(menu->Selector->GetCount(), 2);
    const uint32_t colour20 = MainImageForm->Palette->GetColorRef(20);
    ASSERT_TRUE(closeTool());

    menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    EXPECT_EQ(menu->Selector->GetCount(), 0);
    QTest::mouseClick(menu->sbBefore, Qt::LeftButton);
    ASSERT_EQ(menu->Selector->GetCount(), 2);
    EXPECT_EQ(menu->Selector->GetCode(0), 20) << "in the order they were chosen";
    EXPECT_EQ(menu->Selector->GetCode(1), 9);
    EXPECT_EQ(menu->Selector->GetColorMap(0)->GetColorRef(), colour20);

    // A damaged list (a code missing) gives an empty pool, not a made-up one.
    const QString ini = UserDezudezFile(QStringLiteral("Combo.ini"));
    QFile damaged(ini);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("[Color]\nCount=2\nCode0=9\nRGB0=255\n");
    damaged.close();
    QTest::mouseClick(menu->sbBefore, Qt::LeftButton);
    EXPECT_EQ(menu->Selector->GetCount(), 0);
    ASSERT_TRUE(QFile::remove(ini));
    pickColour(10);
    QTest::mouseClick(menu->sbBefore, Qt::LeftButton);
    EXPECT_EQ(menu->Selector->GetCount(), 0) << "no file: an empty pool";
}

TEST_F(ComboEndToEndTest, EnterOnTheCanvasRuns)
{
    strokes(9, 3);
    auto enter = [] {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Return);
    };
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    Messages.clear();
    enter();
    EXPECT_TRUE(Messages.isEmpty()) << "no mode chosen: Enter does nothing";
    EXPECT_FALSE(menu->rzbitbtnExit->isEnabled());

    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    pickColour(9);
    pickColour(20);
    enter();
    EXPECT_TRUE(menu->rzbitbtnExit->isEnabled()) << "the change run started";
    EXPECT_EQ(menu->ColorWay->Run.StepCount, 2);
    EXPECT_TRUE(menu->PlayPanel->isVisible());

    QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
    QTest::mouseClick(menu->sbHue, Qt::LeftButton);
    enter();
    EXPECT_EQ(Messages.size(), 1) << "the hue shift has no pool yet";
    pickColour(9);
    QTest::mouseClick(menu->sbComboAll, Qt::LeftButton);
    enter();
    EXPECT_TRUE(menu->HuePanel->isVisible()) << "the hue panel opened";
}

// A colour-way run of five design colours over a pool of twelve counts
// 95040 steps:
// the counter beside the slider shows its whole text, in the bar's width.
TEST_F(ComboEndToEndTest, TheStepCounterShowsWholeForAFiveDigitCount)
{
    strokes(9, 5);
    TComboMenu* menu = openMode(true);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ColorWay, nullptr);
    // The design's five colours the targets, seven more in the pool.
    for (int index : { 9, 10, 11, 12, 13, 20, 21, 22, 23, 24, 25, 26 })
        pickColour(index);
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Return);
    ASSERT_TRUE(menu->PlayPanel->isVisible()) << Messages.join('\n').toStdString();
    const int32_t steps = menu->ColorWay->Run.StepCount;
    ASSERT_EQ(steps, 95040);
    menu->Progress->setFocus();
    QTest::keyClick(menu->Progress, Qt::Key_End);
    QTest::keyClick(menu->Progress, Qt::Key_Left);  // the last step
    QLabel* counter = menu->lPageTotal;
    ASSERT_TRUE(counter->text().endsWith(QStringLiteral("/%1").arg(steps))) << counter->text().toStdString();
    EXPECT_LE(counter->fontMetrics().horizontalAdvance(counter->text()), counter->contentsRect().width())
        << counter->text().toStdString() << " in " << counter->width() << " px";
    EXPECT_LE(counter->geometry().right(), menu->PlayPanel->width() - 1);
    EXPECT_LT(menu->Progress->geometry().right(), counter->x()) << "the slider stays beside the counter";
    EXPECT_EQ(menu->width(), 204);
}

TEST_F(ComboEndToEndTest, ClosingAFormAsksFirst)
{
    strokes(9, 3);
    answerQuestions(mrCancel);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    const QString comboQuestion = closeQuestion("ComboForm");
    const QString wayQuestion = closeQuestion("NewColorWay");
    ASSERT_FALSE(comboQuestion.isEmpty());
    ASSERT_FALSE(wayQuestion.isEmpty());

    // Cancelled: the combo form's close box, the tool's button and the
    // switch of mode leave everything open.
    Messages.clear();
    menu->ComboForm->close();
    QCoreApplication::processEvents();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages, (QStringList { comboQuestion, comboQuestion, comboQuestion }));
    EXPECT_EQ(MessageCaptions.last(), QStringLiteral("Information"));
    ASSERT_EQ(comboMenu(), menu);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiCombo);
    ASSERT_NE(menu->ComboForm, nullptr);
    EXPECT_TRUE(menu->ComboModeOn);
    EXPECT_TRUE(menu->rzbitbtnOld->isChecked());
    EXPECT_FALSE(menu->rzbitbtnNew->isChecked());
    EXPECT_EQ(menu->ColorWay, nullptr);

    // OK: the switch closes the combo form and opens the editor, whose close
    // box, cancelled while it holds an unsaved way, keeps it, and answered OK
    // ends the mode.
    answerQuestions(mrOk);
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    EXPECT_EQ(menu->ComboForm, nullptr);
    ASSERT_NE(menu->ColorWay, nullptr);
    QTest::mouseDClick(menu->ColorWay->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(menu->ColorWay->Book.Ways.size(), 1u);
    answerQuestions(mrCancel);
    Messages.clear();
    menu->ColorWay->close();
    QCoreApplication::processEvents();
    QTest::mouseClick(menu->rzbitbtnOld, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages, (QStringList { wayQuestion, wayQuestion }));
    ASSERT_NE(menu->ColorWay, nullptr);
    EXPECT_TRUE(menu->rzbitbtnNew->isChecked());
    EXPECT_EQ(menu->ComboForm, nullptr);
    EXPECT_EQ(PaletteForm->DIB256Palette->GetPalette(), &menu->ColorWay->Book.WorkPalette);

    // While colour ways print, the close box refuses without asking.
    answerQuestions(mrOk);
    Messages.clear();
    menu->Printing = true;
    menu->ColorWay->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty());
    ASSERT_NE(menu->ColorWay, nullptr);
    menu->Printing = false;
    menu->ColorWay->close();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->ColorWay == nullptr; }, 2000));
    EXPECT_FALSE(menu->ColorWayModeOn);
    EXPECT_FALSE(menu->rzbitbtnNew->isChecked());
    EXPECT_EQ(menu->height(), 34) << "the tool bar collapses";
    EXPECT_EQ(PaletteForm->DIB256Palette->GetPalette(), MainImageForm->Palette.get()) << "the palette window shows the design again";
    Messages.clear();
    ASSERT_TRUE(closeTool());
    EXPECT_TRUE(Messages.isEmpty()) << "no form open: no question";
}

// The close questions of the Color Way form and the Multi Color Way editor
// come in the program's own message box with the information picture the
// other tools' close questions show.
TEST_F(ComboEndToEndTest, TheCloseQuestionsShowTheInformationPicture)
{
    strokes(9, 3);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    struct Shown {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool picture = false;
    };
    std::vector<Shown> shown;
    // Each box is read and cancelled as it comes up.
    const auto cancelShownBox = [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        shown.push_back({ box->windowTitle(), box->icon(), !box->iconPixmap().isNull() });
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        return true;
    };
    const TMessageDialogHandler recording = SetMessageDialogHandler({});
    const auto closeCancelled = [&](QWidget& window) {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (cancelShownBox())
                watch.stop();
        });
        watch.start(20);
        window.close();
        QCoreApplication::processEvents();
    };
    closeCancelled(*menu->ComboForm);
    ASSERT_NE(menu->ComboForm, nullptr);
    SetMessageDialogHandler(recording);
    answerQuestions(mrOk);
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    QTest::mouseDClick(menu->ColorWay->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(menu->ColorWay->Book.Ways.size(), 1u) << "an unsaved way: the editor asks";
    SetMessageDialogHandler({});
    closeCancelled(*menu->ColorWay);
    SetMessageDialogHandler(recording);
    ASSERT_NE(menu->ColorWay, nullptr);

    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& box : shown) {
        EXPECT_EQ(box.title, QStringLiteral("Information"));
        EXPECT_EQ(box.icon, QMessageBox::Information) << box.icon;
        EXPECT_TRUE(box.picture);
    }
    answerQuestions(mrOk);
    ASSERT_TRUE(closeTool());
}

TEST_F(ComboEndToEndTest, RunWithNothingToPermuteStaysQuietAndTheCloseBoxKeepsThePool)
{
    strokes(9, 3);
    answerQuestions(mrOk);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    pickColour(20);
    pickColour(21);
    Messages.clear();
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    EXPECT_FALSE(menu->rzbitbtnExit->isEnabled()) << "no target marked: no run";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const QString ini = UserDezudezFile(QStringLiteral("Combo.ini"));
    QFile::remove(ini);
    menu->ComboForm->close();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->ComboForm == nullptr; }, 2000));
    EXPECT_EQ(menu->height(), 34);
    QTest::mouseClick(menu->rzbitbtnOld, Qt::LeftButton);
    ASSERT_NE(menu->ComboForm, nullptr);
    EXPECT_EQ(menu->Selector->GetCount(), 0);
    QTest::mouseClick(menu->sbBefore, Qt::LeftButton);
    EXPECT_EQ(pool(*menu), (std::vector<int> { 20, 21 })) << "the close box kept the pool as closing the tool does";
    ASSERT_TRUE(closeTool());
}

TEST_F(ComboEndToEndTest, AComboReadTakesTheStoredSizeOrIsRefused)
{
    answerQuestions(mrOk);
    const uint16_t dpi = MainImageForm->CanvasSize.DPI;
    const uint16_t otherDpi = uint16_t(dpi == 300 ? 150 : 300);
    struct Case {
        const char* name;
        QSize design, stored;
        uint16_t fileDpi;
        QPoint gridExtent;  // none when null
        bool taken;
    };
    // The first design cannot grow to the larger of both sizes (too many
    // dots) but takes the file's size; 3D grids keep the last from shrinking.
    for (const Case& c : { Case { "narrow file on a wide design", { 50000, 10 }, { 10, 50000 }, dpi, {}, true },
             Case { "another resolution, smaller", { 300, 200 }, { 100, 80 }, otherDpi, {}, true },
             Case { "3D grids past the file's size", { 300, 200 }, { 100, 80 }, otherDpi, { 150, 120 }, false } }) {
        SCOPED_TRACE(c.name);
        newDesignOfSize(8, c.design.width(), c.design.height());
        TMainImageForm* window = MainImageForm;
        ASSERT_EQ(window->iMainImage->CurrentBitmap->Width, c.design.width());
        if (!c.gridExtent.isNull()) {
            auto* data = new TData3D;
            data->GridCount = 1;
            data->Grids[0].Points = { TCoordi { 1, c.gridExtent.x(), c.gridExtent.y() } };
            window->Data3D = data;
        }
        const std::vector<uint8_t> before = imagePixels(*window->iMainImage->CurrentBitmap);
        TComboMenu* menu = openMode(false);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->ComboForm, nullptr);
        Messages.clear();
        const int steps = window->Undo->Count();
        readThroughFileManager(menu->sbFile, dir.path(), comboFile(QStringLiteral("stored.cmb"), c.stored, c.fileDpi));
        EXPECT_EQ(window->Undo->Count(), steps + (c.taken ? 1 : 0)) << "a read, resized or not, is one step";

        TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
        const std::vector<uint8_t> after = imagePixels(image);
        if (c.taken) {
            EXPECT_EQ(QSize(image.Width, image.Height), c.stored);
            EXPECT_EQ(window->CanvasSize.DPI, c.fileDpi);
            ASSERT_EQ(after.size(), size_t(c.stored.width()) * size_t(c.stored.height()));
            EXPECT_EQ(after.front(), 5);
            EXPECT_EQ(after[size_t(c.stored.width()) - 1], 5);
            EXPECT_EQ(after[size_t(c.stored.width())], 6);
            EXPECT_EQ(after.back(), 6);
        } else {
            EXPECT_TRUE(Messages.join('\n').contains(GetMessageText(ComboSizeRefused))) << Messages.join('\n').toStdString();
            EXPECT_EQ(QSize(image.Width, image.Height), c.design);
            EXPECT_EQ(window->CanvasSize.DPI, dpi);
            EXPECT_EQ(QSize(window->CanvasSize.Width, window->CanvasSize.Height), c.design);
            EXPECT_EQ(after, before) << "the design stays as it was";
        }
        ASSERT_TRUE(closeTool());
    }
}

} // namespace

namespace {

// Where pool position p shows in the tool bar's selector.
QPoint poolCell(const TColorSelector& selector, int p)
{
    return QPoint((p % selector.GetXSquares()) * selector.CellWidth() + selector.CellWidth() / 2,
        (p / selector.GetXSquares()) * selector.CellHeight() + selector.CellHeight() / 2);
}

int poolPosition(const TColorSelector& selector, int index)
{
    for (int i = 0; i < selector.GetCount(); ++i)
        if (selector.GetCode(i) == index)
            return i;
    return -1;
}

} // namespace

// A click on a pool colour takes it out of the pool with its marks: the
// shapes of the four slots in combo mode, the chip's target mark in the
// colour-way editor; Run then works with what is left.
TEST_F(ComboEndToEndTest, APoolColourClickedAwayTakesItsMarksWithIt)
{
    strokes(9, 3);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    TComboForms& form = *menu->ComboForm;
    QTest::mouseClick(menu->sbComboAll, Qt::LeftButton);
    const int n = form.Sheet.UsedCount();
    ASSERT_EQ(menu->Selector->GetCount(), n);
    const int at10 = int(std::find(form.Sheet.Used.begin(), form.Sheet.Used.end(), 10) - form.Sheet.Used.begin());
    ASSERT_LT(at10, n);
    ASSERT_TRUE(form.Sheet.Marks[0][size_t(at10)]);
    QTest::mouseClick(menu->Selector, Qt::LeftButton, Qt::NoModifier, poolCell(*menu->Selector, poolPosition(*menu->Selector, 10)));
    EXPECT_EQ(menu->Selector->GetNumber(10), 255) << "the colour leaves the pool";
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(form.Sheet.Marks[size_t(k)][size_t(at10)]) << "slot " << k;
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    EXPECT_TRUE(menu->rzbitbtnExit->isEnabled()) << "the run starts with the pool left";
    EXPECT_EQ(form.Sheet.RunTargets, n - 1);
    QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
    ASSERT_TRUE(closeTool());

    menu = openMode(true);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ColorWay, nullptr);
    TNewColorWayForm& editor = *menu->ColorWay;
    pickColour(9);
    pickColour(10);
    ASSERT_EQ(editor.TargetCount, 2);
    QTest::mouseClick(menu->Selector, Qt::LeftButton, Qt::NoModifier, poolCell(*menu->Selector, poolPosition(*menu->Selector, 9)));
    EXPECT_EQ(editor.TargetCount, 1);
    EXPECT_FALSE(editor.TargetMarks[size_t(editor.Book.WorkColors.Numbers[9])]);
    EXPECT_TRUE(editor.TargetMarks[size_t(editor.Book.WorkColors.Numbers[10])]);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    EXPECT_TRUE(menu->rzbitbtnExit->isEnabled());
    EXPECT_GT(editor.Run.StepCount, 0);
}

// The tool bar's and the combo form's texts come from the language file:
// the "Combo", "Common" and "ComboForm" items.
TEST_F(ComboEndToEndTest, TextsComeFromTheLanguageFile)
{
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    TStringTable combo, form;
    combo.LoadStrings(BinFolder, LanguageName, QStringLiteral("Combo"));
    form.LoadStrings(BinFolder, LanguageName, QStringLiteral("ComboForm"));
    EXPECT_EQ(menu->Label4->text(), combo.GetString(3));
    EXPECT_FALSE(menu->Label4->text().isEmpty());
    EXPECT_TRUE(menu->Label4->isVisible());
    EXPECT_EQ(menu->rzbitbtnOld->text(), combo.GetString(6));
    EXPECT_EQ(menu->rzbitbtnNew->text(), combo.GetString(7));
    EXPECT_EQ(menu->rzbitbtnAuto->text(), combo.GetString(4));
    EXPECT_EQ(menu->sbChange->toolTip(), combo.GetString(1));
    EXPECT_EQ(menu->sbHue->toolTip(), combo.GetString(2));
    EXPECT_EQ(menu->sbFile->toolTip(), CommonStrings.GetString(36));
    EXPECT_EQ(menu->sbPrint->toolTip(), CommonStrings.GetString(27));
    EXPECT_EQ(menu->sbComboNew->toolTip(), CommonStrings.GetString(11));
    EXPECT_EQ(menu->sbComboAll->toolTip(), CommonStrings.GetString(12));
    EXPECT_EQ(menu->rzbitbtnRun->text(), CommonStrings.GetString(26));
    EXPECT_EQ(menu->rzbitbtnExit->text(), CommonStrings.GetString(24));
    EXPECT_EQ(menu->ComboForm->windowTitle(), form.GetString(0));
    EXPECT_FALSE(form.GetString(0).isEmpty());
}

// A design whose highest used colour is 126 or more cannot take a slot:
// closing says so even when no combination was shown, and the design stays.
TEST_F(ComboEndToEndTest, ADesignThatCannotTakeASlotSaysSoOnClose)
{
    pickColour(130);
    stroke({ 20, 30 }, { 220, 30 });
    const std::vector<uint8_t> pixels = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    Messages.clear();
    ASSERT_TRUE(closeTool());
    EXPECT_EQ(Messages.count(GetMessageText(0xC0000001u)), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), pixels);
}

// Run in the hue sub-mode with an empty pool: the information dialog; with
// colours the hue panel, whose edits step by their arrow buttons.
TEST_F(ComboEndToEndTest, HueRunAsksForColoursAndTheEditsHaveArrows)
{
    strokes(9, 2);
    TComboMenu* menu = openMode(true);
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->sbHue, Qt::LeftButton);
    ASSERT_EQ(menu->Selector->GetCount(), 0);
    Messages.clear();
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList { MessageStrings.GetString(14) });
    EXPECT_FALSE(menu->HuePanel->isVisible());

    QTest::mouseClick(menu->sbComboAll, Qt::LeftButton);
    ASSERT_GT(menu->Selector->GetCount(), 0);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->HuePanel->isVisible());
    for (QSpinBox* edit : { menu->HuePanel->comboseHue, menu->HuePanel->comboseLig, menu->HuePanel->comboseSat }) {
        SCOPED_TRACE(edit->objectName().toStdString());
        ASSERT_NE(edit->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QStyleOptionSpinBox option;
        option.initFrom(edit);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.buttonSymbols = edit->buttonSymbols();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = edit->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, edit);
        ASSERT_FALSE(up.isEmpty());
        const int before = edit->value();
        if (before == edit->maximum())
            continue;
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, up.center());
        EXPECT_EQ(edit->value(), before + 1);
    }
}

// A shift typed into an edit, saturation alone too, is a change the close
// step writes into the design, as a drag on the disc is.
TEST_F(ComboEndToEndTest, TypedHueAndSaturationShiftsMarkTheCombination)
{
    for (const bool saturation : { true, false }) {
        SCOPED_TRACE(saturation ? "saturation" : "hue");
        strokes(9, 2);
        TComboMenu* menu = openMode(true);
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(menu->sbHue, Qt::LeftButton);
        QTest::mouseClick(menu->sbComboAll, Qt::LeftButton);
        QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
        ASSERT_TRUE(menu->HuePanel->isVisible());
        EXPECT_FALSE(menu->ComboChanged) << "opening the panel shifts nothing";
        QSpinBox* edit = saturation ? menu->HuePanel->comboseSat : menu->HuePanel->comboseHue;
        const int typed = edit->value() > 50 ? 10 : 90;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::number(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(edit->value(), typed);
        EXPECT_TRUE(menu->ComboChanged);
        ASSERT_TRUE(closeTool());
    }
}

// The combo form fills the frame's client area beside the tool palette.
TEST_F(ComboEndToEndTest, TheComboFormFillsTheFrameBesideTheToolPalette)
{
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    const int menuBar = MainForm->menuBar()->isVisible() ? MainForm->menuBar()->height() : 0;
    const int status = MainForm->StatusBar && MainForm->StatusBar->isVisible() ? MainForm->StatusBar->height() : 0;
    EXPECT_EQ(menu->ComboForm->size(),
        QSize(MainForm->width() - MainMenuForm->width() - 4, MainForm->height() - menuBar - status - 4));
}

namespace {

using namespace lumora::test;

// Another design chosen while the combo form is open: answering the close
// question Cancel keeps the tool and the design it works on active, so that
// closing the tool later writes the slot into that design, never into the
// other one.
TEST_F(ComboEndToEndTest, ACancelledSwitchToAnotherDesignKeepsTheComboOnItsOwn)
{
    strokes(2, 3);
    TMainImageForm* own = MainImageForm;
    newSmallDesign(8);
    TMainImageForm* other = MainImageForm;
    ASSERT_NE(own, other);
    QTabBar* tabs = MainForm->rztabctrlCanvas;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(MainImageForm, own);
    const std::vector<uint8_t> otherPixels = imagePixels(*other->iMainImage->CurrentBitmap);
    const auto otherColours = colours(*other->Palette);
    const std::vector<uint8_t> ownBefore = imagePixels(*own->iMainImage->CurrentBitmap);
    answerQuestions(mrOk);
    TComboMenu* menu = openMode(false);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->ComboForm, nullptr);
    ASSERT_NO_FATAL_FAILURE(runOneStepOnSlotZero(menu));

    answerQuestions(mrCancel);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(comboMenu(), menu) << "the tool stays";
    EXPECT_EQ(MainImageForm, own);
    EXPECT_EQ(MainForm->ClientArea->activeSubWindow()->widget(), static_cast<QWidget*>(own));
    EXPECT_EQ(tabs->currentIndex(), 0);

    answerQuestions(mrOk);
    ASSERT_TRUE(closeTool());
    EXPECT_EQ(imagePixels(*other->iMainImage->CurrentBitmap), otherPixels) << "the other design is untouched";
    EXPECT_EQ(colours(*other->Palette), otherColours);
    EXPECT_NE(imagePixels(*own->iMainImage->CurrentBitmap), ownBefore) << "the slot went into its own design";
}

} // namespace
