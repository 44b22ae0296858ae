// The item and motif libraries as a user reaches them: the whole program on a
// fresh account, a design painted by mouse, View > Library, pieces saved with
// the Save button and its dialog, read onto another design by a double click
// and placed with Enter, merged, searched, opened as a new design from the
// popup; then View > Motive > Load, "Get a motif", Read and Delete. Files,
// pixels and palettes are checked after each step.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "fill/Fill_F.h"
#include "files/SarvikClipboard.h"
#include "foundation/Configuration.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "foundation/MessageCode.h"
#include "tools/MainMenu.h"
#include "viewer/FullView.h"
#include "viewer/LibraryForm.h"
#include "viewer/MotiveLibForm.h"
#include "views/VQLayerImage.h"
#include "support/HugeFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <gtest/gtest.h>

namespace libraryE2E {

using namespace lumora::test;

class LibraryEndToEndTest : public DesignFrameTest {
protected:
    // The Save dialog answered by typing a name and keywords and pressing OK.
    void answerSaveDialog(const QString& name, const QString& keywords)
    {
        MainForm->ExecModal = [name, keywords](QDialog& dialog) {
            auto* edName = dialog.findChild<QLineEdit*>("edName");
            auto* edKeywords = dialog.findChild<QLineEdit*>("edKeywords");
            if (!edName || !edKeywords)
                return int(QDialog::Rejected);
            dialog.show();
            QTest::keyClicks(edName, name);
            QTest::keyClicks(edKeywords, keywords);
            QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            return dialog.result();
        };
    }

    static QTableWidgetItem* cellOf(const QString& name)
    {
        QTableWidget* grid = LibraryForm->MotiveDrawGrid;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (QTableWidgetItem* cell = grid->item(row, column); cell && cell->text() == name)
                    return cell;
        return nullptr;
    }

    static QPoint centreOf(QTableWidgetItem* cell)
    {
        return LibraryForm->MotiveDrawGrid->visualItemRect(cell).center();
    }

    static void doubleClickItem(const QString& name)
    {
        QTableWidgetItem* cell = cellOf(name);
        ASSERT_NE(cell, nullptr) << name.toStdString();
        QWidget* viewport = LibraryForm->MotiveDrawGrid->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(cell));
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(cell));
        QCoreApplication::processEvents();
    }

    // A key on the canvas of a design, the frame active as a user makes it.
    static void canvasKey(TMainImageForm* design, Qt::Key key)
    {
        activateFrame(*MainForm);
        QTest::keyClick(design->iMainImage, key);
        QCoreApplication::processEvents();
    }

    // The right click that asks a list for its popup menu.
    static void rightClick(QWidget* viewport, const QPoint& at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    }

    static uint32_t rgbAt(TMainImageForm& design, int32_t x, int32_t y)
    {
        TUnionBitmap& image = *design.iMainImage->CurrentBitmap;
        const uint32_t value = image.GetPixel(x, y);
        if (image.BitsPerPixel == 8)
            return design.Palette->GetColorRef(int(value & 0xFF));
        return value & 0xFFFFFF;
    }

    QString libraryFile(const QString& name) const { return UserDezudezFolder + "/Library/" + name; }
};

TEST_F(LibraryEndToEndTest, PiecesAreSavedReadMergedSearchedAndKeptAsMotifs)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm* source = MainImageForm;
    pickColour(9);
    stroke({ 20, 20 }, { 200, 150 });
    const uint32_t strokeColour = rgbAt(*source, 20, 20);
    ASSERT_NE(strokeColour, rgbAt(*source, 200, 20));

    // View > Library.
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    ASSERT_TRUE(LibraryForm->isVisible());
    EXPECT_TRUE(LibraryForm->rztbRead->isChecked());
    EXPECT_FALSE(LibraryForm->ToolbarSearch->isVisible());

    // Save twice, with keywords.
    answerSaveDialog("flower", "rose, red");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerSaveDialog("leaf", "green");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    ASSERT_TRUE(QFileInfo::exists(libraryFile("flower.tlf")));
    ASSERT_TRUE(QFileInfo::exists(libraryFile("leaf.tlf")));
    EXPECT_EQ(LibraryForm->Items().size(), 2);
    EXPECT_TRUE(LibraryForm->rztbRead->isChecked()) << "a save ends in Read mode";

    // Search by name, then by keyword.
    QTest::mouseClick(LibraryForm->rztbSearch, Qt::LeftButton);
    ASSERT_TRUE(LibraryForm->ToolbarSearch->isVisible());
    QTest::keyClicks(LibraryForm->Input, "FLO");
    ASSERT_EQ(LibraryForm->Items().size(), 1);
    EXPECT_TRUE(LibraryForm->Items().first().endsWith("flower.tlf"));
    EXPECT_EQ(cellOf("leaf"), nullptr);
    LibraryForm->rzcbSearchOption->setFocus();
    QTest::keyClick(LibraryForm->rzcbSearchOption, Qt::Key_Down);
    QTest::keyClick(LibraryForm->Input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(LibraryForm->Input, "green");
    ASSERT_EQ(LibraryForm->Items().size(), 1);
    EXPECT_TRUE(LibraryForm->Items().first().endsWith("leaf.tlf"));
    QTest::mouseClick(LibraryForm->rztbSearch, Qt::LeftButton);
    EXPECT_EQ(LibraryForm->Items().size(), 2);

    // Read onto a blank design: the piece waits, Enter places it.
    newSmallDesign(8);
    TMainImageForm* target = MainImageForm;
    ASSERT_NE(target, source);
    ASSERT_NE(rgbAt(*target, 20, 20), strokeColour);
    target->iMainImage->SetPosition(0, 0);
    doubleClickItem("flower");
    ASSERT_TRUE(target->PendingPasteShown());
    canvasKey(target, Qt::Key_Return);
    EXPECT_FALSE(target->PendingPasteShown());
    EXPECT_EQ(rgbAt(*target, 20, 20), strokeColour);
    EXPECT_EQ(rgbAt(*target, 200, 150), strokeColour);
    EXPECT_EQ(rgbAt(*target, 200, 20), rgbAt(*source, 200, 20));

    // Merge adds the item's colours behind the use colour.
    const int useBefore = target->Palette->GetUseColor();
    const std::unique_ptr<LibraryData::LibData> leaf = TLibraryForm::LoadItemData(libraryFile("leaf.tlf"));
    ASSERT_TRUE(leaf);
    const int leafColours = static_cast<LibraryData::BitmapInfo*>(leaf->Info())->ColorCount;
    QTest::mouseClick(LibraryForm->rztbMerge, Qt::LeftButton);
    doubleClickItem("leaf");
    EXPECT_EQ(target->Palette->GetUseColor(), useBefore + leafColours);
    EXPECT_EQ(target->Palette->GetColorRef(useBefore + 2), strokeColour)
        << "the item's colours come in their order of use after the background";
    QTest::mouseClick(LibraryForm->rztbRead, Qt::LeftButton);

    // Popup > Open Full Color: a new full-colour design holding the piece.
    const int designs = MainForm->ClientArea->subWindowList().size();
    const QPoint at = centreOf(cellOf("flower"));
    rightClick(LibraryForm->MotiveDrawGrid->viewport(), at);
    ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(LibraryForm->PopupMenu, LibraryForm->OpenFullColor));
    QCoreApplication::processEvents();
    ASSERT_EQ(MainForm->ClientArea->subWindowList().size(), designs + 1);
    TMainImageForm* opened = MainImageForm;
    ASSERT_EQ(opened->iMainImage->CurrentBitmap->BitsPerPixel, 24);
    EXPECT_EQ(opened->iMainImage->CurrentBitmap->Width, DesignWidth);
    EXPECT_EQ(rgbAt(*opened, 20, 20), strokeColour);
    EXPECT_FALSE(opened->PendingPasteShown());

    // Grayscale greys the piece before it is placed.
    QTest::mouseClick(LibraryForm->rzcbGrayscale, Qt::LeftButton);
    ASSERT_TRUE(LibraryForm->Grayscale());
    opened->iMainImage->SetPosition(0, 0);
    doubleClickItem("flower");
    ASSERT_TRUE(opened->PendingPasteShown());
    canvasKey(opened, Qt::Key_Return);
    const uint32_t grey = rgbAt(*opened, 20, 20);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    QTest::mouseClick(LibraryForm->rzcbGrayscale, Qt::LeftButton);

    // View > Motive > Load shows the motif library; "Get a motif" stores the
    // design as motive0.
    ASSERT_TRUE(openMenu(*MainForm, MainForm->ViewItem));
    ASSERT_TRUE(clickItem(MainForm->ViewItem, MainForm->Motive1->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Motive1->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(MainForm->Motive1, MainForm->MotiveLoad));
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_NE(MotiveLibForm, nullptr);
    ASSERT_TRUE(MotiveLibForm->isVisible());
    EXPECT_TRUE(MainForm->MotiveLoad->isChecked());
    QTest::mouseClick(MotiveLibForm->sbGetMotive, Qt::LeftButton);
    const QString motive0 = UserDezudezFolder + "/Motive/motive0.tfc";
    ASSERT_TRUE(QFileInfo::exists(motive0));
    ASSERT_EQ(MotiveLibForm->MotiveListView->count(), 1);
    // A fresh account measures in centimetres: 240 x 180 dots at 160 DPI.
    ASSERT_EQ(opened->UnitType, 2);
    EXPECT_EQ(MotiveLibForm->MotiveListView->item(0)->text(), "3.81X2.86 (F)");
    EXPECT_NE(opened->FileName, "motive0.tfc") << "the design keeps its own name";
    // The design's unit button (cm to dots) rewrites the captions.
    QTest::mouseClick(opened->sbUnit, Qt::LeftButton);
    ASSERT_EQ(opened->UnitType, 0);
    ASSERT_EQ(MotiveLibForm->MotiveListView->count(), 1);
    EXPECT_EQ(MotiveLibForm->MotiveListView->item(0)->text(), QString("%1X%2 (F)").arg(DesignWidth).arg(DesignHeight));

    // Read places the motif on the active design as a pending paste.
    QListWidget* list = MotiveLibForm->MotiveListView;
    const QPoint motifAt = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, motifAt);
    QTest::mouseClick(MotiveLibForm->Button1, Qt::LeftButton);
    EXPECT_TRUE(opened->PendingPasteShown());
    canvasKey(opened, Qt::Key_Escape);

    // Delete, answered Yes, removes the file.
    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Buttons & mbYes ? mrYes : mrOk;
    });
    rightClick(list->viewport(), motifAt);
    ASSERT_TRUE(QTest::qWaitFor([] { return MotiveLibForm->PopupMenu->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(MotiveLibForm->PopupMenu, MotiveLibForm->DeleteItem));
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(motive0));
    EXPECT_EQ(list->count(), 0);
    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return mrOk;
    });

    // The Load button ends the motif mode and hides the window.
    QTest::mouseClick(MotiveLibForm->sbLoad, Qt::LeftButton);
    EXPECT_FALSE(MainForm->MotiveLoad->isChecked());
    EXPECT_FALSE(MotiveLibForm->isVisible());
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
}

// An item's file holds keywords of at most LibraryData::MaxKeywordUnits
// characters. A keyword that long is saved and comes back whole; a longer
// one is refused in the Save dialog with a message, and no item is written.
TEST_F(LibraryEndToEndTest, AKeywordTheItemFileCannotHoldIsRefusedInTheSaveDialog)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    const int limit = int(LibraryData::MaxKeywordUnits);
    const QString longest(limit, u'k');

    Messages.clear();
    answerSaveDialog("overlong", "red, " + QString(limit + 1, u'k'));
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    EXPECT_FALSE(QFileInfo::exists(libraryFile("overlong.tlf"))) << "an item that could not be read back";
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QString::number(limit))) << Messages[0].toStdString();

    Messages.clear();
    answerSaveDialog("longest", "red, " + longest);
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const std::unique_ptr<LibraryData::FileInfo> info = TLibraryForm::LoadItemInfo(libraryFile("longest.tlf"));
    ASSERT_NE(info, nullptr) << "the item reads back";
    ASSERT_NE(info->Keywords, nullptr);
    EXPECT_EQ(info->Keywords->Texts, QStringList({ QStringLiteral("red"), longest }));
    EXPECT_NE(cellOf("longest"), nullptr) << "the library lists the item";
}

// The grid's popup away from any item, and new folders named as they are
// made: the library then shows the empty folder under the name typed, and
// the items of the folder above stay where they were.
TEST_F(LibraryEndToEndTest, PopupOffAnItemAndNewFoldersNamedAsTheyAreMade)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    answerSaveDialog("flower", "");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    ASSERT_EQ(LibraryForm->Items().size(), 1);

    // Right click on the empty part of the grid: the menu shows, with nothing
    // to act on.
    QWidget* viewport = LibraryForm->MotiveDrawGrid->viewport();
    const QPoint empty(viewport->width() - 5, viewport->height() - 5);
    ASSERT_EQ(LibraryForm->MotiveDrawGrid->itemAt(empty), nullptr);
    rightClick(viewport, empty);
    ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
    EXPECT_FALSE(LibraryForm->Open256Color->isEnabled());
    EXPECT_FALSE(LibraryForm->OpenFullColor->isEnabled());
    EXPECT_FALSE(LibraryForm->FileInfoItem->isEnabled());
    QTest::keyClick(LibraryForm->PopupMenu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !LibraryForm->PopupMenu->isVisible(); }, 2000));
    // On the item, it acts on that item.
    rightClick(viewport, centreOf(cellOf("flower")));
    ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
    EXPECT_TRUE(LibraryForm->FileInfoItem->isEnabled());
    EXPECT_TRUE(LibraryForm->ChosenPath.endsWith("/flower.tlf"));
    QTest::keyClick(LibraryForm->PopupMenu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !LibraryForm->PopupMenu->isVisible(); }, 2000));

    // New Folder: made at once, then named in its dialog.
    const QString library = UserDezudezFolder + "/Library";
    auto answerFolderDialog = [](const QString& name, bool ok) {
        MainForm->ExecModal = [name, ok](QDialog& dialog) {
            auto* edName = dialog.findChild<QLineEdit*>("edName");
            if (dialog.objectName() != "LibraryFolderDialog" || !edName)
                return int(QDialog::Rejected);
            EXPECT_TRUE(QFileInfo(LibraryForm->CurrentFolder() + "/" + edName->text()).isDir())
                << "the folder is there before it is named";
            dialog.show();
            QTest::keyClick(edName, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edName, name);
            const auto which = ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
            return dialog.result();
        };
    };
    answerFolderDialog("Roses", true);
    QTest::mouseClick(LibraryForm->rztbNewFolder, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(library + "/Roses").isDir());
    EXPECT_FALSE(QFileInfo::exists(library + "/New Folder"));
    EXPECT_EQ(LibraryForm->CurrentFolder(), library + "/Roses");
    EXPECT_EQ(LibraryForm->Items().size(), 0);

    // Cancel keeps the name it was given; a name that would leave the folder
    // is refused and the folder keeps its name too.
    answerFolderDialog("ignored", false);
    QTest::mouseClick(LibraryForm->rztbNewFolder, Qt::LeftButton);
    EXPECT_EQ(LibraryForm->CurrentFolder(), library + "/Roses/New Folder");
    answerFolderDialog("../escaped", true);
    QTest::mouseClick(LibraryForm->rztbNewFolder, Qt::LeftButton);
    EXPECT_EQ(LibraryForm->CurrentFolder(), library + "/Roses/New Folder/New Folder");
    EXPECT_FALSE(QFileInfo::exists(library + "/Roses/escaped"));
    ASSERT_EQ(Messages.size(), 1);
    Messages.clear();
    MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };

    // The items saved before are where they were.
    EXPECT_TRUE(QFileInfo::exists(library + "/flower.tlf"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A library item of a few kilobytes claiming a 24000 x 24000 full-colour
// piece: read onto a design it is refused as larger than the layer before
// any of it is made; scaled down by the size bar it is placed. Neither
// costs more than the file and the placed piece.
TEST_F(LibraryEndToEndTest, AHugeItemCostsOnlyThePieceItIsPlacedAs)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm* target = MainImageForm;
    ASSERT_TRUE(QDir().mkpath(libraryFile(QString())));
    writeHugeLibraryItem(libraryFile("huge.tlf"), 24, 24000);
    ASSERT_LT(fileBytes(libraryFile("huge.tlf")), 256 * 1024);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    ASSERT_NE(cellOf("huge"), nullptr);

    Messages.clear();
    ResetPeakResident();
    uint64_t before = ResidentBytes();
    doubleClickItem("huge");
    [[maybe_unused]] uint64_t peak = PeakResidentBytes() - before;
    EXPECT_EQ(Messages, QStringList({ GetMessageText(ErrPieceTooLarge) }));
    EXPECT_FALSE(target->PendingPasteShown());
#if !defined(__SANITIZE_ADDRESS__)  // its allocator and shadow memory cost more
    EXPECT_LT(peak, hugeFileBudget(libraryFile("huge.tlf"), 24000, 0));
#endif

    // The size bar in dots: 240 x 120.
    QTest::mouseClick(LibraryForm->rztbProportion, Qt::LeftButton);
    ASSERT_TRUE(LibraryForm->ToolbarProportion->isVisible());
    LibraryForm->rzcbUnit->setFocus();
    QTest::keyClick(LibraryForm->rzcbUnit, Qt::Key_Down);
    ASSERT_EQ(LibraryForm->rzcbUnit->currentIndex(), 1);
    for (auto [edit, text] : { std::pair { LibraryForm->rzedWidth, "240" }, std::pair { LibraryForm->rzedHeight, "120" } }) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    Messages.clear();
    ResetPeakResident();
    before = ResidentBytes();
    doubleClickItem("huge");
    peak = PeakResidentBytes() - before;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(target->PendingPasteShown());
    EXPECT_EQ(target->PasteImage->Width, 240);
    EXPECT_EQ(target->PasteImage->Height, 120);
#if !defined(__SANITIZE_ADDRESS__)
    // The piece, its pending paste and its mask.
    EXPECT_LT(peak, hugeFileBudget(libraryFile("huge.tlf"), 24000, 240u * 120u * 3u * 4u));
#endif
}

// A small item opened as a new design from the popup with the size bar at
// 100 cm: the piece would be thousands of pixels a side, larger than the
// item's own picture, and is refused before anything is made; shrunk by the
// size bar it opens as a design of that size.
TEST_F(LibraryEndToEndTest, ANewDesignFromAnItemIsNoLargerThanItsOwnPicture)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_TRUE(QDir().mkpath(libraryFile(QString())));
    writeHugeLibraryItem(libraryFile("small.tlf"), 24, 50);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    ASSERT_NE(cellOf("small"), nullptr);
    QTest::mouseClick(LibraryForm->rztbProportion, Qt::LeftButton);
    ASSERT_TRUE(LibraryForm->ToolbarProportion->isVisible());
    const auto sizeBar = [](int downs, const char* width, const char* height) {
        LibraryForm->rzcbUnit->setFocus();
        while (LibraryForm->rzcbUnit->currentIndex() > 0)
            QTest::keyClick(LibraryForm->rzcbUnit, Qt::Key_Up);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(LibraryForm->rzcbUnit, Qt::Key_Down);
        for (auto [edit, text] : { std::pair { LibraryForm->rzedWidth, width }, std::pair { LibraryForm->rzedHeight, height } }) {
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
    };
    const auto openFullColour = [] {
        rightClick(LibraryForm->MotiveDrawGrid->viewport(), centreOf(cellOf("small")));
        ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
        ASSERT_TRUE(clickItem(LibraryForm->PopupMenu, LibraryForm->OpenFullColor));
        QCoreApplication::processEvents();
    };

    sizeBar(3, "100", "100");  // centimetres
    ASSERT_EQ(LibraryForm->rzcbUnit->currentIndex(), 3);
    const int designs = MainForm->ClientArea->subWindowList().size();
    Messages.clear();
    QElapsedTimer clock;
    clock.start();
    openFullColour();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(Messages, QStringList({ GetMessageText(ErrPieceTooLarge) }));
    EXPECT_EQ(MainForm->ClientArea->subWindowList().size(), designs);

    sizeBar(1, "40", "30");  // dots
    Messages.clear();
    openFullColour();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(MainForm->ClientArea->subWindowList().size(), designs + 1);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 40);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Height, 30);
}

// A work area right of the first tile column of a design opened from an
// indexed picture (the route of an indexed PNG opened as 256 colours from
// the command line), saved as an item: opened as a new design at either
// depth, it shows the pixels of the area.
TEST_F(LibraryEndToEndTest, AWorkAreaOfAnIndexedPictureKeepsItsPixels)
{
    constexpr int Width = 700, Height = 120;
    const QString path = scratch.file("p16.png");
    QImage picture(Width, Height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << qRgb(i * 15, 255 - i * 15, (i * 70) & 255);
    picture.setColorTable(table);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, uint((x / 4 + y / 3) % 16));
    ASSERT_TRUE(picture.save(path, "PNG"));
    TMainForm* frame = StartFrame(path);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    answerDialogs(*frame);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm* source = MainImageForm;
    ASSERT_EQ(source->iMainImage->CurrentBitmap->BitsPerPixel, 8);
    source->SetZoom(1, 1);
    source->iMainImage->SetPosition(400, 0);

    // The work-area tool dragged over a rectangle past x = 480.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    stroke({ 520, 20 }, { 640, 90 });
    ASSERT_TRUE(source->WorkArea->Mask);
    const QRect area = source->WorkArea->Bounds;
    ASSERT_GE(area.left(), 480);
    ASSERT_GT(area.width(), 50);

    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    answerSaveDialog("p16", "");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    ASSERT_NE(cellOf("p16"), nullptr);

    const auto wrongPixels = [&](TMainImageForm& design, QPoint at) {
        int wrong = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                wrong += rgbAt(design, at.x() + x, at.y() + y) != rgbAt(*source, area.left() + x, area.top() + y);
        return wrong;
    };
    for (QAction* open : { LibraryForm->Open256Color, LibraryForm->OpenFullColor }) {
        const int designs = MainForm->ClientArea->subWindowList().size();
        rightClick(LibraryForm->MotiveDrawGrid->viewport(), centreOf(cellOf("p16")));
        ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
        ASSERT_TRUE(clickItem(LibraryForm->PopupMenu, open));
        QCoreApplication::processEvents();
        ASSERT_EQ(MainForm->ClientArea->subWindowList().size(), designs + 1) << Messages.join('\n').toStdString();
        TMainImageForm& opened = *MainImageForm;
        ASSERT_EQ(opened.iMainImage->CurrentBitmap->Width, area.width());
        ASSERT_EQ(opened.iMainImage->CurrentBitmap->Height, area.height());
        EXPECT_EQ(opened.iMainImage->CurrentBitmap->BitsPerPixel, open == LibraryForm->Open256Color ? 8 : 24);
        EXPECT_EQ(wrongPixels(opened, QPoint()), 0) << open->objectName().toStdString();
    }

    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A full-colour item opened with "Open 256 Color": its colours reduced into
// a palette design, with no message and no blank design left behind.
TEST_F(LibraryEndToEndTest, AFullColourItemOpensAsAPaletteDesignOfItsColours)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm* source = MainImageForm;
    pickColour(9);
    stroke({ 20, 20 }, { 200, 150 });
    pickColour(12);
    stroke({ 20, 150 }, { 200, 20 });
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    answerSaveDialog("full", "");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    ASSERT_NE(cellOf("full"), nullptr);

    Messages.clear();
    const int designs = MainForm->ClientArea->subWindowList().size();
    rightClick(LibraryForm->MotiveDrawGrid->viewport(), centreOf(cellOf("full")));
    ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(LibraryForm->PopupMenu, LibraryForm->Open256Color));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(MainForm->ClientArea->subWindowList().size(), designs + 1);
    TMainImageForm& opened = *MainImageForm;
    ASSERT_NE(&opened, source);
    ASSERT_EQ(opened.iMainImage->CurrentBitmap->BitsPerPixel, 8);
    EXPECT_LE(opened.Palette->GetUseColor(), 10) << "the item's few colours, not the default palette";
    int wrong = 0;
    for (int y = 0; y < DesignHeight; y += 3)
        for (int x = 0; x < DesignWidth; x += 3)
            wrong += rgbAt(opened, x, y) != rgbAt(*source, x, y);
    EXPECT_EQ(wrong, 0);
}

// Items whose records honestly declare 40000 x 40000 (a legitimate design
// size), opened as new designs from the popup at both depths and by Read
// with no design open: each goes into the new design's tiles, never through
// one flat picture of the item.
TEST_F(LibraryEndToEndTest, AHugeItemOpensAsATiledDesign)
{
    constexpr int32_t Side = 40000;
    startFrame();
    ASSERT_TRUE(QDir().mkpath(libraryFile(QString())));
    writeHugeLibraryItem(libraryFile("huge8.tlf"), 8, Side);
    writeHugeLibraryItem(libraryFile("huge24.tlf"), 24, Side);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);

    struct Case {
        const char* item;
        QAction* open;  // none: Read by a double click with no design open
        int depth;
    };
    const Case cases[] = { { "huge8", nullptr, 8 }, { "huge24", nullptr, 24 }, { "huge8", LibraryForm->OpenFullColor, 24 },
        { "huge24", LibraryForm->Open256Color, 8 } };
    for (const Case& c : cases) {
        const QString label = QString("%1 %2").arg(c.item, c.open ? c.open->objectName() : "Read");
        while (MainImageForm)
            ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        ASSERT_EQ(MainForm->MDIChildCount(), 0);
        Messages.clear();
        ResetPeakResident();
        const uint64_t before = ResidentBytes();
        QElapsedTimer clock;
        clock.start();
        if (c.open) {
            rightClick(LibraryForm->MotiveDrawGrid->viewport(), centreOf(cellOf(c.item)));
            ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
            ASSERT_TRUE(clickItem(LibraryForm->PopupMenu, c.open));
            QCoreApplication::processEvents();
        } else {
            doubleClickItem(c.item);
        }
        [[maybe_unused]] const qint64 elapsed = clock.elapsed();
        [[maybe_unused]] const uint64_t peak = PeakResidentBytes() - before;
        EXPECT_TRUE(Messages.isEmpty()) << label.toStdString() << Messages.join('\n').toStdString();
        ASSERT_EQ(MainForm->MDIChildCount(), 1) << label.toStdString();
        const TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        EXPECT_EQ(image.Width, Side) << label.toStdString();
        EXPECT_EQ(image.Height, Side) << label.toStdString();
        EXPECT_EQ(image.BitsPerPixel, c.depth) << label.toStdString();
        EXPECT_FALSE(MainImageForm->PendingPasteShown());
#if !defined(__SANITIZE_ADDRESS__)  // its allocator and shadow memory cost more
        EXPECT_LT(elapsed, 5000) << label.toStdString();
        EXPECT_LT(peak, hugeFileBudget(libraryFile(QString(c.item) + ".tlf"), Side, 64u << 20))
            << label.toStdString();
#else
        EXPECT_LT(peak, uint64_t(1) << 30) << label.toStdString();
#endif
    }
}

// The roads that would place a 40000 x 40000 item or motif as one piece
// (Grayscale on, so no new design of its own; Read onto a design of that
// size; the motif library's Read) refuse it with their message before any
// picture of it is made: quickly, and within the file's budget.
TEST_F(LibraryEndToEndTest, AHugePieceNoRoadCanPlaceIsRefusedBeforeItIsMade)
{
    constexpr int32_t Side = 40000;
    startFrame();
    ASSERT_TRUE(QDir().mkpath(libraryFile(QString())));
    writeHugeLibraryItem(libraryFile("huge8.tlf"), 8, Side);
    writeHugeLibraryItem(libraryFile("huge24.tlf"), 24, Side);
    const QString motifFolder = UserDezudezFolder + "/Motive";
    ASSERT_TRUE(QDir().mkpath(motifFolder));
    writeHugeContainer(motifFolder + "/motive0.vaz", 8, Side);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    const QString refused = GetMessageText(ErrPieceTooLargeToPlace);
    ASSERT_FALSE(refused.isEmpty());

    // Each road run once, timed and measured; what it leaves checked.
    const auto expectRefused = [&](const QString& label, const QString& file, const std::function<void()>& road) {
        const int designs = MainForm->MDIChildCount();
        TMainImageForm* active = MainImageForm;
        Messages.clear();
        ResetPeakResident();
        const uint64_t before = ResidentBytes();
        QElapsedTimer clock;
        clock.start();
        road();
        QCoreApplication::processEvents();
        [[maybe_unused]] const qint64 elapsed = clock.elapsed();
        [[maybe_unused]] const uint64_t peak = PeakResidentBytes() - before;
        EXPECT_EQ(Messages, QStringList { refused }) << label.toStdString();
        EXPECT_EQ(MainForm->MDIChildCount(), designs) << label.toStdString();
        if (active)
            EXPECT_FALSE(active->PendingPasteShown()) << label.toStdString();
#if !defined(__SANITIZE_ADDRESS__)  // its allocator and shadow memory cost more
        EXPECT_LT(elapsed, 5000) << label.toStdString();
        EXPECT_LT(peak, hugeFileBudget(file, Side, 64u << 20)) << label.toStdString();
#endif
    };

    QTest::mouseClick(LibraryForm->rzcbGrayscale, Qt::LeftButton);
    ASSERT_TRUE(LibraryForm->Grayscale());
    expectRefused("grey Open 256 Color", libraryFile("huge24.tlf"), [&] {
        rightClick(LibraryForm->MotiveDrawGrid->viewport(), centreOf(cellOf("huge24")));
        ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
        ASSERT_TRUE(clickItem(LibraryForm->PopupMenu, LibraryForm->Open256Color));
    });
    expectRefused("grey Read with no design", libraryFile("huge8.tlf"), [&] { doubleClickItem("huge8"); });
    QTest::mouseClick(LibraryForm->rzcbGrayscale, Qt::LeftButton);
    ASSERT_FALSE(LibraryForm->Grayscale());

    newDesignOfSize(8, Side, Side);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, Side);
    expectRefused("Read onto a design of its size", libraryFile("huge8.tlf"), [&] { doubleClickItem("huge8"); });
    // The fill tool takes the library's items as patterns.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    ASSERT_NE(FillForm, nullptr);
    expectRefused("the fill tool's pattern", libraryFile("huge8.tlf"), [&] { doubleClickItem("huge8"); });
    EXPECT_FALSE(FillForm->rzbitbtnSinglePattern->isChecked()) << "no pattern held";
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);

    ASSERT_TRUE(openMenu(*MainForm, MainForm->ViewItem));
    ASSERT_TRUE(clickItem(MainForm->ViewItem, MainForm->Motive1->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Motive1->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(MainForm->Motive1, MainForm->MotiveLoad));
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_NE(MotiveLibForm, nullptr);
    QListWidget* list = MotiveLibForm->MotiveListView;
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    expectRefused("motif Read", motifFolder + "/motive0.vaz",
        [&] { QTest::mouseClick(MotiveLibForm->Button1, Qt::LeftButton); });
}

// The grid shows each item's name under its thumbnail: the band below the
// white thumbnail of a blank design holds the dark pixels of the name.
TEST_F(LibraryEndToEndTest, ItemNamesShowUnderTheirThumbnails)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    answerSaveDialog("WWWWWW", "");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    QTableWidgetItem* cell = cellOf("WWWWWW");
    ASSERT_NE(cell, nullptr);
    QCoreApplication::processEvents();
    const QRect rect = LibraryForm->MotiveDrawGrid->visualItemRect(cell);
    const QImage shown = LibraryForm->MotiveDrawGrid->viewport()->grab().toImage();
    int dark = 0;
    for (int y = rect.top() + LibraryData::ItemThumbnailSize + 2; y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20) << "no name drawn below the thumbnail";
}

// An item saved from a design whose palette is nearly full reads back into
// that design: its colours take the entries that hold them. Into a design
// without room for its colours the read is refused and changes nothing.
TEST_F(LibraryEndToEndTest, AnItemReadsBackIntoTheFullPaletteItCameFrom)
{
    constexpr int Width = 300, Height = 200, Colours = 250;
    const auto writePicture = [&](const QString& name, auto colour) {
        QImage picture(Width, Height, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < Colours; ++i)
            table << colour(i);
        picture.setColorTable(table);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                picture.setPixel(x, y, uint((x + y) % Colours));
        const QString path = scratch.file(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    };
    const auto packed = [](QRgb c) { return PackRGB(qRed(c), qGreen(c), qBlue(c)); };
    const auto ownColour = [](int i) { return qRgb(i, (i * 7) & 255, 255 - i); };
    const QString own = writePicture("own.png", ownColour);
    const QString other = writePicture("other.png", [](int i) { return qRgb(i, 255 - i, (i * 7) & 255); });
    TMainForm* frame = StartFrame(own);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    answerDialogs(*frame);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm* source = MainImageForm;
    source->SetZoom(1, 1);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    stroke({ 10, 10 }, { 70, 55 });
    ASSERT_TRUE(source->WorkArea->Mask);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    const QRect area = source->WorkArea->Bounds;
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    answerSaveDialog("piece", "");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    ASSERT_NE(cellOf("piece"), nullptr);
    EXPECT_FALSE(source->Modified) << "a library save changes nothing";

    // Into its own design: read, placed with Enter, no new entry.
    source->iMainImage->SetPosition(0, 0);
    const int use = source->Palette->GetUseColor();
    doubleClickItem("piece");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(source->PendingPasteShown());
    const QPoint at = source->iMainImage->SubRect.topLeft();
    canvasKey(source, Qt::Key_Return);
    EXPECT_FALSE(source->PendingPasteShown());
    EXPECT_EQ(source->Palette->GetUseColor(), use);
    int wrong = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            wrong += rgbAt(*source, at.x() + x, at.y() + y) != packed(ownColour((area.left() + x + area.top() + y) % Colours));
    EXPECT_EQ(wrong, 0);

    // Into a design of other colours, every entry taken: refused, unchanged.
    MainForm->OpenPath(other);
    answerDialogs(*MainForm);
    TMainImageForm* full = MainImageForm;
    ASSERT_NE(full, source);
    std::vector<uint32_t> paletteBefore;
    for (int i = 0; i < 256; ++i)
        paletteBefore.push_back(full->Palette->GetColorRef(i));
    const int fullUse = full->Palette->GetUseColor();
    const size_t steps = full->Undo->Entries.size();
    const std::vector<uint8_t> pixelsBefore = imagePixels(*full->iMainImage->CurrentBitmap);
    ASSERT_FALSE(full->Modified);
    doubleClickItem("piece");
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_FALSE(full->PendingPasteShown());
    EXPECT_FALSE(full->Modified) << "a refused read marks nothing";
    EXPECT_EQ(full->Undo->Entries.size(), steps);
    EXPECT_EQ(full->Palette->GetUseColor(), fullUse);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(full->Palette->GetColorRef(i), paletteBefore[size_t(i)]) << "entry " << i;
    EXPECT_TRUE(imagePixels(*full->iMainImage->CurrentBitmap) == pixelsBefore);
}


// In the overview's Overlap mode, an item read into a 256-colour design
// whose palette cannot hold the blends of the item's colours with the
// design's: Enter refuses with the palette-full message, as Move/Copy does,
// and the design keeps its pixels, palette, history and modified mark.
TEST_F(LibraryEndToEndTest, AnOverlapReadThePaletteCannotHoldIsRefusedWhole)
{
    constexpr int Width = 240, Height = 160, Colours = 110;
    const auto writePicture = [&](const QString& name, auto colour, int step) {
        QImage picture(Width, Height, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < Colours; ++i)
            table << colour(i);
        picture.setColorTable(table);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                picture.setPixel(x, y, uint((x * step + y) % Colours));
        const QString path = scratch.file(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    };
    const QString itemPicture = writePicture("item.png", [](int i) { return qRgb(i * 2, 40 + i, 250 - i); }, 1);
    const QString designPicture = writePicture("design.png", [](int i) { return qRgb(250 - i * 2, i, 30 + i); }, 3);
    TMainForm* frame = StartFrame(itemPicture);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    answerDialogs(*frame);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    answerSaveDialog("many", "");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    ASSERT_NE(cellOf("many"), nullptr);

    MainForm->OpenPath(designPicture);
    answerDialogs(*MainForm);
    TMainImageForm* design = MainImageForm;
    ASSERT_EQ(design->iMainImage->CurrentBitmap->BitsPerPixel, 8);
    design->iMainImage->SetPosition(0, 0);
    ASSERT_NE(FullViewForm, nullptr);
    QTest::mouseClick(FullViewForm->sbSOverlap, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(FullViewForm->FloatingShowMode, 3);

    std::vector<uint32_t> paletteBefore;
    for (int i = 0; i < 256; ++i)
        paletteBefore.push_back(design->Palette->GetColorRef(i));
    const int useBefore = design->Palette->GetUseColor();
    const size_t steps = design->Undo->Entries.size();
    const std::vector<uint8_t> pixelsBefore = imagePixels(*design->iMainImage->CurrentBitmap);
    ASSERT_FALSE(design->Modified);
    Messages.clear();
    doubleClickItem("many");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(design->PendingPasteShown());
    canvasKey(design, Qt::Key_Return);

    EXPECT_EQ(Messages, QStringList { GetMessageText(0xC0000001u) });
    EXPECT_FALSE(design->PendingPasteShown());
    EXPECT_FALSE(design->Modified) << "a refused read marks nothing";
    EXPECT_EQ(design->Undo->Entries.size(), steps);
    EXPECT_EQ(design->Palette->GetUseColor(), useBefore);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(design->Palette->GetColorRef(i), paletteBefore[size_t(i)]) << "entry " << i;
    const std::vector<uint8_t> pixelsAfter = imagePixels(*design->iMainImage->CurrentBitmap);
    EXPECT_EQ(std::count(pixelsAfter.begin(), pixelsAfter.end(), uint8_t(255)), 0) << "no pixel turned white";
    EXPECT_TRUE(pixelsAfter == pixelsBefore);
}

// A full-colour item of many colours opened with "Open 256 Color": the
// palette's use colour covers every colour the design holds, and still does
// after the design is saved, closed and opened again, so a colour added
// next takes a free entry.
TEST_F(LibraryEndToEndTest, AnItemOpenedAs256ColoursCountsTheColoursItHolds)
{
    constexpr int Width = 300, Height = 200;
    QImage picture(Width, Height, QImage::Format_RGB888);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / Width, y * 255 / Height, (x * y) & 255));
    const QString path = scratch.file("photo.png");
    ASSERT_TRUE(picture.save(path, "PNG"));
    TMainForm* frame = StartFrame(path);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    answerDialogs(*frame);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 24);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    answerSaveDialog("photo", "");
    QTest::mouseClick(LibraryForm->rztbSave, Qt::LeftButton);
    answerDialogs(*MainForm);
    ASSERT_NE(cellOf("photo"), nullptr);

    Messages.clear();
    rightClick(LibraryForm->MotiveDrawGrid->viewport(), centreOf(cellOf("photo")));
    ASSERT_TRUE(QTest::qWaitFor([] { return LibraryForm->PopupMenu->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(LibraryForm->PopupMenu, LibraryForm->Open256Color));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const auto highestIndex = [](TMainImageForm& design) {
        const std::vector<uint8_t> pixels = imagePixels(*design.iMainImage->CurrentBitmap);
        return int(*std::max_element(pixels.begin(), pixels.end()));
    };
    TMainImageForm* opened = MainImageForm;
    ASSERT_EQ(opened->iMainImage->CurrentBitmap->BitsPerPixel, 8);
    const int highest = highestIndex(*opened);
    ASSERT_GT(highest, 200) << "a photograph reduces to many colours";
    EXPECT_EQ(opened->Palette->GetUseColor(), highest);
    EXPECT_GT(opened->Palette->GetColorCount(), highest);

    const QString saved = scratch.file("opened.vaz");
    saveAs(saved);
    ASSERT_TRUE(QFileInfo::exists(saved));
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    MainForm->OpenPath(saved);
    answerDialogs(*MainForm);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->Palette->GetUseColor(), highestIndex(*MainImageForm));
    EXPECT_EQ(highestIndex(*MainImageForm), highest);
}

// A motif folder whose numbers have a gap below them (motive0 gone, motive1
// and motive2 left): "Get a motif" writes under a number no file carries,
// never over a motif, and the list shows all three.
TEST_F(LibraryEndToEndTest, GetAMotifNeverWritesOverAMotifOfTheFolder)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_TRUE(openMenu(*MainForm, MainForm->ViewItem));
    ASSERT_TRUE(clickItem(MainForm->ViewItem, MainForm->Motive1->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Motive1->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(MainForm->Motive1, MainForm->MotiveLoad));
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_NE(MotiveLibForm, nullptr);
    ASSERT_TRUE(MotiveLibForm->isVisible());
    const QString folder = UserDezudezFolder + "/Motive/";
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(MotiveLibForm->sbGetMotive, Qt::LeftButton);
    ASSERT_TRUE(QFile::remove(folder + "motive0.tfc"));
    std::map<QString, QByteArray> kept;
    for (const char* name : { "motive1.tfc", "motive2.tfc" }) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        kept[name] = file.readAll();
    }

    // Another design, of another size, taken into the library reopened on
    // the folder as it now is.
    newDesignOfSize(24, 100, 60);
    QTest::mouseClick(MotiveLibForm->sbLoad, Qt::LeftButton);
    ASSERT_FALSE(MotiveLibForm->isVisible());
    ASSERT_TRUE(openMenu(*MainForm, MainForm->ViewItem));
    ASSERT_TRUE(clickItem(MainForm->ViewItem, MainForm->Motive1->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Motive1->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(MainForm->Motive1, MainForm->MotiveLoad));
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(MotiveLibForm->isVisible());
    QTest::mouseClick(MotiveLibForm->sbGetMotive, Qt::LeftButton);

    for (const auto& [name, bytes] : kept) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(file.readAll() == bytes) << name.toStdString() << " was written over";
    }
    QStringList captions;
    for (int i = 0; i < MotiveLibForm->MotiveListView->count(); ++i)
        captions << MotiveLibForm->MotiveListView->item(i)->text();
    EXPECT_EQ(captions.size(), 3) << captions.join(", ").toStdString();
    EXPECT_EQ(captions.filter(QStringLiteral("(F)")).size(), 3) << captions.join(", ").toStdString();
    EXPECT_EQ(std::set<QString>(captions.begin(), captions.end()).size(), 2u)
        << "the two first motifs and the new one of its own size: " << captions.join(", ").toStdString();
}

} // namespace libraryE2E
