// The work-area list's size captions in each unit, the entries it keeps of
// a selection, and its buttons on a list without a design.
#include "NavTestSupport.h"

#include "viewer/WindowLibForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using WindowLibTest = navtest::NavFixture;

// Checks the form's two static helpers on plain values, then clicks through a form that has no
// design. Captions are expected in dots for unit 0, in dots divided by the DPI for unit 1, and in
// that quotient times 2.54 for unit 2.
TEST_F(WindowLibTest, CaptionsGiveTheSizeInTheDesignsUnit)
{
    // For unit 2, 254 dots at 100 DPI give 254 / 100 * 2.54 = 6.4516, shown as 6.45.
    struct Case {
        int32_t width, height;
        int unit, dpi;
        const char* caption;
    } const cases[] = {
        {320, 160, 1, 160, "2.00X1.00"},
        {320, 160, 0, 160, "320X160"},
        {254, 127, 2, 100, "6.45X3.23"},
        {1, 3, 1, 2, "0.50X1.50"},
        {320, 160, 2, 0, "320X160"},  // no DPI: dots
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWindowLibForm::SizeCaption(c.width, c.height, c.unit, c.dpi), QString::fromLatin1(c.caption))
            << c.caption;
}

TEST_F(WindowLibTest, AnEntryKeepsTheShapeMovedToTheOrigin)
{
    QRegion region(40, 30, 10, 5);
    region += QRect(45, 35, 20, 10);
    TWorkAreaEntry entry;
    ASSERT_TRUE(TWindowLibForm::EntryOf(region, entry));
    // The two parts span columns 40 to 64 and rows 30 to 44, hence 25 by 15.
    EXPECT_EQ(entry.Width, 25);
    EXPECT_EQ(entry.Height, 15);
    EXPECT_EQ(entry.Region, region.translated(-40, -30));
    EXPECT_FALSE(TWindowLibForm::EntryOf(QRegion(), entry));
}

TEST_F(WindowLibTest, WithoutADesignTheButtonsChangeNothing)
{
    TWindowLibForm form;
    form.show();
    // Children of a hidden form report themselves invisible, so the next check means something
    // only once the form is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(form.SpeedButton2->isVisible());
    EXPECT_FALSE(form.SpeedButton4->isEnabled());
    EXPECT_FALSE(form.SpeedButton4->toolTip().isEmpty());
    EXPECT_FALSE(form.Read->isEnabled());
    EXPECT_FALSE(form.SpeedButton3->isEnabled());
    // A disabled button ignores the click, so no entry may appear.
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    EXPECT_TRUE(form.Entries.empty());
    EXPECT_TRUE(form.Label1->text().endsWith(QStringLiteral(" 0")));
    int closed = 0;
    // Adds 1 only if the form passes itself as the sender.
    form.OnClosed = [&](QObject* sender) { closed += sender == &form; };
    QTest::mouseClick(form.Exit, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closed, 1);
}

} // namespace
