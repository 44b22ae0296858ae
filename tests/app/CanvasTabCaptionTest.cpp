// The canvas tabs of new designs as the started program shows them: the
// name is whole, its ending (the only hint of the design's depth) included,
// and it lies inside the room the style leaves it beside the close button.
// The frame shortens captions by their width in the program font; measured
// in the desktop's larger default font, "Noname1.vaz" lost its ending.
#include "FreshAccount.h"
#include "LayoutChecks.h"

#include "viewer/MainImage.h"

#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using CanvasTabCaptionTest = lumora::test::FreshAccountTest;

TEST_F(CanvasTabCaptionTest, ANewDesignsNameShowsWholeInItsTab)
{
    // The first designs of a program just started: Noname1 and Noname2.
    NewDesignCount = 0;
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    newDesign(*frame, 24);
    QTabBar* bar = frame->rztabctrlCanvas;
    ASSERT_EQ(bar->count(), 2);
    const char* const endings[] = { ".vaz", ".tfc" };
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabToolTip(i).toStdString());
        EXPECT_TRUE(bar->tabToolTip(i).endsWith(QLatin1String(endings[i])));
        EXPECT_EQ(bar->tabText(i).toStdString(), bar->tabToolTip(i).toStdString()) << "the whole name";
    }
    const QStringList faults = lumora::test::TabCaptionFaults(*bar, QStringLiteral("canvas tabs"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
