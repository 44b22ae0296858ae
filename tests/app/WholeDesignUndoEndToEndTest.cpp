// Commands that re-make every layer of a design at once (the layer window's
// Merge and Flatten, the anti-aliased rasterize, Resize and Enlarge Canvas)
// are one undo step that gives back every layer as it was, and the steps
// before them stay: driven by clicks in the running program.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/Dialog_F.h"
#include "foundation/Tnumedit.h"
#include "imaging/Undo.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmap.h"
#include "viewer/EnlargeCanvas.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImageHooks.h"
#include "viewer/RasterizeDialog.h"
#include "viewer/ResizeCanvas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

using namespace lumora::test;

// What a user sees of one layer: its name, whether it shows, its pixels
// and its mask's.
struct LayerState {
    QString name;
    int visible = 0;
    std::vector<uint8_t> image;
    std::vector<uint8_t> mask;
    bool operator==(const LayerState&) const = default;
};

std::vector<LayerState> layers()
{
    std::vector<LayerState> all;
    for (const auto& layer : MainImageForm->iMainImage->Layers)
        all.push_back({ layer->Name, layer->Visible, imagePixels(*layer->Image),
            layer->Mask ? imagePixels(*layer->Mask) : std::vector<uint8_t>() });
    return all;
}

// A vector engine whose objects draw one line of index 9 on image row 5.
class LineEngine : public TVectorHook {
public:
    bool HasVectorObjects(TMainImageForm*) override { return true; }
    bool HasDrawableObjects(TMainImageForm*) override { return true; }
    void RasterizeToTile(TMainImageForm*, HDC dc, int, int top, bool) override
    {
        kit::KitBitmap* bitmap = dc->bitmap();
        if (!bitmap || top > 5 || top + bitmap->height <= 5)
            return;
        uint8_t* row = bitmap->row(5 - top);
        std::fill(row, row + bitmap->width * bitmap->bitsPerPixel / 8, uint8_t(9));
    }
};

class WholeDesignUndo : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainForm, nullptr);
    }
    void TearDown() override
    {
        VectorHook = nullptr;
        DesignFrameTest::TearDown();
    }

    // A design of two layers, each with a stroke of its own; the bottom
    // one, when asked, hidden by a click on its eye cell.
    void twoLayerDesign(int depth, bool hideBottom = false)
    {
        newSmallDesign(depth);
        pickColour(9);
        stroke({ 10, 10 }, { 200, 150 });
        if (!LayerForm || !LayerForm->isVisible())
            clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem"));
        ASSERT_NE(LayerForm, nullptr);
        ASSERT_TRUE(LayerForm->isVisible());
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->EditCopy->setText(QStringLiteral("Leaves"));
            dialog->accept();
        });
        QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
        ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
        pickColour(12);
        stroke({ 30, 160 }, { 220, 20 });
        if (hideBottom) {
            QWidget* cells = LayerForm->LayerGrid->viewport();
            QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, LayerForm->CellRect(0, 1).center());
            ASSERT_EQ(MainImageForm->iMainImage->Layers[0]->Visible, 0);
        }
    }

    static void ctrlZ()
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void undo() { ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem)); }
    void redo() { ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem)); }

    template <class Dialog> void runDialog(QAction* item, const std::function<void(Dialog&)>& answer)
    {
        MainForm->ExecModal = [&](QDialog& shown) {
            auto* dialog = qobject_cast<Dialog*>(&shown);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->show();
            answer(*dialog);
            return dialog->result();
        };
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, item)) << item->objectName().toStdString();
        answerDialogs(*MainForm);
    }

    static void typeInto(TNumEdit* edit, const QString& text)
    {
        edit->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window()));
        QTest::mouseDClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The layer window's rows, one a layer.
    static int rows() { return LayerForm->LayerGrid->rowCount(); }
};

// Merge (the shown layers, the bottom one hidden) and Flatten, on both
// depths: Ctrl+Z gives back every layer and row; the next one the stroke
// before; redo joins them again.
TEST_F(WholeDesignUndo, JoiningLayersIsOneStepThatGivesEveryLayerBack)
{
    struct Case {
        int depth;
        bool flatten;
        bool hideBottom;
    };
    for (const Case c : { Case { 8, false, false }, Case { 24, false, true }, Case { 8, true, true },
             Case { 24, true, false } }) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << (c.flatten ? " flatten" : " merge"));
        twoLayerDesign(c.depth, c.hideBottom);
        const std::vector<LayerState> before = layers();
        const int rowsBefore = rows();
        const int steps = MainImageForm->Undo->UndoCount();
        QTest::mouseClick(c.flatten ? LayerForm->sbFlatten : LayerForm->sbMerge, Qt::LeftButton);
        if (c.hideBottom && !c.flatten) {
            // One layer shown: nothing to join, nothing recorded.
            EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
            EXPECT_TRUE(layers() == before);
            continue;
        }
        const int joinedLayers = 1;
        ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), joinedLayers);
        const std::vector<LayerState> joined = layers();

        ctrlZ();
        EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
        EXPECT_TRUE(layers() == before) << "one undo gives back every layer";
        EXPECT_EQ(rows(), rowsBefore);
        EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap, MainImageForm->iMainImage->Layers[1]->Image.get());

        // The steps before are still there: the bottom layer's hiding, when
        // it was hidden, and the second layer's stroke.
        const std::vector<uint8_t> stroked = before[1].image;
        if (c.hideBottom) {
            undo();
            EXPECT_EQ(MainImageForm->iMainImage->Layers[0]->Visible, 1);
        }
        undo();
        EXPECT_NE(imagePixels(*MainImageForm->iMainImage->Layers[1]->Image), stroked);
        redo();
        EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->Layers[1]->Image), stroked);
        if (c.hideBottom)
            redo();
        redo();
        EXPECT_TRUE(layers() == joined) << "redo joins them again";
        EXPECT_EQ(rows(), joinedLayers);
    }
}

TEST_F(WholeDesignUndo, DeletingALayerIsOneStepThatGivesItBack)
{
    for (const int depth : { 8, 24 }) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        twoLayerDesign(depth);
        const std::vector<LayerState> before = layers();
        const int steps = MainImageForm->Undo->UndoCount();
        QTest::mouseClick(LayerForm->sbDelete, Qt::LeftButton);
        ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 1);
        const std::vector<LayerState> deleted = layers();

        ctrlZ();
        EXPECT_TRUE(layers() == before) << "the layer is back with its name and pixels";
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(MainImageForm->CurrentLayerNo, 2);
        EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);

        // The deleted layer's own stroke is still a step of its own.
        undo();
        EXPECT_NE(imagePixels(*MainImageForm->iMainImage->Layers[1]->Image), before[1].image);
        redo();
        EXPECT_TRUE(layers() == before);
        redo();
        EXPECT_TRUE(layers() == deleted) << "redo deletes it again";
        EXPECT_EQ(rows(), 1);
    }
}

TEST_F(WholeDesignUndo, AntiAliasedRasterizeFlattensAndDrawsAsOneStep)
{
    twoLayerDesign(8);
    const std::vector<LayerState> before = layers();
    LineEngine engine;
    VectorHook = &engine;
    runDialog<TRasterizeDialog>(MainForm->FRasterizeItem, [](TRasterizeDialog& d) {
        QTest::mouseClick(d.cbCheck, Qt::LeftButton);
        QTest::mouseClick(d.btYes, Qt::LeftButton);
    });
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 1);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->GetPixel(100, 5), 9u);
    undo();
    EXPECT_TRUE(layers() == before) << "one undo gives back both layers, without the line";
    undo();
    EXPECT_NE(imagePixels(*MainImageForm->iMainImage->Layers[1]->Image), before[1].image);
}

// Resize scales and Enlarge (here by mistake to a smaller size) cuts every
// layer; one undo gives back the size, the resolution and every layer's
// pixels, the strokes before stay undoable, and redo makes it again.
TEST_F(WholeDesignUndo, CanvasSizeIsOneStepThatKeepsTheHistory)
{
    for (const bool resize : { true, false }) {
        SCOPED_TRACE(resize ? "resize" : "enlarge");
        twoLayerDesign(8);
        const std::vector<LayerState> before = layers();
        const uint16_t dpi = MainImageForm->CanvasSize.DPI;
        if (resize)
            runDialog<TResizeCanvasForm>(MainForm->FResizeCanvasItem, [](TResizeCanvasForm& d) {
                typeInto(d.edNSResolution, "320");
                QTest::keyClick(d.edNSResolution, Qt::Key_Return);
                QTest::mouseClick(d.OKBtn, Qt::LeftButton);
            });
        else
            runDialog<TEnlargeCanvasForm>(MainForm->FEnlargeCanvasItem, [](TEnlargeCanvasForm& d) {
                d.rgUnitItems->button(2)->click();
                typeInto(d.edNSWidth, "100");
                QTest::mouseClick(d.OKBtn, Qt::LeftButton);
            });
        TUnionBitmap* image = MainImageForm->iMainImage->CurrentBitmap;
        ASSERT_EQ(image->Width, resize ? DesignWidth * 2 : 100);
        const std::vector<LayerState> changed = layers();

        ctrlZ();
        image = MainImageForm->iMainImage->CurrentBitmap;
        EXPECT_EQ(image->Width, DesignWidth);
        EXPECT_EQ(image->Height, DesignHeight);
        EXPECT_EQ(MainImageForm->CanvasSize.DPI, dpi);
        EXPECT_EQ(MainImageForm->PenEdgeCount, DesignHeight);
        EXPECT_TRUE(layers() == before) << "one undo gives back every layer";

        undo();
        EXPECT_NE(imagePixels(*MainImageForm->iMainImage->Layers[1]->Image), before[1].image);
        redo();
        redo();
        EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, resize ? DesignWidth * 2 : 100);
        EXPECT_TRUE(layers() == changed) << "redo makes the new size again";
        // A stroke on the new size is undone on its own.
        stroke({ 5, 5 }, { 60, 60 });
        undo();
        EXPECT_TRUE(layers() == changed);
    }
}

} // namespace
