// The Filling tool's pattern and gradient pages as a user reaches them: a
// circle drawn with the Ellipse tool is filled with the picture inside the
// work area (a click applies it, a drag with "Pattern Size" ticked scales
// it) and with a radial gradient of two palette colours picked into the
// stops; each change is one Ctrl+Z step and shows on the canvas.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecGradient.h"
#include "vectortool/GradientStopShape.h"
#include "views/VQLayerImage.h"
#include "viewer/RasterizeDialog.h"
#include "viewer/MainImage.h"
#include "viewer/Layer_f.h"
#include "foundation/Dialog_F.h"

#include <QCheckBox>
#include <QTimer>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorFillEndToEnd : public VectorCanvasTest {
protected:
    static QColor shown(const QPoint& p) { return canvas()->grab().toImage().pixelColor(at(p)); }
    static uint32_t colourRef(const QColor& c) { return uint32_t(c.red() | c.green() << 8 | c.blue() << 16); }
};

// File > Rasterize onto a layer whose mask is transparent: the whole inside
// of a pattern-filled circle shows afterwards, not only its outline.
TEST_F(VectorFillEndToEnd, APatternRasterisedOntoAMaskedLayerShowsWhole)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    // View > Layer and the layer window's New button: a second layer with its mask.
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem")));
    ASSERT_TRUE(LayerForm && LayerForm->isVisible());
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget())) {
            dialog->EditCopy->setText(QStringLiteral("Top"));
            dialog->accept();
        }
    });
    QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    ASSERT_NE(MainImageForm->iMainImage->CurrentMask, nullptr);
    selectPicture();

    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    press(form.sbEllipse);
    drag({ 20, 20 }, { 80, 80 });
    ASSERT_EQ(objects().size(), 1u);
    press(form.sbObjectEdit);
    click({ 50, 20 });
    press(form.sbFill);
    press(form.sbPatternFill);
    click({ 50, 50 });
    ASSERT_EQ(objects()[0]->HasPattern, 1);
    const QPoint inside[] = { { 41, 50 }, { 45, 50 }, { 50, 70 } };
    std::vector<QColor> before;
    for (const QPoint& p : inside)
        before.push_back(shown(p));
    ASSERT_NE(before[0], QColor(Qt::white));

    ASSERT_NO_FATAL_FAILURE(rasterizeAnsweringYes());
    ASSERT_TRUE(objects().empty()) << "the circle became pixels";
    for (size_t i = 0; i < std::size(inside); ++i)
        EXPECT_EQ(shown(inside[i]), before[i]) << inside[i].x() << "," << inside[i].y();
}

TEST_F(VectorFillEndToEnd, PatternAndRadialGradientOnACircle)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    selectPicture();
    const QRect picked = MainImageForm->WorkArea->Bounds;
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    press(form.sbEllipse);
    drag({ 20, 20 }, { 80, 80 });
    ASSERT_EQ(objects().size(), 1u);
    TVecData& circle = *objects()[0];
    press(form.sbObjectEdit);
    click({ 50, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(form.sbFill);
    EXPECT_TRUE(form.sbGradientFill->isEnabled());
    ASSERT_TRUE(form.sbPatternFill->isEnabled());

    // Pattern: a click inside the circle applies the picture at 100 %.
    press(form.sbPatternFill);
    EXPECT_TRUE(form.pnPatternFill->isVisible());
    EXPECT_FALSE(form.pnColorFill->isVisible());
    EXPECT_EQ(form.PatternAdjustMode, 4);
    click({ 50, 50 });
    ASSERT_EQ(circle.HasPattern, 1);
    ASSERT_NE(circle.PatternTile, nullptr);
    EXPECT_EQ(circle.PatternTile->Width, picked.width());
    EXPECT_EQ(circle.PatternScaleX, 100);
    // The tile repeats from the circle's box corner (20, 20).
    EXPECT_EQ(shown({ 41, 50 }), QColor(255, 0, 0));
    EXPECT_EQ(shown({ 45, 50 }), QColor(0, 0, 255));
    EXPECT_EQ(shown({ 26, 50 }), QColor(0, 0, 255));
    EXPECT_EQ(shown({ 22, 22 }), QColor(Qt::white)) << "outside the circle";
    // "Pattern Size" ticked: a drag twice as far from the centre doubles it.
    QTest::mouseClick(form.cbPatternSize, Qt::LeftButton, {}, QPoint(6, form.cbPatternSize->height() / 2));
    EXPECT_EQ(form.PatternAdjustMode, 1);
    EXPECT_EQ(form.ePatternAngle->text(), QStringLiteral("0"));
    drag({ 60, 60 }, { 70, 70 });
    EXPECT_EQ(circle.PatternScaleX, 200);
    EXPECT_EQ(circle.PatternScaleY, 200);
    EXPECT_EQ(form.ePatternX->text(), QStringLiteral("200"));
    EXPECT_EQ(form.PatternAdjustMode, 1);
    EXPECT_EQ(shown({ 26, 50 }), QColor(255, 0, 0));  // tile column 3 stretched over 6 and 7
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->PatternScaleX, 100);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->HasPattern, 0);

    // A palette pick while the colour page is up changes no stop.
    press(form.sbColorFill);
    pickColour(3);
    EXPECT_EQ(form.GradientColors[0], 0xFFFFFFu);

    // Gradient: stop 1 from the palette, stop 2 picked, cleared by Delete
    // and picked again.
    press(form.sbGradientFill);
    ASSERT_TRUE(form.pnGradientFill->isVisible());
    const TPalette& palette = *MainImageForm->Palette;
    pickColour(3);
    EXPECT_EQ(form.GradientColors[0], palette.GetColorRef(3));
    EXPECT_EQ(form.shGradientColor[0]->brush(), QColor::fromRgb(palette.GetColorRef(3) & 0xFF,
        (palette.GetColorRef(3) >> 8) & 0xFF, palette.GetColorRef(3) >> 16));
    QTest::mouseClick(form.shGradientColor[1], Qt::LeftButton);
    pickColour(5);
    EXPECT_EQ(form.GradientColors[1], palette.GetColorRef(5));
    EXPECT_EQ(form.GradientColors[0], palette.GetColorRef(3));
    press(form.sbDelete);
    QTest::mouseClick(form.shGradientColor[1], Qt::LeftButton);
    EXPECT_EQ(form.GradientColors[1], 0xFFFFFFu);
    EXPECT_FALSE(form.sbDelete->isChecked());
    pickColour(5);
    ASSERT_EQ(form.GradientColors[1], palette.GetColorRef(5));
    // "90" from the menu of the pressed mbtG2 shows image 10 on it.
    press(form.mbtG[2]);
    form.GradientPopupMenu[2]->popup(form.mbtG[2]->mapToGlobal(QPoint(0, form.mbtG[2]->height())));
    QCoreApplication::processEvents();
    clickItem(*form.GradientPopupMenu[2], form.miGradient[2]);
    EXPECT_EQ(form.mbtG[2]->property("glyph").toInt(), 10);
    EXPECT_EQ(form.GradientDirection, 2);

    // Radial on a curved path: no Points/Angle choice, four parts.
    press(form.mbtG[3]);
    EXPECT_FALSE(form.rgCenter->isVisible());
    ASSERT_TRUE(form.trbPart->isVisible() && form.trbPart->isEnabled());
    form.trbPart->setFocus();
    QTest::keyClick(form.trbPart, Qt::Key_Right);
    EXPECT_EQ(form.trbPart->value(), 4);
    press(form.sbGradientRun);
    ASSERT_EQ(circle.HasGradient, 1);
    EXPECT_EQ(circle.GradientType, 3);
    EXPECT_EQ(circle.GradientDirection, 4);
    EXPECT_EQ(GradientColorRef(circle.GradientColors[0]), palette.GetColorRef(3));
    EXPECT_EQ(GradientColorRef(circle.GradientColors[1]), palette.GetColorRef(5));
    EXPECT_EQ(colourRef(shown({ 50, 50 })), palette.GetColorRef(3)) << "the centre takes the first colour";
    const auto distance = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int s = 0; s < 24; s += 8)
            d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
        return d;
    };
    const uint32_t rim = colourRef(shown({ 50, 23 }));
    EXPECT_LT(distance(rim, palette.GetColorRef(5)), distance(rim, palette.GetColorRef(3)));
    EXPECT_EQ(shown({ 22, 22 }), QColor(Qt::white)) << "outside the circle";

    // Proportion: while the frame's corner is dragged the circle shows at
    // the size the release gives it, its gradient centre at (65, 65).
    press(form.sbProportion);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 80, 80 }));
    QMouseEvent move(QEvent::MouseMove, at({ 110, 110 }), canvas()->mapToGlobal(at({ 110, 110 })), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QCoreApplication::processEvents();
    EXPECT_EQ(colourRef(shown({ 65, 65 })), palette.GetColorRef(3)) << "the preview";
    EXPECT_EQ(objects()[0]->Bounds, (TileRect { 20, 20, 80, 80 })) << "nothing changed yet";
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 110, 110 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(objects()[0]->Bounds, (TileRect { 20, 20, 110, 110 }));
    EXPECT_EQ(colourRef(shown({ 65, 65 })), palette.GetColorRef(3));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Bounds, (TileRect { 20, 20, 80, 80 }));
    EXPECT_EQ(objects()[0]->HasGradient, 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->HasGradient, 0);
    EXPECT_EQ(shown({ 50, 50 }), QColor(Qt::white));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
