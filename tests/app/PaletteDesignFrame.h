// The running program with a new small 8-bit design, and the same with its
// palette window for the frame tests of the palette's tools; the index of a
// design pixel.
#pragma once

#include "DesignFrame.h"

#include "palette/PaletteForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

namespace lumora::test {

class SmallDesignFrameTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
    }
};

class PaletteDesignFrameTest : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        ASSERT_NE(PaletteForm, nullptr);
    }
    static uint8_t pixel(int x, int y)
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        EXPECT_TRUE(image.BeginLineAccess());
        const uint8_t v = image.ReadLine(y)[x];
        image.EndLineAccess();
        return v;
    }
};

} // namespace lumora::test
