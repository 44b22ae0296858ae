// The image vectorizer as a user reaches it: File > "Image Vectorizer" opens
// its window, colours are picked in the palette window, Surface and Enter
// trace the design inside the progress window, the objects come back in one
// undo step; a line run goes on through a press of Escape, a surface run
// stops at it.
#include "FrameInput.h"
#include "LayoutChecks.h"
#include "VectorCanvasInput.h"

#include "colour_controls/ColorSelector.h"
#include "foundation/ProgressForm.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecData.h"
#include "vectorizer/ImageVectorizerForm.h"
#include "foundation/Dialog_F.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class ImageVectorizerEndToEnd : public VectorCanvasTest {
protected:
    // A 256-colour design: index 1 everywhere, a square and a bar 3 pixels
    // thick of index 2.
    void startDesign()
    {
        startFrame();
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        image.FillRect(1, 0, 0, image.Width, image.Height);
        image.FillRect(2, 20, 20, 36, 36);
        image.FillRect(2, 100, 100, 200, 103);
        QCoreApplication::processEvents();
    }
    static void openVectorizer()
    {
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->ImageVectorizer));
        QCoreApplication::processEvents();
        ASSERT_NE(ImageVectorizerForm, nullptr);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiImageVectorizer);
        ASSERT_TRUE(ImageVectorizerForm->isVisible());
    }
    static void clickButton(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    }
    // What the progress window of a run was given, seen once it shows;
    // with escape, Escape is pressed on it then.
    struct ProgressSeen {
        bool shown = false;
        bool surface = false;
        int minimum = -1;
    };
    static std::shared_ptr<ProgressSeen> watchProgress(bool escape)
    {
        auto seen = std::make_shared<ProgressSeen>();
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [timer, seen, escape] {
            if (!ProgressForm || !ProgressForm->isVisible())
                return;
            seen->shown = true;
            seen->surface = ProgressForm->SurfaceMode;
            seen->minimum = ProgressForm->MinObjectSize;
            if (escape)
                QTest::keyClick(ProgressForm, Qt::Key_Escape);
            timer->stop();
            timer->deleteLater();
        });
        timer->start();
        return seen;
    }
    static std::vector<uint8_t> designBytes()
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        std::vector<uint8_t> bytes(size_t(image.Width) * size_t(image.Height));
        image.GetRect(bytes.data(), image.Width, 0, 0, image.Width, image.Height);
        return bytes;
    }
};

TEST_F(ImageVectorizerEndToEnd, SurfaceRunUndoneInOneStepThenLineAndCancelledRuns)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    const std::vector<uint8_t> design = designBytes();
    const int historySteps = MainImageForm->Undo->Count();
    ASSERT_NO_FATAL_FAILURE(openVectorizer());
    TImageVectorizerForm& form = *ImageVectorizerForm;
    // No settings yet: line mode, the short window, object size 30.
    EXPECT_TRUE(form.LineRadioBtn->isChecked());
    EXPECT_EQ(form.height(), TImageVectorizerForm::LineHeight);
    EXPECT_EQ(form.rzneObjectSize->value(), 30);
    EXPECT_FALSE(form.PanelProtect->isVisible());

    clickButton(form.SurfaceRadioBtn);
    // The surface layout: 220 high, Run at 190, every control inside it.
    EXPECT_EQ(form.height(), 220);
    EXPECT_EQ(form.VectorPlayBtn->y(), 190);
    EXPECT_LE(form.PanelProtect->geometry().bottom(), 190);
    EXPECT_TRUE(form.PanelProtect->isVisible());
    EXPECT_FALSE(form.rzneObjectSize->isEnabled());
    clickButton(form.cbObjectSize);
    EXPECT_TRUE(form.rzneObjectSize->isEnabled());
    clickButton(form.cbObjectSize);

    // Colour 2 picked in the palette window while "Insert Color" is down:
    // only its regions become objects.
    clickButton(form.SpeedButtonDelete);
    pickColour(2);
    ASSERT_EQ(form.ColorSelector->GetCount(), 1);
    EXPECT_EQ(form.ColorSelector->GetCode(0), 2);

    const std::shared_ptr<ProgressSeen> first = watchProgress(false);
    QTest::keyClick(canvas(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(ProgressForm, nullptr);
    EXPECT_TRUE(first->shown && first->surface);
    EXPECT_EQ(first->minimum, 1);
    ASSERT_EQ(objects().size(), 2u);
    for (const auto& o : objects()) {
        EXPECT_EQ(o->Kind, VecBezier);
        EXPECT_EQ(o->Filled, 1);
        EXPECT_EQ(o->LineColor, MainImageForm->Palette->GetColorRef(2));
    }
    EXPECT_EQ(designBytes(), design);
    // The run closed the tool.
    EXPECT_EQ(ImageVectorizerForm, nullptr);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);

    // Edit > Undo, with the vector tool open, takes both objects back at once.
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "EditItem"), frameItem(*MainForm, "EUndoItem")));
    EXPECT_TRUE(objects().empty());
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

    // Opened again: surface mode from the settings, no colour chosen until
    // "Before Color" brings back the last ones.
    ASSERT_NO_FATAL_FAILURE(openVectorizer());
    TImageVectorizerForm& again = *ImageVectorizerForm;
    EXPECT_TRUE(again.SurfaceRadioBtn->isChecked());
    EXPECT_EQ(again.height(), TImageVectorizerForm::SurfaceHeight);
    EXPECT_EQ(again.ColorSelector->GetCount(), 0);
    clickButton(again.SpeedButtonProtectBefore);
    EXPECT_EQ(again.ColorSelector->GetCount(), 1);
    clickButton(again.SpeedButtonProtectNew);
    EXPECT_EQ(again.ColorSelector->GetCount(), 0);

    // Line mode: Escape on the progress window does not stop it.
    clickButton(again.LineRadioBtn);
    EXPECT_EQ(again.height(), TImageVectorizerForm::LineHeight);
    const std::shared_ptr<ProgressSeen> line = watchProgress(true);
    clickButton(again.VectorPlayBtn);
    QCoreApplication::processEvents();
    EXPECT_TRUE(line->shown && !line->surface);
    const size_t lines = objects().size();
    ASSERT_GE(lines, 1u);
    for (const auto& o : objects())
        EXPECT_EQ(o->Filled, 0);
    // The design stays as it was; each run is a history step that carries
    // its objects.
    EXPECT_EQ(MainImageForm->Undo->Count(), historySteps + 2);
    // The bar became one open line along its middle.
    EXPECT_TRUE(std::any_of(objects().begin(), objects().end(), [](const auto& o) {
        return !o->Closed && o->Bounds.left <= 104 && o->Bounds.right >= 196 && o->Bounds.top >= 99
            && o->Bounds.bottom <= 104;
    }));
    EXPECT_EQ(designBytes(), design);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Surface mode over every colour, object size 42 typed in: Escape stops
    // it after the first row, which holds only the background.
    ASSERT_NO_FATAL_FAILURE(openVectorizer());
    TImageVectorizerForm& last = *ImageVectorizerForm;
    clickButton(last.SurfaceRadioBtn);
    clickButton(last.cbObjectSize);
    last.rzneObjectSize->selectAll();
    QTest::keyClicks(last.rzneObjectSize, QStringLiteral("42"));
    const std::shared_ptr<ProgressSeen> cancelled = watchProgress(true);
    clickButton(last.VectorPlayBtn);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled->shown && cancelled->surface);
    EXPECT_EQ(cancelled->minimum, 42);
    EXPECT_EQ(objects().size(), lines + 1);
}

TEST_F(ImageVectorizerEndToEnd, AllOffersAtMost255ColoursOfAFullColourDesignAndWarnsFrom255)
{
    ASSERT_NO_FATAL_FAILURE(startFrame());
    struct Case {
        int colours;  // the white background included
        int offered;
        bool warned;
    };
    for (const Case& c : { Case { 254, 254, false }, Case { 255, 255, true }, Case { 300, 255, true } }) {
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        image.FillRect(0xFFFFFF, 0, 0, image.Width, image.Height);
        for (int i = 0; i < c.colours - 1; ++i)
            image.FillRect(uint32_t(0x010203 * (i + 1)) & 0xFFFFFF, i % 200, i / 200, i % 200 + 1, i / 200 + 1);
        ASSERT_NO_FATAL_FAILURE(openVectorizer());
        clickButton(ImageVectorizerForm->SurfaceRadioBtn);
        Messages.clear();
        clickButton(ImageVectorizerForm->SpeedButtonProtectAll);
        EXPECT_EQ(ImageVectorizerForm->ColorSelector->GetCount(), c.offered) << c.colours;
        EXPECT_EQ(Messages.size(), c.warned ? 1 : 0) << c.colours;
        // Closed by its close button: nothing is traced.
        ImageVectorizerForm->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(ImageVectorizerForm, nullptr);
        EXPECT_TRUE(objects().empty());
    }
}

// A surface run with no colour chosen traces every colour, the background
// too; every object stays on the canvas.
TEST_F(ImageVectorizerEndToEnd, SurfaceObjectsStayOnTheCanvas)
{
    ASSERT_NO_FATAL_FAILURE(startFrame());
    for (int depth : { 8, 24 }) {
        newSmallDesign(depth);
        ASSERT_NE(MainImageForm, nullptr);
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        image.FillRect(depth == 8 ? 1 : 0xFFFFFF, 0, 0, image.Width, image.Height);
        image.FillRect(depth == 8 ? 2 : 0x0000C0, 20, 20, 36, 36);
        image.FillRect(depth == 8 ? 2 : 0x0000C0, 100, 100, 200, 103);
        ASSERT_NO_FATAL_FAILURE(openVectorizer());
        clickButton(ImageVectorizerForm->SurfaceRadioBtn);
        clickButton(ImageVectorizerForm->VectorPlayBtn);
        QCoreApplication::processEvents();
        ASSERT_FALSE(objects().empty()) << depth;
        for (const auto& o : objects()) {
            EXPECT_GE(o->Bounds.left, 0) << depth;
            EXPECT_GE(o->Bounds.top, 0) << depth;
            EXPECT_LE(o->Bounds.right, image.Width) << depth;
            EXPECT_LE(o->Bounds.bottom, image.Height) << depth;
            for (const QPointF& p : o->Points) {
                EXPECT_TRUE(p.x() >= -0.5 && p.x() <= image.Width + 0.5 && p.y() >= -0.5 && p.y() <= image.Height + 0.5)
                    << depth << ": " << p.x() << "," << p.y();
            }
        }
    }
}

// A line run over a thick blob asks whether to go on thinning: the question
// shows above the progress window (owned by it), Cancel stops the run; the
// progress window's title shows whole.
TEST_F(ImageVectorizerEndToEnd, ThinningQuestionShowsAboveTheProgressWindow)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    image.FillRect(2, 100, 40, 190, 130);
    ASSERT_NO_FATAL_FAILURE(openVectorizer());
    clickButton(ImageVectorizerForm->LineRadioBtn);
    // The program's own message boxes, not the test's recorder.
    const TMessageDialogHandler recorder = SetMessageDialogHandler({});
    struct Seen {
        bool asked = false;
        bool aboveProgress = false;
        bool titleCut = false;
    };
    auto seen = std::make_shared<Seen>();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        if (ProgressForm && ProgressForm->isVisible()) {
            auto* title = ProgressForm->findChild<QLabel*>(QStringLiteral("lbTitle"));
            seen->titleCut = seen->titleCut || title->width() < title->sizeHint().width();
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->asked = true;
        seen->aboveProgress = ProgressForm && box->parentWidget() == ProgressForm;
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    clickButton(ImageVectorizerForm->VectorPlayBtn);
    QCoreApplication::processEvents();
    SetMessageDialogHandler(recorder);
    EXPECT_TRUE(seen->asked);
    EXPECT_TRUE(seen->aboveProgress) << "the question belongs to the progress window";
    EXPECT_FALSE(seen->titleCut) << "the progress title fits its label";
    EXPECT_EQ(ProgressForm, nullptr);
}

// The surface panel's controls lie apart; "All" shows the design's colours
// in the chosen-colour grid, on a palette design and on a full-colour one.
TEST_F(ImageVectorizerEndToEnd, AllShowsTheDesignsColoursInTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(startFrame());
    for (int depth : { 8, 24 }) {
        newSmallDesign(depth);
        ASSERT_NE(MainImageForm, nullptr);
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        const QColor ink(200, 30, 90);
        uint32_t value = 0x5A1EC8;  // red 200, green 30, blue 90 as blue << 16 | green << 8 | red
        if (depth == 8) {
            MainImageForm->Palette->SetRGB(2, 200, 30, 90);
            value = 2;
            image.FillRect(1, 0, 0, image.Width, image.Height);
        } else {
            image.FillRect(0xFFFFFF, 0, 0, image.Width, image.Height);
        }
        image.FillRect(value, 20, 20, 60, 60);
        ASSERT_NO_FATAL_FAILURE(openVectorizer());
        clickButton(ImageVectorizerForm->SurfaceRadioBtn);
        if (depth == 8) {
            const QStringList faults = LayoutFaults(ImageVectorizerForm, QStringLiteral("ImageVectorizer"), MainForm);
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
        clickButton(ImageVectorizerForm->SpeedButtonProtectAll);
        TColorSelector& grid = *ImageVectorizerForm->ColorSelector;
        EXPECT_GE(grid.GetCount(), 1) << depth;
        grid.repaint();
        const QImage shown = grid.grab().toImage();
        int inked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                inked += shown.pixelColor(x, y) == ink;
        EXPECT_GT(inked, 4) << "the design's colour in the grid, depth " << depth;
        ImageVectorizerForm->close();
        QCoreApplication::processEvents();
    }
}

// A pen stroke, then a run: Ctrl+Z on the canvas takes the run's objects
// back and leaves the stroke; the next Ctrl+Z takes the stroke; redo brings
// both back in order.
TEST_F(ImageVectorizerEndToEnd, CtrlZTakesTheRunBackBeforeTheStrokeDrawnFirst)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    const std::vector<uint8_t> plain = designBytes();
    pickColour(9);
    stroke({ 150, 20 }, { 230, 60 });
    const std::vector<uint8_t> stroked = designBytes();
    ASSERT_NE(stroked, plain);
    ASSERT_NO_FATAL_FAILURE(openVectorizer());
    clickButton(ImageVectorizerForm->SurfaceRadioBtn);
    clickButton(ImageVectorizerForm->SpeedButtonDelete);
    pickColour(2);
    clickButton(ImageVectorizerForm->VectorPlayBtn);
    QCoreApplication::processEvents();
    const size_t made = objects().size();
    ASSERT_GE(made, 2u);
    EXPECT_TRUE(MainImageForm->Modified);

    auto ctrl = [](Qt::Key key) {
        activateFrame(*MainForm);
        QTest::keyClick(canvas(), key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    ctrl(Qt::Key_Z);
    EXPECT_TRUE(objects().empty()) << "the run is taken back";
    EXPECT_EQ(designBytes(), stroked) << "the stroke stays";
    ctrl(Qt::Key_Z);
    EXPECT_EQ(designBytes(), plain);
    ctrl(Qt::Key_Y);
    EXPECT_EQ(designBytes(), stroked);
    EXPECT_TRUE(objects().empty());
    ctrl(Qt::Key_Y);
    EXPECT_EQ(objects().size(), made);
}


// Three layers with a stroke each and a line run on the top one. With the
// middle layer chosen in the layer window, Rasterize draws nothing and the
// run's objects stay with their own layer; chosen again, that layer takes
// them as pixels, and one Ctrl+Z gives back both the pixels and the objects.
TEST_F(ImageVectorizerEndToEnd, RasterizeDrawsOnlyTheCurrentLayersObjects)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    pickColour(9);
    stroke({ 150, 20 }, { 230, 60 });
    if (!LayerForm || !LayerForm->isVisible())
        clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem"));
    ASSERT_NE(LayerForm, nullptr);
    for (int n = 0; n < 2; ++n) {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
        pickColour(10 + n);
        stroke({ 30, 160 + 10 * n }, { 220, 20 + 10 * n });
    }
    VQLayerImage& view = *MainImageForm->iMainImage;
    ASSERT_EQ(view.LayerCount(), 3);
    ASSERT_EQ(view.CurrentIndex, 2);
    ASSERT_NO_FATAL_FAILURE(openVectorizer());
    clickButton(ImageVectorizerForm->SpeedButtonDelete);
    pickColour(11);
    clickButton(ImageVectorizerForm->VectorPlayBtn);
    QCoreApplication::processEvents();
    const size_t made = objects().size();
    ASSERT_GE(made, 1u);
    const int32_t topKey = view.Layers[2]->Image->LayerKey;
    for (const auto& o : objects())
        EXPECT_EQ(o->LayerKey, topKey);
    // The traced stroke painted over in another colour: the objects drawn
    // back show.
    pickColour(12);
    stroke({ 30, 170 }, { 220, 30 });

    auto chooseLayer = [&view](int index) {
        QTest::mouseClick(LayerForm->LayerGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
            LayerForm->CellRect(1, index + 1).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(view.CurrentIndex, index);
    };
    auto ctrlZ = [] {
        activateFrame(*MainForm);
        QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    std::vector<std::vector<uint8_t>> before;
    for (const auto& layer : view.Layers)
        before.push_back(imagePixels(*layer->Image));

    ASSERT_NO_FATAL_FAILURE(chooseLayer(1));
    rasterizeAnsweringYes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(imagePixels(*view.Layers[i]->Image), before[i]) << "layer " << i;
    EXPECT_EQ(objects().size(), made) << "another layer's objects are kept";

    ASSERT_NO_FATAL_FAILURE(chooseLayer(2));
    rasterizeAnsweringYes();
    EXPECT_TRUE(objects().empty());
    EXPECT_NE(imagePixels(*view.Layers[2]->Image), before[2]);
    EXPECT_EQ(imagePixels(*view.Layers[1]->Image), before[1]);
    ctrlZ();
    EXPECT_EQ(objects().size(), made);
    EXPECT_EQ(imagePixels(*view.Layers[2]->Image), before[2]);
}

} // namespace
