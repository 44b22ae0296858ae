// Cut, copy and paste as a user reaches them: the whole program on a fresh
// account, a design, a work area dragged with the selection tool, Ctrl+C
// and Ctrl+V on the canvas, the floating piece dragged with the mouse and
// placed with Enter, the Edit menu's Cut and Ctrl+Z. Pixels, palette and
// history are checked after each step.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/CaptureData.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <functional>
#include <QMimeData>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace copypastee2e {

using namespace lumora::test;

// Drives cut, copy and paste through real key, mouse and menu events in the running program, then
// reads pixels, palette use colour, undo count and messages back. A test calls start() to get a
// design with a known block, drags a work area over it with selectWithTheTool(), and sends
// shortcuts through keys(). Work-area corners are inclusive while the block is drawn with
// exclusive limits, so (40, 30) to (69, 49) covers it exactly. Undo counts are taken just before
// the step under test, so that selecting or ending a tool does not count.
class CopyPasteEndToEndTest : public FreshAccountTest {
protected:
    // A design of index 9 with a block of index 20 at (40, 30) - (69, 49).
    void start(int bitsPerPixel)
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, bitsPerPixel);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        view = canvas->iMainImage;
        // At 1:1 with the view at the origin, a new piece is expected at (0, 0) and the drags stay
        // within the view.
        canvas->SetZoom(1, 1);
        view->SetPosition(0, 0);
        TUnionBitmap& image = *view->CurrentBitmap;
        const int bytes = bitsPerPixel / 8;
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            // Each byte of a pixel gets its own value: at 24 bits the block is 20, 21, 22 and the
            // ground 9, 10, 11. The first byte is therefore 20 or 9 at either depth, which is what
            // pixel() reads.
            for (int32_t x = 0; x < image.Width; ++x)
                for (int b = 0; b < bytes; ++b)
                    row[x * bytes + b] = x >= 40 && x < 70 && y >= 30 && y < 50 ? uint8_t(20 + b) : uint8_t(9 + b);
            image.WriteLine(y);
        }
        image.EndLineAccess();
        // The palette holds the design's colours up to 30.
        if (bitsPerPixel == 8)
            canvas->Palette->SetUseColor(30);
        // The rows were written straight into the bitmap, so the view has to be told to repaint.
        view->Invalidate();
        QApplication::processEvents();
        activateFrame(*frame);
    }
    // Turns bitmap pixels into widget positions, which the mouse events need.
    QPoint at(int x, int y) const { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); }
    // Takes bitmap pixels. The halfway move makes the drag arrive in steps: (5, 5) to (105, 85)
    // passes through (55, 45).
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    // Leaves the selection tool active; a test that needs it ended sends Escape itself.
    void selectWithTheTool(QPoint from, QPoint to)
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
        drag(from, to);
        ASSERT_TRUE(canvas->WorkArea->Mask);
    }
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activateFrame(*frame);
        QTest::keyClick(view, key, modifiers);
        QApplication::processEvents();
        // A second round picks up work that the first one's handlers left queued.
        QApplication::processEvents();
    }
    uint8_t pixel(int x, int y)
    {
        TUnionBitmap& image = *view->CurrentBitmap;
        image.BeginLineAccess();
        // Only the pixel's first byte is read, and it is copied out before the line access ends.
        const uint8_t value = image.ReadLine(y)[x * (image.BitsPerPixel / 8)];
        image.EndLineAccess();
        return value;
    }

    TMainForm* frame = nullptr;
    // Set by start(). A test that makes another design must point canvas and view at it again, or
    // its checks would read the earlier one.
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
};

TEST_F(CopyPasteEndToEndTest, CtrlCCtrlVDragAndEnterPlaceTheBlockOnAPaletteDesign)
{
    start(8);
    selectWithTheTool(QPoint(40, 30), QPoint(69, 49));
    const int useBefore = canvas->Palette->GetUseColor();
    const int copyStepsBefore = canvas->Undo->Count();

    keys(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QLatin1String(LumoraClipboardMime)));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(canvas->Undo->Count(), copyStepsBefore) << "a copy makes no step";
    keys(Qt::Key_Escape);  // the selection tool ends
    // Counted again once the tool has ended, so the later stepsBefore + 1 measures the paste
    // alone.
    const int stepsBefore = canvas->Undo->Count();

    keys(Qt::Key_V, Qt::ControlModifier);
    // Tool 24 is expected while the piece floats and gone once it is placed. On failure, the
    // program's own messages are printed.
    ASSERT_EQ(MainMenuForm->ActiveToolId, 24) << Messages.join(QLatin1Char(10)).toStdString();
    ASSERT_TRUE(canvas->PendingPasteShown());
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(0, 0)) << "the piece waits at the view's top left";
    EXPECT_EQ(view->SubRect.size(), QSize(30, 20));
    // The piece brings its colours behind the use colour (entry 20 among them).
    const int useAfterPaste = canvas->Palette->GetUseColor();
    EXPECT_GT(useAfterPaste, useBefore);

    // Dragged from (5, 5) to (105, 85): the piece's top left moves to (100, 80).
    drag(QPoint(5, 5), QPoint(105, 85));
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(100, 80));
    keys(Qt::Key_Return);
    EXPECT_NE(MainMenuForm->ActiveToolId, 24);
    EXPECT_FALSE(canvas->PendingPasteShown());

    const uint8_t placed = pixel(110, 90);
    EXPECT_NE(placed, 9);
    // The piece may arrive under new palette indexes, so the colour is compared with entry 20's,
    // not the index.
    EXPECT_EQ(canvas->Palette->GetColorRef(placed), canvas->Palette->GetColorRef(20));
    // The piece covers x 100 to 129 and y 80 to 99: 99 and 130 are the first columns outside it,
    // and (129, 99) is its last corner.
    EXPECT_EQ(pixel(99, 90), 9);
    EXPECT_EQ(pixel(130, 90), 9);
    EXPECT_EQ(pixel(129, 99), placed);
    EXPECT_EQ(canvas->Palette->GetUseColor(), useAfterPaste) << "placed colours stay";
    EXPECT_EQ(canvas->Undo->Count(), stepsBefore + 1);

    // Ctrl+Z takes the paste back: pixels and palette.
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pixel(110, 90), 9);
    EXPECT_EQ(canvas->Palette->GetUseColor(), useBefore);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A full-colour piece pasted into a 256-colour design, as the program's own
// block or as a plain picture: the message says it goes into a full-colour
// design (not that the palette is full), and nothing is pasted.
TEST_F(CopyPasteEndToEndTest, AFullColourPieceIsRefusedByA256ColourDesignSayingWhy)
{
    start(24);
    selectWithTheTool(QPoint(40, 30), QPoint(69, 49));
    keys(Qt::Key_C, Qt::ControlModifier);
    keys(Qt::Key_Escape);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasFormat(QLatin1String(LumoraClipboardMime)));
    // Kept as a byte array, because the clipboard's data object goes away once other data is put
    // there.
    const QByteArray block = copied->data(QLatin1String(LumoraClipboardMime));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 10));

    newDesign(*frame, 8);
    canvas = MainImageForm;
    view = canvas->iMainImage;
    ASSERT_EQ(view->CurrentBitmap->BitsPerPixel, 8);
    const std::vector<uint8_t> pixels = imagePixels(*view->CurrentBitmap);
    const int use = canvas->Palette->GetUseColor();
    // With room left, a full palette cannot be the reason for the refusal.
    ASSERT_LT(use, 10) << "the palette has room";
    struct Road {
        const char* name;
        std::function<void()> put;
    };
    const Road roads[] = {
        { "the program's block", [&] {
             auto* data = new QMimeData;
             data->setData(QLatin1String(LumoraClipboardMime), block);
             // The clipboard takes ownership of the data object, so it is not deleted here.
             QGuiApplication::clipboard()->setMimeData(data);
         } },
        { "a plain picture", [&] { QGuiApplication::clipboard()->setImage(picture); } },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.put();
        Messages.clear();
        const int steps = canvas->Undo->Count();
        keys(Qt::Key_V, Qt::ControlModifier);
        // The joined list must equal the one text, so a second message would fail as well.
        EXPECT_EQ(Messages.join('|').toStdString(), GetMessageText(InfoFullColourPiece).toStdString());
        EXPECT_FALSE(canvas->PendingPasteShown());
        EXPECT_NE(MainMenuForm->ActiveToolId, 24);
        EXPECT_EQ(canvas->Undo->Count(), steps);
        EXPECT_EQ(canvas->Palette->GetUseColor(), use);
        EXPECT_TRUE(imagePixels(*view->CurrentBitmap) == pixels);
    }
}

TEST_F(CopyPasteEndToEndTest, EscapeDiscardsThePieceAndLeavesNoStep)
{
    start(24);
    selectWithTheTool(QPoint(40, 30), QPoint(69, 49));
    keys(Qt::Key_C, Qt::ControlModifier);
    keys(Qt::Key_Escape);  // the selection tool ends
    const int steps = canvas->Undo->Count();
    keys(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(canvas->PendingPasteShown());
    keys(Qt::Key_Escape);
    EXPECT_FALSE(canvas->PendingPasteShown());
    EXPECT_EQ(canvas->Undo->Count(), steps);
    // (5, 5) lies under the waiting piece, which spans (0, 0) to (29, 19); had it been placed,
    // this would read 20.
    EXPECT_EQ(pixel(5, 5), 9);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(CopyPasteEndToEndTest, EditCutFromTheMenuLeavesTheBackgroundInOneStep)
{
    start(8);
    // Only the block's top left quarter, 15 x 10, so (60, 35) is still block but outside the area.
    selectWithTheTool(QPoint(40, 30), QPoint(54, 39));
    const int steps = canvas->Undo->Count();
    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->ECutItem));
    EXPECT_EQ(pixel(45, 35), 1) << "background index";
    EXPECT_EQ(pixel(60, 35), 20) << "outside the work area";
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QLatin1String(LumoraClipboardMime)));
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pixel(45, 35), 20);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(CopyPasteEndToEndTest, CaptureMenuKeepsPiecesAndDeleteAllClosesTheToolFirst)
{
    start(8);
    CaptureList.clear();
    // An entry of another kind, put first, shows that inserting and deleting pieces leaves it
    // alone.
    auto fill = std::make_unique<TCaptureData>();
    fill->Kind = CaptureKindFill;
    CaptureList.push_back(std::move(fill));
    selectWithTheTool(QPoint(40, 30), QPoint(49, 39));
    ASSERT_TRUE(clickMenuItem(*frame, frame->CaptureItem, frame->CInsertItem));
    ASSERT_EQ(CaptureList.size(), 2u);
    EXPECT_EQ(CaptureList[0]->Kind, CaptureKindFill);
    EXPECT_EQ(CaptureList[1]->Rect.left, 40);
    // Columns 40 to 49 inclusive.
    EXPECT_EQ(CaptureList[1]->Image->Width, 10);
    ASSERT_TRUE(clickMenuItem(*frame, frame->CaptureItem, frame->CInsertItem));
    ASSERT_TRUE(clickMenuItem(*frame, frame->CaptureItem, frame->COverwriteItem));
    // The second insert adds the third entry; the overwrite adds none.
    EXPECT_EQ(CaptureList.size(), 3u);
    EXPECT_TRUE(enabledInMenu(*frame, frame->CaptureItem, frame->CEditItem));
    // The tool must still be active here, or the check after Delete All would prove nothing.
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    ASSERT_TRUE(clickMenuItem(*frame, frame->CaptureItem, frame->CDeleteAllItem));
    EXPECT_NE(MainMenuForm->ActiveToolId, tiWindow);
    ASSERT_EQ(CaptureList.size(), 1u);
    EXPECT_EQ(CaptureList[0]->Kind, CaptureKindFill);
    // The list outlives the test's own objects, so it is emptied for whatever runs next.
    CaptureList.clear();
}

} // namespace copypastee2e
