// The colour combo tool's colour ways as a user reaches them in the running
// program: the tool palette's combo button, "Multi Color Way", pool colours
// picked in the palette window, Run, the track bar stepped by key, "Auto",
// a way tile double-clicked, and the ways saved and read back through the
// file manager. The design's pixels and palette never change.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "filemanager/FileManagerDriver.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "combo/ComboMenu.h"
#include "combo/NewColorWayForm.h"
#include "foundation/Configuration.h"
#include "foundation/StringTable.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ColourWaysEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        for (int colour : { 9, 10, 11 }) {
            pickColour(colour);
            stroke({ 20, 30 + 40 * (colour - 9) }, { 220, 30 + 40 * (colour - 9) });
        }
    }
    static TComboMenu* comboMenu()
    {
        TToolForm* tool = ToolFormOf(tiCombo);
        return tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
    }
    QTemporaryDir dir;
};

TEST_F(ColourWaysEndToEndTest, PoolRunAutoWaysAndFilesThroughTheToolWindow)
{
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> pixels = imagePixels(design);
    const uint32_t design9 = MainImageForm->Palette->GetColorRef(9);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->height(), 34);
    EXPECT_TRUE(menu->rzbitbtnOld->isEnabled());
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    TNewColorWayForm& editor = *menu->ColorWay;
    EXPECT_EQ(menu->height(), 175);
    ASSERT_TRUE(editor.Initialised);
    EXPECT_EQ(editor.WorkImage.width(), design.Width);

    // Two targets, three pool colours: six ordered steps.
    pickColour(9);
    pickColour(10);
    pickColour(20);
    EXPECT_EQ(menu->Selector->GetCount(), 3);
    EXPECT_EQ(editor.TargetCount, 2);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->rzbitbtnExit->isEnabled());
    EXPECT_EQ(editor.Run.StepCount, 6);
    menu->Progress->setFocus();
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    EXPECT_EQ(menu->lPageTotal->text(), QStringLiteral("3/6"));
    const uint32_t pool20 = MainImageForm->Palette->GetColorRef(20);
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(9), MainImageForm->Palette->GetColorRef(10));
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(10), design9) << "step 2 gives the targets positions 1 and 0";
    EXPECT_EQ(QColor(editor.WorkImage.pixel(120, 30)).rgb() & 0xFFFFFF,
        QColor(int(editor.Book.WorkPalette.GetColorRef(9) & 0xFF), int(editor.Book.WorkPalette.GetColorRef(9) >> 8 & 0xFF),
            int(editor.Book.WorkPalette.GetColorRef(9) >> 16 & 0xFF)).rgb() & 0xFFFFFF)
        << "the view shows the working colour";

    QTest::mouseClick(menu->rzbitbtnAuto, Qt::LeftButton);
    EXPECT_EQ(editor.Book.Ways.size(), 4u) << "the current colouring and three steps of six, at style number 4";

    // A double click on the first tile brings its colours back.
    const uint32_t first9 = editor.Book.Ways[0]->palette.GetColorRef(9);
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    QTest::mouseDClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->TileRect(0).center());
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(9), first9);

    QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
    saveThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("spring"));
    const QString saved = dir.filePath(QStringLiteral("spring.mcw"));
    ASSERT_TRUE(QFileInfo::exists(saved)) << "the name check added the extension";
    const QImage firstTile = editor.Book.Ways[0]->imagePicture;

    QTest::mouseDClick(editor.View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(editor.Book.Ways.size(), 5u) << "a double click on the view keeps a way";
    readThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("spring.mcw"));
    ASSERT_EQ(editor.Book.Ways.size(), 4u) << "the file's ways replace the editor's";
    EXPECT_EQ(editor.Book.Ways[0]->imagePicture, firstTile);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000));
    EXPECT_EQ(imagePixels(design), pixels) << "no pixel of the design changes";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(9), design9);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(20), pool20);
    // The ways were just read from their file: closing loses none and asks nothing.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The close question warns of unsaved ways only while there are some: not
// right after they were saved, and again once a way is added.
TEST_F(ColourWaysEndToEndTest, ClosingAsksOnlyWhileWaysAreUnsaved)
{
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewColorWay"));
    const QString question = texts.GetString(1);
    ASSERT_FALSE(question.isEmpty());
    const auto openEditor = [] {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        TComboMenu* menu = comboMenu();
        EXPECT_NE(menu, nullptr);
        if (menu)
            QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
        return menu;
    };
    const auto closeTool = [] {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        return QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000);
    };

    // A way kept and saved: closing asks nothing.
    TComboMenu* menu = openEditor();
    ASSERT_TRUE(menu && menu->ColorWay);
    QTest::mouseDClick(menu->ColorWay->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(menu->ColorWay->Book.Ways.size(), 1u);
    saveThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("saved"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("saved.mcw"))));
    ASSERT_TRUE(closeTool());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A way kept and not saved: closing warns.
    menu = openEditor();
    ASSERT_TRUE(menu && menu->ColorWay);
    QTest::mouseDClick(menu->ColorWay->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(menu->ColorWay->Book.Ways.size(), 1u);
    ASSERT_TRUE(closeTool());
    EXPECT_EQ(Messages, QStringList { question });
}

} // namespace
