// The tool palette's buttons follow the design a user works on: a new
// design, a reopened file, a click on another design's tab and the layer
// window's commands each leave the buttons that design allows.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "foundation/Dialog_F.h"
#include "tools/MainMenu.h"
#include "viewer/Layer_f.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

// Warnings Qt prints while the test runs.
QStringList& qtWarnings()
{
    // Built on the first call and kept for the whole process. The message handler has to be a
    // plain function without captured state, so it reaches the list through this accessor.
    static QStringList warnings;
    return warnings;
}

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Debug, info and fatal messages are not collected, and while this handler is installed
    // nothing is passed on to the previous one.
    if (type == QtWarningMsg || type == QtCriticalMsg)
        qtWarnings() << text;
}

class ToolButtonStatesFollowCanvasTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first. A failed ASSERT here leaves SetUp with a fatal failure, and
        // GoogleTest then skips the test body, so tests can use frame and MainMenuForm without
        // checking them again.
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        ASSERT_NE(MainMenuForm, nullptr);
    }

    // Reads the state as it is at the moment of the call without running events, so a button has
    // to be up to date when the action before it returns.
    static bool enabled(TToolTag tag) { return MainMenuForm->Button(tag)->isEnabled(); }

    // A click on the canvas tab of a design.
    void clickTabOf(TMainImageForm* window)
    {
        QTabBar* tabs = frame->rztabctrlCanvas;
        // Tabs are matched by tool tip, which is compared with the design's FileName, so the order
        // of the tabs does not matter. With two equal names the first tab would be clicked.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabToolTip(i) == window->FileName) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab for " << window->FileName.toStdString();
    }

    // The layer window's New button, its name dialog confirmed.
    static void newLayer()
    {
        // Queued before the click because a modal dialog runs its own event loop inside mouseClick
        // and would block there. The timer fires in that loop. A modal widget of another type is
        // not accepted.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    }

    TMainForm* frame = nullptr;
};

TEST_F(ToolButtonStatesFollowCanvasTest, MakingAndSwitchingDesignsPrintsNoConnectionWarning)
{
    qtWarnings().clear();
    // No ASSERT stands between this line and the restoring call, so the handler cannot stay
    // installed after an early return.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    newDesign(*frame, 8);
    TMainImageForm* first = MainImageForm;
    newDesign(*frame, 24);
    clickTabOf(first);
    qInstallMessageHandler(previous);
    EXPECT_EQ(MainImageForm, first);
    // Other warnings are let through. The match ignores case, so "QObject::connect" and
    // "disconnect" both count.
    for (const QString& warning : qtWarnings())
        EXPECT_FALSE(warning.contains("connect", Qt::CaseInsensitive)) << warning.toStdString();
}

TEST_F(ToolButtonStatesFollowCanvasTest, ButtonsFollowTheDepthOfTheActiveDesign)
{
    // Stipple and the 3D tool are each for one depth only.
    newDesign(*frame, 24);
    // Kept because newDesign moves MainImageForm on to the next design, and the tab click further
    // down needs this one.
    TMainImageForm* fullColour = MainImageForm;
    EXPECT_FALSE(enabled(TToolTag::sbStipple));
    EXPECT_TRUE(enabled(TToolTag::sb3D));
    EXPECT_TRUE(enabled(TToolTag::sbFill));

    newDesign(*frame, 8);
    TMainImageForm* palette = MainImageForm;
    EXPECT_TRUE(enabled(TToolTag::sbStipple));
    EXPECT_FALSE(enabled(TToolTag::sb3D));

    // Going back to each design checks that the buttons are set again on activation and not just
    // when a design is made.
    clickTabOf(fullColour);
    ASSERT_EQ(MainImageForm, fullColour);
    EXPECT_FALSE(enabled(TToolTag::sbStipple));
    EXPECT_TRUE(enabled(TToolTag::sb3D));
    clickTabOf(palette);
    ASSERT_EQ(MainImageForm, palette);
    EXPECT_TRUE(enabled(TToolTag::sbStipple));
    EXPECT_FALSE(enabled(TToolTag::sb3D));
}

TEST_F(ToolButtonStatesFollowCanvasTest, AFileOpenedAfterTheLastDesignClosedHasItsTools)
{
    newDesign(*frame, 8);
    const QString path = scratch.file("poppy.vaz");
    frame->ExecModal = [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        // Queued before exec, which blocks until the dialog closes. With files as its context the
        // call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, files, [files, path] {
            // The object name Qt gives the name field of its own, non-native file dialog.
            if (auto* field = files->findChild<QLineEdit*>("fileNameEdit"))
                field->setText(path);
            // QFileDialog declares accept as protected while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    };
    frame->FSaveItem->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    frame->FCloseItem->trigger();
    // processEvents does not carry out deferred deletions, so they are sent explicitly before the
    // child count is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 0);
    EXPECT_FALSE(enabled(TToolTag::sbDraw));

    QMenu* reopen = frameMenu(*frame, "FReopenItem");
    ASSERT_NE(reopen, nullptr);
    ASSERT_FALSE(reopen->actions().isEmpty());
    reopen->actions().front()->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(MainImageForm, nullptr);
    for (TToolTag tag : { TToolTag::sbWindow, TToolTag::sbDraw, TToolTag::sbClear, TToolTag::sbFill,
             TToolTag::sbColorChange, TToolTag::sbStipple })
        EXPECT_TRUE(enabled(tag)) << MainMenuForm->Button(tag)->objectName().toStdString();
}

TEST_F(ToolButtonStatesFollowCanvasTest, LayerCommandsSetTheButtonsForTheLayerCount)
{
    newDesign(*frame, 8);
    ASSERT_NE(LayerForm, nullptr);
    LayerForm->show();
    LayerForm->UpdateLayerList();
    // The one-layer tools of a palette design.
    const TToolTag oneLayer[] = { TToolTag::sbCombo, TToolTag::sbJacquard, TToolTag::sbSeparate };
    // A fatal check of the starting state: without it the disabled buttons expected after the
    // second layer could have been disabled all along.
    for (TToolTag tag : oneLayer)
        ASSERT_TRUE(enabled(tag)) << MainMenuForm->Button(tag)->objectName().toStdString();

    newLayer();
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    for (TToolTag tag : oneLayer)
        EXPECT_FALSE(enabled(tag)) << MainMenuForm->Button(tag)->objectName().toStdString();

    // The delete question is answered OK.
    QTest::mouseClick(LayerForm->sbDelete, Qt::LeftButton);
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 1);
    for (TToolTag tag : oneLayer)
        EXPECT_TRUE(enabled(tag)) << MainMenuForm->Button(tag)->objectName().toStdString();
}

} // namespace
