// Tool commands that end up changing nothing, each driven on a small saved
// design as a designer drives it (tool palette buttons, typed values, track
// bar keys, clicks and drags on the canvas, the pen window's menu, the vector
// tool's panels, the colour book window): the design keeps its pixels,
// palette and vector objects, neither history gains a step, the modified
// mark stays off, and the designer is told why.
#include "ColourLibraryFrame.h"
#include "PaletteDesignFrame.h"

#include "colour/DtpBookMaker.h"
#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/VQShape.h"
#include "colour_controls/ColorSelector.h"
#include "effects/Scratch_F.h"
#include "effects/Shadow_F.h"
#include "fill/Fill_F.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "spread/Kasuri_F.h"
#include "spread/SpreadFill.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecData.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace lumora::test;

// A copy by value of what a command could change in the design. It holds no pointers into the
// design, so the snapshot taken before a command stays as it was while the design is edited.
struct DesignSeen {
    std::vector<std::vector<uint8_t>> layers;
    std::vector<uint32_t> palette;
    int use = 0;
    QStringList objects;  // each vector object's kind, bounds and points
    bool operator==(const DesignSeen&) const = default;
};

// Reads whichever design is active at the call, so the test asserts that MainImageForm is
// unchanged before it compares two snapshots.
DesignSeen designSeen()
{
    DesignSeen seen;
    for (const auto& layer : MainImageForm->iMainImage->Layers)
        seen.layers.push_back(imagePixels(*layer->Image));
    const TPalette& palette = *MainImageForm->Palette;
    for (int i = 0; i < TPalette::EntryCount; ++i)
        seen.palette.push_back(palette.GetColorRef(i));
    seen.use = palette.GetUseColor();
    for (const auto& object : MainImageForm->VectorObjects()) {
        const TileRect& b = object->Bounds;
        // An object of kind 2 with bounds 20,20 to 60,60 and a first point at 20,20 becomes "2
        // 20,20,60,60 : 20,20", followed by its other points.
        QString line = QStringLiteral("%1 %2,%3,%4,%5 :")
                           .arg(object->Kind)
                           .arg(b.left)
                           .arg(b.top)
                           .arg(b.right)
                           .arg(b.bottom);
        // Seventeen significant digits are enough to tell any two doubles apart, so even a
        // rounding error left by a transformation shows up as a difference.
        for (const QPointF& p : object->Points)
            line += QStringLiteral(" %1,%2").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
        seen.objects << line;
    }
    return seen;
}

// The steps of the design's pixel and vector histories.
std::vector<int> historySteps(const TMainImageForm& design)
{
    // One number without a vector history and three with one. A vector history created during a
    // command therefore changes the length of the list and is noticed, even if it is empty.
    std::vector<int> steps { design.Undo->UndoCount() };
    if (design.VectorUndo)
        steps.insert(steps.end(), { design.VectorUndo->BundleCount(), design.VectorUndo->Current() });
    return steps;
}

// The helpers are static and work on the global forms. An ASSERT inside a helper ends that helper
// alone; a caller that must stop too wraps the call in ASSERT_NO_FATAL_FAILURE.
class ToolsChangingNothingEndToEndTest : public SmallDesignFrameTest {
protected:
    static VQLayerImage& view() { return *MainImageForm->iMainImage; }
    // Turns design pixels into widget coordinates, so the cases can name points of the design
    // whatever the zoom or scroll position. The points need not lie on the image.
    static QPoint at(int x, int y) { return QPoint(view().BitmapToCanvasX(x), view().BitmapToCanvasY(y)); }

    // The same click opens a tool and closes it again, so calls come in pairs. An odd number
    // leaves a tool open and fails the tiNone check at the end of the case.
    static void toggleTool(TToolTag tag)
    {
        QToolButton* button = MainMenuForm->Button(tag);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    static void typeInto(QSpinBox* spin, const QString& text)
    {
        QLineEdit* edit = spin->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selecting the old text first makes the typed text replace it. Otherwise a 1 typed behind
        // a 30 would give 301.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    static void press(QAbstractButton* button)
    {
        // A disabled button swallows the click, and the design would then stay unchanged for the
        // wrong reason.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // A drag whose moves carry the held button, as the vector tool reads them.
    static void vectorDrag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        // Two moves, to the middle and to the end: a drag from 20,20 to 60,60 passes 40,40.
        // sendEvent delivers at once, so the event can live on the stack.
        for (const QPoint& p : { (from + to) / 2, to }) {
            const QPoint on = at(p.x(), p.y());
            QMouseEvent move(
                QEvent::MouseMove, on, view().mapToGlobal(on), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view(), &move);
        }
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    // A square drawn with the vector tool's Rectangle, the tool closed.
    static void drawSquare()
    {
        toggleTool(TToolTag::sbVector);
        ASSERT_NE(VectorForm, nullptr);
        press(VectorForm->sbRect);
        vectorDrag({ 20, 20 }, { 60, 60 });
        // Makes sure the square exists. On a design without objects the comparison of the object
        // lists would prove nothing.
        ASSERT_EQ(MainImageForm->VectorObjects().size(), 1u);
        toggleTool(TToolTag::sbVector);
    }
    // The square picked in the vector tool, the panel's tool pressed, Run.
    static void runOnSquare(QToolButton* TVectorForm::*tool, QPushButton* TVectorForm::*run)
    {
        // The buttons are given as member pointers because the cases are set up before the vector
        // tool has been opened. They are applied to the form found after this click.
        toggleTool(TToolTag::sbVector);
        ASSERT_NE(VectorForm, nullptr);
        TVectorForm& form = *VectorForm;
        press(form.sbObjectEdit);
        // The point 40,20 is the middle of the top edge of the square drawn from 20,20 to 60,60.
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at(40, 20));
        QApplication::processEvents();
        // Without a selected object Run would have nothing to work on, and the case would pass
        // without testing the transformation.
        ASSERT_TRUE(MainImageForm->VectorObjects().front()->Selected);
        press(form.*tool);
        press(form.*run);
        toggleTool(TToolTag::sbVector);
    }
    static void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(&view(), at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(&view(), at(to.x(), to.y()));
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    // The kasuri pen from the pen window's scratch menu.
    static void openKasuri()
    {
        ASSERT_NE(PenManagerForm, nullptr);
        TPenManagerForm& pen = *PenManagerForm;
        if (!pen.Expanded)
            QTest::mouseClick(pen.sbBtnUp, Qt::LeftButton);
        // Queued before the click on sbScratch in case the menu keeps control until it is closed.
        // After 50 ms the entry is clicked if the menu is showing; otherwise nothing is chosen.
        QTimer::singleShot(50, [&pen] {
            QMenu* menu = pen.PopupPen;
            if (menu && menu->isVisible())
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(pen.subKasuriItem).center());
        });
        // Aimed 4 pixels inside the right edge at half height, not at the centre: on a button 30
        // wide that is x 26.
        QTest::mouseClick(pen.sbScratch, Qt::LeftButton, Qt::NoModifier,
            QPoint(pen.sbScratch->width() - 4, pen.sbScratch->height() / 2));
        QApplication::processEvents();
        ASSERT_NE(KasuriPenForm, nullptr);
    }
    static void placeKasuri(std::initializer_list<QPoint> points)
    {
        ASSERT_NO_FATAL_FAILURE(openKasuri());
        TKasuriForm& kasuri = *KasuriPenForm;
        for (const QPoint& p : points)
            QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
        // The points passed in have to be exactly as many as the pen asks for, or OK would be
        // pressed on an unfinished placement.
        ASSERT_TRUE(kasuri.AllPlaced());
        QTest::mouseClick(kasuri.rzbtOK, Qt::LeftButton);
        QApplication::processEvents();
        // The normal pen is chosen again so the kasuri pen is not left active for the checks and
        // the next case.
        QTest::mouseClick(PenManagerForm->sbNormal, Qt::LeftButton);
        QApplication::processEvents();
    }
};

// Each case gets a new design, is prepared, saved and photographed, then runs its command.
// Afterwards the pixels, palette, objects, histories and modified mark must be as before, and one
// message must have been shown.
TEST_F(ToolsChangingNothingEndToEndTest, NoStepNoMarkAndAReason)
{
    const QString nothing = GetMessageText(InfoFilterChangedNothing);
    // Colour books of 20 entries and of none for the book window.
    const QString keptColorFolder = ColorFolder;
    // Set up before ColorFolder is changed, so an ASSERT that leaves the test early still puts the
    // folder back. The guard refers to keptColorFolder, which is declared first and so outlives
    // it.
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    ColorFolder = scratch.file("colour");
    ASSERT_TRUE(QDir().mkpath(ColorFolder + QStringLiteral("/Pantone")));
    const QString list = scratch.file("list.txt");
    ASSERT_NO_FATAL_FAILURE(writeColourList(list, 20));
    ASSERT_EQ(DtpBookMaker::Make(list, ColorFolder + QStringLiteral("/Pantone/PANTONE f + h paper.pcl"),
                  DtpBookMaker::DefaultBookName())
                  .Code,
        0u);
    ASSERT_NO_FATAL_FAILURE(writeUserBook(ColorFolder + QStringLiteral("/Pantone/Empty.pcl"), 0));
    // What prepare does to the design becomes part of the saved state and does not count as a
    // change. What act does is measured, and act must close the tools it opens.
    struct Case {
        const char* name;
        std::function<void()> prepare;  // before the design is saved
        std::function<void()> act;
        QString says;
    };
    const std::vector<Case> cases = {
        { "scratch of length 1", [] {},
            [] {
                toggleTool(TToolTag::sbScratch);
                ASSERT_NE(ScratchForm, nullptr);
                typeInto(ScratchForm->RxLength, QStringLiteral("1"));
                QTest::mouseClick(ScratchForm->sbWarp, Qt::LeftButton);
                toggleTool(TToolTag::sbScratch);
            },
            nothing },
        { "scratch of a one-colour work area",
            [] {
                toggleTool(TToolTag::sbWindow);
                // The strokes of the design lie at y 60 and 61 between x 60 and 100. This
                // rectangle from 150,100 to 200,150 misses them and holds background alone.
                drag({ 150, 100 }, { 200, 150 });
                toggleTool(TToolTag::sbWindow);
                ASSERT_TRUE(MainImageForm->WorkArea->Mask);
            },
            [] {
                toggleTool(TToolTag::sbScratch);
                // Unlike the case before, the length is not 1, so the single colour of the area is
                // left as the reason that nothing changes.
                typeInto(ScratchForm->RxLength, QStringLiteral("30"));
                typeInto(ScratchForm->RxDensity, QStringLiteral("5"));
                QTest::mouseClick(ScratchForm->sbWarp, Qt::LeftButton);
                toggleTool(TToolTag::sbScratch);
            },
            nothing },
        { "shadow at distance 0",
            [] {
                toggleTool(TToolTag::sbWindow);
                // From 40,40 to 129,89 the area encloses both strokes, so there is something that
                // could throw a shadow and the distance alone prevents it.
                drag({ 40, 40 }, { 129, 89 });
                toggleTool(TToolTag::sbWindow);
                ASSERT_TRUE(MainImageForm->WorkArea->Mask);
            },
            [] {
                toggleTool(TToolTag::sbShadow);
                ASSERT_NE(ShadowForm, nullptr);
                // Home takes a slider to its minimum, and the next line confirms that this is 0.
                QTest::keyClick(ShadowForm->rztrackbarDistance, Qt::Key_Home);
                ASSERT_EQ(ShadowForm->rztrackbarDistance->value(), 0);
                QTest::mouseClick(ShadowForm->rzbitRun, Qt::LeftButton);
                QApplication::processEvents();
                // Run is expected to leave the tool open. Had it closed, the toggle below would
                // open it again and the tiNone check after the case would fail too.
                EXPECT_EQ(MainMenuForm->ActiveToolId, tiShadow) << "open for another distance";
                toggleTool(TToolTag::sbShadow);
            },
            nothing },
        { "kasuri over pixels of its own colour",
            [] {
                toggleTool(TToolTag::sbFill);
                // Colour 9 is still chosen from the start of the case, so this fills the
                // background with it. The kasuri points at y 150 then lie on pixels of the colour
                // being drawn.
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at(5, 170));
                toggleTool(TToolTag::sbFill);
            },
            [] { placeKasuri({ QPoint(20, 150), QPoint(60, 150), QPoint(100, 150), QPoint(140, 150) }); }, nothing },
        { "kasuri off the image", [] {},
            [] { placeKasuri({ QPoint(300, 250), QPoint(340, 250), QPoint(380, 250), QPoint(420, 250) }); }, nothing },
        { "spread fill whose colours are nowhere in the drag",
            // Picked once before, the colours are in use already.
            [] {
                pickColour(20);
                pickColour(21);
                pickColour(40);
            },
            [] {
                toggleTool(TToolTag::sbSpreadFill);
                ASSERT_NE(SpreadFillForm, nullptr);
                TSpreadFillForm& spread = *SpreadFillForm;
                // Clicked 8 pixels from the left edge, at the box itself, because the middle of a
                // wide check box can lie beyond its label and miss.
                QTest::mouseClick(spread.rzcbSelectColor, Qt::LeftButton, Qt::NoModifier, QPoint(8, spread.rzcbSelectColor->height() / 2));
                ASSERT_TRUE(spread.SelectColor);
                // Insert mode: a palette pick goes into the colour list.
                QTest::mouseClick(spread.SpeedButtonDelete, Qt::LeftButton);
                pickColour(40);
                QTest::mouseClick(spread.SpeedButtonDelete, Qt::LeftButton);
                // Colour 40 went into the list. The second click ended insert mode, so 20 and 21
                // below are ordinary palette picks and do not join it.
                ASSERT_EQ(spread.ColorSelector->GetCount(), 1);
                pickColour(20);
                pickColour(21);
                // The drag covers y 100 to 120, below the strokes, and nothing in the design was
                // drawn in colour 40, so the listed colour is not met.
                drag({ 10, 100 }, { 200, 120 });
                toggleTool(TToolTag::sbSpreadFill);
            },
            nothing },
        { "fill of pixels already its colour", [] {},
            [] {
                toggleTool(TToolTag::sbFill);
                ASSERT_NE(FillForm, nullptr);
                ASSERT_EQ(FillForm->FillMode, TFillForm::fmSingle);
                // The point 60,60 is the start of the first stroke, drawn in colour 9, which is
                // also the colour chosen for the fill.
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at(60, 60));
                toggleTool(TToolTag::sbFill);
            },
            nothing },
        { "pattern fill with a pattern of the region's own colour",
            [] {
                toggleTool(TToolTag::sbWindow);
                drag({ 150, 100 }, { 200, 150 });
                toggleTool(TToolTag::sbWindow);
                ASSERT_TRUE(MainImageForm->WorkArea->Mask);
            },
            [] {
                toggleTool(TToolTag::sbFill);
                TFillForm& fill = *FillForm;
                // The work area made in prepare holds background pixels alone and serves as the
                // pattern. Filling the background at 5,170 with it writes the colour that is
                // already there.
                ASSERT_TRUE(fill.rzbitbtnSinglePattern->isEnabled());
                QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
                ASSERT_EQ(fill.FillMode, TFillForm::fmPattern);
                QTest::mouseMove(&view(), at(5, 170));
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at(5, 170));
                // Back to the single colour mode before the tool closes, so the pattern mode is
                // not carried into the fill cases further down.
                QTest::mouseClick(fill.rzbitbtnSingleSingle, Qt::LeftButton);
                toggleTool(TToolTag::sbFill);
            },
            nothing },
        { "several colours to several where all are protected",
            [] {
                pickColour(20);  // in use before the save
                // Colour 9 is already chosen at the start of the case, so picking it again would
                // be no change. Going to 2 first makes the pick of 9 in the protect panel
                // register.
                pickColour(2);  // a pick in the protect panel is a change of choice
                QTest::mouseClick(PaletteForm->sbProtect, Qt::LeftButton);
                pickColour(9);
                QTest::mouseClick(PaletteForm->rzbtProtect, Qt::LeftButton);
                ASSERT_TRUE(MainImageForm->Protect);
            },
            [] {
                toggleTool(TToolTag::sbFill);
                TFillForm& fill = *FillForm;
                QTabBar* tabs = fill.rzpgctrlFill->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
                // Colour 9 is the source, and it is the protected one. Colour 20, picked later, is
                // the target, so the click on the stroke at 60,60 finds just pixels it may not
                // replace.
                pickColour(9);
                QTest::mouseClick(fill.rzcbSelectColor, Qt::LeftButton);
                QTest::mouseClick(fill.rzbitbtnMultiMulti, Qt::LeftButton);
                ASSERT_EQ(fill.FillMode, TFillForm::fmMulti);
                pickColour(20);
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at(60, 60));
                // The first page is shown again so a later fill case starts from the page it
                // expects.
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
                toggleTool(TToolTag::sbFill);
            },
            nothing },
        { "vector Rotation run at 0 degrees", drawSquare,
            [] {
                // No angle is typed: Run takes the value the panel opens with, and the case
                // depends on that being 0.
                runOnSquare(&TVectorForm::sbRotation, &TVectorForm::btRotationRun);
            },
            nothing },
        { "vector Proportion run at 100 % by 100 %", drawSquare,
            [] {
                // As with the rotation, the percentages are those the panel opens with, so the
                // case depends on both starting at 100.
                runOnSquare(&TVectorForm::sbProportion, &TVectorForm::btProportionRun);
            },
            nothing },
        { "All To Palette from a cell past the last it pours into",
            [] { pickColour(251); },
            [] {
                TPaletteForm& palette = *PaletteForm;
                // Confirms that the pick made before the save is still in force, since the start
                // cell decides whether anything is poured.
                ASSERT_EQ(palette.DIB256Palette->GetChoiceIndex(), 251);
                QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
                ASSERT_EQ(palette.LibraryKind, int(LibraryPantone));
                if (!palette.sbDisplayLibrary->isChecked())
                    QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
                ASSERT_TRUE(DTPColorLibraryForm && DTPColorLibraryForm->isVisible());
                TDTPColorLibraryForm& book = *DTPColorLibraryForm;
                // The third chip of the first column. The book made above has 20 entries, so the
                // chip is expected to be filled and visible.
                VQShape* chip = book.ChipColumns()[0]->Chips[2].Chip;
                ASSERT_TRUE(chip->isVisible());
                QTest::mouseClick(chip, Qt::LeftButton);
                QTest::mouseClick(book.sbAllToPalette, Qt::LeftButton);
                // The book window is hidden first and the library switched off after it, the
                // reverse of the opening order, so the next case finds both as this one did.
                QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
                QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
            },
            nothing },
        { "All To Palette of a book without entries", [] {},
            [] {
                TPaletteForm& palette = *PaletteForm;
                QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
                if (!palette.sbDisplayLibrary->isChecked())
                    QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
                ASSERT_TRUE(DTPColorLibraryForm && DTPColorLibraryForm->isVisible());
                TDTPColorLibraryForm& book = *DTPColorLibraryForm;
                ASSERT_NO_FATAL_FAILURE(chooseByKeys(*book.LibraryNameComboBx, QStringLiteral("Empty")));
                // A hidden first chip shows that the empty book was really loaded and not the one
                // with 20 entries.
                ASSERT_FALSE(book.ChipColumns()[0]->Chips[0].Chip->isVisible());
                QTest::mouseClick(book.sbAllToPalette, Qt::LeftButton);
                QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
                QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
            },
            nothing },
        { "fill whose write fails",
            [] { pickColour(20); },
            [] {
                toggleTool(TToolTag::sbFill);
                ASSERT_NE(FillForm, nullptr);
                // Colour 20 was picked in prepare and differs from the background, so this fill
                // would change pixels. The forced failure alone stops it, which is why the case
                // expects the memory message.
                FillForm->WriteFails = [] { return true; };
                QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at(5, 170));
                // Cleared right after the click, so that later fills through this form do not fail
                // as well.
                FillForm->WriteFails = nullptr;
                toggleTool(TToolTag::sbFill);
            },
            GetMessageText(ErrNoMemory) },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newSmallDesign(8);
        pickColour(9);
        stroke({ 60, 60 }, { 100, 60 });
        stroke({ 60, 61 }, { 100, 61 });
        // The macro is needed because an ASSERT inside the lambda returns from the lambda alone,
        // and the loop would go on with a half-prepared design.
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        // Saving after prepare clears the modified mark, which makes a later mark the work of the
        // command. The counter rises before use, so the files are nothing1.vaz, nothing2.vaz and
        // so on.
        saveAs(scratch.file(QStringLiteral("nothing%1.vaz").arg(++n)));
        TMainImageForm* design = MainImageForm;
        ASSERT_FALSE(design->Modified);
        const DesignSeen before = designSeen();
        const std::vector<int> steps = historySteps(*design);
        // Messages shown while preparing and saving are thrown away, so the final check sees those
        // of the command alone.
        Messages.clear();

        ASSERT_NO_FATAL_FAILURE(c.act());
        ASSERT_EQ(MainImageForm, design);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
        const DesignSeen after = designSeen();
        // Compared as a plain condition, since EXPECT_EQ would print whole pixel arrays when it
        // fails. Checking the members one by one also shows which part changed.
        EXPECT_TRUE(after.layers == before.layers);
        EXPECT_TRUE(after.palette == before.palette);
        EXPECT_EQ(after.use, before.use);
        EXPECT_TRUE(after.objects == before.objects) << after.objects.join('\n').toStdString();
        EXPECT_EQ(historySteps(*design), steps);
        EXPECT_FALSE(design->Modified);
        // The whole list is compared, so no message, a second one or the same one shown twice
        // fails just as a wrong text does.
        EXPECT_EQ(Messages, QStringList { c.says }) << Messages.join('\n').toStdString();
    }
}

} // namespace
