// The View menu and the frame's small controls in the whole program, by
// mouse: the pen and overview tab host built and dissolved, the status bar
// and the canvas tab bar hidden and shown, the items that wait or are not
// shown, the canvas tabs' popup menu and the low-memory notice.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "foundation/StatusBar.h"
#include "pens/PenAndNaviTabForm.h"
#include "pens/PenManager.h"
#include "viewer/FullView.h"
#include "views/VQStretchImage.h"

#include <QContextMenuEvent>
#include <QHoverEvent>
#include <QFrame>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ViewMenuEndToEndTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        view = frameMenu(*frame, "ViewItem");
        ASSERT_NE(view, nullptr);
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return PenManagerForm && PenManagerForm->isVisible(); }, 2000));
    }

    // The item's check mark as the open menu shows it.
    bool checkedInMenu(QAction* item)
    {
        const bool open = openMenu(*frame, view);
        const bool checked = open && item->isChecked();
        closeMenus();
        return checked;
    }

    void clickView(const char* name)
    {
        QAction* item = frameItem(*frame, name);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(clickMenuItem(*frame, view, item)) << name;
    }

    static void clickTab(TPenAndNaviTabForm& host, int index)
    {
        QTabBar* bar = host.RzPageControl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    }

    TMainForm* frame = nullptr;
    QMenu* view = nullptr;
};

TEST_F(ViewMenuEndToEndTest, PenAndFullviewOnThenOffLeavesBothWindowsApartAndShown)
{
    TPenManagerForm* pen = PenManagerForm;
    TFullViewForm* overview = FullViewForm;
    ASSERT_TRUE(pen && overview);
    QAction* hostItem = frameItem(*frame, "VPenandFullviewItem");
    ASSERT_FALSE(checkedInMenu(hostItem));

    clickView("VPenandFullviewItem");
    ASSERT_NE(PenAndNaviTabForm, nullptr);
    TPenAndNaviTabForm& host = *PenAndNaviTabForm;
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(pen->parentWidget(), host.TabSheet1);
    EXPECT_EQ(overview->parentWidget(), host.TabSheet2);
    EXPECT_TRUE(checkedInMenu(hostItem));
    // While docked the pen and overview items wait.
    EXPECT_FALSE(enabledInMenu(*frame, view, frameItem(*frame, "VPenItem")));
    EXPECT_FALSE(enabledInMenu(*frame, view, frameItem(*frame, "VFullViewItem")));
    EXPECT_TRUE(MainImageForm->iMainImage->isEnabled());

    // The tabs: 19 pixels high, light grey edged in the flat grey; the one
    // under the pointer is marked.
    QTabBar* bar = host.RzPageControl->tabBar();
    EXPECT_EQ(bar->tabRect(0).height(), 19);
    const QRect other = bar->tabRect(1);
    QImage tabs = bar->grab().toImage();
    EXPECT_EQ(tabs.pixelColor(other.left() + 4, other.center().y()), QColor(247, 246, 245));
    EXPECT_EQ(tabs.pixelColor(other.left(), other.center().y()), QColor(145, 155, 156));
    // The pointer over the other tab, as the window system reports it (an
    // offscreen window gets no hover from synthesised moves).
    const QPointF over(other.center());
    QHoverEvent hover(QEvent::HoverMove, over, bar->mapToGlobal(over), QPointF(-1, -1));
    QApplication::sendEvent(bar, &hover);
    QApplication::processEvents();
    tabs = bar->grab().toImage();
    EXPECT_NE(tabs.pixelColor(other.left() + 4, other.center().y()), QColor(247, 246, 245)) << "hot tracking";

    // Heights per tab.
    EXPECT_EQ(host.height(), pen->height() + TPenAndNaviTabForm::PenTabExtra);
    clickTab(host, 1);
    EXPECT_EQ(host.height(), overview->height() + TPenAndNaviTabForm::OverviewTabExtra);
    EXPECT_TRUE(overview->isVisible());
    EXPECT_TRUE(bool(overview->Image->OnPaintImage));
    clickTab(host, 0);
    EXPECT_EQ(host.height(), pen->height() + TPenAndNaviTabForm::PenTabExtra);
    EXPECT_TRUE(pen->isVisible());

    // Closed by its own button, the host unchecks its item; the item brings it back.
    host.close();
    EXPECT_FALSE(checkedInMenu(hostItem));
    clickView("VPenandFullviewItem");
    ASSERT_EQ(PenAndNaviTabForm, &host);
    EXPECT_TRUE(host.isVisible());

    // Off again: two tool windows of the frame, both shown.
    clickView("VPenandFullviewItem");
    EXPECT_EQ(PenAndNaviTabForm, nullptr);
    EXPECT_TRUE(frame->ToolWindows.PenAndNaviTab.isNull());
    for (QWidget* window : { static_cast<QWidget*>(pen), static_cast<QWidget*>(overview) }) {
        EXPECT_EQ(window->parentWidget(), frame);
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_FALSE(checkedInMenu(hostItem));
    EXPECT_TRUE(enabledInMenu(*frame, view, frameItem(*frame, "VPenItem")));
    EXPECT_TRUE(checkedInMenu(frameItem(*frame, "VPenItem")));
    EXPECT_TRUE(checkedInMenu(frameItem(*frame, "VFullViewItem")));
    EXPECT_EQ(overview->AttachedView(), MainImageForm->iMainImage);
    // The pen window works on its own again: its button expands it.
    QTest::mouseClick(pen->sbBtnUp, Qt::LeftButton);
    EXPECT_EQ(pen->Expanded, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ViewMenuEndToEndTest, StatusBarAndCanvasTabItemsHideAndShowTheirBars)
{
    QAction* statusItem = frameItem(*frame, "VStatusBarItem");
    QAction* tabItem = frameItem(*frame, "VCanvasTabItem");
    ASSERT_TRUE(checkedInMenu(statusItem));
    clickView("VStatusBarItem");
    EXPECT_FALSE(frame->StatusBar->isVisible());
    EXPECT_FALSE(checkedInMenu(statusItem));
    clickView("VStatusBarItem");
    EXPECT_TRUE(frame->StatusBar->isVisible());
    EXPECT_TRUE(checkedInMenu(statusItem));

    ASSERT_TRUE(checkedInMenu(tabItem));
    QTabBar* tabs = frame->rztabctrlCanvas;
    clickView("VCanvasTabItem");
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_FALSE(checkedInMenu(tabItem));
    // A design made while the bar is hidden has its tab once it is back.
    newDesign(*frame, 24);
    clickView("VCanvasTabItem");
    EXPECT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabToolTip(1), MainImageForm->FileName);

    // The order-sheet editor is there; the items without behaviour are not.
    QAction* lumWork = frameItem(*frame, "VLumWork");
    ASSERT_TRUE(openMenu(*frame, view));
    EXPECT_TRUE(lumWork->isVisible());
    EXPECT_TRUE(lumWork->isEnabled());
    for (QAction* item : view->actions())
        for (const char* hidden : { "Tools Rearrange", "Program Update" })
            EXPECT_FALSE(item->isVisible() && item->text().contains(QLatin1String(hidden))) << hidden;
    closeMenus();
}

TEST_F(ViewMenuEndToEndTest, CanvasTabPopupPrintsAndClosesTheDesign)
{
    QTabBar* tabs = frame->rztabctrlCanvas;
    ASSERT_EQ(tabs->count(), 1);
    QMenu* popup = frame->pumnCanvasTab;
    auto openPopup = [tabs, popup] {
        const QPoint at = tabs->tabRect(0).center();
        QContextMenuEvent press(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
        QSpontaneKeyEvent::setSpontaneous(&press);
        qApp->notify(tabs, &press);
        return QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000);
    };
    // "Print" opens the print dialog (cancelled here).
    QStringList dialogs;
    frame->ExecModal = [&dialogs](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(openPopup());
    EXPECT_TRUE(frame->mnitmPrintTab->isEnabled());
    ASSERT_TRUE(clickItem(popup, frame->mnitmPrintTab));
    EXPECT_EQ(dialogs, QStringList { "TTPrintForm" });

    ASSERT_TRUE(openPopup());
    EXPECT_TRUE(frame->mnitmCloseTab->isEnabled());
    ASSERT_TRUE(clickItem(popup, frame->mnitmCloseTab));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->MDIChildCount(), 0);
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_EQ(tabs->currentIndex(), -1);
}

TEST_F(ViewMenuEndToEndTest, LowMemoryNoticeAtTheFramesBottomRight)
{
    double share = 0.09;
    int ticks = 0;
    frame->MemoryProbe = [&](double& total, double& available) {
        total = 16e9;
        available = total * share;
        ++ticks;
        return true;
    };
    frame->MemoryTimer->setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 2000));
    ASSERT_TRUE(frame->MemPanel->isVisible());
    EXPECT_EQ(frame->MemLabel1->text(), QStringLiteral("9%"));
    const QRect panel = frame->MemPanel->geometry();
    EXPECT_LE(panel.right(), frame->rect().right());
    EXPECT_GT(panel.left(), frame->width() / 2);
    EXPECT_LE(panel.bottom(), frame->StatusBar->geometry().top());
    share = 0.10;
    ticks = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 2000));
    EXPECT_FALSE(frame->MemPanel->isVisible());
    frame->MemoryProbe = nullptr;
}

} // namespace
