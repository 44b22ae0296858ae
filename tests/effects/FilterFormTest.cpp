// The filter dialog driven by its controls: values, lists, the record it
// hands back, the previews and when it filters.
#include "effects/Filter_F.h"

#include "platform/kit/KitBitmapOps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Makes a 24-bit bitmap whose channel bytes all equal value, so channel order cannot affect a
// result. Row padding is not written. The check is EXPECT because ASSERT returns without a value
// and would not compile in a function that returns one.
kit::KitBitmap greyBitmap(int w, int h, int value)
{
    kit::KitBitmap b;
    EXPECT_EQ(kit::CreateBitmap(b, kit::MemoryConventional, w, h, 24), kit::Success);
    for (int y = 0; y < h; ++y)
        std::fill_n(b.row(y), w * 3, uint8_t(value));
    return b;
}

// The record points at source and the form is given the address of the record, so form is declared
// last: it is destroyed first, while both still exist.
class FilterFormTest : public ::testing::Test {
protected:
    // The dialog for kind on a w x h grey source, shown.
    TFilterForm& open(int kind, int w = 50, int h = 40, int grey = 200)
    {
        source = greyBitmap(w, h, grey);
        record = DefaultFilterParams(kind, &source);
        // The new dialog is built before the assignment destroys the previous one. A reference
        // from an earlier open() dangles from then on, so a test must finish with one dialog
        // before opening the next.
        form = std::make_unique<TFilterForm>(nullptr);
        form->InitFilter(kind, &record);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    // Replaces the whole text as a user would: the click gives focus, the selection lets the first
    // typed character overwrite the old text, and Return commits the entry.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    kit::KitBitmap source;
    FilterParams record;
    std::unique_ptr<TFilterForm> form;
};

TEST_F(FilterFormTest, EachKindShowsItsValuesRangesAndHeight)
{
    // min, max and value are compared only where valueGroup is true; the zeros for Sobel and Gray
    // Scale just fill the row.
    struct Case {
        int kind;
        const char* caption;
        int min, max, value, height;
        bool valueGroup, second, colours, grey;
    };
    const Case cases[] = {
        { fkIntensityDetect, "Intensity Detect", 0, 255, 0, 516, true, true, true, false },
        { fkSolarize, "Solarize", 0, 255, 0, 348, true, false, false, false },
        { fkPosterize, "Posterize", 2, 64, 2, 348, true, false, false, false },
        { fkMedian, "Median", 2, 100, 3, 348, true, false, false, false },
        { fkSharpen, "Sharpen", -1000, 1000, 0, 348, true, false, false, false },
        { fkEmboss, "Emboss", 0, 1000, 50, 372, true, true, false, false },
        { fkSobel, "Sobel Filter", 0, 0, 0, 337, false, true, false, false },
        { fkGrayScale, "Gray Scale Filter", 0, 0, 0, 346, false, false, false, true },
    };
    for (const Case& c : cases) {
        TFilterForm& f = open(c.kind);
        EXPECT_EQ(f.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(f.height(), c.height) << c.kind;
        // isVisible() is true only when the parents are shown too, so these checks depend on
        // open() having shown the form.
        EXPECT_EQ(f.rzgrpbxFilterValue->isVisible(), c.valueGroup) << c.kind;
        EXPECT_EQ(f.rzcombobxSecondValue->isVisible(), c.second) << c.kind;
        EXPECT_EQ(f.rzgrpbxColors->isVisible(), c.colours) << c.kind;
        EXPECT_EQ(f.rzgrpbxGrayScale->isVisible(), c.grey) << c.kind;
        EXPECT_EQ(f.rzgrpbxHigh->isVisible(), c.kind == fkIntensityDetect) << c.kind;
        if (c.valueGroup) {
            EXPECT_EQ(f.trackbarFirstValue->minimum(), c.min) << c.kind;
            EXPECT_EQ(f.trackbarFirstValue->maximum(), c.max) << c.kind;
            EXPECT_EQ(f.trackbarFirstValue->value(), c.value) << c.kind;
            EXPECT_EQ(f.rzedFirstValue->text(), QString::number(c.value)) << c.kind;
        }
        // OK and Cancel stay inside the window.
        EXPECT_LE(f.rzbitbtnCancel->geometry().bottom(), c.height) << c.kind;
    }
    TFilterForm& solarize = open(fkSolarize);
    // title() returns the ampersand as well; it marks T as the Alt shortcut of the group.
    EXPECT_EQ(solarize.rzgrpbxFilterValue->title(), QStringLiteral("&Threshold"));
    EXPECT_EQ(solarize.rzgrpbxFilterValue->y(), 248);
}

TEST_F(FilterFormTest, SpatialListsMapEntriesToFilterNumbers)
{
    TFilterForm& f = open(fkLineSegment);
    EXPECT_EQ(f.rzcombobxSecondValue->currentText(), QStringLiteral("Left to Right Diagonal"));
    f.rzcombobxSecondValue->setFocus();
    QTest::keyClick(f.rzcombobxSecondValue, Qt::Key_Up);
    EXPECT_EQ(f.rzcombobxSecondValue->currentText(), QStringLiteral("Vertical"));
    QTest::mouseClick(f.rzbitbtnOK, Qt::LeftButton);
    EXPECT_EQ(f.ModalResult, TFilterForm::mrOK);
    // The record receives the filter number that belongs to "Vertical", not the position of that
    // entry in the list.
    EXPECT_EQ(record.Filter.Values[0], 30);

    TFilterForm& laplacian = open(fkLaplacian);
    EXPECT_EQ(laplacian.rzcombobxSecondValue->currentText(), QStringLiteral("Filter3"));  // 18
    TFilterForm& gradient = open(fkGradient);
    EXPECT_EQ(gradient.rzcombobxSecondValue->currentText(), QStringLiteral("North-East"));  // 9
    // Alt+V puts the focus on the list.
    gradient.rzbitbtnCancel->setFocus();
    QTest::keyClick(&gradient, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(gradient.rzcombobxSecondValue->hasFocus());
}

TEST_F(FilterFormTest, IntensityDetectShowsChannelsAndColours)
{
    // Set up by hand because open() would replace the flags and colours below with the defaults.
    source = greyBitmap(20, 20, 100);
    record = DefaultFilterParams(fkIntensityDetect, &source);
    // The bits 0x010 and 0x100 tick Green and Blue; the bit for Red stays clear.
    record.Filter.Values[2] = 0x110;
    record.Filter.Values[3] = 0x00302010;  // in: R 16, G 32, B 48
    // The colour put out has the same layout, red in the lowest byte: 0x40 = 64, 0x50 = 80, 0x60 =
    // 96.
    record.Filter.Values[4] = 0x00605040;
    form = std::make_unique<TFilterForm>(nullptr);
    form->InitFilter(fkIntensityDetect, &record);
    form->show();
    TFilterForm& f = *form;
    EXPECT_EQ(f.rzcombobxSecondValue->currentText(), QStringLiteral("RGB"));
    EXPECT_FALSE(f.rzchkbxRed->isChecked());
    EXPECT_TRUE(f.rzchkbxGreen->isChecked());
    EXPECT_TRUE(f.rzchkbxBlue->isChecked());
    EXPECT_TRUE(f.rzgrpbxColors->isEnabled());
    const int shown[6] = { f.rzspinedInR->value(), f.rzspinedInG->value(), f.rzspinedInB->value(),
        f.rzspinedOutR->value(), f.rzspinedOutG->value(), f.rzspinedOutB->value() };
    const int expected[6] = { 16, 32, 48, 64, 80, 96 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown[i], expected[i]) << i;
    EXPECT_EQ(f.rzlbSecondValue->text(), QStringLiteral("Before"));

    // Ticking Red adds its bit; "Gray Scale" clears the flags and the group.
    QTest::mouseClick(f.rzchkbxRed, Qt::LeftButton, Qt::NoModifier, QPoint(5, f.rzchkbxRed->height() / 2));
    f.rzcombobxSecondValue->setFocus();
    QTest::keyClick(f.rzcombobxSecondValue, Qt::Key_Up);
    EXPECT_FALSE(f.rzgrpbxColors->isEnabled());
    QTest::mouseClick(f.rzbitbtnOK, Qt::LeftButton);
    // The list outranks the boxes: the value began as 0x110 and Red was ticked since, yet 0 is
    // handed back.
    EXPECT_EQ(record.Filter.Values[2], 0);
}

TEST_F(FilterFormTest, TypedValuesOutsideTheRangeAreReplaced)
{
    TFilterForm& f = open(fkPosterize);
    // 300 is above the Posterize maximum of 64 but becomes the minimum, 2, not the nearest limit.
    typeInto(f.rzedFirstValue, QStringLiteral("300"));
    EXPECT_EQ(f.rzedFirstValue->text(), QStringLiteral("2"));
    EXPECT_EQ(f.trackbarFirstValue->value(), 2);
    // Text that is no number also ends at 2. The slider already stood there, so this step does not
    // tell the minimum from the previous value.
    typeInto(f.rzedFirstValue, QStringLiteral("abc"));
    EXPECT_EQ(f.rzedFirstValue->text(), QStringLiteral("2"));
    typeInto(f.rzedFirstValue, QStringLiteral("5"));
    EXPECT_EQ(f.trackbarFirstValue->value(), 5);
    EXPECT_EQ(f.rzedFirstValue->text(), QStringLiteral("5"));

    TFilterForm& d = open(fkIntensityDetect);
    // The High edit goes the other way: a number that is too large becomes 255.
    typeInto(d.rzedHigh, QStringLiteral("999"));
    EXPECT_EQ(d.rzedHigh->text(), QStringLiteral("255"));
    typeInto(d.rzedHigh, QStringLiteral("120"));
    EXPECT_EQ(d.trackbarHigh->value(), 120);
    QTest::mouseClick(d.rzbitbtnOK, Qt::LeftButton);
    EXPECT_EQ(record.Filter.Values[1], 120);
}

// A number typed without Enter is the one handed back: on leaving the edit
// by Tab, and when OK is clicked straight after typing.
TEST_F(FilterFormTest, ATypedValueLeftWithoutEnterIsTaken)
{
    TFilterForm& f = open(fkMosaic);
    // These are the steps of typeInto() without Return, which would commit the number and hide
    // what is being tested.
    QTest::mouseClick(f.rzedFirstValue, Qt::LeftButton);
    QTest::keyClick(f.rzedFirstValue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.rzedFirstValue, QStringLiteral("12"));
    QTest::keyClick(f.rzedFirstValue, Qt::Key_Tab);
    EXPECT_EQ(f.trackbarFirstValue->value(), 12);

    // 7 differs from the 12 committed above, so handing back the last committed value would fail
    // here.
    QTest::mouseClick(f.rzedFirstValue, Qt::LeftButton);
    QTest::keyClick(f.rzedFirstValue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.rzedFirstValue, QStringLiteral("7"));
    QTest::mouseClick(f.rzbitbtnOK, Qt::LeftButton);
    EXPECT_EQ(record.Filter.Values[0], 7);

    TFilterForm& d = open(fkIntensityDetect);
    QTest::mouseClick(d.rzedHigh, Qt::LeftButton);
    QTest::keyClick(d.rzedHigh, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.rzedHigh, QStringLiteral("99"));
    QTest::mouseClick(d.rzbitbtnOK, Qt::LeftButton);
    EXPECT_EQ(record.Filter.Values[1], 99);
}

TEST_F(FilterFormTest, CancelKeepsTheRecordAndOkCopiesTheEdits)
{
    TFilterForm& f = open(fkAddNoise);
    // Copied after open() has filled the record, so it holds exactly what the dialog was given.
    const FilterParams before = record;
    f.trackbarFirstValue->setFocus();
    QTest::keyClick(f.trackbarFirstValue, Qt::Key_PageUp);
    f.rzcombobxSecondValue->setFocus();
    QTest::keyClick(f.rzcombobxSecondValue, Qt::Key_Down);
    QTest::mouseClick(f.rzbitbtnCancel, Qt::LeftButton);
    EXPECT_EQ(f.ModalResult, TFilterForm::mrCancel);
    EXPECT_TRUE(record == before);

    // The same edits on a fresh dialog; only the button differs from the first half.
    TFilterForm& g = open(fkAddNoise);
    g.trackbarFirstValue->setFocus();
    QTest::keyClick(g.trackbarFirstValue, Qt::Key_PageUp);
    g.rzcombobxSecondValue->setFocus();
    QTest::keyClick(g.rzcombobxSecondValue, Qt::Key_Down);
    QTest::mouseClick(g.rzbitbtnOK, Qt::LeftButton);
    EXPECT_EQ(record.Filter.Values[0], g.trackbarFirstValue->value());
    // Without this check, the comparison with the slider would also pass if Page Up had moved
    // nothing and both were 0.
    EXPECT_GT(record.Filter.Values[0], 0);
    EXPECT_EQ(record.Filter.Values[1], 1);  // Red
    EXPECT_EQ(record.Filter.Size, 36u);
    // The bitmap pointer must still be the caller's own, not that of some copy made for the
    // previews.
    EXPECT_EQ(record.Filter.Bitmap, &source);
}

TEST_F(FilterFormTest, GreyFactorsNeedNotAddUpToAThousand)
{
    TFilterForm& f = open(fkGrayScale);
    // Tab commits the factors one at a time. The record must then hold the three numbers as typed,
    // none of them adjusted to suit the others.
    for (auto [edit, value] : { std::pair { f.rzspinedGrayScaleB, 0 }, std::pair { f.rzspinedGrayScaleR, 500 },
             std::pair { f.rzspinedGrayScaleG, 500 } }) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QTest::mouseClick(f.rzbitbtnOK, Qt::LeftButton);
    EXPECT_EQ(record.GrayScale.Red, 500);
    EXPECT_EQ(record.GrayScale.Green, 500);
    EXPECT_EQ(record.GrayScale.Blue, 0);
}

TEST_F(FilterFormTest, PreviewsAreCentredFittedAndDraggedUpToTheEdges)
{
    TFilterForm& small = open(fkSolarize, 50, 40);
    // The box is 201 x 177, so the picture starts at (201 - 50) / 2 = 75 and (177 - 40) / 2 = 68,
    // halves dropped.
    EXPECT_EQ(small.paintbxBefore->DestRect, QRect(75, 68, 50, 40));
    EXPECT_EQ(small.paintbxAfter->DestRect, QRect(75, 68, 50, 40));

    TFilterForm& wide = open(fkSolarize, 400, 100);
    QTest::mouseClick(wide.spdbtnFullSizeView, Qt::LeftButton);
    EXPECT_FALSE(wide.spdbtnRealSizeView->isChecked());
    // Fitting the width of 400 into 201 gives a height of 100 * 201 / 400 = 50, and (177 - 50) / 2
    // = 63 rows stay free above it.
    EXPECT_EQ(wide.paintbxBefore->DestRect, QRect(0, 63, 201, 50));
    EXPECT_EQ(wide.paintbxBefore->SourceRect, QRect(0, 0, 400, 100));

    TFilterForm& big = open(fkSolarize, 400, 300);
    TFilterPreviewBox* box = big.paintbxAfter;
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    // Built by hand so that the event itself says the left button is held, at a point far outside
    // the box.
    QMouseEvent move(QEvent::MouseMove, QPointF(-400, -400), box->mapToGlobal(QPointF(-400, -400)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    // The drag covers 550 pixels each way but stops where the view meets the far edges: 400 - 201
    // = 199 and 300 - 177 = 123.
    EXPECT_EQ(big.ScrollOffset, QPoint(199, 123));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(-360, -390));
    // The release is measured from the last mouse position, not from the press. It lies 40 and 10
    // pixels back from (-400, -400), giving 199 - 40 = 159 and 123 - 10 = 113; measured from the
    // press, the offset would still sit at the edges.
    EXPECT_EQ(big.ScrollOffset, QPoint(159, 113));
    // The drag took place in the After box, yet Before scrolls with it.
    EXPECT_EQ(big.paintbxBefore->SourceRect, QRect(159, 113, 201, 177));
    EXPECT_FALSE(big.Dragging);
    // Switching the view starts again from the top left.
    QTest::mouseClick(big.spdbtnRealSizeView, Qt::LeftButton);
    QTest::mouseClick(big.spdbtnRealSizeView, Qt::LeftButton);
    EXPECT_EQ(big.ScrollOffset, QPoint(0, 0));
}

TEST_F(FilterFormTest, AfterShowsTheFilterAndRunsItOncePerValueChange)
{
    TFilterForm& f = open(fkSolarize, 50, 40, 200);
    EXPECT_EQ(f.FilterRuns, 1);
    const QPoint centre = f.paintbxAfter->DestRect.center();
    // The source grey is 200, so the inverted value is 255 - 200 = 55.
    EXPECT_EQ(f.paintbxAfter->Picture.pixel(centre), qRgb(55, 55, 55));  // threshold 0 inverts
    EXPECT_EQ(f.paintbxBefore->Picture.pixel(centre), qRgb(200, 200, 200));
    // Neither painting nor a change of view may filter again: the 50 x 40 result already covers
    // the whole picture.
    f.paintbxAfter->repaint();
    QTest::mouseClick(f.spdbtnFullSizeView, Qt::LeftButton);
    EXPECT_EQ(f.FilterRuns, 1);
    // Three digits and Return cost a single run, so keystrokes alone do not filter. The grey of
    // 200 lies below the new threshold and stays as it is.
    typeInto(f.rzedFirstValue, QStringLiteral("220"));
    EXPECT_EQ(f.FilterRuns, 2);
    // The destination is read again because the fitted view can place the picture elsewhere than
    // centre, which was taken at 1:1.
    EXPECT_EQ(f.paintbxAfter->Picture.pixel(f.paintbxAfter->DestRect.center()), qRgb(200, 200, 200));
    QTest::keyClick(f.rzedFirstValue, Qt::Key_Backspace);  // a key that changes no value
    EXPECT_EQ(f.FilterRuns, 2);
    f.trackbarFirstValue->setFocus();  // leaving the edit takes the 22 it shows
    EXPECT_EQ(f.trackbarFirstValue->value(), 22);
    EXPECT_EQ(f.FilterRuns, 3);
    // One step takes the slider from 22 to 23; the edit must follow without causing a second run.
    QTest::keyClick(f.trackbarFirstValue, Qt::Key_Right);
    EXPECT_EQ(f.FilterRuns, 4);
    EXPECT_EQ(f.rzedFirstValue->text(), QStringLiteral("23"));
}

// Fixed pseudo-random grain, so that every filter changes most pixels.
kit::KitBitmap grainBitmap(int w, int h, int bpp)
{
    // The multipliers are odd, so no two entries are equal and a wrong index shows up as a wrong
    // colour.
    kit::RgbQuad palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = { uint8_t(i * 37), uint8_t(i * 91), uint8_t(255 - i), 0 };
    kit::KitBitmap b;
    EXPECT_EQ(kit::CreateBitmap(b, kit::MemoryConventional, w, h, bpp, bpp == 8 ? palette : nullptr), kit::Success);
    // Only 40 entries count as used, and the pixels below stay within them: 1 + v % 39 lies
    // between 1 and 39.
    if (bpp == 8)
        b.colors = 40;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * bpp / 8; ++x) {
            // x counts bytes, not pixels, so the channels of a 24-bit pixel differ. The unsigned
            // product wraps and its top byte is kept.
            const uint32_t v = (uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 24;
            b.row(y)[x] = uint8_t(bpp == 8 ? 1 + v % 39 : v);
        }
    return b;
}

QRgb shownColour(const kit::KitBitmap& b, int x, int y)
{
    // GetPixelColor takes the row before the column. Its result has red in the lowest byte, where
    // a QRgb has blue, hence the repacking.
    const uint32_t c = kit::GetPixelColor(b, y, x);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TEST_F(FilterFormTest, OneToOneFiltersOnlyTheShownPartAsTheWholeCopyWould)
{
    struct Case {
        int kind;
        int value;
        int bpp;
    };
    // Reaching filters (odd and even windows, tiles off the scroll grid, 3x3
    // kernels) and the palette path.
    const Case cases[] = { { fkMedian, 5, 24 }, { fkMedian, 4, 24 }, { fkAverage, 9, 24 }, { fkMosaic, 7, 24 },
        { fkSharpen, 300, 24 }, { fkEmboss, 200, 24 }, { fkSobel, 22, 24 }, { fkMedian, 5, 8 } };
    // Within the scroll limits of 600 - 201 = 399 and 500 - 177 = 323, so nothing is cut off. With
    // Mosaic tiles of 7 the view starts inside a tile: 123 = 17 * 7 + 4 and 101 = 14 * 7 + 3.
    const QPoint scrolled(123, 101);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value << " bpp " << c.bpp);
        source = grainBitmap(600, 500, c.bpp);
        record = DefaultFilterParams(c.kind, &source);
        record.Filter.Values[0] = c.value;
        kit::KitBitmap whole;
        ASSERT_EQ(kit::CopyBitmap(whole, source), kit::Success);
        // This is the yardstick, the same record run over a full copy; source itself must stay
        // unfiltered for the dialog.
        ASSERT_EQ(RunFilterKind(c.kind, record, whole), kit::Success);

        form = std::make_unique<TFilterForm>(nullptr);
        form->InitFilter(c.kind, &record);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        TFilterPreviewBox* box = form->paintbxAfter;
        // Dragging from 150, 150 to 27, 49 pulls the picture up and left, which raises the scroll
        // offset by 123, 101.
        const QPoint grab(150, 150), to = grab - scrolled;
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, grab);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), box->mapToGlobal(QPointF(to)), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_EQ(box->SourceRect, QRect(scrolled, QSize(TFilterForm::BoxWidth, TFilterForm::BoxHeight)));
        // Just the visible part counts as filtered, although pixels near its border depend on
        // neighbours outside it. The comparison below would expose a border computed without them.
        EXPECT_EQ(form->FilteredArea(), box->SourceRect);

        const QRect dest = box->DestRect, src = box->SourceRect;
        // Counting first gives one failure per case instead of up to 201 * 177 = 35577.
        int wrong = 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                wrong += box->Picture.pixel(dest.x() + x, dest.y() + y) != shownColour(whole, src.x() + x, src.y() + y);
        EXPECT_EQ(wrong, 0);

        // The fitted view shows, and so filters, the whole copy.
        QTest::mouseClick(form->spdbtnFullSizeView, Qt::LeftButton);
        EXPECT_EQ(form->FilteredArea(), QRect(0, 0, 600, 500));
        QTest::mouseClick(form->spdbtnRealSizeView, Qt::LeftButton);
        // The return to 1:1 starts at the top left, so the first visible pixel is source pixel 0,
        // 0 and no longer the scrolled one.
        EXPECT_EQ(box->Picture.pixel(box->DestRect.topLeft()), shownColour(whole, 0, 0));
    }
}

TEST_F(FilterFormTest, WithoutASourceOnlyTheHatchShows)
{
    record = DefaultFilterParams(fkMedian, nullptr);
    form = std::make_unique<TFilterForm>(nullptr);
    // The form is not shown here: InitFilter alone has to cope with a null bitmap.
    form->InitFilter(fkMedian, &record);
    // The global FilterForm must point at the dialog while it exists and be null once it is
    // destroyed.
    EXPECT_EQ(FilterForm, form.get());
    EXPECT_TRUE(form->paintbxBefore->DestRect.isEmpty());
    EXPECT_EQ(form->FilterRuns, 0);
    form.reset();
    EXPECT_EQ(FilterForm, nullptr);
}

} // namespace
