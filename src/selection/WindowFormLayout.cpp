// The selection tool window's controls: built at fixed places as the form
// lays them out, with pictures drawn in code.
#include "selection/WindowForm.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/SelectorGlyphs.h"
#include "foundation/DrawnGlyph.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Creates the selection window's menus and controls at fixed pixel positions and paints their
// icons at run time. Small helpers create, name and place one object each and return it, so the
// two build methods can store it in the form's public fields. buildMenus must run before
// buildControls, which attaches two of the menus to buttons. Below the main panel the mode panels
// share the same area, and those for irregular, outline and undo start hidden. No signals are
// connected here; the code sets only looks, ranges and starting states.
template <class T> T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Picks the drawing in glyph(). That switch has no default, so a value added here without a case
// would give an empty transparent icon.
enum class Glyph { Rectangle, Square, Ellipse, Circle, Irregular, Single, Multi, Magic, Border, Full, Off, Undo };

// A 20 x 20 picture of a button or menu item.
QIcon glyph(Glyph g)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The dotted pen is the default for the selection outlines; cases that need a solid or
    // coloured line replace it, and Border puts it back for its inner ring.
    QPen dotted(Qt::black, 1, Qt::DotLine);
    p.setPen(dotted);
    switch (g) {
    case Glyph::Rectangle: p.drawRect(2, 5, 15, 10); break;
    case Glyph::Square: p.drawRect(4, 4, 12, 12); break;
    case Glyph::Ellipse: p.drawEllipse(2, 5, 15, 10); break;
    case Glyph::Circle: p.drawEllipse(3, 3, 13, 13); break;
    // The braces keep the array local to this case; without them the later case labels would jump
    // past its initialisation, which C++ rejects.
    case Glyph::Irregular: {
        const QPointF points[] = { { 2, 15 }, { 6, 3 }, { 11, 9 }, { 17, 4 }, { 15, 17 } };
        p.drawPolygon(points, 5);
        break;
    }
    // Three pictures share this code and build on each other: Single is the blue dot, Multi adds
    // the orange one, and Magic adds a black stroke over both.
    case Glyph::Single:
    case Glyph::Multi:
    case Glyph::Magic:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 120, 220));
        p.drawEllipse(3, 3, 9, 9);
        if (g != Glyph::Single) {
            p.setBrush(QColor(220, 80, 40));
            p.drawEllipse(9, 9, 8, 8);
        }
        if (g == Glyph::Magic) {
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(2, 18, 10, 10);
        }
        break;
    case Glyph::Border:
        // Both rings are centred on 10: the solid one starts at 3 and is 14 wide, the dotted one
        // starts at 7 and is 6 wide. Changing one size means moving its corner too.
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(3, 3, 14, 14);
        p.setPen(dotted);
        p.drawEllipse(7, 7, 6, 6);
        break;
    case Glyph::Full:
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(2, 2, 16, 16);
        break;
    case Glyph::Off:
        p.drawRect(2, 2, 16, 16);
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(5, 5, 15, 15);
        p.drawLine(15, 5, 5, 15);
        break;
    case Glyph::Undo: {
        p.setPen(QPen(Qt::black, 2));
        QPainterPath arc;
        arc.moveTo(6, 8);
        arc.cubicTo(10, 3, 18, 6, 15, 15);
        p.drawPath(arc);
        // The two short lines start where the arc starts, at (6, 8), and form the arrow head
        // there.
        p.drawLine(6, 8, 6, 3);
        p.drawLine(6, 8, 11, 8);
        break;
    }
    }
    return QIcon(pixmap);
}

// The position is relative to the parent, which also owns the button and deletes it. Auto-raise is
// off so that the frame shows without the mouse over it.
QToolButton* toolButton(QWidget* parent, const char* name, QRect geometry, Glyph g)
{
    auto* b = named(new QToolButton(parent), name);
    b->setGeometry(geometry);
    b->setIcon(glyph(g));
    b->setAutoRaise(false);
    return b;
}

// The menu owns the action. The number is kept as a dynamic property called "Tag", which SubMode
// reads back by that same name, so the spelling must match.
QAction* menuItem(QMenu* menu, const char* name, const QString& text, int tag, Glyph g)
{
    QAction* a = named(menu->addAction(glyph(g), text), name);
    a->setProperty("Tag", tag);
    return a;
}

QFrame* panel(QWidget* parent, const char* name, QRect geometry)
{
    auto* f = named(new QFrame(parent), name);
    f->setGeometry(geometry);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

} // namespace

void TWindowForm::buildMenus()
{
    // The English captions here and below are starting values; setTexts and the constructor
    // replace most of them from the string tables.
    popupShape = named(new QMenu(this), "popupShape");
    miShapeRectangle = menuItem(popupShape, "miShapeRectangle", QStringLiteral("Rectangle"), 0, Glyph::Rectangle);
    miShapeSquare = menuItem(popupShape, "miShapeSquare", QStringLiteral("Square"), 1, Glyph::Square);
    // Ellipse is 2 and circle 3 here, while ShapePopup below has circle 2 and ellipse 3. The two
    // numberings must not be mixed in one lookup.
    miShapeEllipse = menuItem(popupShape, "miShapeEllipse", QStringLiteral("Ellipse"), 2, Glyph::Ellipse);
    miShapeCircle = menuItem(popupShape, "miShapeCircle", QStringLiteral("Circle"), 3, Glyph::Circle);
    // A QActionGroup is exclusive by default, so checking one shape clears the other three.
    auto* shapes = new QActionGroup(popupShape);
    for (QAction* a : { miShapeRectangle, miShapeSquare, miShapeEllipse, miShapeCircle }) {
        a->setCheckable(true);
        shapes->addAction(a);
    }
    miShapeRectangle->setChecked(true);
    // The menu carries a Tag of its own for the current choice; 0 agrees with the rectangle
    // checked above.
    popupShape->setProperty("Tag", 0);

    PopupOutline = named(new QMenu(this), "PopupOutline");
    miOutlineSurfaceSingle = menuItem(PopupOutline, "miOutlineSurfaceSingle", QStringLiteral("Single"), 0, Glyph::Single);
    miOutlineSurfaceMulti = menuItem(PopupOutline, "miOutlineSurfaceMulti", QStringLiteral("Multi"), 1, Glyph::Multi);
    miOutlineBorder = menuItem(PopupOutline, "miOutlineBorder", QStringLiteral("Border"), 2, Glyph::Border);
    // These two only hold icons. The constructor copies one of them onto miOutlineSurfaceMulti to
    // suit the colour depth, so they stay invisible and out of the action group below.
    miOutlineMultiImg = menuItem(PopupOutline, "miOutlineMultiImg", QString(), 3, Glyph::Multi);
    miOutlineMagicImg = menuItem(PopupOutline, "miOutlineMagicImg", QString(), 4, Glyph::Magic);
    miOutlineMultiImg->setVisible(false);
    miOutlineMagicImg->setVisible(false);
    auto* outlines = new QActionGroup(PopupOutline);
    for (QAction* a : { miOutlineSurfaceSingle, miOutlineSurfaceMulti, miOutlineBorder }) {
        a->setCheckable(true);
        outlines->addAction(a);
    }
    miOutlineSurfaceSingle->setChecked(true);
    PopupOutline->setProperty("Tag", 0);

    // This is the menu CanvasPopupMenu returns. Its shape and outline entries are separate actions
    // from those of the button menus and are not checkable, so they show no current choice.
    WindowPopupMenu = named(new QMenu(this), "WindowPopupMenu");
    ShapePopup = named(WindowPopupMenu->addMenu(QStringLiteral("Shape")), "ShapePopup");
    Rectangle1 = menuItem(ShapePopup, "Rectangle1", QStringLiteral("Rectangle"), 0, Glyph::Rectangle);
    Square1 = menuItem(ShapePopup, "Square1", QStringLiteral("Square"), 1, Glyph::Square);
    Circle1 = menuItem(ShapePopup, "Circle1", QStringLiteral("Circle"), 2, Glyph::Circle);
    Ellipse1 = menuItem(ShapePopup, "Ellipse1", QStringLiteral("Ellipse"), 3, Glyph::Ellipse);
    IrregularPopup = menuItem(WindowPopupMenu, "IrregularPopup", QStringLiteral("Irregular"), 0, Glyph::Irregular);
    OutlinePopup = named(WindowPopupMenu->addMenu(QStringLiteral("Outline")), "OutlinePopup");
    SurfaceSingle1 = menuItem(OutlinePopup, "SurfaceSingle1", QStringLiteral("Surface(Single)"), 0, Glyph::Single);
    SurfaceMulti1 = menuItem(OutlinePopup, "SurfaceMulti1", QStringLiteral("Surface(Multi)"), 1, Glyph::Multi);
    Border1 = menuItem(OutlinePopup, "Border1", QStringLiteral("Border"), 2, Glyph::Border);
    FullPopup = menuItem(WindowPopupMenu, "FullPopup", QStringLiteral("Full"), 0, Glyph::Full);
    OffPopup = menuItem(WindowPopupMenu, "OffPopup", QStringLiteral("Off"), 0, Glyph::Off);
    WindowPopupMenu->addSeparator();
    // The last two entries are added directly rather than through menuItem, so they have neither a
    // picture nor a "Tag" property.
    InvertRegionPopup = named(WindowPopupMenu->addAction(QStringLiteral("Invert Region")), "InvertRegionPopup");
    TransformRegionPopup =
        named(WindowPopupMenu->addAction(QStringLiteral("Transform Region")), "TransformRegionPopup");
}

void TWindowForm::buildControls()
{
    Panel = panel(this, "Panel", QRect(0, 0, ClientWidth, MainPanelHeight));
    // The row fills the 206 pixel width with gaps of 2: 4 + 38 ends at 42 and the next button
    // starts at 44, until 174 + 28 ends at 202. The two 38 wide buttons have room for a menu
    // arrow.
    rzmtbtShape = toolButton(Panel, "rzmtbtShape", QRect(4, 4, 38, 28), Glyph::Rectangle);
    rzmtbtShape->setMenu(popupShape);
    // In this mode only the arrow opens the menu; a click on the face acts as an ordinary button
    // press.
    rzmtbtShape->setPopupMode(QToolButton::MenuButtonPopup);
    rzmtbtIrregular = toolButton(Panel, "rzmtbtIrregular", QRect(44, 4, 28, 28), Glyph::Irregular);
    rzmtbtOutline = toolButton(Panel, "rzmtbtOutline", QRect(74, 4, 38, 28), Glyph::Single);
    rzmtbtOutline->setMenu(PopupOutline);
    rzmtbtOutline->setPopupMode(QToolButton::MenuButtonPopup);
    rzmtbtFull = toolButton(Panel, "rzmtbtFull", QRect(114, 4, 28, 28), Glyph::Full);
    rzmtbtOff = toolButton(Panel, "rzmtbtOff", QRect(144, 4, 28, 28), Glyph::Off);
    rzmtbtUndo = toolButton(Panel, "rzmtbtUndo", QRect(174, 4, 28, 28), Glyph::Undo);
    // Only the four mode buttons are checkable and exclude each other. Full and Off stay out of
    // the group, so pressing them leaves the checked mode button as it is. None is checked at the
    // start.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : { rzmtbtShape, rzmtbtIrregular, rzmtbtOutline, rzmtbtUndo }) {
        b->setCheckable(true);
        group->addButton(b);
    }
    lbShape = named(new QLabel(QStringLiteral("Size:"), Panel), "lbShape");
    lbShape->setGeometry(6, 36, ClientWidth - 10, 16);
    rbSet = named(new QRadioButton(QStringLiteral("Set"), Panel), "rbSet");
    rbSet->setGeometry(2, 58, 44, 24);
    rbSet->setToolTip(QStringLiteral("(Shift)"));
    // Set, Addition and Subtraction exclude each other because radio buttons with the same parent
    // do so by default. With Set checked, SelectionToolMode starts out as Replace.
    rbSet->setChecked(true);
    rbAddition = named(new QRadioButton(QStringLiteral("Addition"), Panel), "rbAddition");
    rbAddition->setGeometry(46, 58, 72, 24);
    rbAddition->setToolTip(QStringLiteral("(Ctrl + Shift)"));
    rbAddition->setEnabled(false);
    rbSubtraction = named(new QRadioButton(QStringLiteral("Subtraction"), Panel), "rbSubtraction");
    rbSubtraction->setGeometry(118, 58, 88, 24);
    rbSubtraction->setToolTip(QStringLiteral("(Ctrl + Alt)"));
    rbSubtraction->setEnabled(false);

    // Starts at the bottom of the main panel, as rzpnlSimilar and pnUndo do, so showing two of
    // them together would make them overlap.
    pnIrregular = panel(this, "pnIrregular", QRect(0, MainPanelHeight, ClientWidth, 32));
    sbIrreDelete = named(new QToolButton(pnIrregular), "sbIrreDelete");
    sbIrreDelete->setGeometry(4, 4, 70, 24);
    sbIrreDelete->setText(QStringLiteral("Delete Pt."));
    sbIrreDelete->setToolTip(QStringLiteral("(Shift + Z)"));
    sbIrreDelete->setEnabled(false);
    sbIrreClose = named(new QToolButton(pnIrregular), "sbIrreClose");
    sbIrreClose->setGeometry(78, 4, 52, 24);
    sbIrreClose->setText(QStringLiteral("Close"));
    sbIrreClose->setToolTip(QStringLiteral("(X)"));
    sbIrreClose->setEnabled(false);
    cbIrreCurve = named(new QCheckBox(QStringLiteral("Curve"), pnIrregular), "cbIrreCurve");
    cbIrreCurve->setGeometry(136, 4, 66, 24);
    cbIrreCurve->setEnabled(false);
    pnIrregular->hide();
    pnIrregular->setEnabled(false);

    rzpnlSimilar = panel(this, "rzpnlSimilar", QRect(0, MainPanelHeight, ClientWidth, 26));
    Similar = named(new QCheckBox(QStringLiteral("Similar"), rzpnlSimilar), "Similar");
    Similar->setGeometry(6, 2, 150, 22);

    // Leaves 26 pixels for the Similar strip above it: the top is 90 + 26 = 116 and the bottom 116
    // + 122 = 238.
    pnOutline = panel(this, "pnOutline", QRect(0, MainPanelHeight + 26, ClientWidth, 122));
    // Has the same rectangle as pnMagic, which is created later and so lies on top while both are
    // visible. Showing this one means hiding the other.
    pnSurfaceMulti = panel(pnOutline, "pnSurfaceMulti", QRect(0, 0, ClientWidth, 122));
    csSurfaceMulti = named(new TColorSelector(pnSurfaceMulti), "csSurfaceMulti");
    csSurfaceMulti->setGeometry(4, 4, 168, 88);
    // Each row holds the address of a form field, so the loop can store the new button in it. Rows
    // run from top to bottom, and toggle marks the buttons that stay down when pressed.
    const struct {
        QToolButton** button;
        const char* name;
        TSelectorGlyph face;
        bool toggle;
    } speed[] = {
        { &sbSurfaceMultiNew, "sbSurfaceMultiNew", TSelectorGlyph::New, false },
        { &sbSurfaceMultiAll, "sbSurfaceMultiAll", TSelectorGlyph::All, false },
        { &sbSurfaceMultiDelete, "sbSurfaceMultiDelete", TSelectorGlyph::Insert, true },
        { &sbSurfaceMultiOne, "sbSurfaceMultiOne", TSelectorGlyph::Block, true },
        { &sbSurfaceMultiBefore, "sbSurfaceMultiBefore", TSelectorGlyph::Before, false },
    };
    // The tops come out as 4, 23, 42, 61 and 80, a step of 19 for buttons 18 high, and the last
    // one ends at 98.
    int y = 4;
    for (const auto& s : speed) {
        *s.button = named(new QToolButton(pnSurfaceMulti), s.name);
        (*s.button)->setGeometry(176, y, 26, 18);
        PutGlyphOnButton(*s.button, SelectorGlyph(s.face));
        (*s.button)->setCheckable(s.toggle);
        y += 19;
    }
    cbSurfaceMulti = named(new QCheckBox(QStringLiteral("Position"), pnSurfaceMulti), "cbSurfaceMulti");
    // Begins at 96, above the end of the button column, but reaches only to x = 166 and so stays
    // clear of the buttons at 176.
    cbSurfaceMulti->setGeometry(6, 96, 160, 22);

    pnMagic = panel(pnOutline, "pnMagic", QRect(0, 0, ClientWidth, 122));
    gbmagic = named(new QGroupBox(QStringLiteral(" Magic "), pnMagic), "gbmagic");
    gbmagic->setGeometry(2, 0, ClientWidth - 4, 120);
    lbTolerance = named(new QLabel(QStringLiteral("Tolerance"), gbmagic), "lbTolerance");
    lbTolerance->setGeometry(8, 20, 70, 18);
    seMagic = named(new QSpinBox(gbmagic), "seMagic");
    seMagic->setGeometry(120, 18, 70, 22);
    // The spin box and the slider below have the same range and starting value. Change them
    // together, or one could show a tolerance the other cannot reach.
    seMagic->setRange(1, 100);
    seMagic->setValue(5);
    tbMagic = named(new QSlider(Qt::Horizontal, gbmagic), "tbMagic");
    tbMagic->setGeometry(8, 42, 182, 20);
    tbMagic->setRange(1, 100);
    tbMagic->setValue(5);
    cbMagic = named(new QComboBox(gbmagic), "cbMagic");
    cbMagic->setGeometry(8, 66, 126, 22);
    // The order matters, because setTexts replaces the captions by index: 0 is the RGB entry and 1
    // the HLS entry.
    cbMagic->addItems({ QStringLiteral("Fast Method (RGB)"), QStringLiteral("Slow Method (HLS)") });
    bnRun = named(new QPushButton(QStringLiteral("Run"), gbmagic), "bnRun");
    bnRun->setGeometry(138, 66, 52, 22);
    bnRun->setEnabled(false);
    lbMagic = named(new QLabel(QStringLiteral("Position : "), gbmagic), "lbMagic");
    lbMagic->setGeometry(8, 94, 62, 18);
    spMagic = panel(gbmagic, "spMagic", QRect(72, 95, 16, 16));
    // Overrides the frameless style set by panel(). With the background filled automatically, the
    // 16 x 16 square shows its palette's background colour.
    spMagic->setFrameShape(QFrame::Box);
    spMagic->setAutoFillBackground(true);
    lbMagicPosition = named(new QLabel(gbmagic), "lbMagicPosition");
    lbMagicPosition->setGeometry(94, 94, 100, 18);
    pnOutline->hide();
    // Disabling the panel disables everything on it as well, whatever the state of the single
    // controls.
    pnOutline->setEnabled(false);

    // Unlike the other hidden panels this one stays enabled; its three controls are disabled one
    // by one, so each has to be enabled separately.
    pnUndo = panel(this, "pnUndo", QRect(0, MainPanelHeight, ClientWidth, 34));
    rbStack = named(new QRadioButton(QStringLiteral("STACK"), pnUndo), "rbStack");
    rbStack->setGeometry(4, 6, 62, 22);
    // These two radio buttons have pnUndo as parent, so they form a pair of their own and do not
    // affect the Set group on the main panel.
    rbStack->setChecked(true);
    rbStack->setEnabled(false);
    rbSwap = named(new QRadioButton(QStringLiteral("SWAP"), pnUndo), "rbSwap");
    rbSwap->setGeometry(68, 6, 62, 22);
    rbSwap->setEnabled(false);
    rzbitbtnRunUndo = named(new QPushButton(QStringLiteral("Undo"), pnUndo), "rzbitbtnRunUndo");
    rzbitbtnRunUndo->setGeometry(134, 5, 68, 24);
    rzbitbtnRunUndo->setEnabled(false);
    pnUndo->hide();
}
