// The undo window on a real document window: the depth edit, the whole-image
// undo and redo under a mirror run, and undo by pen, whose colours must fit
// the canvas palette and whose masks are restored bit by bit.
#include "MainMenuFixture.h"

#include "imaging/Undo.h"
#include "platform/IniFile.h"
#include "tools/UndoForm.h"
#include "tools/UndoPenRestore.h"
#include "viewer/MainImageHooks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>

namespace {

using namespace lumora::test;

// A radio button takes a click on its indicator or its text only.
void clickRadio(QRadioButton* button)
{
    // QTest clicks the widget's centre by default, which in a wide button can lie beyond the text;
    // six pixels from the left at mid-height is meant to land on the indicator.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// A mirror run that started at a given history level.
class LevelReflections : public TReflectionHook {
public:
    // The run passed in is never looked at, so a test may hand over a pointer that is no real
    // TReflection.
    int UndoLevel(TReflection*) override { return level; }
    int level = 3;
};

// Tests call makeCanvas first, build the history with step, and only then open the window, so it
// starts out on a finished history.
class UndoFormTest : public MainMenuFixture {
protected:
    void SetUp() override
    {
        MainMenuFixture::SetUp();
        RegisterToolForm(tiUndo, [](QWidget* owner) -> TToolForm* { return new TUndoForm(owner); });
    }
    void TearDown() override
    {
        // A test's mirror object is a local of the test body and is already destroyed here. Both
        // pointers to it are cleared before the base fixture takes the canvas down, so nothing can
        // call through them. The canvas is null when a test made none.
        if (canvas)
            canvas->Reflection = nullptr;
        ReflectionHook = nullptr;
        MainMenuForm = nullptr;
        MainMenuFixture::TearDown();
    }

    TUndoForm* open()
    {
        MainMenuForm = palette;
        palette->OpenUndoWindow(true);
        return UndoForm;
    }

    // One history step over the whole current layer that fills it with value
    // (every channel on full colour) and, when given, its mask with maskByte.
    void step(uint8_t value, int maskByte = -1)
    {
        // Saving comes before filling, so a step holds what the layer looked like before it: after
        // step(20) and step(30), undoing once gives 20. The mask is filled under the same step as
        // the pixels.
        ASSERT_TRUE(canvas->SaveUndo(hkImage, TileRect { 0, 0, 64, 48 }));
        fill(*view->CurrentBitmap, value);
        if (maskByte >= 0 && view->CurrentMask)
            fill(*view->CurrentMask, uint8_t(maskByte));
    }
    static void fill(TUnionBitmap& bitmap, uint8_t value)
    {
        ASSERT_TRUE(bitmap.BeginLineAccess());
        // The line is changed in the buffer that ReadLine returns and handed back with WriteLine.
        // Whole bytes are set, so on a one-bit mask 0xFF sets eight pixels at a time.
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            std::memset(bitmap.ReadLine(y), value, size_t(bitmap.GetBytesPerLine()));
            bitmap.WriteLine(y);
        }
        bitmap.EndLineAccess();
    }
    static std::vector<uint8_t> row(TUnionBitmap& bitmap, int32_t y)
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one. The bytes are copied out before line access
        // ends.
        EXPECT_TRUE(bitmap.BeginLineAccess());
        const uint8_t* line = bitmap.ReadLine(y);
        std::vector<uint8_t> out(line, line + bitmap.GetBytesPerLine());
        bitmap.EndLineAccess();
        return out;
    }
    // Using x as a byte offset holds only for 8-bit layers, with one byte per pixel.
    uint8_t pixel8(int x, int y) { return row(*view->CurrentBitmap, y)[size_t(x)]; }
};

// ---- the depth edit ---------------------------------------------------------------------------

struct DepthCase {
    const char* typed;
    int depth;
};

class UndoDepthTest : public UndoFormTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(UndoDepthTest, TypedDepthIsBroughtIntoRangeAndNotStored)
{
    makeCanvas(8);
    TUndoForm* form = open();
    ASSERT_NE(form, nullptr);
    const QString status = UserDezudezFile(QStringLiteral("status.ini"));
    // With the file gone beforehand, a MaxUndo entry found at the end could only have come from
    // this edit.
    QFile::remove(status);
    QLineEdit* edit = form->EUndoMax->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Selecting everything makes the typed digits replace the old depth instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(canvas->Undo->GetDepth(), GetParam().depth);
    EXPECT_EQ(form->EUndoMax->value(), GetParam().depth);
    EXPECT_FALSE(platform::TIniFile(status).ValueExists(QStringLiteral("Window"), QStringLiteral("MaxUndo")));
}

INSTANTIATE_TEST_SUITE_P(Depths, UndoDepthTest,
    ::testing::Values(DepthCase { "0", 1 }, DepthCase { "5000", 1000 }, DepthCase { "37", 37 }));

// ---- whole-image undo under a mirror run ------------------------------------------------------

struct MirrorCase {
    bool redo;
    int stepsBack;  // undone before the click, so UndoCount is 4 - stepsBack
    bool acts;
};

class UndoMirrorTest : public UndoFormTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(UndoMirrorTest, StepsBeforeTheMirrorRunStay)
{
    const MirrorCase& c = GetParam();
    makeCanvas(8);
    // Five steps leave UndoCount at 4: it runs one behind the number of steps, which is why the
    // window's text is compared with UndoCount plus one.
    for (uint8_t v = 10; v < 15; ++v)
        step(v);
    for (int i = 0; i < c.stepsBack; ++i)
        ASSERT_TRUE(canvas->UndoStep());
    LevelReflections mirror;
    ReflectionHook = &mirror;
    canvas->Reflection = reinterpret_cast<TReflection*>(&mirror);  // only its level is asked
    TUndoForm* form = open();
    const int before = canvas->Undo->UndoCount();
    QTest::mouseClick(c.redo ? form->RedoBtn : form->UndoBtn, Qt::LeftButton);
    const int moved = canvas->Undo->UndoCount() - before;
    EXPECT_EQ(moved, c.acts ? (c.redo ? 1 : -1) : 0);
    EXPECT_EQ(form->Edit2->text(), QString::number(canvas->Undo->UndoCount() + 1));
}

// With the run's level at 3, undo acts only above it (4 goes to 3, 3 stays), while redo acts from
// the level itself (3 goes to 4, 2 stays).
INSTANTIATE_TEST_SUITE_P(Levels, UndoMirrorTest,
    ::testing::Values(MirrorCase { false, 1, false },  // count 3 at level 3
        MirrorCase { false, 0, true },  // count 4
        MirrorCase { true, 2, false },  // count 2
        MirrorCase { true, 1, true }));  // count 3

TEST_F(UndoFormTest, EmptyHistoryShowsNothingToUndo)
{
    makeCanvas(8);
    TUndoForm* form = open();
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->UndoBtn->isEnabled());
    EXPECT_FALSE(form->UndoPen->isEnabled());
    EXPECT_EQ(form->height(), TUndoForm::WholeHeight);
}

TEST_F(UndoFormTest, EnterOnTheCanvasUndoesInWholeMode)
{
    makeCanvas(8);
    step(20);
    step(30);
    open();
    // Key code 13 goes through the palette to the active tool, here the undo window. The last step
    // saved the layer at 20, so that value returns.
    palette->ActiveToolKeyDown(canvas.get(), 13, Qt::NoModifier);
    EXPECT_EQ(pixel8(0, 0), 20);
}

// ---- undo by pen: colours ---------------------------------------------------------------------

struct ColourFitCase {
    int changed;  // colours of the older step the canvas no longer holds
    bool penEnabled;
};

class UndoPenColourTest : public UndoFormTest, public ::testing::WithParamInterface<ColourFitCase> {};

TEST_P(UndoPenColourTest, ChangedColoursGoAfterTheCanvasUseColour)
{
    const ColourFitCase& c = GetParam();
    makeCanvas(8);
    TPalette& colours = *canvas->Palette;
    colours.SetUseColor(250);
    // Red equals the index, so a colour found later tells which index it came from: 200 is (200,
    // 100, 50).
    for (int i = 2; i <= 250; ++i)
        colours.SetRGB(i, uint8_t(i), 100, 50);
    step(200);
    step(90);  // the step whose before-state (value 200 in the old colour) is painted back
    // Index 200 changes first, then 199. No pixel of the step painted back uses 199, yet it
    // counts, because the fit is judged by the palettes.
    for (int i = 0; i < c.changed; ++i)
        colours.SetRGB(200 - i, 1, 2, 3);
    TUndoForm* form = open();
    EXPECT_EQ(form->UndoPen->isEnabled(), c.penEnabled);
    if (!c.penEnabled)
        return;
    clickRadio(form->UndoPen);
    ASSERT_EQ(form->PenMode, 1);
    // The span covers x 3 to 12, so 12 is its last pixel and 13 the first one outside.
    form->SetHLine8(3, 4, 10);
    EXPECT_EQ(colours.GetUseColor(), 251);
    // Red sits in the low byte: 0xC8 is 200, 0x64 is 100 and 0x32 is 50. The mask drops the top
    // byte.
    EXPECT_EQ(colours.GetColorRef(251) & 0xFFFFFF, 0x3264C8u) << "the old colour of index 200";
    EXPECT_EQ(pixel8(3, 4), 251);
    EXPECT_EQ(pixel8(12, 4), 251);
    EXPECT_EQ(pixel8(13, 4), 90) << "beside the span the newer step stays";
}

// Colours in use end at 250 and the last index open to remapping is 251. One changed colour fits
// there; two would need 252, so the pen stays disabled.
INSTANTIATE_TEST_SUITE_P(Fits, UndoPenColourTest,
    ::testing::Values(ColourFitCase { 2, false }, ColourFitCase { 1, true }));

TEST(UndoPenColorMap, IndicesThatAreNotRemappedKeepTheirValue)
{
    TPalette canvas, older;
    canvas.SetUseColor(100);
    older.SetUseColor(255);
    for (int i : { 0, 7, 252, 253, 254, 255 })
        older.SetRGB(i, 9, 9, 9);  // differs from the canvas
    TUndoPenColorMap map;
    map.Build(canvas, older);
    // One colour to move after use colour 100 gives 101. Index 0 and 252 to 255 differ as well but
    // are left out.
    EXPECT_EQ(map.Highest, 101) << "only index 7 of 1..251 counts";
    EXPECT_EQ(map.Apply(canvas, older), 1);
    for (int i : { 0, 1, 99, 252, 253, 254, 255 })
        EXPECT_EQ(map.Map[size_t(i)], i) << i;
    EXPECT_EQ(map.Map[7], 101);
    EXPECT_EQ(canvas.GetUseColor(), 101);
}

// ---- undo by pen: masks of full-colour designs --------------------------------------------------

struct BitCase {
    int x, length;
    uint8_t byte0, byte1;  // the live mask after restoring set bits over a cleared row
};

class CopyRowBitsTest : public ::testing::TestWithParam<BitCase> {};

TEST_P(CopyRowBitsTest, OnlyTheSpansBitsChange)
{
    const BitCase& c = GetParam();
    // Live bits start clear and the older ones are all set, so a set bit marks a copied pixel. No
    // span reaches the third byte, which must stay zero.
    uint8_t live[3] = { 0, 0, 0 };
    const uint8_t before[3] = { 0xFF, 0xFF, 0xFF };
    CopyRowBits(live, before, c.x, c.length);
    EXPECT_EQ(live[0], c.byte0);
    EXPECT_EQ(live[1], c.byte1);
    EXPECT_EQ(live[2], 0);
}

// The leftmost pixel is the highest bit. Span 5, 8 covers pixels 5 to 12: the last three bits of
// the first byte (0x07) and the first five of the second (0xF8).
INSTANTIATE_TEST_SUITE_P(Spans, CopyRowBitsTest,
    ::testing::Values(BitCase { 5, 8, 0x07, 0xF8 }, BitCase { 0, 16, 0xFF, 0xFF }, BitCase { 3, 2, 0x18, 0x00 },
        BitCase { 8, 8, 0x00, 0xFF }, BitCase { 7, 1, 0x01, 0x00 }));

TEST_F(UndoFormTest, FullColourPenRestoresPixelsAndMaskBits)
{
    makeCanvas(24, 2);  // the upper layer has a mask, one bit per pixel
    ASSERT_NE(view->CurrentMask, nullptr);
    ASSERT_EQ(view->CurrentMask->BitsPerPixel, 1);
    step(0x40, 0xFF);
    step(0x90, 0x00);
    TUndoForm* form = open();
    ASSERT_TRUE(form->UndoPen->isEnabled());
    clickRadio(form->UndoPen);
    form->SetHLine24(5, 2, 8);
    const std::vector<uint8_t> mask = row(*view->CurrentMask, 2);
    EXPECT_EQ(mask[0], 0x07);
    EXPECT_EQ(mask[1], 0xF8);
    EXPECT_EQ(mask[2], 0x00);
    // Pixels 5 to 12 are restored at three bytes each. The checks take the bytes on both sides of
    // each end: the last of pixel 4, the first of 5, the last of 12 and the first of 13.
    const std::vector<uint8_t> pixels = row(*view->CurrentBitmap, 2);
    EXPECT_EQ(pixels[3 * 4 + 2], 0x90);
    EXPECT_EQ(pixels[3 * 5], 0x40);
    EXPECT_EQ(pixels[3 * 12 + 2], 0x40);
    EXPECT_EQ(pixels[3 * 13], 0x90);
}

TEST_F(UndoFormTest, RunStepsFurtherBackAndWholeLeavesPenMode)
{
    makeCanvas(8);
    step(10);
    step(20);
    step(30);
    TUndoForm* form = open();
    clickRadio(form->UndoPen);
    EXPECT_EQ(form->height(), TUndoForm::PenHeight);
    EXPECT_TRUE(form->BitBtn2->isVisible());
    EXPECT_FALSE(form->UndoBtn->isEnabled()) << "pen mode holds the history";
    EXPECT_FALSE(form->RedoBtn->isEnabled());
    // The pen starts with the newest step, whose saved state is 20; the button then moves it one
    // step back, to the state of 10.
    form->SetHLine8(0, 0, 1);
    EXPECT_EQ(pixel8(0, 0), 20);
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    form->SetHLine8(1, 0, 1);
    EXPECT_EQ(pixel8(1, 0), 10);
    clickRadio(form->UndoAll);
    EXPECT_EQ(form->PenMode, 0);
    // Choosing whole mode ends the pen's hold on the history: PenStart returns to -1 and the undo
    // button works again.
    EXPECT_EQ(canvas->Undo->PenStart, -1);
    EXPECT_EQ(form->height(), TUndoForm::WholeHeight);
    EXPECT_TRUE(form->UndoBtn->isEnabled());
}

} // namespace
