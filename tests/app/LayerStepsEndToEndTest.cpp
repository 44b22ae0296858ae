// The layer window's commands that add, move, show, hide or rename layers,
// clicked in the running program: each is one step. Ctrl+Z right after it
// gives back the layers as they were (and nothing older), takes the design
// back to its saved state when it was saved just before, and Ctrl+Y does
// the command again.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/Dialog_F.h"
#include "imaging/Undo.h"
#include "imaging/VQLayer.h"
#include "viewer/Layer_f.h"

#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using namespace lumora::test;

// What a user sees of the layers: each one's name, whether it shows and its
// pixels, bottom first, and which one is being edited.
struct LayersSeen {
    struct Layer {
        QString name;
        int visible = 0;
        std::vector<uint8_t> image;
        bool operator==(const Layer&) const = default;
    };
    std::vector<Layer> layers;
    int current = 0;
    int rows = 0;
    bool operator==(const LayersSeen&) const = default;
};

LayersSeen seen()
{
    LayersSeen all;
    for (const auto& layer : MainImageForm->iMainImage->Layers)
        all.layers.push_back({ layer->Name, layer->Visible, imagePixels(*layer->Image) });
    all.current = MainImageForm->CurrentLayerNo;
    all.rows = LayerForm->LayerGrid->rowCount();
    return all;
}

// The name dialog of the layer window answered with a name as it opens.
void answerName(const QString& name)
{
    QTimer::singleShot(0, [name] {
        auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->EditCopy->setText(name);
        dialog->accept();
    });
}

void click(QToolButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

QPoint cell(int column, int row)
{
    return LayerForm->CellRect(column, row).center();
}

class LayerStepsEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainForm, nullptr);
    }

    // A stroke on the bottom layer, then the layers "Leaves" and "Stems" on
    // top of it (the top one current), and the design saved.
    void threeLayerDesign(int depth)
    {
        newSmallDesign(depth);
        pickColour(9);
        stroke({ 10, 10 }, { 200, 150 });
        clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem"));
        ASSERT_NE(LayerForm, nullptr);
        ASSERT_TRUE(LayerForm->isVisible());
        for (const char* name : { "Leaves", "Stems" }) {
            answerName(QString::fromLatin1(name));
            click(LayerForm->sbNew);
        }
        ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 3);
        ++saves;
        saveAs(scratch.file(QStringLiteral("garden%1").arg(saves) + (depth == 8 ? ".vaz" : ".tfc")));
        ASSERT_FALSE(MainImageForm->Modified) << Messages.join('\n').toStdString();
    }

    static void ctrlKey(Qt::Key key)
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, key, Qt::ControlModifier);
        QApplication::processEvents();
    }

    int saves = 0;
};

struct LayerCommand {
    const char* name;
    bool changes;
    std::function<void()> run;
};

void exchange(int source, int destination)
{
    QTimer::singleShot(0, [source, destination] {
        auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->spSrc->setValue(source);
        dialog->spDst->setValue(destination);
        dialog->accept();
    });
    click(LayerForm->sbExchange);
}

void dragRow(int from, const QPoint& to)
{
    QWidget* cells = LayerForm->LayerGrid->viewport();
    QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, cell(1, from));
    QTest::mouseMove(cells, to);
    QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
}

const LayerCommand Commands[] = {
    { "New", true,
        [] {
            answerName(QStringLiteral("Buds"));
            click(LayerForm->sbNew);
        } },
    { "Insert", true,
        [] {
            answerName(QStringLiteral("Roots"));
            click(LayerForm->sbInsert);
        } },
    { "Copy", true,
        [] {
            answerName(QStringLiteral("Twin"));
            click(LayerForm->sbCopy);
        } },
    { "Exchange", true, [] { exchange(2, 3); } },
    { "Rename", true,
        [] {
            answerName(QStringLiteral("Petals"));
            click(LayerForm->sbRename);
        } },
    { "HideByTheEye", true,
        [] {
            QTest::mouseClick(LayerForm->LayerGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, 2));
        } },
    { "DragTheTopLayerDown", true, [] { dragRow(3, cell(1, 2)); } },
    // Commands that change nothing record nothing.
    { "RenameToTheSameName", false,
        [] {
            answerName(QStringLiteral("Stems"));
            click(LayerForm->sbRename);
        } },
    { "ExchangeALayerWithItself", false, [] { exchange(3, 3); } },
    { "DropWhereTheLayerWas", false, [] { dragRow(3, cell(1, 3) + QPoint(1, 0)); } },
};

TEST_F(LayerStepsEndToEndTest, EachCommandIsOneStepThatCtrlZGivesBack)
{
    for (const int depth : { 8, 24 }) {
        for (const LayerCommand& command : Commands) {
            SCOPED_TRACE(testing::Message() << command.name << " on depth " << depth);
            threeLayerDesign(depth);
            const LayersSeen before = seen();
            const int steps = MainImageForm->Undo->UndoCount();

            command.run();
            const LayersSeen after = seen();
            if (command.changes) {
                ASSERT_NE(after, before) << "the command changed nothing";
                EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps + 1);
                EXPECT_TRUE(MainImageForm->Modified);

                // Back to the layers as saved, the older steps untouched.
                ctrlKey(Qt::Key_Z);
                EXPECT_TRUE(seen() == before);
                EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
                EXPECT_FALSE(MainImageForm->Modified) << "the layers are as saved";

                ctrlKey(Qt::Key_Y);
                EXPECT_TRUE(seen() == after);
                EXPECT_TRUE(MainImageForm->Modified);
                ctrlKey(Qt::Key_Z);
            } else {
                EXPECT_TRUE(after == before);
                EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
                EXPECT_FALSE(MainImageForm->Modified);
            }

            // At the saved state, Close asks nothing.
            MainForm->FCloseItem->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            EXPECT_EQ(MainForm->MDIChildCount(), 0);
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
            Messages.clear();
        }
    }
}

// A stroke on a layer that New added, both taken back and done again in
// turn: the stroke's pixels come back with the layer they were drawn on.
TEST_F(LayerStepsEndToEndTest, AStrokeOnANewLayerComesBackWithItsLayer)
{
    threeLayerDesign(8);
    const LayersSeen saved = seen();
    answerName(QStringLiteral("Buds"));
    click(LayerForm->sbNew);
    const LayersSeen added = seen();
    pickColour(12);
    stroke({ 20, 150 }, { 220, 30 });
    const LayersSeen drawn = seen();
    ASSERT_NE(drawn, added);

    ctrlKey(Qt::Key_Z);
    EXPECT_TRUE(seen() == added);
    ctrlKey(Qt::Key_Z);
    EXPECT_TRUE(seen() == saved);
    EXPECT_FALSE(MainImageForm->Modified);
    ctrlKey(Qt::Key_Y);
    EXPECT_TRUE(seen() == added);
    ctrlKey(Qt::Key_Y);
    EXPECT_TRUE(seen() == drawn);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
