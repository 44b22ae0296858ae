// The stripe designer as a user reaches it: the tool palette's stripe
// button, stripes coloured and measured in the grids by mouse and keys, a
// Run over the whole design at 30 degrees, One Repeat stamped
// as a floating piece, the stripes saved to and read from a ".stp" file
// through the file manager, and the Full View and the palette window after
// a whole run.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"
#include "filemanager/FileManagerDriver.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "platform/BinaryStream.h"
#include "foundation/Configuration.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "weave/StripeRun.h"
#include "weave/Stripe_F.h"
#include "views/Rulers.h"
#include "views/VQStretchImage.h"
#include "viewer/FullView.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace {

using namespace lumora::test;

class StripeEndToEndTest : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        view = MainImageForm->iMainImage;
    }
    static TStripeForm* stripeForm()
    {
        TToolForm* tool = ToolFormOf(tiStripe);
        return tool ? qobject_cast<TStripeForm*>(tool->Form()) : nullptr;
    }
    TStripeForm* openTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbStripe), Qt::LeftButton);
        QApplication::processEvents();
        return stripeForm();
    }
    static void clickCell(QTableWidget* grid, int row, int column)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    static void typeCell(QTableWidget* grid, int row, int column, const QString& text)
    {
        clickCell(grid, row, column);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    static bool toolClosed() { return QTest::qWaitFor([] { return stripeForm() == nullptr; }, 2000); }
    // A stripe of palette colour `colour` on row `row` of a grid: the colour
    // chosen, then a click on the row's colour cell.
    static void colourStripe(QTableWidget* grid, int row, int colour)
    {
        pickColour(colour);
        clickCell(grid, row, 1);
    }
    // The tool opened with one warp stripe of colour 9; none when it did
    // not open.
    TStripeForm* openWithAWarpStripe()
    {
        TStripeForm* form = openTool();
        if (form)
            colourStripe(form->rzgrdWarp, 1, 9);
        return form;
    }
    static void typeAngle(TStripeForm* form, const QString& degrees)
    {
        QLineEdit* angle = form->rzcbobxAngle->lineEdit();
        angle->selectAll();
        QTest::keyClicks(angle, degrees);
        QTest::keyClick(angle, Qt::Key_Return);
    }
    // Whole, then Run; whether the run ended the tool.
    static bool runOverTheWholeDesign(TStripeForm* form)
    {
        QTest::mouseClick(form->rzbbtnWhole, Qt::LeftButton);
        QTest::mouseClick(form->rzbbtnRun, Qt::LeftButton);
        return toolClosed();
    }
    // The stripes saved as `name` through the tool's File button, then all
    // deleted.
    void saveAndDeleteAll(TStripeForm* form, const QString& name)
    {
        saveThroughFileManager(form->spbtnFile, dir.path(), name);
        ASSERT_TRUE(QFileInfo::exists(dir.filePath(name + QStringLiteral(".stp"))));
        QTest::mouseClick(form->spbtnDeleteAll, Qt::LeftButton);
    }
    // Ctrl+Z on the canvas, the frame given the keyboard first.
    void undoOnTheFrame()
    {
        activateFrame(*MainForm);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The file manager's View > Large Icons, unless it shows them already.
    static void showLargeIcons(TFileManagerForm& fm)
    {
        if (fm.ViewType != 0) {
            QTimer::singleShot(0, [&fm] {
                if (QTest::qWaitFor([&fm] { return fm.ViewMenu->isVisible(); }, 2000))
                    clickItem(fm.ViewMenu, fm.miLargeView);
            });
            QTest::mouseClick(fm.rztbView, Qt::LeftButton);
            QApplication::processEvents();
        }
        ASSERT_EQ(fm.ViewType, 0);
    }
    // The pointer come to rest over the file `name`: the status bar's
    // description of it.
    static QString hoverStatus(TFileManagerForm& fm, const QString& name)
    {
        QWidget* viewport = fmtest::listOf(fm)->viewport();
        const QPoint over = fmtest::pointOf(fm, name);
        QMouseEvent move(QEvent::MouseMove, over, viewport->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return fm.StatusText(3);
    }

    // The view's point over a pixel of the design.
    QPoint canvasPoint(const QPoint& pixel) const
    {
        return QPoint(view->BitmapToCanvasX(pixel.x()), view->BitmapToCanvasY(pixel.y()));
    }
    // One Repeat and Run: the repeat floating; the pattern it was made from.
    static TStripeRaster runOneRepeat(TStripeForm* form)
    {
        typeAngle(form, QStringLiteral("0"));
        QTest::mouseClick(form->rzbbtnOneRepeat, Qt::LeftButton);
        EXPECT_TRUE(form->rzbbtnOneRepeat->isChecked());
        const TStripeRaster pattern = form->Design.PatternBitmap;
        QTest::mouseClick(form->rzbbtnRun, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return MainMenuForm->ActiveToolId == tiFloatingPaste; }, 2000));
        EXPECT_TRUE(MainImageForm->PendingPasteShown());
        return pattern;
    }
    // `pixels` (the whole design) with the pattern laid at left, top, except
    // on the pixels whose colour `keep` names.
    std::vector<uint8_t> laid(std::vector<uint8_t> pixels, const TStripeRaster& pattern, const QPoint& at,
        int keep = -1) const
    {
        const TUnionBitmap& image = *view->CurrentBitmap;
        for (int32_t y = 0; y < pattern.Height; ++y)
            for (int32_t x = 0; x < pattern.Width; ++x) {
                const int32_t ix = at.x() + x, iy = at.y() + y;
                if (ix < 0 || iy < 0 || ix >= image.Width || iy >= image.Height)
                    continue;
                uint8_t& pixel = pixels[size_t(iy) * size_t(image.Width) + size_t(ix)];
                if (pixel != keep)
                    pixel = uint8_t(pattern.Pixel(x, y));
            }
        return pixels;
    }

    VQLayerImage* view = nullptr;
    QTemporaryDir dir;
};

TEST_F(StripeEndToEndTest, StripesRunFloatAndFilesByInput)
{
    TUnionBitmap& image = *view->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(image);
    const int dpi = MainImageForm->CanvasSize.DPI;

    TStripeForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    // Two warp stripes and one weft stripe: a colour click appends a stripe
    // of one centimetre, a typed length replaces it.
    colourStripe(form->rzgrdWarp, 1, 9);
    colourStripe(form->rzgrdWarp, 2, 10);
    typeCell(form->rzgrdWarp, 2, 3, QStringLiteral("0.3"));
    colourStripe(form->rzgrdWeft, 1, 11);
    typeCell(form->rzgrdWeft, 1, 3, QStringLiteral("0.2"));
    const TStripeLists lists = form->Design.Lists;
    ASSERT_EQ(lists[StripeWarp].size(), 2u);
    ASSERT_EQ(lists[StripeWeft].size(), 1u);
    EXPECT_EQ(lists[StripeWarp][0].ColorIndex, 9);
    EXPECT_EQ(lists[StripeWarp][1].ColorIndex, 10);
    EXPECT_EQ(lists[StripeWeft][0].ColorIndex, 11);
    EXPECT_EQ(form->Design.Unit, 2) << "the design measures in centimetres";
    const int oneCm = OneCentimetre(dpi);
    EXPECT_EQ(lists[StripeWarp][0].Length, oneCm);
    EXPECT_EQ(lists[StripeWarp][1].Length, int(double(0.3f) * dpi * 0.39370078740157477 + 0.5));
    EXPECT_EQ(form->Design.PatternBitmap.Width, oneCm + lists[StripeWarp][1].Length);
    EXPECT_EQ(form->Design.PatternBitmap.Height, lists[StripeWeft][0].Length);
    EXPECT_FALSE(form->nedThick->isEnabled()) << "both lists have stripes";
    EXPECT_TRUE(form->rzcbobxMethod->isEnabled());

    // A Run over the whole design at 30 degrees, then undone.
    typeAngle(form, QStringLiteral("30"));
    QTest::mouseClick(form->rzbbtnWhole, Qt::LeftButton);
    const TStripeRaster pattern = form->Design.PatternBitmap;
    QTest::mouseClick(form->rzbbtnRun, Qt::LeftButton);
    ASSERT_TRUE(toolClosed()) << "a whole run ends the tool " << Messages.join('\n').toStdString();
    std::vector<uint8_t> expected(before.size());
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            expected[size_t(y) * size_t(image.Width) + size_t(x)] = uint8_t(GetRotatedPixel(pattern, x, y, 30));
    EXPECT_EQ(imagePixels(image), expected);
    RefreshImageAndPalette();

    // One Repeat: the turned repeat hangs from the pointer by its centre;
    // Enter stamps it where it hangs.
    form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Design.Lists[StripeWarp].size(), 2u) << "the stripes were kept between uses";
    EXPECT_EQ(form->rzcbobxAngle->currentText(), QStringLiteral("30"));
    typeAngle(form, QStringLiteral("0"));
    EXPECT_TRUE(form->rzbbtnOneRepeat->isChecked());
    QTest::mouseClick(form->rzbbtnRun, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return MainMenuForm->ActiveToolId == tiFloatingPaste; }, 2000));
    ASSERT_TRUE(MainImageForm->PendingPasteShown());
    EXPECT_EQ(view->SubRect.size(), QSize(pattern.Width, pattern.Height));
    QTest::mouseMove(view, canvasPoint(QPoint(pattern.Width / 2, pattern.Height / 2)));
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(MainImageForm->PendingPasteShown());
    const std::vector<uint8_t> stamped = imagePixels(image);
    for (int32_t y = 0; y < pattern.Height; ++y)
        for (int32_t x = 0; x < pattern.Width; ++x)
            ASSERT_EQ(stamped[size_t(y) * size_t(image.Width) + size_t(x)], pattern.Pixel(x, y)) << x << "," << y;

    // The stripes saved to a file, all deleted, and read back.
    form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_NO_FATAL_FAILURE(saveAndDeleteAll(form, QStringLiteral("plaid")));
    EXPECT_TRUE(form->Design.Lists[StripeWarp].empty());
    EXPECT_FALSE(form->spbtnAdd->isEnabled()) << "nothing to insert into";
    const int use = MainImageForm->Palette->GetUseColor();
    QString hovered;
    fileManagerFrom(form->spbtnFile, [this, &hovered](TFileManagerForm& fm) {
        fmtest::typeFolder(fm, dir.path());
        ASSERT_NO_FATAL_FAILURE(showLargeIcons(fm));
        hovered = hoverStatus(fm, QStringLiteral("plaid.stp"));
        fmtest::doubleClick(fm, QStringLiteral("plaid.stp"));
    });
    EXPECT_EQ(hovered, QStringLiteral(" Version 3.03   256 Color ")) << "a stripe file tells its depth";
    ASSERT_EQ(form->Design.Lists[StripeWarp].size(), 2u);
    ASSERT_EQ(form->Design.Lists[StripeWeft].size(), 1u);
    EXPECT_EQ(MainImageForm->Palette->GetUseColor(), use + 3) << "the file's colours appended";
    EXPECT_EQ(form->Design.Lists[StripeWarp][1].ColorIndex, use + 2);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(use + 2), MainImageForm->Palette->GetColorRef(10));
    EXPECT_EQ(form->Design.Lists[StripeWarp][1].Length, lists[StripeWarp][1].Length);
    QTest::mouseClick(form->spbtnExit, Qt::LeftButton);
    EXPECT_TRUE(toolClosed());
    EXPECT_EQ(MainImageForm->Palette->GetUseColor(), use) << "colours of a tool that made no run go again";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The autosave while the tool is open writes the design as closing the tool
// leaves it: the colours a stripe file brought are not in the file's use
// count, and the tool keeps them in use while it stays open.
TEST_F(StripeEndToEndTest, TheAutosaveWritesTheDesignWithoutTheStripesColours)
{
    TPalette& palette = *MainImageForm->Palette;
    const QString path = dir.filePath(QStringLiteral("cloth.vaz"));
    saveAs(path);
    ASSERT_TRUE(QFileInfo::exists(path));
    pickColour(9);
    stroke({ 20, 30 }, { 200, 30 });
    ASSERT_TRUE(MainImageForm->Modified);
    const int use = palette.GetUseColor();
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    ASSERT_NO_FATAL_FAILURE(saveAndDeleteAll(form, QStringLiteral("single")));
    readThroughFileManager(form->spbtnFile, dir.path(), QStringLiteral("single.stp"));
    ASSERT_EQ(palette.GetUseColor(), use + 1) << "the file's colour appended";

    const auto writtenUse = [&path] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        TPalette written;
        DesignFileHeader header;
        EXPECT_EQ(LoadFromSarvikFile(file, written, header, static_cast<TSarvikBitmap*>(nullptr), ftVaz, false), 0u);
        return int(written.GetUseColor());
    };
    MainForm->AutoSave = true;
    MainForm->AutosaveTimerTimer();
    MainForm->AutoSave = false;
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_EQ(writtenUse(), use) << "the stripes' colour is not the design's";
    EXPECT_EQ(palette.GetUseColor(), use + 1) << "the open tool keeps its colour";
    EXPECT_EQ(form->Design.Lists[StripeWarp].size(), 1u);

    QTest::mouseClick(form->spbtnExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    EXPECT_EQ(palette.GetUseColor(), writtenUse()) << "the design closed the tool as the file holds it";
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The small buttons show pictures, each with its hint from the language
// file as the tooltip.
TEST_F(StripeEndToEndTest, TheSmallButtonsShowPicturesWithTheirHintsAsTooltips)
{
    TStripeForm* form = openTool();
    ASSERT_NE(form, nullptr);
    TStringTable stripe, common;
    stripe.LoadStrings(BinFolder, LanguageName, QStringLiteral("Stripe"));
    common.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
    struct Case {
        QToolButton* button;
        QString hint;
    };
    const Case cases[] = {
        { form->spbtnAdd, stripe.GetString(3) },
        { form->spbtnDelete, stripe.GetString(4) },
        { form->spbtnMakeSame, stripe.GetString(20) },
        { form->spbtnDeleteWarp, stripe.GetString(21) },
        { form->spbtnDeleteWeft, stripe.GetString(22) },
        { form->spbtnDeleteAll, stripe.GetString(2) },
        { form->spbtnFile, common.GetString(36) },
        { form->spbtnExit, common.GetString(24) },
    };
    for (const Case& c : cases) {
        const std::string name = c.button->objectName().toStdString();
        EXPECT_FALSE(c.button->icon().isNull()) << name;
        EXPECT_EQ(c.button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        EXPECT_FALSE(c.hint.isEmpty()) << name;
        EXPECT_EQ(c.button->toolTip(), c.hint) << name;
    }
    QTest::mouseClick(form->spbtnExit, Qt::LeftButton);
    EXPECT_TRUE(toolClosed()) << "the pictured Exit still closes the tool";
}

// Hovering a stripe file in the large view tells the depth its thumbnail
// word gives: 256 colours, full colour, or nothing for another word.
TEST_F(StripeEndToEndTest, HoveringAStripeFileTellsItsThumbnailDepthWord)
{
    const struct {
        const char* name;
        uint16_t depth;
        const char* told;
    } files[] = { { "eight.stp", 8, " 256 Color " }, { "full.stp", 24, " Full Color " }, { "other.stp", 32, "" } };
    for (const auto& f : files) {
        QFile out(dir.filePath(QLatin1String(f.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        DesignFileHeader header;
        header.SetVersion(DesignVersionCurrent);
        header.CanvasSize.Width = 10;
        header.CanvasSize.Height = 10;
        header.BitsPerPixel = 8;
        header.Write(out);
        platform::BinaryWriter write(out);
        write.u16(MainImageForm->Palette->GetUseColor());
        MainImageForm->Palette->WriteToStream(out, PaletteLayoutWritten(DesignVersionCurrent));
        write.u16(f.depth);
        write.bytes(QByteArray((f.depth == 8 ? 80 : 240) * 100, char(2)));
    }
    TStripeForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QStringList hovered;
    fileManagerFrom(form->spbtnFile, [&](TFileManagerForm& fm) {
        fmtest::typeFolder(fm, dir.path());
        ASSERT_NO_FATAL_FAILURE(showLargeIcons(fm));
        for (const auto& f : files)
            hovered << hoverStatus(fm, QLatin1String(f.name));
        QTest::keyClick(&fm, Qt::Key_Escape);
    });
    ASSERT_EQ(hovered.size(), 3);
    for (size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(hovered[qsizetype(i)], QStringLiteral(" Version 3.03  ") + QLatin1String(files[i].told)) << files[i].name;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Centimetres typed into the grid come back as typed from a stripe file and
// from the tool's own settings, and the shown total adds them up; a value
// typed on the next row after Enter is taken; a refused repeat says so; a
// file in the design's own colours adds none to the palette.
TEST_F(StripeEndToEndTest, TypedLengthsComeBackAsTypedAndRefusedValuesAreTold)
{
    const int dpi = MainImageForm->CanvasSize.DPI;
    TPalette& palette = *MainImageForm->Palette;
    // A length that a whole number of dots at this resolution does not give back.
    QString typed;
    for (int hundredths = 50; hundredths < 100 && typed.isEmpty(); ++hundredths) {
        const float value = float(hundredths) / 100.0f;
        const double dots = std::trunc(double(value) * dpi * 0.39370078740157477 + 0.5);
        if (QString::asprintf("%.2f", dots * 2.54 / dpi) != QString::asprintf("%.2f", double(value)))
            typed = QString::asprintf("%.2f", double(value));
    }
    ASSERT_FALSE(typed.isEmpty()) << dpi;
    const QString total = QString::asprintf("%.2f Cm", 3.0 * double(typed.toFloat()));
    // Colours 9 to 11 painted into the design: colours in use.
    for (int colour = 9; colour <= 11; ++colour) {
        pickColour(colour);
        stroke({ 10, colour * 10 }, { 100, colour * 10 });
    }
    ASSERT_EQ(palette.GetUseColor(), 11);

    TStripeForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Design.Unit, suCm);
    QTableWidget* warp = form->rzgrdWarp;
    for (int row = 1; row <= 3; ++row)
        colourStripe(warp, row, 8 + row);
    // The first length typed after a click on its cell, the next two straight
    // on, each after the Enter of the row above.
    typeCell(warp, 1, 3, typed);
    for (int row = 2; row <= 3; ++row) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return warp->currentRow() == row && warp->currentColumn() == 3; }, 2000));
        for (QChar c : typed) {
            QWidget* editor = warp->indexWidget(warp->currentIndex());
            QTest::keyClicks(editor ? editor : warp, QString(c));
        }
        QWidget* editor = warp->indexWidget(warp->currentIndex());
        ASSERT_NE(editor, nullptr) << "typing on the cell opened its editor";
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(form->Design.CellValue(StripeWarp, row, 3), typed) << row;
    EXPECT_EQ(form->sttxtWarpLength->text(), total);

    // A repeat of 99999 is refused and says so.
    typeCell(warp, 1, 4, QStringLiteral("99999"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Messages.isEmpty(); }, 2000)) << "the refusal is told";
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("32767"))) << Messages.first().toStdString();
    EXPECT_EQ(form->Design.Lists[StripeWarp][0].Repetition, 1);
    Messages.clear();

    // Saved, deleted and read back: the lengths as typed, the file's three
    // colours appended to the palette.
    ASSERT_NO_FATAL_FAILURE(saveAndDeleteAll(form, QStringLiteral("typed")));
    ASSERT_TRUE(form->Design.Lists[StripeWarp].empty());
    TPalette before;
    before.Assign(palette);
    readThroughFileManager(form->spbtnFile, dir.path(), QStringLiteral("typed.stp"));
    ASSERT_EQ(form->Design.Lists[StripeWarp].size(), 3u);
    const int use = before.GetUseColor();
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(form->Design.CellValue(StripeWarp, row, 3), typed) << row;
        EXPECT_EQ(form->Design.Lists[StripeWarp][size_t(row - 1)].ColorIndex, use + row);
        EXPECT_EQ(palette.GetColorRef(use + row), before.GetColorRef(8 + row)) << row;
    }
    EXPECT_EQ(form->sttxtWarpLength->text(), total);
    EXPECT_EQ(palette.GetUseColor(), use + 3);
    for (int i = 0; i <= use; ++i)
        ASSERT_EQ(palette.GetColorRef(i), before.GetColorRef(i)) << i;

    // Closed and opened again: the settings keep them as typed too.
    QTest::mouseClick(form->spbtnExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Design.Lists[StripeWarp].size(), 3u);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(form->Design.CellValue(StripeWarp, row, 3), typed) << row;
    EXPECT_EQ(form->sttxtWarpLength->text(), total);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A white stripe read from a file (white is also the design's ground, entry
// 1, which the crossing of warp and weft reads as no colour) keeps an entry
// of its own and shows where warp and weft cross.
TEST_F(StripeEndToEndTest, AWhiteStripeReadFromAFileShowsWhereWarpAndWeftCross)
{
    TPalette& palette = *MainImageForm->Palette;
    // Entry 12 made white in the palette's CMY editor.
    constexpr int White = 12;
    pickColour(White);
    QTest::mouseClick(PaletteForm->sbCMYHLS, Qt::LeftButton);
    ASSERT_EQ(PaletteForm->OpenPanel, TPaletteForm::OpenCMY);
    for (QSpinBox* ink : { PaletteForm->rzSpinEditA, PaletteForm->rzSpinEditB, PaletteForm->rzSpinEditC }) {
        ink->setFocus();
        ink->selectAll();
        QTest::keyClicks(ink, QStringLiteral("0"));
        QApplication::processEvents();
    }
    ASSERT_EQ(palette.GetColorRef(White), palette.GetColorRef(1));
    TStripeForm* form = openTool();
    ASSERT_NE(form, nullptr);
    colourStripe(form->rzgrdWarp, 1, White);
    colourStripe(form->rzgrdWeft, 1, 9);
    ASSERT_EQ(form->Design.Lists[StripeWarp][0].ColorIndex, White);
    ASSERT_NO_FATAL_FAILURE(saveAndDeleteAll(form, QStringLiteral("white")));
    readThroughFileManager(form->spbtnFile, dir.path(), QStringLiteral("white.stp"));
    ASSERT_EQ(form->Design.Lists[StripeWarp].size(), 1u);
    const int white = form->Design.Lists[StripeWarp][0].ColorIndex;
    EXPECT_GE(white, 2) << "not the ground";
    EXPECT_EQ(palette.GetColorRef(white), palette.GetColorRef(1));
    const int weft = form->Design.Lists[StripeWeft][0].ColorIndex;

    ASSERT_TRUE(runOverTheWholeDesign(form)) << Messages.join('\n').toStdString();
    const std::vector<uint8_t> pixels = imagePixels(*view->CurrentBitmap);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), uint8_t(white)), 0) << "the white warp shows through the weft";
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), uint8_t(weft)), 0);
}

// A stripe without a colour yet (an inserted row) stops Run with a box that
// only informs: OK alone, titled as an information, not "Confirm".
TEST_F(StripeEndToEndTest, ARunOverARowWithoutColourIsToldInAnInformationBox)
{
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->spbtnAdd, Qt::LeftButton);
    clickCell(form->rzgrdWarp, 1, 1);
    ASSERT_FALSE(form->Design.AllComplete());
    QTest::mouseClick(form->rzbbtnRun, Qt::LeftButton);
    ASSERT_EQ(MessageCaptions.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(MessageCaptions.front(), QStringLiteral("Information"));
}

// A Run that cannot lay its repeat on the design names the cause: a repeat
// larger than the design, or one that only its turning makes too large.
TEST_F(StripeEndToEndTest, ARunThatDoesNotFitNamesItsCause)
{
    TStringTable strings;
    strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Stripe"));
    const int oneCm = OneCentimetre(MainImageForm->CanvasSize.DPI);
    ASSERT_LT(3 * oneCm, DesignWidth);
    ASSERT_GT(4 * oneCm, DesignWidth);
    struct Case {
        const char* warp;
        const char* weft;
        const char* angle;
        int message;
    };
    // Warp and weft lengths in cm against a design of DesignWidth x
    // DesignHeight dots.
    const Case cases[] = {
        { "4", "1", "0", 28 },  // wider than the design
        { "4", "1", "90", 28 },  // turned upright, taller
        { "3", "2.5", "45", 14 },  // fits unturned, not turned
    };
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    colourStripe(form->rzgrdWeft, 1, 10);
    QTest::mouseClick(form->rzbbtnWhole, Qt::LeftButton);
    const std::vector<uint8_t> before = imagePixels(*view->CurrentBitmap);
    for (const Case& c : cases) {
        const std::string what = std::string(c.warp) + " x " + c.weft + " at " + c.angle;
        typeCell(form->rzgrdWarp, 1, 3, QString::fromLatin1(c.warp));
        typeCell(form->rzgrdWeft, 1, 3, QString::fromLatin1(c.weft));
        typeAngle(form, QString::fromLatin1(c.angle));
        Messages.clear();
        QTest::mouseClick(form->rzbbtnRun, Qt::LeftButton);
        ASSERT_EQ(Messages.size(), 1) << what;
        EXPECT_EQ(Messages.front().toStdString(), strings.GetString(c.message).toStdString()) << what;
        ASSERT_EQ(stripeForm(), form) << what;
    }
    EXPECT_EQ(imagePixels(*view->CurrentBitmap), before) << "nothing was run";
    EXPECT_NE(strings.GetString(28), strings.GetString(14));
}

// A double click on a length opens its editor with the whole value
// selected: the typed value replaces it, as a single click's editor does.
TEST_F(StripeEndToEndTest, ADoubleClickedLengthIsReplacedByTheTypedValue)
{
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    QTableWidget* warp = form->rzgrdWarp;
    ASSERT_EQ(form->Design.CellValue(StripeWarp, 1, 3), QStringLiteral("1.00"));
    // The first click opens the editor under the pointer; the second click
    // of the double click lands in it.
    const QRect cell = warp->visualRect(warp->model()->index(1, 3));
    QTest::mouseClick(warp->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    auto* editor = qobject_cast<QLineEdit*>(warp->indexWidget(warp->model()->index(1, 3)));
    ASSERT_NE(editor, nullptr);
    QTest::mouseDClick(editor, Qt::LeftButton, Qt::NoModifier, editor->mapFrom(warp->viewport(), cell.center()));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("1.00"));
    QTest::keyClicks(editor, QStringLiteral("0.50"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->Design.CellValue(StripeWarp, 1, 3), QStringLiteral("0.50"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Characters that are no part of a number stay in the open editor: they run
// no shortcut of the frame, and the text is refused as a whole when it is
// committed, with its message, the stripe unchanged.
TEST_F(StripeEndToEndTest, CharactersTypedIntoALengthAreRefusedAsAWhole)
{
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    QTableWidget* warp = form->rzgrdWarp;
    ASSERT_EQ(form->Design.CellValue(StripeWarp, 1, 3), QStringLiteral("1.00"));
    const int usedTool = MainMenuForm->ActiveToolId;
    for (const QString& typed : { QStringLiteral("abc"), QStringLiteral("2,5"), QStringLiteral("1.5x") }) {
        Messages.clear();
        clickCell(warp, 1, 3);
        for (QChar c : typed) {
            QWidget* editor = warp->indexWidget(warp->model()->index(1, 3));
            QTest::keyClicks(editor ? editor : warp, QString(c));
            ASSERT_EQ(stripeForm(), form) << typed.toStdString() << ": the stripe tool stays open at " << c.toLatin1();
        }
        auto* editor = qobject_cast<QLineEdit*>(warp->indexWidget(warp->model()->index(1, 3)));
        ASSERT_NE(editor, nullptr) << typed.toStdString();
        EXPECT_EQ(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(stripeForm(), form) << typed.toStdString() << ": the stripe tool stays open";
        EXPECT_EQ(MainMenuForm->ActiveToolId, usedTool) << typed.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Messages.isEmpty(); }, 2000)) << typed.toStdString();
        EXPECT_EQ(form->Design.CellValue(StripeWarp, 1, 3), QStringLiteral("1.00")) << typed.toStdString();
    }
}

// Letters typed on a length or repeat cell that is selected but not being
// edited are the table's: they run no shortcut of the frame (the stripe
// tool stays, no other tool opens) and change no value.
TEST_F(StripeEndToEndTest, LettersTypedOnASelectedCellRunNoShortcut)
{
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    QTableWidget* warp = form->rzgrdWarp;
    const int usedTool = MainMenuForm->ActiveToolId;
    for (const int column : { 3, 4 }) {
        const QString before = form->Design.CellValue(StripeWarp, 1, column);
        // The editor the click opens, left with Escape: the cell stays
        // selected, the table keeps the keyboard.
        clickCell(warp, 1, column);
        QWidget* editor = warp->indexWidget(warp->model()->index(1, column));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_EQ(warp->indexWidget(warp->model()->index(1, column)), nullptr);
        ASSERT_EQ(warp->currentColumn(), column);
        for (const QChar c : QStringLiteral("abcdefghijklmnopqrstuvwxyz")) {
            QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : warp, QString(c));
            QApplication::processEvents();
            ASSERT_EQ(stripeForm(), form) << "column " << column << ": the stripe tool stays open at " << c.toLatin1();
            ASSERT_EQ(MainMenuForm->ActiveToolId, usedTool) << "column " << column << " at " << c.toLatin1();
        }
        if (QWidget* open = warp->indexWidget(warp->model()->index(1, column)))
            QTest::keyClick(open, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(form->Design.CellValue(StripeWarp, 1, column), before) << "column " << column;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Ctrl+A in an open length editor, pressed as a keyboard does (Ctrl down
// first, on its own), selects the editor's text: the editor stays open and
// the frame's Select All does not put a work area over the whole design.
TEST_F(StripeEndToEndTest, CtrlAInALengthEditorSelectsItsTextOnly)
{
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    QTableWidget* warp = form->rzgrdWarp;
    const int usedTool = MainMenuForm->ActiveToolId;
    clickCell(warp, 1, 3);
    auto* editor = qobject_cast<QLineEdit*>(warp->indexWidget(warp->model()->index(1, 3)));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyPress(editor, Qt::Key_Control);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    QApplication::processEvents();
    ASSERT_EQ(stripeForm(), form);
    EXPECT_EQ(MainMenuForm->ActiveToolId, usedTool);
    EXPECT_FALSE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask) << "a work area over the whole design";
    auto* open = qobject_cast<QLineEdit*>(warp->indexWidget(warp->model()->index(1, 3)));
    ASSERT_EQ(open, editor) << "the editor stays open";
    EXPECT_EQ(editor->selectedText(), editor->text());
}

// Ctrl+Z after a whole run gives the design back. The stripe window hides
// on Run; the click a user gives the frame before the key is made here, as
// the offscreen platform hands activation back to no window.
TEST_F(StripeEndToEndTest, CtrlZTakesTheWholeRunBack)
{
    TUnionBitmap& image = *view->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(image);
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(runOverTheWholeDesign(form));
    ASSERT_NE(imagePixels(image), before);
    undoOnTheFrame();
    EXPECT_EQ(imagePixels(image), before);
    EXPECT_EQ(imagePixels(image), before) << "read twice";
}

// The colours a stripe file brings into the palette come into use with the
// whole Run that lays them on the design: Ctrl+Z takes the run back and
// them out of the used range. So do the colours of the stripes the tool
// keeps from its last use, taken into use when it opens.
TEST_F(StripeEndToEndTest, CtrlZAfterARunGivesThePaletteBackAsBeforeTheStripes)
{
    TUnionBitmap& image = *view->CurrentBitmap;
    TPalette& palette = *MainImageForm->Palette;
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    colourStripe(form->rzgrdWeft, 1, 10);
    ASSERT_NO_FATAL_FAILURE(saveAndDeleteAll(form, QStringLiteral("pair")));
    const std::vector<uint8_t> pixelsBefore = imagePixels(image);
    TPalette before;
    before.Assign(palette);
    const int use = before.GetUseColor();

    auto runAndUndo = [&](const char* how) {
        ASSERT_TRUE(runOverTheWholeDesign(form)) << how << ' ' << Messages.join('\n').toStdString();
        ASSERT_GE(palette.GetUseColor(), use + 2) << how << ": the run uses the stripes' colours";
        undoOnTheFrame();
        EXPECT_EQ(imagePixels(image), pixelsBefore) << how;
        EXPECT_EQ(palette.GetUseColor(), use) << how;
        for (int i = 0; i <= use; ++i)
            ASSERT_EQ(palette.GetColorRef(i), before.GetColorRef(i)) << how << ", entry " << i;
    };

    readThroughFileManager(form->spbtnFile, dir.path(), QStringLiteral("pair.stp"));
    ASSERT_EQ(form->Design.Lists[StripeWarp].size(), 1u);
    ASSERT_EQ(palette.GetUseColor(), use + 2) << "the file's two colours appended";
    ASSERT_NO_FATAL_FAILURE(runAndUndo("read from a file"));
    EXPECT_EQ(palette.GetColorCount(), before.GetColorCount());

    // Opened again: the kept stripes of the file's entries are in use.
    form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Design.Lists[StripeWarp].size(), 1u);
    EXPECT_EQ(form->Design.Lists[StripeWarp][0].ColorIndex, use + 1);
    ASSERT_EQ(palette.GetUseColor(), use + 2);
    ASSERT_NO_FATAL_FAILURE(runAndUndo("kept from the last use"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// One Repeat hands the repeat to the design hanging by its centre from the
// pointer; where the left button goes down it is stamped, in one step with
// the colours it brings, and the drag that follows paints nothing. Esc
// instead drops it with those colours and leaves no step.
TEST_F(StripeEndToEndTest, OneRepeatFollowsThePointerAndIsStampedWhereTheButtonGoesDown)
{
    TUnionBitmap& image = *view->CurrentBitmap;
    TPalette& palette = *MainImageForm->Palette;
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    colourStripe(form->rzgrdWeft, 1, 10);
    ASSERT_NO_FATAL_FAILURE(saveAndDeleteAll(form, QStringLiteral("pair")));
    const std::vector<uint8_t> pixelsBefore = imagePixels(image);
    TPalette before;
    before.Assign(palette);
    const int use = before.GetUseColor();
    const int steps = MainImageForm->Undo->Count();

    const QPoint at(120, 90);
    for (const bool stamp : { true, false }) {
        SCOPED_TRACE(stamp ? "stamped" : "dropped");
        readThroughFileManager(form->spbtnFile, dir.path(), QStringLiteral("pair.stp"));
        ASSERT_EQ(palette.GetUseColor(), use + 2) << "the file's two colours appended";
        const TStripeRaster pattern = runOneRepeat(form);
        ASSERT_FALSE(HasFailure());
        const QPoint hotSpot(pattern.Width / 2, pattern.Height / 2);
        const QPoint over(150, 100);
        QTest::mouseMove(view, canvasPoint(over));
        EXPECT_EQ(view->SubRect.topLeft(), over - hotSpot) << "the piece hangs by its centre";
        EXPECT_EQ(imagePixels(image), pixelsBefore) << "a floating piece is not in the design yet";
        if (stamp) {
            QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, canvasPoint(at));
            QTest::mouseMove(view, canvasPoint(QPoint(210, 160)));
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, canvasPoint(QPoint(210, 160)));
        } else {
            QTest::keyClick(view, Qt::Key_Escape);
        }
        QApplication::processEvents();
        EXPECT_FALSE(MainImageForm->PendingPasteShown());
        EXPECT_NE(MainMenuForm->ActiveToolId, tiFloatingPaste);
        if (stamp) {
            EXPECT_EQ(imagePixels(image), laid(pixelsBefore, pattern, at - hotSpot))
                << "the repeat where the button went down, no stroke beside it";
            EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
            EXPECT_EQ(palette.GetUseColor(), use + 2) << "the stripes' colours in use";
            undoOnTheFrame();
        } else {
            EXPECT_EQ(MainImageForm->Undo->Count(), steps) << "a dropped piece leaves no step";
        }
        EXPECT_EQ(imagePixels(image), pixelsBefore);
        EXPECT_EQ(palette.GetUseColor(), use);
        for (int i = 0; i <= use; ++i)
            ASSERT_EQ(palette.GetColorRef(i), before.GetColorRef(i)) << "entry " << i;
        form = openTool();
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->spbtnDeleteAll, Qt::LeftButton);
    }
    QTest::mouseClick(form->spbtnExit, Qt::LeftButton);
    EXPECT_TRUE(toolClosed());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// With protect mode on, the stamped repeat keeps the protected colour's
// pixels, as a run over the whole design does.
TEST_F(StripeEndToEndTest, AStampedRepeatKeepsProtectedColours)
{
    TUnionBitmap& image = *view->CurrentBitmap;
    pickColour(5);
    penStroke(*MainImageForm, { QPoint(100, 40), QPoint(100, 140) });
    pickColour(2);  // a pick in the protect panel is a change of choice
    QTest::mouseClick(PaletteForm->sbProtect, Qt::LeftButton);
    pickColour(5);
    QTest::mouseClick(PaletteForm->rzbtProtect, Qt::LeftButton);
    ASSERT_TRUE(MainImageForm->Protect);
    const std::vector<uint8_t> pixelsBefore = imagePixels(image);
    ASSERT_NE(std::count(pixelsBefore.begin(), pixelsBefore.end(), uint8_t(5)), 0);

    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    colourStripe(form->rzgrdWeft, 1, 10);
    const TStripeRaster pattern = runOneRepeat(form);
    ASSERT_FALSE(HasFailure());
    const QPoint at(100, 90);
    QTest::mouseMove(view, canvasPoint(at));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, canvasPoint(at));
    const QPoint topLeft = at - QPoint(pattern.Width / 2, pattern.Height / 2);
    EXPECT_EQ(imagePixels(image), laid(pixelsBefore, pattern, topLeft, 5));
    EXPECT_NE(imagePixels(image), pixelsBefore);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The preview's rulers, scrolled down into two-digit centimetres and zoomed
// in and out: every label lies whole across its strip (the vertical
// strip's labels turn to fit), and the vertical strip shows some.
TEST_F(StripeEndToEndTest, RulerLabelsShowWholeAcrossTheirStrips)
{
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    typeCell(form->rzgrdWarp, 1, 3, QStringLiteral("30"));
    colourStripe(form->rzgrdWeft, 1, 11);
    typeCell(form->rzgrdWeft, 1, 3, QStringLiteral("30"));
    QTest::keyClick(form->scrlbrWarp, Qt::Key_End);
    QTest::keyClick(form->scrlbrWeft, Qt::Key_End);
    ASSERT_GT(form->scrlbrWarp->value(), 0);
    activateFrame(*MainForm);
    for (const Qt::Key zoom : { Qt::Key_unknown, Qt::Key_A, Qt::Key_S, Qt::Key_S }) {
        if (zoom != Qt::Key_unknown)
            QTest::keyClick(view, zoom);
        for (TRuler* ruler : { form->rulerWeft, form->rulerWarp }) {
            SCOPED_TRACE(ruler->objectName().toStdString() + " at zoom " + std::to_string(ruler->FZoom));
            ruler->pixels();
            const bool across = ruler->FOrientations == soRHori;
            if (!across)
                EXPECT_FALSE(ruler->LabelRects().empty());
            for (const QRect& label : ruler->LabelRects()) {
                const int from = across ? label.top() : label.left();
                const int to = across ? label.bottom() : label.right();
                EXPECT_GE(from, 0);
                EXPECT_LT(to, across ? ruler->height() : ruler->width())
                    << label.width() << " x " << label.height() << " in " << ruler->width() << " x " << ruler->height();
            }
        }
    }
}

// The preview's rulers take the design's unit and DPI, start where the
// scroll bars put the view and take the zoom of the zoom keys; the scroll
// bars reach over what the view cannot show and stand still when it shows all.
TEST_F(StripeEndToEndTest, PreviewRulersFollowScrollAndZoom)
{
    const int dpi = MainImageForm->CanvasSize.DPI;
    TStripeForm* form = openWithAWarpStripe();
    ASSERT_NE(form, nullptr);
    typeCell(form->rzgrdWarp, 1, 3, QStringLiteral("8"));
    colourStripe(form->rzgrdWarp, 2, 10);
    colourStripe(form->rzgrdWeft, 1, 11);
    typeCell(form->rzgrdWeft, 1, 3, QStringLiteral("4"));
    const TStripeRaster& pattern = form->Design.PatternBitmap;
    const int viewWidth = form->teximgStripe->width(), viewHeight = form->teximgStripe->height();
    ASSERT_GT(pattern.Width, 2 * viewWidth);
    ASSERT_GT(pattern.Height, viewHeight);

    for (TRuler* ruler : { form->rulerWeft, form->rulerWarp }) {
        EXPECT_TRUE(ruler->isVisible());
        EXPECT_EQ(ruler->FDPI, dpi);
        EXPECT_EQ(ruler->FUnit, uCm);
        EXPECT_EQ(ruler->FZoom, 1.0);
        EXPECT_EQ(ruler->FStart, 0);
    }
    EXPECT_EQ(form->rulerWeft->FOrientations, soRHori);
    EXPECT_EQ(form->rulerWarp->FOrientations, soRVert);
    ASSERT_TRUE(form->scrlbrWeft->isEnabled());
    EXPECT_EQ(form->scrlbrWeft->maximum(), pattern.Width - viewWidth);
    EXPECT_EQ(form->scrlbrWarp->maximum(), pattern.Height - viewHeight);

    // Scrolled a page right and a page down: rulers and view start there.
    QTest::keyClick(form->scrlbrWeft, Qt::Key_PageDown);
    QTest::keyClick(form->scrlbrWarp, Qt::Key_PageDown);
    const QPoint start(form->scrlbrWeft->value(), form->scrlbrWarp->value());
    ASSERT_GT(start.x(), 0);
    ASSERT_GT(start.y(), 0);
    EXPECT_EQ(form->rulerWeft->FStart, start.x());
    EXPECT_EQ(form->rulerWarp->FStart, start.y());
    const QImage shown = form->teximgStripe->pixmap().toImage();
    const auto colourAt = [&](int x, int y) {
        const TColorData& c = MainImageForm->Palette->GetColorData(pattern.Pixel(x, y));
        return qRgb(c.GetRed(), c.GetGreen(), c.GetBlue());
    };
    const QPoint probes[] = { { 0, 0 }, { 10, 5 }, { viewWidth - 1, viewHeight - 1 } };
    for (const QPoint& p : probes)
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, colourAt(start.x() + p.x(), start.y() + p.y()) & 0xFFFFFF)
            << p.x() << "," << p.y();

    // The zoom keys of the frame step the preview's zoom and its rulers.
    activateFrame(*MainForm);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(form->rulerWeft->FZoom, 1.5);
    EXPECT_EQ(form->rulerWarp->FZoom, 1.5);
    EXPECT_EQ(form->scrlbrWeft->maximum(), pattern.Width - viewWidth * 2 / 3);
    EXPECT_EQ(form->rulerWeft->FStart, form->scrlbrWeft->value());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_S);
    ASSERT_EQ(form->ZoomOut(), 2 * form->ZoomIn()) << "one half";
    EXPECT_EQ(form->rulerWarp->FZoom, 0.5);
    EXPECT_FALSE(form->scrlbrWarp->isEnabled()) << "the whole height shows";
    EXPECT_EQ(form->scrlbrWarp->value(), 0);
    EXPECT_EQ(form->rulerWarp->FStart, 0);
    EXPECT_TRUE(form->scrlbrWeft->isEnabled()) << "the width does not";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}


// A whole run over a design of several tiles, crossed by gauze and by
// mixture: the Full View shows the striped design, each of its pixels in a
// colour the design holds there, and the palette window shows every entry
// the design uses, the mixed colours included.
TEST_F(StripeEndToEndTest, AfterAWholeRunTheFullViewAndThePaletteWindowShowTheDesign)
{
    for (const int method : { 0, 1 }) {
        SCOPED_TRACE(method == 0 ? "gauze" : "mixture");
        newDesignOfSize(8, 1200, 900);
        view = MainImageForm->iMainImage;
        TUnionBitmap& image = *view->CurrentBitmap;
        ASSERT_GT(image.TileColumns * image.TileRows, 1);
        TPalette& palette = *MainImageForm->Palette;
        TStripeForm* form = openTool();
        ASSERT_NE(form, nullptr);
        for (const auto& [grid, row, colour] : { std::tuple { form->rzgrdWarp, 1, 9 }, std::tuple { form->rzgrdWarp, 2, 10 },
                 std::tuple { form->rzgrdWeft, 1, 11 }, std::tuple { form->rzgrdWeft, 2, 12 } }) {
            pickColour(colour);
            clickCell(grid, row, 1);
        }
        pickItem(form->rzcbobxMethod, method);
        ASSERT_EQ(form->Design.CrossMethod, method);
        const int useBefore = palette.GetUseColor();
        QTest::mouseClick(form->rzbbtnWhole, Qt::LeftButton);
        QTest::mouseClick(form->rzbbtnRun, Qt::LeftButton);
        ASSERT_TRUE(toolClosed()) << Messages.join('\n').toStdString();
        QApplication::processEvents();
        const int use = palette.GetUseColor();
        if (method == 0)
            EXPECT_EQ(use, useBefore) << "gauze mixes no colours";
        else
            EXPECT_GT(use, useBefore) << "the mixed colours come into use";
        const auto rgb = [&palette](int index) {
            const uint32_t c = palette.GetColorRef(index);
            return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        };

        // Each pixel of the Full View's picture, but for the outline of the
        // view rectangle, is a colour of the design around its place.
        ASSERT_TRUE(FullViewForm && FullViewForm->isVisible());
        FullViewForm->Image->repaint();
        const QImage shot = FullViewForm->Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        const TileRect frame = FullViewForm->ViewRectShown ? FullViewForm->ViewRect : TileRect {};
        const auto onFrame = [&frame](int x, int y) {
            const bool across = x >= frame.left && x < frame.right, down = y >= frame.top && y < frame.bottom;
            return (across && (y == frame.top || y == frame.bottom - 1))
                || (down && (x == frame.left || x == frame.right - 1));
        };
        const std::vector<uint8_t> pixels = imagePixels(image);
        const int ow = shot.width(), oh = shot.height();
        int wrong = 0;
        for (int oy = 0; oy < oh; ++oy)
            for (int ox = 0; ox < ow; ++ox) {
                if (onFrame(ox, oy))
                    continue;
                const QRgb shown = shot.pixel(ox, oy) | 0xFF000000u;
                bool held = false;
                for (int y = std::max(0, (oy - 1) * image.Height / oh); !held && y < std::min(image.Height, (oy + 2) * image.Height / oh); ++y)
                    for (int x = std::max(0, (ox - 1) * image.Width / ow); !held && x < std::min(image.Width, (ox + 2) * image.Width / ow); ++x)
                        held = rgb(pixels[size_t(y) * size_t(image.Width) + size_t(x)]) == shown;
                wrong += !held;
            }
        EXPECT_EQ(wrong, 0) << "of " << ow * oh << " Full View pixels in no colour the design holds there";

        // The palette window: the design's use colour, each entry in its colour.
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        EXPECT_EQ(grid.GetUseColor(), use);
        grid.repaint();
        const QImage cells = grid.grab().toImage();
        const int shownCells = grid.GetXSquares() * grid.GetYSquares();
        for (int k = 0; k < shownCells && grid.GetTopIndex() + k <= use; ++k)
            EXPECT_EQ(cells.pixel(grid.ColorRect(k).center()) | 0xFF000000u, rgb(grid.GetTopIndex() + k))
                << "entry " << grid.GetTopIndex() + k;
        ASSERT_LT(use, grid.GetTopIndex() + shownCells) << "every entry in use is shown";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
