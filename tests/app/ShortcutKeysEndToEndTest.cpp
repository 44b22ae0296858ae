// Every key of the shipped shortcut set pressed on the canvas of the running
// program, with a 256-colour and a full-colour design open and each in turn
// the active one: a key either does something the user sees (a window, a
// message or dialog, pixels, zoom, the work area, the active design, the
// clipboard, the pen size) or is switched off. None does nothing, none crashes.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "HotKeyEditorInput.h"

#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "pens/PenManager.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"
#include "viewer/MainForm.h"
#include "viewer/MotiveLibForm.h"
#include "viewer/WindowLibForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QMimeData>
#include <QPointer>

namespace {

using namespace lumora::test;

// What a user can see of the program, in one comparable text.
struct Seen {
    QStringList parts;
    bool operator==(const Seen& other) const { return parts == other.parts; }
};

class ShortcutKeysEndToEnd : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            // The grouping workspace's close question: OK, so that the
            // next key starts without it.
            if (ToolFormOf(tiNewGrouping) && request.Buttons == mbOKCancel)
                return mrOk;
            if (request.Buttons & mbCancel)
                return mrCancel;
            return (request.Buttons & mbNo) ? mrNo : mrOk;
        });
    }

    void TearDown() override
    {
        // The frame closes without saving what the keys changed.
        SetMessageDialogHandler([](const TMessageRequest&) { return mrNo; });
        DesignFrameTest::TearDown();
    }

    static QString windowsShown()
    {
        QStringList shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        shown.sort();
        return shown.join(',');
    }

    Seen seen()
    {
        Seen s;
        s.parts << QString::number(Messages.size()) << QString::number(dialogsRun) << windowsShown();
        s.parts << QString::number(MainMenuForm ? MainMenuForm->ActiveToolId : -1);
        s.parts << QString::number(quintptr(MainImageForm)) << QString::number(MainForm->MDIChildCount());
        if (TMainImageForm* d = MainImageForm) {
            VQLayerImage* view = d->iMainImage;
            s.parts << QStringLiteral("%1/%2@%3,%4")
                           .arg(view->GetZoomIn())
                           .arg(view->GetZoomOut())
                           .arg(view->PositionX)
                           .arg(view->PositionY);
            const std::vector<uint8_t> pixels = imagePixels(*view->CurrentBitmap);
            s.parts << QString::fromLatin1(QCryptographicHash::hash(
                QByteArrayView(pixels.data(), qsizetype(pixels.size())), QCryptographicHash::Md5).toHex());
            const bool area = d->WorkArea && d->WorkArea->Mask;
            s.parts << (area ? QStringLiteral("area %1,%2 %3x%4")
                                   .arg(d->WorkArea->Bounds.x())
                                   .arg(d->WorkArea->Bounds.y())
                                   .arg(d->WorkArea->Bounds.width())
                                   .arg(d->WorkArea->Bounds.height())
                             : QStringLiteral("no area"));
            s.parts << QStringLiteral("history %1/%2").arg(d->Undo->Current).arg(d->Undo->Count());
        }
        if (PenManagerForm)
            s.parts << QStringLiteral("pen %1").arg(PenManagerForm->GetPenSize());
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        QByteArray clipBytes;
        if (clip)
            for (const QString& format : clip->formats())
                clipBytes += format.toLatin1() + clip->data(format);
        s.parts << QString::fromLatin1(QCryptographicHash::hash(clipBytes, QCryptographicHash::Md5).toHex());
        return s;
    }

    // Both designs open, the pass's one active with a step in its history,
    // no tool, no work area, no window but the program's own.
    void restore(int activeDepth)
    {
        closeMenus();
        if (MainMenuForm && MainMenuForm->ActiveToolId != tiNone)
            MainMenuForm->CloseActiveTool(true);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !baseline.contains(w->objectName()) && w != MainForm)
                w->close();
        for (int depth : { 8, 24 }) {
            QPointer<TMainImageForm>& design = depth == 8 ? design8 : design24;
            if (!design) {
                newSmallDesign(depth);
                design = MainImageForm;
            }
        }
        TMainImageForm* active = activeDepth == 8 ? design8 : design24;
        if (MainImageForm != active)
            MainForm->ClientArea->setActiveSubWindow(subWindowOf(active));
        QCoreApplication::processEvents();
        if (active->WorkArea && active->WorkArea->Mask)
            active->ClearWorkArea(false);
        active->SetZoom(1, 1);
        // A fresh step to undo.
        ++strokes;
        stroke({ 10, 10 + strokes % 100 }, { 200, 150 - strokes % 100 });
        activateFrame(*MainForm);
    }

    // Each command's key pressed on the canvas, with the 256-colour and then
    // the full-colour design active: it acts or is switched off. At least
    // `atLeast` keys act with each design.
    void pressEach(const std::vector<std::pair<QString, QString>>& commands, int atLeast)
    {
        for (int depth : { 8, 24 }) {
            int acted = 0;
            for (const auto& [category, caption] : commands) {
                const std::string name = std::to_string(depth) + "-bit " + (category + "/" + caption).toStdString();
                restore(depth);
                ASSERT_TRUE(MainForm) << name;
                MainMenuForm->UpdateShortcutStates();
                TLumAction* action = LumActionManager->FindAction(category, caption, false);
                ASSERT_NE(action, nullptr) << name;
                if (!action->isEnabled())
                    continue;
                const Seen before = seen();
                QWidget* target = MainImageForm ? static_cast<QWidget*>(MainImageForm->iMainImage) : MainForm;
                QTest::keySequence(target, KeySequenceOf(action->ShortCut()));
                QCoreApplication::processEvents();
                ASSERT_TRUE(MainForm) << name << " closed the program";
                const Seen after = seen();
                EXPECT_FALSE(before == after) << name << " did nothing: " << before.parts.join(" | ").toStdString();
                ++acted;
            }
            // Most keys act on a design; the ones off here have nothing to work on.
            EXPECT_GE(acted, atLeast) << depth;
        }
    }

    // Both designs open, the windows shown now are the program's own.
    void openBothDesigns()
    {
        startFrame();
        ASSERT_NE(LumActionManager, nullptr);
        newSmallDesign(8);
        design8 = MainImageForm;
        newSmallDesign(24);
        design24 = MainImageForm;
        ASSERT_TRUE(design8 && design24);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                baseline << w->objectName();
    }

    QPointer<TMainImageForm> design8;
    QPointer<TMainImageForm> design24;
    QStringList baseline;
    int strokes = 0;
};

TEST_F(ShortcutKeysEndToEnd, EveryShippedKeyActsOrIsSwitchedOff)
{
    openBothDesigns();
    ASSERT_FALSE(HasFailure());

    std::vector<std::pair<QString, QString>> bound;
    for (const TLumAction* action : LumActionManager->Actions())
        if (action->ShortCut() != 0)
            bound.push_back({ action->Category, action->Caption });
    ASSERT_GE(bound.size(), 30u);

    pressEach(bound, 20);
}

// The commands the shipped set leaves without a key get one in the shortcut
// editor, a row clicked and a key pressed on every page that has them; the
// set is saved, and each new key then acts or is switched off.
TEST_F(ShortcutKeysEndToEnd, KeysGivenInTheEditorToUnboundCommandsActOrAreSwitchedOff)
{
    openBothDesigns();
    ASSERT_FALSE(HasFailure());

    // Letters under five modifier sets, in turn; the editor refuses those
    // reserved or already given (a question answered No), and the next is
    // tried. Alt alone stays with the menu bar's letters.
    const Qt::KeyboardModifiers modifierSets[] = { Qt::ControlModifier | Qt::AltModifier,
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::AltModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::ShiftModifier, Qt::ShiftModifier };
    int next = 0;
    auto giveFreeKey = [&](THotKeyForm& form, int row) {
        for (; next < int(std::size(modifierSets)) * 26; ++next) {
            giveEditorKey(form, row, Qt::Key(Qt::Key_A + next % 26), modifierSets[next / 26]);
            if (!form.vallstedHotKeyList->item(row, 1)->text().isEmpty()) {
                ++next;
                return true;
            }
        }
        return false;
    };
    std::vector<std::pair<QString, QString>> given;
    auto fillPage = [&](THotKeyForm& form) {
        for (int row = 0; row < int(form.RowActions.size()); ++row) {
            if (!form.vallstedHotKeyList->item(row, 1)->text().isEmpty())
                continue;
            ASSERT_TRUE(giveFreeKey(form, row)) << "no key left for " << form.CurrentCategory.toStdString();
            const TLumAction* action = form.RowActions[size_t(row)];
            given.push_back({ action->Category, action->Caption });
        }
    };
    const bool ran = runHotKeyEditor(*MainForm, QStringLiteral("Everything"), [&](THotKeyForm& form) {
        for (int page = 0; page < form.rztabctrlTopMenu->count(); ++page) {
            clickEditorTab(form.rztabctrlMenu, 0);
            clickEditorTab(form.rztabctrlTopMenu, page);
            fillPage(form);
        }
        for (int page = 0; page < form.rztabctrlMainMenu->count(); ++page) {
            clickEditorTab(form.rztabctrlMenu, 1);
            clickEditorTab(form.rztabctrlMainMenu, page);
            ASSERT_EQ(form.rztabctrlMainMenu->currentIndex(), page) << "side tab " << page << " cannot be reached";
            fillPage(form);
        }
        QTest::mouseClick(form.spdbtnSaveHotKey, Qt::LeftButton);
    });
    answerDialogs(*MainForm);
    ASSERT_TRUE(ran);
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(given.size(), 50u);
    // The editor has no page for "Etc": its third tab lists the fixed keys.
    for (const TLumAction* action : LumActionManager->Actions())
        EXPECT_TRUE(action->ShortCut() != 0 || action->Category == QLatin1String("DisplayOnly")
            || action->Category == QLatin1String("Etc"))
            << (action->Category + "/" + action->Caption).toStdString() << " has no key";

    pressEach(given, 50);
}

// Keys off without a design: only the three that make or open one go on.
TEST_F(ShortcutKeysEndToEnd, WithoutADesignOnlyNewAndOpenKeysAreOn)
{
    startFrame();
    ASSERT_NE(LumActionManager, nullptr);
    MainMenuForm->UpdateShortcutStates();
    QStringList on;
    for (const TLumAction* action : LumActionManager->Actions())
        if (action->isEnabled())
            on << action->Category + "/" + action->Caption;
    EXPECT_EQ(on, (QStringList { "Main/New256", "Main/NewFull", "Main/Open" }));
    const int before = dialogsRun;
    activateFrame(*MainForm);
    QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dialogsRun, before + 1) << "Ctrl+N asks for the new canvas";
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogsRun, before + 1);
}

// The library keys and Enlarge Canvas of "Main" act once a key is given to
// them (Ctrl+Alt with a letter, as the shortcut editor gives); while the
// order sheet shows, no key reaches the canvas; minimised, it lets them by.
TEST_F(ShortcutKeysEndToEnd, MainLibraryAndEnlargeKeysActAndTheOrderSheetTakesEveryKey)
{
    startFrame();
    ASSERT_NE(LumActionManager, nullptr);
    newSmallDesign(8);
    auto give = [](const char* caption, char letter) {
        TLumAction* action = LumActionManager->FindAction(QStringLiteral("Main"), QLatin1String(caption), false);
        EXPECT_NE(action, nullptr) << caption;
        if (action)
            action->SetShortCut(TShortCut(scCtrl | scAlt | letter));
        return action;
    };
    TLumAction* enlarge = give("EnlargeCanvas", 'E');
    TLumAction* motif = give("MotifLoad", 'M');
    TLumAction* area = give("WorkareaLoad", 'W');
    ASSERT_TRUE(enlarge && motif && area);
    auto press = [](TLumAction* action) {
        MainMenuForm->UpdateShortcutStates();
        activateFrame(*MainForm);
        QTest::keySequence(MainImageForm->iMainImage, KeySequenceOf(action->ShortCut()));
        QCoreApplication::processEvents();
    };
    for (TLumAction* action : { enlarge, motif, area }) {
        MainMenuForm->UpdateShortcutStates();
        EXPECT_TRUE(action->isEnabled()) << action->Caption.toStdString();
    }
    QStringList asked;
    MainForm->ExecModal = [&asked](QDialog& dialog) {
        asked << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    };
    press(enlarge);
    EXPECT_EQ(asked, QStringList { QStringLiteral("TEnlargeCanvasForm") });
    // Each library key does what its menu item does: it shows the library
    // and, pressed again, hides it; the item's check follows.
    const struct {
        TLumAction* key;
        QAction* item;
        QWidget* (*window)();
    } libraries[] = { { motif, MainForm->MotiveLoad, [] { return static_cast<QWidget*>(MotiveLibForm); } },
        { area, MainForm->ReOpen1, [] { return static_cast<QWidget*>(WindowLibForm); } } };
    for (const auto& library : libraries) {
        SCOPED_TRACE(library.key->Caption.toStdString());
        press(library.key);
        EXPECT_TRUE(library.item->isChecked()) << "the library is open";
        ASSERT_NE(library.window(), nullptr);
        EXPECT_TRUE(library.window()->isVisible());
        press(library.key);
        EXPECT_FALSE(library.item->isChecked()) << "the second press closes it";
        EXPECT_FALSE(library.window()->isVisible());
        press(library.key);
        EXPECT_TRUE(library.window()->isVisible()) << "and the third opens it again";
        // Closed by its title bar, the library is closed for the key too.
        library.window()->close();
        EXPECT_FALSE(library.item->isChecked());
        press(library.key);
        EXPECT_TRUE(library.window()->isVisible()) << "the key opens it after the close box";
    }

    // View > LumWork: the order sheet takes every key while it shows.
    ASSERT_TRUE(MainForm->VLumWork->isEnabled());
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLumWork));
    QWidget* sheet = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("LumWork") && w->isVisible())
            sheet = w;
    ASSERT_NE(sheet, nullptr);
    asked.clear();
    press(enlarge);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u' ').toStdString();
    sheet->showMinimized();
    QCoreApplication::processEvents();
    press(enlarge);
    EXPECT_EQ(asked, QStringList { QStringLiteral("TEnlargeCanvasForm") });
    sheet->close();
    answerDialogs(*MainForm);
}

} // namespace
