// The tab host of the pen window and the overview: one tool window of the
// frame showing one of them at a time. While docked, both windows are
// borderless children of the host's tab pages; the host returns them to the
// frame as hidden tool windows when it is destroyed, so freeing the host is
// all it takes to dissolve it.
//
// The host's height follows the tab shown: the pen window's client height
// plus 50, or the overview's plus 25. The overview paints only while its tab
// is the current one.
#pragma once

#include <QPointer>
#include <QWidget>

class QTabWidget;
class TFullViewForm;
class TPenManagerForm;

class TPenAndNaviTabForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int PenTabExtra = 50;
    static constexpr int OverviewTabExtra = 25;

    // owner: the frame. Selects the pen tab and fits the height to the pen
    // window (when there is one).
    explicit TPenAndNaviTabForm(QWidget* owner);
    ~TPenAndNaviTabForm() override;

    // Moves the pen window (back to the normal pen) into the first tab and
    // the overview into the second, both borderless; either may be none.
    void Dock(TPenManagerForm* pen, TFullViewForm* overview);

    void FormShow();
    void RzPageControlChange();
    // The pen window's new client height: the host comes to the front and,
    // unless the overview tab is shown, takes that height plus 50.
    void FitHeight(int height);

    QTabWidget* RzPageControl = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void undock();
    void clearOverviewPaint();

    QPointer<TPenManagerForm> pen_;
    QPointer<TFullViewForm> overview_;
    Qt::WindowFlags penFlags_;
    Qt::WindowFlags overviewFlags_;
};

// The host while it exists; none otherwise.
extern TPenAndNaviTabForm* PenAndNaviTabForm;
