// The vectorizer's progress window: percentage, times, the pass it starts
// by itself once shown, and the cancel flag.
#include "foundation/ProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ProgressFormTest, ControlsCarryTheirNamesAndTexts)
{
    TProgressForm form;
    EXPECT_EQ(form.windowTitle(), "Process Time");
    EXPECT_EQ(form.findChild<QLabel*>("lbTitle")->text(), "Title");
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "Estimated Time");
    EXPECT_EQ(form.findChild<QLabel*>("Label5")->text(), "Elapsed Time");
    EXPECT_EQ(form.findChild<QPushButton*>("btnCancel")->text(), "Cancel");
    EXPECT_EQ(form.findChild<QProgressBar*>("ProgressBar1")->maximum(), 100);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.SetTitle("Vectorizing Stage 3");
    EXPECT_EQ(form.lbTitle->text(), "Vectorizing Stage 3");
}

TEST(ProgressFormTest, HalfWayAfterThirtySecondsProjectsOneMinute)
{
    TProgressForm form;
    form.StartSeconds = 1000;
    form.Clock = [] { return int64_t(1030) * 1000; };
    form.SetProgress(0.5);
    EXPECT_EQ(form.lbRatio->text(), "50%");
    EXPECT_EQ(form.ProgressBar1->value(), 50);
    EXPECT_EQ(form.lbest_time->text(), " 0 :  1 :  0");
    EXPECT_EQ(form.lbela_time->text(), " 0 :  0 : 30");
}

TEST(ProgressFormTest, PercentIsTruncatedAndZeroLeavesTheTimes)
{
    TProgressForm form;
    form.SetProgress(0.256);
    EXPECT_EQ(form.lbRatio->text(), "25%");
    form.lbest_time->clear();
    form.SetProgress(0);
    EXPECT_EQ(form.lbRatio->text(), "0%");
    EXPECT_TRUE(form.lbest_time->text().isEmpty());
}

TEST(ProgressFormTest, TimesSplitIntoHoursMinutesAndSeconds)
{
    EXPECT_EQ(FormatProgressTime(59), " 0 :  0 : 59");
    EXPECT_EQ(FormatProgressTime(3600 * 2 + 61), " 2 :  1 :  1");
}

TEST(ProgressFormTest, ShowingTheFormRunsThePassAndClosesIt)
{
    for (const bool surface : {false, true}) {
        TProgressForm form;
        form.SurfaceMode = surface;
        form.MinObjectSize = 12;
        int lines = 0, surfaces = 0, size = 0;
        form.LinePass = [&] { ++lines; };
        form.SurfacePass = [&](int32_t minimum) {
            ++surfaces;
            size = minimum;
            form.SetProgress(1.0);
        };
        form.exec();
        EXPECT_EQ(lines, surface ? 0 : 1);
        EXPECT_EQ(surfaces, surface ? 1 : 0);
        EXPECT_EQ(size, surface ? 12 : 0);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(ProgressFormTest, CancelSetsTheFlagThePassReads)
{
    TProgressForm form;
    EXPECT_FALSE(form.Cancelled);
    form.btnCancel->click();
    EXPECT_TRUE(form.Cancelled);
}

} // namespace
