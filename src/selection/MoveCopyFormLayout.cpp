// The move/copy window's controls: the seven type buttons, copy / move, the
// anchor picker and the band of the rotation kinds with the angle entry and
// the two bend kinds; and the canvas popup menu.
#include "selection/MoveCopyForm.h"

#include "colour_controls/SelectorGlyphs.h"
#include "foundation/DrawnGlyph.h"
#include "selection/MoveCopyGlyphs.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Makes one checkable button of the type row. It leaves auto-exclusion off because the
// QButtonGroup in buildControls keeps a single type pressed. The y, width and height are fixed
// here, so the caller places a button by x alone.
QToolButton* typeButton(QWidget* parent, const char* name, const QString& text, int x)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setCheckable(true);
    b->setAutoExclusive(false);
    b->setGeometry(x, 4, 28, 26);
    return b;
}

QFrame* moveCopyPanel(QWidget* parent, const char* name, const QRect& at)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(at);
    return f;
}

} // namespace

// Creates each control as a child of the form or of one of its panels, so Qt deletes them with
// their parent and nothing here needs a delete. A second call would build a second set over the
// first.
void TMoveCopyForm::buildControls()
{
    // Runs parallel to buttonSlots, and the index is also the picture number given to
    // MoveCopyTypeGlyph. A change of order has to be made in all three places, or a button gets
    // another button's name or picture.
    const char* names[7] = { "rzmtbtNormal", "rzmtbtLRMirror", "rzmtbtTBMirror", "rzmtbtTBLRMirror", "rzmtbtRotate",
        "rzmtbtRotatingMirror", "rzmtbtBend" };
    QToolButton** buttonSlots[7] = { &rzmtbtNormal, &rzmtbtLRMirror, &rzmtbtTBMirror, &rzmtbtTBLRMirror, &rzmtbtRotate,
        &rzmtbtRotatingMirror, &rzmtbtBend };
    auto* types = new QButtonGroup(this);
    types->setExclusive(true);
    // Buttons 28 wide at a step of 29 leave one pixel between neighbours: the first stands at x =
    // 4, the last at 4 + 29 * 6 = 178.
    for (int i = 0; i < 7; ++i) {
        *buttonSlots[i] = typeButton(this, names[i], QString(), 4 + 29 * i);
        types->addButton(*buttonSlots[i]);
        // A local copy of the pointer for the lambda to capture by value, because the slot table
        // is gone once this method returns.
        QToolButton* button = *buttonSlots[i];
        button->setIcon(MoveCopyTypeGlyph(i));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(button, &QToolButton::clicked, this, [this, button] { chooseType(button); });
    }
    // setChecked emits toggled but not clicked, so this sets the starting type without running
    // chooseType on a half-built form.
    rzmtbtNormal->setChecked(true);

    // Radio buttons with the same parent exclude each other by themselves, so copy and move need
    // no button group.
    rzrbCopy = new QRadioButton(this);
    rzrbCopy->setObjectName(QStringLiteral("rzrbCopy"));
    rzrbCopy->setGeometry(6, 34, 70, 20);
    rzrbCopy->setChecked(true);
    rzrbMove = new QRadioButton(this);
    rzrbMove->setObjectName(QStringLiteral("rzrbMove"));
    rzrbMove->setGeometry(80, 34, 70, 20);
    connect(rzrbCopy, &QRadioButton::clicked, this, [this] { FunctionClick(rzrbCopy); });
    connect(rzrbMove, &QRadioButton::clicked, this, [this] { FunctionClick(rzrbMove); });
    rzcbExp = new QCheckBox(this);
    rzcbExp->setObjectName(QStringLiteral("rzcbExp"));
    rzcbExp->setGeometry(6, 56, 120, 20);
    connect(rzcbExp, &QCheckBox::clicked, this, [this] { rzcbExpClick(); });

    mpPanel = moveCopyPanel(this, "mpPanel", QRect(150, 63, 55, 25));
    mpImage = new QLabel(mpPanel);
    mpImage->setObjectName(QStringLiteral("mpImage"));
    mpImage->setGeometry(0, 0, 55, 25);
    // A QLabel has no clicked signal, so the form watches the picture's events through its event
    // filter instead.
    mpImage->installEventFilter(this);

    rzpnRotateBand = moveCopyPanel(this, "rzpnRotateBand", QRect(0, 78, ClientWidth, 58));
    imgPreview = new QLabel(rzpnRotateBand);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setGeometry(4, 4, 30, 30);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setPixmap(MoveCopyTypeGlyph(4).pixmap(QSize(16, 16)));
    RotatePanel = moveCopyPanel(rzpnRotateBand, "RotatePanel", QRect(36, 0, 176, 34));
    Label1 = new QLabel(RotatePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 8, 36, 18);
    sbBeforeDeg = new QToolButton(RotatePanel);
    sbBeforeDeg->setObjectName(QStringLiteral("sbBeforeDeg"));
    PutGlyphOnButton(sbBeforeDeg, SelectorGlyph(TSelectorGlyph::Before));
    sbBeforeDeg->setGeometry(36, 6, 20, 22);
    connect(sbBeforeDeg, &QToolButton::clicked, this, [this] { sbBeforeDegClick(); });
    rzcbRotate = new QComboBox(RotatePanel);
    rzcbRotate->setObjectName(QStringLiteral("rzcbRotate"));
    rzcbRotate->setEditable(true);
    rzcbRotate->setGeometry(58, 6, 64, 22);
    for (const char* item : { "0.0", "45.0", "90.0", "135.0", "180.0", "225.0", "270.0", "315.0" })
        rzcbRotate->addItem(QString::fromLatin1(item));
    // The items and the starting text go in before editTextChanged is connected below, so filling
    // the list does not call rzcbRotateChange.
    rzcbRotate->setEditText(QStringLiteral("0.0"));
    // Five characters hold the longest preset, such as 315.0.
    rzcbRotate->lineEdit()->setMaxLength(5);
    // A filter sees just the events sent to the object it is installed on. The combo box and its
    // line edit are separate widgets, so both need it.
    rzcbRotate->installEventFilter(this);
    rzcbRotate->lineEdit()->installEventFilter(this);
    connect(rzcbRotate, &QComboBox::editTextChanged, this, [this] { rzcbRotateChange(); });
    btnRotateRun = new QPushButton(RotatePanel);
    btnRotateRun->setObjectName(QStringLiteral("btnRotateRun"));
    btnRotateRun->setGeometry(126, 6, 46, 22);
    connect(btnRotateRun, &QPushButton::clicked, this, [this] { btnRotateRunClick(); });

    // Has the same rectangle as RotatePanel, so the two share one place in the band. Being created
    // later, this one lies on top while both are visible.
    BendPanel = moveCopyPanel(rzpnRotateBand, "BendPanel", QRect(36, 0, 176, 34));
    // A QButtonGroup is exclusive by default, so Tube and Fan release each other. Fan, checked
    // before it joins, is the starting choice.
    auto* bends = new QButtonGroup(this);
    rzmtbtBendTube = new QToolButton(BendPanel);
    rzmtbtBendTube->setObjectName(QStringLiteral("rzmtbtBendTube"));
    rzmtbtBendTube->setText(QStringLiteral("Tub"));
    rzmtbtBendTube->setCheckable(true);
    rzmtbtBendTube->setGeometry(4, 6, 40, 22);
    PutGlyphOnButton(rzmtbtBendTube, MoveCopyBendGlyph(TBendGlyph::Tube));
    rzmtbtBendFan = new QToolButton(BendPanel);
    rzmtbtBendFan->setObjectName(QStringLiteral("rzmtbtBendFan"));
    rzmtbtBendFan->setText(QStringLiteral("Fan"));
    rzmtbtBendFan->setCheckable(true);
    rzmtbtBendFan->setGeometry(48, 6, 40, 22);
    PutGlyphOnButton(rzmtbtBendFan, MoveCopyBendGlyph(TBendGlyph::Fan));
    rzmtbtBendFan->setChecked(true);
    bends->addButton(rzmtbtBendTube);
    bends->addButton(rzmtbtBendFan);
    connect(rzmtbtBendTube, &QToolButton::clicked, this, [this] { BendTypeClick(rzmtbtBendTube); });
    connect(rzmtbtBendFan, &QToolButton::clicked, this, [this] { BendTypeClick(rzmtbtBendFan); });
    rzcbRotatePreview = new QCheckBox(rzpnRotateBand);
    rzcbRotatePreview->setObjectName(QStringLiteral("rzcbRotatePreview"));
    rzcbRotatePreview->setGeometry(40, 36, 160, 20);
    rzcbRotatePreview->setChecked(true);
    // Hiding the band hides the angle entry, the bend buttons and the preview box with it, which
    // suits the Normal type checked above.
    rzpnRotateBand->hide();
}

// Builds two submenus of seven actions from one table. The handler tells copy from move, and the
// tag stored in the action's data tells the type.
void TMoveCopyForm::buildMenus()
{
    MoveCopyPopupMenu = new QMenu(this);
    MoveCopyPopupMenu->setObjectName(QStringLiteral("MoveCopyPopupMenu"));
    // Menu order and Tags; the Rotating mirror items keep their two names.
    struct Item {
        const char* copy;
        const char* move;
        int tag;
    };
    // The tags follow the menu's order, which is not that of the type buttons: LRMirror1 has tag
    // 3, while rzmtbtLRMirror has index 1. Subtracting one from a tag therefore does not give a
    // button index.
    const Item items[7] = { { "Nomal1", "Nomal2", 1 }, { "TBMirror1", "TBMirror2", 2 }, { "LRMirror1", "LRMirror2", 3 },
        { "RotationMirror1", "RotatingMirror1", 4 }, { "Rotate1801", "Rotate1802", 5 }, { "Rotate1", "Rotate2", 6 },
        { "Bend1", "Bend2", 7 } };
    Copy1 = MoveCopyPopupMenu->addMenu(QString());
    Copy1->setObjectName(QStringLiteral("Copy1"));
    Move1 = MoveCopyPopupMenu->addMenu(QString());
    Move1->setObjectName(QStringLiteral("Move1"));
    for (int i = 0; i < 7; ++i) {
        const Item& item = items[i];
        CopyItems[size_t(i)] = Copy1->addAction(QString());
        CopyItems[size_t(i)]->setObjectName(QLatin1String(item.copy));
        CopyItems[size_t(i)]->setData(item.tag);
        // Captured by value, so each connection keeps its own action after the loop has moved on.
        QAction* copyItem = CopyItems[size_t(i)];
        connect(copyItem, &QAction::triggered, this, [this, copyItem] { Nomal1Click(copyItem); });
        MoveItems[size_t(i)] = Move1->addAction(QString());
        MoveItems[size_t(i)]->setObjectName(QLatin1String(item.move));
        MoveItems[size_t(i)]->setData(item.tag);
        QAction* moveItem = MoveItems[size_t(i)];
        connect(moveItem, &QAction::triggered, this, [this, moveItem] { Nomal2Click(moveItem); });
    }
}
