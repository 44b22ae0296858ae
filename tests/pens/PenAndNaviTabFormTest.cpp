// The tab host of the pen window and the overview: docking both windows
// borderless into its tabs and giving them back, and the host's height
// following the tab shown and the pen window's own height.
#include "PenTestSupport.h"

#include "pens/PenAndNaviTabForm.h"
#include "pens/PenManager.h"
#include "viewer/FullView.h"
#include "views/VQStretchImage.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace lumora::test;

class PenAndNaviTab : public PenDocument {
protected:
    void SetUp() override
    {
        PenDocument::SetUp();
        owner = std::make_unique<QWidget>();
        pen = new TPenManagerForm(owner.get());
        overview = new TFullViewForm(owner.get());
    }
    void TearDown() override
    {
        host.reset();
        owner.reset();
        PenDocument::TearDown();
    }

    TPenAndNaviTabForm& dock()
    {
        host = std::make_unique<TPenAndNaviTabForm>(owner.get());
        host->Dock(pen, overview);
        host->show();
        return *host;
    }

    void clickTab(int index)
    {
        QTabBar* bar = host->RzPageControl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    }

    bool overviewPaints() const { return bool(overview->Image->OnPaintImage); }

    std::unique_ptr<QWidget> owner;
    TPenManagerForm* pen = nullptr;
    TFullViewForm* overview = nullptr;
    std::unique_ptr<TPenAndNaviTabForm> host;
};

TEST_F(PenAndNaviTab, DockedWindowsAreBorderlessTabsAndComeBackAsToolWindows)
{
    makeDocument(20, 20);
    pen->show();
    QTest::mouseClick(pen->sbBtnUp, Qt::LeftButton);
    ASSERT_EQ(pen->Expanded, 1);
    TPenAndNaviTabForm& h = dock();
    EXPECT_EQ(PenAndNaviTabForm, &h);
    EXPECT_EQ(pen->parentWidget(), h.TabSheet1);
    EXPECT_EQ(overview->parentWidget(), h.TabSheet2);
    EXPECT_FALSE(pen->isWindow());
    EXPECT_FALSE(overview->isWindow());
    EXPECT_EQ(pen->pos(), QPoint(0, 0));
    EXPECT_EQ(overview->pos(), QPoint(0, 0));
    EXPECT_TRUE(pen->isVisible());
    EXPECT_EQ(h.RzPageControl->tabText(0), pen->windowTitle());
    EXPECT_EQ(h.RzPageControl->tabText(1), overview->windowTitle());
    // Docking returns to the normal pen, collapsed.
    EXPECT_EQ(pen->Expanded, 0);
    EXPECT_EQ(pen->PenKind, TPenManagerForm::pkNormal);
    EXPECT_EQ(h.height(), pen->CollapsedHeight + TPenAndNaviTabForm::PenTabExtra);

    host.reset();
    EXPECT_EQ(PenAndNaviTabForm, nullptr);
    for (QWidget* window : { static_cast<QWidget*>(pen), static_cast<QWidget*>(overview) }) {
        EXPECT_EQ(window->parentWidget(), owner.get());
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(window->isHidden());
    }
    EXPECT_FALSE(bool(pen->FitHost));
    // The pen window sizes itself again without a host.
    pen->show();
    QTest::mouseClick(pen->sbBtnUp, Qt::LeftButton);
    EXPECT_EQ(pen->Expanded, 1);
}

TEST_F(PenAndNaviTab, HeightFollowsTheTabShown)
{
    makeDocument(20, 20);
    TPenAndNaviTabForm& h = dock();
    const int extra = TPenAndNaviTabForm::PenTabExtra;
    EXPECT_FALSE(overviewPaints());

    // Pen tab: the pen window's sizes carry the host.
    QTest::mouseClick(pen->sbBtnUp, Qt::LeftButton);
    ASSERT_EQ(pen->Expanded, 1);
    ASSERT_GT(pen->height(), pen->CollapsedHeight);
    EXPECT_EQ(h.height(), pen->height() + extra);

    // Overview tab: its own height, and it paints the active design.
    clickTab(1);
    ASSERT_EQ(h.RzPageControl->currentIndex(), 1);
    EXPECT_EQ(h.height(), overview->height() + TPenAndNaviTabForm::OverviewTabExtra);
    EXPECT_TRUE(overviewPaints());
    // The pen window changing size meanwhile leaves the host's height.
    const int overviewHeight = h.height();
    pen->CollapsePanels(pen->sbBtnUp, true);
    pen->CollapsePanels(pen->sbBtnUp, false);
    EXPECT_EQ(h.height(), overviewHeight);

    // Back to the pen: collapsed to its buttons, the overview quiet.
    clickTab(0);
    EXPECT_EQ(pen->Expanded, 0);
    EXPECT_EQ(h.height(), pen->CollapsedHeight + extra);
    EXPECT_FALSE(overviewPaints());
}

TEST_F(PenAndNaviTab, OverviewTabWithoutADesignSizesButDoesNotPaint)
{
    ASSERT_EQ(MainImageForm, nullptr);
    TPenAndNaviTabForm& h = dock();
    clickTab(1);
    EXPECT_EQ(h.height(), overview->height() + TPenAndNaviTabForm::OverviewTabExtra);
    EXPECT_FALSE(overviewPaints());
}

} // namespace
