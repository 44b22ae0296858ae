// The selection tool's side of its window: the events of the controls,
// the panels that follow the mode, the shortcut captions and the Work Area
// commands.
#include "selection/WorkAreaMenu.h"

#include "colour/ChoiceColor.h"
#include "colour_controls/ColorSelector.h"
#include "foundation/Configuration.h"
#include "selection/WindowForm.h"
#include "selection/WorkAreaCommands.h"
#include "tools/LumActionManager.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

const QString SectionColorList = QStringLiteral("ColorSelector(Outline)");

// The hints of the list buttons One and Delete, down and up ("Common").
enum ListButtonHint { HintOneDown = 13, HintOneUp = 14, HintDeleteDown = 15, HintDeleteUp = 16 };

// Also false when there is no form, image or bitmap, so callers then take the path for other
// colour depths.
bool eightBitCanvas()
{
    return MainImageForm && MainImageForm->iMainImage && MainImageForm->iMainImage->CurrentBitmap
        && MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel == 8;
}

// The command's caption with its shortcut; the text in place when the
// shortcut set does not know the command.
QString shortcutCaption(const char* caption, const QString& present)
{
    // Without an action manager the hint is empty, and the caller keeps the text already shown
    // instead of blanking it.
    const QString hint = LumActionManager
        ? LumActionManager->ShortcutHint(QStringLiteral("WorkArea"), QString::fromLatin1(caption))
        : QString();
    return hint.isEmpty() ? present : hint;
}

} // namespace

// ---- wiring ------------------------------------------------------------------------------

void TWorkAreaMenu::AttachControls()
{
    TWindowForm* w = WindowForm;
    if (!w)
        return;
    // Drops earlier connections first, so attaching twice does not make one click run its handler
    // twice.
    DetachControls();
    auto click = [this, w](QAbstractButton* b, void (TWorkAreaMenu::*handler)()) {
        // The window is the context object, so Qt also ends the connection when the window is
        // destroyed. The handle is kept in wiring_ so that DetachControls() can end it sooner.
        wiring_.push_back(QObject::connect(b, &QAbstractButton::clicked, w, [this, handler] { (this->*handler)(); }));
    };
    // For handlers that need to know which item was chosen: the action is captured and passed on,
    // as the triggered signal does not carry it.
    auto item = [this, w](QAction* a, void (TWorkAreaMenu::*handler)(QAction*)) {
        wiring_.push_back(QObject::connect(a, &QAction::triggered, w, [this, handler, a] { (this->*handler)(a); }));
    };
    auto plainItem = [this, w](QAction* a, void (TWorkAreaMenu::*handler)()) {
        wiring_.push_back(QObject::connect(a, &QAction::triggered, w, [this, handler] { (this->*handler)(); }));
    };
    click(w->rzmtbtShape, &TWorkAreaMenu::ShapeButtonClick);
    click(w->rzmtbtIrregular, &TWorkAreaMenu::IrregularButtonClick);
    click(w->rzmtbtOutline, &TWorkAreaMenu::OutlineButtonClick);
    item(w->miShapeSquare, &TWorkAreaMenu::SquareClick);
    item(w->miShapeRectangle, &TWorkAreaMenu::RectangleClick);
    item(w->miShapeCircle, &TWorkAreaMenu::CircleClick);
    item(w->miShapeEllipse, &TWorkAreaMenu::EllipseClick);
    for (QRadioButton* r : { w->rbSet, w->rbAddition, w->rbSubtraction })
        click(r, &TWorkAreaMenu::CombineClick);
    click(w->rzmtbtUndo, &TWorkAreaMenu::ShowUndoPanel);
    click(w->rzbitbtnRunUndo, &TWorkAreaMenu::RunRegionUndo);
    // The slider and the spin box set each other. This ends after one round, because Qt emits
    // valueChanged only when the value really changes.
    wiring_.push_back(QObject::connect(w->tbMagic, &QSlider::valueChanged, w, [this] { MagicTrackChange(); }));
    wiring_.push_back(QObject::connect(w->seMagic, &QSpinBox::valueChanged, w, [this] { MagicSpinChange(); }));
    click(w->bnRun, &TWorkAreaMenu::RunClick);
    click(w->rzmtbtFull, &TWorkAreaMenu::FullClick);
    plainItem(w->FullPopup, &TWorkAreaMenu::FullClick);
    click(w->rzmtbtOff, &TWorkAreaMenu::OffClick);
    plainItem(w->OffPopup, &TWorkAreaMenu::OffClick);
    click(w->sbIrreDelete, &TWorkAreaMenu::DeletePoint);
    click(w->sbIrreClose, &TWorkAreaMenu::ClosePolygon);
    // The drop-down's items choose the outline mode too, whichever mode was on.
    auto outlineItem = [this, w](QAction* a, void (TWorkAreaMenu::*handler)(QAction*)) {
        wiring_.push_back(QObject::connect(a, &QAction::triggered, w, [this, w, handler, a] {
            if (SelectionMode != smOutline) {
                // The Tag is set before the mode is entered, the same order PopupMultiClick() and
                // its neighbours keep. The item's own handler runs afterwards in either case, so
                // choosing an item while the outline mode is on still switches the kind.
                w->PopupOutline->setProperty("Tag", a->property("Tag"));
                LeaveMode();
                EnterMode(smOutline);
            }
            (this->*handler)(a);
        }));
    };
    outlineItem(w->miOutlineSurfaceMulti, &TWorkAreaMenu::SurfaceMultiClick);
    outlineItem(w->miOutlineSurfaceSingle, &TWorkAreaMenu::SurfaceSingleClick);
    outlineItem(w->miOutlineBorder, &TWorkAreaMenu::BorderClick);
    click(w->cbSurfaceMulti, &TWorkAreaMenu::PositionClick);
    click(w->sbSurfaceMultiNew, &TWorkAreaMenu::NewColorsClick);
    click(w->sbSurfaceMultiAll, &TWorkAreaMenu::AllColorsClick);
    click(w->sbSurfaceMultiOne, &TWorkAreaMenu::OneColorClick);
    click(w->sbSurfaceMultiDelete, &TWorkAreaMenu::DeleteColorClick);
    click(w->sbSurfaceMultiBefore, &TWorkAreaMenu::PreviousColorsClick);
    for (QAction* a : { w->Rectangle1, w->Square1, w->Circle1, w->Ellipse1 })
        item(a, &TWorkAreaMenu::PopupShapeClick);
    plainItem(w->IrregularPopup, &TWorkAreaMenu::PopupIrregularClick);
    item(w->SurfaceMulti1, &TWorkAreaMenu::PopupMultiClick);
    item(w->SurfaceSingle1, &TWorkAreaMenu::PopupSingleClick);
    item(w->Border1, &TWorkAreaMenu::PopupBorderClick);
    plainItem(w->InvertRegionPopup, &TWorkAreaMenu::InvertRegionClick);
    plainItem(w->TransformRegionPopup, &TWorkAreaMenu::TransformRegionClick);
    // Checked each time the menu opens, so the area need not report its changes here. Release,
    // invert and transform are offered only while the work area has a mask.
    wiring_.push_back(QObject::connect(w->WindowPopupMenu, &QMenu::aboutToShow, w, [w] {
        const bool area = MainImageForm && MainImageForm->WorkArea && MainImageForm->WorkArea->Mask;
        w->OffPopup->setEnabled(area);
        w->InvertRegionPopup->setEnabled(area);
        w->TransformRegionPopup->setEnabled(area);
    }));
    HasPoints = 0;
}

void TWorkAreaMenu::DetachControls()
{
    // The handles are cleared after disconnecting, so a second call finds nothing to do.
    for (const QMetaObject::Connection& c : wiring_)
        QObject::disconnect(c);
    wiring_.clear();
}

void TWorkAreaMenu::UpdateShortcutCaptions()
{
    TWindowForm* w = WindowForm;
    if (!w)
        return;
    const bool eight = eightBitCanvas();
    auto caption = [](QAction* item, const char* command) { item->setText(shortcutCaption(command, item->text())); };
    auto hint = [](QWidget* button, const char* command) {
        button->setToolTip(shortcutCaption(command, button->toolTip()));
    };
    caption(w->miShapeSquare, "Square");
    caption(w->miShapeRectangle, "Rectangle");
    caption(w->miShapeCircle, "Circle");
    caption(w->miShapeEllipse, "Ellipse");
    hint(w->rzmtbtIrregular, "Irregular");
    // The same two items answer to different commands depending on the bitmap's depth, so the
    // captions have to be updated again when that changes. ExecuteCommand() accepts either name of
    // each pair.
    caption(w->miOutlineSurfaceMulti, eight ? "SurfaceByMultiColors" : "Magic");
    caption(w->miOutlineSurfaceSingle, eight ? "SurfaceBySingleColor" : "Surface");
    caption(w->miOutlineBorder, "Outline");
    hint(w->rzmtbtFull, "Whole");
    hint(w->rzmtbtOff, "Release");
    hint(w->rzmtbtUndo, "Undo");
    caption(w->InvertRegionPopup, "Invert");
    // The popup's entries copy the finished texts, so this block must stay below the lines that
    // set them.
    w->IrregularPopup->setText(w->rzmtbtIrregular->toolTip());
    w->FullPopup->setText(w->rzmtbtFull->toolTip());
    w->OffPopup->setText(w->rzmtbtOff->toolTip());
    w->Rectangle1->setText(w->miShapeRectangle->text());
    w->Square1->setText(w->miShapeSquare->text());
    w->Circle1->setText(w->miShapeCircle->text());
    w->Ellipse1->setText(w->miShapeEllipse->text());
    w->SurfaceMulti1->setText(w->miOutlineSurfaceMulti->text());
    w->SurfaceSingle1->setText(w->miOutlineSurfaceSingle->text());
    w->Border1->setText(w->miOutlineBorder->text());
}

// ---- commands ----------------------------------------------------------------------------

void TWorkAreaMenu::ExecuteCommand(const QString& caption)
{
    // The window may be missing: mode and kind still change, and only the controls are left alone.
    // Captions are compared exactly, and an unknown one does nothing.
    TWindowForm* w = WindowForm;
    struct Shape {
        const char* caption;
        uint8_t kind;
    };
    static constexpr Shape shapes[] = {
        { "Square", skSquare }, { "Rectangle", skRectangle }, { "Circle", skCircle }, { "Ellipse", skEllipse }
    };
    for (const Shape& s : shapes) {
        if (caption != QLatin1String(s.caption))
            continue;
        // The mode is left and entered only when it differs, so a shape command given in shape
        // mode just changes the kind.
        if (SelectionMode != smShape) {
            LeaveMode();
            EnterMode(smShape);
        }
        ShapeKind = s.kind;
        if (w) {
            QAction* items[] = { w->miShapeSquare, w->miShapeRectangle, w->miShapeCircle, w->miShapeEllipse };
            // Indexing by kind relies on the four shape kinds being 0 to 3 in the order of this
            // array. A new or reordered kind needs the array changed with it.
            QAction* chosen = items[s.kind];
            w->rzmtbtShape->setIcon(chosen->icon());
            w->rzmtbtShape->setToolTip(chosen->text());
            w->popupShape->setProperty("Tag", chosen->property("Tag"));
            // setChecked() does not emit triggered, so the item's click handler is not run a
            // second time from here.
            chosen->setChecked(true);
        }
        return;
    }
    auto enterOutline = [this] {
        if (SelectionMode != smOutline) {
            LeaveMode();
            EnterMode(smOutline);
        }
    };
    auto showOutlineItem = [w](QAction* chosen) {
        if (!w)
            return;
        w->rzmtbtOutline->setIcon(chosen->icon());
        w->rzmtbtOutline->setToolTip(chosen->text());
        w->PopupOutline->setProperty("Tag", chosen->property("Tag"));
        chosen->setChecked(true);
    };
    if (caption == QLatin1String("Irregular")) {
        // Given again while the mode is already on, the command flips the curve check box instead
        // of restarting the polygon.
        if (SelectionMode == smIrregular) {
            if (w)
                w->cbIrreCurve->setChecked(!w->cbIrreCurve->isChecked());
        } else {
            LeaveMode();
            EnterMode(smIrregular);
        }
    } else if (caption == QLatin1String("SurfaceByMultiColors") || caption == QLatin1String("Magic")) {
        enterOutline();
        ShapeKind = skSurfaceMulti;
        UpdateOutlinePanel();
        if (w)
            showOutlineItem(w->miOutlineSurfaceMulti);
    } else if (caption == QLatin1String("SurfaceBySingleColor") || caption == QLatin1String("Surface")) {
        enterOutline();
        // Has to be tested before ShapeKind is overwritten, as it asks whether a stroke of the
        // multi-colour kind is still in progress.
        if (ShapeKind == skSurfaceMulti && StrokeState > 0)
            takeTrackerDown();
        ShapeKind = skSurfaceSingle;
        UpdateOutlinePanel();
        if (w)
            showOutlineItem(w->miOutlineSurfaceSingle);
    } else if (caption == QLatin1String("Outline")) {
        enterOutline();
        // No menu item sent the command, hence the null; the button's icon and hint are set by
        // showOutlineItem() below.
        BorderClick(nullptr);
        if (w)
            showOutlineItem(w->miOutlineBorder);
    } else if (caption == QLatin1String("Undo")) {
        // A disabled button blocks the shortcut as well, so the command cannot open the panel when
        // a click could not.
        if (w && w->rzmtbtUndo->isEnabled())
            ShowUndoPanel();
    }
}

// ---- panels ------------------------------------------------------------------------------

void TWorkAreaMenu::ShowChosenItem(QObject* sender)
{
    // The cast gives null for a null sender or one that is not an action, and the button then
    // keeps its look. The irregular mode has no drop-down button to update, so it ends in the null
    // case below.
    auto* item = qobject_cast<QAction*>(sender);
    TWindowForm* w = WindowForm;
    if (!item || !w)
        return;
    QToolButton* button = SelectionMode == smShape ? w->rzmtbtShape : SelectionMode == smOutline ? w->rzmtbtOutline
                                                                                                : nullptr;
    if (!button)
        return;
    button->setIcon(item->icon());
    button->setToolTip(item->text());
}

void TWorkAreaMenu::UpdateOutlinePanel()
{
    TWindowForm* w = WindowForm;
    if (!w)
        return;
    const bool outline = SelectionMode == smOutline;
    const bool eight = eightBitCanvas();
    if (outline && ShapeKind == skSurfaceMulti && !eight) {
        // Running needs a seed colour, which buildSurface() records with SeedChosen before it
        // calls this method.
        w->bnRun->setEnabled(SeedChosen != 0);
        if (SeedChosen) {
            const int unit = MainImageForm ? MainImageForm->UnitType : 0;
            // A missing or zero resolution counts as 1, which avoids a division by zero. At 150
            // dpi, x = 300 reads 2.00 in unit 1 and 300 * 2.54 / 150 = 5.08 in unit 2; other units
            // show plain pixels.
            const double dpi = MainImageForm && MainImageForm->CanvasSize.DPI > 0 ? MainImageForm->CanvasSize.DPI : 1.0;
            const double x = StartPoint.x(), y = StartPoint.y();
            QString text;
            if (unit == 1)
                text = QString::asprintf("%.2f x %.2f", x / dpi, y / dpi);
            else if (unit == 2)
                text = QString::asprintf("%.2f x %.2f", x * 2.54 / dpi, y * 2.54 / dpi);
            else
                text = QString::asprintf("%d x %d", StartPoint.x(), StartPoint.y());
            w->lbMagicPosition->setText(text);
            QPalette swatch = w->spMagic->palette();
            swatch.setColor(QPalette::Window,
                QColor(int(SeedColor & 0xFF), int((SeedColor >> 8) & 0xFF), int((SeedColor >> 16) & 0xFF)));
            w->spMagic->setPalette(swatch);
        }
    }
    // Switched off here for other modes and kinds; further down it is switched on again only for
    // the multi-colour kind on an 8-bit bitmap.
    if (!outline || ShapeKind != skSurfaceMulti)
        w->cbSurfaceMulti->setEnabled(false);
    if (outline) {
        // The panels are stacked by their present heights and the window is cut to what the kind
        // needs. With heights of 120, 30 and 200, a single colour gives 150, multi-colour 350 and
        // the border kind 120, which leaves the other two panels below the visible edge.
        const int main = w->Panel->height();
        w->rzpnlSimilar->move(0, main);
        const int similarBottom = main + w->rzpnlSimilar->height();
        if (ShapeKind == skSurfaceSingle) {
            w->SetClientHeight(similarBottom);
        } else if (ShapeKind == skSurfaceMulti) {
            if (eight)
                w->cbSurfaceMulti->setEnabled(true);
            w->pnOutline->move(0, similarBottom);
            w->SetClientHeight(similarBottom + w->pnOutline->height());
        } else if (ShapeKind == skBorder) {
            w->SetClientHeight(main);
        }
        w->rzpnlSimilar->raise();
    }
    // The list and its buttons give way while the check box is ticked, which is why
    // PositionClick() only has to call this method.
    const bool listOn = outline && !w->cbSurfaceMulti->isChecked();
    for (QWidget* c : { static_cast<QWidget*>(w->csSurfaceMulti), static_cast<QWidget*>(w->sbSurfaceMultiNew),
             static_cast<QWidget*>(w->sbSurfaceMultiAll), static_cast<QWidget*>(w->sbSurfaceMultiDelete),
             static_cast<QWidget*>(w->sbSurfaceMultiOne), static_cast<QWidget*>(w->sbSurfaceMultiBefore) })
        c->setEnabled(listOn);
}

// ---- the window's events -----------------------------------------------------------------

void TWorkAreaMenu::ShapeButtonClick()
{
    // Unlike ExecuteCommand(), the mode buttons leave and enter even when their mode is already
    // on.
    LeaveMode();
    EnterMode(smShape);
}

void TWorkAreaMenu::IrregularButtonClick()
{
    LeaveMode();
    EnterMode(smIrregular);
}

void TWorkAreaMenu::OutlineButtonClick()
{
    LeaveMode();
    EnterMode(smOutline);
}

void TWorkAreaMenu::CombineClick()
{
    // The choice itself is not stored: combineMode() and maskMode() read the radio buttons when a
    // piece is built.
    UpdateOutlinePanel();
}

void TWorkAreaMenu::MagicTrackChange()
{
    if (WindowForm)
        WindowForm->seMagic->setValue(WindowForm->tbMagic->value());
}

void TWorkAreaMenu::MagicSpinChange()
{
    TWindowForm* w = WindowForm;
    // The field can be empty while a number is being typed; the slider then stays where it is.
    if (!w || w->seMagic->text().trimmed().isEmpty())
        return;
    w->tbMagic->setValue(w->seMagic->value());
}

void TWorkAreaMenu::FullClick()
{
    // The area changes first, as the size display and the buttons are refreshed from the result.
    WorkAreaFull();
    ShowAreaSize();
    UpdateSelectionButtons();
}

void TWorkAreaMenu::OffClick()
{
    WorkAreaOff();
    ShowAreaSize();
    UpdateSelectionButtons();
}

void TWorkAreaMenu::PositionClick()
{
    UpdateOutlinePanel();
}

void TWorkAreaMenu::NewColorsClick()
{
    if (WindowForm)
        WindowForm->csSurfaceMulti->Initial();
}

void TWorkAreaMenu::AllColorsClick()
{
    TWindowForm* w = WindowForm;
    if (!w || !MainImageForm)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TChoiceColor used;
    // When the colours cannot be collected nothing is added, but the list is still refreshed and
    // the wait cursor taken off. The override cursors are stacked, so each one set needs its
    // restore; an early return in between would leave it on.
    if (MainImageForm->CollectUsedColors(used))
        for (int i = 0; i < used.Count; ++i)
            w->csSurfaceMulti->AddColor(used.Codes[size_t(i)]);
    w->csSurfaceMulti->Invalid();
    QApplication::restoreOverrideCursor();
}

void TWorkAreaMenu::OneColorClick()
{
    // Qt flips a checkable button before it emits clicked, so isChecked() already gives the new
    // state and the hint matches it.
    if (QToolButton* b = WindowForm ? WindowForm->sbSurfaceMultiOne : nullptr)
        b->setToolTip(CommonStrings.GetString(b->isChecked() ? HintOneDown : HintOneUp));
}

void TWorkAreaMenu::DeleteColorClick()
{
    if (QToolButton* b = WindowForm ? WindowForm->sbSurfaceMultiDelete : nullptr)
        b->setToolTip(CommonStrings.GetString(b->isChecked() ? HintDeleteDown : HintDeleteUp));
}

void TWorkAreaMenu::PreviousColorsClick()
{
    // Reads the list back from the settings file, under the section named at the top.
    if (WindowForm)
        WindowForm->csSurfaceMulti->LoadFromFile(SettingsFile(), SectionColorList);
}

void TWorkAreaMenu::PopupShapeClick(QAction* item)
{
    TWindowForm* w = WindowForm;
    // The shape mode is entered before the item is looked at, so a null item or a Tag outside 0 to
    // 3 still switches the mode and only leaves the kind as it was.
    LeaveMode();
    EnterMode(smShape);
    if (!item)
        return;
    // The popup's Tags count in another order than the shape kinds: rectangle comes first here,
    // square first in ExecuteCommand(). Tag 1 thus picks skSquare and miShapeSquare, so this array
    // and the one below must keep the same order.
    static constexpr uint8_t kinds[] = { skRectangle, skSquare, skCircle, skEllipse };
    const int tag = item->property("Tag").toInt();
    if (tag < 0 || tag > 3)
        return;
    ShapeKind = kinds[tag];
    if (!w)
        return;
    QAction* matching[] = { w->miShapeRectangle, w->miShapeSquare, w->miShapeCircle, w->miShapeEllipse };
    QAction* chosen = matching[tag];
    // The drop-down takes over the Tag of its own matching item, not that of the popup's entry,
    // since the two menus are numbered separately.
    w->popupShape->setProperty("Tag", chosen->property("Tag"));
    chosen->setChecked(true);
    w->rzmtbtShape->setIcon(chosen->icon());
    w->rzmtbtShape->setToolTip(chosen->text());
}

void TWorkAreaMenu::PopupIrregularClick()
{
    LeaveMode();
    EnterMode(smIrregular);
}

void TWorkAreaMenu::PopupMultiClick(QAction* item)
{
    // Set before the mode is entered, so the drop-down already points at the multi-colour item
    // during EnterMode(). SurfaceMultiClick() follows once the outline mode is on.
    if (WindowForm)
        WindowForm->PopupOutline->setProperty("Tag", WindowForm->miOutlineSurfaceMulti->property("Tag"));
    LeaveMode();
    EnterMode(smOutline);
    SurfaceMultiClick(item);
}

void TWorkAreaMenu::PopupSingleClick(QAction* item)
{
    if (WindowForm)
        WindowForm->PopupOutline->setProperty("Tag", WindowForm->miOutlineSurfaceSingle->property("Tag"));
    LeaveMode();
    EnterMode(smOutline);
    SurfaceSingleClick(item);
}

void TWorkAreaMenu::PopupBorderClick(QAction* item)
{
    if (WindowForm)
        WindowForm->PopupOutline->setProperty("Tag", WindowForm->miOutlineBorder->property("Tag"));
    // Runs even when the outline mode is already on, whereas the drop-down's own items, wired in
    // AttachControls(), skip the change of mode in that case.
    LeaveMode();
    EnterMode(smOutline);
    BorderClick(item);
}
