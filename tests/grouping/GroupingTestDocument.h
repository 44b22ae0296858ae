// A small 8-bit layer image with its work area and history, as the
// grouping tool finds them on a canvas: grids in and out, a selection.
#pragma once

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"
#include "support/TestSupport.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>
#include <QRegion>
#include <memory>
#include <vector>

namespace lumora::test {

using Grid = std::vector<uint8_t>;

class GroupingDocument : public ::testing::Test {
protected:
    void make(int32_t w, int32_t h)
    {
        scratch.redirectUserFolders();
        width = w;
        height = h;
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
        view = std::make_unique<VQLayerImage>();
        ASSERT_TRUE(view->Create(w, h, 8, kit::paletteIndexColor(1), colors));
        workArea = std::make_unique<VQWorkArea>(&view->CurrentBitmap);
        workArea->MaskDepth = 8;
        history = std::make_unique<TUndo>();
        history->Bind(view.get(), &palette, workArea.get());
        history->SetDepth(20);
    }
    void TearDown() override
    {
        history.reset();
        workArea.reset();
    }
    TUnionBitmap& image() { return *view->CurrentBitmap; }

    void put(const Grid& g)
    {
        TUnionBitmap& b = image();
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = b.ReadLine(y);
            std::copy(g.begin() + y * width, g.begin() + (y + 1) * width, row);
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }
    Grid get()
    {
        Grid g;
        TUnionBitmap& b = image();
        EXPECT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = b.ReadLine(y);
            g.insert(g.end(), row, row + width);
        }
        b.EndLineAccess();
        return g;
    }
    void select(const QRegion& region) { ASSERT_TRUE(workArea->SetRegionHandle(region)); }
    void setColour(int index, uint8_t red, uint8_t green, uint8_t blue)
    {
        TColorData c;
        c.SetRGB(red, green, blue);
        palette.SetColorData(index, c);
    }

    ScratchDir scratch;
    TPalette palette;
    std::unique_ptr<VQLayerImage> view;
    std::unique_ptr<VQWorkArea> workArea;
    std::unique_ptr<TUndo> history;
    int32_t width = 0, height = 0;
};

} // namespace lumora::test
