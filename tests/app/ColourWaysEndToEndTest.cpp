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
    // Only the window's close question was asked.
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewColorWay"));
    ASSERT_FALSE(texts.GetString(1).isEmpty());
    EXPECT_EQ(Messages, QStringList { texts.GetString(1) });
}

// The colour-way file manager offers colour-way files, and a name typed
// after Save As is written by a click on Save As or on Save, as by Enter.
TEST_F(ColourWaysEndToEndTest, SaveAndSaveAsButtonsWriteTheTypedName)
{
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    pickColour(9);
    pickColour(20);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    QTest::mouseClick(menu->rzbitbtnAuto, Qt::LeftButton);
    QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
    ASSERT_FALSE(menu->ColorWay->Book.Ways.empty());

    QStringList filters;
    fileManagerFrom(menu->sbFile, [&](TFileManagerForm& form) {
        for (int i = 0; i < form.FilterComboBox->count(); ++i)
            filters << form.FilterComboBox->itemText(i);
        fmtest::typeFolder(form, dir.path());
        struct Case {
            QToolButton* second;
            QString name;
        };
        for (const Case& c : { Case { form.rztbSaveAs, QStringLiteral("summer") },
                 Case { form.rztbSave, QStringLiteral("autumn") } }) {
            QTest::mouseClick(form.rztbSaveAs, Qt::LeftButton);
            QTest::keyClick(form.Input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(form.Input, c.name);
            QTest::mouseClick(c.second, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.name + QStringLiteral(".mcw"))))
                << c.second->objectName().toStdString();
        }
    });
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.join('|').contains(QStringLiteral("*.mcw"))) << filters.join('|').toStdString();
    EXPECT_EQ(Messages, QStringList()) << "no question: new names";
}

} // namespace
