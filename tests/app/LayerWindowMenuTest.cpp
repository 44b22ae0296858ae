// The layer window as a user reaches it: View > Layer shows it over the
// active design, its commands work, and it comes back working after the
// last design was closed and a new one made.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "foundation/Dialog_F.h"
#include "viewer/Layer_f.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

class LayerWindowMenuTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        view = frameMenu(*frame, "ViewItem");
        layer = frameItem(*frame, "VLayerItem");
        ASSERT_TRUE(view && layer);
    }

    // The layer window's New button, its name dialog confirmed.
    static void newLayer(const QString& name)
    {
        QTimer::singleShot(0, [name] {
            auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->EditCopy->setText(name);
            dialog->accept();
        });
        QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    }

    bool layerItemChecked()
    {
        const bool open = openMenu(*frame, view);
        const bool checked = open && layer->isChecked();
        closeMenus();
        return checked;
    }

    TMainForm* frame = nullptr;
    QMenu* view = nullptr;
    QAction* layer = nullptr;
};

TEST_F(LayerWindowMenuTest, ViewLayerShowsTheWindowAndItOutlivesTheLastDesign)
{
    ASSERT_NE(LayerForm, nullptr);
    ASSERT_FALSE(LayerForm->isVisible());
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer)) << "View > Layer cannot be clicked";
    ASSERT_TRUE(LayerForm->isVisible());
    EXPECT_TRUE(LayerForm->isEnabled());
    EXPECT_TRUE(layerItemChecked());
    newLayer(QStringLiteral("Leaves"));
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);

    // The last design closes: the window goes with it, and so does the check.
    frame->FCloseItem->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 0);
    EXPECT_FALSE(LayerForm->isVisible());
    EXPECT_FALSE(layerItemChecked());

    // A new design: View > Layer brings the window back, working.
    newDesign(*frame, 24);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    ASSERT_TRUE(LayerForm->isVisible());
    EXPECT_TRUE(LayerForm->isEnabled());
    EXPECT_TRUE(LayerForm->sbNew->isEnabled());
    newLayer(QStringLiteral("Stems"));
    EXPECT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    EXPECT_EQ(LayerForm->LayerGrid->rowCount(), 2);

    // Unchecking the item hides the window again.
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    EXPECT_FALSE(LayerForm->isVisible());
}

TEST_F(LayerWindowMenuTest, AWindowClosedByItsOwnButtonUnchecksItsItem)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    ASSERT_TRUE(LayerForm->isVisible());
    LayerForm->close();
    EXPECT_FALSE(LayerForm->isVisible());
    EXPECT_FALSE(layerItemChecked());
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    EXPECT_TRUE(LayerForm->isVisible());
}

TEST_F(LayerWindowMenuTest, ViewItemsHideAndShowTheOtherToolWindows)
{
    newDesign(*frame, 8);
    const std::pair<const char*, QWidget*> windows[] = { { "VPenItem", frame->ToolWindows.PenManager },
        { "VFullViewItem", frame->ToolWindows.FullView }, { "VPaletteItem", frame->ToolWindows.Palette },
        { "VMainMenuItem", frame->ToolWindows.MainMenu } };
    for (const auto& [name, window] : windows) {
        QAction* item = frameItem(*frame, name);
        ASSERT_TRUE(item && window) << name;
        ASSERT_TRUE(window->isVisible()) << name;
        ASSERT_TRUE(clickMenuItem(*frame, view, item)) << name;
        EXPECT_FALSE(window->isVisible()) << name;
        ASSERT_TRUE(openMenu(*frame, view));
        EXPECT_FALSE(item->isChecked()) << name;
        closeMenus();
        ASSERT_TRUE(clickMenuItem(*frame, view, item)) << name;
        EXPECT_TRUE(window->isVisible()) << name;
    }
}

} // namespace
