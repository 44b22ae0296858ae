// The canvas tab bar: one tab per document window, tinted while its design
// is modified. Each tab's data names its window; the windows call the four
// tab operations as they are made, renamed, activated and destroyed.
#include "viewer/MainForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleOptionTab>
#include <QStyle>
#include <QStylePainter>
#include <QTabBar>

namespace {

struct TCanvasTab {
    QWidget* window = nullptr;  // compared only: the window may be gone already
    bool modified = false;
};

} // namespace

Q_DECLARE_METATYPE(TCanvasTab)

namespace {

QColor colorOf(uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

TCanvasTab tabOf(const QTabBar& bar, int index) { return bar.tabData(index).value<TCanvasTab>(); }

// Paints a modified design's tab in the modified colour.
class TCanvasTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        return QSize(TMainForm::CanvasTabWidth, QTabBar::tabSizeHint(index).height());
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            if (tabOf(*this, i).modified) {
                const QColor tint = colorOf(TMainForm::ModifiedTabColor);
                option.palette.setColor(QPalette::Button, tint);
                option.palette.setColor(QPalette::Window, tint);
                option.palette.setColor(QPalette::Base, tint);
            }
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
    }
};

} // namespace

QTabBar* MakeCanvasTabBar(QWidget* parent) { return new TCanvasTabBar(parent); }

// A long name keeps its start and its end (the extension) with the middle
// elided, in the room the style leaves a tab's text beside its close button;
// the tab's tooltip holds the whole name.
QString TMainForm::CanvasTabCaption(const QString& text) const
{
    const QStyle* style = rztabctrlCanvas->style();
    const int padding = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, rztabctrlCanvas);
    const int close = style->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, rztabctrlCanvas);
    const int room = CanvasTabWidth - padding - close - 8;
    return rztabctrlCanvas->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
}

int TMainForm::CanvasTabIndex(QWidget* window) const
{
    for (int i = 0; i < rztabctrlCanvas->count(); ++i)
        if (tabOf(*rztabctrlCanvas, i).window == window)
            return i;
    return -1;
}

void TMainForm::AddCanvasTab(QWidget* window, const QString& text)
{
    const QSignalBlocker quiet(rztabctrlCanvas);
    const int index = rztabctrlCanvas->addTab(CanvasTabCaption(text));
    rztabctrlCanvas->setTabToolTip(index, text);
    rztabctrlCanvas->setTabData(index, QVariant::fromValue(TCanvasTab { window, false }));
}

void TMainForm::UpdateCanvasTab(QWidget* window, const QString& text, bool modified)
{
    const int index = CanvasTabIndex(window);
    if (index < 0)
        return;
    rztabctrlCanvas->setTabText(index, CanvasTabCaption(text));
    rztabctrlCanvas->setTabToolTip(index, text);
    rztabctrlCanvas->setTabData(index, QVariant::fromValue(TCanvasTab { window, modified }));
    rztabctrlCanvas->update();
}

void TMainForm::SelectCanvasTab(QWidget* window)
{
    const int index = CanvasTabIndex(window);
    if (index < 0)
        return;
    const QSignalBlocker quiet(rztabctrlCanvas);
    rztabctrlCanvas->setCurrentIndex(index);
}

void TMainForm::DeleteCanvasTab(QWidget* window)
{
    const int index = CanvasTabIndex(window);
    if (index < 0)
        return;
    const QSignalBlocker quiet(rztabctrlCanvas);
    rztabctrlCanvas->removeTab(index);
}

void TMainForm::CanvasTabChanged(int index)
{
    if (index < 0)
        return;
    QWidget* window = tabOf(*rztabctrlCanvas, index).window;
    for (QMdiSubWindow* sub : ClientArea->subWindowList()) {
        if (sub->widget() != window)
            continue;
        if (sub->isMinimized())
            sub->showNormal();
        ClientArea->setActiveSubWindow(sub);
        return;
    }
}

void TMainForm::CanvasTabCloseRequested(int index)
{
    if (index < 0 || index >= rztabctrlCanvas->count())
        return;
    QWidget* window = tabOf(*rztabctrlCanvas, index).window;
    for (QMdiSubWindow* sub : ClientArea->subWindowList())
        if (sub->widget() == window) {
            sub->close();  // the document's close query may keep it
            return;
        }
}
