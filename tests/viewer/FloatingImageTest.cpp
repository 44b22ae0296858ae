// The floating overlay of the overview window: the piece composed over the
// canvas for the four ways of giving it (in place or not, with or without a
// mask) in every orientation, on 8-bit and full-colour designs; placement
// through the mirrored view; the background composite; what frees it; and
// the overlay on the rendered canvas.
#include "NavTestSupport.h"

#include "imaging/HistoryData.h"
#include "viewer/FullView.h"
#include "viewer/MainImageHooks.h"

#include <QSlider>

using namespace navtest;

namespace {

// One pixel as the line bytes hold it: an index, or blue | green << 8 | red << 16.
uint32_t pixelAt(TUnionBitmap& image, int x, int y)
{
    // Lines may be read between BeginLineAccess and EndLineAccess, so the value is copied out
    // before the access ends.
    EXPECT_TRUE(image.BeginLineAccess());
    const uint8_t* line = image.ReadLine(y);
    uint32_t v = 0;
    // An 8-bit pixel is its index, and a 24-bit one takes three bytes starting with blue.
    // Otherwise the line is 1-bit with the leftmost pixel in the highest bit: x = 10 is bit 5 of
    // byte 1.
    if (image.BitsPerPixel == 8)
        v = line[x];
    else if (image.BitsPerPixel == 24)
        v = uint32_t(line[3 * x]) | (uint32_t(line[3 * x + 1]) << 8) | (uint32_t(line[3 * x + 2]) << 16);
    else
        v = (line[x >> 3] >> (7 - (x & 7))) & 1;
    image.EndLineAccess();
    return v;
}

// Returns the pixels row by row from the top, the order in which the tests build their expected
// lists. It handles 8 and 24 bits; a 1-bit image would be read as three bytes a pixel.
std::vector<uint32_t> allPixels(TUnionBitmap& image)
{
    std::vector<uint32_t> out;
    EXPECT_TRUE(image.BeginLineAccess());
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* line = image.ReadLine(y);
        for (int x = 0; x < image.Width; ++x)
            out.push_back(image.BitsPerPixel == 8
                    ? line[x]
                    : uint32_t(line[3 * x]) | (uint32_t(line[3 * x + 1]) << 8) | (uint32_t(line[3 * x + 2]) << 16));
    }
    image.EndLineAccess();
    return out;
}

// Maps a rectangle to its left-right counterpart on a canvas `width` wide.
class MirrorAcross : public TReflectionHook {
public:
    QRect MirrorRect(TReflection*, const QRect& rect) override
    {
        ++calls;
        // On a canvas 12 wide, a rectangle at 3 with width 5 moves to 12 - 3 - 5 = 4. Applying the
        // mapping twice gives the rectangle back.
        return QRect(width - rect.x() - rect.width(), rect.y(), rect.width(), rect.height());
    }
    // Must be set to the canvas width before use; with 0 the mirrored x would come out negative.
    int width = 0;
    int calls = 0;
};

constexpr int CanvasWidth = 12, CanvasHeight = 10;
// Right and bottom are exclusive. The place is off centre, at 3 from the left but 4 from the
// right, so a mirrored rectangle differs from the original.
const TileRect Place {3, 2, 8, 6};  // 5 x 4: every flip and mirror shows

// Holds one document and the overview working on it. The tests call open(), then build(), then
// read the overlay from the document's form, where the overview puts it.
class FloatingImageTest : public NavFixture {
protected:
    void TearDown() override
    {
        // The reflection pointer and the hook lead to local variables of a test, which are gone by
        // now. Both are cleared before the base class takes things down.
        if (document)
            document->form->Reflection = nullptr;
        ReflectionHook = nullptr;
        NavFixture::TearDown();
    }

    // A one-layer design whose pixels all differ, the overview open.
    void open(int bpp, int layers = 1)
    {
        // The document comes first, because it sets MainImageForm, the window that the overview
        // serves.
        document = std::make_unique<Document>(CanvasWidth, CanvasHeight, bpp, layers);
        overview = std::make_unique<TFullViewForm>();
        ASSERT_EQ(MainImageForm, document->form.get());
        fillImage(*layer(), [this](int32_t x, int32_t y) { return canvasValue(x, y); });
    }
    // Looked up afresh on each call, since open() replaces the document and a stored pointer would
    // dangle.
    TUnionBitmap* layer() { return document->view->CurrentBitmap; }
    int depth() const { return document->view->CurrentBitmap->BitsPerPixel; }
    // A pixel with all bits set for the depth. It serves as a mask in the bit arithmetic and tells
    // the two depths apart.
    uint32_t full() const { return document->view->CurrentBitmap->BitsPerPixel == 8 ? 0xFFu : 0xFFFFFFu; }
    uint32_t canvasValue(int x, int y) const
    {
        const uint32_t v = uint32_t(100 + x * 13 + y * 7);
        // In full colour the factor spreads the value over the three bytes, so swapped channels
        // are noticed: 100 becomes 0x652EBC.
        return full() == 0xFF ? v & 0xFF : v * 0x010307u & 0xFFFFFF;
    }
    // Uses other factors than canvasValue, so the piece can be told from the canvas below it. At
    // (3, 2) in 8 bits the source holds 5 + 87 + 142 = 234 and the canvas 100 + 39 + 14 = 153.
    uint32_t sourceValue(int x, int y) const
    {
        const uint32_t v = uint32_t(5 + x * 29 + y * 71);
        return full() == 0xFF ? v & 0xFF : (v * 0x0501F3u) & 0xFFFFFF;
    }
    // Black (the piece) on a pattern that is neither rows nor columns.
    static bool maskBlack(int x, int y) { return (x * 3 + y) % 4 != 0; }

    std::unique_ptr<TUnionBitmap> makeSource(int width, int height)
    {
        auto source = std::make_unique<TUnionBitmap>();
        // A palette goes with 8-bit images; a full-colour one is created with none.
        EXPECT_TRUE(source->Create(width, height, depth() == 8 ? document->palette.data() : nullptr, uint16_t(depth())));
        fillImage(*source, [this](int32_t x, int32_t y) { return sourceValue(x, y); });
        return source;
    }
    // An 8-bit design's mask holds 0 and 255; a full-colour design's is 1-bit.
    std::unique_ptr<TUnionBitmap> makeMask(int width, int height)
    {
        auto mask = std::make_unique<TUnionBitmap>();
        // In both forms 0 is black and marks the piece. White is index 255 of a grey ramp in the
        // first and index 1 of two colours in the second.
        if (depth() == 8) {
            std::array<RGBQUAD, 256> grey {};
            for (int i = 0; i < 256; ++i)
                grey[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
            EXPECT_TRUE(mask->Create(width, height, grey.data(), 8));
            fillImage(*mask, [](int32_t x, int32_t y) { return maskBlack(x, y) ? 0u : 255u; });
        } else {
            const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
            EXPECT_TRUE(mask->Create(width, height, blackWhite, 1));
            fillImage(*mask, [](int32_t x, int32_t y) { return maskBlack(x, y) ? 0u : 1u; });
        }
        return mask;
    }
    // The overlay built at `rect` for a piece given as the case says.
    void build(const TileRect& rect, bool inPlace, bool withMask, bool flip, bool mirror)
    {
        // An in-place piece is a source as large as the canvas, read at the rectangle's own
        // coordinates. Otherwise the source has just the rectangle's size and is read from (0, 0).
        const int w = inPlace ? CanvasWidth : rect.width(), h = inPlace ? CanvasHeight : rect.height();
        auto source = makeSource(w, h);
        auto mask = withMask ? makeMask(w, h) : nullptr;
        // Source and mask are freed when this function returns, while the tests read the overlay
        // later. It must therefore hold pixels of its own.
        overview->SetFloatingImage(*source, 7, rect, inPlace, mask.get(), flip, mirror);
    }

    std::unique_ptr<Document> document;
    std::unique_ptr<TFullViewForm> overview;
};

struct OverlayCase {
    bool inPlace, withMask, flip, mirror;
};

// Four ways of giving the piece, with and without mask, in place or not, each in four
// orientations: sixteen cases.
const OverlayCase overlayCases[] = {
    {true, true, false, false}, {true, true, true, false}, {true, true, false, true}, {true, true, true, true},
    {true, false, false, false}, {true, false, true, false}, {true, false, false, true}, {true, false, true, true},
    {false, true, false, false}, {false, true, true, false}, {false, true, false, true}, {false, true, true, true},
    {false, false, false, false}, {false, false, true, false}, {false, false, false, true}, {false, false, true, true},
};

// Recomputes the overlay pixel by pixel with a simple formula and compares whole images, so an
// error in a single row or column is enough to fail.
TEST_F(FloatingImageTest, ThePieceLiesOverTheCanvasWhereItsMaskIsBlackInEveryOrientation)
{
    for (int bpp : {8, 24}) {
        open(bpp);
        const int w = Place.width(), h = Place.height();
        for (const OverlayCase& c : overlayCases) {
            SCOPED_TRACE(testing::Message() << bpp << "-bit, in place " << c.inPlace << ", mask " << c.withMask
                                            << ", flip " << c.flip << ", mirror " << c.mirror);
            build(Place, c.inPlace, c.withMask, c.flip, c.mirror);
            TUnionBitmap* image = document->form->FloatImage.get();
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->Width, w);
            ASSERT_EQ(image->Height, h);
            EXPECT_EQ(image->BitsPerPixel, bpp);
            EXPECT_EQ(document->form->FloatRect, Place);
            EXPECT_EQ(document->form->FloatUseColor, 7);
            // The origin of the piece within its source, matching the size that build() chose.
            const int sx = c.inPlace ? Place.left : 0, sy = c.inPlace ? Place.top : 0;
            std::vector<uint32_t> expected;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Flip reverses the rows and wins over mirror.
                    const int px = sx + (!c.flip && c.mirror ? w - 1 - x : x);
                    // For a piece 4 rows high, a flip reads row 3 first and row 0 last.
                    const int py = sy + (c.flip ? h - 1 - y : y);
                    const uint32_t piece = sourceValue(px, py);
                    if (!c.withMask) {
                        expected.push_back(piece);
                        continue;
                    }
                    // The canvas is never reversed; an in-place piece is ORed
                    // in whole, a piece of its own size only where it is.
                    const uint32_t keep = maskBlack(px, py) ? 0 : full();
                    const uint32_t under = canvasValue(Place.left + x, Place.top + y);
                    // At canvas pixel (3, 3) the mask is white and keep is 0xFF. In place, without
                    // flip or mirror, the result is 160 | 49 = 177. With a source of its own size,
                    // the piece is cut to 0 under white and the canvas value stays. The last &
                    // full() removes the upper bits that ~keep sets.
                    expected.push_back((under & keep) | (c.inPlace ? piece : piece & ~keep & full()));
                }
            EXPECT_EQ(allPixels(*image), expected);
            EXPECT_EQ(document->form->FloatMask, nullptr);
        }
        // The overview goes first, since it works on the document's form. The next round then
        // opens both anew at the other depth.
        overview.reset();
        document.reset();
    }
}

// The piece is read at the mirrored rectangle when the view is mirrored, but the form still
// records the rectangle that the caller gave.
TEST_F(FloatingImageTest, TheMirroredViewPlacesTheOverlayAtTheMirroredRectangle)
{
    open(8);
    MirrorAcross mirror;
    mirror.width = CanvasWidth;
    ReflectionHook = &mirror;
    int token = 0;
    // MirrorRect ignores this pointer, so the address of an int will do as a non-null value.
    // Nothing may follow it as a real TReflection.
    document->form->Reflection = reinterpret_cast<TReflection*>(&token);
    struct Case {
        bool viewMirrored;
        int left;  // where the piece is read on the canvas-sized source
    };
    // 12 - 8 = 4: the mirrored rectangle starts at column 4.
    for (const Case& c : {Case {true, 4}, Case {false, Place.left}}) {
        SCOPED_TRACE(c.viewMirrored);
        document->view->Reflection = c.viewMirrored;
        // The piece is given in place, because a canvas-sized source reveals the column it was
        // read from. A piece of its own size would be read from column 0 either way.
        build(Place, true, false, false, false);
        TUnionBitmap* image = document->form->FloatImage.get();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(document->form->FloatRect, Place);  // the caller's rectangle
        for (int y = 0; y < Place.height(); ++y)
            for (int x = 0; x < Place.width(); ++x)
                ASSERT_EQ(pixelAt(*image, x, y), sourceValue(c.left + x, Place.top + y)) << x << "," << y;
    }
    // Left unmirrored while the hook still exists; the hook is a local and dies before TearDown
    // runs.
    document->view->Reflection = false;
}

// Both conditions are needed: a current layer with a mask and a ready background composite. Either
// one alone leaves no background copy.
TEST_F(FloatingImageTest, TheBackgroundCompositeIsKeptOnlyForALayerWithAMask)
{
    struct Case {
        int layers;
        bool composite;
        bool kept;
    };
    for (const Case& c : {Case {2, true, true}, Case {2, false, false}, Case {1, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, composite " << c.composite);
        open(8, c.layers);
        VQLayerImage& view = *document->view;
        // The second layer brings a mask and the single one has none. The expectations below rest
        // on this.
        ASSERT_EQ(view.CurrentMask != nullptr, c.layers == 2);
        if (c.composite) {
            view.BackBitmap = std::make_unique<TUnionBitmap>();
            ASSERT_TRUE(view.BackBitmap->Create(CanvasWidth, CanvasHeight, document->palette.data(), 8));
            // 12 is the canvas width, so each pixel has its own value. The largest is 30 + 11 + 12
            // * 9 = 149, which fits 8 bits.
            fillImage(*view.BackBitmap, [](int32_t x, int32_t y) { return uint32_t(30 + x + 12 * y); });
        }
        build(Place, false, false, true, false);
        ASSERT_NE(document->form->FloatImage, nullptr);
        // FloatMask holds the part of the background composite under the piece. No mask was handed
        // to build() here.
        TUnionBitmap* back = document->form->FloatMask.get();
        ASSERT_EQ(back != nullptr, c.kept);
        if (back) {
            ASSERT_EQ(back->Width, Place.width());
            ASSERT_EQ(back->Height, Place.height());
            EXPECT_EQ(back->BitsPerPixel, 8);
            // Flipped like the piece.
            for (int y = 0; y < Place.height(); ++y)
                for (int x = 0; x < Place.width(); ++x)
                    ASSERT_EQ(pixelAt(*back, x, y),
                        uint32_t(30 + Place.left + x + 12 * (Place.top + Place.height() - 1 - y)));
        }
        overview.reset();
        document.reset();
    }
}

TEST_F(FloatingImageTest, ARectangleWithoutPixelsGetsNoOverlay)
{
    open(8);
    // An overlay is made first, so the empty rectangles must remove it and not merely fail to
    // create one.
    build(Place, false, false, false, false);
    ASSERT_NE(document->form->FloatImage, nullptr);
    // One rectangle has width 0, one has its left and right edges swapped, and one its top and
    // bottom.
    for (const TileRect& rect : {TileRect {5, 5, 5, 9}, TileRect {6, 2, 3, 6}, TileRect {2, 7, 6, 1}}) {
        SCOPED_TRACE(testing::Message() << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom);
        auto source = makeSource(CanvasWidth, CanvasHeight);
        auto mask = makeMask(CanvasWidth, CanvasHeight);
        overview->SetFloatingImage(*source, 3, rect, true, mask.get(), false, true);
        EXPECT_EQ(document->form->FloatImage, nullptr);
        EXPECT_EQ(document->form->FloatMask, nullptr);
        // The rectangle is recorded as given, even though no overlay goes with it.
        EXPECT_EQ(document->form->FloatRect, rect);
    }
}

TEST_F(FloatingImageTest, APieceReachingPastTheCanvasKeepsTheCanvasPartRight)
{
    open(8);
    // The piece is 6 x 5, but the canvas ends at 12 x 10, so a corner of 3 x 3 lies on it.
    const TileRect rect {9, 7, 15, 12};
    build(rect, true, true, false, false);
    TUnionBitmap* image = document->form->FloatImage.get();
    ASSERT_NE(image, nullptr);
    // The loop covers that corner alone. Pixels past the canvas have no expected value here.
    for (int y = 0; y < CanvasHeight - rect.top; ++y)
        for (int x = 0; x < CanvasWidth - rect.left; ++x) {
            const int cx = rect.left + x, cy = rect.top + y;
            const uint32_t keep = maskBlack(cx, cy) ? 0 : 0xFF;
            // The in-place rule again: the canvas under white, ORed with the whole piece.
            ASSERT_EQ(pixelAt(*image, x, y), (canvasValue(cx, cy) & keep) | sourceValue(cx, cy)) << x << "," << y;
        }
}

// The steps build on each other. The two saved steps give UndoStep something to undo, and that
// undo gives RedoStep something to redo.
TEST_F(FloatingImageTest, ModeChangesUndoAndRedoFreeTheOverlay)
{
    open(8);
    TMainImageForm& form = *document->form;
    // Lays down a fresh overlay and reports whether it is there, so each step starts from a known
    // state.
    auto built = [&] {
        build(Place, false, false, false, false);
        return form.FloatImage != nullptr;
    };
    // Every display mode button frees it, the one already down too.
    for (QToolButton* button : {overview->sbSNormal, overview->sbSGauze, overview->sbSOff, overview->sbSOff}) {
        ASSERT_TRUE(built());
        button->click();
        EXPECT_EQ(form.FloatImage, nullptr) << button->objectName().toStdString();
    }
    // A history step frees it only in the overlap mode.
    ASSERT_TRUE(built());
    ASSERT_TRUE(form.SaveUndoAll(hkImage));
    EXPECT_NE(form.FloatImage, nullptr);
    overview->sbSOverlap->click();
    ASSERT_TRUE(built());
    ASSERT_TRUE(form.SaveUndoAll(hkImage));
    EXPECT_EQ(form.FloatImage, nullptr);
    // Leaves the overlap mode, so that the undo and redo below are tried in a mode where saving a
    // step alone frees nothing.
    overview->sbSNormal->click();
    // Undo and redo free it in any mode.
    ASSERT_TRUE(built());
    ASSERT_TRUE(form.UndoStep());
    EXPECT_EQ(form.FloatImage, nullptr);
    ASSERT_TRUE(built());
    ASSERT_TRUE(form.RedoStep());
    EXPECT_EQ(form.FloatImage, nullptr);
    ASSERT_TRUE(built());
    overview->ClearFloatingImage();
    EXPECT_EQ(form.FloatImage, nullptr);
}

// At the end of the slider the blend writes the piece's colour into the layer itself, within the
// overlay's rectangle or its mirrored counterpart.
TEST_F(FloatingImageTest, TheOverlapSliderBlendsThePieceWhereTheOverlayLies)
{
    struct Case {
        bool viewMirrored;
        int left;  // the first blended column
    };
    for (const Case& c : {Case {false, Place.left}, Case {true, 4}}) {
        SCOPED_TRACE(c.viewMirrored);
        open(8);
        TMainImageForm& form = *document->form;
        MirrorAcross mirror;
        // The mirrored rectangle starts at 12 - 3 - 5 = 4, the left column of the second case.
        mirror.width = CanvasWidth;
        ReflectionHook = &mirror;
        int token = 0;
        form.Reflection = reinterpret_cast<TReflection*>(&token);
        document->view->Reflection = c.viewMirrored;
        form.Palette->GetColorData(10).SetRGB(200, 100, 0);
        form.Palette->GetColorData(11).SetRGB(0, 100, 200);
        // The layer has one index throughout, so a pixel that the blend touches stands out by its
        // number.
        fillImage(*layer(), [](int32_t, int32_t) { return 10u; });
        overview->sbSOverlap->click();
        // Saved before the overlay is laid, because in the overlap mode saving a step frees it.
        ASSERT_TRUE(form.SaveUndoAll(hkImage));
        auto piece = makeSource(Place.width(), Place.height());
        fillImage(*piece, [](int32_t, int32_t) { return 11u; });
        // The use colour 7 decides where the blended colour goes: into the next palette entry, 8.
        overview->SetFloatingImage(*piece, 7, Place, false, nullptr, false, false);
        ASSERT_NE(form.FloatImage, nullptr);
        // The whole way: the piece's own colour, in a new entry after the use colour.
        overview->tbOverlap->setValue(100);
        // The slider's position 100 corresponds to a blend value of 63.
        EXPECT_EQ(overview->OverlapValue, 63);
        // With a full blend nothing of the layer's colour remains, so the new entry 8 equals the
        // piece's entry 11.
        EXPECT_EQ(form.Palette->GetColorRef(8), form.Palette->GetColorRef(11));
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x) {
                const bool inside = x >= c.left && x < c.left + Place.width() && y >= Place.top && y < Place.bottom;
                // The blended pixels carry the new index 8, not the piece's index 11, although
                // both show the same colour.
                ASSERT_EQ(pixelAt(*layer(), x, y), inside ? 8u : 10u) << x << "," << y;
            }
        // The hook and the token are local to this round, so the pointers to them are cleared
        // before they go out of scope and before the document is freed.
        document->view->Reflection = false;
        form.Reflection = nullptr;
        ReflectionHook = nullptr;
        overview.reset();
        document.reset();
    }
}

QRgb rgbOf(const RGBQUAD& q)
{
    // qRgb sets the alpha to 255, as QImage::pixel does for an RGB32 image, so the two can be
    // compared directly.
    return qRgb(q.red, q.green, q.blue);
}

TEST_F(FloatingImageTest, TheCanvasShowsTheOverlayUntilItIsFreed)
{
    // Made by hand instead of with open(), because the probes need a larger canvas with flat areas
    // of colour.
    document = std::make_unique<Document>(40, 30, 8, 1);
    overview = std::make_unique<TFullViewForm>();
    TMainImageForm& form = *document->form;
    VQLayerImage& view = *document->view;
    // Undo gives the layers the design palette again: the view's.
    for (int i = 0; i < 256; ++i)
        form.Palette->SetRGB(i, document->palette[size_t(i)].red, document->palette[size_t(i)].green,
            document->palette[size_t(i)].blue);
    // Drawn design left of column 15, background (index 1) from there on.
    fillImage(*view.CurrentBitmap, [](int32_t x, int32_t) { return x < 15 ? 20u : 1u; });
    form.resize(500, 400);
    form.show();
    view.SetZoom(2, 1);
    view.SetPosition(0, 0);
    // The piece covers columns 10 to 19 and so lies across column 15, half over the drawn design
    // and half over the background.
    const TileRect rect {10, 5, 20, 15};
    auto piece = std::make_unique<TUnionBitmap>();
    ASSERT_TRUE(piece->Create(rect.width(), rect.height(), document->palette.data(), 8));
    fillImage(*piece, [](int32_t, int32_t) { return 200u; });
    // The overlay is laid anew after each change of mode, since a click on a mode button frees it.
    auto place = [&] { overview->SetFloatingImage(*piece, 7, rect, false, nullptr, false, false); };
    // The colour shown at a design pixel; two screen pixels a side.
    auto shown = [&](int x, int y) {
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // At 2:1 the design pixel (12, 7) fills screen pixels 24 to 25 by 14 to 15, and the lower
        // right one of them is read.
        return shot.pixel(2 * x + 1, 2 * y + 1);
    };
    const QRgb design = rgbOf(document->palette[20]), background = rgbOf(document->palette[1]),
               overlay = rgbOf(document->palette[200]);

    overview->sbSNormal->click();
    place();
    struct Probe {
        int x, y;
        QRgb colour;
    };
    // The first three probes lie inside, two of them in the corners (10, 5) and (19, 14). The
    // others lie just left, below and right of the piece, to catch edges that are off by one.
    for (const Probe& p : {Probe {12, 7, overlay}, Probe {10, 5, overlay}, Probe {19, 14, overlay},
             Probe {9, 7, design}, Probe {12, 15, design}, Probe {20, 7, background}})
        EXPECT_EQ(shown(p.x, p.y), p.colour) << "normal " << p.x << "," << p.y;
    overview->ClearFloatingImage();
    EXPECT_EQ(shown(12, 7), design);
    EXPECT_EQ(shown(17, 7), background);

    // Gauze: a checkerboard over the design, the piece alone over background.
    overview->sbSGauze->click();
    place();
    // Over the drawn design the overlay shows where x + y is even: (11, 5) gives 16, while (10, 5)
    // gives 15 and keeps the design. Columns 16 and 17 lie over background, where both parities
    // show the piece.
    for (const Probe& p : {Probe {10, 5, design}, Probe {11, 5, overlay}, Probe {11, 6, design}, Probe {12, 6, overlay},
             Probe {16, 5, overlay}, Probe {17, 5, overlay}})
        EXPECT_EQ(shown(p.x, p.y), p.colour) << "gauze " << p.x << "," << p.y;

    // In the overlap mode the blend goes into the layer: nothing is laid over it.
    overview->sbSOverlap->click();
    place();
    EXPECT_EQ(shown(12, 7), design);
}

TEST_F(FloatingImageTest, UndoTakesTheOverlayOffTheCanvas)
{
    // The undo frees the overlay behind the overview's back and may render
    // only the tiles it changed (the step lies one tile to the right of the
    // overlay); the canvas must still lose the overlay.
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        // The canvas is wide so that the overlay at column 320 and the step at column 600 fall
        // into different tiles.
        document = std::make_unique<Document>(1000, 40, bpp, 1);
        overview = std::make_unique<TFullViewForm>();
        TMainImageForm& form = *document->form;
        VQLayerImage& view = *document->view;
        for (int i = 0; i < 256; ++i)
            form.Palette->SetRGB(i, document->palette[size_t(i)].red, document->palette[size_t(i)].green,
                document->palette[size_t(i)].blue);
        // Full-colour values are written with red in the top byte, as pixelAt returns them.
        const uint32_t drawn = bpp == 8 ? 20u : 0x204060u, pieceValue = bpp == 8 ? 200u : 0xC08010u;
        fillImage(*view.CurrentBitmap, [drawn](int32_t, int32_t) { return drawn; });
        form.resize(500, 200);
        form.show();
        view.SetZoom(1, 1);
        // The view starts at column 300, so design column 325 appears at screen column 25; shown()
        // subtracts the offset.
        view.SetPosition(300, 0);
        auto piece = std::make_unique<TUnionBitmap>();
        ASSERT_TRUE(piece->Create(10, 10, bpp == 8 ? document->palette.data() : nullptr, uint16_t(bpp)));
        fillImage(*piece, [pieceValue](int32_t, int32_t) { return pieceValue; });
        auto shown = [&](int x, int y) {
            return view.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x - 300, y);
        };
        auto colour = [&](uint32_t v) {
            return bpp == 8 ? rgbOf(document->palette[v]) : qRgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
        };
        overview->sbSNormal->click();
        const TileRect step {600, 10, 610, 20};
        // Saved before the fill, so that the undo step holds the old pixels of this rectangle.
        ASSERT_TRUE(form.SaveUndo(hkImage, step));
        // FillRect takes 0x00BBGGRR on 24 bits.
        const uint32_t fill = bpp == 8 ? pieceValue
                                       : ((pieceValue & 0xFF) << 16) | (pieceValue & 0xFF00) | (pieceValue >> 16);
        view.CurrentBitmap->FillRect(fill, step.left, step.top, step.right, step.bottom);
        // Confirms that the step is visible before it is undone; otherwise the last check would
        // prove nothing.
        EXPECT_EQ(shown(605, 15), colour(pieceValue));
        overview->SetFloatingImage(*piece, 7, TileRect {320, 5, 330, 15}, false, nullptr, false, false);
        // Row 7 lies within the overlay, rows 5 to 14, but outside the step, which starts at row
        // 10 and is far to the right.
        EXPECT_EQ(shown(325, 7), colour(pieceValue));
        ASSERT_TRUE(form.UndoStep());
        // The paints the program's event loop would run before anyone looks.
        QApplication::processEvents();
        // The second round runs what the first may have posted.
        QApplication::processEvents();
        // The pixel under the former overlay shows the design again, although the undone step did
        // not touch it.
        EXPECT_EQ(shown(325, 7), colour(drawn));
        EXPECT_EQ(shown(605, 15), colour(drawn));
        overview.reset();
        document.reset();
    }
}

} // namespace
