// The vector objects a print draws over the design's pixels: nothing of
// them lands where no object is, also at the first cell's corner where the
// first curve is drawn over once more before the print.
#include "PrintDocument.h"
#include "../vector/VecTestSupport.h"

#include "print/PrintVectors.h"

#include <QImage>
#include <QPainter>

namespace {

TEST(PrintVectors, TheCornerOfTheFirstCellKeepsTheDesignsColour)
{
    for (const int bpp : { 8, 24 }) {
        SCOPED_TRACE(bpp);
        printtest::Document doc(bpp, 40, 30);
        // Every pixel index 5 (8 bits) or its colour (24 bits).
        const QRgb design = qRgb(5, 250, 35);
        doc.Paint([bpp](int32_t, int32_t, uint8_t* p) {
            if (bpp == 8) {
                p[0] = 5;
            } else {
                p[0] = 35, p[1] = 250, p[2] = 5;
            }
        });
        doc.Form->VectorObjects().push_back(vectest::line({ 10, 20 }, { 30, 20 }, doc.Image().LayerKey));
        const TPrintOverlay overlay = RepeatPrintVectors(*doc.Form, 1, 1, 0);
        ASSERT_TRUE(bool(overlay));
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(design);
        {
            QPainter painter(&page);
            overlay(painter, TPrintPieceFrame { 0, 0, 160, 160, 160 });
        }
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(page.pixel(x, 0) & 0xFFFFFFu, design & 0xFFFFFFu) << x;
        int inked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                inked += (page.pixel(x, y) & 0xFFFFFFu) != (design & 0xFFFFFFu);
        EXPECT_GT(inked, 10) << "the line itself prints";
    }
}

} // namespace
