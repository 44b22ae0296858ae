// The running program with a new small 8-bit design, and the same with its
// palette window for the frame tests of the palette's tools; the index of a
// design pixel.
#pragma once

#include "DesignFrame.h"
#include "FrameInput.h"

#include "palette/PaletteForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

namespace lumora::test {

// The palette window's colour editor opened by its button and mode chosen
// from its menu (the RGB, HLS or CMY item). False when the editor did not
// open in that mode (its button disabled, say).
inline bool openColourEditor(QAction* mode)
{
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (!palette.pnCMYHLS->isVisible() || !palette.rzmenubtCMYHLS->isEnabled())
        return false;
    QTimer::singleShot(0, [&palette, mode] {
        QMenu* menu = palette.rzmenubtCMYHLS->menu();
        if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            clickItem(menu, mode);
    });
    QTest::mouseClick(palette.rzmenubtCMYHLS, Qt::LeftButton);
    QCoreApplication::processEvents();
    return mode->isChecked();
}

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
