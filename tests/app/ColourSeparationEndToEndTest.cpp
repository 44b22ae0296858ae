// Colour separation and after-processing as a user reaches them in the
// running program: on a new 256-colour design with two strokes, the tool
// palette's separation button, a palette pick, Run, Restore and the sheet
// printed into a PDF file; then the after-processing button, Rearrange, the
// table window's Save As with a typed name and Enter; then on a new
// full-colour design the after-processing button, the table double-clicked
// in the table window and Run, which lightens the stroke by the table.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/FolderTree.h"
#include "foundation/Configuration.h"
#include "imaging/Undo.h"
#include "palette/APMenu_F.h"
#include "palette/APTable_F.h"
#include "palette/PaletteForm.h"
#include "palette/Separate_F.h"
#include "tools/MainMenu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace {

using namespace lumora::test;

// Fixture for tests that drive the real windows by mouse and keys and then judge the result from
// the bitmap's own pixels. index() reads 256-colour designs and lightness() full-colour ones. Both
// look at the active design through MainImageForm, so a test that opens a second design reads that
// one from then on.
class ColourSeparationEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, then the frame is started, and only then can the tool
        // palette be checked. A fatal failure here makes GoogleTest skip the test body, so the
        // tests can use MainMenuForm without a check of their own.
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainMenuForm, nullptr);
    }
    // Gives the palette index of one pixel. It takes one byte per pixel, so it fits 8-bit designs
    // only; on a 24-bit design x would land inside some other pixel.
    static uint8_t index(int x, int y)
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        EXPECT_TRUE(image.BeginLineAccess());
        // The value is copied out before access ends, because the line pointer is meant for use
        // between BeginLineAccess and EndLineAccess.
        const uint8_t v = image.ReadLine(y)[x];
        image.EndLineAccess();
        return v;
    }
    static double lightness(int x, int y)
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        EXPECT_TRUE(image.BeginLineAccess());
        // A full-colour pixel takes three bytes, so x = 100 starts at byte 300. The bytes lie
        // blue, green, red, which is why they are handed over in reverse as p[2], p[1], p[0].
        const uint8_t* p = image.ReadLine(y) + 3 * x;
        double h = 0, l = 0, s = 0;
        RGBToHLS(p[2], p[1], p[0], h, l, s);
        image.EndLineAccess();
        return l;
    }
    // Replaces the whole text of a field as a user would: click, Ctrl+A, then type over the
    // selection. As a class member it hides any helper of the same name from the test namespace.
    static void typeInto(QWidget* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QCoreApplication::processEvents();  // a spin box selects its text after the click
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // The print options answered with a PDF file by typing and OK.
    void printInto(const QString& pdf, int& dialogs)
    {
        // The handler holds the caller's counter by reference, so that variable must outlive every
        // dialog the handler may still answer. The path is copied and has no such limit.
        MainForm->ExecModal = [&dialogs, pdf](QDialog& dialog) {
            auto* form = qobject_cast<TCommonPrintForm*>(&dialog);
            // Any dialog other than the print options is rejected without being shown and is not
            // counted, so an unexpected one shows up as a wrong count in the test.
            if (!form)
                return int(QDialog::Rejected);
            ++dialogs;
            // The answer is queued before exec() because exec() blocks until the dialog closes;
            // the zero timer fires inside the dialog's own event loop. With the form as context,
            // the timer is dropped if the form is destroyed first.
            QTimer::singleShot(0, form, [form, pdf] {
                if (form->PdfFileEdit->isVisible())
                    typeInto(form->PdfFileEdit, pdf);
                QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            });
            return dialog.exec();
        };
    }
};

} // namespace

// The stages build on each other: Restore brings the second stroke back before Rearrange works on
// the design, and the table saved from the 256-colour design shades the full-colour one. Each tool
// is closed by a second click on its button before the next begins.
TEST_F(ColourSeparationEndToEndTest, SeparateRestorePrintThenShadeAFullColourDesignByASavedTable)
{
    const QString tables = scratch.file("tables");
    ASSERT_TRUE(QDir().mkpath(tables));
    TreatmentFolder = tables;  // the table window opens in the configured treatment folder

    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(9);
    stroke({ 20, 40 }, { 220, 40 });
    pickColour(12);
    stroke({ 20, 120 }, { 220, 120 });
    // Both strokes are confirmed first, so that a later index 1 or a returned 12 can only come
    // from Run and Restore.
    ASSERT_EQ(index(100, 40), 9);
    ASSERT_EQ(index(100, 120), 12);

    // Separation: keep colour 9 only, overlap 2.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSeparate), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiSeparate);
    ASSERT_NE(SeparateForm, nullptr);
    TSeparateForm& separate = *SeparateForm;
    // With the separation tool active, a palette pick adds the colour to the list of colours to
    // keep, which the selector's count of 1 confirms.
    pickColour(9);
    ASSERT_EQ(separate.SepSelector->GetCount(), 1);
    typeInto(separate.spEditOverlap, QStringLiteral("2"));
    ASSERT_EQ(separate.spEditOverlap->value(), 2);
    const int steps = MainImageForm->Undo->Count();
    QTest::mouseClick(separate.rzbitbtnRun, Qt::LeftButton);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
    EXPECT_EQ(index(100, 40), 9);
    EXPECT_EQ(index(100, 120), 1) << "a colour not kept is cleared";
    int grown = 0;
    for (int y = 30; y < 50; ++y)
        grown += index(100, y) == 9;
    EXPECT_GT(grown, 0);
    // Run stays disabled once it has been carried out, until Restore brings the design back and
    // enables it again.
    EXPECT_FALSE(separate.rzbitbtnRun->isEnabled());

    QTest::mouseClick(separate.sbRestore, Qt::LeftButton);
    EXPECT_EQ(index(100, 120), 12);
    EXPECT_TRUE(separate.rzbitbtnRun->isEnabled());

    const QString pdf = scratch.file("sheet.pdf");
    int dialogs = 0;
    // The answer must be in place before the Print click, since the dialog opens in the course of
    // that click.
    printInto(pdf, dialogs);
    QTest::mouseClick(separate.sbPrint, Qt::LeftButton);
    answerDialogs(*MainForm);
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 500) << pdf.toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSeparate), Qt::LeftButton);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);

    // After processing on the 256-colour design: Rearrange, then the design
    // saved as a table by name and Enter.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiAfter);
    ASSERT_NE(APMenuForm, nullptr);
    TAPMenuForm& after = *APMenuForm;
    ASSERT_TRUE(after.rzbitbtnRearrange->isVisible());
    // The newest entry's serial is compared instead of the number of entries, so the check shows
    // that a different step is now last, whatever the length of the list.
    const uint64_t beforeRearrange = MainImageForm->Undo->Entries.back()->Serial;
    QTest::mouseClick(after.rzbitbtnRearrange, Qt::LeftButton);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_NE(MainImageForm->Undo->Entries.back()->Serial, beforeRearrange) << "Rearrange records a step";
    // Row 80 lies between the strokes at rows 40 and 120, so this pixel is background. Level 52 is
    // kept for it, and the stroke must fall in the darker levels 2 to 51.
    EXPECT_EQ(index(100, 80), 52) << "the background takes the lightest level";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(52), PackRGB(245, 245, 245));
    const uint8_t strokeLevel = index(100, 40);
    EXPECT_GE(strokeLevel, 2);
    EXPECT_LE(strokeLevel, 51);

    QTest::mouseClick(after.rzbitbtnFile, Qt::LeftButton);
    ASSERT_NE(APTableForm, nullptr);
    TAPTableForm& table = *APTableForm;
    ASSERT_TRUE(table.isVisible());
    QTest::mouseClick(table.rztbSaveAs, Qt::LeftButton);
    typeInto(table.Edit1, QStringLiteral("shade"));
    QTest::keyClick(table.Edit1, Qt::Key_Return);
    // The name was typed without an extension, so the window has to add .apt itself.
    const QString saved = tables + "/shade.apt";
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(table.Tables.size(), 1u);
    QTest::mouseClick(table.rztbExit, Qt::LeftButton);
    EXPECT_FALSE(table.isVisible());
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);

    // On a full-colour design: the table chosen by a double click, then Run.
    newSmallDesign(24);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 24);
    pickColour(9);
    stroke({ 20, 80 }, { 220, 80 });  // where the table holds the background level 52
    const double l0 = lightness(100, 80);
    // Leaves headroom for the shading: below 0.7, adding 0.26 stays under 0.96, so the expected
    // gain is not cut off at full lightness.
    ASSERT_LT(l0, 0.7);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    ASSERT_NE(APMenuForm, nullptr);
    TAPMenuForm& shade = *APMenuForm;
    ASSERT_TRUE(shade.Panel2->isVisible());
    EXPECT_FALSE(shade.rzbitbtnRun->isEnabled()) << "nothing to run with yet";
    QTest::mouseClick(shade.sbFile, Qt::LeftButton);
    ASSERT_NE(APTableForm, nullptr);
    TAPTableForm& chooser = *APTableForm;
    ASSERT_TRUE(chooser.isVisible());
    ASSERT_EQ(chooser.Tables.size(), 1u);
    const QRect cell = chooser.DrawGrid->visualRect(chooser.DrawGrid->model()->index(0, 0));
    // A cell outside the visible part of the grid would not receive the clicks, so this fails
    // early and prints where the cell lies.
    ASSERT_TRUE(chooser.DrawGrid->viewport()->rect().contains(cell.center())) << cell.x() << "," << cell.width();
    QTest::mouseClick(chooser.DrawGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The double click both takes the table over into the tool's file list and closes the table
    // window.
    QTest::mouseDClick(chooser.DrawGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(chooser.isVisible());
    ASSERT_EQ(shade.Files.size(), 1u);
    EXPECT_EQ(shade.Files[0].Path, saved);
    ASSERT_TRUE(shade.rzbitbtnRun->isEnabled());
    const int runSteps = MainImageForm->Undo->Count();
    QTest::mouseClick(shade.rzbitbtnRun, Qt::LeftButton);
    // The tolerance of 0.004 is about one step of an 8-bit channel, 1/255 or roughly 0.0039, which
    // allows for rounding when the lightened colour is stored.
    EXPECT_NEAR(lightness(100, 80), l0 + 0.26, 0.004);
    // A second Run with another density replaces the first.
    typeInto(shade.txtDensity, QStringLiteral("25"));
    QTest::mouseClick(shade.rzbitbtnRun, Qt::LeftButton);
    // The gain is measured from l0, the lightness before the first Run. Were the second Run
    // applied on top of the first, the result would be near l0 + 0.39 instead of l0 + 0.13.
    EXPECT_NEAR(lightness(100, 80), l0 + 0.13, 0.004);
    // Two Runs leave a single step, so one undo is enough to take the shading back.
    EXPECT_EQ(MainImageForm->Undo->Count(), runSteps + 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(UserDezudezFile(QStringLiteral("APMenu.ini"))));
}

// Ctrl+Z after Rearrange gives the palette back whole, its count of used
// entries included, and the colour the designer had chosen (Rearrange
// chooses entry 2); Ctrl+Y the grey levels again.
TEST_F(ColourSeparationEndToEndTest, RearrangeUndoesToThePaletteAsItWas)
{
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(9);
    stroke({ 20, 40 }, { 220, 40 });
    pickColour(12);
    stroke({ 20, 120 }, { 220, 120 });
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    ASSERT_EQ(grid.GetChoiceIndex(), 12);
    // A copy is taken because the design's palette is changed by Rearrange and has to be compared
    // with its earlier state afterwards.
    const TPalette before = *MainImageForm->Palette;
    // Together with the later check for more than 50, this makes sure the used count really
    // changes; otherwise the comparison after undo would prove nothing about it.
    ASSERT_LT(before.GetUseColor(), 20);
    const uint8_t strokeBefore = index(100, 40);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    ASSERT_NE(APMenuForm, nullptr);
    QTest::mouseClick(APMenuForm->rzbitbtnRearrange, Qt::LeftButton);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const TPalette rearranged = *MainImageForm->Palette;
    ASSERT_GT(rearranged.GetUseColor(), 50) << "the grey levels are in use";
    EXPECT_EQ(grid.GetChoiceIndex(), 2);

    // Compares the used count and then all 256 colours, so a difference in an entry beyond the
    // used count is noticed too.
    const auto samePalette = [](const TPalette& a, const TPalette& b) {
        if (a.GetUseColor() != b.GetUseColor())
            return false;
        for (int i = 0; i < 256; ++i)
            if (a.GetColorRef(i) != b.GetColorRef(i))
                return false;
        return true;
    };
    // The main window is activated before the shortcut is sent, since the clicks before it went to
    // the tool's window.
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(MainImageForm->Palette->GetUseColor(), before.GetUseColor());
    EXPECT_TRUE(samePalette(*MainImageForm->Palette, before));
    EXPECT_EQ(index(100, 40), strokeBefore);
    EXPECT_EQ(grid.GetChoiceIndex(), 12) << "the pen draws with the colour chosen before";
    EXPECT_EQ(grid.GetFGCOLORREF(8), kit::paletteIndexColor(12));
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    for (int i = 0; i < 256; ++i)
        if (MainImageForm->Palette->GetColorRef(i) != rearranged.GetColorRef(i))
            EXPECT_TRUE(samePalette(*MainImageForm->Palette, rearranged));
}

// The table window's folder box takes a typed folder (Enter): the tree
// follows and the list shows that folder's tables.
TEST_F(ColourSeparationEndToEndTest, ATypedFolderIsTheTableWindowsFolder)
{
    const QString tables = scratch.file("tables");
    const QString other = scratch.file("other");
    ASSERT_TRUE(QDir().mkpath(tables));
    ASSERT_TRUE(QDir().mkpath(other));
    TreatmentFolder = tables;
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    ASSERT_NE(APMenuForm, nullptr);
    QTest::mouseClick(APMenuForm->rzbitbtnFile, Qt::LeftButton);
    ASSERT_NE(APTableForm, nullptr);
    TAPTableForm& table = *APTableForm;
    QTest::mouseClick(table.rztbSaveAs, Qt::LeftButton);
    typeInto(table.Edit1, QStringLiteral("shade"));
    QTest::keyClick(table.Edit1, Qt::Key_Return);
    ASSERT_EQ(table.Tables.size(), 1u);

    // An ASSERT inside the lambda leaves only the lambda, not the test. The old text is selected
    // first so that the typed path replaces it.
    const auto typeFolder = [&table](const QString& folder) {
        QLineEdit* line = table.RzShellCombo1->lineEdit();
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, folder);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    };
    typeFolder(other);
    // Folders are compared as QDir values and not as strings, so a trailing slash does not count
    // as a difference.
    EXPECT_EQ(QDir(table.Folder), QDir(other));
    EXPECT_EQ(QDir(table.DirectoryListBox->SelectedPath()), QDir(other)) << "the tree follows";
    // The second folder was just made and holds no table, so an empty list shows that the window
    // reread the folder; going back must list the one saved table again.
    EXPECT_TRUE(table.Tables.empty());
    typeFolder(tables);
    EXPECT_EQ(QDir(table.Folder), QDir(tables));
    EXPECT_EQ(table.Tables.size(), 1u);
    EXPECT_EQ(QDir(table.RzShellCombo1->currentText()), QDir(tables));
}
