// The print selection dialog of File > Printing as a user works it: the
// legend and mosaic pages print the design's objects as the preview shows them, the
// page keys turn the preview's page from the number boxes, a new header or
// the printer set-up closes the preview, the legend's zoom track bar counts
// and previews as its number box does, a dragged place stays with the image
// header, and the dialog speaks in the program font.
#include "VectorCanvasInput.h"

#include "foundation/ProgramFont.h"
#include "print/PrinterHost.h"
#include "print/TPrint_F.h"
#include "support/PdfPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <map>

namespace {

using namespace lumora::test;

class PrintSelectionEndToEnd : public VectorCanvasTest {
protected:
    // An 8-bit design holding one filled rectangle object.
    void designWithABlock()
    {
        startFrame();
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(2);
        press(MainMenuForm->Button(TToolTag::sbVector));
        ASSERT_NE(VectorForm, nullptr);
        press(VectorForm->sbRect);
        drag({ 20, 20 }, { DesignWidth - 20, DesignHeight - 20 });
        ASSERT_EQ(objects().size(), 1u);
        objects()[0]->Filled = 1;
        objects()[0]->FillColor = objects()[0]->LineColor;
        press(MainMenuForm->Button(TToolTag::sbVector));
    }

    // File > Printing with the dialog driven by steps, then closed by OK
    // (with pdf typed in) or Cancel (pdf empty).
    void printing(const QString& pdf, const std::function<void(TTPrintForm*)>& steps)
    {
        MainForm->ExecModal = [pdf, steps](QDialog& dialog) {
            auto* form = qobject_cast<TTPrintForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->ExecModal = [](QDialog& inner) {
                // The PDF file chooser of Setup: cancelled.
                QTimer::singleShot(0, &inner, [&inner] { inner.reject(); });
                return inner.exec();
            };
            QTimer::singleShot(0, form, [form, pdf, steps] {
                steps(form);
                if (pdf.isEmpty()) {
                    QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
                    return;
                }
                QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
                QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(form->PdfFileEdit, pdf);
                QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            });
            return dialog.exec();
        };
        ASSERT_TRUE(
            clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem")));
    }

    static void chooseHeader(TTPrintForm* form, int index)
    {
        form->ComboBoxHeader->setFocus();
        while (form->ComboBoxHeader->currentIndex() < index)
            QTest::keyClick(form->ComboBoxHeader, Qt::Key_Down);
        while (form->ComboBoxHeader->currentIndex() > index)
            QTest::keyClick(form->ComboBoxHeader, Qt::Key_Up);
    }
    static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2)); }
    static void typeInto(QSpinBox* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }

    // The most frequent colour of a page other than white and near-white.
    static QRgb inkOf(const QImage& page)
    {
        std::map<QRgb, int> counts;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 230)
                    ++counts[page.pixel(x, y) & 0xFFFFFF];
        QRgb best = 0xFFFFFF;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) {
                most = n;
                best = colour;
            }
        return best;
    }
    static int countOf(const QImage& page, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                n += (page.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    }
};

TEST_F(PrintSelectionEndToEnd, TheLegendAndMosaicPagesPrintTheDesignsObjectsAsTheImagePageDoes)
{
    if (!QPrinterInfo::availablePrinters().isEmpty() || !PrinterIsFile() || !haveGhostscript())
        GTEST_SKIP() << "no PDF printer or no ghostscript to read the page back";
    ASSERT_NO_FATAL_FAILURE(designWithABlock());
    std::vector<QImage> pages[4];
    for (int header : { 0, 1, 3 }) {
        const QString pdf = scratch.file(QStringLiteral("header%1.pdf").arg(header));
        printing(pdf, [header](TTPrintForm* form) { chooseHeader(form, header); });
        ASSERT_TRUE(QFile::exists(pdf)) << Messages.join('\n').toStdString();
        pages[header] = renderPdfPages(pdf, scratch.file(QStringLiteral("pages%1").arg(header)), 100);
        ASSERT_EQ(pages[header].size(), 1u);
    }
    const QRgb block = inkOf(pages[0].front());
    const int printed = countOf(pages[0].front(), block);
    ASSERT_GT(printed, 1000) << "the block on the image page";
    EXPECT_GT(countOf(pages[1].front(), block), printed * 3 / 4) << "the block on the legend page";
    EXPECT_GT(countOf(pages[3].front(), block), printed * 3 / 4) << "the block on the mosaic page";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(PrintSelectionEndToEnd, PageKeysTurnThePreviewFromTheNumberBoxesAndNewSettingsCloseIt)
{
    ASSERT_NO_FATAL_FAILURE(designWithABlock());
    QStringList pagesShown;
    int copies = 0, zoom = 0;
    bool viewAfterHeader = true, panelAfterHeader = true, viewAfterSetup = true, panelAfterSetup = true;
    QFont dialogFont, labelFont;
    printing(QString(), [&](TTPrintForm* form) {
        dialogFont = form->font();
        labelFont = form->lbPrinter->font();
        // Forty designs across: several pages.
        typeInto(form->SpinEditRepeatX, QStringLiteral("40"));
        tick(form->View);
        ASSERT_TRUE(form->View->isChecked());
        typeInto(form->SpinEditPage, QStringLiteral("1"));
        QTest::keyClick(form->SpinEditPage, Qt::Key_PageUp);
        pagesShown << form->RPageNUM->text();
        copies = form->SpinEditPage->value();
        QTest::mouseClick(form->EditZoom, Qt::LeftButton);
        QTest::keyClick(form->EditZoom, Qt::Key_PageUp);
        QTest::keyClick(form->EditZoom, Qt::Key_PageUp);
        QTest::keyClick(form->EditZoom, Qt::Key_PageDown);
        pagesShown << form->RPageNUM->text();
        zoom = form->EditZoom->value();

        // The legend header: the preview closes.
        chooseHeader(form, 1);
        viewAfterHeader = form->View->isChecked();
        panelAfterHeader = form->PreviewPanel->isVisible();
        tick(form->View);
        EXPECT_TRUE(form->View->isChecked());
        EXPECT_TRUE(form->PreviewPanel->isVisible());
        // The printer set-up: the preview closes too.
        QTest::mouseClick(form->ButtonSetup, Qt::LeftButton);
        viewAfterSetup = form->View->isChecked();
        panelAfterSetup = form->PreviewPanel->isVisible();
    });
    ASSERT_EQ(pagesShown.size(), 2);
    EXPECT_TRUE(pagesShown[0].startsWith(QStringLiteral("2/"))) << pagesShown[0].toStdString();
    EXPECT_EQ(copies, 1) << "Page Up in Copies turns the page, not the copies";
    EXPECT_TRUE(pagesShown[1].startsWith(QStringLiteral("3/"))) << pagesShown[1].toStdString();
    EXPECT_EQ(zoom, 100) << "Page Up / Down in Zoom turn the page, not the zoom";
    EXPECT_FALSE(viewAfterHeader);
    EXPECT_FALSE(panelAfterHeader);
    EXPECT_FALSE(viewAfterSetup);
    EXPECT_FALSE(panelAfterSetup);

    ASSERT_TRUE(ProgramFont);
    EXPECT_EQ(dialogFont.family(), ProgramFont->family());
    EXPECT_EQ(dialogFont.pointSize(), 8);
    EXPECT_EQ(labelFont.pointSize(), 8);
}

// The colour-zoom track bar, moved by a key or dragged by its handle, gives
// the preview the page the same zoom typed into its number box gives.
TEST_F(PrintSelectionEndToEnd, TheColourZoomTrackBarRecountsAndRefreshesThePreviewAsTheNumberBoxDoes)
{
    ASSERT_NO_FATAL_FAILURE(designWithABlock());
    struct Seen {
        QSize picture;
        QString pages;
        int edit = 0;
    };
    std::map<std::string, Seen> seen;
    printing(QString(), [&](TTPrintForm* form) {
        auto look = [&](const char* name) {
            seen[name] = { form->ViewImage->size(), form->RPageNUM->text(), form->NumEdColorZoom->value() };
        };
        chooseHeader(form, 1);
        ASSERT_TRUE(form->tbColorZoom->isVisible());
        tick(form->View);
        ASSERT_TRUE(form->PreviewPanel->isVisible());
        look("at 100");
        typeInto(form->NumEdColorZoom, QStringLiteral("200"));
        look("typed 200");
        typeInto(form->NumEdColorZoom, QStringLiteral("100"));

        // End on the track bar: the far right at once.
        form->tbColorZoom->setFocus();
        QTest::keyClick(form->tbColorZoom, Qt::Key_End);
        look("key End");
        typeInto(form->NumEdColorZoom, QStringLiteral("100"));

        // The handle dragged to the far right and let go there.
        QSlider* bar = form->tbColorZoom;
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        const QPoint handle
            = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar).center();
        const QPoint end(bar->width() + 40, handle.y());
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, handle);
        ASSERT_TRUE(bar->isSliderDown());
        for (int x = handle.x(); x < end.x(); x += 10)
            QTest::mouseMove(bar, QPoint(x, handle.y()));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
        look("dragged");
    });
    ASSERT_EQ(seen.size(), 4u);
    const Seen& typed = seen["typed 200"];
    ASSERT_NE(typed.picture, seen["at 100"].picture) << "a legend at 200 % makes a larger picture";
    for (const char* how : { "key End", "dragged" }) {
        SCOPED_TRACE(how);
        EXPECT_EQ(seen[how].edit, 200);
        EXPECT_EQ(seen[how].picture, typed.picture) << "the preview shows the new zoom";
        EXPECT_EQ(seen[how].pages, typed.pages);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The picture dragged to a free place on the image header's preview, then a
// header whose picture cannot be dragged: the page goes back to the top-left
// button, and that is what the print reads.
TEST_F(PrintSelectionEndToEnd, APlaceDraggedUnderTheImageHeaderGoesBackToTheButtonsUnderAnotherHeader)
{
    ASSERT_NO_FATAL_FAILURE(designWithABlock());
    int draggedPlacement = 0;
    struct After {
        int header;
        int placement = -1;
        bool topLeft = false;
    };
    std::vector<After> after { { 1 }, { 2 }, { 3 } };
    printing(QString(), [&](TTPrintForm* form) {
        for (After& a : after) {
            chooseHeader(form, 0);
            tick(form->View);
            ASSERT_TRUE(form->PreviewPanel->isVisible());
            const QPoint middle(form->Panel->width() / 2, form->Panel->height() / 2);
            QTest::mousePress(form->ViewImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            QTest::mouseRelease(form->Panel, Qt::LeftButton, Qt::NoModifier, middle);
            draggedPlacement = form->Placement();
            chooseHeader(form, a.header);
            a.placement = form->Placement();
            a.topLeft = form->LT->isChecked();
        }
    });
    ASSERT_EQ(draggedPlacement, 10) << "the drag gives a free place under the image header";
    for (const After& a : after) {
        SCOPED_TRACE(a.header);
        EXPECT_NE(a.placement, 10) << "the dragged place went with the new header";
        if (a.header != 3) {
            EXPECT_EQ(a.placement, 1);
            EXPECT_TRUE(a.topLeft);
        }
    }
}

} // namespace
