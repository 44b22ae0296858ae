// The repeat redraw while the undo window paints older pixels back: the
// repeat drawers read the newest step to find what changed, and the undo
// brush must afterwards read the steps the user marked again, with no pixel
// of the document changed by that.
#include "MainImageTestSupport.h"

#include "imaging/Undo.h"
#include "imaging/UndoManager.h"

#include <cstring>

namespace {

using namespace mainimagetest;

constexpr int32_t PenUndoW = 520, PenUndoH = 24;  // two tiles across
constexpr int UndoTool = 23;

// Stands for the repeat drawers: like them it reads the before-state of the
// newest step of the bitmap it propagates.
class ReadingDrawers : public TRepeatHook {
public:
    void DrawRepeatUnit(TMainImageForm* form, bool mask) override
    {
        masks.push_back(mask);
        TUnionBitmap* bitmap = mask ? form->iMainImage->ViewMask() : form->iMainImage->ActiveImage();
        ASSERT_TRUE(bitmap->BeginUndoRead(nullptr));
        bitmap->EndUndoLineAccess();
    }
    std::vector<bool> masks;
};

void fillRows(TUnionBitmap& bitmap, int32_t top, int32_t bottom, uint8_t value)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = top; y < bottom; ++y) {
        std::memset(bitmap.ReadLine(y), value, size_t(bitmap.GetBytesPerLine()));
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

class PenUndoRepeatTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        RepeatHook = &drawers;
        makeWindow(PenUndoW, PenUndoH);
        RGBQUAD colors[256] {};
        auto mask = std::make_unique<TUnionBitmap>();
        ASSERT_TRUE(mask->Create(PenUndoW, PenUndoH, colors, 8));
        view().SetMask(mask.release());
    }
    void TearDown() override
    {
        RepeatHook = nullptr;
        WindowFixture::TearDown();
    }

    TUnionBitmap& viewMask() { return *view().Mask; }
    TUndo& history() { return *form->Undo; }

    void step(TUnionBitmap& bitmap, THistoryKind kind, uint8_t value, int32_t rows = PenUndoH)
    {
        ASSERT_TRUE(form->SaveUndo(kind, TileRect {0, 0, PenUndoW, PenUndoH}));
        fillRows(bitmap, 0, rows, value);
    }

    // What the undo brush reads at a point on either tile.
    std::vector<uint8_t> brushReads(TUnionBitmap& bitmap)
    {
        EXPECT_TRUE(bitmap.BeginUndoLineAccess());
        std::vector<uint8_t> read {bitmap.ReadUndoLine(10)[100], bitmap.ReadUndoLine(20)[500]};
        bitmap.EndUndoLineAccess();
        return read;
    }

    void enterPenUndo(int tool, bool penMode)
    {
        hooks.tools.activeTool = tool;
        hooks.tools.penUndo = penMode;
        history().BeginPenUndo();
        ASSERT_TRUE(history().PenStepBack());
    }

    ReadingDrawers drawers;
};

struct ModeCase {
    const char* name;
    int tool;
    bool penMode;
    uint8_t read;  // what the brush reads after the redraw
};

class PenUndoModeTest : public PenUndoRepeatTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PenUndoModeTest, TheBrushReadsTheMarkedStepsAfterTheRedraw)
{
    const ModeCase& c = GetParam();
    step(image(), hkImage, 11);
    step(image(), hkImage, 22);
    step(image(), hkImage, 33);
    enterPenUndo(c.tool, c.penMode);  // marks the step that painted 33
    ASSERT_EQ(brushReads(image()), (std::vector<uint8_t> {22, 22}));
    step(image(), hkImage, 22, 5);  // a stroke of the undo brush
    const Bytes painted = pixels(image());

    form->DrawRepeat(false, true, true);

    EXPECT_EQ(drawers.masks, std::vector<bool> {false});
    EXPECT_EQ(brushReads(image()), (std::vector<uint8_t> {c.read, c.read}));
    EXPECT_EQ(pixels(image()), painted);
}

const ModeCase modeCases[] = {
    {"PenUndo", UndoTool, true, 22},
    {"WholeUndo", UndoTool, false, 33},  // the drawers' view stays
    {"OtherTool", 5, true, 33},
};

INSTANTIATE_TEST_SUITE_P(Modes, PenUndoModeTest, ::testing::ValuesIn(modeCases),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(PenUndoRepeatTest, MarkedStepsStayForTheNextStepBackAndForUndo)
{
    step(image(), hkImage, 11);
    step(image(), hkImage, 22);
    step(image(), hkImage, 33);
    enterPenUndo(UndoTool, true);
    step(image(), hkImage, 22, 5);
    form->DrawRepeat(false, false, true);

    ASSERT_TRUE(history().PenStepBack());  // the step that painted 22 joins the marked range
    EXPECT_EQ(brushReads(image()), (std::vector<uint8_t> {11, 11}));
    form->DrawRepeat(false, false, true);
    EXPECT_EQ(brushReads(image()), (std::vector<uint8_t> {11, 11}));

    history().EndPenUndo();
    ASSERT_TRUE(form->UndoStep());  // the stroke
    EXPECT_EQ(pixels(image())[0], 33);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image())[0], 22);
}

TEST_F(PenUndoRepeatTest, MaskModeReselectsTheViewMaskToo)
{
    step(image(), hkImage, 11);
    step(viewMask(), hkViewMask, 0x41);
    step(viewMask(), hkViewMask, 0x42);
    enterPenUndo(UndoTool, true);  // marks the mask step that painted 0x42
    step(viewMask(), hkViewMask, 0x41, 5);
    const Bytes image0 = pixels(image());
    const Bytes mask0 = pixels(viewMask());

    form->DrawRepeat(false, false, true);  // the newest entry is a mask entry

    EXPECT_EQ(drawers.masks, std::vector<bool> {true});
    EXPECT_EQ(brushReads(viewMask()), (std::vector<uint8_t> {0x41, 0x41}));
    EXPECT_EQ(pixels(viewMask()), mask0);
    EXPECT_EQ(pixels(image()), image0);
}

} // namespace
