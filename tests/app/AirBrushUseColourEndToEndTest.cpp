// The airbrush brings the colours it was given on a design back into use on
// that design only: a high palette entry chosen with the airbrush on one
// design leaves another design's colours as they are when the airbrush is
// chosen there, and that design stays unchanged.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "pens/PenManager.h"

#include <QToolButton>

namespace {

using namespace lumora::test;

class AirBrushUseColourEndToEndTest : public DesignFrameTest {};

TEST_F(AirBrushUseColourEndToEndTest, AnotherDesignKeepsItsColoursWhenTheAirbrushIsChosen)
{
    startFrame();
    newSmallDesign(8);
    TMainImageForm* first = MainImageForm;
    ASSERT_NE(PenManagerForm, nullptr);
    QTest::mouseClick(PenManagerForm->sbAirBrush, Qt::LeftButton);
    ASSERT_EQ(PenManagerForm->PenKind, TPenManagerForm::pkAirBrush);
    pickColour(200);
    ASSERT_GE(first->Palette->GetUseColor(), 200);

    newSmallDesign(8);
    TMainImageForm* second = MainImageForm;
    ASSERT_NE(second, first);
    const int use = second->Palette->GetUseColor();
    ASSERT_LT(use, 200);
    const int steps = second->Undo->Count();
    QTest::mouseClick(PenManagerForm->sbNormal, Qt::LeftButton);
    QTest::mouseClick(PenManagerForm->sbAirBrush, Qt::LeftButton);
    ASSERT_EQ(PenManagerForm->PenKind, TPenManagerForm::pkAirBrush);
    EXPECT_EQ(second->Palette->GetUseColor(), use);
    EXPECT_EQ(second->Undo->Count(), steps);
    EXPECT_FALSE(second->Modified);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
