// The separation and after-processing windows on a real document window:
// Run and Restore with their history step, the sheet handed to the printer,
// the set kept in "Separate.Ini", Rearrange's refusal, "APMenu.ini" and the
// table window's question before a Save As onto a name of another case.
#include "PaletteTestDocument.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/CommonPrint_F.h"
#include "files/AptFile.h"
#include "palette/APMenu_F.h"
#include "palette/APTable_F.h"
#include "palette/Separate_F.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

using palettetest::Document;
using palettetest::Messages;

// Stripes of 3 by 4 pixels give eight columns and four rows of blocks on this size, enough for all
// five stripe colours to occur.
constexpr int32_t SepW = 24, SepH = 16;

uint8_t stripes(int32_t x, int32_t y)
{
    // Pixel (10, 5) gives 2 + (3 + 1) % 5 = 6. Colour 1, the background, never comes out, so a 1
    // found after a run was written by that run.
    return uint8_t(2 + (x / 3 + y / 4) % 5);  // colours 2..6
}

struct SeparateFormTest : ::testing::Test {
    SeparateFormTest()
    {
        doc.Paint([](int32_t x, int32_t y, uint8_t* p) { *p = stripes(x, y); });
        form.InitForm();
        form.show();
    }
    std::vector<uint32_t> pixels()
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < SepH; ++y)
            for (int32_t x = 0; x < SepW; ++x)
                out.push_back(doc.Pixel(x, y));
        return out;
    }
    // Declared before the form, so the document window exists when the form is built and is
    // destroyed after it. Swapping the two members would reverse both.
    Document doc { 8, SepW, SepH };
    TSeparateForm form;
};

} // namespace

// The expected picture has no spread: with an overlap of 1, a 2 beside a 3 would take the 3. The
// test leaves the overlap as the window opens with it, so it also relies on that being 0.
TEST_F(SeparateFormTest, RunKeepsTheChosenColoursAndRestoreTakesTheRunBack)
{
    const std::vector<uint32_t> before = pixels();
    form.ChoiceColorChanged(3);
    form.ChoiceColorChanged(5);
    form.ChoiceColorChanged(3);  // already in the set
    ASSERT_EQ(form.SepSelector->GetCount(), 2);
    // Counted relative to what is already there, so steps left by setting up the document do not
    // matter.
    const int steps = doc.Form->Undo->Count();
    QTest::mouseClick(form.rzbitbtnRun, Qt::LeftButton);
    EXPECT_EQ(doc.Form->Undo->Count(), steps + 1);
    for (int32_t y = 0; y < SepH; ++y)
        for (int32_t x = 0; x < SepW; ++x) {
            const uint8_t v = stripes(x, y);
            ASSERT_EQ(doc.Pixel(x, y), v == 3 || v == 5 ? v : 1u) << x << "," << y;
        }
    EXPECT_FALSE(form.rzbitbtnRun->isEnabled());
    EXPECT_TRUE(form.sbRestore->isEnabled());
    form.MainImageKeyDown(13);  // Enter does nothing until Restore
    EXPECT_EQ(doc.Form->Undo->Count(), steps + 1);

    QTest::mouseClick(form.sbRestore, Qt::LeftButton);
    EXPECT_EQ(pixels(), before);
    EXPECT_TRUE(form.rzbitbtnRun->isEnabled());
    EXPECT_FALSE(form.sbRestore->isEnabled());
}

TEST_F(SeparateFormTest, RestoreLeavesANewerStepAloneAndSaysSo)
{
    Messages shown;
    form.ChoiceColorChanged(4);
    QTest::mouseClick(form.rzbitbtnRun, Qt::LeftButton);
    const std::vector<uint32_t> separated = pixels();
    // This step changes no pixel but lies on top of the run's step. An undo from Restore would now
    // take back the wrong step, so the picture must stay separated, one message must appear and
    // Run must be offered again.
    ASSERT_TRUE(doc.Form->SaveUndo(hkAll, TileRect { 0, 0, SepW, SepH }));
    QTest::mouseClick(form.sbRestore, Qt::LeftButton);
    EXPECT_EQ(shown.Shown.size(), 1u);
    EXPECT_EQ(pixels(), separated);
    EXPECT_TRUE(form.rzbitbtnRun->isEnabled());
}

TEST_F(SeparateFormTest, PrintHandsTheSheetOfTheAreaToThePrinter)
{
    doc.Paint([](int32_t x, int32_t, uint8_t* p) { *p = x % 2 ? 1 : 7; });
    // The missing corner pixel leaves the bounding rectangle at 6 by 3, because the rest of row 2
    // and of column 4 is still selected. The sheet therefore keeps its size and has one unselected
    // pixel to check.
    ASSERT_TRUE(doc.Form->WorkArea->SetRegionHandle(QRegion(QRect(4, 2, 6, 3)) - QRegion(QRect(4, 2, 1, 1))));
    struct Printed {
        int calls = 0;
        std::vector<uint8_t> bytes;
        int32_t w = 0, h = 0;
        QString title;
        int copies = 0, method = -1;
        double dpi = 0;
    } printed;
    // Stands in for the modal loop, which would otherwise wait for a user. It fills in the print
    // options and accepts; a dialog of another type is rejected, so nothing would be printed and
    // the call count would show it.
    form.ExecModal = [](QDialog& dialog) {
        auto* options = qobject_cast<TCommonPrintForm*>(&dialog);
        if (!options)
            return int(QDialog::Rejected);
        options->PageEdit->setValue(3);
        options->cbMethod->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    // The bytes are copied during the call, as the sheet comes by reference and the checks run
    // later. Copying Width bytes per row packs them, so pixel (x, y) is at y * 6 + x.
    form.PrintSheet = [&](TSarvikBitmap& sheet, const QString& title, int copies, int method, double dpi) {
        ++printed.calls;
        printed.w = sheet.Width;
        printed.h = sheet.Height;
        for (int32_t y = 0; y < sheet.Height; ++y)
            printed.bytes.insert(printed.bytes.end(), sheet.KitHandle.row(y), sheet.KitHandle.row(y) + sheet.Width);
        printed.title = title;
        printed.copies = copies;
        printed.method = method;
        printed.dpi = dpi;
        return true;
    };
    QTest::mouseClick(form.sbPrint, Qt::LeftButton);
    ASSERT_EQ(printed.calls, 1);
    ASSERT_EQ(printed.w, 6);
    ASSERT_EQ(printed.h, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool unselected = x == 0 && y == 0;
            // Sheet column 0 is design column 4: x = 1 is column 5, odd and background, so 255; x
            // = 2 is column 6, colour 7, so 0. The corner also holds a 7, so its 255 can come only
            // from the selection.
            const bool background = (4 + x) % 2 == 1;
            EXPECT_EQ(printed.bytes[size_t(y * 6 + x)], unselected || background ? 255 : 0) << x << "," << y;
        }
    EXPECT_TRUE(printed.title.startsWith(QStringLiteral("Separate - ")));
    EXPECT_EQ(printed.copies, 3);
    EXPECT_EQ(printed.method, 1);
    EXPECT_EQ(printed.dpi, 160.0);

    // Cancel prints nothing; a printer that refuses is reported.
    form.ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QTest::mouseClick(form.sbPrint, Qt::LeftButton);
    EXPECT_EQ(printed.calls, 1);
    Messages shown;
    form.ExecModal = [](QDialog&) { return int(QDialog::Accepted); };
    form.PrintSheet = [](TSarvikBitmap&, const QString&, int, int, double) { return false; };
    QTest::mouseClick(form.sbPrint, Qt::LeftButton);
    ASSERT_EQ(shown.Shown.size(), 1u);
    EXPECT_EQ(shown.Shown[0].Text, GetMessageText(ErrNoMemory));
}

TEST_F(SeparateFormTest, BeforeReloadsTheSetKeptAtTheLastClose)
{
    form.ChoiceColorChanged(6);
    form.ChoiceColorChanged(2);
    form.CloseTool();
    TSeparateForm next;
    next.InitForm();
    next.show();
    ASSERT_EQ(next.SepSelector->GetCount(), 0);
    // A colour outside the kept set shows that Before replaces the current choice: adding to it
    // would give three entries. The kept order counts too, 6 before 2 as they were chosen.
    next.ChoiceColorChanged(9);
    QTest::mouseClick(next.sbBefore, Qt::LeftButton);
    ASSERT_EQ(next.SepSelector->GetCount(), 2);
    EXPECT_EQ(next.SepSelector->GetCode(0), 6);
    EXPECT_EQ(next.SepSelector->GetCode(1), 2);
    QTest::mouseClick(next.sbNew, Qt::LeftButton);
    EXPECT_EQ(next.SepSelector->GetCount(), 0);
    QTest::mouseClick(next.sbAll, Qt::LeftButton);
    EXPECT_EQ(next.SepSelector->GetCount(), 5) << "colours 2..6 of the design";
}

// A run that fails part way, the design's second tile lost from its page
// file, takes its step back: the first tile as it was, nothing to undo or
// redo, Run still offered.
TEST(SeparateForm, ARunThatFailsPartWayLeavesNoStep)
{
    constexpr int32_t w = 600, h = 12;  // two tiles across
    Document doc { 8, w, h };
    doc.Paint([](int32_t x, int32_t y, uint8_t* p) { *p = stripes(x, y); });
    TSeparateForm form;
    form.InitForm();
    form.show();
    form.ChoiceColorChanged(3);
    // With overlap 0 each pixel depends on itself alone, so the first tile can be separated
    // without reading the second. A spread would need the neighbouring tile near the shared edge.
    form.spEditOverlap->setValue(0);
    TUnionBitmap& image = doc.Image();
    // The order matters: every tile goes to the page file, the first is loaded again, and only
    // then is the file cut to its header. Cutting it before the load would lose the first tile as
    // well.
    ASSERT_TRUE(image.PageOutAll());
    ASSERT_TRUE(image.LoadTile(0, 0));
    ASSERT_TRUE(QFile::resize(image.PageFileName, TUnionBitmap::HeaderSize));
    TUndo& history = *doc.Form->Undo;
    const int steps = history.Count();
    Messages shown;
    QTest::mouseClick(form.rzbitbtnRun, Qt::LeftButton);
    ASSERT_EQ(shown.Shown.size(), 1u);
    EXPECT_EQ(shown.Shown[0].Text, GetMessageText(ErrNoMemory));
    EXPECT_EQ(history.Count(), steps);
    EXPECT_EQ(history.Current, history.Count() - 1) << "nothing to redo";
    // Reads only the first tile's columns, since the second can no longer be loaded. Differences
    // are counted rather than asserted in the loop, because a failing ASSERT returns from the test
    // and would skip EndLineAccess.
    ASSERT_TRUE(image.BeginLineAccess());
    int changed = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = image.ReadLineSpan(y, 0, image.TileSize);
        for (int32_t x = 0; x < image.TileSize; ++x)
            changed += row[x] != stripes(x, y) ? 1 : 0;
    }
    image.EndLineAccess();
    EXPECT_EQ(changed, 0) << "the first tile is as it was";
    EXPECT_TRUE(form.rzbitbtnRun->isEnabled());
    EXPECT_FALSE(form.sbRestore->isEnabled());
}

TEST(APMenuForm, RearrangeRefusesADesignUsingEntryFiftyThree)
{
    Document doc(8, SepW, SepH, 53);
    // The pixels hold 2 to 25, and pixel (7, 3) is 9. Palette entry 9 and that pixel are both
    // compared afterwards, so a change to either the palette or the image would show.
    doc.Paint([](int32_t x, int32_t, uint8_t* p) { *p = uint8_t(2 + x); });
    TAPMenuForm form;
    form.InitForm();
    form.show();
    ASSERT_FALSE(form.Panel1->isHidden());
    Messages shown;
    const int steps = doc.Form->Undo->Count();
    const uint32_t colour = doc.DesignPalette().GetColorRef(9);
    QTest::mouseClick(form.rzbitbtnRearrange, Qt::LeftButton);
    ASSERT_EQ(shown.Shown.size(), 1u);
    EXPECT_EQ(shown.Shown[0].Text, MessageStrings.GetString(69));
    // Without this, a missing string would let the comparison above pass with two empty texts.
    EXPECT_FALSE(shown.Shown[0].Text.isEmpty());
    EXPECT_EQ(doc.Form->Undo->Count(), steps);
    EXPECT_EQ(doc.DesignPalette().GetColorRef(9), colour);
    EXPECT_EQ(doc.DesignPalette().GetUseColor(), 53);
    EXPECT_EQ(doc.Pixel(7, 3), 9u);
    form.CloseTool();
}

TEST(APMenuForm, SettingsAndTheListComeBackFromAPMenuIni)
{
    Document full(24, SepW, SepH);
    const QString folder = full.scratch.file("tables");
    ASSERT_TRUE(QDir().mkpath(folder));
    RGBQUAD greys[256] {};
    VQLayerImage tableImage;
    ASSERT_TRUE(tableImage.Create(8, 6, 8, kit::paletteIndexColor(26), greys));
    TPalette tablePalette;
    AptSource source;
    source.Image = tableImage.CurrentBitmap;
    source.Palette = &tablePalette;
    source.Area = TileRect { 0, 0, 8, 6 };
    for (const char* name : { "a.apt", "b.apt" })
        ASSERT_EQ(SaveAptFile(folder + "/" + name, source), NoError);

    {
        // The block ends the first form before the second one reads the settings. Each pair of
        // controls is set from one side and read from the other, to show that they follow each
        // other.
        TAPMenuForm form;
        form.InitForm();
        // This form is never shown, so isVisible would be false for every child; isHidden tells
        // whether the panel itself was hidden. The 24-bit document hides it, the 8-bit one above
        // does not.
        ASSERT_TRUE(form.Panel1->isHidden());
        EXPECT_TRUE(form.AddFile(folder + "/a.apt"));
        EXPECT_TRUE(form.AddFile(folder + "/b.apt"));
        EXPECT_FALSE(form.AddFile(folder + "/missing.apt"));
        form.ReproScroll->setValue(140);
        EXPECT_EQ(form.txtRepro->value(), 140);
        form.txtDensity->setValue(20);
        EXPECT_EQ(form.DensityScroll->value(), 20);
        form.CloseTool();
    }
    // Removed after the list was saved, so the path is still in the settings but cannot be read.
    // The remaining b.apt moves up to index 0.
    QFile::remove(folder + "/a.apt");
    TAPMenuForm form;
    form.InitForm();
    EXPECT_EQ(form.ReproScroll->value(), 140);
    EXPECT_EQ(form.txtRepro->value(), 140);
    EXPECT_EQ(form.DensityScroll->value(), 20);
    ASSERT_EQ(form.Files.size(), 1u) << "a path that cannot be read is dropped";
    EXPECT_EQ(form.Files[0].Path, folder + "/b.apt");
    EXPECT_EQ(form.ScrollBar1->maximum(), 0);
    form.CloseTool();
}

// Needs a file system that tells upper from lower case. On one that does not, pat.apt would
// already exist as Pat.apt, and the check after Cancel would fail.
TEST(APTableForm, SaveAsOntoANameOfAnotherCaseAsksAndCancelWritesNothing)
{
    Document doc(8, SepW, SepH);
    const QString folder = doc.scratch.file("tables");
    ASSERT_TRUE(QDir().mkpath(folder));
    AptSource source;
    source.Image = &doc.Image();
    source.Palette = &doc.DesignPalette();
    source.Area = TileRect { 0, 0, SepW, SepH };
    ASSERT_EQ(SaveAptFile(folder + "/Pat.apt", source), NoError);
    TAPTableForm table;
    table.SetFolder(folder);
    table.InitTable();
    table.show();
    ASSERT_EQ(table.Tables.size(), 1u);
    QTest::mouseClick(table.rztbSaveAs, Qt::LeftButton);
    ASSERT_EQ(table.Mode, TAPTableForm::ModeSaveAs);
    Messages shown(mrCancel);
    table.Edit1->setText(QStringLiteral("pat"));
    QTest::keyClick(table.Edit1, Qt::Key_Return);
    ASSERT_EQ(shown.Shown.size(), 1u);
    EXPECT_TRUE(shown.Shown[0].Buttons & mbCancel);
    EXPECT_TRUE(shown.Shown[0].Text.contains(MessageStrings.GetString(49)));
    EXPECT_FALSE(QFile::exists(folder + "/pat.apt"));

    shown.Answer(mrOk);
    // Save As is not clicked again: after Cancel the window must still be in that mode with "pat"
    // in the edit field, so Return alone repeats the question and now writes a second table.
    QTest::keyClick(table.Edit1, Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(folder + "/pat.apt"));
    EXPECT_EQ(table.Tables.size(), 2u);

    // A name that leaves the folder is refused and writes nothing.
    shown.Shown.clear();
    // From the tables folder this would resolve to out.apt in the scratch folder, which is where
    // the last check looks. Only the first line of the message is compared, as more text may
    // follow it.
    table.Edit1->setText(QStringLiteral("../out"));
    QTest::keyClick(table.Edit1, Qt::Key_Return);
    ASSERT_EQ(shown.Shown.size(), 1u);
    EXPECT_EQ(shown.Shown[0].Text.section('\n', 0, 0), GetMessageText(0x80000004u));
    EXPECT_FALSE(QFile::exists(doc.scratch.file("out.apt")));
}
