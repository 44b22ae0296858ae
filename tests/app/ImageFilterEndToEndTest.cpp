// The Image menu's filters as a user reaches them: the whole program on a
// fresh account, a design, an elliptic selection dragged on the canvas, the
// menu clicked and the filter dialog answered by its own controls.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "effects/Filter_F.h"
#include "imaging/FilterParams.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitEffects.h"
#include "selection/WindowForm.h"
#include "tools/MainMenu.h"
#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class ImageFilterEndToEndTest : public FreshAccountTest {
protected:
    void start()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 24);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        view = canvas->iMainImage;
        canvas->SetZoom(1, 1);
        // Uneven pixels, so that every filter changes some of them.
        TUnionBitmap& image = *view->CurrentBitmap;
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width * 3; ++x)
                row[x] = uint8_t((uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 24);
            image.WriteLine(y);
        }
        image.EndLineAccess();
        view->Invalidate();
        QApplication::processEvents();
        original = imagePixels(image);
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
    // Chooses an item of the shown popup by the keyboard.
    static void choose(QMenu* menu, const QString& objectName)
    {
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == objectName)
                item = a;
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        for (int i = 0; i < 40 && menu->activeAction() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item);
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The selection tool's ellipse, dragged over the rectangle.
    void selectEllipse(QPoint from, QPoint to)
    {
        QToolButton* sbWindow = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(sbWindow, Qt::LeftButton);
        ASSERT_NE(WindowForm, nullptr);
        const QPoint local = at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        // The shapes lie in a submenu of the popup: opened by the keyboard.
        QAction* shapes = nullptr;
        for (QAction* a : popup->actions())
            if (a->menu() && a->menu()->findChild<QAction*>(QStringLiteral("Ellipse1"), Qt::FindDirectChildrenOnly))
                shapes = a;
        if (!shapes)
            for (QAction* a : popup->actions())
                if (a->menu())
                    for (QAction* b : a->menu()->actions())
                        if (b->objectName() == QLatin1String("Ellipse1"))
                            shapes = a;
        QMenu* menu = popup;
        if (shapes) {
            for (int i = 0; i < 40 && popup->activeAction() != shapes; ++i)
                QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Right);
            ASSERT_TRUE(QTest::qWaitFor([shapes] { return shapes->menu()->isVisible(); }, 2000));
            menu = shapes->menu();
        }
        choose(menu, QStringLiteral("Ellipse1"));
        drag(from, to);
        ASSERT_TRUE(canvas->WorkArea->Mask);
    }
    // The dialog's answer: the track bar moved one step right by key, then OK.
    void answerFilterDialog(bool ok)
    {
        frame->ExecModal = [this, ok](QDialog& dialog) {
            auto* form = dynamic_cast<TFilterForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            ++filterDialogs;
            dialog.show();
            form->trackbarFirstValue->setFocus();
            QTest::keyClick(form->trackbarFirstValue, Qt::Key_Right);
            QTest::mouseClick(ok ? form->rzbitbtnOK : form->rzbitbtnCancel, Qt::LeftButton);
            return dialog.result();
        };
    }
    // The pixel bytes of a rectangle of image pixels (row after row).
    std::vector<uint8_t> rectOf(const std::vector<uint8_t>& pixels, const QRect& r) const
    {
        std::vector<uint8_t> out;
        const int w = view->CurrentBitmap->Width;
        for (int y = r.top(); y <= r.bottom(); ++y)
            out.insert(out.end(), pixels.begin() + (size_t(y) * w + r.left()) * 3,
                pixels.begin() + (size_t(y) * w + r.right() + 1) * 3);
        return out;
    }
    // The rectangle of the original after a kit filter.
    std::vector<uint8_t> filtered(const QRect& r, const std::function<int(kit::KitBitmap&)>& filter) const
    {
        const std::vector<uint8_t> part = rectOf(original, r);
        kit::KitBitmap b;
        EXPECT_EQ(kit::CreateBitmap(b, kit::MemoryConventional, r.width(), r.height(), 24), kit::Success);
        for (int y = 0; y < r.height(); ++y)
            std::copy_n(part.begin() + size_t(y) * r.width() * 3, r.width() * 3, b.row(y));
        EXPECT_EQ(filter(b), kit::Success);
        std::vector<uint8_t> out;
        for (int y = 0; y < r.height(); ++y)
            out.insert(out.end(), b.row(y), b.row(y) + r.width() * 3);
        return out;
    }
    // Every byte outside the rectangle is the original's.
    bool unchangedOutside(const std::vector<uint8_t>& now, const QRect& r) const
    {
        const int w = view->CurrentBitmap->Width;
        for (size_t i = 0; i < now.size(); ++i) {
            const int x = int(i / 3 % size_t(w)), y = int(i / 3 / size_t(w));
            if (!r.contains(x, y) && now[i] != original[i])
                return false;
        }
        return true;
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
    std::vector<uint8_t> original;
    int filterDialogs = 0;
};

TEST_F(ImageFilterEndToEndTest, MedianFromTheImageMenuFiltersTheSelectionsBoundingBox)
{
    start();
    ASSERT_NE(MainMenuForm, nullptr);
    selectEllipse(QPoint(20, 15), QPoint(99, 64));
    const QRect box = canvas->WorkArea->Bounds;
    ASSERT_GT(box.width(), 40);
    const int32_t steps = canvas->Undo->UndoCount();
    TUnionBitmap& image = *view->CurrentBitmap;

    answerFilterDialog(true);
    QMenu* effects = frameMenu(*frame, "ImageEffectsItem");
    ASSERT_TRUE(clickSubmenuItem(*frame, frameMenu(*frame, "ImageItem"), { effects },
        frameItem(*frame, "IEMedianItem")));
    EXPECT_EQ(filterDialogs, 1);
    const std::vector<uint8_t> now = imagePixels(image);
    // Sample size 3 moved to 4 by the track bar; the whole bounding box
    // (its corners lie outside the ellipse) is filtered, nothing else.
    EXPECT_EQ(rectOf(now, box), filtered(box, [](kit::KitBitmap& b) { return kit::MedianFilter(b, 4); }));
    EXPECT_NE(rectOf(now, QRect(box.topLeft(), QSize(3, 3))), rectOf(original, QRect(box.topLeft(), QSize(3, 3))));
    EXPECT_TRUE(unchangedOutside(now, box));
    EXPECT_EQ(canvas->Undo->UndoCount(), steps + 1);

    // Edit > Undo brings the pixels back.
    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->EUndoItem));
    EXPECT_EQ(imagePixels(image), original);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ImageFilterEndToEndTest, CancelAndAFailingFilterLeaveTheHistoryAsItWas)
{
    start();
    TUnionBitmap& image = *view->CurrentBitmap;
    canvas->SetModified(false);
    const int32_t steps = canvas->Undo->UndoCount();
    QMenu* imageMenu = frameMenu(*frame, "ImageItem");
    QMenu* effects = frameMenu(*frame, "ImageEffectsItem");

    // Edge enhance: no dialog, one step, the Laplacian added to the image.
    ASSERT_TRUE(clickSubmenuItem(*frame, imageMenu, { effects }, frameItem(*frame, "IEEdgeEnhanceItem")));
    EXPECT_EQ(filterDialogs, 0);
    EXPECT_EQ(canvas->Undo->UndoCount(), steps + 1);
    const QRect whole(0, 0, image.Width, image.Height);
    const std::vector<uint8_t> enhanced = filtered(whole, [](kit::KitBitmap& b) {
        kit::KitBitmap edges;
        EdgeEnhanceEdges(b, edges);
        return kit::AddBitmaps(b, edges);
    });
    EXPECT_EQ(imagePixels(image), enhanced);

    // Undone, it leaves a step to redo.
    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->EUndoItem));
    EXPECT_EQ(imagePixels(image), original);
    canvas->SetModified(false);
    const size_t entries = canvas->Undo->Entries.size();

    // Cancel: the history as it was, its redo step too; pixels and modified mark untouched.
    answerFilterDialog(false);
    ASSERT_TRUE(clickSubmenuItem(*frame, imageMenu, { effects }, frameItem(*frame, "IEPosterizeItem")));
    EXPECT_EQ(filterDialogs, 1);
    EXPECT_EQ(imagePixels(image), original);
    EXPECT_EQ(canvas->Undo->UndoCount(), steps);
    EXPECT_EQ(canvas->Undo->Entries.size(), entries);
    EXPECT_FALSE(canvas->Modified);
    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->ERedoItem));
    EXPECT_EQ(imagePixels(image), enhanced);
    original = enhanced;

    // Gray scale through the dialog's OK with its default factors.
    frame->ExecModal = [this](QDialog& dialog) {
        auto* form = dynamic_cast<TFilterForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        ++filterDialogs;
        QTest::mouseClick(form->rzbitbtnOK, Qt::LeftButton);
        return dialog.result();
    };
    ASSERT_TRUE(clickMenuItem(*frame, imageMenu, frameItem(*frame, "GrayScaleItem")));
    EXPECT_EQ(imagePixels(image), filtered(whole, [](kit::KitBitmap& b) { return kit::GrayScale(b, 333, 333, 334); }));
    original = imagePixels(image);

    // A filter whose kit operation fails writes nothing back.
    const auto dialog = FrameTools.FilterDialog;
    FrameTools.FilterDialog = [](TMainForm&, int, FilterParams& record) {
        record.Filter.Values[0] = 1;  // one level per plane: refused by the kit
        return true;
    };
    canvas->SetModified(false);
    const int32_t before = canvas->Undo->UndoCount();
    ASSERT_TRUE(clickSubmenuItem(*frame, imageMenu, { effects }, frameItem(*frame, "IEPosterizeItem")));
    FrameTools.FilterDialog = dialog;
    EXPECT_EQ(imagePixels(image), original);
    EXPECT_EQ(canvas->Undo->UndoCount(), before) << "no step that does nothing";
    EXPECT_FALSE(canvas->Modified);

    // Oilify and Underlay are there, disabled.
    EXPECT_FALSE(frameItem(*frame, "IEOilifyItem")->isEnabled());
    EXPECT_FALSE(frameItem(*frame, "IEUnderlayItem")->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ImageFilterEndToEndTest, FiltersAreDisabledWithoutADesign)
{
    frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(openMenu(*frame, frameMenu(*frame, "ImageItem")));
    for (const char* name : { "IIntensityDetectItem", "ISolarizeItem", "GrayScaleItem" })
        EXPECT_FALSE(frameItem(*frame, name)->isEnabled()) << name;
    closeMenus();
}

} // namespace
