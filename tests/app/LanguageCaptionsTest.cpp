// The captions of the tool windows come from the language file: with an
// item of the file changed, the window opened afterwards shows the changed
// text, window by window.
#include "CanvasEndToEnd.h"
#include "GroupingWorkspaceFrame.h"
#include "LanguageFileCopy.h"
#include "PaletteDesignFrame.h"

#include "combo/ComboMenu.h"
#include "combo/NewColorWayForm.h"

#include "grouping/NewGrouping_F.h"
#include "selection/ReproForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectortool/TextFontPanel.h"
#include "vectortool/VectorForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace lumora::test;

// The item number is part of the text, so a caption that takes another item's text fails the
// comparison: changed(27) gives "Changed 27", which no other item in a table yields.
QString changed(int item)
{
    return QStringLiteral("Changed %1").arg(item);
}

class ReproCaptionsTest : public CanvasEndToEnd {
protected:
    // Inert until Make runs. Its destructor puts BinFolder back when the test object goes, so the
    // real folder returns even after an assertion has ended the test early.
    LanguageFileCopy language;
};

// One row of the table below: the words for a failure message, the item's number in the section,
// and a reader of the live form. The reader is a function because the form does not exist yet when
// the table is built.
struct ReproCaption {
    const char* what;
    int item;
    std::function<QString(TReproForm&)> shown;
};

TEST_P(ReproCaptionsTest, ReproportionCaptionsFollowTheLanguageFile)
{
    startCanvas(QRect(20, 30, 40, 20), [](int32_t, int32_t, uint8_t* p) { *p = 9; });
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    // The drag runs from the first to the last pixel of the rectangle given to startCanvas, both
    // ends included: 20 + 40 - 1 = 59 and 30 + 20 - 1 = 49.
    drag(QPoint(20, 30), QPoint(59, 49));
    // Must come before any ChangeItem, which writes to whatever folder BinFolder names at that
    // moment. The macro is needed because an ASSERT inside Make returns from Make alone and would
    // let the test run on.
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    // A missing label gives a telling text instead of a null access, so it shows up as an ordinary
    // mismatch.
    auto label = [](TReproForm& form, const char* name) {
        const QLabel* found = form.findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QStringLiteral("no label %1").arg(QLatin1String(name));
    };
    const ReproCaption captions[] = {
        { "link button", 27, [](TReproForm& f) { return f.rzmtLink->text(); } },
        { "init button", 28, [](TReproForm& f) { return f.rzmtInit->text(); } },
        { "X label", 29, [&](TReproForm& f) { return label(f, "Label8"); } },
        { "Y label", 30, [&](TReproForm& f) { return label(f, "Label10"); } },
        { "cm unit", 31, [](TReproForm& f) { return f.rzcbUnit->itemText(1); } },
        { "inch unit", 32, [](TReproForm& f) { return f.rzcbUnit->itemText(2); } },
        { "dot unit", 33, [](TReproForm& f) { return f.rzcbUnit->itemText(3); } },
    };
    // Each call reads the whole file and writes it back, so the changes add up. All of them have
    // to be in place before the click that opens the window.
    for (const ReproCaption& c : captions)
        LanguageFileCopy::ChangeItem(QStringLiteral("Repro"), c.item, changed(c.item));

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbRepro), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* form = dynamic_cast<TReproForm*>(ToolFormOf(tiRepro));
    ASSERT_NE(form, nullptr);
    for (const ReproCaption& c : captions)
        EXPECT_EQ(c.shown(*form), changed(c.item)) << c.what;
}

// The single value runs the test once, with 8 as its parameter.
INSTANTIATE_TEST_SUITE_P(Depth, ReproCaptionsTest, ::testing::Values(8));

class GroupingCaptionsTest : public GroupingWorkspaceFrame {
protected:
    LanguageFileCopy language;
};

// The colour lists' buttons of the grouping workspace, by the item their
// caption takes.
TEST_F(GroupingCaptionsTest, ColourListButtonsFollowTheLanguageFile)
{
    paintDesign(160, 160);
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    // One item feeds several buttons, 17 in all from five items. The names are matched exactly as
    // the form's object names, so their odd spellings must stay as they are.
    const std::pair<int, std::vector<const char*>> buttons[] = {
        { 70, { "filterColorAllBtn", "penAllBtn", "irregularAllBtn" } },
        { 71, { "filterColorClearBtn", "penClearBtn", "irregularClearlBtn", "gbClearlBtn" } },
        { 72, { "filterColorInsertBtn", "penInsertBtn", "irregularInsertBtn" } },
        { 73, { "filterColorBlockBtn", "penBlockBtn", "irregularBlockBtn" } },
        { 74, { "filterColorLastBtn", "penLastBtn", "irregularLastBtn", "groupingLastBtn" } },
    };
    for (const auto& [item, names] : buttons)
        LanguageFileCopy::ChangeItem(QStringLiteral("NewGrouping"), item, changed(item));

    TNewGroupingForm& workspace = openWorkspace();
    for (const auto& [item, names] : buttons)
        for (const char* name : names) {
            // Searched by the common base class, so the test does not depend on which kind of
            // button the workspace uses.
            const auto* button = workspace.findChild<QAbstractButton*>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->text(), changed(item)) << name;
        }
}

class ColourWayCaptionTest : public SmallDesignFrameTest {
protected:
    LanguageFileCopy language;
};

// The Multi Color Way editor, opened from the Color Combo tool bar, takes
// its title from the language file.
TEST_F(ColourWayCaptionTest, TheEditorsTitleFollowsTheLanguageFile)
{
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    LanguageFileCopy::ChangeItem(QStringLiteral("NewColorWay"), 0, changed(0));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TToolForm* tool = ToolFormOf(tiCombo);
    // Stays null when the tool did not open or its form is of another class, and the assertion
    // below then stops the test before the menu is used.
    auto* menu = tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    EXPECT_EQ(menu->ColorWay->windowTitle(), changed(0));
}


class VectorCaptionsTest : public DesignFrameTest {
protected:
    // The base set-up has to run first, then the frame, then the design. A fatal failure in here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
    }
    LanguageFileCopy language;
};

// The vector tool's edit panel and text panel: box captions, row captions
// and hints by the item they take.
TEST_F(VectorCaptionsTest, EditAndTextPanelTextsFollowTheLanguageFile)
{
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    struct Shown {
        const char* what;
        int item;
        std::function<QString(TVectorForm&)> text;
    };
    // Returns a reader for the table. It keeps just the pointer to the name, which holds because
    // the callers pass string literals.
    const auto label = [](const char* name) {
        return [name](TVectorForm& f) {
            const auto* found = f.NewTextPanel->findChild<QLabel*>(QLatin1String(name));
            return found ? found->text() : QStringLiteral("no label %1").arg(QLatin1String(name));
        };
    };
    // The antialias box appears twice because its caption and its hint come from different items,
    // 162 and 93.
    const Shown shown[] = {
        { "edit panel's antialias box", 162, [](TVectorForm& f) { return f.cbObjAntialiasing2->text(); } },
        { "its hint", 93, [](TVectorForm& f) { return f.cbObjAntialiasing2->toolTip(); } },
        { "font name hint", 59, [](TVectorForm& f) { return f.NewTextPanel->FontNameBox->toolTip(); } },
        { "font style hint", 60, [](TVectorForm& f) { return f.NewTextPanel->FontStyleBox->toolTip(); } },
        { "font size hint", 61, [](TVectorForm& f) { return f.NewTextPanel->FontSizeComboBox->toolTip(); } },
        { "width gap hint", 62, [](TVectorForm& f) { return f.NewTextPanel->WidthGapComboBox->toolTip(); } },
        { "height gap hint", 63, [](TVectorForm& f) { return f.NewTextPanel->HeightGapComboBox->toolTip(); } },
        { "size row", 167, label("lbSize") },
        { "width gap row", 168, label("lbWidthGap") },
        { "height gap row", 169, label("lbHeightGap") },
    };
    for (const Shown& s : shown)
        LanguageFileCopy::ChangeItem(QStringLiteral("Vector"), s.item, changed(s.item));

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbVector), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(VectorForm, nullptr);
    QTest::mouseClick(VectorForm->ToolButtons.at(7), Qt::LeftButton);
    ASSERT_TRUE(VectorForm->NewTextPanel->isVisible());
    // Compared as std::string so that a mismatch prints as readable text. EXPECT lets one run
    // report every wrong caption.
    for (const Shown& s : shown)
        EXPECT_EQ(s.text(*VectorForm).toStdString(), changed(s.item).toStdString()) << s.what;
}

} // namespace
