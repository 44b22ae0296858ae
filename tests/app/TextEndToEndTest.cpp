// The whole program setting text by input events: the Text tool opened from
// the tool palette, DejaVu Sans (fonts-dejavu-core) typed into the font box,
// a base line dragged on the canvas, the text typed and confirmed with O.K;
// the pixels are checked against the glyph service, and Ctrl+Z and closing
// the tool take the text back.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "PaletteDesignFrame.h"

#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "text/Text_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

using lumora::test::imagePixels;

// The glyph service as the tool has it, noting whether the hourglass was up
// at each glyph it rendered.
class CursorAtRender : public IGlyphSource {
public:
    explicit CursorAtRender(IGlyphSource& inner) : inner_(inner) {}
    int Renders = 0;
    int BusyRenders = 0;
    TMessageCode Render(TTextGlyph& glyph, const TGlyphMatrix& matrix) override
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        ++Renders;
        BusyRenders += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
        return inner_.Render(glyph, matrix);
    }
    bool IsTrueType() const override { return inner_.IsTrueType(); }
    void SetPointSize(int points) override { inner_.SetPointSize(points); }
    void SetCellHeight(int pixels) override { inner_.SetCellHeight(pixels); }
    int Height() const override { return inner_.Height(); }
    int Descent() const override { return inner_.Descent(); }
    int CharWidth(uint32_t character) override { return inner_.CharWidth(character); }

private:
    IGlyphSource& inner_;
};

class TextEndToEndTest : public lumora::test::FreshAccountTest, public ::testing::WithParamInterface<int> {
protected:
    void pickColour(int index)
    {
        ASSERT_NE(PaletteForm, nullptr);
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }
    static QPoint canvasPoint(TMainImageForm& window, const QPoint& bitmapPoint)
    {
        VQLayerImage& view = *window.iMainImage;
        return QPoint(view.BitmapToCanvasX(bitmapPoint.x()), view.BitmapToCanvasY(bitmapPoint.y()));
    }
    static void dragCanvas(TMainImageForm& window, const QPoint& from, const QPoint& to)
    {
        VQLayerImage* view = window.iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, from));
        QTest::mouseMove(view, canvasPoint(window, (from + to) / 2));
        QTest::mouseMove(view, canvasPoint(window, to));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, to));
        QApplication::processEvents();
    }
    static void clickCanvas(TMainImageForm& window, const QPoint& at)
    {
        QTest::mouseClick(window.iMainImage, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, at));
        QApplication::processEvents();
    }
    static void toggleText()
    {
        QToolButton* sbText = MainMenuForm->Button(TToolTag::sbText);
        ASSERT_NE(sbText, nullptr);
        ASSERT_TRUE(sbText->isEnabled());
        QTest::mouseClick(sbText, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Items of a closed drop-down list stepped through by the arrow keys
    // (letters would reach the frame's one-letter shortcuts).
    static void chooseByKeys(QComboBox* box, std::initializer_list<Qt::Key> keys)
    {
        box->setFocus();
        for (Qt::Key key : keys)
            QTest::keyClick(box, key);
    }
    // A new design, colour 9 picked, the text tool open; the design's blank
    // pixels and the ink the text is drawn in noted.
    void openTextOnANewDesign()
    {
        frame_ = StartFrame(QString());
        ASSERT_NE(frame_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
        newDesign(*frame_, GetParam());
        ASSERT_NE(MainImageForm, nullptr);
        blank = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
        pickColour(9);
        ink = GetParam() == 8 ? 9u : PaletteForm->DIB256Palette->GetFGCOLORREF(24);
        toggleText();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiText);
        ASSERT_NE(TextForm, nullptr);
    }
    // The font by name, typed into the font box.
    static void typeFont(TTextForm& form, const QString& name)
    {
        form.FontNameBox->setFocus();
        form.FontNameBox->lineEdit()->selectAll();
        QTest::keyClicks(form.FontNameBox->lineEdit(), name);
        QTest::keyClick(form.FontNameBox->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(form.FontName, name);
    }
    // The height in dots: a click on the unit label goes from Cm to Dot.
    static void setHeightInDots(TTextForm& form, int dots)
    {
        QTest::mouseClick(form.rxHeight, Qt::LeftButton);
        ASSERT_EQ(form.rxHeight->text(), QStringLiteral("Dot"));
        form.seHeight->setFocus();
        form.seHeight->selectAll();
        QTest::keyClicks(form.seHeight, QString::number(dots));
        ASSERT_EQ(form.PixelHeight, dots);
    }
    // Pixels that differ from the text expected in ink over the blank image.
    static size_t wrongPixels(TUnionBitmap& image, const std::vector<uint8_t>& blank,
        const std::map<std::pair<int, int>, bool>& expected, uint32_t ink)
    {
        const std::vector<uint8_t> now = imagePixels(image);
        size_t wrong = 0;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                const bool want = expected.count({ x, y }) != 0;
                wrong += pixel(now, image, x, y) != (want ? ink : pixel(blank, image, x, y)) ? 1 : 0;
            }
        return wrong;
    }
    // Edit > Undo: the tool closes first, then one step goes back.
    static void editUndo(TMainForm& frame)
    {
        QMenu* edit = lumora::test::frameMenu(frame, "EditItem");
        QAction* undo = lumora::test::frameItem(frame, "EUndoItem");
        ASSERT_TRUE(edit && undo);
        ASSERT_TRUE(lumora::test::clickMenuItem(frame, edit, undo));
        QApplication::processEvents();
    }
    // The pixels text makes from the pen at p1 to the right, as the glyph
    // service gives each character at that size.
    static std::map<std::pair<int, int>, bool> expectedInk(const QString& text, QPoint p1, int pointSize, int width,
        int height, const QString& font = QStringLiteral("DejaVu Sans"))
    {
        TFreeTypeGlyphSource source;
        EXPECT_TRUE(source.SetFont(font, fsNormal));
        source.SetPointSize(pointSize);
        std::map<std::pair<int, int>, bool> ink;
        int pen = p1.x();
        for (const QChar c : text) {
            TTextGlyph glyph;
            glyph.Character = c.unicode();
            EXPECT_EQ(source.Render(glyph, GlyphRotation(0)), NoError);
            for (uint32_t r = 0; r < glyph.BlackBoxY; ++r)
                for (uint32_t col = 0; col < glyph.BlackBoxX; ++col) {
                    const int x = pen + glyph.OriginX + int(col), y = p1.y() - glyph.OriginY + int(r);
                    if (glyph.Bit(col, r) && x >= 0 && y >= 0 && x < width && y < height)
                        ink[{x, y}] = true;
                }
            pen += glyph.Advance();
        }
        return ink;
    }
    // The pixel (x, y) as a palette index or a COLORREF.
    static uint32_t pixel(const std::vector<uint8_t>& all, const TUnionBitmap& image, int x, int y)
    {
        if (image.BitsPerPixel == 8)
            return all[size_t(y) * size_t(image.Width) + size_t(x)];
        const uint8_t* p = all.data() + (size_t(y) * size_t(image.Width) + size_t(x)) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    TMainForm* frame_ = nullptr;
    std::vector<uint8_t> blank;
    uint32_t ink = 0;
};

TEST_P(TextEndToEndTest, StraightTextTypedOnADraggedBaseLineAndTakenBack)
{
    openTextOnANewDesign();
    ASSERT_FALSE(HasFailure());
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    TTextForm& form = *TextForm;
    // A fresh account: no Text.ini.
    EXPECT_EQ(form.rxHeight->text(), QStringLiteral("Cm"));
    EXPECT_DOUBLE_EQ(form.seHeight->value(), 1.0);
    EXPECT_DOUBLE_EQ(form.seInterval->value(), 0.0);
    EXPECT_EQ(form.ComboBoxShape->currentIndex(), 0);
    EXPECT_EQ(form.rzcbSizeType->currentIndex(), 0);
    EXPECT_EQ(form.seTCnt->value(), 5);
    EXPECT_FALSE(form.Edit->isEnabled());

    typeFont(form, QStringLiteral("DejaVu Sans"));
    setHeightInDots(form, 24);

    dragCanvas(window, {20, 60}, {200, 62});
    ASSERT_TRUE(form.Edit->isEnabled());
    const QPoint p1 = form.Layout.P1;
    EXPECT_EQ(form.Layout.P2.y(), p1.y());  // snapped horizontal
    QTest::keyClicks(form.Edit, QStringLiteral("Lumora"));
    QApplication::processEvents();

    const auto expected = expectedInk(QStringLiteral("Lumora"), p1, 24, image.Width, image.Height);
    ASSERT_GT(expected.size(), 100u);
    auto check = [&] {
        const std::vector<uint8_t> now = imagePixels(image);
        size_t inked = 0, wrong = 0;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                const bool want = expected.count({x, y}) != 0;
                const uint32_t have = pixel(now, image, x, y);
                const uint32_t was = pixel(blank, image, x, y);
                inked += want ? 1 : 0;
                if (have != (want ? ink : was))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(inked, expected.size());
    };
    check();

    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    QApplication::processEvents();
    check();
    EXPECT_FALSE(form.Edit->isEnabled());

    // Ctrl+Z closes the tool, which drops its open step, and takes the
    // confirmed text back.
    const int steps = window.Undo->Count();
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_NE(MainMenuForm->ActiveToolId, tiText);
    EXPECT_EQ(window.Undo->Count(), steps - 1);
    EXPECT_EQ(window.Undo->Current, steps - 3);
    EXPECT_TRUE(imagePixels(image) == blank);

    // Typed but not confirmed: closing the tool leaves the image as it was.
    if (MainMenuForm->ActiveToolId != tiText)
        toggleText();
    ASSERT_NE(TextForm, nullptr);
    EXPECT_EQ(TextForm->rxHeight->text(), QStringLiteral("Dot"));  // kept in Text.ini
    EXPECT_EQ(TextForm->FontName, QStringLiteral("DejaVu Sans"));
    dragCanvas(window, {30, 100}, {30, 20});
    QTest::keyClicks(TextForm->Edit, QStringLiteral("ab"));
    QApplication::processEvents();
    EXPECT_FALSE(imagePixels(image) == blank);
    toggleText();
    EXPECT_NE(MainMenuForm->ActiveToolId, tiText);
    EXPECT_TRUE(imagePixels(image) == blank);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// While the tool holds its open step the palette's colour editors wait: an
// edit there would be a step on top of it, and closing the tool would leave
// the unconfirmed text in the design. Closed, the tool takes the text back
// and the editors are there again.
TEST_P(TextEndToEndTest, ColourEditorsWaitWhileTextIsOpen)
{
    frame_ = StartFrame(QString());
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
    newDesign(*frame_, GetParam());
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    blank = imagePixels(image);
    pickColour(9);
    ASSERT_TRUE(lumora::test::openColourEditor(PaletteForm->menuitemRGB));
    QSpinBox* red = PaletteForm->rzSpinEditRed;
    ASSERT_TRUE(red->isEnabled());
    const TColorData colour9 = window.Palette->GetColorData(9);
    const int steps = window.Undo->Count();

    toggleText();
    ASSERT_NE(TextForm, nullptr);
    dragCanvas(window, {30, 100}, {30, 20});
    QTest::keyClicks(TextForm->Edit, QStringLiteral("ab"));
    QApplication::processEvents();
    ASSERT_FALSE(imagePixels(image) == blank);
    EXPECT_FALSE(red->isEnabled());
    EXPECT_FALSE(PaletteForm->sbCMYHLS->isEnabled());
    lumora::test::typeInto(red, QString::number((red->value() + 100) % 256));
    EXPECT_TRUE(window.Palette->GetColorData(9).IsSame(colour9));

    toggleText();
    EXPECT_NE(MainMenuForm->ActiveToolId, tiText);
    EXPECT_TRUE(imagePixels(image) == blank) << "the unconfirmed text is gone";
    EXPECT_EQ(window.Undo->Count(), steps);
    EXPECT_TRUE(red->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(TextEndToEndTest, CircleAndCurveTextByMouse)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, GetParam());
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    pickColour(12);
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    TTextForm& form = *TextForm;

    // Circle: press at the centre, release at the start.
    chooseByKeys(form.ComboBoxShape, {Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(form.Shape, TTextForm::shCircle);
    dragCanvas(window, {120, 120}, {120, 60});
    EXPECT_LT((form.Layout.P2 - QPoint(120, 120)).manhattanLength(), 4);
    QTest::keyClicks(form.Edit, QStringLiteral("OOOO"));
    QApplication::processEvents();
    const std::vector<uint8_t> circle = imagePixels(image);
    EXPECT_FALSE(circle == blank);
    // A text far longer than the circle writes only what fits in one turn.
    QTest::keyClicks(form.Edit, QString(200, QLatin1Char('O')));
    int withoutBitmap = 0;
    for (const auto& g : form.Layout.GlyphList)
        withoutBitmap += g->Rendered ? 0 : 1;
    EXPECT_GT(withoutBitmap, 0);
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<uint8_t> confirmed = imagePixels(image);

    // Curve needs "Fix Size": the shape box refuses it first (message 66).
    chooseByKeys(form.ComboBoxShape, {Qt::Key_End});
    EXPECT_EQ(form.Shape, TTextForm::shCircle);
    EXPECT_EQ(Messages.size(), 1);
    Messages.clear();
    chooseByKeys(form.rzcbSizeType, {Qt::Key_Down});
    ASSERT_EQ(form.SizeType, TTextForm::stFixSize);
    chooseByKeys(form.ComboBoxShape, {Qt::Key_End});
    ASSERT_EQ(form.Shape, TTextForm::shCurve);
    EXPECT_TRUE(form.RzCheckBox1->isEnabled());
    QTest::mouseClick(form.RzCheckBox2, Qt::LeftButton);
    ASSERT_TRUE(form.RzCheckBox2->isChecked());
    clickCanvas(window, {20, 200});
    clickCanvas(window, {100, 180});
    clickCanvas(window, {200, 200});
    ASSERT_EQ(form.CurvePoints.size(), 3u);
    form.Edit->setFocus();
    form.Edit->selectAll();
    QTest::keyClicks(form.Edit, QStringLiteral("ab"));
    // The output runs under the hourglass, which is gone afterwards.
    ASSERT_NE(form.Layout.Source, nullptr);
    CursorAtRender watch(*form.Layout.Source);
    form.Layout.Source = &watch;
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    QApplication::processEvents();
    form.Layout.Source = form.Source;
    EXPECT_GT(watch.Renders, 0);
    EXPECT_EQ(watch.BusyRenders, watch.Renders);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form.CurvePoints.empty());
    EXPECT_EQ(form.Edit->text(), QStringLiteral("ab"));
    const std::vector<uint8_t> curved = imagePixels(image);
    size_t changed = 0;
    for (size_t i = 0; i < curved.size(); ++i)
        changed += curved[i] != confirmed[i] ? 1 : 0;
    EXPECT_GT(changed, 50u);

    // Two steps back: the curve, then the circle.
    editUndo(*frame);
    EXPECT_TRUE(imagePixels(image) == confirmed);
    editUndo(*frame);
    EXPECT_TRUE(imagePixels(image) == blank);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(TextEndToEndTest, TunnelTextOnGuidesByMouseRunRearrangeAndOk)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, GetParam());
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    pickColour(20);
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    TTextForm& form = *TextForm;

    chooseByKeys(form.rzcbSizeType, {Qt::Key_Down});
    chooseByKeys(form.ComboBoxShape, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(form.Shape, TTextForm::shTunnel);
    EXPECT_TRUE(form.pnTunnelOption->isVisible());
    EXPECT_FALSE(form.spRun->isEnabled());
    form.Edit->setFocus();
    form.Edit->selectAll();
    QTest::keyClicks(form.Edit, QStringLiteral("Lu"));
    dragCanvas(window, {20, 150}, {220, 150});
    ASSERT_EQ(form.TunnelState, 2);
    ASSERT_TRUE(form.spRun->isEnabled());
    EXPECT_FALSE(form.ButtonOK->isEnabled());
    // The guides show: the lower red, the upper blue, each control point a
    // filled square of its guide's colour.
    {
        QApplication::processEvents();
        const QImage shown = window.iMainImage->grab().toImage();
        VQLayerImage& view = *window.iMainImage;
        for (int i = 0; i < form.Tunnel.Count; ++i)
            for (const auto& [point, colour] : {std::pair {form.Tunnel.Lower[size_t(i)], QColor(Qt::red)},
                     std::pair {form.Tunnel.Upper[size_t(i)], QColor(Qt::blue)}})
                for (const QPoint d : {QPoint(0, 0), QPoint(2, 2), QPoint(-2, 1)})
                    EXPECT_EQ(shown.pixelColor(QPoint(view.BitmapToCanvasX(point.x()), view.BitmapToCanvasY(point.y())) + d),
                        colour)
                        << "control point " << i;
    }
    // The tunnel count re-spaces the control points.
    form.seTCnt->setFocus();
    form.seTCnt->selectAll();
    QTest::keyClicks(form.seTCnt, QStringLiteral("9"));
    ASSERT_EQ(form.Tunnel.Count, 9);
    EXPECT_EQ(form.Tunnel.Lower[8], form.Layout.P2);
    // The upper guide's middle point dragged up by its square.
    const QPoint middle = form.Tunnel.Upper[4];
    dragCanvas(window, middle + QPoint(1, 1), middle + QPoint(1, -20));
    EXPECT_LT(form.Tunnel.Upper[4].y(), middle.y() - 10);

    QTest::mouseClick(form.spRun, Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<uint8_t> written = imagePixels(image);
    EXPECT_FALSE(written == blank);
    EXPECT_TRUE(form.spReArrange->isEnabled());
    EXPECT_TRUE(form.ButtonOK->isEnabled());
    EXPECT_FALSE(form.spRun->isEnabled());

    // Rearrange takes the text back and shows the guides again; Enter on
    // the canvas runs again.
    QTest::mouseClick(form.spReArrange, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(imagePixels(image) == blank);
    EXPECT_EQ(form.TunnelState, 2);
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(imagePixels(image) == written);
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(imagePixels(image) == written);

    editUndo(*frame);
    EXPECT_TRUE(imagePixels(image) == blank);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The text box starts with text: a tunnel run straight after opening the
// tool, nothing typed, writes it.
TEST_P(TextEndToEndTest, FirstTunnelRunWithoutTypingWritesTheStartingText)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, GetParam());
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    pickColour(20);
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    TTextForm& form = *TextForm;
    EXPECT_FALSE(form.Edit->text().isEmpty());

    chooseByKeys(form.rzcbSizeType, {Qt::Key_Down});
    chooseByKeys(form.ComboBoxShape, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(form.Shape, TTextForm::shTunnel);
    dragCanvas(window, {20, 150}, {220, 150});
    ASSERT_EQ(form.TunnelState, 2);
    ASSERT_TRUE(form.spRun->isEnabled());
    QTest::mouseClick(form.spRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(imagePixels(image) == blank) << "the run wrote no text";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The curve's path line shows from its first point on, and O.K waits for a
// path: a press alone (or a drag without "Continuous") is one point, no path.
TEST_P(TextEndToEndTest, CurvePathLineShowsEveryPointAndOkWaitsForAPath)
{
    openTextOnANewDesign();
    ASSERT_FALSE(HasFailure());
    TMainImageForm& window = *MainImageForm;
    TTextForm& form = *TextForm;
    chooseByKeys(form.rzcbSizeType, {Qt::Key_Down});
    chooseByKeys(form.ComboBoxShape, {Qt::Key_End});
    ASSERT_EQ(form.Shape, TTextForm::shCurve);
    form.Edit->setFocus();
    QTest::keyClicks(form.Edit, QStringLiteral("CU"));
    EXPECT_FALSE(form.ButtonOK->isEnabled()) << "no path yet";
    ASSERT_FALSE(form.RzCheckBox1->isChecked());

    QApplication::processEvents();
    VQLayerImage& view = *window.iMainImage;
    const QImage before = view.grab().toImage();
    dragCanvas(window, {20, 200}, {200, 200});
    EXPECT_EQ(form.CurvePoints.size(), 1u);
    EXPECT_FALSE(form.ButtonOK->isEnabled()) << "one point is no path";
    clickCanvas(window, {100, 200});
    clickCanvas(window, {200, 150});
    ASSERT_EQ(form.CurvePoints.size(), 3u);
    EXPECT_TRUE(form.ButtonOK->isEnabled());
    QApplication::processEvents();
    const QImage shown = view.grab().toImage();
    // Along each segment, a quarter and three quarters of the way.
    for (size_t i = 0; i + 1 < form.CurvePoints.size(); ++i)
        for (const double t : {0.25, 0.75}) {
            const QPointF a = canvasPoint(window, form.CurvePoints[i]);
            const QPointF b = canvasPoint(window, form.CurvePoints[i + 1]);
            const QPoint on = (a + (b - a) * t).toPoint();
            bool drawn = false;
            for (int dy = -1; dy <= 1 && !drawn; ++dy)
                drawn = shown.pixelColor(on + QPoint(0, dy)) != before.pixelColor(on + QPoint(0, dy));
            EXPECT_TRUE(drawn) << "segment " << i << " at " << t;
        }

    // "Continuous" starts the path again, and O.K waits for it.
    QTest::mouseClick(form.RzCheckBox1, Qt::LeftButton, Qt::NoModifier, QPoint(6, form.RzCheckBox1->height() / 2));
    ASSERT_TRUE(form.RzCheckBox1->isChecked());
    EXPECT_TRUE(form.CurvePoints.empty());
    EXPECT_FALSE(form.ButtonOK->isEnabled());
    dragCanvas(window, {20, 200}, {200, 150});
    EXPECT_GE(form.CurvePoints.size(), 2u) << "a drag with Continuous is a path";
    EXPECT_TRUE(form.ButtonOK->isEnabled());

    // O.K writes the text along the path and the next path starts afresh.
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(imagePixels(image) == blank);
    EXPECT_TRUE(form.CurvePoints.empty());
    EXPECT_FALSE(form.ButtonOK->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Run waits for a base line: not on reopening the tool with the tunnel
// chosen, nor after a font is chosen, nor after Run has written the text.
TEST_P(TextEndToEndTest, TunnelRunWaitsForABaseLine)
{
    openTextOnANewDesign();
    ASSERT_FALSE(HasFailure());
    TMainImageForm& window = *MainImageForm;
    chooseByKeys(TextForm->rzcbSizeType, {Qt::Key_Down});
    chooseByKeys(TextForm->ComboBoxShape, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(TextForm->Shape, TTextForm::shTunnel);
    toggleText();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    TTextForm& form = *TextForm;
    ASSERT_EQ(form.Shape, TTextForm::shTunnel);
    EXPECT_FALSE(form.spRun->isEnabled()) << "on reopening";
    typeFont(form, form.FontName);
    EXPECT_FALSE(form.spRun->isEnabled()) << "after a font is chosen";
    EXPECT_FALSE(form.ButtonOK->isEnabled());
    EXPECT_FALSE(form.spReArrange->isEnabled());

    form.Edit->setFocus();
    QTest::keyClicks(form.Edit, QStringLiteral("Lu"));
    dragCanvas(window, {20, 150}, {220, 150});
    ASSERT_TRUE(form.spRun->isEnabled());
    QTest::mouseClick(form.spRun, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(form.ButtonOK->isEnabled());
    typeFont(form, form.FontName);
    EXPECT_FALSE(form.spRun->isEnabled()) << "the text is written: Rearrange or O.K";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Taking up another design closes the tool, and the tunnel guides drawn
// over the design left leave nothing drawing over either.
TEST_P(TextEndToEndTest, TakingUpAnotherDesignLeavesNoTunnelGuidesDrawn)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, GetParam());
    TMainImageForm& first = *MainImageForm;
    newDesign(*frame, GetParam());
    ASSERT_NE(MainImageForm, &first);
    TMainImageForm& second = *MainImageForm;
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    TTextForm& form = *TextForm;
    chooseByKeys(form.rzcbSizeType, {Qt::Key_Down});
    chooseByKeys(form.ComboBoxShape, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(form.Shape, TTextForm::shTunnel);
    dragCanvas(second, {20, 150}, {220, 150});
    ASSERT_EQ(form.TunnelState, 2);
    ASSERT_TRUE(second.iMainImage->OnPaintZoom) << "the guides show";

    // The other design taken up by its tab.
    QTabBar* tabs = frame->rztabctrlCanvas;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    QApplication::processEvents();
    ASSERT_EQ(MainImageForm, &first);
    EXPECT_NE(MainMenuForm->ActiveToolId, tiText);
    EXPECT_FALSE(first.iMainImage->OnPaintZoom);
    EXPECT_FALSE(second.iMainImage->OnPaintZoom);
}

TEST_P(TextEndToEndTest, TypingFollowsTheBaseLineAndANewFontRedrawsTheLiveText)
{
    openTextOnANewDesign();
    ASSERT_FALSE(HasFailure());
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    TTextForm& form = *TextForm;
    typeFont(form, QStringLiteral("DejaVu Sans"));
    setHeightInDots(form, 24);

    // The designer works on the canvas: the base line dragged there, the
    // keys typed next go into the text box.
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frame_; }, 2000));
    dragCanvas(window, { 20, 60 }, { 200, 62 });
    EXPECT_TRUE(QTest::qWaitFor([&form] { return QApplication::focusWidget() == form.Edit; }, 2000))
        << "the keyboard is with the text box after the base line";
    if (QWidget* typing = QApplication::focusWidget())
        QTest::keyClicks(typing, QStringLiteral("Lumora"));
    QApplication::processEvents();
    ASSERT_EQ(form.Edit->text(), QStringLiteral("Lumora"));
    const QPoint p1 = form.Layout.P1;
    EXPECT_EQ(wrongPixels(image, blank, expectedInk(QStringLiteral("Lumora"), p1, 24, image.Width, image.Height), ink), 0u);

    // Another font: the text on the canvas takes it at once, nothing of the
    // previous letters stays.
    typeFont(form, QStringLiteral("DejaVu Serif"));
    const auto serif = expectedInk(QStringLiteral("Lumora"), p1, 24, image.Width, image.Height, QStringLiteral("DejaVu Serif"));
    EXPECT_NE(serif, expectedInk(QStringLiteral("Lumora"), p1, 24, image.Width, image.Height));
    EXPECT_EQ(wrongPixels(image, blank, serif, ink), 0u) << "the live text is in the new font";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A shape the size type does not allow is refused with a message that says
// what to choose instead, and the shape box goes back.
TEST_P(TextEndToEndTest, TunnelAndCurveRefusedWithTheSizeTypeNormalSayWhatToChoose)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    newDesign(*frame, GetParam());
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    TTextForm& form = *TextForm;
    ASSERT_EQ(form.rzcbSizeType->currentIndex(), 0);
    chooseByKeys(form.ComboBoxShape, { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down });  // Tunnel
    chooseByKeys(form.ComboBoxShape, { Qt::Key_End });  // Curve
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Messages[0].contains("Tunnel") && Messages[0].contains("Fix Size")) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[1].contains("Curve") && Messages[1].contains("Fix Size")) << Messages[1].toStdString();
    EXPECT_NE(form.ComboBoxShape->currentIndex(), 4);
    for (const QString& caption : MessageCaptions)
        EXPECT_FALSE(caption.isEmpty()) << "a message box titled by the program's name alone";
}

// The window keeps the size it is placed at: choosing the shape and size type
// that show the tunnel or the curve row does not make it grow over the
// windows beside it, nor does the tool opening on such a choice kept from
// last time.
TEST_P(TextEndToEndTest, TheWindowKeepsItsSizeWhicheverRowShows)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    newDesign(*frame, GetParam());
    // The size each showing of the window comes on screen at.
    struct ShownSize : QObject {
        QList<QSize> sizes;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("TextForm"))
                sizes << static_cast<QWidget*>(watched)->size();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    TTextForm& form = *TextForm;
    ASSERT_EQ(shown.sizes.size(), 1);
    const QSize placed = shown.sizes.front();
    EXPECT_EQ(form.size(), placed) << "as it opened";
    chooseByKeys(form.rzcbSizeType, { Qt::Key_Down });  // Fix Size
    chooseByKeys(form.ComboBoxShape, { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down });  // Tunnel
    QApplication::processEvents();
    ASSERT_TRUE(form.pnTunnelOption->isVisible());
    EXPECT_EQ(form.size(), placed) << "with the tunnel row";
    chooseByKeys(form.ComboBoxShape, { Qt::Key_End });  // Curve
    QApplication::processEvents();
    ASSERT_TRUE(form.pnCurveOption->isVisible());
    EXPECT_EQ(form.size(), placed) << "with the curve row";
    chooseByKeys(form.ComboBoxShape, { Qt::Key_Up });  // Tunnel again
    toggleText();
    ASSERT_EQ(TextForm, nullptr);
    toggleText();
    ASSERT_NE(TextForm, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(TextForm->pnTunnelOption->isVisible()) << "the tunnel kept from last time";
    ASSERT_EQ(shown.sizes.size(), 2);
    EXPECT_EQ(TextForm->size(), shown.sizes.back()) << "reopened on the tunnel row";
    qApp->removeEventFilter(&shown);
}

// A colour picked in the palette while the text box takes text gives the
// keyboard back to the text box.
TEST_P(TextEndToEndTest, APalettePickGivesTheKeysBackToTheTextBox)
{
    openTextOnANewDesign();
    ASSERT_FALSE(HasFailure());
    TMainImageForm& window = *MainImageForm;
    TTextForm& form = *TextForm;
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == frame_; }, 2000));
    dragCanvas(window, { 20, 60 }, { 200, 62 });
    ASSERT_TRUE(form.Edit->isEnabled());

    form.seInterval->setFocus();
    ASSERT_NE(form.Edit->window()->focusWidget(), form.Edit);
    pickColour(12);
    EXPECT_EQ(form.Edit->window()->focusWidget(), form.Edit);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextEndToEndTest, ::testing::Values(8, 24));

} // namespace
