// Before long work: a popup menu still open is closed, and the windows a
// dialog stood over when it closed are painted again at once, while a
// window it never covered is left alone.
#include "foundation/ScreenCatchUp.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// A top-level window that counts its paints.
class Counted : public QWidget {
public:
    int Paints = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QWidget::event(event);
    }
};

TEST(ScreenCatchUp, ClosesOpenMenusAndPaintsAgainTheWindowsUnderAClosedDialog)
{
    WatchClosingWindows(*qApp);
    Counted under, apart;
    under.setGeometry(50, 50, 400, 300);
    apart.setGeometry(550, 100, 200, 200);
    under.show();
    apart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&apart));

    QDialog dialog(&under);
    dialog.setGeometry(100, 100, 200, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QMenu menu(&under);
    menu.addAction(QStringLiteral("Open"));
    // Below both windows: its place needs no paint.
    menu.popup(QPoint(100, 450));
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }, 2000));
    QCoreApplication::processEvents();
    dialog.accept();

    under.Paints = apart.Paints = 0;
    CatchUpScreen();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_GE(under.Paints, 1) << "the window under the dialog kept its old picture";
    EXPECT_EQ(apart.Paints, 0);

    // Nothing closed since: only the window asked for is painted.
    under.Paints = apart.Paints = 0;
    CatchUpScreen(&apart);
    EXPECT_EQ(under.Paints, 0);
    EXPECT_GE(apart.Paints, 1);
}

} // namespace
