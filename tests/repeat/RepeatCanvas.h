// A real document window for the repeat tool tests: one layer, or two whose
// top one has a mask, an optional view mask, every plane filled with values
// of its own so that a pixel in the wrong place shows, and a selection.
#pragma once

#include "colour/Palette.h"
#include "foundation/CanvasSize.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatTools.h"
#include "support/DesignWindow.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace repeattest {

// Answers every message box with OK and keeps what was shown.
class Messages {
public:
    Messages()
    {
        // The handler captures this, so the object must stay where it was built for as long as it
        // is installed.
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Shown.push_back(request);
            return mrOk;
        });
    }
    // Puts back the handler found at construction. Nested objects must therefore end in reverse
    // order, which block scope gives.
    ~Messages() { SetMessageDialogHandler(previous_); }
    std::vector<TMessageRequest> Shown;

private:
    TMessageDialogHandler previous_;
};

// Turns a pixel of each depth into a plain number, so that tests can compare pixels without
// knowing the line layout. At 24 bits the pixel's first byte is the low one; a depth other than 8
// or 24 is read as 1 bit.
inline uint32_t planeValue(const uint8_t* line, int bpp, int32_t x)
{
    if (bpp == 8)
        return line[x];
    if (bpp == 24)
        return uint32_t(line[3 * x]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x + 2]) << 16;
    // The leftmost pixel of a byte is its highest bit: x = 10 reads byte 1, shifted right by 5.
    return (line[x >> 3] >> (7 - (x & 7))) & 1u;
}

// The inverse of planeValue, with the same byte and bit order; bits of v above the depth are
// dropped.
inline void putPlaneValue(uint8_t* line, int bpp, int32_t x, uint32_t v)
{
    if (bpp == 8) {
        line[x] = uint8_t(v);
    } else if (bpp == 24) {
        line[3 * x] = uint8_t(v);
        line[3 * x + 1] = uint8_t(v >> 8);
        line[3 * x + 2] = uint8_t(v >> 16);
    } else {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        // Only the low bit of v counts here, so a mask value of 255 sets the pixel at this depth
        // as well. The other seven pixels in the byte are kept.
        line[x >> 3] = v & 1 ? uint8_t(line[x >> 3] | bit) : uint8_t(line[x >> 3] & ~bit);
    }
}

using Plane = std::vector<std::vector<uint32_t>>;

// Rows come first: the pixel (x, y) is plane[y][x]. The access check is an EXPECT because ASSERT
// macros need a function that returns void.
inline Plane readPlane(TUnionBitmap& bitmap)
{
    Plane plane(size_t(bitmap.Height), std::vector<uint32_t>(size_t(bitmap.Width)));
    EXPECT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const uint8_t* line = bitmap.ReadLine(y);
        for (int32_t x = 0; x < bitmap.Width; ++x)
            plane[size_t(y)][size_t(x)] = planeValue(line, bitmap.BitsPerPixel, x);
    }
    bitmap.EndLineAccess();
    return plane;
}

// A failed ASSERT leaves this function only; the calling test runs on with the plane unfilled.
inline void fillPlane(TUnionBitmap& bitmap, const std::function<uint32_t(int32_t, int32_t)>& value)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        uint8_t* line = bitmap.ReadLine(y);
        for (int32_t x = 0; x < bitmap.Width; ++x)
            putPlaneValue(line, bitmap.BitsPerPixel, x, value(x, y));
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

// Opens and closes line access by itself. The point must lie inside the bitmap, as nothing here
// checks it.
inline void writePixel(TUnionBitmap& bitmap, int32_t x, int32_t y, uint32_t v)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    uint8_t* line = bitmap.ReadLine(y);
    putPlaneValue(line, bitmap.BitsPerPixel, x, v);
    bitmap.WriteLine(y);
    bitmap.EndLineAccess();
}

// Every pixel of the repeat window shows the unit pixel it repeats.
inline ::testing::AssertionResult marginsFollowTheUnit(TUnionBitmap& bitmap, const TRepeatGeometry& g)
{
    const Plane p = readPlane(bitmap);
    const TileRect window = RepeatWindow(g.Unit);
    // The window can stick out of the bitmap, so it is clipped first. The unit itself must lie
    // inside, because its pixels are looked up without a check.
    for (int32_t y = std::max(window.top, 0); y < std::min(window.bottom, bitmap.Height); ++y)
        for (int32_t x = std::max(window.left, 0); x < std::min(window.right, bitmap.Width); ++x) {
            const QPoint u = UnitPixelFor(g, x, y);
            if (p[size_t(y)][size_t(x)] != p[size_t(u.y())][size_t(u.x())])
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") shows "
                                                     << p[size_t(y)][size_t(x)] << ", its unit pixel (" << u.x()
                                                     << ", " << u.y() << ") " << p[size_t(u.y())][size_t(u.x())];
        }
    return ::testing::AssertionSuccess();
}

// View points into the window that Form owns, so it must not be used once Form is reset.
class Canvas {
public:
    // A design of width x height; with maskedLayer a second layer with a
    // mask above the first, current; with viewMask a view mask.
    Canvas(int bpp, int32_t width, int32_t height, bool maskedLayer = false, bool viewMask = false) : Bpp(bpp)
    {
        lumora::test::LoadProgramSettings(scratch);
        InstallRepeatTools();
        Form = lumora::test::MakeDesignWindow(bpp, width, height, 240);
        View = Form->iMainImage;
        std::array<RGBQUAD, 256> quads {};
        // The index in the first byte makes all 256 entries differ, so a wrong palette index also
        // shows as a wrong colour.
        for (int i = 0; i < 256; ++i)
            quads[size_t(i)] = RGBQUAD { uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0 };
        if (bpp == 8) {
            for (int i = 0; i < 256; ++i)
                Form->Palette->SetRGB(i, quads[size_t(i)].red, quads[size_t(i)].green, quads[size_t(i)].blue);
            Form->ApplyPaletteToLayers();
        }
        if (maskedLayer) {
            const uint32_t background = bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF;
            EXPECT_TRUE(View->AddLayer(QStringLiteral("Top"), width, height, bpp, background,
                bpp == 8 ? quads.data() : nullptr));
            Form->FormActivate();
            // One pixel in five along a row is 255. The view mask below uses a period of seven, so
            // the two masks cannot be mistaken for each other.
            fillPlane(*View->CurrentMask, [](int32_t x, int32_t y) { return uint32_t((x * 3 + y) % 5 == 0 ? 255 : 0); });
        }
        // The window counts layers from 1, the view from 0.
        Form->CurrentLayerNo = View->CurrentIndex + 1;
        if (viewMask) {
            auto* mask = new TUnionBitmap;
            // The view mask's depth follows the design: 8 bits for a palette design, otherwise 1
            // bit.
            EXPECT_TRUE(mask->Create(width, height, View->RGBPalette.data(), uint16_t(bpp == 8 ? 8 : 1)));
            View->SetMask(mask);
            fillPlane(*mask, [](int32_t x, int32_t y) { return uint32_t((x + 2 * y) % 7 == 0 ? 255 : 0); });
        }
        fillPlane(Image(), [bpp](int32_t x, int32_t y) { return Value(bpp, x, y); });
        // Undo records left by the setup are dropped, so a test starts from a count of zero.
        while (Form->Undo->Count() > 0)
            Form->Undo->DropNewest();
    }
    ~Canvas()
    {
        // The preview is closed while its window still exists, and only if this canvas holds the
        // current one.
        if (MainImageForm == Form.get())
            Form->CloseAutoRepView();
        Form.reset();
    }

    static uint32_t Value(int bpp, int32_t x, int32_t y)
    {
        // Gives 2 to 201, so index 0 and the new layer's background index 1 do not occur in the
        // pattern. For example (17, 16) gives 2 + 327 % 200 = 129.
        if (bpp == 8)
            return uint32_t(2 + (x * 7 + y * 13) % 200);
        // The channels run at different speeds in x and y: (10, 20) gives bytes 50, 60 and 30,
        // that is 0x1E3C32.
        return uint32_t(x * 5 & 0xFF) | uint32_t(y * 3 & 0xFF) << 8 | uint32_t((x + y) & 0xFF) << 16;
    }

    void Select(const QRect& rect)
    {
        Form->WorkArea->SetRect(rect);
        ASSERT_TRUE(Form->WorkArea->Mask) << "the selection holds";
    }
    // The selection's pixels (none without a selection).
    QRegion Selection()
    {
        VQWorkArea& area = *Form->WorkArea;
        if (!area.Mask)
            return QRegion();
        QRegion held;
        // The region is obtained by clearing the selection, so it has to be set again at once or
        // the test would go on without one.
        area.ClearAndInvalidate(&held);
        area.SetRegionHandle(held);
        return held;
    }

    // Looked up at each call, so it follows a change of the current layer.
    TUnionBitmap& Image() { return *View->CurrentBitmap; }

    int Bpp;
    // Declared before Form and so destroyed after it: the settings directory outlives the window.
    lumora::test::ScratchDir scratch;
    std::unique_ptr<TMainImageForm> Form;
    VQLayerImage* View = nullptr;
};

} // namespace repeattest
