// Pins of what the pen window's brush, crayon and mask pens and the draw
// pens' polygon fill leave in a design: strokes over tile and design edges on
// 8- and 24-bit designs, with and without a layer mask and the mask area, at
// sizes 1, 12, 50 and 200, then undone and redone. Each case hashes the
// image, the layer mask and the view mask after the strokes, after the undo
// and after the redo, with the tiles the step captured. The values were
// recorded on the line-buffer writers these pens used before they wrote into
// the tiles in place.
#include "PenTestSupport.h"

#include "colour_controls/ColorSelector.h"
#include "imaging/HistoryData.h"
#include "imaging/SarvikRandom.h"
#include "imaging/UndoManager.h"
#include "pens/DrawPolygonFill.h"
#include "pens/PenDocumentLink.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "support/PinHash.h"

#include <QCheckBox>
#include <cstdio>
#include <random>

namespace {

using namespace lumora::test;

// 2 x 2 tiles of 480 with short right and bottom tiles.
constexpr int32_t PinWidth = 600;
constexpr int32_t PinHeight = 520;

struct PinConfig {
    int bpp;
    bool layer;
    bool maskArea;
};

class PenStrokePins : public PenDocument {
protected:
    void TearDown() override
    {
        UnlinkPenWindowAndDocuments();
        pen.reset();
        PenDocument::TearDown();
    }

    // The design of one configuration: the image in a pattern of colours,
    // protected entries on 8 bits, the view mask (and the layer's mask)
    // half set in stripes across the tile edges.
    void makeDesign(const PinConfig& c)
    {
        makeDocument(PinWidth, PinHeight, c.bpp);
        if (c.layer) {
            const auto quads = greyQuads();
            ASSERT_TRUE(view->AddLayer("Upper", PinWidth, PinHeight, c.bpp, c.bpp == 8 ? 0x01000001 : 0xFFFFFF,
                quads.data()));
            ASSERT_NE(view->CurrentMask, nullptr);
            stripe(*view->CurrentMask, 37, 3);
        }
        // Protect on a layer works against the composite of the layers below.
        if (c.layer && c.bpp == 8) {
            ASSERT_TRUE(view->InitBackGround(1));
        }
        pattern(*view->CurrentBitmap);
        auto mask = std::make_unique<TUnionBitmap>();
        const auto quads = greyQuads();
        ASSERT_TRUE(mask->Create(PinWidth, PinHeight, c.bpp == 8 ? quads.data() : nullptr, c.bpp == 8 ? 8 : 1));
        stripe(*mask, 53, 11);
        view->SetMask(mask.release());
        canvas.maskArea = c.maskArea;
        canvas.protect = c.bpp == 8;
        for (int i = 0; c.bpp == 8 && i < 256; i += 9)
            form->Palette->GetColorData(i).SetProtect(true);
        pen = std::make_unique<TPenManagerForm>();
        pen->PaintSegments = 0;
    }

    void pattern(TUnionBitmap& image)
    {
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t i = 0; i < image.GetBytesPerLine(); ++i)
                row[i] = uint8_t((i * 7 + y * 13 + (i ^ y)) % 251);
            image.WriteLine(y);
        }
        image.EndLineAccess();
    }

    // Diagonal stripes, period pixels wide, every other one set (8 bits: 15
    // or 255 / 0; 1 bit: set / clear).
    void stripe(TUnionBitmap& mask, int period, int shift)
    {
        const bool bits = mask.BitsPerPixel == 1;
        ASSERT_TRUE(mask.BeginLineAccess());
        for (int32_t y = 0; y < mask.Height; ++y) {
            uint8_t* row = mask.ReadLine(y);
            std::memset(row, 0, size_t(mask.GetBytesPerLine()));
            for (int32_t x = 0; x < mask.Width; ++x) {
                if (((x + y * shift) / period) % 2 == 0)
                    continue;
                if (bits)
                    row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
                else
                    row[x] = uint8_t(shift == 3 ? 255 : 15);
            }
            mask.WriteLine(y);
        }
        mask.EndLineAccess();
    }

    void mixBitmap(PinHash& h, TUnionBitmap* bitmap)
    {
        if (!bitmap) {
            h.mix(uint64_t(0));
            return;
        }
        for (const auto& row : rows(*bitmap))
            h.mixWords(row.data(), row.size());
    }

    void mixCaptured(PinHash& h, TUnionBitmap* bitmap)
    {
        if (!bitmap)
            return;
        for (const TileState& state : bitmap->TileStates[0])
            h.mix(uint64_t(state.Captured ? 1 : 0));
    }

    void mixAll(PinHash& h, bool captured)
    {
        for (TUnionBitmap* b : { view->CurrentBitmap, view->CurrentMask, view->Mask.get() }) {
            mixBitmap(h, b);
            if (captured)
                mixCaptured(h, b);
        }
    }

    // Strokes, then the design hashed; undone, hashed; redone, hashed.
    template <typename Draw>
    void strokeUndoRedo(PinHash& h, THistoryKind kind, Draw&& draw)
    {
        ASSERT_TRUE(form->SaveUndo(kind, TileRect {}));
        draw();
        mixAll(h, true);
        ASSERT_TRUE(form->UndoStep());
        mixAll(h, false);
        ASSERT_TRUE(form->RedoStep());
        mixAll(h, false);
    }

    std::unique_ptr<TPenManagerForm> pen;
};

// A point near one of the tile or design edges, or anywhere on the design,
// up to reach pixels off it.
QPoint pinPoint(std::mt19937& random, int32_t reach)
{
    const int32_t xs[] = { 0, 479, 480, PinWidth - 1, int32_t(random() % PinWidth) };
    const int32_t ys[] = { 0, 479, 480, PinHeight - 1, int32_t(random() % PinHeight) };
    static_assert(PinWidth > 480 && PinHeight > 480);
    const int32_t dx = int32_t(random() % uint32_t(2 * reach + 1)) - reach;
    const int32_t dy = int32_t(random() % uint32_t(2 * reach + 1)) - reach;
    return QPoint(xs[random() % 5] + dx, ys[random() % 5] + dy);
}

const PinConfig pinConfigs[] = {
    { 8, false, false },
    { 8, false, true },
    { 8, true, false },
    { 8, true, true },
    { 24, false, false },
    { 24, false, true },
    { 24, true, false },
    { 24, true, true },
};

constexpr int32_t pinSizes[] = { 1, 12, 50, 200 };

// The brush, the crayon and the mask pen, each size with two short lines
// (one of them tapering) in round and square shapes, and the mask pen's
// erase.
TEST_F(PenStrokePins, BrushCrayonAndMaskPenLines)
{
    const uint64_t expected[] = {
        0x541525ac71eb3978ull, 0x36884f6a02f0481full, 0x123f7a7643e2b2aaull, 0x1aa2ab32528108eaull,
        0xe03418f7eb952c79ull, 0x896101502cddc453ull, 0xae6b15c411619f19ull, 0x23a00a975b7035ebull,
    };
    size_t at = 0;
    for (const PinConfig& c : pinConfigs) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, layer " << c.layer << ", mask area " << c.maskArea);
        makeDesign(c);
        PinHash h;
        std::mt19937 random(uint32_t(c.bpp * 4 + c.layer * 2 + c.maskArea));
        TSarvikRandom::SetSeed(77);
        pen->CrayonDensity = 3;
        for (int kind : { TPenManagerForm::pkNormal, TPenManagerForm::pkCrayon, TPenManagerForm::pkMask }) {
            pen->PenKind = int8_t(kind);
            for (int32_t size : pinSizes) {
                const int32_t length = std::clamp(600 / size, 4, 60);
                strokeUndoRedo(h, kind == TPenManagerForm::pkMask ? hkViewMask : hkImage, [&] {
                    for (int line = 0; line < 2; ++line) {
                        pen->Pen->Shape = uint8_t(line);
                        pen->rzckDelete->setChecked(kind == TPenManagerForm::pkMask && line == 1);
                        const QPoint from = pinPoint(random, size / 2 + 2);
                        const QPoint to = from + QPoint(int32_t(random() % (2 * length + 1)) - length,
                                                     int32_t(random() % (2 * length + 1)) - length);
                        const double start = line == 0 ? size : std::max(1, size / 2);
                        pen->DrawBrushLine(from.x(), from.y(), to.x(), to.y(), start, size, 0, 1,
                            uint8_t(20 + random() % 200));
                    }
                });
            }
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
        EXPECT_EQ(h.value, expected[at]) << std::hex << "0x" << h.value;
        ++at;
    }
}

// The draw pens' polygon fill: random polygons across the edges, filled in
// the pen's colour and with the mask pen (set and, on 24 bits, cleared).
TEST_F(PenStrokePins, DrawPenPolygons)
{
    const uint64_t expected[] = {
        0xd1b07d49609b0c2full, 0xc1274582472c9095ull, 0xf37a9c05961052fcull, 0x27c91a56fa49b0f5ull,
        0x4da068c3e72300dbull, 0x3b7404648c131451ull, 0xa34a7c75027a2403ull, 0x6240acd8df81c4bbull,
    };
    size_t at = 0;
    for (const PinConfig& c : pinConfigs) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, layer " << c.layer << ", mask area " << c.maskArea);
        makeDesign(c);
        PinHash h;
        std::mt19937 random(uint32_t(100 + c.bpp * 4 + c.layer * 2 + c.maskArea));
        DrawCanvas target;
        target.Image = view->CurrentBitmap;
        target.LayerMask = view->CurrentMask;
        target.ViewMask = view->Mask.get();
        target.Palette = form->Palette.get();
        target.History = form->Undo.get();
        target.MaskArea = c.maskArea;
        target.Protect = c.bpp == 8;
        for (int kind = 0; kind < 3; ++kind) {
            DrawPen drawPen;
            drawPen.MaskPen = kind > 0;
            drawPen.DeleteChecked = kind == 2;
            for (int32_t size : pinSizes) {
                drawPen.Color = c.bpp == 8 ? 0x01000000u | (20 + random() % 200) : random() & 0xFFFFFF;
                strokeUndoRedo(h, drawPen.MaskPen ? hkViewMask : hkImage, [&] {
                    for (int shape = 0; shape < 2; ++shape) {
                        std::vector<DrawPoint> outline;
                        const int corners = 3 + int(random() % 5);
                        const QPoint centre = pinPoint(random, 20);
                        for (int i = 0; i < corners; ++i) {
                            const int32_t reach = size * 3;
                            outline.push_back(DrawPoint { centre.x() + int32_t(random() % (2 * reach + 1)) - reach,
                                centre.y() + int32_t(random() % (2 * reach + 1)) - reach });
                        }
                        EXPECT_EQ(FillPolygon(outline, target, drawPen), 0);
                    }
                });
            }
        }
        EXPECT_EQ(h.value, expected[at]) << std::hex << "0x" << h.value;
        ++at;
    }
}

// The document window's own stroke (the normal and the mask pen's span
// writers), the airbrush and, on full colour, the water pen, with the pen
// window linked to the window as the program links them.
TEST_F(PenStrokePins, FrameStrokeAirbrushAndWater)
{
    const uint64_t expected[] = {
        0x2fcc3ef001d29c1cull, 0xa68f4f87c01d23ddull, 0x4612943a63362a41ull, 0x6821d307e1e0ef97ull,
        // Full colour, with the water pen's dabs spaced by distance (the
        // palette rows above, without the water pen, are unchanged).
        0xc3effa67cb163faeull, 0x61d86cd7d99dfd98ull, 0xccddeb7319bccf3bull, 0xc1d712a230ebaa95ull,
    };
    size_t at = 0;
    for (const PinConfig& c : pinConfigs) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, layer " << c.layer << ", mask area " << c.maskArea);
        makeDesign(c);
        LinkPenWindowAndDocuments(pen.get());
        form->MaskArea = c.maskArea;
        form->SetProtect(c.bpp == 8);
        PinHash h;
        std::mt19937 random(uint32_t(200 + c.bpp * 4 + c.layer * 2 + c.maskArea));
        TSarvikRandom::SetSeed(78);
        std::vector<int> kinds = { TPenManagerForm::pkNormal, TPenManagerForm::pkMask, TPenManagerForm::pkAirBrush };
        if (c.bpp == 24)
            kinds.push_back(TPenManagerForm::pkWater);
        for (int kind : kinds) {
            pen->PenKind = int8_t(kind);
            for (int32_t size : pinSizes) {
                pen->Pen->Size = size;
                const int32_t length = kind == TPenManagerForm::pkWater ? 30 : 200;
                strokeUndoRedo(h, kind == TPenManagerForm::pkMask ? hkViewMask : hkImage, [&] {
                    for (int line = 0; line < 2; ++line) {
                        pen->Pen->Shape = uint8_t(line);
                        pen->rzckDelete->setChecked(kind == TPenManagerForm::pkMask && line == 1);
                        form->UpdatePenOptions();
                        const QPoint from = pinPoint(random, size / 2 + 2);
                        const QPoint to = from + QPoint(int32_t(random() % (2 * length + 1)) - length,
                                                     int32_t(random() % (2 * length + 1)) - length);
                        const uint32_t value = c.bpp == 8 ? 20 + random() % 200 : random() & 0xFFFFFF;
                        if (kind == TPenManagerForm::pkAirBrush) {
                            pen->AirBrushStroke(from, from, true);
                            pen->AirBrushStroke(from, to, false);
                        } else if (kind == TPenManagerForm::pkWater) {
                            pen->WaterStroke(from, from, true);
                            pen->WaterStroke(from, to, false);
                        } else {
                            form->MirrorSegment(from.x(), from.y(), to.x(), to.y(), value);
                        }
                    }
                });
            }
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
        EXPECT_EQ(h.value, expected[at]) << std::hex << "0x" << h.value;
        ++at;
        UnlinkPenWindowAndDocuments();
        PenCanvas = &canvas;
    }
}

// The window's stroke on palette designs with the pen limited to the colours
// chosen in the pen window's selector (and the protected ones kept), where
// what a pixel held decides whether it is written: in the image, or with a
// layer in the composite below.
TEST_F(PenStrokePins, FrameStrokeSelectedColours)
{
    const uint64_t expected[] = {
        0x1f75f85c17040af2ull, 0x5d8e013a1bb10950ull, 0x4e3e36c7ad6ef3e2ull, 0x5c475b175c408ae4ull,
    };
    size_t at = 0;
    for (const PinConfig& c : pinConfigs) {
        if (c.bpp != 8)
            continue;
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << ", mask area " << c.maskArea);
        makeDesign(c);
        LinkPenWindowAndDocuments(pen.get());
        form->MaskArea = c.maskArea;
        form->SetProtect(true);
        pen->ColorSelectMode = 2;
        for (int i = 1; i < 256; i += 4)
            pen->Selector->SetNumber(i, 0);
        PinHash h;
        std::mt19937 random(uint32_t(300 + c.layer * 2 + c.maskArea));
        TSarvikRandom::SetSeed(79);
        for (int kind : { TPenManagerForm::pkNormal, TPenManagerForm::pkAirBrush }) {
            pen->PenKind = int8_t(kind);
            for (int32_t size : pinSizes) {
                pen->Pen->Size = size;
                strokeUndoRedo(h, hkImage, [&] {
                    for (int line = 0; line < 2; ++line) {
                        pen->Pen->Shape = uint8_t(line);
                        form->UpdatePenOptions();
                        const QPoint from = pinPoint(random, size / 2 + 2);
                        const QPoint to = from + QPoint(int32_t(random() % 401) - 200, int32_t(random() % 401) - 200);
                        const uint32_t value = 20 + random() % 200;
                        if (kind == TPenManagerForm::pkAirBrush) {
                            pen->AirBrushStroke(from, from, true);
                            pen->AirBrushStroke(from, to, false);
                        } else {
                            form->MirrorSegment(from.x(), from.y(), to.x(), to.y(), value);
                        }
                    }
                });
            }
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
        EXPECT_EQ(h.value, expected[at]) << std::hex << "0x" << h.value;
        ++at;
        pen->Selector->Initial();
        UnlinkPenWindowAndDocuments();
        PenCanvas = &canvas;
    }
}

} // namespace
