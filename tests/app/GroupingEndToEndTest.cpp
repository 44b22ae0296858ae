// The palette grouping tool as a user reaches it: the whole program on a
// fresh account, a 256-colour design painted in ten colours, a rectangle
// selected with the selection tool, then tool 5 from the tool palette:
// Type into fewer colours (one history step, Ctrl+Z gives the design and its
// palette back), User Choose with two palette picks (the tool closes), the
// Filter on a speck, and Rearrange.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "grouping/Grouping_F.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "viewer/Layer_f.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

using namespace lumora::test;

class GroupingEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainMenuForm, nullptr);
    }
    static std::vector<uint8_t> pixels() { return imagePixels(*MainImageForm->iMainImage->CurrentBitmap); }
    static std::vector<uint32_t> colours()
    {
        std::vector<uint32_t> c;
        for (int i = 0; i < 256; ++i)
            c.push_back(MainImageForm->Palette->GetColorRef(i));
        return c;
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static TGroupingForm& openTool()
    {
        click(MainMenuForm->Button(TToolTag::sbGrouping));
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiGrouping);
        EXPECT_NE(GroupingForm, nullptr);
        return *GroupingForm;
    }
    // A new 256-colour design with ten strokes of ten colours, a rectangle
    // selected across them with the selection tool.
    void paintTenStrokesAndSelect()
    {
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        for (int k = 0; k < 10; ++k) {
            pickColour(3 + 7 * k);
            stroke({ 5, 8 + 8 * k }, { 200, 8 + 8 * k });
        }
        click(MainMenuForm->Button(TToolTag::sbWindow));
        stroke({ 20, 10 }, { 119, 89 });
        click(MainMenuForm->Button(TToolTag::sbWindow));
        ASSERT_TRUE(MainImageForm->WorkArea->Mask);
        ASSERT_EQ(MainImageForm->WorkArea->Bounds, QRect(20, 10, 100, 80));
    }
    static bool inside(int x, int y) { return x >= 20 && x < 120 && y >= 10 && y < 90; }
};

} // namespace

TEST_F(GroupingEndToEndTest, TypeGroupsTheSelectionIntoFewerColoursAsOneStepThatUndoes)
{
    paintTenStrokesAndSelect();
    // Type: ten strokes cross the area besides the background.
    TGroupingForm& tool = openTool();
    ASSERT_TRUE(tool.rzbtType->isChecked());
    ASSERT_TRUE(tool.pl1->isVisible());
    const int used = tool.UsedColorCount;
    EXPECT_GE(used, 10);
    EXPECT_EQ(tool.atLabel2->text(), QStringLiteral("( 1 -> %1 )").arg(used));
    EXPECT_EQ(tool.TypeEdit->value(), used);
    while (tool.TypeEdit->value() > 8)
        QTest::keyClick(tool.TypeEdit, Qt::Key_Down);
    QTest::keyClick(tool.TypeEdit, Qt::Key_Up);
    EXPECT_EQ(tool.TypeEdit->value(), 9) << "no more than the colours in use";
    QTest::keyClick(tool.TypeEdit, Qt::Key_Down);
    ASSERT_EQ(tool.TypeEdit->value(), 8);

    const std::vector<uint8_t> before = pixels();
    const std::vector<uint32_t> paletteBefore = colours();
    const int steps = MainImageForm->Undo->Count();
    click(tool.ButtonTypeRun);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
    const std::vector<uint8_t> after = pixels();
    const int w = DesignWidth;
    std::set<int> groups;
    for (int y = 0; y < DesignHeight; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = after[size_t(y * w + x)];
            if (inside(x, y)) {
                EXPECT_GE(v, 2);
                EXPECT_LE(v, 9);
                groups.insert(v);
            } else {
                ASSERT_EQ(v, 1) << x << "," << y << " outside the selection";
            }
        }
    EXPECT_EQ(groups.size(), 8u);
    // As the view shows it: inside, each stroke in its group's colour; outside,
    // entry 1 everywhere, and no stroke there in a group's new colour.
    QCoreApplication::processEvents();
    const QImage shown = MainImageForm->iMainImage->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto shownAt = [&shown](int x, int y) {
        const VQLayerImage& view = *MainImageForm->iMainImage;
        return shown.pixel(view.BitmapToCanvasX(x) + 1, view.BitmapToCanvasY(y) + 1) & 0xFFFFFFu;
    };
    const auto paletteRgb = [](int index) {
        const uint32_t c = MainImageForm->Palette->GetColorRef(index);
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    };
    for (int k = 0; k < 10; ++k) {
        const int y = 8 + 8 * k;
        if (y > 12 && y < 88) {
            EXPECT_EQ(shownAt(60, y), paletteRgb(after[size_t(y * w + 60)])) << "stroke " << k << " inside";
        }
        EXPECT_EQ(shownAt(160, y), paletteRgb(1)) << "stroke " << k << " outside";
    }
    EXPECT_EQ(shownAt(230, 170), paletteRgb(1)) << "background outside";
    EXPECT_EQ(MainImageForm->Palette->GetUseColor(), 9);
    for (int i = 2; i <= 9; ++i) {
        const uint32_t c = MainImageForm->Palette->GetColorRef(i);
        EXPECT_EQ(c & 0x030303u, 0u) << "6-bit group colours scaled by 4: entry " << i;
    }

    // One step: Ctrl+Z gives back pixels and palette.
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(colours(), paletteBefore);

}

// The Colors field is set by its arrows: a number typed into it is refused
// with a word naming the range, and the field keeps its value.
TEST_F(GroupingEndToEndTest, ANumberTypedIntoColorsIsRefusedWithAWord)
{
    paintTenStrokesAndSelect();
    TGroupingForm& tool = openTool();
    const int used = tool.UsedColorCount;
    ASSERT_EQ(tool.TypeEdit->value(), used);
    QTest::mouseClick(tool.TypeEdit, Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::keyClicks(tool.TypeEdit, QStringLiteral("999"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tool.TypeEdit->value(), used);
    ASSERT_FALSE(Messages.isEmpty()) << "999 was dropped without a word";
    EXPECT_EQ(Messages.front(), QStringLiteral("Set this number with its arrows, from 1 to %1.").arg(used));
}

TEST_F(GroupingEndToEndTest, UserChooseFilterAndRearrangeOnASelection)
{
    paintTenStrokesAndSelect();
    // User Choose: two palette picks; the area takes the nearer of them.
    TGroupingForm& user = openTool();
    const int w = DesignWidth;
    click(user.rzbtUser);
    ASSERT_TRUE(user.pl3->isVisible());
    pickColour(3);
    pickColour(66);
    ASSERT_EQ(user.ColorSelectorUser->GetCount(), 2);
    const uint32_t first = MainImageForm->Palette->GetColorRef(3), second = MainImageForm->Palette->GetColorRef(66);
    ASSERT_NE(PaletteForm->DIB256Palette->GetChoiceIndex(), 2);
    click(user.ButtonUserRun);
    QCoreApplication::processEvents();
    EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 2) << "the run reorders the palette";
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone) << "a User Choose run ends the tool";
    const std::vector<uint8_t> chosen = pixels();
    for (int y = 10; y < 90; ++y)
        for (int x = 20; x < 120; ++x) {
            const uint32_t c = MainImageForm->Palette->GetColorRef(chosen[size_t(y * w + x)]);
            ASSERT_TRUE(c == first || c == second) << x << "," << y << " index " << int(chosen[size_t(y * w + x)]);
        }
    const QString ini = UserDezudezFile(QStringLiteral("Grouping.Ini"));
    ASSERT_TRUE(QFileInfo::exists(ini)) << "closing saves both lists";
    {
        TColorSelector saved;
        ASSERT_TRUE(saved.LoadFromFile(ini, TGroupingForm::UserSection));
        EXPECT_EQ(saved.GetCount(), 2);
    }

    // Filter on a one-pixel speck inside the area; Rearrange.
    pickColour(9);
    ASSERT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 9);
    TGroupingForm& again = openTool();
    click(again.rzbtFilter);
    ASSERT_TRUE(again.pl2->isVisible());
    EXPECT_TRUE(again.FilterSizeItems[0]->isChecked());
    click(again.FilterSizeItems[2]);
    QCoreApplication::processEvents();
    EXPECT_EQ(again.FilterSizeIndex, 2);
    EXPECT_EQ(again.UpDown->maximum(), 0);
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        ASSERT_TRUE(image.BeginLineAccess());
        image.ReadLine(50)[60] = 200;
        image.WriteLine(50);
        image.EndLineAccess();
    }
    const uint8_t around = pixels()[size_t(50 * w + 61)];
    click(again.ButtonFilterRun);
    EXPECT_EQ(pixels()[size_t(50 * w + 60)], around) << "the speck takes its neighbours' colour";

    const int beforeRearrange = MainImageForm->Undo->Count();
    click(again.rzbtRearrange);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // The User Choose run left the colours in order of use and the filter
    // kept them so: nothing moves, and nothing is recorded.
    EXPECT_EQ(MainImageForm->Undo->Count(), beforeRearrange);
    EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 2);
    click(MainMenuForm->Button(TToolTag::sbGrouping));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
}

// Each selector's "del": while it is down a palette click takes the colour
// out of that selector's list; up again, clicks add.
TEST_F(GroupingEndToEndTest, DelDownMakesPaletteClicksRemoveFromItsSelector)
{
    paintTenStrokesAndSelect();
    TGroupingForm& tool = openTool();
    const struct {
        const char* name;
        QToolButton* mode;
        TColorSelector* selector;
        QToolButton* del;
        TColorSelector* other;
    } selectors[] = { { "User Choose", tool.rzbtUser, tool.ColorSelectorUser, tool.rzmtUserDelete, tool.ColorSelectorFilter },
        { "Filter", tool.rzbtFilter, tool.ColorSelectorFilter, tool.rzmtFilterDelete, tool.ColorSelectorUser } };
    const auto codes = [](const TColorSelector& s) {
        std::vector<int> c;
        for (int i = 0; i < s.GetCount(); ++i)
            c.push_back(s.GetCode(i));
        return c;
    };
    for (const auto& s : selectors) {
        SCOPED_TRACE(s.name);
        click(s.mode);
        const std::vector<int> untouched = codes(*s.other);
        pickColour(3);
        pickColour(66);
        pickColour(17);
        ASSERT_EQ(codes(*s.selector), (std::vector<int> { 3, 66, 17 }));
        click(s.del);
        ASSERT_TRUE(s.del->isChecked());
        pickColour(66);
        EXPECT_EQ(codes(*s.selector), (std::vector<int> { 3, 17 }));
        pickColour(24);
        EXPECT_EQ(codes(*s.selector), (std::vector<int> { 3, 17 })) << "a colour not in the list leaves it as it is";
        pickColour(3);
        EXPECT_EQ(codes(*s.selector), (std::vector<int> { 17 }));
        click(s.del);
        ASSERT_FALSE(s.del->isChecked());
        pickColour(66);
        EXPECT_EQ(codes(*s.selector), (std::vector<int> { 17, 66 }));
        EXPECT_EQ(codes(*s.other), untouched) << "the other selector keeps its list";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// On a layered design User Choose rewrites the current layer and reorders
// the palette under every layer: one Ctrl+Z gives every layer and the
// palette back, so no layer is left showing other colours.
TEST_F(GroupingEndToEndTest, UserChooseOnALayeredDesignUndoesEveryLayer)
{
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    for (int k = 0; k < 10; ++k) {
        pickColour(3 + 7 * k);
        stroke({ 5, 8 + 8 * k }, { 200, 8 + 8 * k });
    }
    // View > Layer, New: a layer on top, with a stroke of its own.
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem")));
    ASSERT_TRUE(LayerForm && LayerForm->isVisible());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    });
    QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    VQLayerImage& view = *MainImageForm->iMainImage;
    ASSERT_EQ(view.LayerCount(), 2);
    pickColour(40);
    stroke({ 10, 120 }, { 200, 120 });
    const auto layers = [&view] {
        std::vector<std::vector<uint8_t>> all;
        for (int i = 0; i < view.LayerCount(); ++i)
            all.push_back(imagePixels(*view.GetLayerBitmap(i)));
        return all;
    };
    const std::vector<std::vector<uint8_t>> before = layers();
    const std::vector<uint32_t> paletteBefore = colours();

    TGroupingForm& tool = openTool();
    ASSERT_TRUE(tool.rzbtUser->isChecked()) << "a layered design opens in User Choose";
    pickColour(3);
    pickColour(66);
    const int steps = MainImageForm->Undo->Count();
    click(tool.ButtonUserRun);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1) << "one step";
    const std::vector<std::vector<uint8_t>> after = layers();
    const std::vector<uint32_t> paletteAfter = colours();
    ASSERT_NE(after.front(), before.front()) << "the reorder renumbers the lower layer too";

    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const std::vector<std::vector<uint8_t>> undone = layers();
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(undone[i] == before[i]) << "layer " << i;
    EXPECT_EQ(colours(), paletteBefore);
    // Ctrl+Y gives the whole run back again.
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(layers() == after);
    EXPECT_EQ(colours(), paletteAfter);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The saved lists as the "bef" buttons read them back: the two picks of a
// closed session come back in order; a hostile settings file (absurd or
// negative counts, words for numbers, codes off the palette) gives an empty
// list and no message.
TEST_F(GroupingEndToEndTest, SavedColourListsComeBackAndHostileFilesGiveEmptyLists)
{
    paintTenStrokesAndSelect();
    TGroupingForm& tool = openTool();
    click(tool.rzbtUser);
    pickColour(10);
    pickColour(24);
    click(MainMenuForm->Button(TToolTag::sbGrouping));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

    TGroupingForm& again = openTool();
    click(again.rzbtUser);
    ASSERT_EQ(again.ColorSelectorUser->GetCount(), 0) << "the lists are not read when the tool opens";
    click(again.rzmtUserBefore);
    ASSERT_EQ(again.ColorSelectorUser->GetCount(), 2);
    EXPECT_EQ(again.ColorSelectorUser->GetCode(0), 10);
    EXPECT_EQ(again.ColorSelectorUser->GetCode(1), 24);
    click(again.rzmtUserNew);
    EXPECT_EQ(again.ColorSelectorUser->GetCount(), 0);
    click(again.rzmtUserAll);
    EXPECT_GE(again.ColorSelectorUser->GetCount(), 10) << "the colours under the selection";
    click(again.rzmtUserNew);
    click(MainMenuForm->Button(TToolTag::sbGrouping));

    const QString ini = TGroupingForm::SettingsFile();
    const char* hostile[] = {
        "Count=1000000000\nCode(0)=3\nRGB(0)=0\n",
        "Count=-5\n",
        "Count=twelve\nCode(0)=3\n",
        "Count=2\nCode(0)=3\nCode(1)=999\n",
        "Count=1\nCode(0)=-1\n",
        "Count=2\nCode(0)=3\nCode(1)=x7\n",
        "Count=3\nCode(0)=3\n",  // cut short
    };
    for (const char* body : hostile) {
        {
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray("[ColorSelector(UserChoose)]\n") + body + "[ColorSelector(Filter)]\n" + body);
        }
        TGroupingForm& form = openTool();
        click(form.rzbtUser);
        click(form.rzmtUserBefore);
        EXPECT_EQ(form.ColorSelectorUser->GetCount(), 0) << body;
        click(form.rzbtFilter);
        click(form.rzmtFilterBefore);
        EXPECT_EQ(form.ColorSelectorFilter->GetCount(), 0) << body;
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        click(MainMenuForm->Button(TToolTag::sbGrouping));
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    }
}
