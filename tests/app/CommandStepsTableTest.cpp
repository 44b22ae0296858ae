// Every command of the frame's Edit and Image menus clicked once on a small
// saved design of each depth, its dialogs cancelled and a tool it opens
// closed again: a command that changed the design made one new step and set
// the mark; one that changed nothing made no step and left the mark off. The
// same for the palette window's commands and the layer window's popup,
// visibility marks and drags, each on a design where it changes something
// and on one where it changes nothing.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "PaletteDesignFrame.h"
#include "foundation/MessageCode.h"

#include "colour/Palette.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/PalFileManager.h"
#include "colour_controls/PaletteWindow.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/Dialog_F.h"
#include "imaging/Undo.h"
#include "imaging/VQLayer.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/Layer_f.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace lumora::test;

// What a design file keeps: every layer's pixels, name and visibility, the
// palette's entries whole (colour, kind, protect mark), the use colour and
// the count, and the protect mode.
struct DesignSeen {
    std::vector<std::vector<uint8_t>> layers;
    std::vector<QString> names;
    std::vector<int> visible;
    std::vector<uint32_t> palette;
    std::vector<TColorData> entries;
    int use = 0;
    int count = 0;
    bool protect = false;
    bool operator==(const DesignSeen& other) const
    {
        if (std::tie(layers, names, visible, palette, use, count, protect)
            != std::tie(other.layers, other.names, other.visible, other.palette, other.use, other.count,
                other.protect))
            return false;
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].IsSame(other.entries[i])
                || entries[i].GetProtect() != other.entries[i].GetProtect())
                return false;
        return true;
    }
};

DesignSeen designSeen()
{
    DesignSeen seen;
    for (const auto& layer : MainImageForm->iMainImage->Layers) {
        seen.layers.push_back(imagePixels(*layer->Image));
        seen.names.push_back(layer->Name);
        seen.visible.push_back(layer->Visible);
    }
    const TPalette& palette = *MainImageForm->Palette;
    for (int i = 0; i < TPalette::EntryCount; ++i) {
        seen.palette.push_back(palette.GetColorRef(i));
        seen.entries.push_back(palette.GetColorData(i));
    }
    seen.use = palette.GetUseColor();
    seen.count = palette.GetColorCount();
    seen.protect = MainImageForm->Protect;
    return seen;
}

class CommandStepsTableTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainForm, nullptr);
    }

    // Every design closed, its questions answered No.
    void closeDesigns()
    {
        MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        while (MainForm->MDIChildCount() > 0) {
            const int open = MainForm->MDIChildCount();
            MainForm->FCloseItem->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            if (MainForm->MDIChildCount() == open)
                break;
        }
        answerDialogs(*MainForm);
    }

    // The command run on the saved design: a change is one step and the
    // mark, no change is neither; `changes` says which the row expects.
    void expectStepRule(const QString& file, bool changes, const std::function<void()>& command)
    {
        saveAs(scratch.file(file));
        ASSERT_FALSE(MainImageForm->Modified) << Messages.join('\n').toStdString();
        TMainImageForm* design = MainImageForm;
        const DesignSeen before = designSeen();
        const int steps = design->Undo->UndoCount();
        Messages.clear();
        command();
        QApplication::processEvents();
        ASSERT_EQ(MainImageForm, design);
        const bool changed = !(designSeen() == before);
        EXPECT_EQ(changed, changes) << (changed ? "changed" : "unchanged");
        EXPECT_EQ(design->Undo->UndoCount() - steps, changed ? 1 : 0) << (changed ? "changed" : "unchanged");
        EXPECT_EQ(design->Modified, changed);
        if (changed && design->Undo->UndoCount() == steps + 1) {
            // The step gives back everything the command changed.
            activateFrame(*MainForm);
            QTest::keyClick(design->iMainImage, Qt::Key_Z, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_TRUE(designSeen() == before) << "Ctrl+Z";
            EXPECT_FALSE(design->Modified) << "Ctrl+Z";
        }
    }
};

TEST_F(CommandStepsTableTest, AChangeIsOneStepAndTheMarkNoChangeIsNeither)
{
    struct Item {
        QMenu* menu;
        std::vector<QMenu*> path;
        QAction* action;
    };
    std::vector<Item> items;
    std::function<void(QMenu*, QMenu*, std::vector<QMenu*>)> collect
        = [&](QMenu* top, QMenu* menu, std::vector<QMenu*> path) {
              for (QAction* action : menu->actions()) {
                  if (action->isSeparator())
                      continue;
                  if (QMenu* sub = action->menu()) {
                      auto deeper = path;
                      deeper.push_back(sub);
                      collect(top, sub, deeper);
                  } else {
                      items.push_back({ top, path, action });
                  }
              }
          };
    for (QMenu* menu : { MainForm->EditItem, MainForm->ImageItem })
        collect(menu, menu, {});
    ASSERT_GT(items.size(), 20u);
    int n = 0;
    for (const int depth : { 8, 24 }) {
        for (const Item& item : items) {
            const QString name = item.action->objectName();
            // Undo and redo walk the history itself.
            if (name == QLatin1String("EUndoItem") || name == QLatin1String("ERedoItem"))
                continue;
            SCOPED_TRACE(testing::Message() << name.toStdString() << " on depth " << depth);
            newSmallDesign(depth);
            pickColour(9);
            stroke({ 10, 10 }, { 200, 150 });
            saveAs(scratch.file(QStringLiteral("walk%1").arg(++n) + (depth == 8 ? ".vaz" : ".tfc")));
            ASSERT_FALSE(MainImageForm->Modified);
            TMainImageForm* design = MainImageForm;
            const DesignSeen before = designSeen();
            const int steps = design->Undo->UndoCount();
            Messages.clear();
            const bool clicked = item.path.empty()
                ? clickMenuItem(*MainForm, item.menu, item.action)
                : clickSubmenuItem(*MainForm, item.menu, item.path, item.action);
            QApplication::processEvents();
            if (MainMenuForm && MainMenuForm->ActiveToolId != tiNone) {
                activateFrame(*MainForm);
                QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Escape);
                QApplication::processEvents();
            }
            EXPECT_TRUE(!MainMenuForm || MainMenuForm->ActiveToolId == tiNone);
            EXPECT_TRUE(clicked);
            ASSERT_EQ(MainImageForm, design);
            const bool changed = !(designSeen() == before);
            const int newSteps = design->Undo->UndoCount() - steps;
            EXPECT_EQ(newSteps, changed ? 1 : 0) << (changed ? "changed" : "unchanged");
            EXPECT_EQ(design->Modified, changed);
            // A filter that changes nothing says so; nothing else speaks.
            const QStringList nothingChanged { GetMessageText(InfoFilterChangedNothing) };
            EXPECT_TRUE(Messages.isEmpty() || (!changed && Messages == nothingChanged))
                << Messages.join('\n').toStdString();
            closeDesigns();
        }
    }
}

// Each tool of the tool palette opened by its button on a small saved
// design and closed again by the button: a tool that only opened changed
// nothing and recorded nothing; one that prepares the design when it opens
// (the jacquard tool arranges the palette) made that one step.
TEST_F(CommandStepsTableTest, OpeningAndClosingEachToolIsAtMostOneStep)
{
    ASSERT_NE(MainMenuForm, nullptr);
    int n = 0;
    for (const int depth : { 8, 24 }) {
        for (int tag = 0; tag < ToolButtonCount; ++tag) {
            newSmallDesign(depth);
            pickColour(9);
            stroke({ 10, 10 }, { 200, 150 });
            saveAs(scratch.file(QStringLiteral("tool%1").arg(++n) + (depth == 8 ? ".vaz" : ".tfc")));
            QToolButton* button = MainMenuForm->Button(TToolTag(tag));
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            SCOPED_TRACE(testing::Message() << button->objectName().toStdString() << " on depth " << depth);
            TMainImageForm* design = MainImageForm;
            const DesignSeen before = designSeen();
            const int steps = design->Undo->UndoCount();
            Messages.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            if (MainMenuForm->ActiveToolId != tiNone && button->isVisible() && button->isEnabled())
                QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
            ASSERT_EQ(MainImageForm, design);
            const bool changed = !(designSeen() == before);
            EXPECT_EQ(design->Undo->UndoCount() - steps, changed ? 1 : 0)
                << (changed ? "changed" : "unchanged");
            EXPECT_EQ(design->Modified, changed);
            closeDesigns();
        }
    }
}

// ---- the palette window ----------------------------------------------------------------

// The fixture's palette click, for the steps below.
struct Palette : DesignFrameTest {
    using DesignFrameTest::pickColour;
};

void pickColour(int index)
{
    Palette::pickColour(index);
}

// Rearrange by its button, its question answered Yes (only the colours in
// use stay) or No.
void rearrange(bool leaveUsedOnly)
{
    const TMessageDialogHandler previous = SetMessageDialogHandler(
        [leaveUsedOnly](const TMessageRequest&) { return leaveUsedOnly ? mrYes : mrNo; });
    QTest::mouseClick(PaletteForm->sbRearrange, Qt::LeftButton);
    QApplication::processEvents();
    SetMessageDialogHandler(previous);
}

// The open panel of the palette window closed by its exit button.
void closePalettePanel()
{
    if (PaletteForm->OpenPanel != TPaletteForm::OpenNone)
        QTest::mouseClick(PaletteForm->SpeedButtonExit, Qt::LeftButton);
    QApplication::processEvents();
}

// Entry 9's red typed into the RGB editor: raised by `by`, or the same.
void typeRed(int by)
{
    ASSERT_TRUE(openColourEditor(PaletteForm->menuitemRGB));
    pickColour(9);
    const int red = PaletteForm->rzSpinEditRed->value();
    typeInto(PaletteForm->rzSpinEditRed, QString::number((red + by) % 256));
    closePalettePanel();
}

// The protect panel: every colour the design uses taken first when asked,
// then O.K.
void protect(bool takeUsed)
{
    QTest::mouseClick(PaletteForm->sbProtect, Qt::LeftButton);
    if (takeUsed)
        QTest::mouseClick(PaletteForm->SpeedButtonProtectAll, Qt::LeftButton);
    QTest::mouseClick(PaletteForm->rzbtProtect, Qt::LeftButton);
    QApplication::processEvents();
    closePalettePanel();
}

// Entry 9 chosen, the library panel on the printer colours, a code typed
// and Enter.
void printerCodeIntoEntry9()
{
    pickColour(9);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    ASSERT_TRUE(palette.PanelLibrary->isVisible());
    pickItem(palette.rzcomboboxLibrary, 1);
    ASSERT_EQ(palette.LibraryKind, int(LibraryPrinter));
    QTest::mouseClick(palette.rzedLibrarySearch, Qt::LeftButton);
    palette.rzedLibrarySearch->selectAll();
    QTest::keyClicks(palette.rzedLibrarySearch, QStringLiteral("010203"));
    QTest::keyClick(palette.rzedLibrarySearch, Qt::Key_Return);
    closePalettePanel();
}

// Four chips of the user colour window dropped on palette cell 20 (the
// chosen one, so that choosing it is not part of the drop).
void dropFourChips()
{
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    if (!palette.sbDisplayLibrary->isChecked())
        QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([] { return UserColorLibForm && UserColorLibForm->isVisible(); }, 2000));
    while (UserColorLibForm->Entries.size() < 4) {
        const int n = int(UserColorLibForm->Entries.size());
        auto entry = std::make_unique<TColorData>();
        entry->SetRGB(uint8_t(40 + n), uint8_t(200 - n), uint8_t(7 * n + 1));
        UserColorLibForm->Entries.push_back(std::move(entry));
    }
    TDIB256Palette& grid = *palette.DIB256Palette;
    ASSERT_TRUE(grid.rect().contains(grid.ColorRect(20 - grid.GetTopIndex()).center()));
    QMimeData mime;
    mime.setData(QLatin1String(TUserColorLibForm::DragMimeType), QByteArrayLiteral("1,2,3,4"));
    const QPoint at = grid.ColorRect(20 - grid.GetTopIndex()).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &drop);
    QApplication::processEvents();
    closePalettePanel();
}

// Palette Files from the file button: the folder typed, the mode's button
// pressed (Read when none) and the file double-clicked, then Exit.
void paletteFile(const QString& folder, const QString& name, bool merge)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TPFMForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        ran = true;
        QLineEdit* typed = form->PFMShellCombo->lineEdit();
        typed->selectAll();
        QTest::keyClicks(typed, folder);
        QTest::keyClick(typed, Qt::Key_Return);
        QTest::mouseClick(merge ? form->rztbMerge : form->rztbRead, Qt::LeftButton);
        const auto found = form->ListBox->findItems(name, Qt::MatchExactly);
        if (found.size() == 1) {
            const QPoint at = form->ListBox->visualItemRect(found.first()).center();
            QTest::mouseClick(form->ListBox->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(form->ListBox->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    });
    QTest::mouseClick(PaletteForm->sbFile, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran) << "Palette Files did not open";
}

// The pointer over a palette cell, then a double click on it.
void doubleClickCell(int index)
{
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    const QPoint at = grid.ColorRect(index - grid.GetTopIndex()).center();
    QMouseEvent over(QEvent::MouseMove, at, grid.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &over);
    QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

struct Row {
    const char* name;
    bool changes;
    std::function<void()> prepare; // before the design is saved
    std::function<void()> command;
};

TEST_F(CommandStepsTableTest, EachPaletteWindowCommandIsOneStepOrNone)
{
    ASSERT_NE(PaletteForm, nullptr);
    const QString folder = scratch.file("palettes");
    ASSERT_TRUE(QDir().mkpath(folder));
    TPalette other;
    for (int i = 0; i < 256; ++i)
        other.SetRGB(i, uint8_t(i), 77, uint8_t(255 - i));
    other.SetUseColor(40);
    ASSERT_TRUE(other.SaveToFile(folder + "/other.fcr"));
    // A palette whose every entry is in use: nothing can be merged into it.
    other.SetUseColor(TDIB256Palette::LastIndex);
    ASSERT_TRUE(other.SaveToFile(folder + "/full.fcr"));
    const auto none = [] {};
    const Row rows[] = {
        { "Rearrange", true, none, [] { rearrange(false); } },
        { "RearrangeLeavingTheColoursInUseOnly", true, none, [] { rearrange(true); } },
        { "RearrangeAnArrangedPalette", false, [] { rearrange(false); }, [] { rearrange(false); } },
        { "ColourEditor", true, none, [] { typeRed(40); } },
        { "ColourEditorTheSameValue", false, none, [] { typeRed(0); } },
        { "ProtectOK", true, none, [] { protect(true); } },
        { "ProtectOKTheSameMarks", false, [] { protect(true); }, [] { protect(false); } },
        { "LibraryOK", true, none, printerCodeIntoEntry9 },
        { "LibraryOKTheColourTheEntryHolds", false, printerCodeIntoEntry9, printerCodeIntoEntry9 },
        { "UserLibraryDrop", true, [] { pickColour(20); }, dropFourChips },
        { "UserLibraryDropOfTheColoursThere", false,
            [] {
                pickColour(20);
                dropFourChips();
            },
            dropFourChips },
        { "PaletteFileRead", true, none, [folder] { paletteFile(folder, "other.fcr", false); } },
        { "PaletteFileReadOfThePaletteThere", false, [folder] { paletteFile(folder, "other.fcr", false); },
            [folder] { paletteFile(folder, "other.fcr", false); } },
        { "PaletteFileMerge", true, none, [folder] { paletteFile(folder, "other.fcr", true); } },
        { "PaletteFileMergeIntoAFullPalette", false, [folder] { paletteFile(folder, "full.fcr", false); },
            [folder] { paletteFile(folder, "other.fcr", true); } },
        { "PaletteUndo", true, [] { typeRed(40); },
            [] {
                ASSERT_TRUE(PaletteForm->sbUndo->isEnabled());
                QTest::mouseClick(PaletteForm->sbUndo, Qt::LeftButton);
            } },
        // Only the colours in use left, and the cell past them already the
        // chosen one (chosen while another design was active).
        { "DoubleClickPastTheColourCount", true,
            [this] {
                TMainImageForm* design = MainImageForm;
                rearrange(true);
                newSmallDesign(8);
                pickColour(6);
                MainForm->ClientArea->setActiveSubWindow(subWindowOf(design));
                QApplication::processEvents();
                ASSERT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 6);
                ASSERT_LT(design->Palette->GetColorCount(), 6);
            },
            [] { doubleClickCell(6); } },
        // The same as a user first meets it: the double click's press
        // chooses the cell past the colours in use.
        { "DoubleClickOnANewCellPastTheColourCount", true, [] { rearrange(true); },
            [] { doubleClickCell(6); } },
        { "DoubleClickWithinTheColourCount", false, none, [] { doubleClickCell(2); } },
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        newSmallDesign(8);
        pickColour(9);
        stroke({ 10, 10 }, { 200, 150 });
        row.prepare();
        expectStepRule(QStringLiteral("palette%1.vaz").arg(++n), row.changes, row.command);
        closePalettePanel();
        closeDesigns();
    }
}

// ---- the layer window -------------------------------------------------------------------

QPoint layerCell(int column, int row)
{
    return LayerForm->CellRect(column, row).center();
}

// An item of the grid's popup clicked; `answer` fills in the dialog the
// command opens and accepts or cancels it (none: no dialog).
void fromPopup(QAction* item, const std::function<void(TDialogForm&)>& answer = {})
{
    QWidget* cells = LayerForm->LayerGrid->viewport();
    const QPoint at = layerCell(1, 1);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
    QApplication::sendEvent(cells, &click);
    ASSERT_TRUE(QTest::qWaitFor([] { return LayerForm->Popup->isVisible(); }, 2000));
    // The menu's hover runs events: the answer looks for the dialog until
    // it comes.
    QTimer poll;
    bool answered = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget())) {
            answered = true;
            poll.stop();
            answer(*dialog);
        }
    });
    if (answer)
        poll.start(10);
    ASSERT_TRUE(clickItem(LayerForm->Popup, item)) << item->objectName().toStdString();
    closeMenus();
    QApplication::processEvents();
    poll.stop();
    EXPECT_EQ(answered, bool(answer)) << "the command's dialog";
}

std::function<void(TDialogForm&)> named(const QString& name)
{
    return [name](TDialogForm& dialog) {
        dialog.EditCopy->setText(name);
        dialog.accept();
    };
}

std::function<void(TDialogForm&)> exchanging(int source, int destination)
{
    return [source, destination](TDialogForm& dialog) {
        dialog.spSrc->setValue(source);
        dialog.spDst->setValue(destination);
        dialog.accept();
    };
}

void cancelled(TDialogForm& dialog)
{
    dialog.reject();
}

void clickLayerCell(int column, int row)
{
    QTest::mouseClick(
        LayerForm->LayerGrid->viewport(), Qt::LeftButton, Qt::NoModifier, layerCell(column, row));
    QApplication::processEvents();
}

void dragLayer(int from, const QPoint& to)
{
    QWidget* cells = LayerForm->LayerGrid->viewport();
    QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, layerCell(1, from));
    QTest::mouseMove(cells, to);
    QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
}

// The Delete question answered Cancel; the questions asked.
int deleteCancelled()
{
    int asked = 0;
    const TMessageDialogHandler previous = SetMessageDialogHandler([&asked](const TMessageRequest&) {
        ++asked;
        return mrCancel;
    });
    fromPopup(LayerForm->Delete1);
    SetMessageDialogHandler(previous);
    return asked;
}

TEST_F(CommandStepsTableTest, EachLayerWindowCommandIsOneStepOrNone)
{
    const auto none = [] {};
    const Row rows[] = {
        { "New", true, none, [] { fromPopup(LayerForm->New1, named(QStringLiteral("Buds"))); } },
        { "NewCancelled", false, none, [] { fromPopup(LayerForm->New1, cancelled); } },
        { "Insert", true, none, [] { fromPopup(LayerForm->Insert1, named(QStringLiteral("Roots"))); } },
        // Nothing goes in below the background.
        { "InsertOnTheBottomLayer", false, [] { clickLayerCell(1, 1); },
            [this] {
                fromPopup(LayerForm->Insert1);
                EXPECT_EQ(Messages.size(), 1) << "the refusal";
            } },
        { "Copy", true, none, [] { fromPopup(LayerForm->Copy1, named(QStringLiteral("Twin"))); } },
        { "CopyCancelled", false, none, [] { fromPopup(LayerForm->Copy1, cancelled); } },
        { "Exchange", true, none, [] { fromPopup(LayerForm->Exchange1, exchanging(2, 3)); } },
        { "ExchangeALayerWithItself", false, none,
            [] { fromPopup(LayerForm->Exchange1, exchanging(3, 3)); } },
        { "Rename", true, none, [] { fromPopup(LayerForm->Rename1, named(QStringLiteral("Petals"))); } },
        { "RenameToTheSameName", false, none,
            [] { fromPopup(LayerForm->Rename1, named(QStringLiteral("Stems"))); } },
        { "Delete", true, none, [] { fromPopup(LayerForm->Delete1); } },
        { "DeleteCancelled", false, none, [] { EXPECT_EQ(deleteCancelled(), 1) << "the question"; } },
        { "Merge", true, none, [] { fromPopup(LayerForm->Merge1); } },
        // The two upper layers hidden: the background alone shows, and
        // there is nothing to merge it with.
        { "MergeOfOneShownLayer", false,
            [] {
                clickLayerCell(0, 3);
                clickLayerCell(0, 2);
            },
            [this] {
                fromPopup(LayerForm->Merge1);
                EXPECT_EQ(Messages, QStringList { GetMessageText(InfoFilterChangedNothing) });
            } },
        { "Flatten", true, none, [] { fromPopup(LayerForm->Flatten1); } },
        { "HideByTheEye", true, none, [] { clickLayerCell(0, 2); } },
        { "DragTheTopLayerDown", true, none, [] { dragLayer(3, layerCell(1, 2)); } },
        { "DropWhereTheLayerWas", false, none, [] { dragLayer(3, layerCell(1, 3) + QPoint(1, 0)); } },
    };
    int n = 0;
    for (const int depth : { 8, 24 }) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " on depth " << depth);
            newSmallDesign(depth);
            pickColour(9);
            stroke({ 10, 10 }, { 200, 150 });
            if (!LayerForm || !LayerForm->isVisible())
                clickMenuItem(
                    *MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem"));
            ASSERT_NE(LayerForm, nullptr);
            ASSERT_TRUE(LayerForm->isVisible());
            for (const char* name : { "Leaves", "Stems" }) {
                QTimer::singleShot(0, [name] {
                    if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget()))
                        named(QString::fromLatin1(name))(*dialog);
                });
                QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
                QApplication::processEvents();
            }
            ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 3);
            row.prepare();
            expectStepRule(QStringLiteral("layers%1").arg(++n) + (depth == 8 ? ".vaz" : ".tfc"), row.changes,
                row.command);
            closeDesigns();
        }
    }
}

} // namespace
