// A real one-layer document window for the print and scan tests: 8 or 24
// bits, every palette entry a colour of its own, settings in a scratch folder.
#pragma once

#include "colour/Palette.h"
#include "foundation/CanvasSize.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "print/PrinterHost.h"
#include "support/DesignWindow.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace printtest {

// Collects the program's message requests while it lives and answers each with mrOk, so no dialog
// waits for a user. The handler holds this object's address, so the object must stay in place;
// nested ones must end in reverse order for the right handler to come back.
class Messages {
public:
    Messages()
    {
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Shown.push_back(request);
            return mrOk;
        });
    }
    ~Messages() { SetMessageDialogHandler(previous_); }
    std::vector<TMessageRequest> Shown;

private:
    TMessageDialogHandler previous_;
};

class Document {
public:
    Document(int bpp, int32_t width, int32_t height, uint16_t dpi = 160) : Bpp(bpp)
    {
        // The settings are loaded before the form is created.
        lumora::test::LoadProgramSettings(scratch);
        Form = std::make_unique<TMainImageForm>();
        // Fatal ASSERT checks cannot be used in a constructor, so a failure here is recorded and
        // the setup goes on.
        EXPECT_TRUE(Form->FormCreate());
        CanvasSizeInfo size;
        size.PaperKind = pkCustom;
        size.DPI = dpi;
        size.Width = width;
        size.Height = height;
        EXPECT_EQ(Form->InitForm(size, bpp), NoError);
        Form->CanvasSize.DPI = dpi;
        // Red alone makes each entry unique. Blue wraps at 256: entry 40 is (40, 215, 24), as 280
        // - 256 = 24.
        for (int i = 0; i < 256; ++i)
            Form->Palette->SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
        if (bpp == 8)
            Form->ApplyPaletteToLayers();
        // Drops the undo steps left by the setup, so a test starts with an empty history.
        while (Form->Undo && Form->Undo->Count() > 0)
            Form->Undo->DropNewest();
    }

    TUnionBitmap& Image() { return *Form->iMainImage->CurrentBitmap; }

    // fill(x, y, pixel bytes) for every pixel.
    void Paint(const std::function<void(int32_t, int32_t, uint8_t*)>& fill)
    {
        lumora::test::PaintPixels(Image(), fill);
    }

    // Declared before Form, so the folder outlives the form when the members are destroyed in
    // reverse order.
    lumora::test::ScratchDir scratch;
    int Bpp;
    std::unique_ptr<TMainImageForm> Form;
};

// The printer's printable area: 8 x 10.5 inches (10.5 x 8 turned).
inline void letterWithQuarterInchMargins(QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    // This is a reference, so the page setup stays in force after the call.
    QPrinter& printer = Printer();
    printer.setPageOrientation(orientation);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// The index (8 bits) or B | G << 8 | R << 16 (24 bits) at (x, y).
inline uint32_t pixelOf(TUnionBitmap& b, int32_t x, int32_t y)
{
    // The row pointer is used only between Begin and EndLineAccess. The coordinates are not
    // checked, so callers must keep them inside the image.
    EXPECT_TRUE(b.BeginLineAccess());
    const uint8_t* row = b.ReadLine(y);
    uint32_t v = 0;
    // At 24 bits, blue 30, green 20, red 10 read as 0x0A141E, the reverse byte order of a
    // COLORREF.
    if (b.BitsPerPixel == 8)
        v = row[x];
    else
        v = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    b.EndLineAccess();
    return v;
}

} // namespace printtest
