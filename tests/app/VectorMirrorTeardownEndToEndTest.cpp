// The frame freed without being closed while a design is open, with a vector
// mirror edit under way or not: it goes without a crash and without a
// question (the edit is dropped, as no save follows), and still keeps the
// places of its tool windows as a closed frame does.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "tools/MainMenu.h"

#include <QFile>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorMirrorTeardownEndToEnd : public VectorCanvasTest {
protected:
    // A rectangle drawn, selected and put under a mirror edit by mouse.
    void startMirrorEdit()
    {
        TVectorForm& form = openVectorTool();
        press(form.sbRect);
        drag({ 20, 20 }, { 80, 80 });
        press(form.sbObjectEdit);
        click({ 20, 50 });
        ASSERT_EQ(selected(), (std::vector<int> { 0 }));
        QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(form.MirrorEditing());
        ASSERT_FALSE(MainMenuForm->Button(TToolTag::sbDraw)->isEnabled());
    }
    void openDesign()
    {
        startFrame();
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
    }
};

TEST_F(VectorMirrorTeardownEndToEnd, TheFrameFreedWithADesignOpenGoesQuietly)
{
    struct Case {
        const char* what;
        bool mirrorEdit;
    } cases[] = { { "a design", false }, { "a mirror edit", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mirrorEdit)
            startMirrorEdit();
        else
            openDesign();
        ASSERT_FALSE(HasFatalFailure());
        const QString places = UserDezudezFile(QStringLiteral("Windows.ini"));
        ASSERT_FALSE(places.isEmpty());
        QFile::remove(places);
        int asked = 0;
        const TMessageDialogHandler previous = SetMessageDialogHandler([&asked](const TMessageRequest&) {
            ++asked;
            return mrYes;
        });
        delete MainForm;
        SetMessageDialogHandler(previous);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(MainForm, nullptr);
        EXPECT_EQ(MainImageForm, nullptr);
        EXPECT_EQ(VectorForm, nullptr);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(QFile::exists(places));
        FrameTools = TFrameTools {};
    }
}

} // namespace
