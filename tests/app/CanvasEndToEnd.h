// A started frame with one new design at zoom 1:1, for the end-to-end tests
// of the selection's tools: its pixels painted, read back and compared, the
// mouse dragged across it and keys pressed on it, the work area's bounds.
#pragma once

#include "FreshAccount.h"
#include "FrameInput.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/LumActionManager.h"
#include "tools/ShortcutKeys.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace lumora::test {

class CanvasEndToEnd : public FreshAccountTest, public ::testing::WithParamInterface<int> {
protected:
    // The frame with a new design of the test's depth, background but for
    // `block`, whose pixels paint(x, y, p) sets (1 or 3 bytes: blue, green,
    // red).
    void startCanvas(const QRect& block, const std::function<void(int32_t x, int32_t y, uint8_t* p)>& paint)
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, GetParam());
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        view = canvas->iMainImage;
        canvas->SetZoom(1, 1);
        view->SetPosition(0, 0);
        TUnionBitmap& image = *view->CurrentBitmap;
        bytes = image.BitsPerPixel == 8 ? 1 : 3;
        const uint32_t bg = bytes == 1 ? 1 : canvas->BackgroundColorFor(24);
        const uint8_t background[3] = { bytes == 1 ? uint8_t(bg) : uint8_t(bg >> 16), uint8_t(bg >> 8), uint8_t(bg) };
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x) {
                uint8_t* p = row + size_t(x) * size_t(bytes);
                if (block.contains(x, y))
                    paint(x, y, p);
                else
                    std::memcpy(p, background, size_t(bytes));
            }
            image.WriteLine(y);
        }
        image.EndLineAccess();
        view->Invalidate();
        QApplication::processEvents();
    }
    QPoint at(int x, int y) const { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); }
    void drag(QPoint from, QPoint to)
    {
        penStroke(*canvas, { from, (from + to) / 2, to });
        QApplication::processEvents();
    }
    std::vector<uint8_t> pixel(int x, int y) const
    {
        TUnionBitmap& image = *view->CurrentBitmap;
        EXPECT_TRUE(image.BeginLineAccess());
        const uint8_t* row = image.ReadLine(y);
        std::vector<uint8_t> p(row + size_t(x) * size_t(bytes), row + size_t(x + 1) * size_t(bytes));
        image.EndLineAccess();
        return p;
    }
    std::vector<uint8_t> all() const { return imagePixels(*view->CurrentBitmap); }
    QRect bounds() const { return canvas->WorkArea->Mask ? canvas->WorkArea->Bounds : QRect(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        activateFrame(*frame);
        QTest::keyClick(view, k, m);
        QApplication::processEvents();
    }
    // The key of a work-area command ("Whole", "Release", "Invert") in the
    // shortcut set in force, pressed on the canvas.
    void workAreaKey(const char* caption)
    {
        TLumAction* action = LumActionManager
            ? LumActionManager->FindAction(QStringLiteral("WorkArea"), QLatin1String(caption), false)
            : nullptr;
        ASSERT_TRUE(action && action->ShortCut() != 0) << caption;
        activateFrame(*frame);
        QTest::keySequence(view, KeySequenceOf(action->ShortCut()));
        QApplication::processEvents();
    }

    // Background everywhere; a 10 x 6 block at (20, 30) whose rows differ.
    void startRowBlock()
    {
        startCanvas(QRect(20, 30, 10, 6), [this](int32_t x, int32_t y, uint8_t* p) {
            if (bytes == 1) {
                *p = uint8_t(20 + y - 30);
            } else {
                p[0] = uint8_t(40 * (y - 29));
                p[1] = uint8_t(10 * (x - 19));
                p[2] = 3;
            }
        });
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
    int bytes = 1;
};

} // namespace lumora::test
