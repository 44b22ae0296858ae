// The colour-way editor's pool band on a design whose last column and last
// row hold colours of their own: a band whose second corner lies past the
// picture's right or bottom edge reaches that column and row, so their
// colours enter the pool.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"

#include "colour_controls/ColorSelector.h"
#include "combo/ComboMenu.h"
#include "combo/NewColorWayForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QToolButton>
#include <algorithm>

namespace {

using namespace lumora::test;

constexpr int Inside = 9, LastColumn = 12, LastRow = 13, Corner = 14;

class ColourWayPoolBandEdgeEndToEnd : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        const int w = image.Width, h = image.Height;
        image.FillRect(Inside, 0, 0, w, h);
        image.FillRect(LastColumn, w - 1, 0, w, h - 1);
        image.FillRect(LastRow, 0, h - 1, w - 1, h);
        image.FillRect(Corner, w - 1, h - 1, w, h);
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        TToolForm* tool = ToolFormOf(tiCombo);
        menu = tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
        ASSERT_NE(menu->ColorWay, nullptr);
        ASSERT_EQ(menu->ColorWay->WorkImage.size(), QSize(w, h));
    }
    // Two middle clicks on the view, the mouse carried between them.
    void band(const QPoint& from, const QPoint& to)
    {
        QWidget* view = menu->ColorWay->View;
        QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, to);
    }
    std::vector<int> pool() const
    {
        std::vector<int> codes;
        for (int i = 0; i < menu->Selector->GetCount(); ++i)
            codes.push_back(menu->Selector->GetCode(i));
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    // The view point in the middle of picture pixel (x, y).
    QPoint viewPoint(int x, int y) const
    {
        const QRect shown = menu->ColorWay->View->ImageRect();
        const QSize size = menu->ColorWay->WorkImage.size();
        return shown.topLeft()
            + QPoint((2 * x + 1) * shown.width() / (2 * size.width()), (2 * y + 1) * shown.height() / (2 * size.height()));
    }
    TComboMenu* menu = nullptr;
};

TEST_F(ColourWayPoolBandEdgeEndToEnd, ABandEndingPastTheBottomRightTakesTheLastColumnAndRow)
{
    // Zoomed out a step by the zoom bar: the view shows room past the picture.
    menu->ColorWay->ZoomTrackBar->setFocus();
    QTest::keyClick(menu->ColorWay->ZoomTrackBar, Qt::Key_Left);
    ASSERT_EQ(menu->ColorWay->View->ZoomOut, 3);
    const QRect shown = menu->ColorWay->View->ImageRect();
    const QSize viewSize = menu->ColorWay->View->size();
    ASSERT_FALSE(shown.isEmpty());
    // Just past the picture's corner, where the view still takes the click.
    const QPoint past(std::min(shown.right() + 4, viewSize.width() - 1), std::min(shown.bottom() + 4, viewSize.height() - 1));
    ASSERT_TRUE(past.x() > shown.right() && past.y() > shown.bottom()) << "the view shows room past the picture";
    const struct {
        const char* band;
        QPoint from, to;
        std::vector<int> taken;
    } rows[] = {
        { "past the bottom-right", viewPoint(10, 10), past, { Inside, LastColumn, LastRow, Corner } },
        { "past the right only", viewPoint(10, 10), QPoint(past.x(), viewPoint(0, 20).y()), { Inside, LastColumn } },
        { "past the bottom only", viewPoint(10, 10), QPoint(viewPoint(20, 0).x(), past.y()), { Inside, LastRow } },
        { "up to the last pixel", viewPoint(10, 10), viewPoint(menu->ColorWay->WorkImage.width() - 1,
                                                      menu->ColorWay->WorkImage.height() - 1), { Inside } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.band);
        for (int code : pool())
            menu->Selector->DeleteColor(code);
        ASSERT_EQ(menu->Selector->GetCount(), 0);
        band(row.from, row.to);
        EXPECT_EQ(pool(), row.taken);
    }
}

} // namespace
