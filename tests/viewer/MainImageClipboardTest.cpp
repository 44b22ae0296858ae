// Cut of the document window, by depth, with and without a work area and a
// layer mask: which pixels become the background, which mask pixels become
// empty, one history step that undoes it all, and a cut whose copy fails
// leaving neither change nor step. Captures of a work area and of a bitmap.
#include "MainImageTestSupport.h"

#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "viewer/CaptureData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace mainimageclipboardtest {

using namespace mainimagetest;

// Runs cut, copy, paste and capture on a live document window and compares pixels, masks, palette
// and undo count with values worked out from coordinates. The fixture builds the window and paints
// the design in one value; a test then snapshots the state, calls the form and compares. Copy and
// paste meet in the system clipboard, so a paste here reads what an earlier SaveToClipboard or
// setMimeData put there. DialogScript collects the messages, and its list tells success from
// failure. The last test needs no window and checks the order of a capture list.
constexpr int32_t W = 40, H = 30;

class MainImageCut : public WindowFixture {
protected:
    // The bounds span columns 5 to 24 and rows 4 to 15. Being an ellipse, the region leaves out
    // the corners, so code that works on the bounding rectangle alone gives different pixels.
    const QRegion area = QRegion(QRect(5, 4, 20, 12), QRegion::Ellipse);

    // The design painted 0x37 throughout; with a layer, the top layer's mask
    // covers everywhere.
    void prepare(int bpp, bool layerMask)
    {
        makeWindow(W, H, bpp);
        if (layerMask) {
            std::array<RGBQUAD, 256> quads {};
            image().GetPalette(0, 256, quads.data());
            // Only an 8-bit layer is given a palette, the one read from the design; at 24 bits the
            // pointer is null.
            ASSERT_TRUE(view().AddLayer(QStringLiteral("top"), W, H, bpp, bpp == 8 ? 0x01000001 : 0xFFFFFF,
                bpp == 8 ? quads.data() : nullptr));
            ASSERT_NE(view().CurrentMask, nullptr);
            // Zero is the covered state at both mask depths, as maskEmptyAt reads it, so emptiness
            // found later comes from the cut.
            paintAll(*view().CurrentMask, 0);
        }
        paintAll(image(), 0x37);
        // Entry 1 is what the cut leaves behind: index 1 at 8 bits, its colour at 24 bits. Three
        // different components reveal a swapped byte order.
        form->Palette->SetRGB(1, 0x10, 0x20, 0x30);
    }
    // Handles both mask depths. An 8-bit mask marks an empty pixel with 255; otherwise a set bit
    // does, highest bit first, so x = 10 is read from byte 1 after a shift by 5.
    bool maskEmptyAt(int x, int y)
    {
        TUnionBitmap& mask = *view().CurrentMask;
        mask.BeginLineAccess();
        const uint8_t* row = mask.ReadLine(y);
        const bool empty = mask.BitsPerPixel == 8 ? row[x] == 255 : ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
        mask.EndLineAccess();
        return empty;
    }
};

TEST_F(MainImageCut, SelectedPixelsBecomeTheBackgroundInOneUndoableStep)
{
    struct Case {
        int bpp;
        bool workArea;
        bool layerMask;
    };
    // The three conditions are combined in full, because depth decides how the background is
    // stored, the work area which pixels go, and the layer mask whether a second bitmap has to
    // change and be undone too.
    for (const Case c : { Case { 8, true, false }, Case { 8, false, false }, Case { 8, true, true },
             Case { 8, false, true }, Case { 24, true, false }, Case { 24, false, false }, Case { 24, true, true },
             Case { 24, false, true } }) {
        SCOPED_TRACE(testing::Message() << c.bpp << (c.workArea ? " area" : " whole") << (c.layerMask ? " mask" : ""));
        prepare(c.bpp, c.layerMask);
        if (c.workArea)
            ASSERT_TRUE(form->WorkArea->SetRegion(&area));
        const Bytes before = pixels(image());
        const Bytes maskBefore = c.layerMask ? pixels(*view().CurrentMask) : Bytes();
        // Counted after the work area is set, so that the difference measured below belongs to the
        // cut alone.
        const int steps = form->Undo->Count();
        DialogScript dialogs;
        form->EditCut();
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_EQ(form->Undo->Count(), steps + 1);
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QLatin1String(LumoraClipboardMime)));
        const Bytes after = pixels(image());
        const int bytes = c.bpp / 8;
        // Entry 1 as a 24-bit pixel stores it, blue first: red 0x10 ends up in the third byte.
        const uint8_t background[3] = { 0x30, 0x20, 0x10 };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool cut = !c.workArea || area.contains(QPoint(x, y));
                for (int b = 0; b < bytes; ++b) {
                    const uint8_t want = !cut ? 0x37 : bytes == 1 ? 1 : background[b];
                    // Rows in the snapshot follow each other without padding. At 24 bits the third
                    // byte of pixel (2, 1) is at (40 + 2) * 3 + 2 = 128.
                    ASSERT_EQ(after[size_t((y * W + x) * bytes + b)], want) << x << "," << y;
                }
                if (c.layerMask)
                    ASSERT_EQ(maskEmptyAt(x, y), cut) << x << "," << y;
            }
        // A single undo has to bring back image and mask together, which shows that the one step
        // counted above holds both.
        ASSERT_TRUE(form->UndoStep());
        EXPECT_TRUE(pixels(image()) == before);
        if (c.layerMask)
            EXPECT_TRUE(pixels(*view().CurrentMask) == maskBefore);
        // The next case makes a window of its own, so this one is deleted first and the global
        // pointer is cleared rather than left on a deleted form.
        delete form.data();
        MainImageForm = nullptr;
    }
}

TEST_F(MainImageCut, ACutWhoseCopyFailsChangesNothingAndLeavesNoStep)
{
    prepare(8, false);
    ASSERT_TRUE(form->WorkArea->SetRegion(&area));
    // A work area reaching past the image cannot be copied.
    form->WorkArea->Bounds = QRect(30, 20, 20, 20);
    // The bounds now reach column 49 and row 39 of a 40 by 30 image. They are set directly, after
    // SetRegion has accepted a valid region.
    const Bytes before = pixels(image());
    const int steps = form->Undo->Count();
    DialogScript dialogs;
    form->EditCut();
    // One message and an unchanged step count mean the copy is tried before the cut records or
    // changes anything.
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(form->Undo->Count(), steps);
    EXPECT_TRUE(pixels(image()) == before);
}

TEST_F(MainImageCut, AFailedPasteLeavesDesignPaletteAndHistoryAsTheyWereAndAGoodOneFloats)
{
    prepare(8, false);
    auto* data = new QMimeData;
    // The format name is the right one, so the paste gets as far as reading the block and has to
    // reject it by its content.
    data->setData(QLatin1String(LumoraClipboardMime), QByteArray("not a block at all, yet long enough to read"));
    QGuiApplication::clipboard()->setMimeData(data);
    const int steps = form->Undo->Count();
    const uint16_t use = form->Palette->GetUseColor();
    const Bytes before = pixels(image());
    {
        // The inner scope ends this script before the good paste, which then counts its messages
        // from zero.
        DialogScript dialogs;
        form->VQMEditPaste(0);
        EXPECT_EQ(dialogs.asked.size(), 1u);
    }
    EXPECT_EQ(form->Undo->Count(), steps);
    EXPECT_EQ(form->Palette->GetUseColor(), use);
    EXPECT_FALSE(view().SubEnabled);
    EXPECT_FALSE(form->PasteImage);
    EXPECT_TRUE(pixels(image()) == before);

    ASSERT_TRUE(form->WorkArea->SetRegion(&area));
    ASSERT_EQ(form->SaveToClipboard(), 0u);
    DialogScript dialogs;
    form->VQMEditPaste(0);
    EXPECT_TRUE(dialogs.asked.empty());
    // The step is taken when the piece starts to float, although the design's own pixels have not
    // changed yet.
    EXPECT_EQ(form->Undo->Count(), steps + 1);
    ASSERT_TRUE(form->PasteImage);
    EXPECT_TRUE(view().SubVisible);
    // The piece has the size of the work area's bounds but starts at the origin, not at (5, 4)
    // where it was copied.
    EXPECT_EQ(view().SubRect, QRect(0, 0, 20, 12));
    EXPECT_TRUE(pixels(image()) == before) << "nothing placed yet";
}

// A palette piece over several tiles (480 pixels, a narrow last column) goes
// into the view's sub pair tile by tile: each sub pixel is the piece's, and
// the sub mask is 255 exactly where the piece is transparent (index 0, or
// outside the ellipse of a work-area copy), also in tiles without any
// transparent pixel; without a work area there is no mask and nothing is.
TEST_F(MainImageCut, PastedPaletteBlockFillsTheSubPairAcrossTileEdges)
{
    // With tiles of 480 pixels this gives columns of 480, 480 and 41 and rows of 480 and 50.
    constexpr int32_t w = 1001, h = 530;
    const QRegion ellipse(QRect(0, 0, w, h), QRegion::Ellipse);
    // Index 0 occurs only in the first tile, for example at (10, 40), where the sum is 50.
    // Elsewhere the indices run from 2 to 4: (500, 0) gives 2 + 500 % 3 = 4.
    auto index = [](int32_t x, int32_t y) {
        return x < 480 && y < 480 && (x + y) % 50 == 0 ? 0 : 2 + (x + 2 * y) % 3;
    };
    for (const bool workArea : { true, false }) {
        SCOPED_TRACE(workArea ? "work area" : "whole");
        makeWindow(w, h, 8);
        TUnionBitmap& design = image();
        ASSERT_TRUE(design.BeginLineAccess());
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = design.ReadLine(y);
            for (int32_t x = 0; x < w; ++x)
                row[x] = uint8_t(index(x, y));
            design.WriteLine(y);
        }
        design.EndLineAccess();
        form->Palette->SetUseColor(5);
        if (workArea)
            ASSERT_TRUE(form->WorkArea->SetRegion(&ellipse));
        ASSERT_EQ(form->SaveToClipboard(), 0u);
        DialogScript dialogs;
        form->VQMEditPaste(0);
        ASSERT_TRUE(dialogs.asked.empty());
        ASSERT_TRUE(form->PasteImage && view().SubBitmap && view().SubMask);
        EXPECT_EQ(bool(form->PasteMask), workArea);
        TUnionBitmap& sub = *view().SubBitmap;
        TUnionBitmap& subMask = *view().SubMask;
        ASSERT_EQ(sub.Width, w);
        ASSERT_EQ(subMask.BitsPerPixel, 8);
        const int base = form->PasteColorBase;
        ASSERT_TRUE(sub.BeginLineAccess());
        ASSERT_TRUE(subMask.BeginLineAccess());
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = sub.ReadLine(y);
            const uint8_t* maskRow = subMask.ReadLine(y);
            ASSERT_TRUE(row && maskRow);
            for (int32_t x = 0; x < w; ++x) {
                const bool clear = workArea && (index(x, y) == 0 || !ellipse.contains(QPoint(x, y)));
                // Index 0 stays 0 with or without a mask, while other visible indices move up by
                // the base the paste chose. Without a work area a 0 pixel is therefore 0 in the
                // piece and still 0 in the mask.
                const int want = index(x, y) == 0 || clear ? 0 : index(x, y) + base;
                ASSERT_EQ(row[x], uint8_t(want)) << x << "," << y;
                ASSERT_EQ(maskRow[x], clear ? 255 : 0) << x << "," << y;
            }
        }
        sub.EndLineAccess();
        subMask.EndLineAccess();
        delete form.data();
        MainImageForm = nullptr;
    }
}

TEST_F(MainImageCut, CapturesCopyTheWorkAreaOrABitmapWithTheirMasks)
{
    prepare(8, false);
    EXPECT_EQ(form->CaptureWorkArea(CaptureKindUser), nullptr) << "no work area";
    ASSERT_TRUE(form->WorkArea->SetRegion(&area));
    std::unique_ptr<TCaptureData> piece = form->CaptureWorkArea(CaptureKindFill);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Kind, CaptureKindFill);
    EXPECT_EQ(piece->Rect.left, 5);
    // The rectangle's far edges are exclusive: the top 4 plus the height 12 gives 16.
    EXPECT_EQ(piece->Rect.bottom, 16);
    // The image part is the whole bounding rectangle, 240 pixels, including those outside the
    // ellipse; only the mask tells them apart.
    EXPECT_TRUE(pixels(*piece->Image) == Bytes(size_t(20 * 12), 0x37));
    TUnionBitmap& mask = *piece->Mask;
    ASSERT_EQ(mask.Width, 20);
    mask.BeginLineAccess();
    // In a captured piece zero means outside, the reverse of a layer mask, where zero is covered.
    EXPECT_EQ(mask.ReadLine(0)[0], 0) << "outside the ellipse";
    EXPECT_NE(mask.ReadLine(6)[10], 0) << "inside";
    mask.EndLineAccess();

    TUnionBitmap colour;
    ASSERT_TRUE(colour.Create(6, 4, nullptr, 24));
    paintAll(colour, 0x5A);
    std::unique_ptr<TCaptureData> copy = TMainImageForm::CaptureBitmap(colour);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Kind, CaptureKindUser);
    EXPECT_EQ(copy->Rect.right, 6);
    EXPECT_TRUE(pixels(*copy->Image) == Bytes(size_t(6 * 4 * 3), 0x5A));
    // Four zero bytes stand for 6 by 4 pixels, one byte a row, so this mask is not stored with a
    // byte per pixel.
    EXPECT_TRUE(pixels(*copy->Mask) == Bytes(size_t(4), 0));
}

TEST(CaptureList, OverwriteInsertAndDeleteKeepTheFillPiece)
{
    // Rect.left serves as a label, so the order of the list can be read back as plain numbers.
    auto make = [](uint8_t kind, int tag) {
        auto p = std::make_unique<TCaptureData>();
        p->Kind = kind;
        p->Rect.left = tag;
        return p;
    };
    auto tags = [](const TCaptureList& list) {
        std::vector<int> out;
        for (const auto& p : list)
            out.push_back(p->Rect.left);
        return out;
    };
    TCaptureList list;
    CaptureInsert(list, make(CaptureKindUser, 1));
    EXPECT_EQ(tags(list), (std::vector<int> { 1 }));
    // Put in by hand at the front, giving 9, 1. The inserts that follow must place user pieces
    // behind the fill piece, newest first.
    list.insert(list.begin(), make(CaptureKindFill, 9));
    CaptureInsert(list, make(CaptureKindUser, 2));
    CaptureInsert(list, make(CaptureKindUser, 3));
    EXPECT_EQ(tags(list), (std::vector<int> { 9, 3, 2, 1 }));
    // The newest user piece, 3, is dropped and its replacement goes to the very front, ahead of
    // the fill piece.
    CaptureOverwrite(list, make(CaptureKindUser, 4));
    EXPECT_EQ(tags(list), (std::vector<int> { 4, 9, 2, 1 }));
    DeleteUserCaptures(list);
    EXPECT_EQ(tags(list), (std::vector<int> { 9 }));
    // With no user piece left to replace, overwriting simply adds one at the front.
    CaptureOverwrite(list, make(CaptureKindUser, 5));
    EXPECT_EQ(tags(list), (std::vector<int> { 5, 9 }));
}

} // namespace mainimageclipboardtest
