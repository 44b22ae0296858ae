// The Clear tool as a user reaches it: the whole program on a fresh account,
// a new design (256 or full colours, with or without a masked second
// layer), a work area dragged with the selection tool, then the Clear button
// of the tool palette and each way of clearing: the buttons, the canvas's
// popup, the Delete key and a pen stroke. Every clear is checked pixel by
// pixel, as one history step whose undo gives the design back exactly.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "fill/Clear.h"
#include "foundation/Dialog_F.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "selection/WindowForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lumora::test;

struct ClearCase {
    int bits;
    bool layerMask;
};

std::string clearCaseName(const ::testing::TestParamInfo<ClearCase>& info)
{
    return std::to_string(info.param.bits) + (info.param.layerMask ? "BitMaskedLayer" : "BitPlain");
}

// The kept pixel of the fixture and what a clear writes.
struct ClearValues {
    std::vector<uint8_t> Kept;
    std::vector<uint8_t> Cleared;
};

class ClearEndToEndTest : public FreshAccountTest, public ::testing::WithParamInterface<ClearCase> {
protected:
    void start(const ClearCase& c)
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, c.bits);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        view = canvas->iMainImage;
        canvas->SetZoom(1, 1);
        if (c.layerMask)
            addLayer();
        ASSERT_EQ(view->CurrentMask != nullptr, c.layerMask);
        paintFixture();
        selectTwoRectangles();
        before = snapshot();
    }

    // View > Layer and the layer window's New button: a second layer, with
    // its mask.
    void addLayer()
    {
        QMenu* viewMenu = frameMenu(*frame, "ViewItem");
        QAction* layerItem = frameItem(*frame, "VLayerItem");
        ASSERT_TRUE(viewMenu && layerItem);
        ASSERT_TRUE(clickMenuItem(*frame, viewMenu, layerItem));
        ASSERT_TRUE(LayerForm && LayerForm->isVisible());
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->EditCopy->setText(QStringLiteral("Top"));
            dialog->accept();
        });
        QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
        ASSERT_EQ(view->LayerCount(), 2);
    }

    // The current layer all one colour, its mask (when it has one) all
    // opaque.
    void paintFixture()
    {
        TUnionBitmap& image = *view->CurrentBitmap;
        const bool eightBit = image.BitsPerPixel == 8;
        values.Kept = eightBit ? std::vector<uint8_t> { 9 } : std::vector<uint8_t> { 30, 20, 10 };
        const uint32_t background = canvas->Palette->GetColorRef(1);
        values.Cleared = eightBit ? std::vector<uint8_t> { 1 }
                                  : std::vector<uint8_t> { uint8_t(background >> 16), uint8_t(background >> 8),
                                        uint8_t(background) };
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x)
                std::copy(values.Kept.begin(), values.Kept.end(), row + size_t(x) * values.Kept.size());
            image.WriteLine(y);
        }
        image.EndLineAccess();
        if (TUnionBitmap* mask = view->CurrentMask) {
            ASSERT_TRUE(mask->BeginLineAccess());
            for (int32_t y = 0; y < mask->Height; ++y) {
                std::fill_n(mask->ReadLine(y), mask->GetBytesPerLine(), uint8_t(0));
                mask->WriteLine(y);
            }
            mask->EndLineAccess();
        }
        view->Invalidate();
        QApplication::processEvents();
    }

    QPoint at(int x, int y) const { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    void key(int qtKey, Qt::KeyboardModifiers shift)
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, shift);
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
    }

    // Two overlapping rectangles: the work area's rectangle holds pixels its
    // mask leaves out.
    void selectTwoRectangles()
    {
        QToolButton* sbWindow = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(sbWindow, Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
        drag(QPoint(10, 12), QPoint(29, 21));
        key(Qt::Key_Shift, Qt::ControlModifier);
        ASSERT_TRUE(WindowForm->rbAddition->isChecked());
        drag(QPoint(25, 18), QPoint(44, 33));
        QTest::mouseClick(sbWindow, Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
        ASSERT_TRUE(canvas->WorkArea && canvas->WorkArea->Mask);
        const QRect bounds = canvas->WorkArea->Bounds;
        ASSERT_EQ(bounds, QRect(QPoint(10, 12), QPoint(44, 33)));
        ASSERT_FALSE(selected(11, 30)) << "a corner of the rectangle lies outside the mask";
        ASSERT_TRUE(selected(11, 13));
        ASSERT_TRUE(selected(40, 30));
    }

    bool selected(int x, int y) const
    {
        const VQWorkArea& area = *canvas->WorkArea;
        if (!area.Mask || !area.Bounds.contains(x, y))
            return false;
        const kit::KitBitmap& mask = area.Mask->KitHandle;
        const int i = y - area.Bounds.top(), j = x - area.Bounds.left();
        if (mask.bitsPerPixel == 8)
            return mask.row(i)[j] != 0;
        return (mask.row(i)[j >> 3] & (0x80 >> (j & 7))) != 0;
    }

    struct Snapshot {
        std::vector<uint8_t> Image;
        std::vector<uint8_t> Mask;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const
    {
        Snapshot s;
        s.Image = imagePixels(*view->CurrentBitmap);
        if (TUnionBitmap* mask = view->CurrentMask) {
            EXPECT_TRUE(mask->BeginLineAccess());
            for (int32_t y = 0; y < mask->Height; ++y) {
                const uint8_t* row = mask->ReadLine(y);
                s.Mask.insert(s.Mask.end(), row, row + (mask->BitsPerPixel == 8 ? mask->Width : (mask->Width + 7) / 8));
            }
            mask->EndLineAccess();
        }
        return s;
    }

    // Whether the pixel reads cleared (background, and transparent when the
    // layer has a mask) or kept (the fixture's colour, opaque).
    bool clearedAt(const Snapshot& s, int x, int y) const
    {
        const TUnionBitmap& image = *view->CurrentBitmap;
        const size_t n = values.Kept.size();
        const uint8_t* p = s.Image.data() + (size_t(y) * size_t(image.Width) + size_t(x)) * n;
        const bool background = std::equal(values.Cleared.begin(), values.Cleared.end(), p);
        const bool kept = std::equal(values.Kept.begin(), values.Kept.end(), p);
        EXPECT_TRUE(background || kept) << "pixel " << x << ", " << y;
        if (const TUnionBitmap* mask = view->CurrentMask) {
            bool transparent = false;
            if (mask->BitsPerPixel == 8) {
                const uint8_t m = s.Mask[size_t(y) * size_t(mask->Width) + size_t(x)];
                EXPECT_TRUE(m == 0 || m == 255);
                transparent = m == 255;
            } else {
                const size_t line = size_t(mask->Width + 7) / 8;
                transparent = (s.Mask[size_t(y) * line + size_t(x >> 3)] & (0x80 >> (x & 7))) != 0;
            }
            EXPECT_EQ(transparent, background) << "mask and pixel disagree at " << x << ", " << y;
        }
        return background;
    }

    // Every pixel as the rule says; the count of pixels that differ.
    template <typename Rule>
    int checkEvery(const Snapshot& s, Rule rule) const
    {
        const TUnionBitmap& image = *view->CurrentBitmap;
        int wrong = 0;
        for (int32_t y = 0; y < image.Height; ++y)
            for (int32_t x = 0; x < image.Width; ++x)
                if (clearedAt(s, x, y) != rule(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " should be " << (rule(x, y) ? "cleared" : "kept");
        return wrong;
    }

    void openClear()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbClear), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiClear);
        ASSERT_NE(ClearForm, nullptr);
        ASSERT_TRUE(ClearForm->isVisible());
    }

    // The posted close request has been handled.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Undo gives the design back exactly.
    void undoAndCompare(const char* way)
    {
        ASSERT_TRUE(canvas->UndoStep()) << way;
        EXPECT_TRUE(snapshot() == before) << way << ": undo does not give the design back";
    }

    QMenu* rightClick(QPoint p)
    {
        const QPoint local = at(p.x(), p.y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static void choose(QMenu* menu, const QString& objectName)
    {
        QAction* item = menu->findChild<QAction*>(objectName);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << objectName.toStdString();
        for (int i = 0; i < 10 && menu->activeAction() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item);
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
    ClearValues values;
    Snapshot before;
};

TEST_P(ClearEndToEndTest, EveryWayClearsItsPixelsAsOneStepThatUndoes)
{
    const ClearCase c = GetParam();
    start(c);
    if (HasFatalFailure())
        return;
    const int steps = canvas->Undo->Count();

    // Window In: only inside the work area's mask; the tool stays open.
    openClear();
    EXPECT_TRUE(ClearForm->rzbtWindowIn->isEnabled());
    EXPECT_TRUE(ClearForm->rzbtByPen->isChecked()) << "the pen clears from the start";
    QTest::mouseClick(ClearForm->rzbtWindowIn, Qt::LeftButton);
    settle();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiClear);
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    EXPECT_EQ(checkEvery(snapshot(), [this](int x, int y) { return selected(x, y); }), 0);
    undoAndCompare("Window In");

    // Window Out from the canvas's popup: everything but the work area's
    // mask, also inside its rectangle; the tool closes.
    QMenu* popup = rightClick(QPoint(100, 100));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, ClearForm->ClearPopupMenu);
    choose(popup, QStringLiteral("WindowOut1"));
    settle();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(ClearForm, nullptr);
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    EXPECT_EQ(checkEvery(snapshot(), [this](int x, int y) { return !selected(x, y); }), 0);
    undoAndCompare("Window Out");

    // Whole: every pixel; a one-layer design also gets palette entry 2 as
    // its choice. The tool closes.
    openClear();
    QTest::mouseClick(ClearForm->rzbtWhole, Qt::LeftButton);
    settle();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    EXPECT_EQ(checkEvery(snapshot(), [](int, int) { return true; }), 0);
    if (!c.layerMask) {
        EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 2);
    }
    undoAndCompare("Whole");

    // By pen: a stroke clears what it covers, nothing far from it.
    openClear();
    penStroke(*canvas, { QPoint(60, 60), QPoint(80, 60), QPoint(100, 60) });
    settle();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiClear);
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    const Snapshot stroked = snapshot();
    const int reach = PenManagerForm->GetPenSize();
    int strayed = 0, missed = 0;
    for (int32_t y = 0; y < view->CurrentBitmap->Height; ++y)
        for (int32_t x = 0; x < view->CurrentBitmap->Width; ++x) {
            const bool cleared = clearedAt(stroked, x, y);
            strayed += cleared && (std::abs(y - 60) > reach || x < 60 - reach || x > 100 + reach);
            missed += !cleared && y == 60 && x >= 60 && x <= 100;
        }
    EXPECT_EQ(strayed, 0);
    EXPECT_EQ(missed, 0);
    undoAndCompare("By Pen");

    // "By Pen" can be raised where the design has layers (or the layer
    // window shows); raised, the pen does not clear.
    if (!ClearForm->rzbtByPen->isEnabled()) {
        EXPECT_FALSE(c.layerMask);
    } else {
        QTest::mouseClick(ClearForm->rzbtByPen, Qt::LeftButton);
        ASSERT_FALSE(ClearForm->rzbtByPen->isChecked());
        const int undoable = canvas->Undo->UndoCount();
        penStroke(*canvas, { QPoint(60, 60), QPoint(100, 60) });
        settle();
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(canvas->Undo->UndoCount(), undoable);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(DepthsAndMasks, ClearEndToEndTest,
    ::testing::Values(ClearCase { 8, false }, ClearCase { 8, true }, ClearCase { 24, false }, ClearCase { 24, true }),
    clearCaseName);

class ClearFailureTest : public ClearEndToEndTest {
protected:
    void TearDown() override
    {
        ClearStepFails = nullptr;
        ClearEndToEndTest::TearDown();
    }
};

// A step that fails leaves the design, the history and the tool as they
// were, after the memory message.
TEST_F(ClearFailureTest, AFailedStepChangesNothingAndKeepsTheToolOpen)
{
    start(ClearCase { 8, true });
    if (HasFatalFailure())
        return;
    const int steps = canvas->Undo->Count();
    struct Way {
        TClearStep failing;
        const char* button;
    };
    const Way ways[] = { { TClearStep::SaveUndo, "rzbtWhole" }, { TClearStep::LineAccess, "rzbtWhole" },
        { TClearStep::SaveUndo, "rzbtWindowIn" }, { TClearStep::LineAccess, "rzbtWindowIn" },
        { TClearStep::SaveUndo, "rzbtWindowOut" }, { TClearStep::LineAccess, "rzbtWindowOut" } };
    openClear();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.button);
        ClearStepFails = [failing = way.failing](TClearStep step) { return step == failing; };
        Messages.clear();
        auto* button = ClearForm->findChild<QPushButton*>(QLatin1String(way.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        EXPECT_EQ(Messages.size(), 1);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiClear);
        ASSERT_NE(ClearForm, nullptr);
        EXPECT_EQ(canvas->Undo->Count(), steps);
        EXPECT_TRUE(snapshot() == before);
    }
}

// A failed step leaves the history in step: Ctrl+Z after it takes back the
// step below, not the failed one's empty place in the tile undo.
TEST_F(ClearFailureTest, CtrlZAfterAFailedStepTakesBackTheStepBelow)
{
    start(ClearCase { 8, false });
    if (HasFatalFailure())
        return;
    openClear();
    QTest::mouseClick(ClearForm->rzbtWindowIn, Qt::LeftButton);
    settle();
    const Snapshot cleared = snapshot();
    ASSERT_FALSE(cleared == before);
    ClearStepFails = [](TClearStep step) { return step == TClearStep::LineAccess; };
    ASSERT_NE(ClearForm, nullptr);
    QTest::mouseClick(ClearForm->rzbtWhole, Qt::LeftButton);
    settle();
    ClearStepFails = nullptr;
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_TRUE(snapshot() == cleared);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(snapshot() == before) << "Ctrl+Z did not take back the clear below the failed one";
}

// The Delete key with no tool open clears inside the work area, as the
// tool's Window In does.
TEST_F(ClearFailureTest, DeleteClearsOnlyInsideTheWorkArea)
{
    start(ClearCase { 24, false });
    if (HasFatalFailure())
        return;
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(checkEvery(snapshot(), [this](int x, int y) { return selected(x, y); }), 0);
    undoAndCompare("Delete");
}

// The work-area keys with the tool open: Window In and Window Out follow the
// work area they leave (Release, Ctrl+D; Whole, Ctrl+A; Invert of a whole
// work area, Ctrl+Shift+I, which leaves none) and clear nothing themselves.
TEST_F(ClearFailureTest, WindowButtonsFollowTheWorkAreaKeys)
{
    start(ClearCase { 8, false });
    if (HasFatalFailure())
        return;
    openClear();
    ASSERT_TRUE(ClearForm->rzbtWindowIn->isEnabled());
    struct Press {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int key;
        bool area;
    };
    const Press presses[] = {
        { "Release", Qt::ControlModifier, Qt::Key_D, false },
        { "Whole", Qt::ControlModifier, Qt::Key_A, true },
        { "Invert of the whole design", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_I, false },
        { "Whole again", Qt::ControlModifier, Qt::Key_A, true },
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        lumora::test::activateFrame(*frame);
        QTest::keyClick(view, Qt::Key(press.key), press.modifiers);
        settle();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiClear);
        ASSERT_EQ(canvas->WorkArea && canvas->WorkArea->Mask, press.area);
        EXPECT_EQ(ClearForm->rzbtWindowIn->isEnabled(), press.area);
        EXPECT_EQ(ClearForm->rzbtWindowOut->isEnabled(), press.area);
    }
    EXPECT_TRUE(snapshot() == before) << "the keys clear nothing";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
