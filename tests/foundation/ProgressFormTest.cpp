// The vectorizer's progress window: percentage, times, the pass it starts
// by itself once shown, and the cancel flag.
#include "foundation/ProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ProgressFormTest, ControlsCarryTheirNamesPlacesAndTexts)
{
    TProgressForm form;
    EXPECT_EQ(form.windowTitle(), "Process Time");
    EXPECT_EQ(form.size(), QSize(549, 48));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Case {
        const char* name;
        QPoint at;
        bool shown;
        const char* text;  // null: not checked
    };
    const Case cases[] = {
        {"ProgressBar1", {13, 7}, true, nullptr},
        {"lbTitle", {13, 32}, true, "Title"},
        {"lbRatio", {496, 32}, true, nullptr},
        {"Label1", {16, 49}, false, "Estimated Time"},
        {"Label5", {16, 69}, false, "Elapsed Time"},
        {"lbest_time", {123, 49}, false, nullptr},
        {"lbela_time", {123, 69}, false, nullptr},
        {"btnCancel", {248, 64}, false, "Cancel"},
    };
    for (const Case& c : cases) {
        auto* control = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(control) << c.name;
        EXPECT_EQ(control->pos(), c.at) << c.name;
        // The form is not shown yet, so isVisible would be false for all of them; isHidden tells
        // which were hidden on purpose. Those sit at y 49 or lower, below the form's height of 48.
        EXPECT_EQ(!control->isHidden(), c.shown) << c.name;
        // A null text also keeps the progress bar away from the casts below, since it is neither a
        // label nor a button.
        if (!c.text)
            continue;
        if (auto* label = qobject_cast<QLabel*>(control))
            EXPECT_EQ(label->text(), c.text) << c.name;
        else
            EXPECT_EQ(qobject_cast<QPushButton*>(control)->text(), c.text) << c.name;
    }
    auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
    EXPECT_EQ(bar->size(), QSize(524, 16));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    form.SetTitle("Vectorizing Stage 3");
    EXPECT_EQ(form.findChild<QLabel*>("lbTitle")->text(), "Vectorizing Stage 3");
}

TEST(ProgressFormTest, HalfWayAfterThirtySecondsProjectsOneMinute)
{
    TProgressForm form;
    // StartSeconds is in seconds and Clock in milliseconds: 1030 s against 1000 s is 30 s elapsed.
    // Half the work in 30 s projects 30 / 0.5 = 60 s, so lbest_time holds the whole duration, not
    // the time left.
    form.StartSeconds = 1000;
    form.Clock = [] { return int64_t(1030) * 1000; };
    form.SetProgress(0.5);
    EXPECT_EQ(form.findChild<QLabel*>("lbRatio")->text(), "50%");
    EXPECT_EQ(form.findChild<QProgressBar*>("ProgressBar1")->value(), 50);
    EXPECT_EQ(form.findChild<QLabel*>("lbest_time")->text(), " 0 :  1 :  0");
    EXPECT_EQ(form.findChild<QLabel*>("lbela_time")->text(), " 0 :  0 : 30");
}

TEST(ProgressFormTest, ATinyFirstFractionCapsTheEstimate)
{
    TProgressForm form;
    form.StartSeconds = 0;
    form.Clock = [] { return int64_t(100) * 1000; };
    // 100 / 1e-12 is 1e14 seconds, far beyond a 32-bit integer, so the estimate has to stop at
    // INT32_MAX.
    form.SetProgress(1e-12);
    EXPECT_EQ(form.findChild<QLabel*>("lbRatio")->text(), "0%");
    EXPECT_EQ(form.findChild<QLabel*>("lbest_time")->text(), FormatProgressTime(INT32_MAX));
    EXPECT_EQ(form.findChild<QLabel*>("lbela_time")->text(), " 0 :  1 : 40");
}

TEST(ProgressFormTest, PercentIsTruncatedAndZeroLeavesTheTimes)
{
    TProgressForm form;
    // 25.6 percent shows as 25; rounding would give 26.
    form.SetProgress(0.256);
    EXPECT_EQ(form.lbRatio->text(), "25%");
    form.lbest_time->clear();
    // A fraction of zero gives nothing to project from, so the times are left as they were.
    // Clearing the label first makes an unwanted write visible.
    form.SetProgress(0);
    EXPECT_EQ(form.lbRatio->text(), "0%");
    EXPECT_TRUE(form.lbest_time->text().isEmpty());
}

TEST(ProgressFormTest, TimesSplitIntoHoursMinutesAndSeconds)
{
    EXPECT_EQ(FormatProgressTime(59), " 0 :  0 : 59");
    // 7261 s is 2 h, 1 min and 1 s. Each part is padded with a blank to two places.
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
        // exec returns once the form has closed itself after the pass. The line pass reports no
        // progress, so closing must not depend on reaching 100 percent.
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
    // The button is hidden, but click needs it enabled, not visible.
    form.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_TRUE(form.Cancelled);
}

} // namespace
