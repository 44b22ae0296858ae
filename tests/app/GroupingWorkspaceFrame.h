// The whole program on a fresh account with a full-colour design, and the
// grouping workspace opened on it by tool 6; message boxes are answered by
// `answer` and their texts kept in `questions`.
#pragma once

#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/MessageCode.h"
#include "grouping/NewGrouping_F.h"
#include "tools/MainMenu.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>

namespace lumora::test {

class GroupingWorkspaceFrame : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainMenuForm, nullptr);
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            questions << request.Text;
            return answer;
        });
    }
    void TearDown() override
    {
        answer = mrOk;
        if (MainMenuForm && MainMenuForm->ActiveToolId == tiNewGrouping)
            MainMenuForm->CloseActiveTool(true);
        SetMessageDialogHandler(previous_);
        DesignFrameTest::TearDown();
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // A full-colour design with colourful strokes across it.
    void paintDesign(int width, int height)
    {
        newDesignOfSize(24, width, height);
        ASSERT_NE(MainImageForm, nullptr);
        for (int k = 0; k < 6; ++k) {
            pickColour(3 + 9 * k);
            stroke({ 5, 10 + 25 * k }, { width - 5, 20 + 25 * k });
        }
    }
    static TNewGroupingForm& openWorkspace()
    {
        click(MainMenuForm->Button(TToolTag::sbGrouping));
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiNewGrouping);
        EXPECT_NE(NewGroupingForm, nullptr);
        return *NewGroupingForm;
    }
    static QPoint zoom(const TNewGroupingForm& w) { return QPoint(w.Image->ZoomIn, w.Image->ZoomOut); }
    // Bitmap point p of the workspace view in view pixels.
    static QPoint at(const TNewGroupingForm& w, QPoint p)
    {
        return QPoint(w.Image->BitmapToCanvasX(p.x()), w.Image->BitmapToCanvasY(p.y()));
    }

    int answer = mrOk;
    QStringList questions;

private:
    TMessageDialogHandler previous_;
};

} // namespace lumora::test
