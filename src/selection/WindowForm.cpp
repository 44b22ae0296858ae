// The selection tool window: construction, texts, the tool palette's hooks
// and the Work Area commands.
#include "selection/WindowForm.h"

#include "colour_controls/ColorSelector.h"
#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/ProgramFont.h"
#include "selection/WorkAreaCommands.h"
#include "selection/WorkAreaMenu.h"
#include "tools/MainMenu.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

// Carries the selection window from construction to shutdown and passes the palette's calls on to
// the TWorkAreaMenu it owns. Construction builds the controls, fills in the texts, publishes the
// global pointer and then creates the tool; InitWorkAreaMenu later attaches it and raises
// SelectionToolRunning. FreeWorkAreaMenu closes and deletes the tool and lowers the flag, after
// which the calls that only forward find menu_ null and do nothing. The free functions at the end
// turn the flag and the Addition button into an add or replace mode.
TWindowForm* WindowForm = nullptr;

namespace {

// Items of the "Common" section.
enum CommonText {
    // These are item numbers for CommonStrings.GetString and they have gaps, so each name carries
    // its own value; a changed number would fetch a different caption.
    CmnNew = 11,
    CmnAll = 12,
    CmnOneUp = 14,
    CmnDeleteUp = 16,
    CmnUndo = 30,
    CmnSize = 31,
    CmnPosition = 34,
    CmnRectangle = 45,
    CmnEllipse = 46,
    CmnCurve = 47,
    CmnOutline = 48,
    CmnBefore = 57,
    CmnCircle = 62,
    CmnSquare = 68,
};

QString common(int item)
{
    return CommonStrings.GetString(item);
}

} // namespace

TWindowForm::TWindowForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("WindowForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Window"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Window"));
    // Menus come first because buildControls hands popupShape and PopupOutline to two buttons.
    // setTexts has to follow both, since it writes through the control pointers.
    buildMenus();
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    // A missing form, image or bitmap counts as not 8-bit. The depth is read once, here: 8-bit
    // gives captions 11 and 9 and the two-dot picture, anything else 13 and 12 and the picture
    // with the added stroke. setTexts leaves these two captions alone.
    const bool eightBit = MainImageForm && MainImageForm->iMainImage && MainImageForm->iMainImage->CurrentBitmap
        && MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel == 8;
    miOutlineSurfaceSingle->setText(Text(eightBit ? 11 : 13));
    miOutlineSurfaceMulti->setText(Text(eightBit ? 9 : 12));
    miOutlineSurfaceMulti->setIcon((eightBit ? miOutlineMultiImg : miOutlineMagicImg)->icon());
    resize(ClientWidth, InitialHeight);
    if (QLineEdit* edit = seMagic->findChild<QLineEdit*>())
        edit->installEventFilter(this);
    // The tool reaches the controls through this pointer, so it is set before FormCreate makes the
    // tool and after the controls exist.
    WindowForm = this;
    FormCreate();
}

// The tool goes first, while the global pointer and the child widgets still exist; QWidget's
// destructor deletes the children later. The pointer is cleared only if it still names this
// window, so another window's registration survives.
TWindowForm::~TWindowForm()
{
    FormDestroy();
    if (WindowForm == this)
        WindowForm = nullptr;
}

void TWindowForm::FormCreate()
{
    menu_ = std::make_unique<TWorkAreaMenu>();
}

void TWindowForm::FormDestroy()
{
    menu_.reset();
}

void TWindowForm::setTexts()
{
    // An empty string leaves the tooltip as it was. The direct setText calls below have no such
    // guard and would blank their caption.
    auto set = [](QWidget* w, const QString& text) {
        if (!text.isEmpty())
            w->setToolTip(text);
    };
    set(rzmtbtShape, Text(0));
    ShapePopup->setTitle(Text(0));
    set(rzmtbtFull, Text(1));
    FullPopup->setText(Text(1));
    set(rzmtbtIrregular, Text(2));
    IrregularPopup->setText(Text(2));
    set(rzmtbtOff, Text(3));
    OffPopup->setText(Text(3));
    rbSet->setText(Text(4));
    rbAddition->setText(Text(5));
    rbSubtraction->setText(Text(6));
    sbIrreDelete->setText(Text(7));
    sbIrreClose->setText(Text(8));
    SurfaceMulti1->setText(Text(9));
    miOutlineBorder->setText(Text(10));
    Border1->setText(Text(10));
    SurfaceSingle1->setText(Text(11));
    rbStack->setText(Text(17));
    rbSwap->setText(Text(18));
    Similar->setText(Text(19));
    gbmagic->setTitle(Text(20));
    bnRun->setText(Text(21));
    rzbitbtnRunUndo->setText(Text(21));
    lbMagic->setText(Text(22));
    lbTolerance->setText(Text(23));
    // Renames the two entries buildControls added; setItemText does nothing for an index that does
    // not exist.
    cbMagic->setItemText(0, Text(24));
    cbMagic->setItemText(1, Text(25));
    TransformRegionPopup->setText(Text(27));
    lbShape->setText(common(CmnSize));
    set(rzmtbtUndo, common(CmnUndo));
    set(rzmtbtOutline, common(CmnOutline));
    OutlinePopup->setTitle(common(CmnOutline));
    miShapeSquare->setText(common(CmnSquare));
    Square1->setText(common(CmnSquare));
    miShapeRectangle->setText(common(CmnRectangle));
    Rectangle1->setText(common(CmnRectangle));
    miShapeCircle->setText(common(CmnCircle));
    Circle1->setText(common(CmnCircle));
    miShapeEllipse->setText(common(CmnEllipse));
    Ellipse1->setText(common(CmnEllipse));
    cbIrreCurve->setText(common(CmnCurve));
    cbSurfaceMulti->setText(common(CmnPosition));
    sbSurfaceMultiNew->setToolTip(common(CmnNew));
    sbSurfaceMultiAll->setToolTip(common(CmnAll));
    sbSurfaceMultiOne->setToolTip(common(CmnOneUp));
    sbSurfaceMultiDelete->setToolTip(common(CmnDeleteUp));
    sbSurfaceMultiBefore->setToolTip(common(CmnBefore));
}

void TWindowForm::SetClientHeight(int height)
{
    resize(width(), height);
}

// ---- the tool palette's hooks ------------------------------------------------------------

void TWindowForm::InitWorkAreaMenu()
{
    if (MainImageForm)
        csSurfaceMulti->SetPalette(MainImageForm->Palette.get());
    if (!menu_)
        return;
    // The flag goes up before the controls are attached, so code run from the calls below already
    // sees the tool as running.
    if (MainForm)
        MainForm->SelectionToolRunning = 1;
    menu_->AttachControls();
    menu_->UpdateShortcutCaptions();
    menu_->Init();
}

void TWindowForm::Command(TToolCommand command)
{
    if (command == TToolCommand::ShortcutsChanged && menu_)
        menu_->UpdateShortcutCaptions();
}

void TWindowForm::FreeWorkAreaMenu()
{
    if (!menu_)
        return;
    // CloseTool needs the live object, so it runs before the reset. Nothing here creates the tool
    // again: a later InitWorkAreaMenu stops at its menu_ check, and a second call of this method
    // returns at once.
    menu_->CloseTool();
    menu_.reset();
    if (MainForm)
        MainForm->SelectionToolRunning = 0;
}

bool TWindowForm::CloseTool(bool)
{
    FreeWorkAreaMenu();
    return true;
}

void TWindowForm::MainImageKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (menu_)
        menu_->MainImageKeyDown(this, key, shift);
}

void TWindowForm::ShowWorkAreaSize()
{
    if (menu_)
        menu_->ShowAreaSize();
}

void TWindowForm::SelectShape(const QString& caption)
{
    if (menu_)
        menu_->ExecuteCommand(caption);
}

// The leading :: picks the global function; without it the method would call itself. The area is
// switched off even with no tool, and only the size display needs menu_.
void TWindowForm::WorkAreaOff()
{
    ::WorkAreaOff();
    if (menu_)
        menu_->ShowAreaSize();
}

void TWindowForm::SelectWhole()
{
    ::WorkAreaFull();
    if (menu_)
        menu_->ShowAreaSize();
}

void TWindowForm::EnterSelectionMode(int mode)
{
    if (menu_)
        menu_->EnterMode(mode);
}

void TWindowForm::EndWorkAreaDraw()
{
    if (menu_)
        menu_->LeaveMode();
}

void TWindowForm::SetShapeKind(int kind)
{
    if (menu_)
        menu_->ShapeKind = uint8_t(kind);
}

void TWindowForm::EditorSelectAll()
{
    SelectAllInEditor(seMagic->findChild<QLineEdit*>());
}

// Items are matched by full name or by prefix, and an unknown one does nothing. Tags are checked
// before the current mode is left, so a tag out of range changes nothing.
void TWindowForm::SubMode(const QString& item, int tag)
{
    if (!menu_)
        return;
    if (item == QLatin1String("subfull")) {
        SelectWhole();
        return;
    }
    if (item == QLatin1String("subOff")) {
        WorkAreaOff();
        return;
    }
    if (item.startsWith(QLatin1String("subshape/"))) {
        // Both arrays follow the tags of ShapePopup, not those of popupShape, where ellipse is 2
        // and circle 3. Tag 2 therefore gives skCircle and triggers miShapeCircle, whose own Tag
        // is 3.
        static constexpr int kinds[] = { skRectangle, skSquare, skCircle, skEllipse };
        QAction* items[] = { miShapeRectangle, miShapeSquare, miShapeCircle, miShapeEllipse };
        if (tag < 0 || tag > 3)
            return;
        EndWorkAreaDraw();
        EnterSelectionMode(smShape);
        SetShapeKind(kinds[tag]);
        items[tag]->trigger();
        return;
    }
    if (item == QLatin1String("subIrreegular")) {
        EndWorkAreaDraw();
        EnterSelectionMode(smIrregular);
        rzmtbtIrregular->setChecked(true);
        return;
    }
    if (item.startsWith(QLatin1String("subOutline/"))) {
        if (tag < 1 || tag > 3)
            return;
        EndWorkAreaDraw();
        EnterSelectionMode(smOutline);
        // The tags count from 1 in an order of their own: tag 1 picks the multi item and stores
        // its Tag 1 in PopupOutline, while tag 2 picks the single item and stores 0.
        QAction* items[] = { miOutlineSurfaceMulti, miOutlineSurfaceSingle, miOutlineBorder };
        QAction* chosen = items[tag - 1];
        PopupOutline->setProperty("Tag", chosen->property("Tag"));
        if (tag == 1)
            menu_->SurfaceMultiClick(chosen);
        else if (tag == 2)
            menu_->SurfaceSingleClick(chosen);
        else
            menu_->BorderClick(chosen);
        // setChecked does not emit triggered, so it only moves the check mark; the work was done
        // by the handler called above.
        chosen->setChecked(true);
    }
}

bool TWindowForm::eventFilter(QObject* watched, QEvent* event)
{
    // A click into the tolerance box selects its text for typing over.
    if (watched == seMagic->findChild<QLineEdit*>() && event->type() == QEvent::MouseButtonPress)
        QTimer::singleShot(0, this, [this] { EditorSelectAll(); });
    // The press is not consumed. The edit handles it first and the zero timer selects the text
    // afterwards; selecting at once would be undone by the click placing the cursor.
    return QWidget::eventFilter(watched, event);
}

void TWindowForm::closeEvent(QCloseEvent* event)
{
    // The palette closes the tool once this handler has returned.
    event->ignore();
    // The ignored event keeps the window open, so without MainMenuForm a close request has no
    // effect.
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

// ---- add or replace ----------------------------------------------------------------------

SelectionMode SelectionToolMode()
{
    // The tests run left to right, so no pointer is followed before it is checked, and a missing
    // piece gives Replace. A checked rbSubtraction gives Replace as well.
    const bool adds = MainForm && MainForm->SelectionToolRunning && WindowForm && WindowForm->rbAddition
        && WindowForm->rbAddition->isChecked();
    return adds ? SelectionMode::Add : SelectionMode::Replace;
}

SelectionMode RegionFileMode(const TMainImageForm* document)
{
    const bool adds = document && document->SelectionAddMode && SelectionToolMode() == SelectionMode::Add;
    return adds ? SelectionMode::Add : SelectionMode::Replace;
}
