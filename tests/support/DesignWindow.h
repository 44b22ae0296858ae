// A real document window for tests below the frame: the program's settings
// and texts loaded with its settings files in a scratch folder
// (LoadProgramSettings), then a new design's window (MakeDesignWindow);
// every pixel of an image written through line access (PaintPixels).
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/UnionBitmap.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lumora::test {

// The program's paths, configuration and the "Message" and "Common" texts,
// its settings files in scratch.
inline void LoadProgramSettings(ScratchDir& scratch)
{
    scratch.redirectUserFolders();
    InitProgramPaths();
    LoadConfiguration();
    MessageStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
    CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
}

// A document window holding a new design of width x height dots at 160
// dots per inch and bpp bits, shown and active; the window is margin dots
// wider and taller than the design.
inline std::unique_ptr<TMainImageForm> MakeDesignWindow(
    int bpp, int32_t width, int32_t height, int margin = 200)
{
    auto form = std::make_unique<TMainImageForm>();
    EXPECT_TRUE(form->FormCreate());
    form->resize(width + margin, height + margin);
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = width;
    size.Height = height;
    EXPECT_EQ(form->InitForm(size, bpp), NoError);
    form->show();
    QApplication::processEvents();
    form->FormResize();
    form->FormActivate();
    return form;
}

// fill(x, y, pixel bytes) for every pixel of b.
inline void PaintPixels(TUnionBitmap& b, const std::function<void(int32_t, int32_t, uint8_t*)>& fill)
{
    const int step = b.BitsPerPixel / 8;
    ASSERT_TRUE(b.BeginLineAccess());
    for (int32_t y = 0; y < b.Height; ++y) {
        uint8_t* row = b.ReadLine(y);
        for (int32_t x = 0; x < b.Width; ++x)
            fill(x, y, row + size_t(x) * size_t(step));
        b.WriteLine(y);
    }
    b.EndLineAccess();
}

} // namespace lumora::test
