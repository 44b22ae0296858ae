// Cut, copy and paste of the document window, and the captured pieces. A
// cut is one history step over the (repeat-widened) rectangle and leaves
// none when it fails; a paste runs from the event queue, builds the floating
// piece from the clipboard and leaves the window in the pending paste (tool
// 24), inside the history step it opened.
#include "viewer/MainImage.h"

#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "foundation/ErrorLog.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/CaptureData.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Passed to WriteErrorLog as the source of each entry logged by this code; the method name and
// line are added per call.
const QString ClipboardSource = QStringLiteral("Viewer\\MainImage");
constexpr int FloatingPasteTool = 24;
// These numbers go to both VectorEdit and VectorClipboard, so the receiving side has to agree on
// them. Renumbering here alone would turn one command into another.
enum VectorEditCommand { VectorCut = 0, VectorCopy = 1, VectorPaste = 2 };

// The hourglass for a command, put back on every way out.
struct ClipboardWaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope keeps them balanced through the early returns of the commands.
    ClipboardWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ClipboardWaitCursor() { QApplication::restoreOverrideCursor(); }
};

void logClipboardFailure(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, ClipboardSource, QString::fromLatin1(method), line);
}

// The leftmost pixel sits in the highest bit of a byte. For x = 10 the byte is 10 >> 3 = 1 and the
// shift is 7 - 2 = 5, so bit 0x20 is tested.
bool maskBit(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Writes with the same bit order maskBit reads: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. It can
// only set a bit, never clear one, so a fresh row has to be zeroed beforehand.
void setMaskBit(uint8_t* row, int32_t x)
{
    row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

// One row of a cut: the pixels of [left, left + width) the work area selects
// (`selection` its mask row) become the background, and empty in the layer
// mask when there is one.
void cutRow(uint8_t* image, uint8_t* layerMask, int layerMaskBits, const VQWorkArea& area, const uint8_t* selection,
    int32_t left, int32_t width, int bytes, uint32_t background)
{
    // The top byte of the 24-bit colour goes first in memory. That is the blue, green, red order
    // fillSubFromPiece also writes, so 0x102030 is stored as 10 20 30.
    const uint8_t bg[3] = { uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background) };
    for (int32_t i = 0; i < width; ++i) {
        // The selection row is indexed from the left edge of the work area, while the image and
        // layer mask are indexed from the left edge of the layer. With left = 40, i = 3 tests
        // selection pixel 3 and changes layer pixel 43.
        if (!area.SelectsAt(selection, i))
            continue;
        const int32_t x = left + i;
        if (bytes == 1)
            image[x] = uint8_t(background);
        else
            std::memcpy(image + size_t(x) * 3, bg, 3);
        if (layerMask) {
            // A set mask value means the pixel is empty: 255 in an 8-bit mask, a 1 bit in a 1-bit
            // mask.
            if (layerMaskBits == 8)
                layerMask[x] = 255;
            else
                setMaskBit(layerMask, x);
        }
    }
}

// Every row of bitmap set to one value through line access (so the history
// step keeps what was there).
bool fillRows(TUnionBitmap& bitmap, const uint8_t* pixel, int bytes)
{
    // False here means nothing was changed. A false result further down can leave the upper rows
    // already filled, so the caller has to undo the step.
    if (!bitmap.BeginLineAccess())
        return false;
    bool ok = true;
    for (int32_t y = 0; y < bitmap.Height && ok; ++y) {
        uint8_t* row = bitmap.ReadLine(y);
        ok = row != nullptr;
        if (!ok)
            break;
        // For a 1-bit bitmap the value is a pattern of eight pixels and covers the whole line, so
        // 0xFF sets every bit. An 8-bit row takes one byte per pixel, and the remaining case
        // repeats three bytes.
        if (bitmap.BitsPerPixel == 1)
            std::memset(row, pixel[0], size_t(bitmap.GetBytesPerLine()));
        else if (bytes == 1)
            std::memset(row, pixel[0], size_t(bitmap.Width));
        else
            for (int32_t x = 0; x < bitmap.Width; ++x)
                std::memcpy(row + size_t(x) * 3, pixel, 3);
        bitmap.WriteLine(y);
    }
    // Also reached after a failed row, so line access that was begun is ended on both outcomes.
    bitmap.EndLineAccess();
    return ok;
}

} // namespace

// Called first by the cut, copy and paste commands, before any of them branches off to the vector
// side. The flag makes repeated calls harmless, and it is cleared even when there is no label
// object.
void TMainImageForm::closeTempLabel()
{
    if (!TempLabelShown)
        return;
    if (TempLabel)
        TempLabel->hide();
    TempLabelShown = false;
}

// Hands image, palette and work area to SaveBlockToClipboard as borrowed pointers. EditCut and
// EditCopy share it, and neither pixels nor history are touched here, so showing the error and
// cancelling a step are left to the caller. Zero means success.
TMessageCode TMainImageForm::SaveToClipboard()
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !Palette)
        return ErrNoMemory;
    const TClipboardSource source { image, Palette.get(), WorkArea.get() };
    // Without a main form there is no format number to test, and the format then counts as
    // registered.
    const bool registered = MainForm ? MainForm->ClipboardFormat != 0 : true;
    const TMessageCode code = SaveBlockToClipboard(source, registered, int32_t(std::clock()));
    if (code == ErrNoMemory)
        logClipboardFailure(code, "TMainImageForm::SaveToClipboard", __LINE__);
    return code;
}

// ---- cut and copy ----------------------------------------------------------------------------

void TMainImageForm::EditCut()
{
    closeTempLabel();
    // Vector editing gets the command first and ends it here. After that the vector engine may
    // claim it by returning true, and only then is the bitmap layer cut.
    if (Hooks::ToolPalette().VectorEditMode()) {
        Hooks::ToolPalette().VectorEdit(VectorCut);
        return;
    }
    if (Hooks::VectorEngine().VectorClipboard(this, VectorCut))
        return;
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !Undo)
        return;
    ClipboardWaitCursor wait;
    const int bytes = image->BitsPerPixel == 8 ? 1 : 3;
    // An 8-bit layer is cleared to palette index 1, not to a colour value. Other depths take the
    // background colour as 24 bits.
    const uint32_t background = bytes == 1 ? 1u : BackgroundColorFor(24);
    const bool masked = WorkArea && WorkArea->Mask;
    // With no work area mask the cut covers the whole layer, and the same flag later chooses
    // between cutWorkArea and cutWholeLayer.
    const QRect bounds = masked ? WorkArea->Bounds : QRect(0, 0, image->Width, image->Height);
    // TileRect has exclusive right and bottom edges, whereas QRect::right() is inclusive. Left 10
    // and width 5 must give 15, so the edge is computed from the width and not taken from right(),
    // which is 14.
    TileRect rect { bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height() };
    const bool repeat = IsRepeat && CurrentLayerNo == RepeatLayerNo;
    // DrawRepeat later changes pixels outside the work area, so the step has to cover that wider
    // rectangle from the start. A cut of the whole layer already spans everything and needs no
    // widening.
    const TileRect stepRect = repeat && masked ? GetRepeatUpdateRect(rect) : rect;
    // Shared exit for failures. The stepMade argument tells whether SaveUndo had already
    // succeeded: cancelling without that would throw away an older, unrelated step.
    auto fail = [&](TMessageCode code, bool stepMade, bool log, int line) {
        if (log)
            logClipboardFailure(code, "TMainImageForm::EditCut", line);
        if (stepMade)
            Undo->CancelNewest();
        ShowMessageCode(code, mbOK);
    };
    if (!SaveUndo(hkAll, stepRect)) {
        fail(ErrNoMemory, false, true, __LINE__);
        return;
    }
    // The copy is taken while the pixels are still intact, so it must come before the cut. If it
    // fails, the layer is unchanged and only the fresh history step has to go.
    if (const TMessageCode code = SaveToClipboard()) {
        fail(masked ? ErrNoMemory : code, true, masked, __LINE__);
        return;
    }
    TUnionBitmap* layerMask = iMainImage->CurrentMask;
    // Both cutters may fail after changing some rows. Cancelling the step brings those back, and
    // the views are then refreshed because the layer was touched.
    if (masked ? !cutWorkArea(*image, layerMask, background) : !cutWholeLayer(*image, layerMask, background)) {
        fail(ErrNoMemory, true, true, __LINE__);
        RefreshImageViews();
        return;
    }
    // Runs after the cut so that the repeats are drawn from the emptied area.
    if (repeat)
        DrawRepeat(false, false, true);
    iMainImage->Invalidate();
    RefreshImageViews();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

// Clears the selected pixels row by row in image and layer mask together. The work area must have
// a mask, which the caller checks. On false, rows above the failing one may already be cleared;
// the caller cancels the history step.
bool TMainImageForm::cutWorkArea(TUnionBitmap& image, TUnionBitmap* layerMask, uint32_t background)
{
    TSarvikBitmap& selection = *WorkArea->Mask;
    const QRect bounds = WorkArea->Bounds;
    const int bytes = image.BitsPerPixel == 8 ? 1 : 3;
    // QRect's right and bottom are inclusive here, so left 90 with width 10 ends at 99 and still
    // fits an image 100 wide. A work area reaching outside is refused before anything is opened.
    if (bounds.left() < 0 || bounds.top() < 0 || bounds.right() >= image.Width || bounds.bottom() >= image.Height)
        return false;
    // Each flag records whether that bitmap was really opened, and each opening depends on the
    // ones before it. The closing code below can then end just those accesses, in reverse order.
    bool imageOpen = image.BeginLineAccess();
    bool maskOpen = imageOpen && layerMask && layerMask->BeginLineAccess();
    bool selectionOpen = imageOpen && (!layerMask || maskOpen) && selection.BeginLineAccess();
    bool ok = selectionOpen;
    for (int32_t y = 0; ok && y < bounds.height(); ++y) {
        const int32_t row = bounds.top() + y;
        uint8_t* line = image.ReadLineSpan(row, bounds.left(), bounds.width());
        uint8_t* maskLine = layerMask ? layerMask->ReadLineSpan(row, bounds.left(), bounds.width()) : nullptr;
        // The selection has its own origin at the top left of the bounds, so it is read with y,
        // while image and layer mask use bounds.top() + y.
        const uint8_t* selected = selection.GetRow(y);
        ok = line && selected && (!layerMask || maskLine);
        if (!ok)
            break;
        cutRow(line, maskLine, layerMask ? layerMask->BitsPerPixel : 0, *WorkArea, selected, bounds.left(),
            bounds.width(), bytes, background);
        image.WriteLineSpan(row, bounds.left(), bounds.width());
        if (layerMask)
            layerMask->WriteLineSpan(row, bounds.left(), bounds.width());
    }
    if (selectionOpen)
        selection.EndLineAccess();
    if (maskOpen)
        layerMask->EndLineAccess();
    if (imageOpen)
        image.EndLineAccess();
    return ok;
}

// Fills the whole image with the background and then, if there is a layer mask, marks everything
// empty. A failure in the second fill leaves the image already cleared, so this too relies on the
// caller cancelling the step.
bool TMainImageForm::cutWholeLayer(TUnionBitmap& image, TUnionBitmap* layerMask, uint32_t background)
{
    const int bytes = image.BitsPerPixel == 8 ? 1 : 3;
    const uint8_t pixel[3] = { bytes == 1 ? uint8_t(background) : uint8_t(background >> 16), uint8_t(background >> 8),
        uint8_t(background) };
    // 0xFF works for both mask depths: eight empty pixels in a 1-bit mask, one empty pixel in an
    // 8-bit mask.
    const uint8_t empty[1] = { 0xFF };
    return fillRows(image, pixel, bytes) && (!layerMask || fillRows(*layerMask, empty, 1));
}

void TMainImageForm::EditCopy()
{
    closeTempLabel();
    if (Hooks::ToolPalette().VectorEditMode()) {
        Hooks::ToolPalette().VectorEdit(VectorCopy);
        return;
    }
    if (Hooks::VectorEngine().VectorClipboard(this, VectorCopy))
        return;
    TMessageCode code = 0;
    {
        // The inner block ends before the message is shown, so the user gets the normal cursor
        // back along with the error.
        ClipboardWaitCursor wait;
        code = SaveToClipboard();
    }
    if (code != 0)
        ShowMessageCode(code, mbOK);
}

// ---- paste -------------------------------------------------------------------------------------

void TMainImageForm::EditPaste()
{
    closeTempLabel();
    if (Hooks::ToolPalette().VectorEditMode()) {
        Hooks::ToolPalette().VectorEdit(VectorPaste);
        return;
    }
    if (Hooks::VectorEngine().VectorClipboard(this, VectorPaste))
        return;
    // The active tool is read now, because the paste itself runs later from the event queue and
    // another tool may be active by then. Using this window as the context means the queued call
    // is dropped if the window is destroyed first.
    const int tool = Hooks::ToolPalette().ActiveToolId();
    QMetaObject::invokeMethod(this, [this, tool] { VQMEditPaste(tool); }, Qt::QueuedConnection);
}

// Second half of EditPaste. It restores the tool that was active when the command was given and
// closes it. If the tool refuses to close, the paste ends silently with nothing changed.
void TMainImageForm::VQMEditPaste(int toolId)
{
    Hooks::ToolPalette().SetActiveToolId(toolId & 0xFF);
    if (!Hooks::ToolPalette().CloseActiveTool(true))
        return;
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !Palette || !Undo)
        return;
    TMessageCode code = 0;
    {
        ClipboardWaitCursor wait;
        // Success leaves a floating piece and an open history step, not changed design pixels.
        code = readPastedPiece(*image, QGuiApplication::clipboard()->mimeData());
    }
    if (code == 0) {
        if (MainForm)
            MainForm->UpdateMenuItems();
        return;
    }
    // Only these two codes are written to the log; the message is shown for any failure.
    if (code == ErrNoMemory || code == ErrClipboardOpen)
        logClipboardFailure(code, "TMainImageForm::VQMEditPaste", __LINE__);
    ShowMessageCode(code, mbOK);
}

// Wraps the picture in local mime data so that it takes the same route as a clipboard paste. Zero
// does not prove that a piece is floating: it is also returned when the active tool would not
// close. Errors are returned to the caller, not shown.
TMessageCode TMainImageForm::PastePicture(const QImage& picture)
{
    if (!Hooks::ToolPalette().CloseActiveTool(true))
        return 0;
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !Palette || !Undo)
        return ErrNothingToPaste;
    QMimeData data;
    data.setImageData(picture);
    const TMessageCode code = readPastedPiece(*image, &data);
    if (code == 0 && MainForm)
        MainForm->UpdateMenuItems();
    return code;
}

// Takes ownership of a palette piece for a palette design; other depths are refused. It carries no
// mask, so the whole rectangle is placed. As in PastePicture, zero is also the answer when the
// active tool stays open.
TMessageCode TMainImageForm::PastePiece(std::unique_ptr<TUnionBitmap> piece)
{
    if (!Hooks::ToolPalette().CloseActiveTool(true))
        return 0;
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !Palette || !Undo || !piece || piece->BitsPerPixel != 8 || image->BitsPerPixel != 8)
        return ErrNothingToPaste;
    return startPiecePaste(*image, std::move(piece), nullptr);
}

TMessageCode TMainImageForm::FloatPiece(TToolPiece piece)
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    // Piece and design must both be 8-bit or both not, since a tool's piece is not converted
    // between palette and full colour here.
    if (!image || !Palette || !Undo || !piece.Image || !piece.Mask
        || (image->BitsPerPixel == 8) != (piece.Image->BitsPerPixel == 8))
        return ErrNoMemory;
    std::unique_ptr<TUnionBitmap> picture = std::move(piece.Image), mask = std::move(piece.Mask);
    // Image and mask have been moved out, but the palette numbers and hot spot in the piece are
    // still valid. The pointer is only needed during this call, because startPiecePaste copies
    // what it keeps.
    return startPiecePaste(*image, std::move(picture), std::move(mask), &piece);
}

// Opens the history step, takes over the piece and shows it floating. A null tool means an
// ordinary paste at the corner of the view, with the palette left alone. If showing fails after
// the step was made, the pending paste is discarded before the error is returned.
TMessageCode TMainImageForm::startPiecePaste(
    TUnionBitmap& image, std::unique_ptr<TUnionBitmap> piece, std::unique_ptr<TUnionBitmap> mask, const TToolPiece* tool)
{
    const uint16_t use = Palette->GetUseColor(), count = Palette->GetColorCount();
    // The colours a tool's piece brings are already in the palette above the
    // used range (or just inside it): the step keeps the palette without
    // them, and a discarded piece leaves it so.
    const bool toolColours = tool && image.BitsPerPixel == 8 && tool->UseBefore >= 0 && tool->UseBefore <= use;
    if (toolColours) {
        // Narrows the palette just for the snapshot. With count 200, use 120, UseBefore 100 and
        // CountBefore 90, the count becomes min(200, max(90, 101)) = 101 and the use colour 100,
        // so the count stays above the use index.
        Palette->SetColorCount(uint16_t(std::min<int>(count, std::max(tool->CountBefore, tool->UseBefore + 1))));
        Palette->SetUseColor(uint16_t(tool->UseBefore));
    }
    const bool saved = SaveUndo(hkAll, TileRect { 0, 0, image.Width, image.Height });
    // The full palette is put back before the result of SaveUndo is tested, so a failed save does
    // not leave it narrowed.
    if (toolColours) {
        Palette->SetColorCount(count);
        Palette->SetUseColor(use);
    }
    if (!saved)
        return ErrNoMemory;
    // Remembers which entry belongs to this paste without owning it; the entry stays in the Undo
    // list.
    pasteStep_ = Undo->Entries.empty() ? nullptr : Undo->Entries.back().get();
    iMainImage->SetSubEnabled(true);
    iMainImage->SetSubVisible(false);
    // Holds the use colour from before the tool added its colours, to match the palette in the
    // history step.
    SavedUseColor = toolColours ? tool->UseBefore : use;
    if (toolColours && tool->UseWith > use)
        Palette->SetUseColor(uint16_t(tool->UseWith));
    // These two must be set before showPastedPiece, which uses them to work out where the piece
    // goes.
    pasteFollows_ = tool != nullptr;
    pasteHotSpot_ = tool ? tool->HotSpot : QPoint();
    PasteImage = std::move(piece);
    PasteMask = std::move(mask);
    if (!showPastedPiece(image)) {
        ExitBackGround();
        DiscardPendingPaste();
        return ErrNoMemory;
    }
    if (MainForm)
        MainForm->UpdateMenuItems();
    return 0;
}

// Gives the point, in bitmap coordinates, where a tool's piece hangs: the pointer if it is over
// the view, else the middle of the view. The fallback keeps a piece started from elsewhere on the
// screen within sight.
QPoint TMainImageForm::toolPieceAnchor() const
{
    const QPoint pointer = iMainImage->mapFromGlobal(QCursor::pos());
    if (iMainImage->rect().contains(pointer))
        return CanvasToBitmap(pointer);
    return CanvasToBitmap(iMainImage->rect().center());
}

// Shared by the clipboard paste and PastePicture. The step is saved before the clipboard is read,
// so it holds the design and palette without the colours the piece may add. The caller must have
// checked image, Palette and Undo.
TMessageCode TMainImageForm::readPastedPiece(TUnionBitmap& image, const QMimeData* data)
{
    if (!SaveUndo(hkAll, TileRect { 0, 0, image.Width, image.Height }))
        return ErrNoMemory;
    pasteStep_ = Undo->Entries.empty() ? nullptr : Undo->Entries.back().get();
    iMainImage->SetSubEnabled(true);
    iMainImage->SetSubVisible(false);
    const bool eight = image.BitsPerPixel == 8;
    SavedUseColor = Palette->GetUseColor();
    pasteFollows_ = false;
    TPasteTarget target;
    target.Palette = Palette.get();
    target.ShowMode = uint8_t(Hooks::Overview().FloatingShowMode());
    target.PasteStamp = PasteStamp;
    target.PasteColorBase = PasteColorBase;
    TPalette before;
    // The target points at the live palette, which the read may extend, so the copy has to be
    // taken before ReadClipboardPiece runs.
    before.Assign(*Palette);
    TMessageCode code = ReadClipboardPiece(target, data, eight ? 8 : 24,
        image.Width, image.Height);
    if (code == 0) {
        // The updated stamp and colour base are kept only when the read succeeded; after a failed
        // read the members still hold their former values.
        PasteStamp = target.PasteStamp;
        PasteColorBase = target.PasteColorBase;
        PasteImage = std::move(target.Image);
        PasteMask = std::move(target.Mask);
        if (!showPastedPiece(image))
            code = ErrNoMemory;
    }
    if (code != 0) {
        // Nothing reached the design: the piece, the added colours and the
        // step go again.
        ExitBackGround();
        Palette->Assign(before);
        return code;
    }
    return 0;
}

// Builds the sub view's image and mask from PasteImage and PasteMask, places them and switches to
// the floating tool. Both callers enable the sub view and keep it invisible first, and it is made
// visible only after everything has been filled and positioned.
bool TMainImageForm::showPastedPiece(const TUnionBitmap& image)
{
    TUnionBitmap& piece = *PasteImage;
    const bool eight = image.BitsPerPixel == 8;
    const std::array<RGBQUAD, 256> quads = RGBQuads();
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    TUnionBitmap& sub = *iMainImage->SubBitmap;
    TUnionBitmap& subMask = *iMainImage->SubMask;
    // A palette design gets an 8-bit sub image with an 8-bit mask, any other design a 24-bit image
    // with a 1-bit mask. In both masks zero means the pixel is placed.
    if (!sub.Create(piece.Width, piece.Height, eight ? quads.data() : nullptr, eight ? 8 : 24)
        || !subMask.Create(piece.Width, piece.Height, eight ? quads.data() : blackWhite, eight ? 8 : 1))
        return false;
    if (!fillSubFromPiece(sub, subMask))
        return false;
    // A pasted piece waits at the top left of what the view shows; a tool's
    // piece hangs from the pointer.
    const QPoint topLeft = pasteFollows_
        ? toolPieceAnchor() - pasteHotSpot_
        : QPoint(std::max(0, iMainImage->PositionX), std::max(0, iMainImage->PositionY));
    iMainImage->SubRect = QRect(topLeft, QSize(piece.Width, piece.Height));
    iMainImage->setSubPaintType(0);
    iMainImage->InitBackGround(1);
    Hooks::PenWindow().SetPalette(Palette.get());
    Hooks::ToolPalette().SetActiveToolId(FloatingPasteTool);
    pasteDragging_ = false;
    iMainImage->SetSubVisible(true);
    RefreshImageAndPalette();
    iMainImage->Invalidate();
    return true;
}

namespace {

// The level-0 tiles of a palette piece (or its 8-bit mask) into a bitmap of
// the same size and depth, so of the same tile grid, whole: the target's
// tiles are neither filled with the background first nor written through
// line buffers. A piece without a mask gives an all-0 (all placed) mask.
bool copyPieceTiles(TUnionBitmap* from, TUnionBitmap& to)
{
    // Tiles are copied by number, so a difference in size, depth or tile count would put pixels in
    // the wrong place. Such a pair is refused before anything is allocated.
    if (from && (from->Width != to.Width || from->Height != to.Height || from->BitsPerPixel != to.BitsPerPixel
                    || from->Tiles[0].size() != to.Tiles[0].size()))
        return false;
    for (int32_t tile = 0; tile < int32_t(to.Tiles[0].size()); ++tile) {
        // The source tile must be loaded before its pixels are read further down. Target tiles
        // that will be overwritten completely are allocated uncleared; without a source they get
        // the cleared kind, which serves as the mask.
        if (from && !from->LoadTile(tile, 0))
            return false;
        const bool made = from ? to.AllocateTileUncleared(tile, 0) : to.AllocateTile(tile, 0, to.Palette.get());
        kit::KitBitmap* target = made ? to.WriteTile(tile) : nullptr;
        if (!target || !target->allocated)
            return false;
        if (!from)
            continue;
        const kit::KitBitmap& source = from->Tiles[0][size_t(tile)]->KitHandle;
        // Last check before the raw copy: equal byte counts keep memcpy inside both buffers.
        if (!source.allocated || source.pixels.size() != target->pixels.size())
            return false;
        std::memcpy(target->pixels.data(), source.pixels.data(), source.pixels.size());
    }
    return true;
}

} // namespace

// The sub view's pair at the design's depth from the piece: an 8-bit piece on
// a full-colour design through its own colours; no mask means every pixel
// is placed.
bool TMainImageForm::fillSubFromPiece(TUnionBitmap& sub, TUnionBitmap& subMask)
{
    TUnionBitmap& piece = *PasteImage;
    TUnionBitmap* mask = PasteMask.get();
    // A palette piece on a palette design: its pixels and 0 / 255 mask bytes
    // are the sub pair's as they are.
    if (piece.BitsPerPixel == 8 && sub.BitsPerPixel == 8 && subMask.BitsPerPixel == 8
        && (!mask || mask->BitsPerPixel == 8))
        return copyPieceTiles(&piece, sub) && copyPieceTiles(mask, subMask);
    RGBQUAD pieceQuads[256] {};
    if (piece.BitsPerPixel == 8)
        piece.GetPalette(0, 256, pieceQuads);
    // Opened as a chain, each needing the one before. A missing mask counts as open, which is why
    // the closing code also tests the pointer before ending its access.
    const bool pieceOpen = piece.BeginLineAccess();
    const bool maskOpen = pieceOpen && (!mask || mask->BeginLineAccess());
    const bool subOpen = maskOpen && sub.BeginLineAccess();
    const bool subMaskOpen = subOpen && subMask.BeginLineAccess();
    bool ok = subMaskOpen;
    std::vector<uint8_t> line(size_t(std::max(sub.GetBytesPerLine(), 1)));
    std::vector<uint8_t> maskLine(size_t(std::max(subMask.GetBytesPerLine(), 1)));
    for (int32_t y = 0; ok && y < piece.Height; ++y) {
        const uint8_t* p = piece.ReadLine(y);
        const uint8_t* m = mask ? mask->ReadLine(y) : nullptr;
        ok = p && (!mask || m);
        if (!ok)
            break;
        // Equal depths copy the row as it is. Otherwise one index byte is read per pixel and
        // looked up in the piece's own palette, so this branch fits an 8-bit piece on a 24-bit
        // design: index 5 becomes the three bytes of pieceQuads[5].
        if (sub.BitsPerPixel == piece.BitsPerPixel) {
            std::memcpy(line.data(), p, size_t(piece.Width) * (piece.BitsPerPixel / 8));
        } else {
            for (int32_t x = 0; x < piece.Width; ++x) {
                const RGBQUAD& q = pieceQuads[p[x]];
                line[size_t(x) * 3] = q.blue;
                line[size_t(x) * 3 + 1] = q.green;
                line[size_t(x) * 3 + 2] = q.red;
            }
        }
        // The buffer is reused for each row and the loop below only sets values, so without this
        // reset empty pixels of one row would carry over into the next. With no mask the row stays
        // zero and everything is placed.
        std::fill(maskLine.begin(), maskLine.end(), uint8_t(0));
        for (int32_t x = 0; m && x < piece.Width; ++x) {
            // Any nonzero byte of an 8-bit mask counts as empty, and it is written as exactly 255
            // or a single bit, depending on the sub mask's depth.
            const bool clear = mask->BitsPerPixel == 8 ? m[x] != 0 : maskBit(m, x);
            if (!clear)
                continue;
            if (subMask.BitsPerPixel == 8)
                maskLine[size_t(x)] = 255;
            else
                setMaskBit(maskLine.data(), x);
        }
        sub.WriteLineData(y, line.data());
        subMask.WriteLineData(y, maskLine.data());
    }
    if (subMaskOpen)
        subMask.EndLineAccess();
    if (subOpen)
        sub.EndLineAccess();
    if (maskOpen && mask)
        mask->EndLineAccess();
    if (pieceOpen)
        piece.EndLineAccess();
    return ok;
}

// ---- captures ------------------------------------------------------------------------------------

std::unique_ptr<TCaptureData> TMainImageForm::CaptureWorkArea(uint8_t kind)
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !WorkArea || !WorkArea->Mask)
        return nullptr;
    const QRect bounds = WorkArea->Bounds;
    auto piece = std::make_unique<TCaptureData>();
    piece->Kind = kind;
    piece->Rect = TileRect { bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height() };
    piece->Image = std::make_unique<TUnionBitmap>();
    piece->Mask = std::make_unique<TUnionBitmap>();
    const std::array<RGBQUAD, 256> quads = RGBQuads();
    TSarvikBitmap& selection = *WorkArea->Mask;
    const bool eight = image->BitsPerPixel == 8;
    RGBQUAD maskColours[256] {};
    // The captured mask keeps the selection's depth, so it needs its colours as well: 256 for 8
    // bits, 2 for 1 bit.
    if (selection.BitsPerPixel == 8 || selection.BitsPerPixel == 1)
        selection.GetPalette(0, selection.BitsPerPixel == 8 ? 256 : 2, maskColours);
    // The order matters, because each bitmap must be created before it is copied into. The image
    // is read from the bounds' position in the layer, but the mask from (0, 0), since the
    // selection starts at the corner of the bounds.
    if (!piece->Image->Create(bounds.width(), bounds.height(), eight ? quads.data() : nullptr, image->BitsPerPixel)
        || !piece->Image->CopyRect(0, 0, bounds.width(), bounds.height(), *image, bounds.left(), bounds.top(),
            gdi::SRCCOPY)
        || !piece->Mask->Create(bounds.width(), bounds.height(), maskColours, selection.BitsPerPixel)
        || !piece->Mask->CopyRowsFromSarvik(0, 0, bounds.width(), bounds.height(), selection, 0, 0, gdi::SRCCOPY))
        return nullptr;
    return piece;
}

// Captures a whole bitmap at position (0, 0). The image is made 24-bit whatever the source depth,
// so the piece needs no palette. An empty bitmap or a failed creation or copy gives null.
std::unique_ptr<TCaptureData> TMainImageForm::CaptureBitmap(TUnionBitmap& bitmap)
{
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return nullptr;
    auto piece = std::make_unique<TCaptureData>();
    piece->Rect = TileRect { 0, 0, bitmap.Width, bitmap.Height };
    piece->Image = std::make_unique<TUnionBitmap>();
    piece->Mask = std::make_unique<TUnionBitmap>();
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    if (!piece->Image->Create(bitmap.Width, bitmap.Height, nullptr, 24)
        || !piece->Image->CopyRect(0, 0, bitmap.Width, bitmap.Height, bitmap, 0, 0, gdi::SRCCOPY)
        || !piece->Mask->Create(bitmap.Width, bitmap.Height, blackWhite, 1))
        return nullptr;
    // Zero bits mean placed, so this mask keeps the full rectangle.
    piece->Mask->FillRect(0, 0, 0, bitmap.Width, bitmap.Height);
    return piece;
}
