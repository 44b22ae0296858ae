// A document window's new design, its palette conventions, the canvas
// geometry (scaling and extending), the repeat's update rectangle, opening a
// design through the loaders, fitting into the frame and activation.
#include "viewer/MainImageTestSupport.h"

#include "colour/ChoiceColor.h"
#include "files/DesignSave.h"
#include "foundation/Configuration.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "views/VQRuler2D.h"

#include <QDir>

namespace {

using namespace mainimagetest;

class CanvasTest : public WindowFixture {
protected:
    // An empty colour folder makes new windows take the built-in palette unless a test puts a
    // palette file there. The base set-up has to run first, because scratch belongs to it, and a
    // test must make its window only after this.
    void SetUp() override
    {
        WindowFixture::SetUp();
        ColorFolder = scratch.file(QStringLiteral("colours"));
        QDir().mkpath(ColorFolder);
    }
    // ColorFolder is a global, so it is cleared to keep it from naming this test's scratch folder
    // afterwards.
    void TearDown() override
    {
        WindowFixture::TearDown();
        ColorFolder.clear();
    }

    // Sets each pixel of the window's image to the value computed from its column and row. Lines
    // may only be read and written between BeginLineAccess and EndLineAccess, and a changed line
    // takes effect through WriteLine. It writes one byte a pixel, so it suits 8-bit images only.
    void fillImage(const std::function<uint8_t(int32_t x, int32_t y)>& value)
    {
        ASSERT_TRUE(image().BeginLineAccess());
        for (int32_t y = 0; y < image().Height; ++y) {
            uint8_t* line = image().ReadLine(y);
            for (int32_t x = 0; x < image().Width; ++x)
                line[x] = value(x, y);
            image().WriteLine(y);
        }
        image().EndLineAccess();
    }
    // Reads one pixel of an 8-bit image. The value is copied out before line access ends, since
    // the line pointer is not to be used after that. The coordinates are not checked.
    uint8_t at(int32_t x, int32_t y)
    {
        EXPECT_TRUE(image().BeginLineAccess());
        const uint8_t v = image().ReadLine(y)[x];
        image().EndLineAccess();
        return v;
    }
};

TEST_F(CanvasTest, ANewPaletteDesignTakesThePaperSizeAndTheBackgroundIndex)
{
    form = new TMainImageForm();
    ASSERT_TRUE(form->FormCreate());
    CanvasSizeInfo a4;
    a4.PaperKind = pkA4;
    a4.DPI = 160;
    // The record brings only the paper kind and the resolution; InitForm works out the size in
    // pixels from them.
    ASSERT_EQ(form->InitForm(a4, 8), NoError);
    EXPECT_EQ(a4.Width, 1247);  // written back into the caller's record
    EXPECT_EQ(a4.Height, 1760);
    EXPECT_EQ(image().Width, 1247);
    EXPECT_EQ(image().Height, 1760);
    EXPECT_EQ(image().BitsPerPixel, 8);
    EXPECT_EQ(form->CanvasSize.PaperKind, pkA4);
    // The pen edge count follows the height of the canvas, here and after each resize in the tests
    // below.
    EXPECT_EQ(form->PenEdgeCount, 1760);
    EXPECT_EQ(form->FileName, QStringLiteral("Noname%1.vaz").arg(form->NonameNo));
    EXPECT_EQ(form->FileType, 1);
    EXPECT_EQ(form->PenMaskValue, 15);
    EXPECT_FALSE(form->Modified);
    // A new design is blank when each pixel holds index 1, the background entry, and not 0.
    const Bytes all = pixels(image());
    EXPECT_EQ(all, Bytes(all.size(), 1));
}

TEST_F(CanvasTest, ANewFullColourDesignIsFilledWithTheColourOfEntryOne)
{
    makeWindow(30, 20, 24);
    EXPECT_EQ(form->FileName, QStringLiteral("Noname%1.tfc").arg(form->NonameNo));
    EXPECT_EQ(form->FileType, 2);
    EXPECT_EQ(form->PenMaskValue, 128);
    const uint32_t entry1 = form->Palette->GetColorRef(1);
    const Bytes all = pixels(image());
    // Pixels lie in memory as blue, green, red, while a colour reference keeps red in its lowest
    // byte. That is why the shift by 16, which yields blue, is compared with the first byte.
    for (size_t i = 0; i < all.size(); i += 3)
        ASSERT_EQ((std::array<uint8_t, 3> { all[i], all[i + 1], all[i + 2] }),
            (std::array<uint8_t, 3> { uint8_t(entry1 >> 16), uint8_t(entry1 >> 8), uint8_t(entry1) }));
}

TEST_F(CanvasTest, WindowNumbersKeepRisingWhenWindowsClose)
{
    makeWindow(10, 10);
    const int32_t first = form->CanvasNo;
    const int32_t firstName = form->NonameNo;
    // Closing the only window must not free its numbers: after canvas n the next one is n + 1, and
    // the Noname number goes on in the same way.
    delete form.data();
    makeWindow(10, 10);
    EXPECT_EQ(form->CanvasNo, first + 1);
    EXPECT_EQ(form->FileName, QStringLiteral("Noname%1.vaz").arg(firstName + 1));
}

TEST_F(CanvasTest, TheDesignPaletteComesFromThePaletteFileOrTheBuiltInTable)
{
    makeWindow(10, 10);
    // This reference dies with the window deleted below, so the built-in table has to be checked
    // before that.
    const TPalette& builtIn = *form->Palette;
    EXPECT_EQ(builtIn.GetColorRef(0), 0x000000u);
    EXPECT_EQ(builtIn.GetColorRef(1), 0xFFFFFFu);
    EXPECT_EQ(builtIn.GetColorRef(2), 0x000000u);
    EXPECT_EQ(builtIn.GetColorRef(255), 0xFFFFFFu);
    EXPECT_NE(builtIn.GetColorRef(100), builtIn.GetColorRef(101));

    TPalette file;
    file.SetRGB(100, 12, 34, 56);
    // The file appears only now, after the first window was made without it. The next window must
    // pick it up, both in its own palette and in the colour table of its image.
    ASSERT_TRUE(file.SaveToFile(ColorFolder + QStringLiteral("/Dezudez.fcr")));
    delete form.data();
    makeWindow(10, 10);
    EXPECT_EQ(form->Palette->GetColorRef(100), file.GetColorRef(100));
    std::array<RGBQUAD, 256> table {};
    image().GetPalette(0, 256, table.data());
    EXPECT_EQ((std::array<uint8_t, 3> { table[100].red, table[100].green, table[100].blue }),
        (std::array<uint8_t, 3> { 12, 34, 56 }));
}

TEST_F(CanvasTest, AnyResolutionIsTakenAndNoneReadsAs160)
{
    // Only 0 is replaced, by 160. Unusual values such as 1 or 1001 are kept as they are, and the
    // ruler has to agree with the canvas.
    const std::pair<int, int> cases[] = { { 0, 160 }, { 1, 1 }, { 49, 49 }, { 1001, 1001 }, { 2400, 2400 } };
    for (const auto& [dpi, taken] : cases) {
        SCOPED_TRACE(dpi);
        TMainImageForm window;
        ASSERT_TRUE(window.FormCreate());
        CanvasSizeInfo size;
        size.DPI = uint16_t(dpi);
        // The custom size is given in pixels, so the width stays 30 whatever the resolution.
        SetCanvasSize(size, pkCustom, 30, 20);
        EXPECT_EQ(window.InitForm(size, 8), NoError);
        EXPECT_EQ(window.CanvasSize.DPI, taken);
        EXPECT_EQ(window.Ruler->DPI, taken);
        EXPECT_EQ(window.iMainImage->CurrentBitmap->Width, 30);
    }
    // The windows of the loop were locals and are destroyed by now, so the global must not go on
    // naming one of them.
    MainImageForm = nullptr;
}

TEST_F(CanvasTest, ScalingTheCanvasScalesEveryLayerAsOneStepOnTheHistory)
{
    makeWindow(40, 30);
    // The value tells where a pixel came from. The largest is 10 + 39 + 29 = 78, so nothing wraps
    // round in a byte.
    fillImage([](int32_t x, int32_t y) { return uint8_t(10 + x + y); });
    std::array<RGBQUAD, 256> table {};
    image().GetPalette(0, 256, table.data());
    ASSERT_TRUE(view().AddLayer(QStringLiteral("Top"), 40, 30, 8, 0x01000001, table.data()));
    form->FormActivate();
    // History on both layers.
    ASSERT_TRUE(form->SaveUndoAll(hkImage));
    view().SetIndex(0);
    form->FormActivate();
    ASSERT_TRUE(form->SaveUndoAll(hkImage));
    ASSERT_EQ(form->Undo->Count(), 2);

    // The arguments are resolution, width and height. Two layers change, yet the history grows by
    // a single step, from 2 to 3.
    form->ResizeCanvas(200, 80, 60);
    EXPECT_EQ(form->Undo->Count(), 3);
    for (auto& layer : view().Layers) {
        EXPECT_EQ(layer->Image->Width, 80);
        EXPECT_EQ(layer->Image->Height, 60);
    }
    EXPECT_EQ(form->CanvasSize.PaperKind, pkCustom);
    EXPECT_EQ(form->CanvasSize.DPI, 200);
    EXPECT_EQ(form->CanvasSize.Width, 80);
    EXPECT_EQ(form->PenEdgeCount, 60);
    // Column 20, row 10 of the doubled image comes from column 10, row 5 of the old one, which
    // held 25. The same spot held 40 before, and it must hold 40 again after the undo.
    EXPECT_EQ(at(20, 10), 10 + 10 + 5);  // nearest neighbour at twice the size
    // One step back is the old size, with the steps before it.
    EXPECT_TRUE(form->UndoStep());
    EXPECT_EQ(image().Width, 40);
    EXPECT_EQ(form->CanvasSize.Width, 40);
    EXPECT_EQ(form->PenEdgeCount, 30);
    EXPECT_EQ(at(20, 10), 10 + 20 + 10);
    EXPECT_EQ(form->Undo->UndoCount(), 1);
    EXPECT_TRUE(form->RedoStep());
    EXPECT_EQ(image().Width, 80);

    // No resolution, or more than a design holds, changes nothing.
    form->ResizeCanvas(0, 40, 30);
    // The resolution is kept in sixteen bits, where 65536 would be cut down to 0. It has to be
    // refused before it is stored.
    form->ResizeCanvas(65536, 40, 30);
    EXPECT_EQ(image().Width, 80);
    EXPECT_EQ(form->CanvasSize.DPI, 200);
}

TEST_F(CanvasTest, ExtendingTheCanvasFillsNewAreaAsOneStep)
{
    makeWindow(40, 30);
    fillImage([](int32_t x, int32_t y) { return uint8_t(10 + x + y); });
    ASSERT_TRUE(form->SaveUndoAll(hkImage));
    // The flag is lowered first, so that finding it set below is the work of EnlargeCanvas.
    form->SetModified(false);
    // The canvas grows in width and shrinks in height at once. Old pixels keep their place from
    // the top left corner: column 39, row 19 still holds 68, and column 40, the first new one,
    // holds the background index 1.
    form->EnlargeCanvas(50, 20);
    EXPECT_EQ(form->Undo->Count(), 2);
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(image().Width, 50);
    EXPECT_EQ(image().Height, 20);
    EXPECT_EQ(at(39, 19), 10 + 39 + 19);
    EXPECT_EQ(at(40, 5), 1);
    EXPECT_EQ(form->PenEdgeCount, 20);
    EXPECT_EQ(form->CanvasSize.Width, 50);
}

TEST_F(CanvasTest, SetImagePaletteMovesTheImageColoursUpTwoEntries)
{
    makeWindow(10, 10);
    std::array<RGBQUAD, 256> foreign {};
    for (int i = 0; i < 256; ++i)
        foreign[size_t(i)] = RGBQUAD { uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0 };
    image().SetPalette(0, 256, foreign.data());
    // Entries 1 and 253 get colours of their own because the call must leave both alone.
    form->Palette->SetRGB(1, 1, 2, 3);
    form->Palette->SetRGB(253, 9, 8, 7);
    std::array<RGBQUAD, 256> buffer {};
    form->SetImagePalette(buffer.data(), true);
    const TPalette& p = *form->Palette;
    EXPECT_EQ(p.GetColorRef(0), 0u);
    EXPECT_EQ(p.GetColorRef(1), 0x030201u);
    // Image entries 0 to 249 land in palette entries 2 to 251. The last six image colours find no
    // room and are dropped.
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(p.GetColorRef(i + 2), uint32_t(foreign[size_t(i)].red | foreign[size_t(i)].green << 8
                                                    | foreign[size_t(i)].blue << 16));
    EXPECT_EQ(p.GetColorRef(253), 0x070809u);
    EXPECT_EQ(p.GetColorRef(255), 0xFFFFFFu);
    // The image's table and the caller's buffer must show the same shift as the palette, so entry
    // 2 of each is compared with the old entry 0.
    std::array<RGBQUAD, 256> shown {};
    image().GetPalette(0, 256, shown.data());
    EXPECT_EQ(shown[2].blue, foreign[0].blue);
    EXPECT_EQ(buffer[2].green, foreign[0].green);
}

TEST_F(CanvasTest, FindUsedColourShiftsThePixelsAndTakesTheHighestInUse)
{
    makeWindow(12, 4);
    // The image uses 0 to 5. The shift adds two to each pixel, so 0 becomes 2, 5 becomes 7, and 7
    // is the highest index in use.
    fillImage([](int32_t x, int32_t) { return uint8_t(x % 6); });
    form->findUsedColor(true);
    EXPECT_EQ(at(0, 0), 2);
    EXPECT_EQ(at(5, 3), 7);
    EXPECT_EQ(form->Palette->GetUseColor(), 7);

    // With index 0 alone in the image and no shift asked for, no higher colour is found, so the
    // use colour of 33 stands.
    fillImage([](int32_t, int32_t) { return uint8_t(0); });
    form->Palette->SetUseColor(33);
    form->findUsedColor(false);
    EXPECT_EQ(form->Palette->GetUseColor(), 33);
}

TEST_F(CanvasTest, BlackForIndexZeroNeverRepaintsAnEntryInUse)
{
    makeWindow(8, 4);
    TPalette& p = *form->Palette;
    // Gives entries 2 to 255 a green of 200, so that none of them is black or near it. Entries 0
    // and 1 stay as they are, and the layers are brought into line with the palette.
    auto noBlack = [&] {
        for (int i = 2; i < 256; ++i)
            p.SetRGB(i, uint8_t(i), 200, 100);
        form->ApplyPaletteToLayers();
    };
    // Only entry 1 black: a new entry after the used ones becomes black.
    noBlack();
    p.SetRGB(1, 0, 0, 0);
    // The entry after the last one in use, 40, is painted black. The use colour then moves to 41
    // and the palette window is told.
    p.SetUseColor(40);
    form->ApplyPaletteToLayers();
    EXPECT_EQ(form->FindBlackIndex(), 41);
    EXPECT_EQ(p.GetColorRef(41), 0u);
    EXPECT_EQ(p.GetUseColor(), 41);
    EXPECT_EQ(hooks.palette.useColor, 41);

    // An existing black entry is taken as it is.
    noBlack();
    p.SetRGB(30, 0, 0, 0);
    form->ApplyPaletteToLayers();
    EXPECT_EQ(form->FindBlackIndex(), 30);

    // A full palette: the entry nearest to black, nothing repainted.
    noBlack();
    // With 251 in use no entry is left to take. Entries 0 and 1 are both still black at this
    // point, yet the answer is 77, so neither of them counts as a candidate.
    p.SetUseColor(251);
    p.SetRGB(77, 3, 1, 2);
    form->ApplyPaletteToLayers();
    std::vector<uint32_t> before(256);
    p.GetRGBQuads(before.data(), 256);
    EXPECT_EQ(form->FindBlackIndex(), 77);
    std::vector<uint32_t> after(256);
    p.GetRGBQuads(after.data(), 256);
    EXPECT_EQ(after, before);

    // Index 0 pixels take the answer, the others stay.
    fillImage([](int32_t x, int32_t) { return uint8_t(x % 2 ? 0 : 5); });
    ASSERT_TRUE(form->ReplaceIndexZero());
    EXPECT_EQ(at(1, 0), 77);
    EXPECT_EQ(at(2, 0), 5);
}

TEST_F(CanvasTest, ReplacingIndexZeroLeavesFullColourPixelsAlone)
{
    makeWindow(8, 4, 24);
    // In a full-colour image zero bytes are black pixels and not indices. The call has nothing to
    // do there and still reports success.
    paintAll(image(), 0);
    const Bytes before = pixels(image());
    EXPECT_TRUE(form->ReplaceIndexZero());
    EXPECT_EQ(pixels(image()), before);
}

TEST_F(CanvasTest, TheRepeatUpdateRectangleIsTheUnitGrownByHalfAUnit)
{
    makeWindow(8, 4);
    // The unit is 200 by 100 at (100, 100). Half of it on each side gives 0 to 400 across and 50
    // to 250 down, and an empty argument adds nothing.
    form->RepeatRect = TileRect { 100, 100, 300, 200 };
    form->RepeatWidth = 200;
    form->RepeatHeight = 100;
    EXPECT_EQ(form->GetRepeatUpdateRect(TileRect {}), (TileRect { 0, 50, 400, 250 }));
    // The given rectangle is joined in without being grown: the top drops to 0 and the right edge
    // moves to 500, while the other edges stay.
    EXPECT_EQ(form->GetRepeatUpdateRect(TileRect { 350, 0, 500, 20 }), (TileRect { 0, 0, 500, 250 }));
    // An odd width moves the left edge alone, by one more pixel.
    form->WidthOdd = 1;
    EXPECT_EQ(form->GetRepeatUpdateRect(TileRect {}), (TileRect { -1, 50, 400, 250 }));
}

TEST_F(CanvasTest, FittingShrinksANormalWindowToItsDesignAndLeavesAMaximisedOne)
{
    makeWindow(120, 90);
    form->resize(900, 700);
    form->FitToMainWindow();
    EXPECT_EQ(form->iMainImage->size(), QSize(120, 90));  // the whole image, last row and column too
    // The window adds one strip width in each direction to the size of the design.
    EXPECT_EQ(form->size(), QSize(120 + TMainImageForm::StripWidth, 90 + TMainImageForm::StripWidth));
    form->resize(900, 700);
    form->setWindowState(Qt::WindowMaximized);
    form->FitToMainWindow();
    EXPECT_EQ(form->size(), QSize(900, 700));
}

TEST_F(CanvasTest, LeavingBackgroundModeRestoresTheUseColourAndFreesThePaste)
{
    makeWindow(20, 10);
    form->PasteImage = std::make_unique<TUnionBitmap>();
    // A saved use colour of 0 is not taken over; 1 is restored instead.
    form->SetSavedUseColor(0);
    form->ExitBackGround();
    EXPECT_EQ(form->Palette->GetUseColor(), 1);
    EXPECT_FALSE(form->PasteImage);
    // The palette is cut to three colours so that restoring index 12 has to raise the count, which
    // needs at least 13 entries to include it.
    form->Palette->SetColorCount(3);
    form->SetSavedUseColor(12);
    form->ExitBackGround();
    EXPECT_EQ(form->Palette->GetUseColor(), 12);
    EXPECT_GE(form->Palette->GetColorCount(), 13);
    EXPECT_EQ(hooks.palette.useColor, 12);
}

TEST_F(CanvasTest, CancellingAMouseActionEndsAGuideDragOnly)
{
    makeWindow(20, 10);
    form->GuideDragX = true;
    form->RulerDrag = true;
    form->CancelMouseAction();
    EXPECT_FALSE(form->GuideDragX);
    EXPECT_FALSE(form->RulerDrag);
    form->RulerDrag = true;
    form->CancelMouseAction();  // no guide armed: nothing
    EXPECT_TRUE(form->RulerDrag);
}

TEST_F(CanvasTest, OpeningADesignSetsTheWindowUpAtTheFilesResolution)
{
    makeWindow(30, 20);
    // The pattern changes with both column and row. Since x ^ y stays below 32 here, the values
    // run from 3 to 34.
    fillImage([](int32_t x, int32_t y) { return uint8_t(3 + (x ^ y) % 40); });
    const Bytes saved = pixels(image());
    const QString folder = scratch.path();
    ASSERT_EQ(SaveToFile(form->DesignRecord(), folder, QStringLiteral("good.vaz"), 2, 1), NoError);
    // The record is asked for again after the change, so the second file differs from the first in
    // its resolution only.
    form->CanvasSize.DPI = 20;
    ASSERT_EQ(SaveToFile(form->DesignRecord(), folder, QStringLiteral("odd.vaz"), 2, 1), NoError);
    delete form.data();

    form = new TMainImageForm();
    ASSERT_TRUE(form->FormCreate());
    ASSERT_EQ(form->OpenFile(folder, QStringLiteral("good.vaz"), 1, 8), NoError);
    EXPECT_EQ(pixels(image()), saved);
    EXPECT_EQ(form->FileName, QStringLiteral("good.vaz"));
    EXPECT_EQ(form->FileDir, folder);
    EXPECT_EQ(form->FileType, 1);
    EXPECT_EQ(form->CanvasSize.DPI, 160);
    EXPECT_EQ(form->PenEdgeCount, 20);
    EXPECT_EQ(form->PenMaskValue, 15);
    EXPECT_FALSE(form->Modified);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("good.vaz - 256 Colors")));

    TMainImageForm other;
    ASSERT_TRUE(other.FormCreate());
    EXPECT_EQ(other.OpenFile(folder, QStringLiteral("odd.vaz"), 1, 8), NoError);
    EXPECT_EQ(other.CanvasSize.DPI, 20);
    EXPECT_EQ(other.Ruler->DPI, 20);
    // The other window is a local and goes at the end of the test, so the global is handed back to
    // the fixture's window first.
    MainImageForm = form.data();
}

TEST_F(CanvasTest, ActivatingAWindowMovesTheToolsAndTheHistoryToIt)
{
    makeWindow(20, 10);
    TMainImageForm* first = form.data();
    TMainImageForm second;
    ASSERT_TRUE(second.FormCreate());
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = 20;
    size.Height = 10;
    ASSERT_EQ(second.InitForm(size, 8), NoError);
    first->FormActivate();
    ASSERT_EQ(MainImageForm, first);
    // The count is taken after the first window is active, so closings during the set-up do not
    // enter the comparison.
    const int closes = hooks.tools.closeRequests;

    second.FormActivate();
    EXPECT_EQ(MainImageForm, &second);
    EXPECT_EQ(hooks.tools.closeRequests, closes + 1);
    EXPECT_FALSE(first->iMainImage->LivePaint);
    EXPECT_TRUE(second.iMainImage->LivePaint);
    EXPECT_EQ(second.Undo->View, second.iMainImage);
    EXPECT_EQ(hooks.palette.shown, second.Palette.get());

    // Activating the active window again closes no tool.
    second.FormActivate();
    EXPECT_EQ(hooks.tools.closeRequests, closes + 1);
    // The second window is about to be destroyed, so the first is made active again.
    first->FormActivate();
}

TEST_F(CanvasTest, UsedColoursAreCollectedInTheOrderMet)
{
    makeWindow(10, 4);
    // Row 2 holds 40 from column 7 on. Elsewhere columns 0 to 2 hold 9 and the rest 17. Read from
    // the top left, the colours are met as 9, 17, 40.
    fillImage([](int32_t x, int32_t y) { return uint8_t(y == 2 && x > 6 ? 40 : x < 3 ? 9 : 17); });
    TChoiceColor list;
    ASSERT_TRUE(form->CollectUsedColors(list));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(0)->GetColorRef(), form->Palette->GetColorRef(9));
    EXPECT_EQ(list.GetItem(2)->GetColorRef(), form->Palette->GetColorRef(40));

    TChoiceColor masked;
    EXPECT_FALSE(form->CollectMaskedColors(masked));  // no selection
    // The selection covers columns 7 to 9 of rows 1 and 2, which hold 17 and then 40. The map
    // gives the list position for each index met; 9 is not selected and keeps the -1 it was filled
    // with.
    form->WorkArea->SetRect(QRect(7, 1, 3, 2));
    std::array<int, 256> map;
    map.fill(-1);
    ASSERT_TRUE(form->CollectMaskedColors(masked, map.data()));
    ASSERT_EQ(masked.GetCount(), 2);
    EXPECT_EQ(map[17], 0);
    EXPECT_EQ(map[40], 1);
    EXPECT_EQ(map[9], -1);

    // A selection kept a bit a pixel (as a full-colour design keeps it) is
    // read as it is laid out: two pixels of 9 in the top row and two of 40
    // in the third.
    form->WorkArea->MaskDepth = 1;
    // A row of ten pixels takes two bytes at a bit a pixel. Columns 8 and 9 lie in the second
    // byte, so the run of 40 is found only if the mask is read beyond the first.
    const QRegion twoRuns = QRegion(0, 0, 2, 1) + QRegion(8, 2, 2, 1);
    ASSERT_TRUE(form->WorkArea->SetRegion(&twoRuns));
    ASSERT_EQ(form->WorkArea->Mask->BitsPerPixel, 1u);
    TChoiceColor bits;
    map.fill(-1);
    ASSERT_TRUE(form->CollectMaskedColors(bits, map.data()));
    EXPECT_EQ(bits.GetCount(), 2);
    EXPECT_EQ(map[9], 0);
    EXPECT_EQ(map[40], 1);
    EXPECT_EQ(map[17], -1);
}

} // namespace
