// The colour-entry dialog: book searches by code and name, the name checks
// of OK and Delete, the pickers and their spin edits, and the DTP window it
// shares with the palette window.
#include "BookFiles.h"
#include "ColourControlsFixture.h"

#include "colour/ColorBooks.h"
#include "colour/ColorConversions.h"
#include "colour/PrinterColor.h"
#include "colour_controls/VQCMY.h"
#include "colour_controls/VQHLS.h"
#include "colour_controls/ColorPicker_F.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/UserColorData_F.h"
#include "colour_controls/UserColor_F.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QtTest/QTest>

namespace {

class UserColorDataTest : public ColourControlsTest {
protected:
    void SetUp() override
    {
        // The base comes first because the rest relies on what it prepares. The book files have to
        // be on disk before CreateColorBooks reads the folder, and the library form must be in its
        // global pointer before a test opens a dialog.
        ColourControlsTest::SetUp();
        MakeDocument();
        bookfiles::Write(ColorFolder + QStringLiteral("/Standard.vqc"), bookfiles::StandardBook({ 7, 7 }));
        bookfiles::Write(ColorFolder + QStringLiteral("/Dezudez.ptc"), bookfiles::DezudezBook({ 7, 7, 7, 7 }));
        CreateColorBooks(ColorFolder);
        library = std::make_unique<TUserColorLibForm>();
        UserColorLibForm = library.get();
    }
    void TearDown() override
    {
        // Teardown goes backwards: the dialog leaves while the library form and the books it was
        // opened with still exist.
        dialog.reset();
        UserColorLibForm = nullptr;
        library.reset();
        // A test can leave a palette window behind that no dialog frees. Where there is none the
        // pointer is null and delete does nothing.
        delete DTPColorLibraryForm;
        FreeColorBooks();
        ColourControlsTest::TearDown();
    }

    // Opens a dialog for a new colour, or for editing the given one, which must outlive it. A
    // second call builds the new dialog before the old one is destroyed, and references returned
    // earlier then dangle.
    TUserColorDataForm& Open(TColorData* edited = nullptr)
    {
        dialog = std::make_unique<TUserColorDataForm>();
        // What is being edited and the notification have to be set before show, because opening
        // fills the fields from them and already notifies once.
        dialog->EditingFlag = edited != nullptr;
        dialog->EditedColor = edited;
        dialog->OnNotify = [this](TUserColorDataForm* sender) { notified.push_back(sender->ResultCode); };
        dialog->show();
        return *dialog;
    }

    void ChooseBook(int kind)
    {
        dialog->cbColorBook->setCurrentIndex(kind);
        // Calling the handler directly makes it run even when the index is already the wanted one,
        // a case in which the combo box signals no change.
        dialog->cbColorBookChange();
    }

    QString NotFoundText() const { return QStringLiteral("Not found"); }

    std::unique_ptr<TUserColorLibForm> library;
    std::unique_ptr<TUserColorDataForm> dialog;
    // The result code seen at each notification, in order. Open does not clear it, so tests look
    // at the whole list only after a single opening.
    std::vector<int> notified;
};

TEST_F(UserColorDataTest, NewColourStartsUndefinedAndWhite)
{
    TUserColorDataForm& d = Open();
    EXPECT_EQ(d.windowTitle(), "User Color Data");
    EXPECT_EQ(d.ResultCode, TUserColorDataForm::ResultNone);
    // Opening sends one notification, with no result chosen yet.
    EXPECT_EQ(notified, std::vector<int> { TUserColorDataForm::ResultNone });
    EXPECT_EQ(d.EditName->text(), "Undefined");
    EXPECT_EQ(d.cbColorBook->currentIndex(), 0);
    EXPECT_EQ(d.cbColorBook->itemText(4), QStringLiteral("PANTONE\u00AE Color"));
    EXPECT_TRUE(d.NormalColor);
    EXPECT_EQ(d.CurrentColor & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(d.height(), 312);
    // The panel starts 41 pixels above the dialog's foot.
    EXPECT_EQ(d.ButtonPanel->y(), 271);
    EXPECT_EQ(d.sbDelete->text(), CommonStrings.GetString(22));
}

TEST_F(UserColorDataTest, SearchesFindBookColoursByCodeAndName)
{
    TUserColorDataForm& d = Open();
    d.EditName->setText(QStringLiteral("Mine"));

    ChooseBook(TUserColorDataForm::BookPrinter);
    EXPECT_EQ(d.stHlsCmy->text(), "No Change");
    // Only digits are given; the dialog puts in the separators, two digits each for page, column
    // and row.
    d.EditSearch->setText(QStringLiteral("050312"));
    EXPECT_EQ(d.EditSearch->text(), "05-03:12");
    EXPECT_EQ(d.LabelSearch->text(), "Found");
    EXPECT_EQ(d.PrinterPage, 5);
    EXPECT_EQ(d.PrinterColumn, 3);
    EXPECT_EQ(d.PrinterRow, 12);
    // In the HLS view the swatch shows the picker's whole-degree colour.
    TPrinterColor printer;
    // SetPosition counts from 0 and takes the row before the column, so (4, 11, 2) is the place
    // the dialog shows as page 5, column 3, row 12.
    printer.SetPosition(4, 11, 2);
    double h, l, s;
    ColorRefToHLS(d.SwatchColor(), h, l, s);
    // The picker holds whole degrees, so its hue may be off the book's exact one by up to a
    // degree.
    EXPECT_NEAR(h, printer.Hue, 1.0);
    EXPECT_EQ(d.SwatchColor(), d.HLS->GetColor());

    ChooseBook(TUserColorDataForm::BookStandard);
    EXPECT_TRUE(d.EditSearch->text().isEmpty());
    // The code is not a position: 0102 belongs to entry 3 of page 2 in the test book.
    d.EditSearch->setText(QStringLiteral("0102"));
    EXPECT_EQ(d.LabelSearch->text(), "Found");
    EXPECT_EQ(d.BookPageNumber, 2);
    EXPECT_EQ(d.BookEntryNumber, 3);
    EXPECT_EQ(d.SwatchColor(), d.HLS->GetColor());
    // Nothing found: the label says so, and the picker update repaints the
    // swatch with the colour kept.
    const uint32_t kept = d.CurrentColor;
    d.EditSearch->setText(QStringLiteral("9999"));
    EXPECT_EQ(d.LabelSearch->text(), NotFoundText());
    EXPECT_EQ(d.CurrentColor, kept);
    EXPECT_NE(d.SwatchColor(), 0xFFFFFFu);

    ChooseBook(TUserColorDataForm::BookPantoneDezudez);
    d.EditSearch->setText(QStringLiteral("190303"));
    EXPECT_EQ(d.EditSearch->text(), "19-0303");
    EXPECT_EQ(d.LabelSearch->text(), "Found");
    EXPECT_EQ(d.BookPageNumber, 1004);

    // Blank texts of either mask find nothing and leave the current colour.
    const uint32_t current = d.CurrentColor;
    // Unlike the failed search above, an emptied field also turns the swatch white, although the
    // current colour is kept in both cases.
    d.EditSearch->clear();
    EXPECT_EQ(d.LabelSearch->text(), NotFoundText());
    EXPECT_EQ(d.SwatchColor(), 0xFFFFFFu);
    EXPECT_EQ(d.CurrentColor, current);
}

TEST_F(UserColorDataTest, EditedBookColoursShowTheirCodes)
{
    TColorData printerColour;
    TPrinterColor printer;
    printer.SetPosition(4, 11, 2);
    uint8_t r, g, b;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);
    // The printer colour stores its place as an index and a row, from which the dialog has to
    // rebuild the code 05-03:12.
    printerColour.SetPrinterColor(printer.GetIndex(), printer.GetRow(), r, g, b);
    printerColour.SetColorName(QStringLiteral("Printed"));
    TUserColorDataForm& d = Open(&printerColour);
    EXPECT_EQ(d.cbColorBook->currentIndex(), TUserColorDataForm::BookPrinter);
    EXPECT_FALSE(d.NormalColor);
    EXPECT_EQ(d.EditName->text(), "Printed");
    EXPECT_EQ(d.EditSearch->text(), "05-03:12");
    EXPECT_EQ(d.LabelSearch->text(), "Found");
    // Without the colour pickers: shorter, the buttons at its foot.
    EXPECT_LT(d.height(), 312);
    // QRect's bottom is the last row inside the rectangle, so one more is the panel's end, which
    // must meet the dialog's foot.
    EXPECT_EQ(d.ButtonPanel->geometry().bottom() + 1, d.height());

    TColorData dezudez;
    // Page 1004 and entry 4, followed by the red, green and blue parts.
    dezudez.SetPantoneDezudez(1004, 4, 30, 9, 100);
    // The first dialog is destroyed here, which is why the checks below go through the member and
    // not through d.
    Open(&dezudez);
    EXPECT_EQ(dialog->cbColorBook->currentIndex(), TUserColorDataForm::BookPantoneDezudez);
    EXPECT_EQ(dialog->EditSearch->text(), "19-0303");
}

TEST_F(UserColorDataTest, OkAndDeleteCheckTheName)
{
    library->Entries.push_back(std::make_unique<TColorData>());
    // The name check covers the entries of the library form and ignores case, so TAKEN collides
    // with this one.
    library->Entries[0]->SetColorName(QStringLiteral("Taken"));
    TUserColorDataForm& d = Open();
    struct Case {
        const char* name;
        // The chosen book matters for the last case: its name is acceptable, but a book other than
        // 0 also needs a found colour, and none has been searched for.
        int book;
        QString refusal;
        bool cleared;
    };
    const Case cases[] = {
        { "Undefined", 0, MessageStrings.GetString(0), true },
        { "", 0, MessageStrings.GetString(0), true },
        { "TAKEN", 0, MessageStrings.GetString(4), true },
        { "Fine", TUserColorDataForm::BookStandard, QStringLiteral("Find the color in the chosen book first."), false },
    };
    for (const Case& c : cases) {
        for (int tag : { TUserColorDataForm::ResultOk, TUserColorDataForm::ResultDelete }) {
            ChooseBook(c.book);
            d.EditName->setText(QString::fromLatin1(c.name));
            // Cleared before each click so that the count of one belongs to this click alone.
            messages.Shown.clear();
            d.sbOkDelClick(tag);
            ASSERT_EQ(messages.Shown.size(), 1u) << c.name;
            EXPECT_EQ(messages.Shown[0].Text, c.refusal) << c.name;
            // A refused name is emptied, while a name refused only for its missing book colour
            // stays. The empty name reads as empty either way.
            EXPECT_EQ(d.EditName->text().isEmpty(), c.cleared || !*c.name) << c.name;
            // A refusal leaves the dialog open with no result, so the user can correct the entry.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.ResultCode, TUserColorDataForm::ResultNone);
        }
    }
    // A free colour needs no book colour; Enter in the name acts as OK.
    ChooseBook(0);
    d.EditName->setText(QStringLiteral("Fine"));
    messages.Shown.clear();
    emit d.EditName->returnPressed();
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(d.ResultCode, TUserColorDataForm::ResultOk);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(notified.back(), TUserColorDataForm::ResultOk);
}

TEST_F(UserColorDataTest, EnterInTheSearchAndHlsFieldsActsAsOk)
{
    for (const char* field : { "EditSearch", "spEditHue", "spEditLig", "spEditSat" }) {
        // Each field needs a fresh dialog, since a successful OK hides the one before and leaves
        // its result set.
        TUserColorDataForm& d = Open();
        d.EditName->setText(QStringLiteral("Name"));
        QWidget* edit = d.findChild<QWidget*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        // A spin box takes its keys through an inner line edit, so the focus and the Return key go
        // to that child.
        if (auto* spin = qobject_cast<QSpinBox*>(edit))
            edit = spin->findChild<QLineEdit*>();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(d.ResultCode, TUserColorDataForm::ResultOk) << field;
    }
    TUserColorDataForm& d = Open();
    d.EditName->setText(QStringLiteral("Name"));
    // Even with an acceptable name, cancelling closes the dialog with no result.
    d.sbCancelClick();
    EXPECT_EQ(d.ResultCode, TUserColorDataForm::ResultNone);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(UserColorDataTest, SpinEditsClampAndIgnoreBlank)
{
    TUserColorDataForm& d = Open();
    // Selecting everything first makes the typed text replace the old value. The keys arrive one
    // by one, so the dialog reacts to each partial number: 4, 40, then 400, which is cut to 359.
    const auto type = [](QSpinBox* spin, const QString& text) {
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, text);
    };
    type(d.spEditHue, QStringLiteral("400"));
    EXPECT_EQ(d.spEditHue->text(), "359");
    EXPECT_EQ(d.HLS->GetHue(), 359);
    type(d.spEditLig, QStringLiteral("150"));
    EXPECT_EQ(d.spEditLig->text(), "100");
    const int lig = d.HLS->GetLig();
    d.spEditLig->setFocus();
    d.spEditLig->selectAll();
    // Deleting the selection leaves the field blank, a state passed through on the way to a new
    // number. The picker keeps its last lightness instead of dropping to 0.
    QTest::keyClick(d.spEditLig, Qt::Key_Delete);
    EXPECT_TRUE(d.spEditLig->text().isEmpty());
    EXPECT_EQ(d.HLS->GetLig(), lig);
    type(d.spEditLig, QStringLiteral("40"));
    EXPECT_EQ(d.HLS->GetLig(), 40);
}

// The six edits are spin edits: the arrow keys and the up and down buttons
// step them, and the pickers follow.
TEST_F(UserColorDataTest, TheSixEditsStepByArrowsAndButtons)
{
    TUserColorDataForm& d = Open();
    // Without buttons there would be no up arrow to click further down.
    for (QSpinBox* spin : { d.spEditHue, d.spEditLig, d.spEditSat, d.spEditCyan, d.spEditMagenta, d.spEditYellow })
        EXPECT_NE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons) << spin->objectName().toStdString();
    d.spEditHue->setFocus();
    d.spEditHue->selectAll();
    QTest::keyClicks(d.spEditHue, QStringLiteral("100"));
    // The steps go from 100 to 101, then twice down to 99, with the picker following.
    QTest::keyClick(d.spEditHue, Qt::Key_Up);
    EXPECT_EQ(d.HLS->GetHue(), 101);
    QTest::keyClick(d.spEditHue, Qt::Key_Down);
    QTest::keyClick(d.spEditHue, Qt::Key_Down);
    EXPECT_EQ(d.HLS->GetHue(), 99);
    // The up button, a click at the edit's top right.
    d.stHlsCmyClick();
    // The ink edits belong to the CMY view, so the view is switched first; a click needs the edit
    // visible.
    ASSERT_TRUE(d.spEditCyan->isVisible());
    const int cyan = d.CMY->GetCyan();
    // Where the up button lies depends on the style, so the style is asked for its rectangle
    // instead of assuming a position.
    QStyleOptionSpinBox option;
    option.initFrom(d.spEditCyan);
    option.subControls = QStyle::SC_SpinBoxUp;
    const QRect up = d.spEditCyan->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp,
        d.spEditCyan);
    QTest::mouseClick(d.spEditCyan, Qt::LeftButton, Qt::NoModifier, up.center());
    // The starting ink is not fixed by the test, hence the limit of 255 in the expected value.
    EXPECT_EQ(d.CMY->GetCyan(), std::min(cyan + 1, 255));
    // At the top of its range the arrow stops: the ink stays a valid 255.
    d.spEditCyan->setValue(255);
    QTest::mouseClick(d.spEditCyan, Qt::LeftButton, Qt::NoModifier, up.center());
    EXPECT_EQ(d.spEditCyan->value(), 255);
    EXPECT_EQ(d.CMY->GetCyan(), 255);
}

TEST_F(UserColorDataTest, HlsViewRoundsTheFoundColourWhileCmyKeepsItExact)
{
    TUserColorDataForm& d = Open();
    ChooseBook(TUserColorDataForm::BookStandard);
    d.EditSearch->setText(QStringLiteral("0102"));  // (12, 4, 200)
    // The exact hue of (12, 4, 200) is about 242.4 degrees. The picker keeps 242, which brings red
    // back as roughly 10.6 instead of 12, so the two colours differ.
    const uint32_t picker = HLSToRGBQuad(d.HLS->GetHue(), d.HLS->GetLig() / 100.0, d.HLS->GetSat() / 100.0);
    EXPECT_EQ(d.CurrentColor & 0xFFFFFF, picker & 0xFFFFFF);
    EXPECT_NE(d.CurrentColor & 0xFFFFFF, 0x0C04C8u);

    // The view can be switched only for free colours, so the test goes back to them, changes to
    // CMY and then returns to the book.
    ChooseBook(TUserColorDataForm::BookNormal);
    d.stHlsCmyClick();
    EXPECT_TRUE(d.CMYView);
    EXPECT_EQ(d.stHlsCmy->text(), "CMY");
    EXPECT_TRUE(d.PanelCmy->isVisible());
    ChooseBook(TUserColorDataForm::BookStandard);
    EXPECT_EQ(d.stHlsCmy->text(), "No Change");
    d.stHlsCmyClick();  // does nothing outside free colours
    EXPECT_TRUE(d.CMYView);
    // Choosing a book empties the search field, so the code must be entered again for the colour
    // to be found.
    d.EditSearch->setText(QStringLiteral("0102"));
    EXPECT_EQ(d.CurrentColor & 0xFFFFFF, 0x0C04C8u);
    // The same colour in COLORREF order, whereas CurrentColor above has red in the high byte.
    EXPECT_EQ(d.CMY->GetColor(), PackRGB(12, 4, 200));
}

TEST_F(UserColorDataTest, ColourOfTheDialogBecomesAUserColourOfItsBook)
{
    TUserColorDataForm& d = Open();
    d.EditName->setText(QStringLiteral("Deep"));
    ChooseBook(TUserColorDataForm::BookStandard);
    d.EditSearch->setText(QStringLiteral("0102"));
    TColorData target;
    // The protection and the file name are put on the target beforehand, because ColorOf must
    // leave both as they are while it replaces the kind, place, name and colour.
    target.SetProtect(true);
    const QString file = QStringLiteral("/lib.ucl");
    target.SetFileName(file);
    d.ColorOf(target);
    EXPECT_EQ(target.GetKind(), ColorKindStandard);
    // The kind still names the book the colour came from; the flag is what marks it as a user
    // colour.
    EXPECT_TRUE(target.GetFlags() & ColorFlagUser);
    EXPECT_TRUE(target.GetProtect());
    EXPECT_EQ(target.Page, 2);
    EXPECT_EQ(target.Number, 3);
    EXPECT_EQ(target.GetColorName(), "Deep");
    EXPECT_EQ(target.GetFileName(), file);
    EXPECT_EQ(target.GetRGBQuad() & 0xFFFFFF, d.CurrentColor & 0xFFFFFF);
}

TEST_F(UserColorDataTest, FreesOnlyADtpWindowItMadeThatIsNotInUse)
{
    // Must hold at the start, because a dialog frees the window only when it made it, and it makes
    // one only when none exists.
    ASSERT_EQ(DTPColorLibraryForm, nullptr);
    Open();
    ASSERT_NE(DTPColorLibraryForm, nullptr);
    dialog.reset();
    EXPECT_EQ(DTPColorLibraryForm, nullptr);

    // A window the dialog made but someone shows since then stays.
    Open();
    // Showing the window counts as use, so the dialog that made it must leave it in place.
    DTPColorLibraryForm->show();
    dialog.reset();
    ASSERT_NE(DTPColorLibraryForm, nullptr);
    DTPColorLibraryForm->hide();

    // A window that existed before, even hidden, stays; so does an owner.
    Open();
    // This dialog found the window already there and so has no right to free it, even though it is
    // hidden now.
    dialog.reset();
    ASSERT_NE(DTPColorLibraryForm, nullptr);
    {
        // Here the window is the dialog's parent; freeing it from the dialog's destructor would
        // destroy the owner during the child's own destruction.
        TUserColorDataForm owned(DTPColorLibraryForm);
    }
    EXPECT_NE(DTPColorLibraryForm, nullptr);
}

// The picker form stands alone, so no books, library or fixture are set up.
TEST(ColorPickerForm, TheCheckedButtonsSwatchTakesTheColour)
{
    TColorPicker picker;
    EXPECT_TRUE(picker.rzrbGrid->isChecked());
    // All four swatches start from one known colour, so any that changes besides the checked
    // button's would be noticed.
    for (QFrame* swatch : { picker.plGridLine, picker.plNormal, picker.plBlock, picker.plOther })
        TColorPicker::SetSwatchColor(swatch, 0x010203);
    picker.rzrbBlock->setChecked(true);
    // The new colour goes to the swatch of the button checked at this moment, so the button has to
    // be set first.
    picker.RzColorPicker1->SetSelectedColor(0x00FF00);
    EXPECT_EQ(TColorPicker::SwatchColor(picker.plBlock), 0x00FF00u);
    EXPECT_EQ(picker.RzColorPicker1->CustomColor(), 0x00FF00u);
    for (QFrame* swatch : { picker.plGridLine, picker.plNormal, picker.plOther })
        EXPECT_EQ(TColorPicker::SwatchColor(swatch), 0x010203u);
    EXPECT_EQ(picker.plBlock->property("tag").toInt(), 2);
    EXPECT_EQ(picker.size(), QSize(295, 167));
}

} // namespace
