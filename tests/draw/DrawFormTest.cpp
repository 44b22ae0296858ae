// The draw tool window on a real document with the palette window and the
// pen window: "Draw.ini", the layout per function, typed sizes and angle,
// keys, and lines, shapes and fills placed by mouse on the canvas.
#include "draw/Draw_F.h"

#include "foundation/Tnumedit.h"
#include "palette/PaletteTestDocument.h"
#include "draw/DrawFormPaletteLinks.h"
#include "draw/DrawPenRaster.h"
#include "pens/PenDocumentLink.h"
#include "pens/DrawPolygonFill.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using palettetest::Document;
using palettetest::Messages;

namespace {

// The canvas is small enough for the tests to compare each pixel, and wider than high so that
// swapped coordinates show up.
constexpr int32_t W = 60, H = 40;
// The palette index the tool draws with. It differs from the canvas background, index 1, and from
// the 7 used for the outlined block.
constexpr uint8_t Chosen = 12;

// Holds the document, pen window and draw window of one test. The draw window is not built in
// SetUp, so a test can first write the settings file or paint the canvas that the window will
// meet.
class DrawFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<Document>(8, W, H);
        pen = std::make_unique<TPenManagerForm>();
        LinkPenWindowAndDocuments(pen.get());
        pen->Pen->SetSize(3);
        doc->Grid().SetChoiceIndex(Chosen);
    }
    // The draw window goes first, while the document and pen window it works on still exist. The
    // link holds the pen window's address, so it is undone before that window is destroyed.
    void TearDown() override
    {
        form.reset();
        UnlinkPenWindowAndDocuments();
        pen.reset();
        doc.reset();
    }

    // The reference is good only until form is reset or replaced. The assignment builds the new
    // window before it destroys an old one, so a test that opens twice resets form in between.
    TDrawForm& open()
    {
        form = std::make_unique<TDrawForm>();
        form->InitForm();
        return *form;
    }

    // Copies the whole image row by row, so that two states can be compared for equality, undo
    // included.
    std::vector<uint32_t> pixels()
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                out.push_back(doc->Pixel(x, y));
        return out;
    }

    // A left click of the mouse on the canvas widget at image pixel (x, y).
    void click(int32_t x, int32_t y)
    {
        // Goes through the view's own conversion and real mouse events, so the canvas's event
        // handling is tested too. Tests that call CanvasMouseDown skip that part and hand image
        // pixels straight to the tool.
        VQLayerImage* view = doc->View;
        const QPoint at(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Sets the number and presses Return, which takes the box's Enter path. Typing digits runs the
    // change event instead, and the two treat a zero length differently.
    static void enter(TNumEdit* edit, double value)
    {
        edit->SetValue(value);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<Document> doc;
    std::unique_ptr<TPenManagerForm> pen;
    std::unique_ptr<TDrawForm> form;
};

TEST_F(DrawFormTest, FreshSettingsOpenOnContinuousLineAndRoundTrip)
{
    TDrawForm& f = open();
    EXPECT_EQ(f.State.Settings.Function, dfLine);
    EXPECT_TRUE(f.sbLine->isChecked());
    for (int code = 0; code < DrawFunctionCount; ++code) {
        EXPECT_EQ(f.State.Dot(code), (DotSetting { 0, 3, 1 })) << code;
    }
    EXPECT_EQ(f.State.Settings.Fill, 0);
    EXPECT_EQ(f.State.Settings.CurveInputMode, 0);
    EXPECT_EQ(f.LineTypeGlyph, ContinuousLine);
    EXPECT_EQ(f.MousePoint, 5);
    EXPECT_EQ(DrawForm, &f);

    // Dash settings are kept per function, so the function is chosen before the click that is to
    // change them.
    f.ExecuteCommand(QStringLiteral("Rectangle"));
    f.rzcbDot->click();
    f.ExecuteCommand(QStringLiteral("Curve"));
    f.sbInputMode2->click();
    // The settings are saved on closing. The file is read below only after the window is gone, so
    // the values cannot come from memory.
    f.CloseTool();
    form.reset();
    // The global pointer follows the window's life and must not be left pointing at a destroyed
    // one.
    EXPECT_EQ(DrawForm, nullptr);

    const platform::TIniFile ini(TDrawForm::SettingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Draw"), QStringLiteral("Type"), -1), dfCurve);
    // Holds the rectangle's dash switch. The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("LineType"), QStringLiteral("DS2"), -1), 1);
    TDrawForm& again = open();
    EXPECT_EQ(again.State.Settings.Function, dfCurve);
    EXPECT_TRUE(again.sbCurve->isChecked());
    EXPECT_EQ(again.State.Dot(dfRectangle).On, 1);
    EXPECT_TRUE(again.sbInputMode2->isChecked());
}

TEST_F(DrawFormTest, AFunctionCodeOutsideTheTableOpensOnLine)
{
    {
        // The file is written and its object gone before the window opens, so InitForm meets the
        // bad code on disk.
        platform::TIniFile ini(TDrawForm::SettingsFile());
        ini.WriteInteger(QStringLiteral("Draw"), QStringLiteral("Type"), 9);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TDrawForm& f = open();
    EXPECT_EQ(f.State.Settings.Function, dfLine);
    EXPECT_TRUE(f.sbLine->isChecked());
}

TEST_F(DrawFormTest, LayoutPerFunction)
{
    // One row per function. A dotTop of -1 means that only the window size is checked, as for
    // Outline.
    struct Case {
        const char* command;
        int height;
        int dotTop;
        bool length, pressure, buttons, first, lastCentre, inputModes, mousePicker;
    };
    const Case cases[] = {
        { "Line", 190, 95, true, true, true, true, false, false, true },
        { "Curve", 158, 63, false, true, true, false, false, true, true },
        { "Rectangle", 126, 95, true, false, false, false, false, false, true },
        { "Square", 126, 95, true, false, false, false, false, false, true },
        { "Ellipse", 159, 95, true, false, true, false, true, false, false },
        { "Circle", 159, 95, true, false, true, false, true, false, false },
        { "Outline", 31, -1, false, false, false, false, false, false, false },
    };
    TDrawForm& f = open();
    // Qt reports a child widget as not visible until its window is shown, so without this the
    // visibility checks would fail.
    f.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The same window runs through all rows, so each layout must also undo what the one before
        // it showed or hid.
        f.ExecuteCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(f.height(), c.height);
        EXPECT_EQ(f.width(), TDrawForm::ClientWidth);
        if (c.dotTop < 0)
            continue;
        EXPECT_EQ(f.rzpnlDot->y(), c.dotTop);
        EXPECT_EQ(f.rzpnlLength->isVisible(), c.length);
        EXPECT_EQ(f.rzpnlPressure->isVisible(), c.pressure);
        EXPECT_EQ(f.rzpnlButton->isVisible(), c.buttons);
        if (c.buttons) {
            EXPECT_EQ(f.rzbtFirst->isVisible(), c.first);
            EXPECT_EQ(f.rzbtnLastCenter->isVisible(), c.lastCentre);
            EXPECT_EQ(f.sbInputMode1->isVisible(), c.inputModes);
        }
        EXPECT_EQ(f.MousePanel->isVisible(), c.mousePicker);
    }
    // Line shows length and angle, the shapes their two sizes.
    f.ExecuteCommand(QStringLiteral("Line"));
    EXPECT_TRUE(f.eAngle->isVisible());
    EXPECT_FALSE(f.eLength2->isVisible());
    f.ExecuteCommand(QStringLiteral("Rectangle"));
    EXPECT_FALSE(f.eAngle->isVisible());
    EXPECT_TRUE(f.eLength2->isVisible());
    EXPECT_EQ(f.rzcbFill->x(), 5);
    // The circle's Last Center stays off until a circle was drawn.
    f.ExecuteCommand(QStringLiteral("Circle"));
    EXPECT_FALSE(f.rzbtnLastCenter->isEnabled());
}

TEST_F(DrawFormTest, OptionsExcludeEachOther)
{
    TDrawForm& f = open();
    f.show();
    // Taper switches dashes and fill off and disables both boxes. Clicking it again enables the
    // dash box but does not bring back a tick.
    f.rzcbPressure->click();
    EXPECT_TRUE(f.State.Taper);
    EXPECT_FALSE(f.rzcbDot->isEnabled());
    EXPECT_FALSE(f.rzcbFill->isEnabled());
    EXPECT_TRUE(f.StartSize->isVisible());
    f.rzcbPressure->click();
    EXPECT_TRUE(f.rzcbDot->isEnabled());
    EXPECT_FALSE(f.rzcbDot->isChecked());
    EXPECT_EQ(f.State.Settings.Fill, 0);

    f.rzcbFill->click();
    EXPECT_EQ(f.State.Settings.Fill, 1);
    // Dashes and fill cannot be on together, and the later click wins: Fill drops from 1 to 0.
    f.rzcbDot->click();
    EXPECT_EQ(f.State.Settings.Fill, 0);
    EXPECT_EQ(f.State.Dot(dfLine).On, 1);
    EXPECT_FALSE(f.rzcbFill->isVisible());  // Line with dashes has no fill

    // Taper sizes are held to 1..50 and the start size sets the pen size box.
    f.rzcbPressure->click();
    // 75 is pulled back to 50, and the pen window's size box must receive the held value, not the
    // typed one.
    f.StartSize->setValue(75);
    EXPECT_EQ(f.StartSize->value(), 50);
    EXPECT_EQ(pen->rzsePenSize->value(), 50);
    f.StartSize->setValue(0);
    EXPECT_EQ(f.StartSize->value(), 1);
    f.EndSize->setValue(99);
    EXPECT_EQ(f.EndSize->value(), 50);
}

TEST_F(DrawFormTest, TypedSizesOnAnInchCanvas)
{
    // The pen size is the threshold for typed sizes: only a length above 10 pixels replaces the
    // stored one.
    pen->Pen->SetSize(10);
    TDrawForm& f = open();
    f.State.Unit = UnitInch;
    f.State.Dpi = 150;
    f.ExecuteCommand(QStringLiteral("Rectangle"));
    enter(f.eLength1, 0.1);  // 15.5 pixels
    // 0.1 inch at 150 dots per inch is 15 pixels; with the half added for rounding it is 15.5, cut
    // to 15.
    EXPECT_EQ(f.Typed.RectangleSizes[0], 15);
    EXPECT_TRUE(f.Typed.SizeApplied);
    enter(f.eLength1, 0.05);  // 8 pixels, not above the pen size
    // 0.05 inch is 7.5 pixels, which becomes 8 with the half added. That is not above 10, so the
    // earlier 15 stays.
    EXPECT_EQ(f.Typed.RectangleSizes[0], 15);
    enter(f.eLength2, 0.0);
    EXPECT_EQ(f.Typed.RectangleSizes[1], 0);
    // Enter on a zero length only says so.
    Messages messages;
    enter(f.eLength1, 0.0);
    // Stops the test here on failure, because the next line reads the first message.
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_TRUE(messages.Shown[0].PlainBox);
    EXPECT_EQ(f.Typed.RectangleSizes[0], 15);
    // Typed into the box, 0 goes through the change event and is stored.
    f.eLength1->selectAll();
    // The box's text is selected beforehand, so the typed 0 replaces it instead of being added to
    // the old digits.
    QTest::keyClicks(f.eLength1, QStringLiteral("0"));
    EXPECT_EQ(f.Typed.RectangleSizes[0], 0);

    f.ExecuteCommand(QStringLiteral("Square"));
    enter(f.eLength1, 0.05);  // the square tests the integer part
    EXPECT_EQ(f.Typed.SquareSide, 0);
    // The square's two sides are one size, so the value entered in the first box is repeated in
    // the second.
    EXPECT_DOUBLE_EQ(f.eLength2->GetValue(), 0.05);

    f.ExecuteCommand(QStringLiteral("Line"));
    // The angle is cut to an integer and reduced to its remainder by 90, keeping the sign: 135
    // gives 45, -100 gives -10 and 89.9 gives 89.
    for (auto [typed, kept] : { std::pair { 135.0, 45 }, std::pair { -100.0, -10 }, std::pair { 89.9, 89 } }) {
        enter(f.eAngle, typed);
        EXPECT_EQ(f.Typed.Angle, kept) << typed;
        EXPECT_EQ(f.Typed.AngleTyped, 2);
    }
}

TEST_F(DrawFormTest, KeysInTheirOrder)
{
    TDrawForm& f = open();
    // The second argument carries the modifier keys, and 0 means none. Digits choose the function:
    // 1 line, 2 curve, 3 rectangle, 6 circle.
    f.MainImageKeyDown('3', 0);
    EXPECT_EQ(f.State.Settings.Function, dfRectangle);
    f.MainImageKeyDown('6', 0);
    EXPECT_EQ(f.State.Settings.Function, dfCircle);
    f.MainImageKeyDown('2', 0);
    EXPECT_EQ(f.State.Settings.Function, dfCurve);
    EXPECT_TRUE(f.sbCurve->isChecked());
    // Shift+C toggles the curve input mode only under Curve.
    f.MainImageKeyDown(TDrawForm::VkC, TDrawForm::ShiftBit);
    EXPECT_EQ(f.State.Settings.CurveInputMode, 1);
    f.MainImageKeyDown(TDrawForm::VkC, TDrawForm::ShiftBit);
    EXPECT_EQ(f.State.Settings.CurveInputMode, 0);
    f.MainImageKeyDown('1', 0);
    f.MainImageKeyDown(TDrawForm::VkC, TDrawForm::ShiftBit);
    EXPECT_EQ(f.State.Settings.CurveInputMode, 0);
    // Ctrl+Shift makes the line separate.
    f.MainImageKeyDown(TDrawForm::VkShift, TDrawForm::CtrlBit);
    // Shift arrives here as the key itself and Ctrl as its modifier, the reverse of a Shift
    // combination such as Shift+C.
    EXPECT_EQ(f.State.Settings.LineTypeLine, SeparateLine);
    EXPECT_EQ(f.LineTypeGlyph, SeparateLine);
    // Shift during a rectangle turns it into a square with its dashes.
    f.MainImageKeyDown('3', 0);
    // These dashes differ from the default { 0, 3, 1 }, so finding them under Square proves that
    // they were carried over.
    f.State.Dot(dfRectangle) = DotSetting { 1, 7, 2 };
    // The press starts the rectangle; the Shift that follows therefore falls inside a shape being
    // drawn.
    f.CanvasMouseDown(Qt::LeftButton, 5, 5);
    f.MainImageKeyDown(TDrawForm::VkShift, 0);
    EXPECT_EQ(f.State.Settings.Function, dfSquare);
    EXPECT_EQ(f.State.Dot(dfSquare), (DotSetting { 1, 7, 2 }));
    // Z with points recorded holds the line to horizontal and vertical.
    f.MainImageKeyDown('1', 0);
    f.CanvasMouseDown(Qt::LeftButton, 10, 10);
    f.MainImageKeyDown(TDrawForm::VkZ, 0);
    EXPECT_TRUE(f.ZKey);
    EXPECT_EQ(f.Typed.AngleTyped, 2);
    f.CanvasMouseDown(Qt::LeftButton, 30, 13);
    // From (10, 10) the click at (30, 13) lies 20 across and 3 down. The longer direction wins, so
    // y is held at 10.
    EXPECT_EQ(f.State.Start, (DrawPoint { 30, 10 }));
    // X ends the continuous line.
    f.MainImageKeyDown(TDrawForm::VkX, 0);
    // With no points and NewLine set, the next click begins a separate line instead of joining on
    // to this one.
    EXPECT_EQ(f.State.PointState, 0);
    EXPECT_EQ(f.State.NewLine, 1);
    EXPECT_EQ(f.Points->Count(), 0u);
}

TEST_F(DrawFormTest, ClosedLineByMouseIsFilledAndUndoesAsOneStep)
{
    TDrawForm& f = open();
    f.show();
    f.rzcbFill->click();
    const std::vector<uint32_t> before = pixels();
    click(10, 8);
    click(50, 8);
    EXPECT_EQ(f.Points->Count(), 2u);
    click(30, 32);
    EXPECT_TRUE(f.rzbtFirst->isEnabled());
    // Shift+X does what the First button does: it joins the last point to the first, fills the
    // closed shape and empties the point list, which disables the button again.
    f.MainImageKeyDown(TDrawForm::VkX, TDrawForm::ShiftBit);  // First point
    EXPECT_EQ(f.Points->Count(), 0u);
    EXPECT_FALSE(f.rzbtFirst->isEnabled());
    const std::vector<uint32_t> drawn = pixels();
    // The point (30, 15) lies well inside the triangle and off its edges, so only the fill can
    // have coloured it. The next check takes a point outside.
    EXPECT_EQ(doc->Pixel(30, 15), Chosen);
    EXPECT_EQ(doc->Pixel(2, 38), 1u);
    // Three strokes and a fill must share a single undo step.
    EXPECT_EQ(doc->Form->Undo->Count(), 1);

    // The same strokes of the canvas pen and the fill alone give the same pixels.
    ASSERT_TRUE(doc->Form->UndoStep());
    // Undoing that step must bring back each pixel. It also gives the strokes drawn by hand below
    // the same starting image.
    EXPECT_EQ(pixels(), before);
    {
        const std::vector<DrawPoint> triangle { { 10, 8 }, { 50, 8 }, { 30, 32 } };
        // The remainder by 3 closes the shape: the last edge runs from (30, 32) back to (10, 8).
        for (size_t i = 0; i < 3; ++i) {
            const DrawPoint& a = triangle[i];
            const DrawPoint& b = triangle[(i + 1) % 3];
            doc->Form->MirrorSegment(a.x, a.y, b.x, b.y, Chosen);
        }
        DrawCanvas canvas;
        canvas.Image = doc->View->CurrentBitmap;
        canvas.LayerMask = doc->View->CurrentMask;
        canvas.Palette = &doc->DesignPalette();
        DrawPen drawPen;
        drawPen.Color = 0x01000000u | Chosen;
        ASSERT_EQ(FillPolygon(triangle, canvas, drawPen), 0u);
    }
    EXPECT_EQ(pixels(), drawn);
}

TEST_F(DrawFormTest, DeletePointRedrawsOnlyWhileTheLineOwnsTheNewestStep)
{
    TDrawForm& f = open();
    const std::vector<uint32_t> before = pixels();
    f.CanvasMouseDown(Qt::LeftButton, 5, 5);
    f.CanvasMouseDown(Qt::LeftButton, 25, 5);
    // The picture with one segment is what deleting the third point must lead back to.
    const std::vector<uint32_t> oneLine = pixels();
    f.CanvasMouseDown(Qt::LeftButton, 25, 30);
    ASSERT_EQ(f.Points->Count(), 3u);

    f.rzbtDeleteClick();
    EXPECT_EQ(f.Points->Count(), 2u);
    EXPECT_EQ(pixels(), oneLine);
    // The line goes on from the last remaining point, not from the deleted one.
    EXPECT_EQ(f.State.Start, (DrawPoint { 25, 5 }));

    // A palette edit recorded a step of its own since: the line's step is
    // no longer the newest, so nothing is taken back.
    doc->Palette->PushColorUndo(0);
    f.rzbtDeleteClick();
    // Deleting works by undoing the newest step. Here that would take back the palette edit, so
    // both the points and the pixels must stay.
    EXPECT_EQ(f.Points->Count(), 2u);
    EXPECT_EQ(pixels(), oneLine);
    EXPECT_NE(pixels(), before);
}

TEST_F(DrawFormTest, ShapesByMouse)
{
    TDrawForm& f = open();
    // A filled rectangle from corner to corner (the picker's top left).
    f.ExecuteCommand(QStringLiteral("Rectangle"));
    // Picks point 1, so the press is a corner. The initial point 5 would give the press another
    // meaning and move the rectangle.
    f.MouseImage_MouseDown(2, 2);
    f.rzcbFill->click();
    f.CanvasMouseDown(Qt::LeftButton, 4, 4);
    // Both corners belong to the rectangle: columns 4 to 14 and rows 4 to 9, which is 11 by 6
    // pixels.
    f.CanvasMouseUp(Qt::LeftButton, 14, 9);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(doc->Pixel(x, y), x >= 4 && x <= 14 && y >= 4 && y <= 9 ? Chosen : 1u) << x << "," << y;
    // A circle stores its centre for Last Center.
    f.ExecuteCommand(QStringLiteral("Circle"));
    // Press and release set centre and edge, 8 pixels apart. The fill switched on for the
    // rectangle still holds, so the centre is coloured, while (40, 31), 11 pixels below it, is
    // outside.
    f.CanvasMouseDown(Qt::LeftButton, 40, 20);
    f.CanvasMouseUp(Qt::LeftButton, 48, 20);
    EXPECT_EQ(doc->Pixel(40, 20), Chosen);  // filled
    EXPECT_EQ(doc->Pixel(40, 31), 1u);
    EXPECT_EQ(f.LastCircleCentre, (DrawPoint { 40, 20 }));
    EXPECT_TRUE(f.rzbtnLastCenter->isEnabled());
    // Takes the place of the first press: the stored centre becomes the centre of a new circle,
    // which now waits for its edge.
    f.rzbtnLastCenterClick();
    EXPECT_EQ(f.State.PointState, 1);
    EXPECT_EQ(f.State.Third, (DrawPoint { 40, 20 }));
    // The rectangle and the first circle make one step each; Last Center has drawn nothing yet, so
    // it adds none.
    EXPECT_EQ(doc->Form->Undo->Count(), 2);
}

TEST_F(DrawFormTest, OutlineTracesTheInsideEdgeOfTheClickedColour)
{
    // Paints a 10 by 6 block of index 7 on background 1 before the tool opens.
    doc->Paint([](int32_t x, int32_t y, uint8_t* p) { *p = x >= 10 && x < 20 && y >= 10 && y < 16 ? 7 : 1; });
    TDrawForm& f = open();
    f.ExecuteCommand(QStringLiteral("Outline"));
    f.CanvasMouseDown(Qt::LeftButton, 12, 12);
    for (int32_t y = 8; y < 18; ++y)
        for (int32_t x = 8; x < 22; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 16;
            const bool edge = inside && (x == 10 || x == 19 || y == 10 || y == 15);
            // The outline recolours the block's own border pixels, columns 10 and 19 and rows 10
            // and 15. Neither the interior nor the background around it may change.
            ASSERT_EQ(doc->Pixel(x, y), edge ? Chosen : inside ? 7u : 1u) << x << "," << y;
        }
}

TEST_F(DrawFormTest, MousePointPickerByQuarter)
{
    TDrawForm& f = open();
    struct Case {
        int x, y, point;
    };
    // The middle of the picker gives point 5. The quarters are numbered by rows: top left 1, top
    // right 2, bottom left 3, bottom right 4.
    for (const Case c : { Case { 23, 9, 5 }, Case { 2, 2, 1 }, Case { 40, 3, 2 }, Case { 3, 17, 3 },
             Case { 44, 18, 4 } }) {
        f.MouseImage_MouseDown(c.x, c.y);
        EXPECT_EQ(f.MousePoint, c.point) << c.x << "," << c.y;
    }
    f.ExecuteCommand(QStringLiteral("Ellipse"));
    f.MouseImage_MouseDown(2, 2);
    EXPECT_EQ(f.MousePoint, 4);  // Circle and Ellipse leave it
}

TEST_F(DrawFormTest, PaletteWindowReachesThePenWindowThroughItsLinks)
{
    TPenPaletteLinks links;
    SetPaletteLinks(&links);
    // The reset moves the choice from index 12 to index 2, and the pen can learn of it only
    // through the links.
    doc->Palette->ResetChoiceColor();
    EXPECT_EQ(doc->Grid().GetChoiceIndex(), 2);
    EXPECT_EQ(pen->PenShape->BrushColor(), doc->DesignPalette().GetColorRef(2));
    // An edit in the palette window recolours the pen with the new entry.
    doc->Palette->sbCMYHLSClick();
    doc->Palette->ShowRGBEditor();
    doc->Palette->rzSpinEditRed->setValue(200);
    EXPECT_EQ(pen->PenShape->BrushColor(), doc->DesignPalette().GetColorRef(2));
    EXPECT_EQ(doc->DesignPalette().GetColorData(2).GetRed(), 200);
    // The links object is local to this test, so the palette window must let go of its address
    // before the test ends.
    SetPaletteLinks(nullptr);

    // The draw tool passes a picked colour to the pen window.
    TDrawForm& f = open();
    // The palette links are gone by now, so the pen's new colour shows that the draw tool informs
    // the pen window itself.
    f.ChoiceColorChanged(9);
    EXPECT_EQ(pen->PenShape->BrushColor(), doc->DesignPalette().GetColorRef(9));
}

TEST_F(DrawFormTest, TheRubberBandFollowsThePointerUntilThePieceIsDrawn)
{
    TDrawForm& f = open();
    TMainImageForm& canvas = *doc->Form;
    f.CanvasMouseDown(Qt::LeftButton, 5, 5);
    // A line is placed click by click, so its band follows the pointer with no button held. The
    // rectangle below is dragged and needs the left button.
    f.CanvasMouseMove(20, 9, Qt::NoButton);
    ASSERT_EQ(canvas.TrackerPoints.size(), 1u);
    EXPECT_EQ(canvas.TrackerPoints[0].x2, 20);
    EXPECT_EQ(canvas.TrackerPoints[0].y2, 9);
    // After Z the band is held horizontal.
    f.MainImageKeyDown(TDrawForm::VkZ, 0);
    f.CanvasMouseMove(20, 9, Qt::NoButton);
    // The pointer is 15 across and 4 down from (5, 5), so the band keeps the start's row, 5.
    EXPECT_EQ(canvas.TrackerPoints[0].y2, 5);
    f.CanvasMouseDown(Qt::LeftButton, 20, 9);
    // The click draws the piece, and its band must go with it or it would stay over the finished
    // line.
    EXPECT_TRUE(canvas.TrackerPoints.empty());

    f.ExecuteCommand(QStringLiteral("Rectangle"));
    f.CanvasMouseDown(Qt::LeftButton, 4, 4);
    f.CanvasMouseMove(12, 10, Qt::LeftButton);
    EXPECT_TRUE(canvas.RectTrackerShown);
    EXPECT_EQ(canvas.RectTrackerRect, (TileRect { 4, 4, 12, 10 }));
    f.CanvasMouseUp(Qt::LeftButton, 12, 10);
    EXPECT_FALSE(canvas.RectTrackerShown);
}

} // namespace
