// The frame's own small controls: the low-memory notice, the mouse wheel
// handed to the grouping and colour combo tools, the logo link in the status
// bar, the tab bar rebuilt by View > Canvas Tab, and the display change.
#include "viewer/MainFormTestSupport.h"

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SarvikFileDetail.h"
#include "foundation/StatusBar.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <cstdlib>
#include <vector>

using namespace frametest;

namespace {

// Saves an 8-bit design with a grey palette as a .vaz file, so that a test can open it through the
// frame. The document record only points at the local view, palette and work area, so they must
// live until SaveToFile returns. A failed ASSERT leaves this helper alone: the test is marked as
// failed, but its body runs on.
void writeViewTestDesign(const QString& folder, const QString& name, int width, int height)
{
    VQLayerImage view;
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
    VQWorkArea workArea(&view.CurrentBitmap);
    TDesignDocument document;
    document.Layers = &view;
    document.Palette = &palette;
    document.WorkArea = &workArea;
    document.ColorTable = designfile::PaletteQuads(palette);
    ASSERT_TRUE(view.Create(width, height, 8, 0x01000001, document.ColorTable.data()));
    workArea.MaskDepth = 8;
    document.CanvasSize.DPI = 160;
    SetCanvasSize(document.CanvasSize, pkCustom, width, height);
    ASSERT_EQ(SaveToFile(document, folder, name, 2, ftVaz), NoError);
}

// The tool palette as the frame sees it: one active tool that records the
// wheel turns it is handed.
class WheelToolPalette : public TToolPaletteHook {
public:
    // Installs itself as the global hook and remembers the one before, which the destructor puts
    // back. Nested instances must therefore go in the reverse order of their making.
    explicit WheelToolPalette(int tool) : tool_(tool), previous_(ToolPaletteHook) { ToolPaletteHook = this; }
    ~WheelToolPalette() override { ToolPaletteHook = previous_; }
    int ActiveToolId() override { return tool_; }
    void ActiveToolMouseWheel(Qt::KeyboardModifiers shift, int delta) override { turns.push_back({ shift, delta }); }
    std::vector<std::pair<Qt::KeyboardModifiers, int>> turns;

private:
    int tool_;
    TToolPaletteHook* previous_;
};

// Delivers one vertical wheel turn at the centre of the widget, as an angle with no pixel
// distance. The event is marked as spontaneous, like one from the window system, and goes through
// notify because sendEvent would clear that mark again.
void turnViewTestWheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPoint at = widget->rect().center();
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
        modifiers, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
}

// Receives the addresses the program asks the desktop to open.
class HomePageCatcher : public QObject {
    Q_OBJECT
public:
    // While this object lives, Qt hands https addresses to the slot named here instead of starting
    // a browser. The slot is found by its name through the meta-object, so renaming it means
    // changing this string too. The handler has to be unset before the object is gone.
    HomePageCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~HomePageCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& address) { opened << address; }
};

class FrameViewTest : public FrameTest {
protected:
    // The base set-up comes first because it redirects the user folders into the scratch
    // directory. The designs get a folder of their own there.
    void SetUp() override
    {
        FrameTest::SetUp();
        designs = scratch.file("designs");
        ASSERT_TRUE(QDir().mkpath(designs));
    }
    QString designs;
};

} // namespace

TEST_F(FrameViewTest, MemoryNoticeShowsBelowATenthAvailable)
{
    struct Case {
        double total;
        double available;
        bool known;
        bool shown;
        const char* text;
    };
    // The limit is strict: 100 of 1000 is exactly a tenth and stays hidden, while 99.9 shows. The
    // percentage is cut, not rounded: 9.99 reads as 9%, and 4e7 of 8e9, which is half a percent,
    // reads as 0%.
    const Case cases[] = {
        { 1000, 90, true, true, "9%" },
        { 1000, 100, true, false, "" },
        { 1000, 99.9, true, true, "9%" },
        { 8e9, 4e7, true, true, "0%" },
        { 1000, 500, true, false, "" },
    };
    TMainForm frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // One millisecond between ticks keeps the waits below short.
    frame.MemoryTimer->setInterval(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        // Panel and label are reset for each case, so what is checked afterwards cannot be left
        // from the case before.
        frame.MemPanel->hide();
        frame.MemLabel1->clear();
        int ticks = 0;
        // The probe refers to locals of this loop round, so it must be replaced before events run
        // again after the round ends. The next round does that, and so does the code after the
        // loop.
        frame.MemoryProbe = [&](double& total, double& available) {
            total = c.total;
            available = c.available;
            ++ticks;
            return c.known;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 2000));
        EXPECT_EQ(frame.MemPanel->isVisible(), c.shown);
        if (c.shown)
            EXPECT_EQ(frame.MemLabel1->text(), QString::fromLatin1(c.text));
    }
    // Figures that cannot be read leave the notice as it stands.
    frame.MemPanel->show();
    int ticks = 0;
    frame.MemoryProbe = [&](double&, double&) { return ++ticks, false; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 1; }, 2000));
    EXPECT_TRUE(frame.MemPanel->isVisible());
    // The probe refers to ticks, which is destroyed before the frame, so it is taken out first.
    frame.MemoryProbe = nullptr;
}

TEST(FrameMemoryInfo, ReadsTotalAndAvailableOfThisMachine)
{
    double total = 0;
    // Starting from -1 makes the test fail if the call reports success without setting the
    // available figure.
    double available = -1;
    ASSERT_TRUE(TMainForm::ReadMemoryInfo(total, available));
    EXPECT_GT(total, 0);
    EXPECT_GE(available, 0);
    EXPECT_LE(available, total);
}

TEST_F(FrameViewTest, WheelGoesToTheGroupingAndComboToolsElseScrollsTheDesign)
{
    // The design is far taller than the window, so there is somewhere to scroll.
    writeViewTestDesign(designs, "tall.vaz", 64, 4000);
    struct Case {
        int tool;
        bool toTool;
    };
    // Tools 6 and 19 take the wheel themselves. The others, among them 5 right beside 6, must
    // leave it to the view.
    const Case cases[] = { { 6, true }, { 19, true }, { 0, false }, { 5, false }, { 31, false } };
    TMainForm frame;
    frame.show();
    frame.WMDropFiles({ designs + "/tall.vaz" });
    ASSERT_NE(MainImageForm, nullptr);
    VQLayerImage* view = MainImageForm->iMainImage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // A fresh hook for each case starts with no recorded turns and is removed again before the
        // next one is installed.
        WheelToolPalette palette(c.tool);
        view->SetPosition(0, 500);
        const int before = view->PositionY;
        // One notch of -120 moves the view down by 120, so a start at 500 ends at 620. Shift is
        // held to check that the modifiers reach the tool unchanged.
        turnViewTestWheel(view, -120, Qt::ShiftModifier);
        if (c.toTool) {
            ASSERT_EQ(palette.turns.size(), 1u);
            EXPECT_EQ(palette.turns[0].first, Qt::ShiftModifier);
            EXPECT_EQ(palette.turns[0].second, -120);
            EXPECT_EQ(view->PositionY, before);
        } else {
            EXPECT_TRUE(palette.turns.empty());
            EXPECT_EQ(view->PositionY, before + 120);
        }
    }
}

TEST_F(FrameViewTest, ADisplayChangeArrangesTheComboWindows)
{
    int arranged = 0;
    // The lambda refers to a local, so it must not be called once the test body is over; the
    // fixture's TearDown resets FrameTools.
    FrameTools.ArrangeComboForms = [&] { ++arranged; };
    TMainForm frame;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The signal is raised by hand with the geometry the screen already has, so the signal alone
    // has to cause the arranging, and exactly once.
    emit screen->geometryChanged(screen->geometry());
    EXPECT_EQ(arranged, 1);
}

TEST_F(FrameViewTest, TheLogoSitsInTheLastPanelAndOpensTheHomePage)
{
    HomePageCatcher catcher;
    TMainForm frame;
    frame.resize(1000, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    TStatusBar& bar = *frame.StatusBar;
    // The repaint draws the bar at once, so LogoRect is read after a paint at the final size.
    bar.repaint();
    int left = 0;
    // The first five widths add up to the left edge of the sixth panel, which is then inset by a
    // pixel on each side. With a left edge of 600 and a width of 100, the inner area starts at 601
    // and is 98 wide, and a logo 40 wide would start at 630.
    for (size_t i = 0; i < 5; ++i)
        left += bar.Panels[i].Width;
    const QRect panel(left + 1, 1, bar.Panels[5].Width - 2, bar.height() - 2);
    const QRect logo = frame.LogoRect;
    ASSERT_FALSE(logo.isEmpty());
    EXPECT_EQ(logo.size(), frame.imgLogo.size());
    EXPECT_EQ(logo.left(), panel.left() + (panel.width() - logo.width()) / 2);
    EXPECT_EQ(logo.top(), panel.top() + (panel.height() - logo.height()) / 2);
    ASSERT_FALSE(frame.rzurllblHomePage->text().isEmpty());
    EXPECT_FALSE(frame.rzurllblHomePage->isVisible());

    QTest::mouseMove(&bar, logo.center());
    EXPECT_EQ(bar.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&bar, QPoint(5, 5));
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);

    // One pixel left of the logo is already outside, while its top left pixel still counts as
    // inside.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(logo.left() - 1, logo.center().y()));
    EXPECT_TRUE(catcher.opened.isEmpty());
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, logo.topLeft());
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl(frame.rzurllblHomePage->text()));

    // An address that is no web page opens nothing.
    for (const char* address : { "file:///etc/passwd", "javascript:alert(1)", "not an address" }) {
        // The label's text is the address the logo opens, so replacing it is enough to change the
        // target of the click.
        frame.rzurllblHomePage->setText(QString::fromLatin1(address));
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, logo.center());
    }
    EXPECT_EQ(catcher.opened.size(), 1);
}

TEST_F(FrameViewTest, CanvasTabItemHidesTheBarAndShowsItRebuilt)
{
    writeViewTestDesign(designs, "one.vaz", 40, 30);
    writeViewTestDesign(designs, "two.vaz", 40, 30);
    writeViewTestDesign(designs, "three.vaz", 40, 30);
    TMainForm frame;
    frame.show();
    frame.WMDropFiles({ designs + "/one.vaz", designs + "/two.vaz", designs + "/three.vaz" });
    ASSERT_EQ(frame.MDIChildCount(), 3);
    auto* two = qobject_cast<TMainImageForm*>(frame.MDIChildren(1));
    two->Modified = true;
    // The frame's child is the form itself, but the client area activates the sub-window around
    // it, which is the form's parent.
    frame.ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(two->parentWidget()));
    QTabBar* tabs = frame.rztabctrlCanvas;

    frame.VCanvasTabItem->trigger();
    EXPECT_FALSE(frame.VCanvasTabItem->isChecked());
    EXPECT_TRUE(tabs->isHidden());
    // While hidden the tabs still follow the windows.
    frame.DeleteCanvasTab(frame.MDIChildren(0));
    EXPECT_EQ(tabs->count(), 2);

    frame.VCanvasTabItem->trigger();
    EXPECT_TRUE(frame.VCanvasTabItem->isChecked());
    EXPECT_FALSE(tabs->isHidden());
    ASSERT_EQ(tabs->count(), 3);
    const QStringList names { "one.vaz", "two.vaz", "three.vaz" };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->tabToolTip(i), names[i]);
    // The rebuild must also select the tab of the active window, which was made the second one
    // above.
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The modified design's tab is tinted, the others are not.
    const QImage bar = tabs->grab().toImage();
    auto tinted = [&](int index) {
        // The inset of four pixels keeps the search away from the tab's border and its neighbours.
        const QRect r = tabs->tabRect(index).adjusted(4, 4, -4, -4);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = bar.pixelColor(x, y);
                // Each channel may differ by up to 11: red passes from 185 to 207 around 0xC4. One
                // matching pixel is enough, since text covers part of the tab.
                if (std::abs(c.red() - 0xC4) < 12 && std::abs(c.green() - 0xE2) < 12 && std::abs(c.blue() - 0xFF) < 12)
                    return true;
            }
        return false;
    };
    EXPECT_FALSE(tinted(0));
    EXPECT_TRUE(tinted(1));
    EXPECT_FALSE(tinted(2));
}

#include "MainFormViewTest.moc"
