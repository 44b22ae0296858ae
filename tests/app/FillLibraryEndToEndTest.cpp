// The Fill tool taking its pattern from the item library, as a user does it:
// the tool opened from the tool palette, View > Library, an item
// double-clicked, a click on the canvas. Items of the library folder are
// made beforehand from a design whose pixels the test sets; one is cut
// short. A damaged item and items whose colours do not fit beside the
// canvas palette are refused with their message and change nothing.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "files/LibraryData.h"
#include "fill/Fill_F.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/CaptureData.h"
#include "viewer/LibraryForm.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QFile>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace fillLibraryE2E {

using namespace lumora::test;

class FillLibraryEndToEndTest : public DesignFrameTest {
protected:
    static QString itemPath(const QString& name) { return TLibraryForm::LibraryFolder() + "/" + name + ".tlf"; }

    // The active design's pixels set to the given indices in turn, row by
    // row, each index a colour of its own, then saved as a library item of
    // the whole image.
    static void saveIndicesItem(const QString& name, const std::vector<uint8_t>& indices)
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        for (uint8_t k : indices)
            MainImageForm->Palette->SetRGB(k, k, uint8_t(255 - k), uint8_t(k / 2));
        ASSERT_TRUE(image.BeginLineAccess());
        size_t next = 0;
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x)
                row[x] = indices[next++ % indices.size()];
            image.WriteLine(y);
        }
        image.EndLineAccess();
        ASSERT_EQ(LibraryData::SaveCanvasItem(MainImageForm->DesignRecord(), itemPath(name), {}, false), 0u);
    }

    static int itemUseColour(const QString& name)
    {
        std::unique_ptr<LibraryData::LibData> item = TLibraryForm::LoadItemData(itemPath(name));
        auto* bitmap = dynamic_cast<LibraryData::LibraryBitmapData*>(item.get());
        return bitmap ? bitmap->Palette->GetUseColor() : -1;
    }

    static void doubleClickLibraryItem(const QString& name)
    {
        QTableWidget* grid = LibraryForm->MotiveDrawGrid;
        QTableWidgetItem* found = nullptr;
        for (int row = 0; row < grid->rowCount() && !found; ++row)
            for (int column = 0; column < grid->columnCount() && !found; ++column)
                if (QTableWidgetItem* cell = grid->item(row, column); cell && cell->text() == name)
                    found = cell;
        ASSERT_NE(found, nullptr) << name.toStdString();
        const QPoint at = grid->visualItemRect(found).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    static void clickDesign(TMainImageForm& design, const QPoint& bitmapPoint)
    {
        VQLayerImage& view = *design.iMainImage;
        const QPoint at(view.BitmapToCanvasX(bitmapPoint.x()), view.BitmapToCanvasY(bitmapPoint.y()));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
    }
};

TEST_F(FillLibraryEndToEndTest, ALibraryItemIsTheFillPatternAndItemsThatDoNotFitAreRefused)
{
    startFrame();
    ASSERT_NE(MainMenuForm, nullptr);
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    const int use = MainImageForm->Palette->GetUseColor();
    ASSERT_LT(use, 200);

    // The pattern item: four colours, two of them twice as often.
    saveIndicesItem("tile", {9, 9, 12, 30, 30, 41});
    const int tileUse = itemUseColour("tile");
    ASSERT_GT(tileUse, 1);
    std::unique_ptr<LibraryData::LibData> tileItem = TLibraryForm::LoadItemData(itemPath("tile"));
    auto& tile = dynamic_cast<LibraryData::LibraryBitmapData&>(*tileItem);
    // A cut copy of it.
    {
        QFile whole(itemPath("tile"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(itemPath("cut"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
    }
    // Once the tile is in the palette, use + tileUse colours are taken: one
    // item reaches 251 with its own, one stays at 250.
    const int taken = use + tileUse;
    auto itemOfUse = [&](const QString& name, int wanted) {
        std::vector<uint8_t> indices;
        for (int k = 0; int(indices.size()) + 1 < wanted; ++k)
            indices.push_back(uint8_t(2 + k));
        saveIndicesItem(name, indices);
        ASSERT_EQ(itemUseColour(name), wanted) << name.toStdString();
    };
    itemOfUse("full", 251 - taken);
    itemOfUse("fits", 250 - taken);

    // The design the fill goes to, blank.
    newSmallDesign(8);
    TMainImageForm& design = *MainImageForm;
    TUnionBitmap& image = *design.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    ASSERT_EQ(design.Palette->GetUseColor(), use);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
    ASSERT_NE(FillForm, nullptr);
    TFillForm& fill = *FillForm;
    EXPECT_FALSE(fill.rzbitbtnSinglePattern->isEnabled()) << "no work area, no item: no pattern yet";
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    ASSERT_TRUE(LibraryForm->isVisible());
    EXPECT_FALSE(LibraryForm->rztbMerge->isEnabled()) << "the fill tool holds the library's item hook";

    // A damaged item: the reader's message, nothing changes.
    doubleClickLibraryItem("cut");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.takeFirst(), GetMessageText(ErrReadFile));
    EXPECT_EQ(fill.FillMode, TFillForm::fmSingle);
    EXPECT_FALSE(fill.rzbitbtnSinglePattern->isEnabled());
    EXPECT_EQ(design.Palette->GetUseColor(), use);

    // The tile: its colours join the palette behind the use colour, and a
    // click in the middle tiles the design with it from the top-left corner
    // (the pattern's centre lies on the click).
    doubleClickLibraryItem("tile");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(fill.FillMode, TFillForm::fmPattern);
    EXPECT_TRUE(fill.rzbitbtnSinglePattern->isChecked());
    ASSERT_EQ(design.Palette->GetUseColor(), taken);
    for (int k = 1; k <= tileUse; ++k)
        EXPECT_EQ(design.Palette->GetColorRef(use + k), tile.Palette->GetColorRef(k)) << k;
    const int steps = design.Undo->Count();
    clickDesign(design, {DesignWidth / 2, DesignHeight / 2});
    EXPECT_EQ(design.Undo->Count(), steps + 1);
    const std::vector<uint8_t> tiled = imagePixels(image);
    const std::vector<uint8_t> source = imagePixels(*tile.Image);
    ASSERT_EQ(source.size(), tiled.size());
    for (size_t i = 0; i < tiled.size(); ++i)
        ASSERT_EQ(int(tiled[i]), use + source[i]) << "pixel " << i % DesignWidth << "," << i / DesignWidth;
    activateFrame(*MainForm);
    QTest::keyClick(design.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == blank);

    // Items whose colours would reach 251 beside the palette's are refused;
    // one that stays at 250 is taken.
    if (MainMenuForm->ActiveToolId != tiFill)
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    ASSERT_NE(FillForm, nullptr);
    struct Case {
        const char* item;
        bool taken;
        int useAfter;
    };
    for (const Case& c : {Case {"full", false, taken}, Case {"fits", true, 250}}) {
        SCOPED_TRACE(c.item);
        doubleClickLibraryItem(c.item);
        EXPECT_EQ(design.Palette->GetUseColor(), c.useAfter);
        EXPECT_EQ(FillForm->FillMode, c.taken ? TFillForm::fmPattern : TFillForm::fmSingle);
        if (c.taken) {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        } else {
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_EQ(Messages.takeFirst(), GetMessageText(0xC0000001u));
        }
        EXPECT_TRUE(imagePixels(image) == blank);
    }

    // Closing the tool gives the library its own double click back.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    EXPECT_NE(MainMenuForm->ActiveToolId, tiFill);
    EXPECT_TRUE(LibraryForm->rztbMerge->isEnabled());
}

TEST_F(FillLibraryEndToEndTest, OnAFullColourDesignTheItemIsACaptureTheToolTakesAwayAtClose)
{
    startFrame();
    ASSERT_NE(MainMenuForm, nullptr);
    // A full-colour item of the designs' size; no red value of 200 or more,
    // so no pixel is the pattern's see-through colour.
    newSmallDesign(24);
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* p = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x, p += 3) {
                p[0] = uint8_t(x + y);  // blue
                p[1] = uint8_t(y);
                p[2] = uint8_t(x % 200);  // red
            }
            image.WriteLine(y);
        }
        image.EndLineAccess();
    }
    const std::vector<uint8_t> item = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    ASSERT_EQ(LibraryData::SaveCanvasItem(MainImageForm->DesignRecord(), itemPath("colours"), {}, false), 0u);

    newSmallDesign(24);
    TMainImageForm& design = *MainImageForm;
    TUnionBitmap& image = *design.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    ASSERT_TRUE(CaptureList.empty());
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));

    // As it is, then greyed by the library's "Grayscale": each channel the
    // mean of the three.
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "as it is");
        if (MainMenuForm->ActiveToolId != tiFill)
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
        ASSERT_NE(FillForm, nullptr);
        EXPECT_FALSE(FillForm->rzbitbtnSinglePattern->isEnabled());
        if (LibraryForm->Grayscale() != grey)
            QTest::mouseClick(LibraryForm->rzcbGrayscale, Qt::LeftButton);
        doubleClickLibraryItem("colours");
        ASSERT_EQ(FillForm->FillMode, TFillForm::fmPattern);
        ASSERT_EQ(CaptureList.size(), 1u);
        clickDesign(design, {DesignWidth / 2, DesignHeight / 2});
        const std::vector<uint8_t> filled = imagePixels(image);
        ASSERT_EQ(filled.size(), item.size());
        for (size_t i = 0; i < item.size(); i += 3) {
            const int mean = (item[i] + item[i + 1] + item[i + 2]) / 3;
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(int(filled[i + c]), grey ? mean : int(item[i + c])) << "byte " << i + c;
        }
        // Ctrl+Z takes the fill back; closing the tool drops its capture.
        activateFrame(*MainForm);
        QTest::keyClick(design.iMainImage, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(imagePixels(image) == blank);
        if (MainMenuForm->ActiveToolId == tiFill)
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
        EXPECT_TRUE(CaptureList.empty());
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace fillLibraryE2E
