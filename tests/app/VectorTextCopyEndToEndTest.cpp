// A typed text copied from the Move/Copy panel: Copy and Reverse Copy float
// the text box with the selection, a click puts it down, and the copy reads
// as the text does (the box moves whole, it is not mirrored); Ctrl+Z takes
// it back.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/WordList.h"

#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

using namespace lumora::test;

class VectorTextCopyEndToEnd : public VectorCanvasTest {
protected:
    static std::vector<const TVecData*> texts()
    {
        std::vector<const TVecData*> out;
        for (const auto& o : objects())
            if (o->Kind == VecPathText)
                out.push_back(o.get());
        return out;
    }
    static QPoint centre(const TileRect& b) { return QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2); }
    // Pixels of the view inside the box that are not white.
    static int inked(const TileRect& b)
    {
        const QImage view = canvas()->grab().toImage();
        int n = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                n += view.pixelColor(at({ x, y })) != QColor(Qt::white);
        return n;
    }
};

TEST_F(VectorTextCopyEndToEnd, ATextBoxCopiesAndReverseCopiesAsItReads)
{
    TVectorForm& form = openVectorTool();
    // The text, and a line to its right that the reverse copy flips about.
    press(form.sbLine);
    click({ 100, 40 });
    click({ 140, 40 });
    click({ 150, 60 }, Qt::NoModifier, Qt::RightButton);
    press(form.ToolButtons.at(7));
    click({ 20, 40 });
    QTest::keyClicks(canvas(), QStringLiteral("Ab"));
    key(Qt::Key_Escape);
    ASSERT_EQ(texts().size(), 1u);
    const TVecData& text = *texts()[0];
    const TileRect box = text.Bounds;
    const QPoint originInBox = text.TextOrigin - QPoint(box.left, box.top);
    const QPoint textAt = centre(box);
    ASSERT_GT(inked(box), 10);

    for (QPushButton* button : { form.btCopy, form.btReverseCopy }) {
        SCOPED_TRACE(button->objectName().toStdString());
        press(form.sbObjectEdit);
        click(textAt);
        click({ 120, 40 }, Qt::ShiftModifier);
        ASSERT_EQ(selected().size(), 2u);
        const size_t count = objects().size();
        press(form.ToolButtons.at(MoveCopyTag));
        press(button);
        ASSERT_EQ(objects().size(), count + 2);
        // Put down with the set's middle at (120, 130).
        QTest::mouseMove(canvas(), at({ 118, 128 }));
        click({ 120, 130 });
        ASSERT_EQ(texts().size(), 2u);
        const TVecData& copy = *texts()[1];
        const TVecData& line = **std::find_if(
            objects().rbegin(), objects().rend(), [](const auto& o) { return o->IsCurve(); });
        ASSERT_EQ(copy.Words->CharCount(), text.Words->CharCount());
        EXPECT_EQ(copy.Bounds.width(), box.width());
        EXPECT_EQ(copy.Bounds.bottom - copy.Bounds.top, box.bottom - box.top);
        EXPECT_EQ(copy.TextOrigin - QPoint(copy.Bounds.left, copy.Bounds.top), originInBox);
        EXPECT_EQ(copy.Bounds.top - line.Bounds.top, box.top - 40);
        // Copy keeps the text left of the line; Reverse Copy puts it right.
        if (button == form.btCopy)
            EXPECT_EQ(line.Bounds.left - copy.Bounds.left, 100 - box.left);
        else
            EXPECT_NEAR(copy.Bounds.right - line.Bounds.left, 140 - box.left, 1);
        EXPECT_GT(inked(copy.Bounds), 10) << "the copy is drawn";
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(objects().size(), count);
        EXPECT_EQ(texts().size(), 1u);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
