// A pattern-filled square as a user reshapes and copies it: a corner
// dragged with Direct Select, Ctrl+Z, Copy and Paste, Reverse Copy; the view
// shows the pattern inside each new outline and nowhere else. On a
// 256-colour design the pattern shows the palette's own colours.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/FullView.h"
#include "views/VQStretchImage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorPatternShapeEndToEnd : public VectorCanvasTest {
protected:
    static QColor shown(const QPoint& p) { return canvas()->grab().toImage().pixelColor(at(p)); }
    static bool patternAt(const QPoint& p)
    {
        const QColor c = shown(p);
        return c == QColor(255, 0, 0) || c == QColor(0, 0, 255);
    }
    // A square drawn over (20, 20) .. (80, 80), selected and filled with
    // the chosen picture by a click of the pattern page.
    TVectorForm& fillSquare()
    {
        pickColour(2);
        press(MainMenuForm->Button(TToolTag::sbVector));
        TVectorForm& form = *VectorForm;
        press(form.sbRect);
        drag({ 20, 20 }, { 80, 80 });
        press(form.sbObjectEdit);
        click({ 20, 50 });
        press(form.sbFill);
        press(form.sbPatternFill);
        click({ 50, 50 });
        EXPECT_EQ(objects().at(0)->HasPattern, 1);
        press(form.sbObjectEdit);
        return form;
    }
};

TEST_F(VectorPatternShapeEndToEnd, PointDragPasteAndReverseCopyShowThePatternAtTheNewShapes)
{
    startFrame();
    newSmallDesign(24);
    selectPicture();
    TVectorForm& form = fillSquare();
    const QColor paper = shown({ 150, 40 });
    ASSERT_TRUE(patternAt({ 75, 75 }));

    // Direct Select: the bottom-right corner dragged in; the corner's old
    // place is paper, the pattern fills the new outline.
    click({ 20, 50 });
    press(form.ToolButtons.at(51));
    drag({ 80, 80 }, { 55, 55 });
    ASSERT_EQ(objects().at(0)->Points[6], QPointF(55, 55));
    EXPECT_EQ(shown({ 75, 75 }), paper);
    EXPECT_EQ(shown({ 68, 68 }), paper);
    EXPECT_TRUE(patternAt({ 30, 30 }));
    EXPECT_FALSE(objects().at(0)->PatternSuspended);
    // Ctrl+Z brings the square and its picture back.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(patternAt({ 75, 75 }));

    // Copy and Paste: the pasted square shows its pattern where it is put.
    press(form.sbObjectEdit);
    click({ 20, 50 });
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    click({ 150, 60 });
    EXPECT_TRUE(patternAt({ 150, 60 }));
    EXPECT_TRUE(patternAt({ 170, 80 }));

    // Reverse Copy of the first square, put down below the pasted one.
    click({ 20, 50 });
    press(form.ToolButtons.at(MoveCopyTag));
    press(form.btReverseCopy);
    ASSERT_EQ(objects().size(), 3u);
    click({ 150, 140 });
    const TileRect placed = objects().at(2)->Bounds;
    EXPECT_TRUE(patternAt({ (placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2 }));
    // Near the corner, clear of the selection's handles.
    bool nearCorner = false;
    for (int d = 6; d <= 14 && !nearCorner; ++d)
        nearCorner = patternAt({ placed.left + d, placed.bottom - d });
    EXPECT_TRUE(nearCorner);
    EXPECT_EQ(shown({ placed.right + 4, placed.bottom - 3 }), paper);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The picture's colours are palette entries of the design: the pattern
// shows each as that very entry, not the entry its grey would be.
TEST_F(VectorPatternShapeEndToEnd, ThePatternOnA256ColourDesignShowsThePalettesOwnColours)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    const std::array<RGBQUAD, 256> quads = MainImageForm->RGBQuads();
    // Two coloured entries (not greys), told apart by their colours.
    std::vector<int> coloured;
    for (int i = 2; i < 250 && coloured.size() < 2; ++i) {
        const RGBQUAD& q = quads[size_t(i)];
        const QColor c(q.red, q.green, q.blue);
        if ((q.red != q.green || q.green != q.blue)
            && (coloured.empty() || c != QColor(quads[size_t(coloured[0])].red, quads[size_t(coloured[0])].green,
                                            quads[size_t(coloured[0])].blue)))
            coloured.push_back(i);
    }
    ASSERT_EQ(coloured.size(), 2u);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    std::vector<uint8_t> rows(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rows[size_t(y * 8 + x)] = uint8_t(coloured[x < 4 ? 0 : 1]);
    ASSERT_TRUE(image.PutRect(rows.data(), 8, 10, 150, 18, 158));
    QToolButton* window = MainMenuForm->Button(TToolTag::sbWindow);
    QTest::mouseClick(window, Qt::LeftButton);
    drag({ 10, 150 }, { 18, 158 });
    QTest::mouseClick(window, Qt::LeftButton);
    QCoreApplication::processEvents();
    fillSquare();
    const auto colourOf = [&](int i) {
        const RGBQUAD& q = quads[size_t(i)];
        return QColor(q.red, q.green, q.blue);
    };
    // The tile repeats from the square's corner (20, 20).
    EXPECT_EQ(shown({ 41, 50 }), colourOf(coloured[0]));
    EXPECT_EQ(shown({ 45, 50 }), colourOf(coloured[1]));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// A corner moved in point editing, by mouse and by arrow key, and point
// editing left for Object Edit: the canvas keeps showing the pattern.
TEST_F(VectorPatternShapeEndToEnd, ThePatternStaysAfterPointEditingIsLeft)
{
    startFrame();
    newSmallDesign(24);
    selectPicture();
    TVectorForm& form = fillSquare();
    ASSERT_TRUE(patternAt({ 50, 50 }));

    click({ 20, 50 });
    press(form.ToolButtons.at(51));
    drag({ 80, 80 }, { 70, 70 });
    ASSERT_EQ(objects().at(0)->Points[6], QPointF(70, 70));
    key(Qt::Key_Right);
    ASSERT_EQ(objects().at(0)->Points[6], QPointF(71, 70));
    EXPECT_TRUE(patternAt({ 50, 50 })) << "while point editing";
    press(form.sbObjectEdit);
    click({ 150, 150 });
    EXPECT_TRUE(patternAt({ 50, 50 })) << "after point editing was left";
    EXPECT_TRUE(patternAt({ 30, 30 }));
    EXPECT_FALSE(objects().at(0)->PatternSuspended);
}

} // namespace

namespace {

// The Full View shows a pattern-filled square as its outline only.
TEST_F(VectorPatternShapeEndToEnd, TheFullViewShowsAPatternFillAsItsOutline)
{
    startFrame();
    newSmallDesign(24);
    selectPicture();
    fillSquare();
    ASSERT_TRUE(patternAt({ 50, 50 }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(FullViewForm && FullViewForm->isVisible());
    const QImage shown = FullViewForm->Image->GetCanvas()->image()->convertToFormat(QImage::Format_RGB32);
    const double scale = double(FullViewForm->Image->width()) / DesignWidth;
    int patterned = 0;
    for (int y = int(30 * scale); y <= int(70 * scale); ++y)
        for (int x = int(30 * scale); x <= int(70 * scale); ++x) {
            const QRgb c = shown.pixel(x, y) & 0xFFFFFFu;
            patterned += c == 0xFF0000u || c == 0x0000FFu;
        }
    EXPECT_EQ(patterned, 0) << "the Full View shows the pattern inside the square";
}

} // namespace

namespace {

// A pattern scaled down to 70 %: the red and blue halves of the picture
// meet in a column of their mixed tone, as half-tone stretching gives,
// instead of a hard edge with a column dropped.
TEST_F(VectorPatternShapeEndToEnd, APatternScaledDownKeepsTheTonesOfItsPicture)
{
    startFrame();
    newSmallDesign(24);
    selectPicture();
    TVectorForm& form = fillSquare();
    click({ 20, 50 });
    press(form.sbFill);
    press(form.sbPatternFill);
    for (QLineEdit* edit : { form.ePatternX, form.ePatternY }) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("70"));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    click({ 50, 50 });
    ASSERT_EQ(objects().at(0)->PatternScaleX, 70);
    press(form.sbObjectEdit);
    click({ 150, 150 });
    const QImage view = canvas()->grab().toImage();
    int mixed = 0;
    for (int y = 30; y <= 70; ++y)
        for (int x = 30; x <= 70; ++x) {
            const QColor c = view.pixelColor(at({ x, y }));
            mixed += c.red() > 40 && c.blue() > 40 && c.green() < 40;
        }
    EXPECT_GT(mixed, 0) << "the scaled pattern shows only the picture's pure colours";
}

} // namespace
