/*
 * Holds the pen window and the overview as children of two tab pages and keeps the host as high as
 * the page in view. Dock saves each window's flags, reparents it and, for the pen, sets the
 * FitHost callback through which later height changes come back to FitHeight. A tab change runs
 * RzPageControlChange, which resizes the host and turns the overview's painting on or off. The
 * destructor has to undock before the widget tree is torn down, because the tab pages would
 * otherwise delete the windows they hold.
 */
#include "pens/PenAndNaviTabForm.h"

#include "pens/PenManager.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"

#include <QShowEvent>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

TPenAndNaviTabForm* PenAndNaviTabForm = nullptr;

namespace {

constexpr int HostClientWidth = 204;
constexpr int HostClientHeight = 123;
constexpr int PenTab = 0;
constexpr int OverviewTab = 1;

} // namespace

TPenAndNaviTabForm::TPenAndNaviTabForm(QWidget* owner)
    : QWidget(owner, owner ? Qt::Tool : Qt::Window)
{
    setObjectName(QStringLiteral("PenAndNaviTabForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RzPageControl = new QTabWidget(this);
    RzPageControl->setObjectName(QStringLiteral("RzPageControl"));
    RzPageControl->setDocumentMode(true);
    // Tabs 19 pixels high in the host's light grey, edged in its flat grey;
    // the tab under the pointer is marked (hot tracking).
    RzPageControl->tabBar()->setAttribute(Qt::WA_Hover);
    RzPageControl->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: rgb(247, 246, 245); border: 1px solid rgb(145, 155, 156); height: 17px;"
        " padding: 0 8px; }"
        "QTabBar::tab:hover { background: palette(highlight); color: palette(highlighted-text); }"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    RzPageControl->addTab(TabSheet1, QString());
    RzPageControl->addTab(TabSheet2, QString());
    layout->addWidget(RzPageControl);
    resize(HostClientWidth, HostClientHeight);

    // The tab is selected before the signal is connected, so RzPageControlChange does not run on a
    // half-built host.
    RzPageControl->setCurrentIndex(PenTab);
    if (PenManagerForm)
        resize(width(), PenManagerForm->height() + PenTabExtra);
    clearOverviewPaint();
    connect(RzPageControl, &QTabWidget::currentChanged, this, [this] { RzPageControlChange(); });
    PenAndNaviTabForm = this;
}

TPenAndNaviTabForm::~TPenAndNaviTabForm()
{
    if (PenAndNaviTabForm == this)
        PenAndNaviTabForm = nullptr;
    undock();
}

void TPenAndNaviTabForm::Dock(TPenManagerForm* pen, TFullViewForm* overview)
{
    if (pen) {
        pen_ = pen;
        // The flags are read before setParent replaces them; undock needs them to make a tool
        // window again.
        penFlags_ = pen->windowFlags();
        pen->setParent(TabSheet1, Qt::Widget);
        // FitHost must be in place before ResetPen, whose collapse then reports its height here: a
        // collapsed pen window of 85 pixels makes the host 135 high.
        pen->FitHost = [this](int h) { FitHeight(h); };
        pen->ResetPen();
        TabSheet1->setWindowTitle(pen->windowTitle());
        RzPageControl->setTabText(PenTab, pen->windowTitle());
        pen->move(0, 0);
        pen->show();
    }
    if (overview) {
        overview_ = overview;
        overviewFlags_ = overview->windowFlags();
        overview->setParent(TabSheet2, Qt::Widget);
        TabSheet2->setWindowTitle(overview->windowTitle());
        RzPageControl->setTabText(OverviewTab, overview->windowTitle());
        overview->move(0, 0);
        overview->show();
    }
    // The host's own title names the windows it holds.
    QStringList titles;
    for (int tab = 0; tab < RzPageControl->count(); ++tab)
        if (!RzPageControl->tabText(tab).isEmpty())
            titles << RzPageControl->tabText(tab);
    setWindowTitle(titles.join(QStringLiteral(" / ")));
    // The pen window's width decides the host's.
    const int width = std::max(HostClientWidth, pen ? pen->width() : 0);
    resize(width, pen ? pen->height() + PenTabExtra : height());
    if (RzPageControl->currentIndex() == PenTab)
        clearOverviewPaint();
}

void TPenAndNaviTabForm::undock()
{
    // Back to the frame as tool windows, hidden, the pen at its normal pen;
    // the frame shows them.
    QWidget* frame = parentWidget();
    if (TFullViewForm* overview = overview_) {
        overview->hide();
        overview->setParent(frame, overviewFlags_);
        overview->hide();
        // Painting was off unless the overview's tab was current, so it is turned on again for the
        // active design.
        if (MainImageForm)
            overview->SetPicturePaint(MainImageForm->iMainImage);
    }
    if (TPenManagerForm* pen = pen_) {
        pen->hide();
        // Cleared before ResetPen, so the reset no longer resizes a host that is going away.
        pen->FitHost = nullptr;
        pen->setParent(frame, penFlags_);
        pen->ResetPen();
        pen->hide();
    }
    pen_ = nullptr;
    overview_ = nullptr;
}

void TPenAndNaviTabForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // only a show by the program refreshes the titles.
    if (!event->spontaneous())
        FormShow();
}

void TPenAndNaviTabForm::FormShow()
{
    if (overview_)
        RzPageControl->setTabText(OverviewTab, overview_->windowTitle());
    if (pen_)
        RzPageControl->setTabText(PenTab, pen_->windowTitle());
}

void TPenAndNaviTabForm::RzPageControlChange()
{
    const int index = RzPageControl->currentIndex();
    if (index < 0)
        return;
    // With no overview docked, its tab falls through to the pen branch below.
    if (RzPageControl->widget(index) == TabSheet2 && overview_) {
        resize(width(), overview_->height() + OverviewTabExtra);
        if (!MainImageForm)
            return;
        // While its tab was hidden the overview followed no design.
        if (overview_->AttachedView() != MainImageForm->iMainImage)
            overview_->SetImage(MainImageForm->iMainImage);
        else
            overview_->SetPicturePaint(MainImageForm->iMainImage);
        return;
    }
    if (pen_) {
        // Collapsing fits the host through FitHeight.
        pen_->CollapsePanels(this, true);
        resize(width(), pen_->height() + PenTabExtra);
    }
    clearOverviewPaint();
}

void TPenAndNaviTabForm::FitHeight(int height)
{
    raise();
    // While the overview is shown its own height rules; the pen tab takes its height when it is
    // chosen again.
    if (RzPageControl->currentIndex() != OverviewTab)
        resize(width(), height + PenTabExtra);
}

void TPenAndNaviTabForm::clearOverviewPaint()
{
    // Before Dock the host has no overview of its own, so the constructor's call reaches the
    // global one.
    if (TFullViewForm* overview = overview_ ? overview_.data() : FullViewForm)
        overview->SetPicturePaint(nullptr);
}
