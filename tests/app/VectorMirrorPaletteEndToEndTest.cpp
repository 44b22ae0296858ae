// The tool palette while a vector mirror edit runs: the tools that would
// work on the image under the edit are off, and a click on one does
// nothing; the file manager and the vector tool stay on. Whether the edit
// ends with Yes or No, the palette is as before; Cancel keeps the edit and
// the palette as it stands.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "foundation/MessageCode.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QToolButton>

namespace {

using namespace lumora::test;

using enum TToolTag;

class VectorMirrorPaletteEndToEnd : public VectorCanvasTest {
protected:
    static std::vector<bool> paletteEnabled()
    {
        std::vector<bool> on;
        for (int tag = 0; tag < ToolButtonCount; ++tag)
            on.push_back(MainMenuForm->Button(TToolTag(tag))->isEnabled());
        return on;
    }
    static void mirrorButton()
    {
        QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(VectorMirrorPaletteEndToEnd, ThePaletteIsHeldDuringTheEditAndGivenBackAfter)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 80, 80 });
    press(form.sbObjectEdit);
    click({ 20, 50 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const std::vector<bool> before = paletteEnabled();
    ASSERT_TRUE(before[size_t(sbDraw)]);
    ASSERT_TRUE(before[size_t(sbFill)]);

    int answer = mrNo;
    struct Answering {
        TMessageDialogHandler previous;
        ~Answering() { SetMessageDialogHandler(previous); }
    } answering { SetMessageDialogHandler([&answer](const TMessageRequest&) { return answer; }) };

    const TToolTag held[] = { sbWindow, sbMoveCopy, sbColorChange, sbClear, sbGrouping, sbAutoRepeat,
        sbManualRepeat, sbDraw, sbRepro, sbFill, sbSpreadFill, sbStipple, sbStyle, sbPatternRepeat, sb3D,
        sbShadow, sbAfter, sbStripe, sbSeparate, sbStitch, sbText, sbCombo, sbSmooth, sbScratch, sbJacquard,
        sbPrint, sbScan, sbUndo };
    for (int end : { mrNo, mrCancel, mrYes }) {
        SCOPED_TRACE(end);
        if (!form.MirrorEditing()) {
            click({ 20, 50 });
            mirrorButton();
        }
        ASSERT_TRUE(form.MirrorEditing());
        for (TToolTag tag : held)
            EXPECT_FALSE(MainMenuForm->Button(tag)->isEnabled()) << int(tag);
        EXPECT_TRUE(MainMenuForm->Button(sbFile)->isEnabled());
        EXPECT_TRUE(MainMenuForm->Button(sbVector)->isEnabled());
        // A held tool does not open.
        QTest::mouseClick(MainMenuForm->Button(sbDraw), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiVector);
        EXPECT_TRUE(form.MirrorEditing());

        answer = end;
        mirrorButton();
        if (end == mrCancel) {
            EXPECT_TRUE(form.MirrorEditing());
            EXPECT_FALSE(MainMenuForm->Button(sbDraw)->isEnabled());
            continue;
        }
        EXPECT_FALSE(form.MirrorEditing());
        EXPECT_EQ(paletteEnabled(), before);
    }
    // The palette's tools open again.
    press(MainMenuForm->Button(sbDraw));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiDraw);
}

} // namespace
