// The canvas tab bar: one tab per document window, tinted while its design
// is modified. Each tab's data names its window; the windows call the four
// tab operations as they are made, renamed, activated and destroyed.
#include "viewer/MainForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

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

// Only the current tab shows its close button; a click on another tab
// selects it first.
void showCloseOnCurrentTab(QTabBar& bar)
{
    const auto side = QTabBar::ButtonPosition(bar.style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, &bar));
    for (int i = 0; i < bar.count(); ++i)
        if (QWidget* close = bar.tabButton(i, side))
            close->setVisible(i == bar.currentIndex());
}

// Paints a modified design's tab in the modified colour.
class TCanvasTabBar : public QTabBar {
public:
    explicit TCanvasTabBar(QWidget* parent) : QTabBar(parent)
    {
        connect(this, &QTabBar::currentChanged, this, [this] { showCloseOnCurrentTab(*this); });
    }

protected:
    // The frame changes tabs with the bar's signals blocked: the close
    // buttons follow every change of the tab set as well.
    void tabInserted(int index) override
    {
        QTabBar::tabInserted(index);
        showCloseOnCurrentTab(*this);
    }
    void tabRemoved(int index) override
    {
        QTabBar::tabRemoved(index);
        showCloseOnCurrentTab(*this);
    }

    // The fixed width, widened where the style's margins and the close
    // button leave the caption less room than it takes, so that it is never
    // cut.
    QSize tabSizeHint(int index) const override
    {
        const QSize natural = QTabBar::tabSizeHint(index);
        return QSize(std::max(TMainForm::CanvasTabWidth, natural.width()), natural.height());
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

QTabBar* MakeCanvasTabBar(QWidget* parent)
{
    auto* bar = new TCanvasTabBar(parent);
    bar->setElideMode(Qt::ElideNone);
    return bar;
}

// A caption wider than the tab less 40 pixels keeps as many leading
// characters as fit, followed by "..."; the tab's tooltip holds the whole
// name. The bar itself elides nothing, so what fits shows whole.
QString TMainForm::CanvasTabCaption(const QString& text) const
{
    const int room = CanvasTabWidth - 40;
    const int width = rztabctrlCanvas->fontMetrics().horizontalAdvance(text);
    if (width <= room || text.isEmpty())
        return text;
    const int keep = int(room * text.size() / width) - 3;
    return text.left(std::max(keep, 0)) + QStringLiteral("...");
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
    showCloseOnCurrentTab(*rztabctrlCanvas);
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
