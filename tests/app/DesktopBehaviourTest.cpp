// The frame on the desktop: its tool windows are tool windows of the frame
// (a window manager keeps them above it), Window > Cascade leaves windows a
// user can work in, a new document window fits the workspace beside the
// tool windows with its scroll bars and unit button in sight, the status bar empties when the
// last design closes, and unsaved designs are numbered without gaps.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "foundation/StatusBar.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/Layer_f.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

using namespace lumora::test;

// The native windows in the order they were put on screen, by name (a
// window of the splash may share the address of a later one).
class ShownWindows : public QObject {
public:
    QStringList order;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<QWindow*>(watched))
                order << window->objectName();
        return false;
    }
};

class DesktopBehaviourTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        qApp->installEventFilter(&shown);
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&shown);
        FreshAccountTest::TearDown();
    }

    static QMdiSubWindow* subWindowOf(TMainImageForm* window)
    {
        return qobject_cast<QMdiSubWindow*>(window->parentWidget());
    }

    // Whether a control of a document window lies in sight in the workspace.
    bool inSight(QWidget* control) const
    {
        QWidget* workspace = frame->ClientArea->viewport();
        const QRect place(control->mapTo(workspace, QPoint(0, 0)), control->size());
        return control->isVisible() && workspace->rect().contains(place);
    }

    ShownWindows shown;
    TMainForm* frame = nullptr;
};

TEST_F(DesktopBehaviourTest, ToolWindowsAreToolWindowsOfTheFrame)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLayerItem")));
    ASSERT_NE(MainMenuForm, nullptr);
    MainMenuForm->Button(TToolTag::sbDraw)->click();
    ASSERT_NE(ToolFormOf(tiDraw), nullptr);
    QWidget* windows[] = { frame->ToolWindows.MainMenu, frame->ToolWindows.FullView, frame->ToolWindows.PenManager,
        frame->ToolWindows.Palette, frame->ToolWindows.Layer, ToolFormOf(tiDraw)->Form() };
    for (QWidget* window : windows) {
        ASSERT_NE(window, nullptr);
        const std::string name = window->objectName().toStdString();
        ASSERT_TRUE(window->isVisible()) << name;
        EXPECT_EQ(window->windowType(), Qt::Tool) << name;
        ASSERT_NE(window->windowHandle(), nullptr) << name;
        EXPECT_EQ(window->windowHandle()->transientParent(), frame->windowHandle()) << name;
    }
}

// Where a tool window may stand: inside the screen's available area, off
// the frame's menu bar.
::testing::AssertionResult standsClear(const TMainForm& frame, const QWidget& window)
{
    const QRect place = window.frameGeometry();
    const QRect bar(frame.menuBar()->mapToGlobal(QPoint(0, 0)), frame.menuBar()->size());
    if (!window.screen()->availableGeometry().contains(place) || bar.intersects(place))
        return ::testing::AssertionFailure() << window.objectName().toStdString() << " at (" << place.x() << ", "
                                             << place.y() << ", " << place.width() << " x " << place.height() << ")";
    return ::testing::AssertionSuccess();
}

// The tool windows a user opens stand clear of the menu bar and the screen's
// edges, do not stay above the program's dialogs, and come back where the
// user left them after a restart; a place kept from a larger screen comes
// back inside this one.
TEST_F(DesktopBehaviourTest, ToolWindowsStandClearAndKeepTheirPlaces)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLayerItem")));
    QWidget* layer = frame->ToolWindows.Layer;
    ASSERT_TRUE(layer && layer->isVisible());
    for (QWidget* window : { frame->ToolWindows.MainMenu.data(), frame->ToolWindows.FullView.data(),
             frame->ToolWindows.PenManager.data(), frame->ToolWindows.Palette.data(), layer }) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(standsClear(*frame, *window));
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << window->objectName().toStdString();
    }

    // The user drags the layer window to the screen's lower left.
    const QRect area = layer->screen()->availableGeometry();
    const QPoint left(area.left() + 30, area.bottom() - layer->frameGeometry().height() - 20);
    layer->move(left);
    QCoreApplication::processEvents();
    closeFrame(frame);
    delete MainForm;  // none when the close let the frame go
    FrameTools = TFrameTools {};

    frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLayerItem")));
    layer = frame->ToolWindows.Layer;
    ASSERT_TRUE(layer && layer->isVisible());
    EXPECT_EQ(layer->frameGeometry().topLeft(), left);

    // Hidden and shown again from a place past the screen's corner.
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLayerItem")));
    ASSERT_FALSE(layer->isVisible());
    layer->move(area.bottomRight() + QPoint(200, 200));
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLayerItem")));
    ASSERT_TRUE(layer->isVisible());
    EXPECT_TRUE(standsClear(*frame, *layer));
}

// Tool windows opened together do not cover each other: the layer window
// once opened over the tool palette, and a window manager's frames put the
// palette window over the pen window's lower half. Each opens at least as
// large as its layout asks, and the pen window's controls are all in sight.
TEST_F(DesktopBehaviourTest, ToolWindowsOpenApartAtTheirNaturalSize)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLayerItem")));
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbDraw), Qt::LeftButton);
    ASSERT_NE(ToolFormOf(tiDraw), nullptr);
    QCoreApplication::processEvents();
    const QList<QWidget*> windows { frame->ToolWindows.MainMenu.data(), frame->ToolWindows.FullView.data(),
        frame->ToolWindows.PenManager.data(), frame->ToolWindows.Palette.data(), frame->ToolWindows.Layer.data(),
        ToolFormOf(tiDraw)->Form() };
    for (QWidget* window : windows) {
        ASSERT_TRUE(window && window->isVisible());
        const std::string name = window->objectName().toStdString();
        if (window->layout()) {
            EXPECT_GE(window->width(), window->sizeHint().width()) << name;
            EXPECT_GE(window->height(), window->sizeHint().height()) << name;
        }
        for (QWidget* other : windows)
            if (other != window && other->isVisible())
                EXPECT_FALSE(window->frameGeometry().intersects(other->frameGeometry()))
                    << name << " and " << other->objectName().toStdString();
    }
    QWidget* pen = frame->ToolWindows.PenManager;
    for (const char* name : { "sbNormal", "rzsePenSize", "tbDiameter", "sbBtnUp" }) {
        auto* control = pen->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        const QRect place(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_TRUE(pen->geometry().contains(place)) << name;
    }
}

TEST_F(DesktopBehaviourTest, ToolWindowsComeOnScreenAfterTheFrame)
{
    // A window manager makes a tool window transient for the frame only
    // when the frame is on screen first.
    auto place = [this](QWidget* widget) {
        const QWindow* window = widget ? widget->windowHandle() : nullptr;
        return window ? int(shown.order.indexOf(window->objectName())) : -1;
    };
    const int framePlace = place(frame);
    ASSERT_GE(framePlace, 0);
    for (QWidget* window : { frame->ToolWindows.MainMenu.data(), frame->ToolWindows.FullView.data(),
             frame->ToolWindows.PenManager.data(), frame->ToolWindows.Palette.data() }) {
        ASSERT_NE(window, nullptr);
        EXPECT_GT(place(window), framePlace) << window->objectName().toStdString();
    }
}

TEST_F(DesktopBehaviourTest, ANewDocumentWindowFitsTheWorkspace)
{
    for (int depth : { 8, 24 }) {
        newDesign(*frame, depth);
        ASSERT_NE(MainImageForm, nullptr);
        QMdiSubWindow* sub = subWindowOf(MainImageForm);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(frame->ClientArea->viewport()->rect().contains(sub->geometry()));
        EXPECT_TRUE(inSight(MainImageForm->sbVert)) << depth;
        EXPECT_TRUE(inSight(MainImageForm->sbHorz)) << depth;
        EXPECT_TRUE(inSight(MainImageForm->sbUnit)) << depth;
        EXPECT_GT(MainImageForm->iMainImage->height(), 100) << depth;
    }
}

// The tool palette stands over the workspace's top left corner: a design
// opened there had its title and the canvas's corner under it.
TEST_F(DesktopBehaviourTest, ADocumentWindowOpensBesideTheToolWindows)
{
    for (int depth : { 8, 24 }) {
        newDesign(*frame, depth);
        ASSERT_NE(MainImageForm, nullptr);
        QMdiSubWindow* sub = subWindowOf(MainImageForm);
        ASSERT_NE(sub, nullptr);
        const QRect place(sub->mapToGlobal(QPoint(0, 0)), sub->size());
        for (QWidget* window : { frame->ToolWindows.MainMenu.data(), frame->ToolWindows.FullView.data(),
                 frame->ToolWindows.PenManager.data(), frame->ToolWindows.Palette.data() }) {
            ASSERT_TRUE(window && window->isVisible());
            EXPECT_FALSE(place.intersects(window->frameGeometry()))
                << depth << " " << window->objectName().toStdString();
        }
        EXPECT_GT(MainImageForm->iMainImage->width(), 100) << depth;
    }
}

TEST_F(DesktopBehaviourTest, CascadeKeepsUsableWindowSizes)
{
    newDesign(*frame, 8);
    QMdiSubWindow* first = subWindowOf(MainImageForm);
    newDesign(*frame, 24);
    QMdiSubWindow* second = subWindowOf(MainImageForm);
    ASSERT_TRUE(first && second);
    first->resize(420, 340);
    second->resize(400, 320);
    QMenu* windowMenu = frameMenu(*frame, "WindowItem");
    ASSERT_TRUE(openMenu(*frame, windowMenu));
    QAction* cascade = frameItem(*frame, "WCascadeItem");
    ASSERT_TRUE(clickItem(windowMenu, cascade));
    closeMenus();
    QCoreApplication::processEvents();

    EXPECT_EQ(first->size(), QSize(420, 340));
    EXPECT_EQ(second->size(), QSize(400, 320));
    // One below and right of the other, the active one in front.
    const QPoint step = second->pos() - first->pos();
    EXPECT_GT(step.y(), 0);
    EXPECT_EQ(step.x(), step.y());
    EXPECT_EQ(frame->ClientArea->activeSubWindow(), second);
}

TEST_F(DesktopBehaviourTest, StatusBarEmptiesWhenTheLastDesignCloses)
{
    newDesign(*frame, 8);
    TStatusBar& status = *frame->StatusBar;
    ASSERT_GE(status.Panels.size(), size_t(4));
    EXPECT_FALSE(status.Panels[0].Text.isEmpty());
    EXPECT_FALSE(status.Panels[1].Text.isEmpty());
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FCloseItem")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 0);
    for (int panel = 0; panel < 4; ++panel)
        EXPECT_TRUE(status.Panels[size_t(panel)].Text.isEmpty()) << panel << ": "
                                                                 << status.Panels[size_t(panel)].Text.toStdString();
}

TEST_F(DesktopBehaviourTest, UnsavedDesignsAreNumberedWithoutGaps)
{
    // The number in "NonameN.vaz", or 0.
    auto number = [](const QString& name) {
        QString digits = name;
        digits.remove(QStringLiteral("Noname")).remove(QStringLiteral(".vaz")).remove(QStringLiteral(".tfc"));
        return digits.toInt();
    };
    newDesign(*frame, 8);
    const int first = number(MainImageForm->FileName);
    ASSERT_GT(first, 0) << MainImageForm->FileName.toStdString();

    // A design saved, closed and opened again in between takes no number.
    const QString path = scratch.file("between.vaz");
    frame->ExecModal = [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, files, [files, path] {
            if (auto* field = files->findChild<QLineEdit*>("fileNameEdit"))
                field->setText(path);
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    };
    frame->FSaveItem->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    frame->FCloseItem->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    frame->OpenFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), 1, 8);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("between.vaz"));

    newDesign(*frame, 24);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("Noname%1.tfc").arg(first + 1));
    newDesign(*frame, 8);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("Noname%1.vaz").arg(first + 2));
}

} // namespace
