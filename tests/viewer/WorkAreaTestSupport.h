// A small document for the work-area and iterator tests: a layered view with
// a grey 8-bit palette (or 24 bits), and the active document window over it.
#pragma once

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "support/TestSupport.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace lumora::test {

inline std::array<RGBQUAD, 256> greyPalette()
{
    std::array<RGBQUAD, 256> palette {};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return palette;
}

// Regions compare by area, not by how their rectangles are banded.
inline ::testing::AssertionResult sameArea(const QRegion& a, const QRegion& b)
{
    if (a.xored(b).isEmpty())
        return ::testing::AssertionSuccess();
    auto text = [](const QRegion& r) {
        std::string out;
        for (const QRect& q : r)
            out += "(" + std::to_string(q.x()) + "," + std::to_string(q.y()) + " " + std::to_string(q.width()) + "x"
                + std::to_string(q.height()) + ")";
        return out.empty() ? std::string("(none)") : out;
    };
    return ::testing::AssertionFailure() << text(a) << " vs " << text(b);
}

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }
    void TearDown() override
    {
        form.reset();
        view.reset();
        MainImageForm = nullptr;
        MainForm = nullptr;
    }

    // Builds the document and makes it the active one.
    void makeDocument(int32_t width, int32_t height, int bpp = 8)
    {
        form.reset();
        view = std::make_unique<VQLayerImage>();
        const auto palette = greyPalette();
        ASSERT_TRUE(view->Create(width, height, bpp, bpp == 8 ? 0x01000001 : 0xFFFFFF, palette.data()));
        form = std::make_unique<TMainImageForm>();
        form->iMainImage = view.get();
        ASSERT_TRUE(form->FormCreate());
        form->WorkArea->MaskDepth = uint32_t(bpp);
    }

    VQWorkArea& workArea() { return *form->WorkArea; }
    kit::KitBitmap* carrier() { return workArea().Carrier(); }

    // Whether image pixel (x, y) is inside the selection, read from the mask.
    bool selected(int32_t x, int32_t y)
    {
        VQWorkArea& wa = workArea();
        if (!wa.Mask || !wa.Bounds.contains(x, y))
            return false;
        const kit::KitBitmap& m = wa.Mask->KitHandle;
        const int32_t mx = x - wa.Bounds.left();
        const uint8_t* row = m.row(y - wa.Bounds.top());
        if (m.bitsPerPixel == 1)
            return (row[mx >> 3] & (0x80 >> (mx & 7))) != 0;
        return row[mx] == 255;
    }

    // The selection as a region read from the mask, for whole-shape checks.
    QRegion maskRegion()
    {
        QRegion out;
        VQWorkArea& wa = workArea();
        if (!wa.Mask)
            return out;
        for (int32_t y = wa.Bounds.top(); y <= wa.Bounds.bottom(); ++y)
            for (int32_t x = wa.Bounds.left(); x <= wa.Bounds.right(); ++x)
                if (selected(x, y))
                    out += QRect(x, y, 1, 1);
        return out;
    }

    QRegion kitRegion()
    {
        QRegion out;
        kit::GetRegionHandle(*carrier(), out);
        return out;
    }

    ScratchDir scratch;
    std::unique_ptr<VQLayerImage> view;
    std::unique_ptr<TMainImageForm> form;
};

} // namespace lumora::test
