// A design made in the whole program survives saving and reopening: File >
// New through its dialog, pen strokes by mouse on the canvas, layers added
// and hidden in the layer window, File > Save naming the file in the real
// Save dialog, the document window closed, and the file reopened from the
// Reopen menu. Pixels, masks, palette and layers (count, names, order,
// visibility, current layer) equal what the canvas held before closing.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "ProgressWatch.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/StatusBar.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQLayer.h"
#include "palette/PaletteForm.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using namespace lumora::test;

struct LayerState {
    QString name;
    bool visible = true;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;  // empty for a layer without one
    bool operator==(const LayerState&) const = default;
};

struct DesignState {
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 0;
    std::array<uint32_t, 256> palette {};
    int useColor = 0;
    int current = 0;
    std::vector<LayerState> layers;
    bool operator==(const DesignState&) const = default;
};

std::vector<uint8_t> pixelsOf(TUnionBitmap& image)
{
    std::vector<uint8_t> out;
    const size_t rowBytes = size_t(image.Width) * size_t(image.BitsPerPixel) / 8;
    out.reserve(rowBytes * size_t(image.Height));
    EXPECT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.ReadLine(y);
        out.insert(out.end(), row, row + rowBytes);
    }
    image.EndLineAccess();
    return out;
}

DesignState stateOf(TMainImageForm& window)
{
    DesignState state;
    VQLayerImage& view = *window.iMainImage;
    state.width = view.CurrentBitmap->Width;
    state.height = view.CurrentBitmap->Height;
    state.bitsPerPixel = view.CurrentBitmap->BitsPerPixel;
    window.Palette->GetRGBQuads(state.palette.data(), 256);
    state.useColor = window.Palette->GetUseColor();
    state.current = view.CurrentIndex;
    for (auto& layer : view.Layers) {
        LayerState one;
        one.name = layer->Name;
        one.visible = layer->Visible != 0;
        one.pixels = pixelsOf(*layer->Image);
        if (layer->Mask)
            one.mask = pixelsOf(*layer->Mask);
        state.layers.push_back(std::move(one));
    }
    return state;
}

class SaveReopenEndToEndTest : public lumora::test::FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        designs = scratch.file("designs");
        ASSERT_TRUE(QDir().mkpath(designs));
    }

    // The palette window's entry picked with the mouse.
    static void pickColour(int index)
    {
        ASSERT_NE(PaletteForm, nullptr);
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }

    // A pen stroke by mouse through bitmap points.
    static void stroke(TMainImageForm& window, const std::vector<QPoint>& points)
    {
        VQLayerImage& view = *window.iMainImage;
        auto at = [&](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&view, at(points[i]));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(points.back()));
    }

    // File > Save with the name typed into the real Save dialog.
    void saveAs(const QString& typed)
    {
        frame->ExecModal = [this, typed](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(files, nullptr) << dialog.metaObject()->className();
            if (!files)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, files, [files, typed] {
                auto* field = files->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(field, nullptr);
                field->setText(typed);
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
        frame->FSaveItem->trigger();
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    }

    // Closes the active document window through File > Close.
    void closeDocument()
    {
        const int before = frame->MDIChildCount();
        frame->FCloseItemClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->MDIChildCount(), before - 1);
    }

    // The newest entry of File > Reopen.
    void reopenNewest(const QString& name)
    {
        const QList<QAction*> items = frame->FReopenItem->actions();
        ASSERT_FALSE(items.isEmpty());
        ASSERT_TRUE(items.front()->text().contains(name)) << items.front()->text().toStdString();
        items.front()->trigger();
        QCoreApplication::processEvents();
    }

    // Saves as typed, closes and reopens: the reopened design equals the
    // one saved and carries the file's name, unmodified.
    void roundTrip(const QString& typed, const QString& expectedName)
    {
        ASSERT_NE(MainImageForm, nullptr);
        const DesignState before = stateOf(*MainImageForm);
        saveAs(designs + "/" + typed);
        ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        ASSERT_TRUE(QFileInfo::exists(designs + "/" + expectedName));
        EXPECT_EQ(MainImageForm->FileName, expectedName);
        EXPECT_FALSE(MainImageForm->Modified);

        closeDocument();
        EXPECT_EQ(MainImageForm, nullptr);
        reopenNewest(expectedName);
        ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        ASSERT_EQ(frame->MDIChildCount(), 1);
        ASSERT_NE(MainImageForm, nullptr);
        EXPECT_EQ(MainImageForm->FileName, expectedName);
        EXPECT_EQ(QFileInfo(MainImageForm->FileDir).canonicalFilePath(), QFileInfo(designs).canonicalFilePath());
        EXPECT_FALSE(MainImageForm->Modified);
        const DesignState after = stateOf(*MainImageForm);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.bitsPerPixel, before.bitsPerPixel);
        EXPECT_EQ(after.palette, before.palette);
        EXPECT_EQ(after.useColor, before.useColor);
        EXPECT_EQ(after.current, before.current);
        ASSERT_EQ(after.layers.size(), before.layers.size());
        for (size_t i = 0; i < before.layers.size(); ++i) {
            EXPECT_EQ(after.layers[i].name, before.layers[i].name) << "layer " << i;
            EXPECT_EQ(after.layers[i].visible, before.layers[i].visible) << "layer " << i;
            EXPECT_TRUE(after.layers[i].pixels == before.layers[i].pixels) << "layer " << i;
            EXPECT_TRUE(after.layers[i].mask == before.layers[i].mask) << "layer " << i;
        }
    }

    TMainForm* frame = nullptr;
    QString designs;
};

struct DepthCase {
    int bitsPerPixel;
    const char* typed;
    const char* saved;
};

class SaveReopenByDepth : public SaveReopenEndToEndTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(SaveReopenByDepth, NewDesignWithAStrokeComesBackAsSaved)
{
    const DepthCase c = GetParam();
    newDesign(*frame, c.bitsPerPixel);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    ASSERT_EQ(window.iMainImage->CurrentBitmap->BitsPerPixel, c.bitsPerPixel);
    const std::vector<uint8_t> blank = pixelsOf(*window.iMainImage->CurrentBitmap);
    pickColour(9);
    stroke(window, { { 20, 20 }, { 120, 35 }, { 160, 140 }, { 40, 110 } });
    ASSERT_NE(pixelsOf(*window.iMainImage->CurrentBitmap), blank);
    ASSERT_TRUE(window.Modified);
    roundTrip(c.typed, c.saved);
}

TEST_P(SaveReopenByDepth, TwoLayersWithNamesAndVisibilityComeBackAsSaved)
{
    const int depth = GetParam().bitsPerPixel;
    newDesign(*frame, depth);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    pickColour(9);
    stroke(window, { { 10, 10 }, { 90, 60 } });

    // A layer named in the layer window's New dialog, stroked in another colour.
    ASSERT_NE(LayerForm, nullptr);
    LayerForm->show();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->EditCopy->setText(QStringLiteral("Flowers"));
        dialog->accept();
    });
    LayerForm->sbNewClick();
    ASSERT_EQ(window.iMainImage->LayerCount(), 2);
    EXPECT_EQ(window.iMainImage->Layers[1]->Name, QStringLiteral("Flowers"));
    const std::vector<uint8_t> fresh = pixelsOf(*window.iMainImage->Layers[1]->Image);
    pickColour(12);
    stroke(window, { { 30, 80 }, { 150, 20 } });
    ASSERT_NE(pixelsOf(*window.iMainImage->Layers[1]->Image), fresh);

    // The bottom layer hidden by a click on its eye cell.
    QWidget* cells = LayerForm->LayerGrid->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, LayerForm->CellRect(0, 1).center());
    ASSERT_EQ(window.iMainImage->Layers[0]->Visible, 0);
    ASSERT_EQ(window.iMainImage->Layers[1]->Visible, 1);

    const QString name = depth == 8 ? "garden.vaz" : "garden.tfc";
    roundTrip(name, name);
    // The layer window lists the reopened design's layers.
    EXPECT_EQ(LayerForm->LayerGrid->rowCount(), 2);
}

// The layer window's name dialog, answered in turn: each answer is typed
// over the offered name and confirmed with OK; a null answer presses
// Cancel. Returns the names the dialogs offered.
QStringList answerNameDialogs(QWidget* button, const std::vector<QString>& answers)
{
    QStringList offered;
    size_t next = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool() || next >= answers.size())
            return;
        dialog->setProperty("answered", true);
        offered << dialog->EditCopy->text();
        const QString typed = answers[next++];
        if (typed.isNull()) {
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
            return;
        }
        QTest::mouseClick(dialog->EditCopy, Qt::LeftButton);  // selects the offered name
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, dialog->EditCopy, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    answer.start(10);
    QTest::mouseClick(button, Qt::LeftButton);
    answer.stop();
    EXPECT_EQ(next, answers.size()) << "dialogs answered";
    return offered;
}

// A layer name longer than the design file holds (in characters, or in
// bytes of the older version's code page) is refused in the name dialog
// with a message, and the dialog comes back with it; the longest name
// taken is saved and comes back on reopening.
TEST_F(SaveReopenEndToEndTest, ALayerNameTheFileCannotHoldIsRefusedWhereTypedAndTheLongestComesBack)
{
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    ASSERT_NE(LayerForm, nullptr);
    LayerForm->show();
    const int limit = int(VQLayer::MaxNameLength);
    const QString tooLong(limit + 1, u'x');
    const QString tooManyBytes(limit / 2 + 1, QChar(0xAC00));  // two bytes each in the older form
    const QString longest(limit, u'n');

    QStringList offered = answerNameDialogs(LayerForm->sbNew, { tooLong, tooManyBytes, longest });
    ASSERT_EQ(offered.size(), 3);
    EXPECT_EQ(offered[1], tooLong) << "the refused name comes back to be shortened";
    EXPECT_EQ(offered[2], tooManyBytes);
    ASSERT_EQ(Messages.size(), 2);
    for (const QString& message : Messages)
        EXPECT_TRUE(message.contains(QString::number(limit))) << message.toStdString();
    ASSERT_EQ(window.iMainImage->LayerCount(), 2);
    EXPECT_EQ(window.iMainImage->Layers[1]->Name, longest);

    // Rename refuses the same way; cancelled, the layer keeps its name.
    Messages.clear();
    offered = answerNameDialogs(LayerForm->sbRename, { tooLong, QString() });
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(window.iMainImage->Layers[1]->Name, longest);
    EXPECT_EQ(window.iMainImage->LayerCount(), 2);

    Messages.clear();
    roundTrip("names", "names.vaz");
    EXPECT_EQ(MainImageForm->iMainImage->Layers[1]->Name, longest);
}

INSTANTIATE_TEST_SUITE_P(Depths, SaveReopenByDepth,
    ::testing::Values(DepthCase { 8, "rose", "rose.vaz" }, DepthCase { 24, "tulip.tfc", "tulip.tfc" }),
    [](const auto& info) { return std::string(info.param.bitsPerPixel == 8 ? "Palette" : "FullColour"); });

TEST_F(SaveReopenEndToEndTest, AReopenedDesignIsSavedInPlaceWithoutTheDialogAndBackedUp)
{
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(9);
    stroke(*MainImageForm, { { 10, 10 }, { 60, 60 } });
    roundTrip("lily", "lily.vaz");
    const QString path = designs + "/lily.vaz";
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = first.readAll();
    first.close();

    // A second stroke and Ctrl+S: no dialog, the old file backed up.
    pickColour(12);
    stroke(*MainImageForm, { { 80, 20 }, { 20, 80 } });
    ASSERT_TRUE(MainImageForm->Modified);
    QStringList dialogs;
    frame->ExecModal = [&](QDialog& dialog) {
        dialogs << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    };
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(' ').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_FALSE(MainImageForm->Modified);
    QFile backup(UserFolder + "/Backup/lily.vaz.bak");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_TRUE(backup.readAll() == firstBytes);

    roundTrip("lily", "lily.vaz");
}

// The file keeps reduced copies of the image for the overview and the zoomed
// out views. The overview redraws its copy straight from the image after
// each stroke and after Ctrl+Z; the first save after the undo must still
// store every reduced copy as the reduction of the image it saved.
TEST_F(SaveReopenEndToEndTest, TheFirstSaveAfterAnUndoStoresTheReducedCopiesOfTheImage)
{
    // Small enough that the canvas shows it at full size.
    frame->ExecModal = [](QDialog& dialog) {
        auto* form = qobject_cast<TNewCanvasForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->rgUnitItems->button(2)->click();
        form->cbSizeType->setCurrentIndex(TNewCanvasForm::UserDefinedEntry);
        form->cbSizeTypeChange();
        for (auto [edit, value] : { std::pair { form->edWidth, 800 }, std::pair { form->edHeight, 600 } }) {
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(value));
        }
        form->BtnOK->click();
        return dialog.result();
    };
    frame->FNewCanvas256Item->trigger();
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QCoreApplication::processEvents();
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 800);
    const auto drawScreen = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->grab();
        QCoreApplication::processEvents();
    };
    pickColour(9);
    stroke(*MainImageForm, { { 10, 10 }, { 300, 200 }, { 40, 180 } });
    drawScreen();
    pickColour(12);
    stroke(*MainImageForm, { { 200, 20 }, { 20, 200 } });
    drawScreen();
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    drawScreen();
    roundTrip("undone", "undone.vaz");

    TUnionBitmap& stored = *MainImageForm->iMainImage->Layers.front()->Image;
    const std::vector<uint8_t> pixels = pixelsOf(stored);
    ASSERT_NE(std::count(pixels.begin(), pixels.end(), 9), 0) << "the first stroke stays";
    TUnionBitmap reduced;
    ASSERT_TRUE(reduced.Create(stored.Width, stored.Height, nullptr, 8));
    ASSERT_TRUE(reduced.BeginLineAccess());
    for (int32_t y = 0; y < stored.Height; ++y)
        reduced.WriteLineData(y, pixels.data() + size_t(y) * size_t(stored.Width));
    reduced.EndLineAccess();
    const auto levelBytes = [](TUnionBitmap& image, int32_t tile, int32_t level) {
        EXPECT_TRUE(image.LoadTile(tile, level));
        const kit::KitBitmap& bitmap = image.Tiles[size_t(level)][size_t(tile)]->KitHandle;
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < bitmap.height; ++y)
            bytes.insert(bytes.end(), bitmap.row(y), bitmap.row(y) + bitmap.width);
        return bytes;
    };
    for (int32_t level = 1; level < stored.LevelCount; ++level)
        for (int32_t tile = 0; tile < stored.TileColumns * stored.TileRows; ++tile) {
            if (stored.TileStates[0][size_t(tile)].Blank)
                continue;
            reduced.CascadeLevel(tile, level);
            EXPECT_TRUE(levelBytes(stored, tile, level) == levelBytes(reduced, tile, level))
                << "level " << level << " tile " << tile;
        }
}

TEST_F(SaveReopenEndToEndTest, ClosingAnUnsavedDesignSavesItWhenTheUserSaysYes)
{
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(9);
    stroke(*MainImageForm, { { 15, 15 }, { 100, 70 } });
    const DesignState before = stateOf(*MainImageForm);
    const QString unsaved = MainImageForm->FileName;
    ASSERT_TRUE(unsaved.startsWith("Noname") && unsaved.endsWith(".vaz")) << unsaved.toStdString();

    // Yes to the close question, then the name in the Save dialog.
    QStringList asked;
    const TMessageDialogHandler collecting = SetMessageDialogHandler([&](const TMessageRequest& request) {
        asked << request.Text;
        return mrYes;
    });
    QStringList proposed;
    const TSaveDialogHandler previous = SetSaveDialogHandler([&](TSaveDialogRequest& request) {
        proposed << request.FileName;
        request.Path = designs + "/violet";
        return true;
    });
    closeDocument();
    SetSaveDialogHandler(previous);
    SetMessageDialogHandler(collecting);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(proposed, QStringList({ unsaved }));
    ASSERT_TRUE(QFileInfo::exists(designs + "/violet.vaz"));

    reopenNewest("violet.vaz");
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_TRUE(stateOf(*MainImageForm) == before);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SaveReopenEndToEndTest, SaveAndReopenShowTheStatusBarProgressAndClearIt)
{
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(9);
    stroke(*MainImageForm, { { 10, 10 }, { 200, 150 } });
    ASSERT_NE(frame->StatusBar, nullptr);
    {
        lumora::test::ProgressWatch watch(frame->StatusBar);
        saveAs(designs + "/meadow.vaz");
        ASSERT_TRUE(QFileInfo::exists(designs + "/meadow.vaz"));
        EXPECT_GT(watch.MostBlocks, 0);
        EXPECT_EQ(watch.Blocks(), 0);
    }
    closeDocument();
    {
        lumora::test::ProgressWatch watch(frame->StatusBar);
        reopenNewest("meadow.vaz");
        ASSERT_NE(MainImageForm, nullptr);
        EXPECT_GT(watch.MostBlocks, 0);
        EXPECT_EQ(watch.Blocks(), 0);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Saving a large full-colour design takes seconds: the status bar's
// progress moves in steps through its first half, whatever the number of
// cores (with eight, the full-size tiles, most of the work, once filled a
// quarter of the bar in one step at their end), is gone afterwards, and the
// file reopens as the design was.
TEST_F(SaveReopenEndToEndTest, ALargeFullColourSaveAsShowsProgressAndKeepsTheDesign)
{
    frame->ExecModal = [](QDialog& dialog) {
        auto* form = qobject_cast<TNewCanvasForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTest::mouseClick(form->rgUnitItems->button(2), Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
        form->cbSizeType->setFocus();
        QTest::keyClick(form->cbSizeType, Qt::Key_End);
        for (auto [edit, text] : { std::pair { form->edWidth, "4000" }, std::pair { form->edHeight, "3000" } }) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
        return dialog.result();
    };
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FNewCanvasFullItem")));
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 4000);
    pickColour(9);
    stroke(*MainImageForm, { { 10, 10 }, { 300, 200 }, { 3900, 2900 } });
    const DesignState before = stateOf(*MainImageForm);
    {
        lumora::test::ProgressWatch watch(frame->StatusBar);
        frame->ExecModal = [this](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(designs + "/large.tfc");
            QTimer::singleShot(0, files, [files] { static_cast<QDialog*>(files)->accept(); });
            return dialog.exec();
        };
        frame->FSaveItem->trigger();
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        ASSERT_TRUE(QFileInfo::exists(designs + "/large.tfc"));
        EXPECT_GT(watch.MostBlocks, 0);
        EXPECT_EQ(watch.Blocks(), 0);
        // The full-size tiles, most of the work, fill the bar's first three
        // quarters, at least eight batches of them.
        const int moves = watch.MovesWithin(watch.MostBlocks / 2);
        EXPECT_GE(moves, 5) << moves << " moves within the first half of " << watch.MostBlocks << " blocks";
    }
    closeDocument();
    reopenNewest("large.tfc");
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_TRUE(stateOf(*MainImageForm) == before);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
