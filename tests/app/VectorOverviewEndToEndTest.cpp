// The Full View while the vector tool is open: each edit (a drawn object,
// Proportion Run, a move by the mouse, Changing Color, undo and redo) shows on its picture when
// it is made, read from what the picture holds on screen (nothing asks it
// to repaint).
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "foundation/Dialog_F.h"
#include "viewer/Layer_f.h"
#include "viewer/FullView.h"
#include "views/VQStretchImage.h"

#include <QTableWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace lumora::test;

class VectorOverviewEndToEnd : public VectorCanvasTest {
protected:
    static QRgb entry(int index)
    {
        const uint32_t c = MainImageForm->Palette->GetColorRef(index);
        return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    // Pixels of the Full View's picture as shown, in the colour c.
    static int shownPixelsOf(QRgb c)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(FullViewForm && FullViewForm->isVisible());
        if (!FullViewForm)
            return 0;
        const QImage shown = FullViewForm->Image->GetCanvas()->image()->convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += (shown.pixel(x, y) & 0xFFFFFFu) == (c & 0xFFFFFFu);
        return n;
    }
    // The mean column of the pixels shown in the colour c.
    static double shownMeanXOf(QRgb c)
    {
        QCoreApplication::processEvents();
        const QImage shown = FullViewForm->Image->GetCanvas()->image()->convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) == (c & 0xFFFFFFu)) {
                    sum += x;
                    ++n;
                }
        return n ? sum / n : -1;
    }
    static void type(QLineEdit* edit, const char* text)
    {
        // The click selects the whole text, which the typing replaces.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
        QCoreApplication::processEvents();
        QTest::keyClicks(edit, QLatin1String(text));
    }
};

TEST_F(VectorOverviewEndToEnd, TheFullViewFollowsEachVectorEditWhileTheToolIsOpen)
{
    TVectorForm& form = openVectorTool();
    constexpr int First = 12, Second = 30;
    const QRgb first = entry(First), second = entry(Second);
    ASSERT_NE(first, second);
    ASSERT_EQ(shownPixelsOf(first), 0);
    const double scale = double(FullViewForm->Image->width()) / DesignWidth;
    const auto shownArea = [scale](int width, int height) { return int(width * height * scale * scale); };

    // A filled rectangle drawn in the first colour.
    pickColour(First);
    QTest::mouseClick(form.cbFill, Qt::LeftButton, {}, QPoint(6, form.cbFill->height() / 2));
    ASSERT_TRUE(form.cbFill->isChecked());
    press(form.sbRect);
    drag({ 40, 40 }, { 200, 140 });
    ASSERT_EQ(objects().size(), 1u);
    const int whole = shownArea(160, 100), quarter = shownArea(80, 50);
    EXPECT_GT(shownPixelsOf(first), whole / 2) << "the new rectangle";

    // Picked, then Proportion 50 % by 50 %, Run: a quarter of it is left.
    press(form.sbObjectEdit);
    click({ 120, 40 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(form.sbProportion);
    type(form.eXSize, "50");
    type(form.eYSize, "50");
    press(form.btProportionRun);
    ASSERT_EQ(objects()[0]->Bounds.right - objects()[0]->Bounds.left, 80);
    const int scaled = shownPixelsOf(first);
    EXPECT_LT(scaled, whole / 2) << "the rectangle after Proportion Run";
    EXPECT_GT(scaled, quarter / 2);

    // Dragged by its left edge 60 pixels to the right: the picture shows it
    // there as soon as the button is let go.
    const auto bounds = objects()[0]->Bounds;
    const int middle = (bounds.top + bounds.bottom) / 2;
    const double leftAt = shownMeanXOf(first);
    drag({ bounds.left, middle }, { bounds.left + 60, middle });
    ASSERT_EQ(objects()[0]->Bounds.left, bounds.left + 60);
    EXPECT_NEAR(shownMeanXOf(first) - leftAt, 60 * scale, 2) << "the moved rectangle";
    EXPECT_GT(shownPixelsOf(first), quarter / 2);

    // Another palette colour put on its outline by Changing Color.
    const int outline = int(2 * (80 + 50) * scale);
    pickColour(Second);
    press(form.sbColor);
    press(form.btColorChange);
    EXPECT_GT(shownPixelsOf(second), outline / 4) << "the outline in the new colour";

    // The tool's Undo and Redo, and Ctrl+Z, take it back and forth.
    press(form.btUndo);
    EXPECT_EQ(shownPixelsOf(second), 0) << "the colour change undone";
    EXPECT_GT(shownPixelsOf(first), quarter / 2);
    press(form.btRedo);
    EXPECT_GT(shownPixelsOf(second), outline / 4) << "redone";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shownPixelsOf(second), 0) << "undone by Ctrl+Z";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// With the tool closed the Full View shows the cached overlay: it holds the
// current layer's objects, so a new current layer shows none of the
// Background's, and going back shows them again.
TEST_F(VectorOverviewEndToEnd, TheClosedToolsOverlayFollowsTheCurrentLayer)
{
    TVectorForm& form = openVectorTool();
    constexpr int First = 12;
    const QRgb first = entry(First);
    pickColour(First);
    QTest::mouseClick(form.cbFill, Qt::LeftButton, {}, QPoint(6, form.cbFill->height() / 2));
    press(form.sbRect);
    drag({ 40, 40 }, { 200, 140 });
    ASSERT_EQ(objects().size(), 1u);
    press(MainMenuForm->Button(TToolTag::sbVector));
    answerDialogs(*MainForm);
    ASSERT_EQ(VectorForm, nullptr);
    const int shown = shownPixelsOf(first);
    ASSERT_GT(shown, 100) << "the Background's rectangle on the cached overlay";

    ASSERT_NE(LayerForm, nullptr);
    LayerForm->show();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    });
    QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    ASSERT_NE(MainImageForm->CurrentLayerNo, 1);
    EXPECT_EQ(shownPixelsOf(first), 0) << "the new layer has no objects";

    QWidget* cells = LayerForm->LayerGrid->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, LayerForm->CellRect(1, 1).center());
    ASSERT_EQ(MainImageForm->CurrentLayerNo, 1);
    EXPECT_EQ(shownPixelsOf(first), shown);

}

// A drag of the Full View's frame draws the objects quickly while it runs;
// once the view rests they are drawn smoothed again, Ctrl held or not.
TEST_F(VectorOverviewEndToEnd, ObjectsAreSmoothedAgainOnceADragOfTheOverviewFrameEnds)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 40, 40 }, { 200, 140 });
    ASSERT_TRUE(FullViewForm && FullViewForm->isVisible());
    QWidget* picture = FullViewForm->Image;
    for (const Qt::KeyboardModifiers held : { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier) }) {
        SCOPED_TRACE(held == Qt::ControlModifier ? "Ctrl held" : "no key held");
        const QPoint from(picture->width() / 3, picture->height() / 3), to = from + QPoint(8, 8);
        QTest::mousePress(picture, Qt::LeftButton, held, from);
        QMouseEvent move(QEvent::MouseMove, to, picture->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, held);
        QCoreApplication::sendEvent(picture, &move);
        EXPECT_TRUE(MainImageForm->QuickDraw) << "quick while the frame moves";
        QTest::mouseRelease(picture, Qt::LeftButton, held, to);
        EXPECT_TRUE(QTest::qWaitFor([] { return !MainImageForm->QuickDraw; }, 3000)) << "smoothed again";
    }
}

} // namespace
