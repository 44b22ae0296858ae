// Every command of the frame's Edit and Image menus clicked once on a small
// saved design of each depth, its dialogs cancelled and a tool it opens
// closed again: a command that changed the design made one new step and set
// the mark; one that changed nothing made no step and left the mark off.
#include "foundation/MessageCode.h"
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/VQLayer.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <functional>
#include <vector>

namespace {

using namespace lumora::test;

struct DesignSeen {
    std::vector<std::vector<uint8_t>> layers;
    std::vector<QString> names;
    std::vector<int> visible;
    std::vector<uint32_t> palette;
    int use = 0;
    int count = 0;
    bool operator==(const DesignSeen&) const = default;
};

DesignSeen designSeen()
{
    DesignSeen seen;
    for (const auto& layer : MainImageForm->iMainImage->Layers) {
        seen.layers.push_back(imagePixels(*layer->Image));
        seen.names.push_back(layer->Name);
        seen.visible.push_back(layer->Visible);
    }
    const TPalette& palette = *MainImageForm->Palette;
    for (int i = 0; i < TPalette::EntryCount; ++i)
        seen.palette.push_back(palette.GetColorRef(i));
    seen.use = palette.GetUseColor();
    seen.count = palette.GetColorCount();
    return seen;
}

class CommandStepsTableTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainForm, nullptr);
    }
};

TEST_F(CommandStepsTableTest, AChangeIsOneStepAndTheMarkNoChangeIsNeither)
{
    struct Item {
        QMenu* menu;
        std::vector<QMenu*> path;
        QAction* action;
    };
    std::vector<Item> items;
    std::function<void(QMenu*, QMenu*, std::vector<QMenu*>)> collect
        = [&](QMenu* top, QMenu* menu, std::vector<QMenu*> path) {
              for (QAction* action : menu->actions()) {
                  if (action->isSeparator())
                      continue;
                  if (QMenu* sub = action->menu()) {
                      auto deeper = path;
                      deeper.push_back(sub);
                      collect(top, sub, deeper);
                  } else {
                      items.push_back({ top, path, action });
                  }
              }
          };
    for (QMenu* menu : { MainForm->EditItem, MainForm->ImageItem })
        collect(menu, menu, {});
    ASSERT_GT(items.size(), 20u);
    int n = 0;
    for (const int depth : { 8, 24 }) {
        for (const Item& item : items) {
            const QString name = item.action->objectName();
            // Undo and redo walk the history itself.
            if (name == QLatin1String("EUndoItem") || name == QLatin1String("ERedoItem"))
                continue;
            SCOPED_TRACE(testing::Message() << name.toStdString() << " on depth " << depth);
            newSmallDesign(depth);
            pickColour(9);
            stroke({ 10, 10 }, { 200, 150 });
            saveAs(scratch.file(QStringLiteral("walk%1").arg(++n) + (depth == 8 ? ".vaz" : ".tfc")));
            ASSERT_FALSE(MainImageForm->Modified);
            TMainImageForm* design = MainImageForm;
            const DesignSeen before = designSeen();
            const int steps = design->Undo->UndoCount();
            Messages.clear();
            const bool clicked = item.path.empty()
                ? clickMenuItem(*MainForm, item.menu, item.action)
                : clickSubmenuItem(*MainForm, item.menu, item.path, item.action);
            QApplication::processEvents();
            if (MainMenuForm && MainMenuForm->ActiveToolId != tiNone) {
                activateFrame(*MainForm);
                QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Escape);
                QApplication::processEvents();
            }
            EXPECT_TRUE(!MainMenuForm || MainMenuForm->ActiveToolId == tiNone);
            EXPECT_TRUE(clicked);
            ASSERT_EQ(MainImageForm, design);
            const bool changed = !(designSeen() == before);
            const int newSteps = design->Undo->UndoCount() - steps;
            EXPECT_EQ(newSteps, changed ? 1 : 0) << (changed ? "changed" : "unchanged");
            EXPECT_EQ(design->Modified, changed);
            // A filter that changes nothing says so; nothing else speaks.
            const QStringList nothingChanged { GetMessageText(InfoFilterChangedNothing) };
            EXPECT_TRUE(Messages.isEmpty() || (!changed && Messages == nothingChanged))
                << Messages.join('\n').toStdString();
            MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
            while (MainForm->MDIChildCount() > 0) {
                const int open = MainForm->MDIChildCount();
                MainForm->FCloseItem->trigger();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                if (MainForm->MDIChildCount() == open)
                    break;
            }
            answerDialogs(*MainForm);
        }
    }
}

// Each tool of the tool palette opened by its button on a small saved
// design and closed again by the button: a tool that only opened changed
// nothing and recorded nothing; one that prepares the design when it opens
// (the jacquard tool arranges the palette) made that one step.
TEST_F(CommandStepsTableTest, OpeningAndClosingEachToolIsAtMostOneStep)
{
    ASSERT_NE(MainMenuForm, nullptr);
    int n = 0;
    for (const int depth : { 8, 24 }) {
        for (int tag = 0; tag < ToolButtonCount; ++tag) {
            newSmallDesign(depth);
            pickColour(9);
            stroke({ 10, 10 }, { 200, 150 });
            saveAs(scratch.file(QStringLiteral("tool%1").arg(++n) + (depth == 8 ? ".vaz" : ".tfc")));
            QToolButton* button = MainMenuForm->Button(TToolTag(tag));
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            SCOPED_TRACE(testing::Message() << button->objectName().toStdString() << " on depth " << depth);
            TMainImageForm* design = MainImageForm;
            const DesignSeen before = designSeen();
            const int steps = design->Undo->UndoCount();
            Messages.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            if (MainMenuForm->ActiveToolId != tiNone && button->isVisible() && button->isEnabled())
                QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
            ASSERT_EQ(MainImageForm, design);
            const bool changed = !(designSeen() == before);
            EXPECT_EQ(design->Undo->UndoCount() - steps, changed ? 1 : 0)
                << (changed ? "changed" : "unchanged");
            EXPECT_EQ(design->Modified, changed);
            MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
            while (MainForm->MDIChildCount() > 0) {
                const int open = MainForm->MDIChildCount();
                MainForm->FCloseItem->trigger();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QApplication::processEvents();
                if (MainForm->MDIChildCount() == open)
                    break;
            }
            answerDialogs(*MainForm);
        }
    }
}

} // namespace
