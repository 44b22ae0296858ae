// The File menu's canvas commands in the running program, by menu clicks
// and keys in their dialogs: resize, enlarge, rasterize, the picture types
// of Save As, the extra JPEG beside a saved design, the program font, and
// the items not in this version.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour_controls/UserColor_F.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "foundation/Tnumedit.h"
#include "imaging/Undo.h"
#include "palette/PaletteForm.h"
#include "platform/IniFile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitFile.h"
#include "viewer/EnlargeCanvas.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImageHooks.h"
#include "viewer/RasterizeDialog.h"
#include "viewer/ResizeCanvas.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QProcess>
#include <QTabBar>

namespace {

using namespace lumora::test;

// A vector engine with objects that draw one line of index 9 (or blue) on
// image row 5 when rasterized.
class LineEngine : public TVectorHook {
public:
    // Both answers read the same flag, so a test can take the objects away at any moment, even
    // between the opening of a menu and the click on its item.
    bool HasVectorObjects(TMainImageForm*) override { return objects; }
    bool HasDrawableObjects(TMainImageForm*) override { return objects; }
    void RasterizeToTile(TMainImageForm* form, HDC dc, int left, int top, bool last) override
    {
        ++tiles;
        // Overwritten by each tile, so after a run it holds the flag of the final call: true means
        // the drawing was properly closed by a last tile.
        lastSeen = last;
        // Taken while the tile is being drawn, so the test sees the setting in force at that
        // moment and not what the form holds after the command.
        noAntiAlias = form->VectorNoAntiAlias;
        kit::KitBitmap* bitmap = dc->bitmap();
        // A tile covers image rows top to top + height - 1. With top 4 and height 2 it covers rows
        // 4 and 5 and is drawn on; with top 0 and height 5 it ends at row 4 and is left alone. A
        // context without a bitmap is skipped too.
        if (!bitmap || top > 5 || top + bitmap->height <= 5)
            return;
        // Rows are counted from the top of the tile, so image row 5 is row 1 of a tile that starts
        // at 4.
        uint8_t* row = bitmap->row(5 - top);
        // An 8-bit tile has one byte a pixel, which takes the index 9. A 24-bit tile has three, of
        // which the first, blue, becomes 0xFF and the others 0.
        const int bytes = bitmap->bitsPerPixel / 8;
        for (int x = 0; x < bitmap->width; ++x)
            for (int b = 0; b < bytes; ++b)
                row[x * bytes + b] = bytes == 1 ? 9 : (b == 0 ? 0xFF : 0);
        (void)left;
    }
    bool objects = true;
    int tiles = 0;
    bool lastSeen = false;
    // Starts at a value that is neither 0 nor 1, so a check for either also proves that a tile was
    // drawn.
    int noAntiAlias = -1;
};

// Each test gets a freshly started frame and drives it through the menus. A dialog is answered
// from within MainForm->ExecModal, so a test sets its handler first and then clicks the item; the
// results are read from the active design afterwards.
class CanvasCommands : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainForm, nullptr);
    }
    void TearDown() override
    {
        // The tests' engines are local objects, already gone when this runs. The hook is cleared
        // before the base class takes the frame down, so closing the designs cannot call into a
        // dead engine, even after an ASSERT has left a test early.
        VectorHook = nullptr;
        // Replaces a handler that a test may have set with a captured this, and answers No to
        // whatever is asked while the frame closes.
        SetMessageDialogHandler([](const TMessageRequest&) { return mrNo; });
        DesignFrameTest::TearDown();
    }

    // Runs a File menu item whose dialog the step answers by input.
    template <class Dialog> void runDialog(QAction* item, const std::function<void(Dialog&)>& answer)
    {
        // Stands in for the modal loop: the dialog is shown without blocking, the step works its
        // controls, and the result left by accept or reject goes back to the command. The lambda
        // holds the step by reference, so it must not run once runDialog has returned.
        MainForm->ExecModal = [&](QDialog& shown) {
            auto* dialog = qobject_cast<Dialog*>(&shown);
            // A dialog of another type is turned down at once, so an unexpected one cannot leave
            // the test waiting for input.
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->show();
            answer(*dialog);
            return dialog->result();
        };
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, item)) << item->objectName().toStdString();
        answerDialogs(*MainForm);
    }

    static void typeInto(TNumEdit* edit, const QString& text)
    {
        // Key events need an active window with the focus in the field. The double click gives the
        // focus, and selecting all makes the typed text replace the old number instead of joining
        // it.
        edit->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window()));
        QTest::mouseDClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Looks up the active design's current bitmap at each call. Don't keep the reference across a
    // command: a resize, an undo or a change of design can put another bitmap in its place.
    static TUnionBitmap& image() { return *MainImageForm->iMainImage->CurrentBitmap; }

    // Every step undone by the Edit menu, as far as it goes.
    void undoAll()
    {
        // The limit of 20 ends the loop even if the Undo item were to stay enabled for good, so a
        // fault shows as a failed check and not as a hang.
        for (int i = 0; i < 20 && enabledInMenu(*MainForm, MainForm->EditItem, MainForm->EUndoItem); ++i)
            clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem);
    }
};

TEST_F(CanvasCommands, ResizeScalesTheDesignAndUndoBringsTheOldSizeBack)
{
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 200, 150 });
    runDialog<TResizeCanvasForm>(MainForm->FResizeCanvasItem, [](TResizeCanvasForm& d) {
        EXPECT_TRUE(d.rgUnitItems->button(0)->isChecked());  // it opens in centimetres
        // The size stands in centimetres and is left alone, so going from 160 to 320 dots per inch
        // doubles the dots in both directions.
        typeInto(d.edNSResolution, "320");
        QTest::keyClick(d.edNSResolution, Qt::Key_Return);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(image().Width, DesignWidth * 2);
    EXPECT_EQ(image().Height, DesignHeight * 2);
    EXPECT_EQ(MainImageForm->CanvasSize.DPI, 320);
    // Kept to show that redo brings back the very same pixels, not just the same size.
    const std::vector<uint8_t> resized = imagePixels(image());
    undoAll();
    EXPECT_EQ(image().Width, DesignWidth);
    EXPECT_EQ(MainImageForm->CanvasSize.DPI, 160);
    // Two steps were undone, the stroke and the resize, so two redos are needed to reach the
    // resized picture again.
    for (int i = 0; i < 2; ++i)
        clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem);
    EXPECT_EQ(image().Width, DesignWidth * 2);
    EXPECT_EQ(imagePixels(image()), resized);

    // A width of 0 is refused with the message and changes nothing.
    runDialog<TResizeCanvasForm>(MainForm->FResizeCanvasItem, [](TResizeCanvasForm& d) {
        typeInto(d.edNSWidth, "0");
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(Messages.contains("Floating point division by zero.")) << Messages.join('|').toStdString();
    EXPECT_EQ(image().Width, DesignWidth * 2);
    EXPECT_EQ(imagePixels(image()), resized);
}

// Pictures read into a design come in at its resolution: the one the imaging
// kit is given follows a resize, an undo and a change of the active design.
TEST_F(CanvasCommands, PicturesAreReadAtTheActiveDesignsResolution)
{
    newSmallDesign(8);
    TMainImageForm* first = MainImageForm;
    runDialog<TResizeCanvasForm>(MainForm->FResizeCanvasItem, [](TResizeCanvasForm& d) {
        typeInto(d.edNSResolution, "320");
        QTest::keyClick(d.edNSResolution, Qt::Key_Return);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    ASSERT_EQ(first->CanvasSize.DPI, 320);
    EXPECT_EQ(kit::LoadResolution(), 320) << "after Resize";

    // The new design becomes the active one, so the resolution has to drop back to 160 although
    // the first design still stands at 320.
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, first);
    EXPECT_EQ(kit::LoadResolution(), 160) << "a new design";
    QTabBar* tabs = MainForm->rztabctrlCanvas;
    // Tab 0 belongs to the design made first. The click goes through the tab bar, so the change of
    // active design is tested the way a user makes it.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_EQ(MainImageForm, first);
    EXPECT_EQ(kit::LoadResolution(), 320) << "the first design active again";

    // The first design is active again, so this takes back its resize and leaves the second design
    // alone.
    undoAll();
    ASSERT_EQ(first->CanvasSize.DPI, 160);
    EXPECT_EQ(kit::LoadResolution(), 160) << "after Undo";
}

// With the vector tool's window open, New Canvas and the file manager ask it
// to apply its objects first; answered No, neither dialog opens.
TEST_F(CanvasCommands, NewCanvasAndFileManagerWaitForTheVectorObjects)
{
    newSmallDesign(8);
    // Stands for an open tool window whose objects are applied or not as the test decides; it
    // counts the requests so that each menu item can be shown to have asked.
    struct Refusing : TVectorHook {
        bool ToolWindowExists() override { return true; }
        bool ApplyVectorsToImage() override
        {
            ++asked;
            return answer;
        }
        int asked = 0;
        bool answer = false;
    } engine;
    VectorHook = &engine;
    const int windows = MainForm->MDIChildCount();
    // Counted from here, so that dialogs run while the design was being made do not matter.
    dialogsRun = 0;
    for (QAction* item : { MainForm->FNewCanvas256Item, MainForm->FNewCanvasFullItem, MainForm->FManagerItem })
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, item)) << item->objectName().toStdString();
    // One request for each of the three items: none skips the question and none asks twice.
    EXPECT_EQ(engine.asked, 3);
    EXPECT_EQ(dialogsRun, 0) << "no dialog opened";
    EXPECT_EQ(MainForm->MDIChildCount(), windows);
    engine.answer = true;
    EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FNewCanvas256Item));
    EXPECT_EQ(dialogsRun, 1) << "applied, the New Canvas dialog opens";
    VectorHook = nullptr;
}

TEST_F(CanvasCommands, EnlargeTakesCentimetresAndIsOffWhileARepeatStands)
{
    newSmallDesign(24);
    runDialog<TEnlargeCanvasForm>(MainForm->FEnlargeCanvasItem, [](TEnlargeCanvasForm& d) {
        typeInto(d.edNSWidth, "10");
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    // 10 / 2.54 * 160 is 629.9, which is rounded to 630 dots. The height was not typed and so must
    // stay exactly as it was.
    EXPECT_EQ(image().Width, 630);  // 10 cm at 160 dots per inch
    EXPECT_EQ(image().Height, DesignHeight);
    undoAll();
    EXPECT_EQ(image().Width, DesignWidth);
    clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem);
    EXPECT_EQ(image().Width, 630);

    // While the repeat copies stand the canvas keeps its size: neither item
    // can be chosen.
    MainImageForm->IsRepeat = 1;  // as the repeat tool leaves it
    EXPECT_FALSE(enabledInMenu(*MainForm, MainForm->FileItem, MainForm->FEnlargeCanvasItem));
    EXPECT_FALSE(enabledInMenu(*MainForm, MainForm->FileItem, MainForm->FResizeCanvasItem));
    EXPECT_EQ(image().Width, 630);
    MainImageForm->IsRepeat = 0;
    EXPECT_TRUE(enabledInMenu(*MainForm, MainForm->FileItem, MainForm->FEnlargeCanvasItem));
}

// OK with the size as the dialog proposed it changes nothing: no step, no
// mark, and the step undone before can still be redone.
TEST_F(CanvasCommands, ResizeOrEnlargeConfirmedUnchangedRecordsNothing)
{
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 200, 150 });
    stroke({ 20, 100 }, { 200, 20 });
    // Leaves one step undone. A dialog that recorded a step of its own would show up as a lost
    // redo or a changed count.
    clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem);
    ASSERT_TRUE(MainImageForm->CanRedoStep());
    // Saving clears the Modified mark, so a mark found at the end can only come from the two
    // dialogs.
    saveAs(scratch.file(QStringLiteral("unchanged.vaz")));
    ASSERT_FALSE(MainImageForm->Modified) << Messages.join('|').toStdString();
    const int steps = MainImageForm->Undo->UndoCount();
    runDialog<TResizeCanvasForm>(MainForm->FResizeCanvasItem,
        [](TResizeCanvasForm& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); });
    runDialog<TEnlargeCanvasForm>(MainForm->FEnlargeCanvasItem,
        [](TEnlargeCanvasForm& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); });
    EXPECT_EQ(image().Width, DesignWidth);
    EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
    EXPECT_TRUE(MainImageForm->CanRedoStep());
    EXPECT_FALSE(MainImageForm->Modified);
}

// A size typed past what a design holds is refused with its message by both
// dialogs: the canvas, its pixels and its history stay as they were.
TEST_F(CanvasCommands, ResizeAndEnlargeRefuseACanvasTooLargeToHold)
{
    struct Case {
        const char* what;
        // A pointer to member, since the table is the same for every frame; it is resolved against
        // the running MainForm when the case is run.
        QAction* TMainForm::*item;
        bool resize;
        const char* width;
        const char* height;
    };
    // The limit for one side is 1048576 dots: 2000000 is far over it and 1048577 is over by one.
    // In the other two cases each side is within it, but the product is too large: 60000 x 60000
    // is 3600000000 dots and 50000 x 50000 is 2500000000.
    const Case cases[] = {
        { "resize, too wide", &TMainForm::FResizeCanvasItem, true, "2000000", "100" },
        { "resize, too many dots", &TMainForm::FResizeCanvasItem, true, "60000", "60000" },
        { "enlarge, too high", &TMainForm::FEnlargeCanvasItem, false, "100", "1048577" },
        { "enlarge, too many dots", &TMainForm::FEnlargeCanvasItem, false, "50000", "50000" },
    };
    for (int bpp : { 8, 24 }) {
        newSmallDesign(bpp);
        pickColour(9);
        stroke({ 10, 10 }, { 200, 150 });
        const std::vector<uint8_t> drawn = imagePixels(image());
        const int steps = MainImageForm->Undo->UndoCount();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(bpp) + " bits");
            // Emptied for each case, because the check below compares the whole joined list:
            // exactly one message, with nothing before or after it.
            Messages.clear();
            // The two dialogs are unrelated types with fields of the same names, so the shared
            // steps take the controls themselves instead of a dialog.
            auto typeSize = [&c](TNumEdit* width, TNumEdit* height, QButtonGroup* units, QPushButton* ok) {
                // The unit has to be chosen before the numbers are typed; otherwise they would be
                // taken in the unit the dialog opened with.
                QTest::mouseClick(units->button(2), Qt::LeftButton);  // dots
                typeInto(width, c.width);
                typeInto(height, c.height);
                QTest::mouseClick(ok, Qt::LeftButton);
            };
            if (c.resize)
                runDialog<TResizeCanvasForm>(MainForm->*c.item, [&](TResizeCanvasForm& d) {
                    typeSize(d.edNSWidth, d.edNSHeight, d.rgUnitItems, d.OKBtn);
                });
            else
                runDialog<TEnlargeCanvasForm>(MainForm->*c.item, [&](TEnlargeCanvasForm& d) {
                    typeSize(d.edNSWidth, d.edNSHeight, d.rgUnitItems, d.OKBtn);
                });
            EXPECT_EQ(Messages.join('|').toStdString(), GetMessageText(0xC0000019u).toStdString());
            EXPECT_EQ(image().Width, DesignWidth);
            EXPECT_EQ(image().Height, DesignHeight);
            // The size kept by the form is checked apart from the bitmap's, as a refusal that came
            // too late could leave the two in disagreement.
            EXPECT_EQ(MainImageForm->CanvasSize.Width, DesignWidth);
            EXPECT_EQ(imagePixels(image()), drawn);
            EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
        }
    }
    EXPECT_TRUE(GetMessageText(0xC0000019u).contains("1048576")) << "the message gives the limit";
}

TEST_F(CanvasCommands, RasterizeIsOfferedOnlyWithObjectsAndDrawsThemIntoTheLayer)
{
    newSmallDesign(8);
    EXPECT_FALSE(enabledInMenu(*MainForm, MainForm->FileItem, MainForm->FRasterizeItem));
    LineEngine engine;
    VectorHook = &engine;
    ASSERT_TRUE(enabledInMenu(*MainForm, MainForm->FileItem, MainForm->FRasterizeItem));

    runDialog<TRasterizeDialog>(MainForm->FRasterizeItem,
        [](TRasterizeDialog& d) { QTest::mouseClick(d.btYes, Qt::LeftButton); });
    // The small design fits in a single tile, so the one call must also carry the flag of the
    // last.
    EXPECT_EQ(engine.tiles, 1);
    EXPECT_TRUE(engine.lastSeen);
    // The dialog's check box was left alone, which means drawing without anti-aliasing.
    EXPECT_EQ(engine.noAntiAlias, 1);
    EXPECT_EQ(image().GetPixel(100, 5), 9u);

    // Escape draws nothing and records nothing: the design taken back to
    // as it was made stays unmarked and the rasterize can still be redone.
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(MainImageForm->CanRedoStep());
    ASSERT_FALSE(MainImageForm->Modified);
    const int steps = MainImageForm->Undo->UndoCount();
    // Escape goes to the dialog itself and rejects it. The tile count must stay at the 1 of the
    // first run.
    runDialog<TRasterizeDialog>(MainForm->FRasterizeItem,
        [](TRasterizeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(engine.tiles, 1);
    EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
    EXPECT_TRUE(MainImageForm->CanRedoStep()) << "a cancelled rasterize keeps the redo";
    EXPECT_FALSE(MainImageForm->Modified);

    // Objects gone while the menu was open: nothing happens at all.
    ASSERT_TRUE(openMenu(*MainForm, MainForm->FileItem));
    engine.objects = false;
    clickItem(MainForm->FileItem, MainForm->FRasterizeItem);
    closeMenus();
    QCoreApplication::processEvents();
    EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps);
    EXPECT_TRUE(MainImageForm->CanRedoStep());
    // The dialogs answered through runDialog go through its own handler, which leaves this count
    // alone, so a value of 0 speaks for the last click.
    EXPECT_EQ(dialogsRun, 0);
}

TEST_F(CanvasCommands, AntiAliasedRasterizeFlattensTheLayersUnlessARepeatIsSet)
{
    newSmallDesign(24);
    // Queued before the click, because a modal dialog keeps sbNewClick from returning. The timer
    // fires inside that dialog's event loop and accepts it; with no modal dialog active it does
    // nothing.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    LayerForm->sbNewClick();
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    LineEngine engine;
    VectorHook = &engine;
    auto antiAliased = [](TRasterizeDialog& d) {
        QTest::mouseClick(d.cbCheck, Qt::LeftButton);
        QTest::mouseClick(d.btYes, Qt::LeftButton);
    };
    // With a repeat set, the layers may not be merged: message 67 appears, both layers stay and no
    // tile is asked for. The same answers succeed once the flag is back at 0.
    MainImageForm->IsRepeat = 1;
    runDialog<TRasterizeDialog>(MainForm->FRasterizeItem, antiAliased);
    EXPECT_TRUE(Messages.contains(MessageStrings.GetString(67)));
    EXPECT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    EXPECT_EQ(engine.tiles, 0);
    MainImageForm->IsRepeat = 0;

    runDialog<TRasterizeDialog>(MainForm->FRasterizeItem, antiAliased);
    EXPECT_EQ(MainImageForm->iMainImage->LayerCount(), 1);
    // The ticked box turns the setting round: 0 here against the 1 of a plain rasterize.
    EXPECT_EQ(engine.noAntiAlias, 0);
    EXPECT_EQ(engine.tiles, 1);
}

TEST_F(CanvasCommands, SaveAsWritesPicturesAndTheExtraJpegFollowsOnlyAConfirmation)
{
    newSmallDesign(8);
    pickColour(9);
    stroke({ 10, 10 }, { 200, 150 });
    const QString folder = scratch.file("designs");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto saveAsType = [&](const QString& filter, const QString& path) {
        // The handler refers to the filter and the path of this call, so it is good only until
        // saveAsType returns.
        MainForm->ExecModal = [&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            EXPECT_TRUE(files->nameFilters().contains(filter)) << files->nameFilters().join('|').toStdString();
            files->selectNameFilter(filter);
            // Queued before exec, which blocks until the dialog closes. The lambda copies the
            // path, and having the dialog as its context cancels it should the dialog be destroyed
            // first.
            QTimer::singleShot(0, files, [files, path] {
                files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                // QFileDialog makes accept protected. Called through the base class it is public,
                // and being virtual it still runs the file dialog's own version.
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
        clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem);
        answerDialogs(*MainForm);
    };
    // The name is given without an ending; the chosen picture type has to add .png, as the next
    // check expects.
    saveAsType("PNG (*.png)", folder + "/Rose");
    kit::FileInfo info;
    ASSERT_EQ(kit::GetFileInfo(folder + "/Rose.png", info), kit::Success);
    EXPECT_EQ(info.width, DesignWidth);
    EXPECT_EQ(info.height, DesignHeight);

    // EPS is offered for the palette design only: no writer takes a
    // full-colour one, so Save As does not offer what it would refuse.
    auto offered = [&] {
        QStringList filters;
        MainForm->ExecModal = [&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog))
                filters = files->nameFilters();
            return int(QDialog::Rejected);
        };
        clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem);
        answerDialogs(*MainForm);
        return filters;
    };
    const QString eps = QStringLiteral("Encapsulated PostScript File (*.eps)");
    EXPECT_TRUE(offered().contains(eps));
    newSmallDesign(24);
    const QStringList full = offered();
    EXPECT_FALSE(full.contains(eps)) << full.join('|').toStdString();
    EXPECT_TRUE(full.contains(QStringLiteral("PNG (*.png)")));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // With the JPEG copy on, a saved design brings its picture after OK only.
    MainForm->AutoSaveJpeg = true;
    // The full-colour design made above is still the active one, hence .tfc here and .vaz for the
    // palette design below.
    saveAs(folder + "/Rose.tfc");
    ASSERT_TRUE(QFile::exists(folder + "/Rose.tfc"));
    ASSERT_TRUE(QFile::exists(folder + "/Rose.jpg"));
    ASSERT_EQ(kit::GetFileInfo(folder + "/Rose.jpg", info), kit::Success);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.xResolution, 160);
    EXPECT_EQ(info.width, DesignWidth);
    newSmallDesign(8);
    // Taken from the form's own string table, so the handler recognises the question whatever its
    // wording.
    const QString question = MainImageForm->StringTable.GetString(17);
    ASSERT_FALSE(question.isEmpty()) << "the JPEG copy question has a text";
    // Cancels the JPEG question and says OK to everything else, so the design itself is still
    // saved and just its picture is missing. It captures this and stays in force until TearDown
    // replaces it.
    SetMessageDialogHandler([this, question](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Text == question ? mrCancel : mrOk;
    });
    saveAs(folder + "/Tulip.vaz");
    EXPECT_TRUE(QFile::exists(folder + "/Tulip.vaz"));
    EXPECT_FALSE(QFile::exists(folder + "/Tulip.jpg"));
}

TEST_F(CanvasCommands, FontReachesTheConfigurationAndTheOpenWindows)
{
    newSmallDesign(8);
    // The user colour library, opened from the palette window's library list.
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    // End goes to the last entry of the list, which opens the user colour library. It must be open
    // before the font changes, to show that a window already standing follows.
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
    ASSERT_NE(UserColorLibForm, nullptr);
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // The checks expect the name as QFont gives it back, which can differ in form from the entry
    // in the database's list.
    const QString chosen = families.last();
    MainForm->ExecModal = [&](QDialog& shown) {
        auto* dialog = qobject_cast<QFontDialog*>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->setCurrentFont(QFont(chosen));
        dialog->show();
        QTest::keyClick(dialog, Qt::Key_Return);
        return dialog->result();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FFontItem));
    // Opened after the command has finished, so it reads what was written to disk and not an
    // earlier state.
    const platform::TIniFile ini(UserFolder + "/Configuration.ini");
    EXPECT_EQ(ini.ReadString("Common", "DefaultFontName", QString()), QFont(chosen).family());
    EXPECT_EQ(MainForm->StatusBar->font().family(), QFont(chosen).family());
    EXPECT_EQ(MainImageForm->font().family(), QFont(chosen).family());
    EXPECT_EQ(MainForm->rztabctrlCanvas->font().family(), QFont(chosen).family()) << "the canvas tabs";
    EXPECT_EQ(UserColorLibForm->font().family(), QFont(chosen).family()) << "the open user colour library";
}

// A font choice that cannot be kept for the next start says so, naming the
// file; the font still serves this session.
TEST_F(CanvasCommands, FontThatCannotBeKeptSaysSo)
{
    newSmallDesign(8);
    const QString config = UserFolder + "/Configuration.ini";
    // The file has to go first: mkpath cannot make a folder where a file of the same name stands.
    QFile::remove(config);
    ASSERT_TRUE(QDir().mkpath(config)) << "a folder where the file goes: no file can replace it";
    const QString chosen = QFontDatabase::families().last();
    MainForm->ExecModal = [&](QDialog& shown) {
        auto* dialog = qobject_cast<QFontDialog*>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->setCurrentFont(QFont(chosen));
        dialog->show();
        QTest::keyClick(dialog, Qt::Key_Return);
        return dialog->result();
    };
    // Emptied so that the count of one below belongs to the font command alone.
    Messages.clear();
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FFontItem));
    ASSERT_EQ(Messages.size(), 1) << Messages.join('|').toStdString();
    EXPECT_TRUE(Messages[0].startsWith(GetMessageText(ErrWriteFile))) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains("Configuration.ini")) << Messages[0].toStdString();
    // The failed write must not undo the choice: the running windows still take the new font.
    EXPECT_EQ(MainForm->StatusBar->font().family(), QFont(chosen).family());
}

TEST_F(CanvasCommands, The3DManagerSaysItIsNotInThisVersion)
{
    newSmallDesign(8);
    for (QAction* item : { MainForm->VN3DItem }) {
        EXPECT_TRUE(item->isVisible());
        // A disabled item cannot be chosen, so its tool tip is what tells the user why.
        EXPECT_FALSE(item->isEnabled());
        EXPECT_EQ(item->toolTip(), "Not in this version");
    }
}

} // namespace
