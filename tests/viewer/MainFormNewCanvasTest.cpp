// The "New Canvas" dialog, and File > New through it.
#include "viewer/MainFormTestSupport.h"

#include "colour/Palette.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

using namespace frametest;

namespace {

// Works the New Canvas dialog through its widgets and compares three things that can differ: the
// texts in its list, the figures in its edits and the size in dots kept in CanvasSize. The edits
// show those dots in the chosen unit. The later tests run File > New in a main frame, whose
// ExecModal hook is replaced by a function that presses the dialog's buttons and returns its
// result, so no modal loop waits for a user. They then check the canvas made: its size, depth,
// name and background.
class NewCanvasTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The program-wide texts, as the frame loads them at start-up.
        MessageStrings.LoadStrings(BinFolder, LanguageName, "Message");
        CommonStrings.LoadStrings(BinFolder, LanguageName, "Common");
    }
    static void chooseUnit(TNewCanvasForm& dialog, int item)  // 0 Cm, 1 Inch, 2 Dot
    {
        // click sends the button's clicked signal as a user's press would; setting the checked
        // state alone would not.
        dialog.rgUnitItems->button(item)->click();
    }
    static void chooseEntry(TNewCanvasForm& dialog, int entry)
    {
        // The change handler is then called by hand, because setCurrentIndex does not send the
        // combo box's activated signal, which Qt keeps for a choice made by the user.
        dialog.cbSizeType->setCurrentIndex(entry);
        dialog.cbSizeTypeChange();
    }
    static void type(TNumEdit* edit, const QString& text)
    {
        // With the old text selected, the first key replaces it. The keys arrive one at a time, so
        // the edit passes through 1, 10 and 100 on the way to 1000.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static QSize record(const TNewCanvasForm& dialog)
    {
        return QSize(dialog.CanvasSize.Width, dialog.CanvasSize.Height);
    }
};

} // namespace

TEST_F(NewCanvasTest, OpensOnA4PortraitAt160DpiInCentimetres)
{
    TNewCanvasForm dialog;
    EXPECT_EQ(dialog.windowTitle(), "New Canvas");
    EXPECT_EQ(dialog.Label2->text(), "Width :");
    EXPECT_EQ(dialog.Label4->text(), "Height :");
    EXPECT_EQ(dialog.cbSizeType->currentIndex(), 0);
    EXPECT_EQ(dialog.cbSizeType->count(), 9);
    EXPECT_EQ(dialog.cbSizeType->itemText(0), "A4 Size (19.812 Cm * 27.94 Cm)");
    EXPECT_EQ(dialog.cbSizeType->itemText(8), "User Defines");
    EXPECT_TRUE(dialog.rbPort->isChecked());
    EXPECT_EQ(dialog.seDPI->value(), 160);
    EXPECT_EQ(dialog.Unit, TNewCanvasForm::unitCm);
    // The figure comes from the dots: 7.8 inches at 160 are cut to 1247, and 1247 / 160 * 2.54
    // gives 19.796. The list shows the paper's own width, 7.8 * 2.54 = 19.812.
    EXPECT_EQ(dialog.edWidth->text(), "19.796");
    EXPECT_EQ(dialog.edHeight->text(), "27.94");
    EXPECT_EQ(dialog.Label3->text(), "Cm");
    // A fixed paper locks the edits; the entry User Defines opens them.
    EXPECT_FALSE(dialog.edWidth->isEnabled());
    EXPECT_FALSE(dialog.Label2->isEnabled());
    // Showing the centimetres stores nothing: the paper's dots stay.
    EXPECT_EQ(dialog.CanvasSize.PaperKind, pkA4);
    EXPECT_EQ(dialog.CanvasSize.DPI, 160);
    EXPECT_EQ(record(dialog), QSize(1247, 1760));
}

TEST_F(NewCanvasTest, DotTextsOfThePapersAtAResolution)
{
    struct Case {
        int dpi;
        int entry;
        const char* text;
    };
    // A side is its inches times the resolution, cut and not rounded: A3 at 200 is 11 * 200 = 2200
    // wide, and 15.6 * 200 gives 3119 and not 3120.
    const Case cases[] = {
        { 200, 1, "A3 Size (2200 Dot * 3119 Dot)" },
        { 160, 0, "A4 Size (1247 Dot * 1760 Dot)" },
        { 160, 1, "A3 Size (1760 Dot * 2495 Dot)" },
        { 160, 4, "A0 Size (4991 Dot * 7040 Dot)" },
        { 160, 5, "Letter Size (1280 Dot * 1648 Dot)" },
        { 160, 6, "Legal Size (1280 Dot * 2111 Dot)" },
        { 150, 0, "A4 Size (1169 Dot * 1650 Dot)" },  // 150 x 7.8 lies just below 1170
    };
    for (const Case& c : cases)
        EXPECT_EQ(TNewCanvasForm::SizeTexts(TNewCanvasForm::unitDot, c.dpi)[c.entry], c.text) << c.dpi;
    // With the third argument set, the texts come in dots although the unit passed is centimetres.
    // A4 and A3 then have a space after the bracket, and A2 has none.
    const QStringList afterExit = TNewCanvasForm::SizeTexts(TNewCanvasForm::unitCm, 160, true);
    EXPECT_EQ(afterExit[0], "A4 Size ( 1247 Dot * 1760 Dot)");
    EXPECT_EQ(afterExit[1], "A3 Size ( 1760 Dot * 2495 Dot)");
    EXPECT_EQ(afterExit[2], "A2 Size (2495 Dot * 3520 Dot)");
    EXPECT_EQ(TNewCanvasForm::SizeTexts(TNewCanvasForm::unitInch, 160)[7], "Tabloid Size (10.3 Inch * 16.0 Inch)");
}

TEST_F(NewCanvasTest, LandscapePaperInDotsAfterAResolutionChange)
{
    TNewCanvasForm dialog;
    chooseUnit(dialog, 2);
    dialog.rbLand->click();
    // Going to 200 and back works the paper's sides out again, and the landscape swap has to last
    // through both changes.
    dialog.seDPI->setValue(200);
    dialog.seDPI->setValue(160);
    EXPECT_EQ(record(dialog), QSize(1760, 1247));
    EXPECT_EQ(dialog.CanvasSize.Landscape, 1);
    // The edits show the paper's portrait sides.
    EXPECT_EQ(dialog.edWidth->text(), "1247");
    EXPECT_EQ(dialog.edHeight->text(), "1760");
    EXPECT_EQ(dialog.cbSizeType->itemText(0), "A4 Size (1247 Dot * 1760 Dot)");
}

TEST_F(NewCanvasTest, UserDefinedSizeKeepsItsDotsThroughOtherUnits)
{
    TNewCanvasForm dialog;
    chooseUnit(dialog, 2);
    chooseEntry(dialog, TNewCanvasForm::UserDefinedEntry);
    EXPECT_EQ(dialog.CanvasSize.PaperKind, pkCustom);
    EXPECT_TRUE(dialog.edWidth->isEnabled());
    EXPECT_FALSE(dialog.GroupBox2->isEnabled());
    type(dialog.edWidth, "1000");
    type(dialog.edHeight, "800");
    EXPECT_EQ(record(dialog), QSize(1000, 800));
    chooseUnit(dialog, 0);
    // 1000 / 160 * 2.54 = 15.875 and 800 / 160 * 2.54 = 12.7. The display changes with the unit
    // while the record stays at 1000 by 800.
    EXPECT_EQ(dialog.edWidth->text(), "15.875");
    EXPECT_EQ(dialog.edHeight->text(), "12.7");
    EXPECT_EQ(record(dialog), QSize(1000, 800));
    // The way back to dots leads through inches, where 1000 dots are 6.25, and has to end at the
    // same figures.
    chooseUnit(dialog, 1);
    chooseUnit(dialog, 2);
    EXPECT_EQ(dialog.edWidth->text(), "1000");
    EXPECT_EQ(dialog.edHeight->text(), "800");
    // In inches a size typed is the value times the resolution, cut.
    chooseUnit(dialog, 1);
    type(dialog.edWidth, "2.5");
    // 2.5 * 160 = 400; here typing does change the record, unlike a change of unit.
    EXPECT_EQ(dialog.CanvasSize.Width, 400);
}

// A4 taken over as a size of the user's own keeps its figures in every unit.
TEST_F(NewCanvasTest, APaperTakenOverAsUserDefinedKeepsItsFigures)
{
    TNewCanvasForm dialog;
    ASSERT_EQ(dialog.edWidth->text(), "19.796");
    chooseEntry(dialog, TNewCanvasForm::UserDefinedEntry);
    EXPECT_EQ(dialog.edWidth->text(), "19.796");
    EXPECT_EQ(dialog.edHeight->text(), "27.94");
    // Reading the edit back would lose a dot: 19.796 / 2.54 * 160 is about 1246.99, which is cut
    // to 1246. The record therefore has to stay as the paper left it.
    EXPECT_EQ(record(dialog), QSize(1247, 1760));
    chooseUnit(dialog, 2);
    EXPECT_EQ(dialog.edWidth->text(), "1247");
    EXPECT_EQ(dialog.edHeight->text(), "1760");
    chooseUnit(dialog, 0);
    EXPECT_EQ(dialog.edWidth->text(), "19.796");
    EXPECT_EQ(record(dialog), QSize(1247, 1760));
}

// The unit chosen is the one the next dialog opens with.
TEST_F(NewCanvasTest, TheNextDialogOpensInTheUnitChosen)
{
    {
        // This dialog is gone before the next one is made, and no button closed it, so the unit is
        // remembered without an OK.
        TNewCanvasForm dialog;
        chooseUnit(dialog, 1);
    }
    TNewCanvasForm again;
    EXPECT_EQ(again.Unit, TNewCanvasForm::unitInch);
    EXPECT_TRUE(again.rgUnitItems->button(1)->isChecked());
    EXPECT_EQ(again.Label3->text(), "Inch");
}

TEST_F(NewCanvasTest, DefaultClosesWithA4PortraitAt160WhateverWasChosen)
{
    TNewCanvasForm dialog;
    // Paper, direction and resolution are moved away from the defaults first, so a value left over
    // would show in the checks below.
    chooseEntry(dialog, 3);
    dialog.rbLand->click();
    dialog.seDPI->setValue(300);
    dialog.BtnDefault->click();
    // Default resets and accepts in one step, so the caller goes on as it does after OK.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CanvasSize.PaperKind, pkA4);
    EXPECT_EQ(dialog.CanvasSize.Landscape, 0);
    EXPECT_EQ(dialog.CanvasSize.DPI, 160);
    EXPECT_EQ(record(dialog), QSize(1247, 1760));
}

TEST_F(NewCanvasTest, LeavingTheResolutionBoxShowsDotTextsUntilTheNextChange)
{
    TNewCanvasForm dialog;
    dialog.seDPI->setValue(200);
    // Calls the handler for leaving the box directly, so the test needs no change of focus.
    dialog.seDPIExit();
    // 200 x 7.8 lies just below 1560.
    EXPECT_EQ(dialog.cbSizeType->itemText(0), "A4 Size ( 1559 Dot * 2200 Dot)");
    // 1559 / 200 * 2.54 = 19.799, as it stood since the resolution changed.
    EXPECT_EQ(dialog.edWidth->text(), "19.799");  // the edits are not touched
    // Portrait is already checked, but the click still runs the update that brings the list back
    // to centimetres. Those do not depend on the resolution, so the text is the same as at 160.
    dialog.rbPort->click();
    EXPECT_EQ(dialog.cbSizeType->itemText(0), "A4 Size (19.812 Cm * 27.94 Cm)");
}

TEST_F(NewCanvasTest, StartsFromTheStoredPaperAndResolution)
{
    struct Case {
        const char* size;
        const char* dpi;
        int entry;
        uint8_t kind;
        int expectedDpi;
    };
    // The stored number counts the custom kind as 5, while the list has User Defines last. Legal,
    // stored as 7, therefore sits one place lower, at entry 6.
    const Case cases[] = {
        { "1", "200", 1, pkA3, 200 },
        { "7", "160", 6, pkLegal, 160 },
        { "5", "160", 0, pkA4, 160 },  // custom has no size: A4
        { "12", "160", 0, pkA4, 160 },
        { "0", "20", 0, pkA4, 160 },  // a resolution outside 50..1000 is refused
        { "0", "5000", 0, pkA4, 160 },
    };
    for (const Case& c : cases) {
        // Both values are written before the dialog is made, because it takes them up as it opens.
        writeStatus("MainImage", "Size", c.size);
        writeStatus("CanvasInfor", "DPI", c.dpi);
        TNewCanvasForm dialog;
        EXPECT_EQ(dialog.cbSizeType->currentIndex(), c.entry) << c.size;
        EXPECT_EQ(dialog.CanvasSize.PaperKind, c.kind) << c.size;
        EXPECT_EQ(dialog.seDPI->value(), c.expectedDpi) << c.dpi;
        EXPECT_EQ(dialog.CanvasSize.DPI, c.expectedDpi) << c.dpi;
    }
}

TEST_F(NewCanvasTest, EnteringAnEmptySizeEditWarns)
{
    TNewCanvasForm dialog;
    dialog.show();
    dialog.activateWindow();
    // Qt gives the keyboard focus to widgets of the active window, and the warning hangs on a
    // change of focus, so the test has to wait here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    chooseUnit(dialog, 2);
    chooseEntry(dialog, TNewCanvasForm::UserDefinedEntry);  // focus goes to the width
    EXPECT_TRUE(Messages.isEmpty());  // 1247 dots: nothing to say
    // Set to zero while the focus is on the width, so the warning comes from entering the edit and
    // not from the change of value.
    dialog.edHeight->SetValue(0);
    dialog.edWidth->setFocus(Qt::TabFocusReason);
    dialog.edHeight->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), MessageStrings.GetString(8));
    // Backs up the comparison above, which would also hold if the text table were not loaded and
    // both sides were empty.
    EXPECT_FALSE(Messages.first().isEmpty());
}

TEST_F(NewCanvasTest, CancelledDialogMakesNoCanvas)
{
    TMainForm frame;
    // Takes the place of the modal run: presses Cancel and gives back the dialog's result, on
    // which the frame must make no canvas.
    frame.ExecModal = [](QDialog& dialog) {
        auto* newCanvas = qobject_cast<TNewCanvasForm*>(&dialog);
        EXPECT_NE(newCanvas, nullptr);
        newCanvas->BtnCancel->click();
        return newCanvas->result();
    };
    frame.FNewCanvas256ItemClick();
    EXPECT_EQ(frame.MDIChildCount(), 0);
    EXPECT_FALSE(frame.FCloseItem->isEnabled());
    EXPECT_TRUE(Messages.isEmpty());
}

// ---- File > New ---------------------------------------------------------------

namespace {

class FileNewTest : public FrameTest {
protected:
    // Runs File > New with the dialog answered by `answer`.
    static void fileNew(TMainForm& frame, int bitsPerPixel, const std::function<void(TNewCanvasForm&)>& answer)
    {
        // answer is captured by value, because the frame keeps this function after fileNew has
        // returned.
        frame.ExecModal = [answer](QDialog& dialog) {
            auto* newCanvas = qobject_cast<TNewCanvasForm*>(&dialog);
            EXPECT_NE(newCanvas, nullptr);
            // EXPECT_NE records a failure but does not stop the function, so this return keeps a
            // null pointer from being used when another dialog comes up.
            if (!newCanvas)
                return int(QDialog::Rejected);
            answer(*newCanvas);
            return newCanvas->result();
        };
        if (bitsPerPixel == 8)
            frame.FNewCanvas256ItemClick();
        else
            frame.FNewCanvasFullItemClick();
    }

    // Gives null for a missing form or image, so the tests assert on the result before using it.
    // The caller does not own the bitmap.
    static TUnionBitmap* image(TMainImageForm* form)
    {
        return form && form->iMainImage ? form->iMainImage->CurrentBitmap : nullptr;
    }

    // Every pixel of the image has the value (8 bits) or the colour (24 bits).
    static bool filledWith(TUnionBitmap& bitmap, uint32_t value)
    {
        if (!bitmap.BeginLineAccess())
            return false;
        const int bytes = bitmap.BitsPerPixel / 8;
        bool same = true;
        // The loops stop through same and do not return, so EndLineAccess below is reached on a
        // mismatch too.
        for (int32_t y = 0; y < bitmap.Height && same; ++y) {
            const uint8_t* row = bitmap.ReadLine(y);
            for (int32_t x = 0; x < bitmap.Width && same; ++x) {
                // The first byte in memory becomes the lowest of the value: 33 22 11 gives
                // 0x112233. At 8 bits the value is the single index byte.
                uint32_t v = 0;
                for (int b = 0; b < bytes; ++b)
                    v |= uint32_t(row[x * bytes + b]) << (8 * b);
                same = v == value;
            }
        }
        bitmap.EndLineAccess();
        return same;
    }
};

} // namespace

TEST_F(FileNewTest, A4At160DpiFilledWithTheBackgroundAndNamedInTurn)
{
    TMainForm frame;
    // The counter can already have moved on in earlier tests, so the names are checked against its
    // value here and not against 1.
    const int before = NewDesignCount;
    fileNew(frame, 8, [](TNewCanvasForm& dialog) { dialog.BtnOK->click(); });
    ASSERT_EQ(frame.MDIChildCount(), 1);
    auto* first = qobject_cast<TMainImageForm*>(frame.MDIChildren(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MainImageForm, first);
    EXPECT_EQ(first->FileName, QString("Noname%1.vaz").arg(before + 1));
    EXPECT_EQ(first->FileType, 1);
    TUnionBitmap* bitmap = image(first);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width, 1247);
    EXPECT_EQ(bitmap->Height, 1760);
    EXPECT_EQ(bitmap->BitsPerPixel, 8);
    // An 8-bit canvas starts out filled with palette index 1, not 0.
    EXPECT_TRUE(filledWith(*bitmap, 1));
    EXPECT_TRUE(frame.FCloseItem->isEnabled());
    EXPECT_TRUE(frame.Timer200ms->isActive());
    EXPECT_EQ(frame.rztabctrlCanvas->count(), 1);

    // Default accepts the dialog as well, so a second canvas appears, becomes MainImageForm and
    // takes the next number.
    fileNew(frame, 8, [](TNewCanvasForm& dialog) { dialog.BtnDefault->click(); });
    ASSERT_EQ(frame.MDIChildCount(), 2);
    auto* second = qobject_cast<TMainImageForm*>(frame.MDIChildren(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FileName, QString("Noname%1.vaz").arg(before + 2));
    EXPECT_EQ(MainImageForm, second);
    EXPECT_EQ(frame.rztabctrlCanvas->count(), 2);
}

TEST_F(FileNewTest, FullColourCanvasTakesTheColourOfEntryOne)
{
    TMainForm frame;
    const int before = NewDesignCount;
    fileNew(frame, 24, [](TNewCanvasForm& dialog) {
        // The unit is set to dots first, since the dialog opens in the one last chosen and 300
        // could otherwise mean centimetres.
        dialog.rgUnitItems->button(2)->click();
        dialog.cbSizeType->setCurrentIndex(TNewCanvasForm::UserDefinedEntry);
        dialog.cbSizeTypeChange();
        dialog.edWidth->selectAll();
        QTest::keyClicks(dialog.edWidth, "300");
        dialog.edHeight->selectAll();
        QTest::keyClicks(dialog.edHeight, "200");
        dialog.BtnOK->click();
    });
    ASSERT_EQ(frame.MDIChildCount(), 1);
    auto* form = qobject_cast<TMainImageForm*>(frame.MDIChildren(0));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FileName, QString("Noname%1.tfc").arg(before + 1));
    EXPECT_EQ(form->FileType, 2);
    TUnionBitmap* bitmap = image(form);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->BitsPerPixel, 24);
    EXPECT_EQ(QSize(bitmap->Width, bitmap->Height), QSize(300, 200));
    const uint32_t entryOne = form->Palette->GetColorRef(1) & 0xFFFFFF;
    // The palette gives the colour with red in the lowest byte, while filledWith finds blue there,
    // so the two change places: 0x332211 becomes 0x112233.
    const uint32_t bgr = ((entryOne & 0xFF) << 16) | (entryOne & 0xFF00) | ((entryOne >> 16) & 0xFF);
    EXPECT_TRUE(filledWith(*bitmap, bgr));
}
