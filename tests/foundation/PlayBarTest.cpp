// The play bar's states (direction, timer, which button is down) and the
// gauge's clamping, repainting and bar drawing.
#include "PrintQt.h"
#include "foundation/Complay.h"
#include "foundation/Pgauge.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One row for each button: direction is 1 for the review buttons, 2 for the forward ones and 0 for
// stop. The interval is the timer's period in milliseconds, shorter for the faster buttons.
struct PlayCase {
    TPlayBarBtn button;
    uint8_t direction;
    int interval;
    bool running;
};

TEST(PlayBar, EachButtonSetsDirectionAndInterval)
{
    const PlayCase cases[] = {
        {nbSFFR, 1, 1, true}, {nbSFR, 1, 1000, true}, {nbSR, 1, 2000, true}, {nbSP, 0, 0, false},
        {nbSF, 2, 2000, true}, {nbSFF, 2, 1000, true}, {nbSFFF, 2, 1, true},
    };
    // One bar serves the whole table, so each row after the first also checks that the previous
    // button is released without a stop in between.
    TPlayBar bar;
    std::vector<TPlayBarBtn> clicked;
    bar.FOnPlayBarClick = [&](TPlayBar* sender, TPlayBarBtn b) {
        EXPECT_EQ(sender, &bar);
        clicked.push_back(b);
    };
    for (const PlayCase& c : cases) {
        QTest::mouseClick(bar.Buttons[c.button], Qt::LeftButton);
        EXPECT_EQ(bar.FDirection, c.direction) << bar.BtnTypeName(c.button);
        EXPECT_EQ(bar.FTimer->interval(), c.interval) << bar.BtnTypeName(c.button);
        EXPECT_EQ(bar.FTimer->isActive(), c.running) << bar.BtnTypeName(c.button);
        for (int i = 0; i < TPlayBar::ButtonCount; ++i)
            EXPECT_EQ(bar.Buttons[i]->isChecked(), i == c.button) << bar.BtnTypeName(c.button) << " " << i;
        EXPECT_EQ(bar.FocusedButton, c.button);
    }
    // The callback must come once per click, the stop button included.
    EXPECT_EQ(clicked.size(), std::size(cases));
}

TEST(PlayBar, StartsStoppedWithTheStopButtonDown)
{
    TPlayBar bar;
    EXPECT_EQ(bar.size(), QSize(204, 20));
    EXPECT_EQ(bar.FDirection, 0);
    EXPECT_FALSE(bar.FTimer->isActive());
    // A fresh bar holds 1000 ms with the timer off, while SetInit and the stop button leave 0.
    EXPECT_EQ(bar.FTimer->interval(), 1000);
    EXPECT_TRUE(bar.Buttons[nbSP]->isChecked());
    EXPECT_EQ(bar.FocusedButton, nbSP);
    for (int i = 0; i < TPlayBar::ButtonCount; ++i) {
        // Seven buttons of 29 pixels after a margin of 1 give 1 + 7 * 29 = 204, the bar's width.
        EXPECT_EQ(bar.Buttons[i]->geometry(), QRect(1 + 29 * i, 0, 29, 19));
        EXPECT_EQ(bar.Buttons[i]->FIndex, i);
        const QImage glyph = TPlayBar::Glyph(TPlayBarBtn(i));
        EXPECT_EQ(glyph.size(), i == nbSP ? QSize(20, 13) : QSize(28, 13));
        EXPECT_LE(glyph.colorCount(), 16);
    }
}

TEST(PlayBar, FastFastForwardWhileReviewSwitchesAtOnce)
{
    TPlayBar bar;
    QTest::mouseClick(bar.Buttons[nbSR], Qt::LeftButton);
    ASSERT_EQ(bar.FDirection, 1);
    QTest::mouseClick(bar.Buttons[nbSFFF], Qt::LeftButton);
    EXPECT_EQ(bar.FDirection, 2);
    EXPECT_EQ(bar.FTimer->interval(), 1);
    EXPECT_FALSE(bar.Buttons[nbSR]->isChecked());
    EXPECT_TRUE(bar.Buttons[nbSFFF]->isChecked());
    // A click on the button already down keeps it down.
    QTest::mouseClick(bar.Buttons[nbSFFF], Qt::LeftButton);
    EXPECT_TRUE(bar.Buttons[nbSFFF]->isChecked());
}

TEST(PlayBar, TicksWhilePlayingAndNeverAfterSetInit)
{
    TPlayBar bar;
    int ticks = 0;
    bar.SetOnPlay([&] { ++ticks; });
    QTest::mouseClick(bar.Buttons[nbSFFF], Qt::LeftButton);
    // The wait runs the event loop, without which the timer could not fire at all.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
    bar.SetInit();
    EXPECT_EQ(bar.FDirection, 0);
    EXPECT_FALSE(bar.FTimer->isActive());
    // An active QTimer with interval 0 fires on each pass of the event loop, so the timer has to
    // be stopped as well as reset.
    EXPECT_EQ(bar.FTimer->interval(), 0);
    EXPECT_TRUE(bar.Buttons[nbSP]->isChecked());
    EXPECT_FALSE(bar.Buttons[nbSFFF]->isChecked());
    const int stoppedAt = ticks;
    // At 1 ms a timer still running would add many ticks in this time, so an unchanged count shows
    // that it is off.
    QTest::qWait(60);
    EXPECT_EQ(ticks, stoppedAt);
    // The stop button stops as well.
    QTest::mouseClick(bar.Buttons[nbSFFR], Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ticks > stoppedAt, 2000);
    QTest::mouseClick(bar.Buttons[nbSP], Qt::LeftButton);
    const int stoppedAgain = ticks;
    QTest::qWait(60);
    EXPECT_EQ(ticks, stoppedAgain);
}

TEST(PlayBar, HintLinesReplaceOnlyTheirOwnButton)
{
    TPlayBar bar;
    // An empty or absent line keeps the button's built-in hint. Lines beyond the seventh are
    // dropped: in the second call h finds no button.
    bar.SetHints({"", "Previous colour way"});
    EXPECT_EQ(bar.Buttons[nbSFFR]->toolTip(), "Fast fast review");
    EXPECT_EQ(bar.Buttons[nbSFR]->toolTip(), "Previous colour way");
    EXPECT_EQ(bar.Buttons[nbSR]->toolTip(), "Review");
    EXPECT_EQ(bar.Buttons[nbSFFF]->toolTip(), "Fast fast forward");
    bar.SetHints({"a", "b", "c", "d", "e", "f", "g", "h"});
    EXPECT_EQ(bar.Buttons[nbSFFF]->toolTip(), "g");
}

TEST(PlayBar, MouseDownMovesTheFocusedButtonAndTakesTheFocus)
{
    QWidget form;
    auto* bar = new TPlayBar(&form);
    bar->setFocusPolicy(Qt::StrongFocus);
    form.show();
    // hasFocus is true only inside an active window, so the check below depends on this
    // activation.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(bar->Buttons[nbSF], Qt::LeftButton);
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_EQ(bar->FocusedButton, nbSF);
}

// Counts the paint events that really arrive, which tells a skipped repaint from one that draws
// the same picture.
class CountingGauge : public VQGauge {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        VQGauge::paintEvent(event);
    }
};

TEST(Gauge, ProgressIsClampedAndRepaintsOnlyWhenThePercentChanges)
{
    CountingGauge gauge;
    gauge.SetKind(VQGauge::gkVerticalBar);
    gauge.SetMaxValue(255);
    gauge.resize(20, 100);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    QTRY_VERIFY(gauge.paints > 0);
    // Taken after the first paint, so that showing the window does not count as a repaint.
    const int before = gauge.paints;
    // 2 of 255 is 0.78 percent, cut to the 0 already on show. 128 of 255 is 50.2 percent and must
    // repaint as 50.
    gauge.SetProgress(2);  // 0 %
    QTest::qWait(30);
    EXPECT_EQ(gauge.paints, before);
    gauge.SetProgress(128);  // 50 %
    QTRY_VERIFY(gauge.paints > before);
    EXPECT_EQ(gauge.PercentDone(), 50);
    gauge.SetProgress(400);
    EXPECT_EQ(gauge.Progress(), 255);
    gauge.SetProgress(-5);
    EXPECT_EQ(gauge.Progress(), 0);
    gauge.SetMinValue(300);  // above the maximum: refused
    EXPECT_EQ(gauge.MinValue(), 0);
    gauge.SetProgress(200);
    // Lowering the maximum below the current 200 pulls the progress down with it.
    gauge.SetMaxValue(100);
    EXPECT_EQ(gauge.Progress(), 100);
}

TEST(Gauge, VerticalBarFillsFromTheBottom)
{
    VQGauge gauge;
    gauge.SetKind(VQGauge::gkVerticalBar);
    gauge.SetMaxValue(255);
    gauge.SetForeColor(Qt::red);
    gauge.SetBackColor(Qt::white);
    gauge.SetShowText(false);
    gauge.resize(12, 102);
    // The inner rows run from 1 to 100. 51 of 255 is 20 percent, so red covers rows 81 to 100, and
    // the pixels at 81 and 80 test both sides of the edge.
    gauge.SetProgress(51);  // 20 % of the 100 inner rows
    const QImage image = gauge.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(6, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(6, 81)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(6, 80)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(6, 1)), QColor(Qt::white));
}

} // namespace
