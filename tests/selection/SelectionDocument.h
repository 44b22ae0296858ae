// A real document window for the selection tests: one layer (or two, the
// top one with a layer mask), a history, a work area, a frame beside it, and
// the selection tool window open on it. Settings files go to a scratch
// folder; messages are collected instead of shown.
#pragma once

#include "colour/Palette.h"
#include "foundation/CanvasSize.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "selection/WindowForm.h"
#include "selection/WorkAreaMenu.h"
#include "support/PaletteDesignDocument.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace selectiontest {

// Two regions cover the same pixels, whatever rectangles make them up.
inline ::testing::AssertionResult SameArea(const QRegion& actual, const QRegion& expected)
{
    const QRegion difference = actual.xored(expected);
    if (difference.isEmpty())
        return ::testing::AssertionSuccess();
    auto text = [](const QRegion& r) {
        const QRect b = r.boundingRect();
        return QStringLiteral("%1 rects in (%2, %3, %4 x %5)").arg(r.rectCount()).arg(b.x()).arg(b.y()).arg(b.width())
            .arg(b.height()).toStdString();
    };
    return ::testing::AssertionFailure() << "got " << text(actual) << ", expected " << text(expected)
                                         << ", differing " << text(difference);
}

// The overview's drawing mode, as the overview window would report it.
class DrawingMode : public TOverviewHook {
public:
    explicit DrawingMode(int mode) : mode_(mode), previous_(OverviewHook) { OverviewHook = this; }
    ~DrawingMode() override { OverviewHook = previous_; }
    int FloatingShowMode() override { return mode_; }

private:
    int mode_;
    TOverviewHook* previous_;
};

using Messages = lumora::test::RecordedMessages;

class Document {
public:
    Document(int bpp, int32_t width, int32_t height, bool twoLayers = false)
    {
        lumora::test::LoadProgramSettings(scratch);
        Frame = std::make_unique<TMainForm>();
        Form = lumora::test::MakeDesignWindow(bpp, width, height);
        View = Form->iMainImage;
        if (twoLayers) {
            std::array<RGBQUAD, 256> quads {};
            EXPECT_TRUE(View->AddLayer(QStringLiteral("Top"), width, height, bpp,
                bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF, bpp == 8 ? quads.data() : nullptr));
            Form->FormActivate();
        }
        while (Form->Undo->Count() > 0)
            Form->Undo->DropNewest();
        // Two view pixels a design pixel, so that every pixel has a view
        // point inside it other than the view's corner.
        Form->resize(2 * width + 300, 2 * height + 300);
        QApplication::processEvents();
        Form->FormResize();
        Form->SetZoom(2, 1);
        View->SetPosition(0, 0);
        Form->UnitType = 0;
    }
    ~Document()
    {
        Window.reset();
        Form.reset();
        Frame.reset();
    }

    // Opens the selection tool window on the document, as the palette does.
    TWindowForm& OpenTool()
    {
        Window = std::make_unique<TWindowForm>();
        Window->InitWorkAreaMenu();
        return *Window;
    }
    TWorkAreaMenu& Tool() { return *Window->WorkAreaMenu(); }
    void CloseTool()
    {
        Window->FreeWorkAreaMenu();
        Window.reset();
    }

    TUnionBitmap& Image() { return *View->CurrentBitmap; }
    VQWorkArea& Area() { return *Form->WorkArea; }
    // The work area as a region, from its mask; and the kit region beside it.
    QRegion Selected()
    {
        VQWorkArea& area = Area();
        QRegion region;
        if (!area.Mask)
            return region;
        kit::KitBitmap& mask = area.Mask->KitHandle;
        for (int32_t y = 0; y < mask.height; ++y)
            for (int32_t x = 0; x < mask.width; ++x) {
                const bool in = mask.bitsPerPixel == 8 ? mask.row(y)[x] != 0
                                                       : ((mask.row(y)[x >> 3] >> (7 - (x & 7))) & 1) != 0;
                if (in)
                    region += QRect(area.Bounds.left() + x, area.Bounds.top() + y, 1, 1);
            }
        return region;
    }
    QRegion KitRegion()
    {
        QRegion region;
        kit::GetRegionHandle(*Image().RegionBitmap->GetHandle(), region);
        return region;
    }

    // fill(x, y, pixel) for every pixel of the current image.
    void Paint(const std::function<uint32_t(int32_t, int32_t)>& value)
    {
        TUnionBitmap& b = Image();
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            uint8_t* row = b.ReadLine(y);
            for (int32_t x = 0; x < b.Width; ++x) {
                const uint32_t v = value(x, y);
                if (b.BitsPerPixel == 8) {
                    row[x] = uint8_t(v);
                } else {
                    row[3 * x] = uint8_t(v >> 16);
                    row[3 * x + 1] = uint8_t(v >> 8);
                    row[3 * x + 2] = uint8_t(v);
                }
            }
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }

    // A pixel of the current image: its index, or its colour 0x00RRGGBB
    // written as blue << 16 | green << 8 | red bytes in row order.
    uint32_t ValueAt(int32_t x, int32_t y)
    {
        TUnionBitmap& b = Image();
        EXPECT_TRUE(b.BeginLineAccess());
        const uint8_t* row = b.ReadLine(y);
        const uint32_t v = b.BitsPerPixel == 8 ? row[x] : uint32_t(row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2]);
        b.EndLineAccess();
        return v;
    }
    // Every pixel, row by row.
    std::vector<uint32_t> Values()
    {
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < Image().Height; ++y)
            for (int32_t x = 0; x < Image().Width; ++x)
                all.push_back(ValueAt(x, y));
        return all;
    }

    // The mouse on the canvas at image pixels.
    QPoint At(const QPoint& p) const
    {
        return QPoint(View->BitmapToCanvasX(p.x()) + 1, View->BitmapToCanvasY(p.y()) + 1);
    }
    void Press(const QPoint& p) { QTest::mousePress(View, Qt::LeftButton, Qt::NoModifier, At(p)); }
    void Move(const QPoint& p) { QTest::mouseMove(View, At(p)); }
    void Release(const QPoint& p) { QTest::mouseRelease(View, Qt::LeftButton, Qt::NoModifier, At(p)); }
    void Click(const QPoint& p)
    {
        Press(p);
        Release(p);
    }
    void Drag(const QPoint& from, const QPoint& to)
    {
        Press(from);
        Move((from + to) / 2);
        Move(to);
        Release(to);
    }

    lumora::test::ScratchDir scratch;
    std::unique_ptr<TMainForm> Frame;
    std::unique_ptr<TMainImageForm> Form;
    VQLayerImage* View = nullptr;
    std::unique_ptr<TWindowForm> Window;
};

// Mirror drawing on a document window with the working half `work` of the
// design on the right of the mirror area: view x from work's width on is the
// working half, view x below it its mirror image; view y 0 is work's top.
class RightHalfMirror : public TReflectionHook {
public:
    RightHalfMirror(Document& doc, const QRect& work) : doc_(doc), work_(work), previous_(ReflectionHook)
    {
        static char reflectionObject;
        ReflectionHook = this;
        doc.Form->Reflection = reinterpret_cast<TReflection*>(&reflectionObject);
        doc.View->ReflectionKind = 2;
        doc.View->ReflectionRange = work;
        doc.View->SetReflection(true);
    }
    ~RightHalfMirror() override
    {
        doc_.Form->Reflection = nullptr;
        doc_.View->SetReflection(false);
        ReflectionHook = previous_;
    }
    QPoint MirrorPoint(TReflection*, int x, int y) override
    {
        const int halfW = work_.width(), halfH = work_.height();
        return QPoint(x >= halfW ? x + work_.left() - halfW : x - halfW, y <= halfH ? y + work_.top() : halfH - y);
    }
    QRect RangeRect(TReflection*) override { return work_; }

private:
    Document& doc_;
    QRect work_;
    TReflectionHook* previous_;
};

} // namespace selectiontest
