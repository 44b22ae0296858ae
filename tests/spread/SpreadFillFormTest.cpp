// The Spread Fill window on a real document with the palette window: the
// grade editing, "SpreadFill.ini" and drags on the canvas.
#include "spread/SpreadFill.h"

#include "colour_controls/ColorSelector.h"
#include "imaging/Undo.h"
#include "palette/PaletteTestDocument.h"
#include "pens/ColourSpread.h"
#include "platform/IniFile.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using palettetest::Document;
using palettetest::Messages;

namespace {

// A drag from column 0 to 39 spans 39 pixels, which divides by three. Column 13 is therefore
// exactly one third of the way, where a grade of three steps needs no dither.
constexpr int32_t DesignW = 40, DesignH = 8;

// Holds one document and one form for each test. A test calls open itself, because some must write
// the settings file before the form reads it.
class SpreadFillFormTest : public ::testing::Test {
protected:
    void open(int bpp, uint16_t useColor = 30)
    {
        // A test that prepares the settings makes its document first, and open then keeps it. In
        // that case the depth and the use colour passed here have no effect.
        if (!doc)
            doc = std::make_unique<Document>(bpp, DesignW, DesignH, useColor);
        form = std::make_unique<TSpreadFillForm>();
        form->show();
        // The form is shown before it is initialised, and only after this call do the tests rely
        // on its settings and its link to the document.
        form->InitForm();
    }
    void TearDown() override
    {
        // The form works on the document, so it goes first. The order of the members below gives
        // the same sequence when the fixture is destroyed.
        form.reset();
        doc.reset();
    }

    // Mouse events at the canvas points of two design pixels. Sent as
    // events of their own: QTest takes the point (0, 0) for "the widget's
    // centre", which would move a drag from the design's corner.
    void drag(QPoint from, QPoint to)
    {
        VQLayerImage* view = doc->View;
        auto send = [view](QEvent::Type type, QPoint bitmap, Qt::MouseButton button, Qt::MouseButtons held) {
            // Goes through the view's own mapping from design pixels to canvas points, so the drag
            // hits the intended pixels at whatever zoom or scroll position the view has.
            const QPointF at(view->BitmapToCanvasX(bitmap.x()), view->BitmapToCanvasY(bitmap.y()));
            QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        };
        // Qt passes the button that caused the event and the buttons held after it as two values.
        // A move has no causing button but still holds the left one, and a release names the left
        // button and holds none.
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    void typeGap(int value)
    {
        // Selecting the text first makes the typed digits replace the old value instead of joining
        // it.
        form->seGap->selectAll();
        QTest::keyClicks(form->seGap, QString::number(value));
    }

    std::unique_ptr<Document> doc;
    std::unique_ptr<TSpreadFillForm> form;
};

TEST_F(SpreadFillFormTest, GapEditStoresOneLessThanShownAndRefusesWhatPassesThePalette)
{
    open(8, 200);
    Messages messages;
    // The slider position picks the segment to edit: position 1 edits Gaps[0], and position 0
    // edits none.
    form->TrackBar->setValue(1);
    ASSERT_TRUE(form->seGap->isEnabled());
    // The box shows the colours of a segment with both ends counted, one more than the steps
    // stored. A shown 1 still stores one step, since a segment cannot have fewer.
    for (const auto& [shown, gap] : std::vector<std::pair<int, int>> {{1, 1}, {2, 1}, {10, 9}, {50, 49}}) {
        typeGap(shown);
        EXPECT_EQ(form->Grade.Gaps[0], gap) << shown;
    }
    EXPECT_TRUE(messages.Shown.empty()) << "201 + 50 steps fit below 252";
    // A gap of 49 steps has 50 entries with both ends counted, here 201 to 250.
    EXPECT_EQ(form->GradeTable.size(), 50u);
    // Shown 51 means 50 steps and 51 entries, and 201 + 51 reaches 252, the first sum refused. One
    // message appears and the gap falls back to 1, which the box shows as 2.
    typeGap(51);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(InfoNoPaletteRoom));
    EXPECT_EQ(form->Grade.Gaps[0], 1) << "the segment goes back to one step";
    EXPECT_EQ(form->seGap->value(), 2);
    form->TrackBar->setValue(0);
    EXPECT_FALSE(form->seGap->isEnabled()) << "position 0 stands for no gap";
}

TEST_F(SpreadFillFormTest, PicksDeleteAndDeleteAllByMouse)
{
    open(8);
    // The palette's choice is set before the form is told of it, as a real pick would leave it.
    // Five picks fill the grade, the sixth stores nothing and the seventh replaces colour 0, hence
    // 16 in front and the slider at 1.
    for (int pick = 0; pick < 7; ++pick)
        doc->Grid().SetChoiceIndex(uint8_t(10 + pick)), form->ChoiceColorChanged(10 + pick);
    EXPECT_EQ(form->ColorCount(), 5);
    EXPECT_EQ(form->TrackBar->value(), 1);
    EXPECT_EQ(form->Grade.Colors, (std::array<uint8_t, 5> {16, 11, 12, 13, 14}));
    // Right on the middle of five blocks of 28 pixels: slot 2.
    QTest::mousePress(form->ImageGrade2, Qt::RightButton, Qt::NoModifier, QPoint(70, 10));
    // The strip is 140 pixels wide, so x = 70 falls at 70 / 28 = 2.5, inside slot 2.
    EXPECT_EQ(form->ClickedSlot, 2);
    // The press only records the slot. The menu's handler is called directly to bring the items up
    // to date, without opening a menu that would wait for input.
    form->PopupGradePopup();
    ASSERT_TRUE(form->miDelete->isEnabled());
    form->miDelete->trigger();
    // Colour 12 in slot 2 goes, the later colours move up by one, and the slider's maximum follows
    // the count.
    EXPECT_EQ(form->ColorCount(), 4);
    EXPECT_EQ(form->TrackBar->maximum(), 4);
    EXPECT_EQ((std::array<uint8_t, 4> {form->Grade.Colors[0], form->Grade.Colors[1], form->Grade.Colors[2], form->Grade.Colors[3]}),
        (std::array<uint8_t, 4> {16, 11, 13, 14}));
    form->miDeleteAll->trigger();
    // Deleting all leaves two colours, the smallest grade there is, so the delete item is then
    // disabled.
    EXPECT_EQ(form->ColorCount(), 2);
    EXPECT_EQ(form->Grade.Colors[0], 1);
    form->PopupGradePopup();
    EXPECT_FALSE(form->miDelete->isEnabled());
}

TEST_F(SpreadFillFormTest, SettingsAreHeldToTheirRangesAndStaleKeysGo)
{
    doc = std::make_unique<Document>(8, DesignW, DesignH);
    {
        platform::TIniFile ini(TSpreadFillForm::SettingsFile());
        // More colours than the grade's five slots, a gap below 1 and an unknown type. Each bad
        // value must be corrected on its own, without dropping good ones such as gap 1 = 4.
        ini.WriteInteger(QStringLiteral("TrackBar"), QStringLiteral("Max"), 9);
        ini.WriteInteger(QStringLiteral("Gap"), QStringLiteral("0"), 0);
        ini.WriteInteger(QStringLiteral("Gap"), QStringLiteral("1"), 4);
        ini.WriteInteger(QStringLiteral("DrawType"), QStringLiteral("Type"), 7);
        for (int i = 0; i < 9; ++i)
            ini.WriteInteger(QStringLiteral("Color"), QString::number(i), 20 + i);
        // Writes the values to disk now, because the form reads the file through an object of its
        // own.
        ASSERT_TRUE(ini.UpdateFile());
    }
    open(8);
    EXPECT_EQ(form->ColorCount(), 5) << "Max 9 held to 5";
    EXPECT_EQ(form->Grade.Gaps[0], 1) << "gap 0 held to 1";
    EXPECT_EQ(form->Grade.Gaps[1], 4) << "the other values stay";
    EXPECT_EQ(form->Grade.Colors[4], 24);
    EXPECT_EQ(form->DrawType, TSpreadFillForm::dtLinear) << "type 7 becomes linear";
    // Down to three colours, then close: keys 3.. up to the stored 9 go.
    form->miDeleteAll->trigger();
    // Starting from the two colours left by deleting all, the first two picks fill them and the
    // third extends the grade to three.
    form->ChoiceColorChanged(40);
    form->ChoiceColorChanged(41);
    form->ChoiceColorChanged(42);
    ASSERT_EQ(form->ColorCount(), 3);
    // Closing the tool is what writes the settings, so the file is read back only after this call.
    form->CloseTool();
    platform::TIniFile ini(TSpreadFillForm::SettingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TrackBar"), QStringLiteral("Max"), 0), 3);
    for (int i = 3; i <= 9; ++i) {
        // The default of -1 cannot be a stored colour or gap, so getting it back proves that the
        // key is gone and not merely set to 0.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Color"), QString::number(i), -1), -1) << i;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Gap"), QString::number(i), -1), -1) << i;
    }
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Color"), QStringLiteral("2"), -1), 42);
    // Deleting all colours resets the count but not the gaps, so the 4 loaded for segment 1 is
    // still there to be saved.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Gap"), QStringLiteral("1"), -1), 4);
}

TEST_F(SpreadFillFormTest, StoredSingleTypeOnPaletteDesignIsTheGradeOfItsShape)
{
    doc = std::make_unique<Document>(8, DesignW, DesignH);
    {
        platform::TIniFile ini(TSpreadFillForm::SettingsFile());
        ini.WriteInteger(QStringLiteral("DrawType"), QStringLiteral("Type"), 3);
        ASSERT_TRUE(ini.UpdateFile());
    }
    open(8);
    // On a palette design the stored type loads as the circular grade with Single off, and the
    // matching button shows it. The shape survives although the single form does not.
    EXPECT_EQ(form->DrawType, TSpreadFillForm::dtCirculate);
    EXPECT_FALSE(form->Single);
    EXPECT_TRUE(form->rzmtbtCirculate->isChecked());
}

TEST_F(SpreadFillFormTest, DragPaintsTheGradeIntoNewEntriesAsOneUndoStep)
{
    open(8, 30);
    form->ChoiceColorChanged(5);
    form->ChoiceColorChanged(9);
    // After two picks the slider stands past the first segment. It goes back to 1 so that the gap
    // typed next belongs to the step from colour 5 to colour 9.
    form->TrackBar->setValue(1);
    typeGap(4);  // three steps from colour 5 to 9: four entries
    QTest::mouseClick(form->rzmtbtLinear, Qt::LeftButton);
    const int stepsBefore = doc->Form->Undo->Count();
    // Read before the drag, since the fill overwrites this entry and the undo has to bring the old
    // value back.
    const uint32_t entry31 = doc->Form->Palette->GetColorRef(31);
    drag(QPoint(0, 2), QPoint(39, 2));
    EXPECT_EQ(doc->Form->Undo->Count(), stepsBefore + 1);
    EXPECT_EQ(doc->Form->Palette->GetUseColor(), 34) << "entries 31..34 hold the grade";
    EXPECT_EQ(doc->Form->Palette->GetColorRef(31), doc->Form->Palette->GetColorRef(5));
    EXPECT_EQ(doc->Form->Palette->GetColorRef(34), doc->Form->Palette->GetColorRef(9));
    EXPECT_EQ(doc->Pixel(0, 0), 31u);
    // The drag ran along row 2, but a linear grade depends only on the place along the drag, so
    // every row ends on the last entry.
    EXPECT_EQ(doc->Pixel(39, 7), 34u);
    EXPECT_EQ(doc->Pixel(13, 4), 32u) << "t = 1/3 is step 1 exactly";
    // A single undo must take back the pixels, the use colour and the entries together.
    ASSERT_TRUE(doc->Form->Undo->Undo(false));
    EXPECT_EQ(doc->Pixel(0, 0), 1u);
    EXPECT_EQ(doc->Form->Palette->GetUseColor(), 30);
    EXPECT_EQ(doc->Form->Palette->GetColorRef(31), entry31);
}

TEST_F(SpreadFillFormTest, ZReversesOnlyTheNextGrade)
{
    open(24);
    form->ChoiceColorChanged(5);
    form->ChoiceColorChanged(9);
    QTest::mouseClick(form->rzmtbtLinear, Qt::LeftButton);
    const uint32_t first = doc->Form->Palette->GetColorRef(5), last = doc->Form->Palette->GetColorRef(9);
    // Pixels read in COLORREF order.
    auto asPixel = [](uint32_t c) { return c & 0xFFFFFF; };
    // 90 is the key code of Z. The key affects one drag only, so the second drag below, made
    // without it, runs forward again.
    form->MainImageKeyDown(90);
    drag(QPoint(0, 0), QPoint(39, 0));
    EXPECT_EQ(doc->Pixel(0, 3), asPixel(last));
    EXPECT_EQ(doc->Pixel(39, 3), asPixel(first));
    drag(QPoint(0, 0), QPoint(39, 0));
    EXPECT_EQ(doc->Pixel(0, 3), asPixel(first));
}

TEST_F(SpreadFillFormTest, SelectColorWithBlockColorUpFillsTheRectangleOfChosenColours)
{
    open(8);
    // Odd columns hold the colour to be chosen and even ones do not, so neighbouring pixels show
    // the selection at work inside the rectangle.
    doc->Paint([](int32_t x, int32_t, uint8_t* p) { *p = x % 2 ? 7 : 1; });
    // A check box answers clicks on its indicator and text only, and the widget's centre may lie
    // beyond both, so the click goes near the left edge.
    QTest::mouseClick(form->rzcbSelectColor, Qt::LeftButton, Qt::NoModifier, QPoint(8, form->rzcbSelectColor->height() / 2));
    ASSERT_TRUE(form->SelectColor);
    ASSERT_TRUE(form->SpeedButtonDelete->isEnabled());
    QTest::mouseClick(form->SpeedButtonDelete, Qt::LeftButton);  // "Insert Color": picks go to the selector
    // With inserting on, the pick joins the selector's list and leaves the grade's colours alone.
    form->ChoiceColorChanged(7);
    EXPECT_EQ(form->ColorSelector->GetCount(), 1);
    drag(QPoint(10, 2), QPoint(20, 5));
    // The use colour is 30, so the grade's entries start at 31 and a painted pixel reads at least
    // that.
    EXPECT_GE(doc->Pixel(11, 3), 31u) << "a chosen pixel in the rectangle";
    EXPECT_EQ(doc->Pixel(12, 3), 1u) << "not chosen";
    EXPECT_EQ(doc->Pixel(11, 1), 7u) << "outside the rectangle";
    EXPECT_EQ(doc->Pixel(21, 3), 7u);
}

TEST_F(SpreadFillFormTest, SingleWaveOnFullColour)
{
    open(24);
    doc->Grid().SetChoiceIndex(5);
    QTest::mouseClick(form->rzmtbtSingleLinear, Qt::LeftButton);
    ASSERT_TRUE(form->Single);
    EXPECT_FALSE(form->rzpnGrade->isVisible());
    for (QSpinBox* spin : {form->spEditWlength, form->spEditWheight}) {
        // The old text is selected before typing, and the values are checked afterwards, because a
        // spin box can refuse or limit what is typed.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, spin == form->spEditWlength ? QStringLiteral("1") : QStringLiteral("100"));
    }
    ASSERT_EQ(form->spEditWlength->value(), 1);
    ASSERT_EQ(form->spEditWheight->value(), 100);
    const uint32_t start = doc->Pixel(0, 1);
    const uint32_t under = doc->Pixel(19, 1);
    // The drag ends at 38 and not at the edge, so that column 19 is exactly half way. There a
    // single wave has no weight and the pixel must equal the one read before.
    drag(QPoint(0, 0), QPoint(38, 0));
    EXPECT_NE(doc->Pixel(0, 1), start) << "full weight at t = 0";
    EXPECT_EQ(doc->Pixel(0, 1), form->SingleColor & 0xFFFFFF) << "full weight at t = 0";
    EXPECT_EQ(doc->Pixel(19, 1), under) << "no weight at t = 0.5";
}

} // namespace
