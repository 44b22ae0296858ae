// The canvas tabs' captions lie whole inside the room the style leaves them
// beside the close button: "Noname2.tfc" was cut on both sides.
#include "FreshAccount.h"

#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using CanvasTabCaptionTest = lumora::test::FreshAccountTest;

TEST_F(CanvasTabCaptionTest, ANewDesignsNameShowsWholeInItsTab)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    newDesign(*frame, 24);
    QTabBar* bar = frame->rztabctrlCanvas;
    ASSERT_EQ(bar->count(), 2);
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        QStyleOptionTab option;
        option.initFrom(bar);
        option.rect = bar->tabRect(i);
        option.text = bar->tabText(i);
        option.shape = bar->shape();
        option.rightButtonSize
            = bar->tabButton(i, QTabBar::RightSide) ? bar->tabButton(i, QTabBar::RightSide)->size() : QSize();
        option.leftButtonSize
            = bar->tabButton(i, QTabBar::LeftSide) ? bar->tabButton(i, QTabBar::LeftSide)->size() : QSize();
        const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        const int needed = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
        EXPECT_GE(room.width(), needed) << "the caption is cut on both sides";
    }
}

} // namespace
