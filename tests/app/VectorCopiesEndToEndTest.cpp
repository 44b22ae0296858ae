// Copies that keep what the user made: a curve carrying a typed text copied
// with Copy, the Reverse Copy button and the popup's Reverse Copy (the text
// comes along, laid on the copied path, and shows), each taken back by
// Ctrl+Z; and a typed text box carried by its two top corners with Direct
// Select.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/RichTextLayout.h"
#include "vector/WordList.h"

#include <QPushButton>
#include <QToolButton>
#include <cmath>

namespace {

using namespace lumora::test;

class VectorCopiesEndToEnd : public VectorCanvasTest {
protected:
    // A curve from (40, 150) to (120, 140) carrying "xyz".
    TVectorForm& openWithTextOnACurve()
    {
        TVectorForm& form = openVectorTool();
        press(form.sbCurve);
        click({ 40, 150 });
        click({ 120, 140 });
        key(Qt::Key_Return);
        press(form.sbCurveTextDraw);
        QTest::keyClicks(canvas(), QStringLiteral("xyz"));
        key(Qt::Key_Escape);
        EXPECT_EQ(objects().size(), 2u);
        return form;
    }
    static const TVecData& at_(size_t i) { return *objects().at(i); }
    static QPointF glyphAt(const TVecData& text, int i)
    {
        const GlyphRecord& g = *text.Words->GetChar(i);
        return QPointF(g.PathX, g.PathY);
    }
    // Pixels of the view that are not white within 7 px of a document point.
    static int inkNear(const QPointF& p)
    {
        const QImage view = canvas()->grab().toImage();
        int n = 0;
        for (int y = int(p.y()) - 7; y <= int(p.y()) + 7; ++y)
            for (int x = int(p.x()) - 7; x <= int(p.x()) + 7; ++x)
                n += view.pixelColor(at({ x, y })) != QColor(Qt::white);
        return n;
    }
    static double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
};

TEST_F(VectorCopiesEndToEnd, ACurveCarryingATextIsCopiedWithItsText)
{
    TVectorForm& form = openWithTextOnACurve();
    const TVecData& source = at_(1);
    ASSERT_EQ(source.Kind, VecPathText);
    ASSERT_EQ(source.Words->Path, &at_(0));
    const int sourceInk = inkNear(glyphAt(source, 1));
    ASSERT_GT(sourceInk, 5);

    enum { CopyButton, ReverseButton, ReversePopup };
    for (int way : { CopyButton, ReverseButton, ReversePopup }) {
        SCOPED_TRACE(way);
        press(form.sbObjectEdit);
        click({ 80, 145 });
        ASSERT_TRUE(at_(0).Selected);
        press(form.ToolButtons.at(MoveCopyTag));
        if (way == ReversePopup)
            popupItem({ 80, 145 }, form.VectorPopupMenu->ReverseCopy);
        else
            press(way == CopyButton ? form.btCopy : form.btReverseCopy);
        ASSERT_EQ(objects().size(), 4u) << "the path and its text are copied";
        // Put down around (150, 60), then a click off the copies.
        QTest::mouseMove(canvas(), at({ 148, 58 }));
        click({ 150, 60 });
        click({ 200, 200 });
        ASSERT_EQ(objects().size(), 4u);
        const TVecData& path = at_(2);
        const TVecData& text = at_(3);
        ASSERT_EQ(text.Kind, VecPathText);
        ASSERT_TRUE(text.Words);
        EXPECT_EQ(text.Words->Path, &path);
        EXPECT_EQ(path.PathOwner, &text);
        EXPECT_EQ(text.Words->CharCount(), 3);
        EXPECT_EQ(source.Words->Path, &at_(0)) << "the source keeps its path";
        // The copied path stands up near (150, 60), reversed or not, and the
        // first glyph sits at its start.
        EXPECT_LT(std::abs((path.Bounds.top + path.Bounds.bottom) / 2 - 60), 40);
        const bool reversed = path.Points.front().x() > path.Points.back().x();
        EXPECT_EQ(reversed, way != CopyButton);
        EXPECT_LT(distance(glyphAt(text, 0), path.Points.front()), 12);
        EXPECT_GT(inkNear(glyphAt(text, 1)), sourceInk / 2) << "the copied text is drawn";
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(objects().size(), 2u);
        EXPECT_EQ(source.Words->Path, &at_(0));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorCopiesEndToEnd, ATextBoxIsCarriedByItsTopCorners)
{
    TVectorForm& form = openVectorTool();
    press(form.ToolButtons.at(7));
    click({ 40, 60 });
    QTest::keyClicks(canvas(), QStringLiteral("Ab"));
    key(Qt::Key_Escape);
    ASSERT_EQ(objects().size(), 1u);
    const TVecData& text = at_(0);
    const TileRect box = text.Bounds;
    const QPoint origin = text.TextOrigin;
    const QPoint topLeft(box.left, box.top), topRight(box.right, box.top);

    // Direct Select: the top-left corner, Shift and the top-right one, then
    // a drag from the top-left corner carries the box.
    press(form.ToolButtons.at(51));
    click(topLeft);
    click(topRight, Qt::ShiftModifier);
    const QPointF movedCentre((box.left + box.right) / 2 + 30, (box.top + box.bottom) / 2 + 60);
    const int inkBefore = inkNear(movedCentre);
    drag(topLeft, topLeft + QPoint(30, 60));
    EXPECT_EQ(text.Bounds, (TileRect { box.left + 30, box.top + 60, box.right + 30, box.bottom + 60 }));
    EXPECT_EQ(text.TextOrigin, origin + QPoint(30, 60));
    EXPECT_EQ(text.Points[0], QPointF(topLeft + QPoint(30, 60)));
    EXPECT_GT(inkNear(movedCentre), inkBefore + 5) << "the text shows at its new place";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text.Bounds, box);
    EXPECT_EQ(text.TextOrigin, origin);

    // One corner alone does not carry it.
    press(form.ToolButtons.at(51));
    click({ 200, 200 });
    click(topLeft);
    drag(topLeft, topLeft + QPoint(30, 60));
    EXPECT_EQ(text.Bounds, box);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The popup's Reverse Copy mirrors paths: with only a text box selected it
// is not offered, where it did nothing.
TEST_F(VectorCopiesEndToEnd, ReverseCopyIsOfferedForPathsOnly)
{
    TVectorForm& form = openVectorTool();
    press(form.ToolButtons.at(7));
    click({ 40, 60 });
    QTest::keyClicks(canvas(), QStringLiteral("Ab"));
    key(Qt::Key_Escape);
    ASSERT_EQ(objects().size(), 1u);
    press(form.sbObjectEdit);
    const TileRect box = at_(0).Bounds;
    const QPoint inText((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    click(inText);
    ASSERT_TRUE(at_(0).Selected);
    click(inText, Qt::NoModifier, Qt::RightButton);
    TVectorPopupMenu& menu = *form.VectorPopupMenu;
    ASSERT_TRUE(menu.isVisible());
    EXPECT_FALSE(menu.ReverseCopy->isEnabled());
    menu.close();

    // A line beside it, selected with the text: now there is a path to mirror.
    press(form.sbLine);
    click({ 150, 60 });
    click({ 220, 60 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    press(form.sbObjectEdit);
    click({ 185, 60 });
    ASSERT_NO_FATAL_FAILURE(popupItem({ 185, 60 }, form.VectorPopupMenu->ReverseCopy));
    EXPECT_EQ(objects().size(), 3u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
