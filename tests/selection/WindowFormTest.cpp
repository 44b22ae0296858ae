#include "selection/WindowForm.h"

#include "foundation/Configuration.h"
#include "support/TestSupport.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <gtest/gtest.h>

TEST(WindowFormTest, AdditionChoiceGoesOnAndOffAndTheGlobalFollowsTheWindow)
{
    auto* form = new TWindowForm;
    WindowForm = form;
    ASSERT_EQ(form->findChild<QRadioButton*>("rbAddition"), form->rbAddition);
    form->rbAddition->setChecked(true);
    form->rbAddition->setChecked(false);
    EXPECT_FALSE(form->rbAddition->isChecked());
    delete form;
    EXPECT_EQ(WindowForm, nullptr);
}

// A frame reads and writes its settings files: in a scratch folder here.
class WindowFormFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        InitProgramPaths();
        LoadConfiguration();
    }

    lumora::test::ScratchDir scratch;
};

// The tool adds only while it runs with "add" chosen; region files add only
// when the document's add mode is on as well.
TEST_F(WindowFormFrameTest, AddOrReplaceFollowsTheRunningToolTheChoiceAndTheDocument)
{
    struct Case {
        bool running, addition, documentAdds;
        SelectionMode tool, regionFile;
    };
    const SelectionMode R = SelectionMode::Replace;
    const SelectionMode A = SelectionMode::Add;
    const Case cases[] = {
        {false, false, false, R, R},
        {false, true, true, R, R},
        {true, false, true, R, R},
        {true, true, false, A, R},
        {true, true, true, A, A},
    };
    TMainForm frame;
    TWindowForm tool;
    WindowForm = &tool;
    TMainImageForm document;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.addition << c.documentAdds);
        frame.SelectionToolRunning = c.running ? 1 : 0;
        tool.rbAddition->setChecked(c.addition);
        document.SelectionAddMode = c.documentAdds;
        EXPECT_EQ(SelectionToolMode(), c.tool);
        EXPECT_EQ(RegionFileMode(&document), c.regionFile);
    }
    EXPECT_EQ(RegionFileMode(nullptr), R);
}
