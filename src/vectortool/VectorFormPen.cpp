// The pen of the selected objects as the edit panel changes it: the width
// (chosen, typed or stepped), the pen style, the typed dash lengths and the
// arrow heads.
#include "vectortool/VectorForm.h"

#include "foundation/Configuration.h"

#include "foundation/EditConventions.h"
#include "foundation/StringTable.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecPenEditor.h"
#include "vector/VectorUndo.h"
#include "vectortool/PenBoxItems.h"
#include "vectortool/VectorToolGlyphs.h"
#include "vectortool/ZigZagDialog.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

namespace {

// String entries of the edit panel's anti-aliasing box, shared with the draw
// panel's box.
constexpr int AntialiasHint = 93;
constexpr int AntialiasCaption = 162;

// The lowest value is 1, so the arrow controls cannot yield a size of zero. A value set from code
// outside the range is moved to the nearest limit.
QSpinBox* capSpin(QWidget* parent, const QString& name, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(1, maximum);
    return spin;
}

// Calls enter for Return and Enter in the watched widget, which does not
// see them.
class EnterFilter : public QObject {
public:
    // The owner becomes the filter's parent and deletes it. Whatever the callback captures must
    // live as long as the owner does.
    EnterFilter(QObject* owner, std::function<void()> enter) : QObject(owner), enter_(std::move(enter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enter_();
                // Returning true ends the handling of the key, so the watched widget does not act
                // on Enter a second time in its own way.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> enter_;
};

} // namespace

QToolButton* TVectorForm::stepButton(QWidget* parent, const char* name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    return button;
}

QComboBox* TVectorForm::widthBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Typed text does not become a new row. The handlers address rows by index and put a width
    // that was typed or stepped into the first row, so the order of the rows here must stay as it
    // is.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({ tr("Other"), QStringLiteral("--------"), QStringLiteral("0.25"), QStringLiteral("0.5"),
        QStringLiteral("0.75") });
    for (int width : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50 })
        box->addItem(QString::number(width));
    return box;
}

// The row number is the pen style itself: it picks the glyph and goes on to SetLineStyle. The
// zigzag entry is therefore added at the end, where leaving it out does not shift the others.
QComboBox* TVectorForm::styleBox(QWidget* parent, const char* name, bool zigzag)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems({ QStringLiteral("SOLID"), QStringLiteral("DASH"), QStringLiteral("DOT"), QStringLiteral("DASHDOT"),
        QStringLiteral("DASHDOTDOT"), QStringLiteral("ARROW") });
    if (zigzag)
        box->addItem(QStringLiteral("ZIGZAG"));
    for (int i = 0; i < box->count(); ++i)
        box->setItemIcon(i, PenStyleGlyph(i));
    box->setIconSize(QSize(48, 12));
    return box;
}

// Installs a filter that belongs to the widget, so it goes away together with it and needs no
// removal.
void TVectorForm::onEnter(QWidget* widget, std::function<void()> enter)
{
    widget->installEventFilter(new EnterFilter(widget, std::move(enter)));
}

// Lays out six edits as three rows of two, with a label before each edit. For i = 3 the pair is 2,
// the row is row + 1, the label sits in column 2 and the edit in column 3; with the edit panel's
// patterns they are named stSet2g and eSet_3.
void TVectorForm::dashEdits(QWidget* parent, QGridLayout* grid, int row, std::array<QLineEdit*, 6>& edits,
    std::array<QLabel*, 6>& labels, const QString& editName, const QString& labelName)
{
    for (int i = 0; i < 6; ++i) {
        const int pair = i / 2 + 1;
        labels[size_t(i)] = new QLabel(Strings.GetString(i % 2 ? 103 : 102), parent);
        labels[size_t(i)]->setObjectName(labelName.arg(pair).arg(i % 2 ? 'g' : 'd'));
        edits[size_t(i)] = new QLineEdit(parent);
        edits[size_t(i)]->setObjectName(editName.arg(i));
        SelectTextOnClick(edits[size_t(i)]);
        grid->addWidget(labels[size_t(i)], row + i / 2, (i % 2) * 2);
        grid->addWidget(edits[size_t(i)], row + i / 2, (i % 2) * 2 + 1);
    }
    edits[0]->setText(QStringLiteral("0 pt"));
}

// Fills the caller's struct with the new controls, which belong to the returned panel. The suffix
// keeps the object names of different panels apart. The panel starts hidden; EditPenStyleBoxChange
// shows the edit panel's one when the arrow style is chosen.
QWidget* TVectorForm::arrowControls(QWidget* parent, const QString& suffix, TArrowControls& controls)
{
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("VectorArrow"));
    controls.Fill = new QCheckBox(texts.GetString(0), panel);
    controls.Fill->setObjectName(QStringLiteral("cbArrowFill") + suffix);
    controls.Both = new QCheckBox(texts.GetString(1), panel);
    controls.Both->setObjectName(QStringLiteral("cbArrowBoth") + suffix);
    controls.Scale = capSpin(panel, QStringLiteral("rzspCapWidthScale") + suffix, 30);
    controls.Width = capSpin(panel, QStringLiteral("rzspCapWidth") + suffix, 50);
    controls.Height = capSpin(panel, QStringLiteral("rzspCapHeight") + suffix, 50);
    row->addWidget(controls.Fill);
    row->addWidget(controls.Both);
    // Each size says what it sets; the label gives the spin box the focus.
    int text = 2;
    for (QSpinBox* spin : { controls.Scale, controls.Width, controls.Height }) {
        auto* label = new QLabel(texts.GetString(text++), panel);
        // The first four letters are cut off, so rzspCapWidthEdit gets the label lbCapWidthEdit.
        label->setObjectName(QStringLiteral("lb") + spin->objectName().mid(4));
        label->setBuddy(spin);
        row->addWidget(label);
        row->addWidget(spin);
    }
    panel->hide();
    return panel;
}

// Sizes lose their fraction here, so 2.7 is shown as 2 and Cap gives back 2. Setting the spin
// boxes emits valueChanged, so a caller whose handlers are connected has to hold them off
// meanwhile.
void TArrowControls::Show(const TArrowCap& cap) const
{
    Fill->setChecked(cap.Fill != 0);
    Both->setChecked(cap.Both != 0);
    Scale->setValue(int(cap.WidthScale));
    Width->setValue(int(cap.Width));
    Height->setValue(int(cap.Height));
}

TArrowCap TArrowControls::Cap() const
{
    // Fields without a control keep the defaults of TArrowCap.
    TArrowCap cap;
    cap.Fill = Fill->isChecked() ? 1 : 0;
    cap.Both = Both->isChecked() ? 1 : 0;
    cap.WidthScale = Scale->value();
    cap.Width = Width->value();
    cap.Height = Height->value();
    return cap;
}

void TVectorForm::penRow(QWidget* parent, QGridLayout* grid, const QString& prefix, QComboBox*& width,
    QToolButton*& down, QToolButton*& up, QComboBox*& style, const char* styleName, bool zigzag)
{
    // The text behind qPrintable lives until the end of the statement, which is enough because
    // widthBox turns it into the object name during the call.
    width = widthBox(parent, qPrintable(prefix + QStringLiteral("PenComboBox")));
    down = stepButton(parent, qPrintable(prefix + QStringLiteral("PenThickSpinButtonBottom")), Qt::DownArrow);
    up = stepButton(parent, qPrintable(prefix + QStringLiteral("PenThickSpinButtonTop")), Qt::UpArrow);
    style = styleBox(parent, styleName, zigzag);
    grid->addWidget(width, 0, 0);
    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    steps->addWidget(up);
    steps->addWidget(down);
    grid->addLayout(steps, 0, 1);
    grid->addWidget(style, 0, 2, 1, 2);
}

// Builds the pen part of the edit panel in one grid: the pen row at 0, the dash edits in rows 1 to
// 3, the arrow controls in 4, smoothing and pen shape in 5. The signals are connected last, so the
// starting values set here do not reach the selected objects.
void TVectorForm::buildPenControls(QLayout* layout)
{
    auto* pen = new QWidget(EditPanel);
    pen->setObjectName(QStringLiteral("pnEditPen"));
    auto* grid = new QGridLayout(pen);
    grid->setContentsMargins(0, 0, 0, 0);
    penRow(pen, grid, QStringLiteral("Edit"), EditPenComboBox, EditPenThickDown, EditPenThickUp, EditPenStyleBox,
        "EditPenStyleBox", true);
    EditPenComboBox->setCurrentIndex(WidthOne);
    dashEdits(pen, grid, 1, eSet, stSet, QStringLiteral("eSet_%1"), QStringLiteral("stSet%1%2"));
    for (int i = 0; i < 6; ++i)
        connect(eSet[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { eSetKeyDown(i); });
    pnArrowEdit = arrowControls(pen, QStringLiteral("Edit"), editArrow_);
    pnArrowEdit->setObjectName(QStringLiteral("pnArrowEdit"));
    grid->addWidget(pnArrowEdit, 4, 0, 1, 4);
    cbObjAntialiasing2 = new QCheckBox(Strings.GetString(AntialiasCaption), pen);
    cbObjAntialiasing2->setObjectName(QStringLiteral("cbObjAntialiasing2"));
    cbObjAntialiasing2->setToolTip(Strings.GetString(AntialiasHint));
    rzbtnPenShape = new QToolButton(pen);
    rzbtnPenShape->setObjectName(QStringLiteral("rzbtnPenShape"));
    rzbtnPenShape->setPopupMode(QToolButton::MenuButtonPopup);
    auto* shapes = new QMenu(rzbtnPenShape);
    shapes->setObjectName(QStringLiteral("pumnPenShape"));
    mnitemRound = shapes->addAction(PenShapeGlyph(0), tr("Round"));
    mnitemFlat = shapes->addAction(PenShapeGlyph(1), tr("Flat"));
    rzbtnPenShape->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rzbtnPenShape->setMenu(shapes);
    // This reads the text and icon of the two menu actions, so both must exist by now.
    ShowPenShape(1);
    grid->addWidget(cbObjAntialiasing2, 5, 0, 1, 2);
    grid->addWidget(rzbtnPenShape, 5, 2, 1, 2);
    layout->addWidget(pen);

    connect(cbObjAntialiasing2, &QCheckBox::clicked, this, &TVectorForm::cbObjAntialiasing2Click);
    // The button has no action of its own: a click on its face opens the same menu as the arrow
    // beside it.
    connect(rzbtnPenShape, &QToolButton::clicked, rzbtnPenShape, &QToolButton::showMenu);
    connect(mnitemRound, &QAction::triggered, this, [this] { mnitemRoundClick(true); });
    connect(mnitemFlat, &QAction::triggered, this, [this] { mnitemRoundClick(false); });

    // activated reports choices by the user and not setCurrentIndex calls, so the handlers may
    // move the box to another row without being called again.
    connect(EditPenComboBox, &QComboBox::activated, this, &TVectorForm::EditPenComboBoxCloseUp);
    // The keys arrive at the box's inner line edit, so that is the widget to watch.
    onEnter(EditPenComboBox->lineEdit(), [this] { EditPenComboBoxEnter(); });
    connect(EditPenThickDown, &QToolButton::clicked, this, [this] { EditPenThickStep(false); });
    connect(EditPenThickUp, &QToolButton::clicked, this, [this] { EditPenThickStep(true); });
    connect(EditPenStyleBox, &QComboBox::activated, this, &TVectorForm::EditPenStyleBoxChange);
    for (QCheckBox* box : { cbArrowFillEdit, cbArrowBothEdit })
        connect(box, &QCheckBox::clicked, this, &TVectorForm::arrowEditChange);
    // Unlike clicked on the check boxes, valueChanged is also emitted when code sets a value;
    // arrowEditChange relies on EditPanelLive to tell the two apart.
    for (QSpinBox* spin : { rzspCapWidthScaleEdit, rzspCapWidthEdit, rzspCapHeightEdit })
        connect(spin, &QSpinBox::valueChanged, this, &TVectorForm::arrowEditChange);
}

// Needs a form, so callers check form_ first. The editor works on the form's own object list for
// the current layer; without VecDraw it gets no undo store.
TVecPenEditor TVectorForm::penEditor()
{
    return TVecPenEditor(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), VecDraw ? &VecDraw->UndoOf(*form_) : nullptr);
}

void TVectorForm::penChanged()
{
    objectsChanged();
    // The focus goes back to the picture so that the keys work there again after the width box was
    // used.
    if (form_ && form_->iMainImage)
        form_->iMainImage->setFocus();
}

void TVectorForm::EditPenComboBoxCloseUp(int index)
{
    // The row that stands for several widths is no width, so picking it moves on to the quarter
    // width.
    if (index == WidthSeveral)
        EditPenComboBox->setCurrentIndex(WidthQuarter);
    EditPenComboBox->setEditText(EditPenComboBox->currentText());
    // Picking the first row while it still holds its caption changes nothing, because that text is
    // no number. Once a width has been typed or stepped, the row holds it and can be chosen like
    // the others.
    ApplyEditPenWidth();
}

void TVectorForm::EditPenComboBoxEnter()
{
    bool ok = false;
    double width = EditPenComboBox->currentText().toDouble(&ok);
    if (!ok) {
        EditPenComboBox->setCurrentIndex(WidthOne);
        width = 1;
    } else {
        width = std::clamp(width, WidthLeast, WidthMost);
        EditPenComboBox->setItemText(WidthOther, QString::number(width));
        EditPenComboBox->setCurrentIndex(WidthOther);
    }
    EditPenComboBox->setEditText(EditPenComboBox->currentText());
    ApplyEditPenWidth();
}

void TVectorForm::EditPenThickStep(bool up)
{
    if (!form_)
        return;
    // Several objects may differ in width, so a step is passed in place of a width and the box
    // goes to the WidthSeveral row rather than showing one number.
    if (form_->VectorState.SeveralSelected) {
        TVecPenEditor pen = penEditor();
        pen.SetPenWidth(true, up ? PenWidthStepUp : PenWidthStepDown);
        EditPenComboBox->setCurrentIndex(WidthSeveral);
        penChanged();
        return;
    }
    bool ok = false;
    const double width = EditPenComboBox->currentText().toDouble(&ok);
    if (!ok)
        return;
    const double stepped = StepWidthBox(width, up);
    // The stepped width need not be one of the listed ones, so it goes into the WidthOther row;
    // ApplyEditPenWidth then reads it back from the box's text.
    EditPenComboBox->setItemText(WidthOther, QString::number(stepped));
    EditPenComboBox->setCurrentIndex(WidthOther);
    ApplyEditPenWidth();
}

// The box's text is the source of the width, so the callers above set it first. Text without a
// number is ignored, and the focus then stays where it is.
void TVectorForm::ApplyEditPenWidth()
{
    bool ok = false;
    const double width = EditPenComboBox->currentText().toDouble(&ok);
    if (!ok || !form_)
        return;
    TVecPenEditor pen = penEditor();
    TVecDocumentState& state = form_->VectorState;
    if (state.SeveralSelected) {
        pen.SetPenWidth(true, width);
    } else {
        const int at = state.CurrentObjectIndex;
        pen.SetPenWidth(false, width, at);
        // The current index can be -1 or past the end, so it is checked before use. The dash
        // lengths are read back after the width was set, and the edits are refreshed from them.
        if (at >= 0 && size_t(at) < form_->VectorObjects().size())
            LoadDashLengths(*form_->VectorObjects()[size_t(at)], EditDashLengths);
        showDashEditor(EditPenStyleBox->currentIndex());
    }
    penChanged();
}

// Enter in one dash edit takes over the visible edits together, not just the one at this index. It
// then moves to the next visible edit, or to the picture after the last one.
void TVectorForm::eSetKeyDown(int at)
{
    if (!form_)
        return;
    int visible = 0;
    for (size_t i = 0; i < eSet.size(); ++i) {
        if (!eSet[i]->isVisible())
            continue;
        ++visible;
        double length = 0;
        // Unreadable text leaves the old length in place, and the line below writes that length
        // back into the edit.
        if (ReadDashLength(eSet[i]->text(), length))
            EditDashLengths[i] = length;
        eSet[i]->setText(DashText(EditDashLengths[i]));
    }
    if (visible > 0) {
        TVecPenEditor pen = penEditor();
        // The editor receives the number of visible edits and the whole array, not their
        // positions, so the visible edits need to be the leading ones.
        pen.ApplyCustomDash(visible, EditDashLengths);
        objectsChanged();
    }
    const size_t next = size_t(at) + 1;
    if (next < eSet.size() && eSet[next]->isVisible())
        eSet[next]->setFocus();
    else if (form_->iMainImage)
        form_->iMainImage->setFocus();
}

void TVectorForm::EditPenStyleBoxChange(int item)
{
    // Zigzag is set through its own dialog, so the dash edits, the arrow panel and the pen style
    // are left alone here.
    if (item == StyleZigzag && form_) {
        OpenZigZag(*this);
        return;
    }
    if (!form_ || item == StyleZigzag)
        return;
    for (QLineEdit* edit : eSet)
        edit->clear();
    pnArrowEdit->setVisible(item == StyleArrow);
    TArrowCap cap = DrawArrowCap;
    if (item == StyleArrow) {
        // Show changes three spin boxes in turn, and each change would call arrowEditChange with
        // the rest still holding old values. Clearing the flag holds that back, so the cap is
        // applied once, by SetLineStyle below.
        EditPanelLive = 0;
        editArrow_.Show(cap);
        EditPanelLive = 1;
    }
    TVecPenEditor pen = penEditor();
    pen.SetLineStyle(item, cap);
    const int at = form_->VectorState.CurrentObjectIndex;
    // Solid and arrow pens skip the reload. For the dashed styles the lengths are taken from the
    // current object after the new style was set, so the edits show what that style gave it.
    if (item != StyleSolid && item != StyleArrow && at >= 0 && size_t(at) < form_->VectorObjects().size())
        LoadDashLengths(*form_->VectorObjects()[size_t(at)], EditDashLengths);
    showDashEditor(item);
    objectsChanged();
}

void TVectorForm::arrowEditChange()
{
    // Ignores changes the panel makes itself while it shows an object's values, as otherwise they
    // would be applied to the selection as if the user had entered them.
    if (!EditPanelLive || !form_)
        return;
    TVecPenEditor pen = penEditor();
    pen.SetArrowCapParams(editArrow_.Cap());
    objectsChanged();
}

void TVectorForm::cbObjAntialiasing2Click(bool on)
{
    if (!EditPanelLive || !form_)
        return;
    penEditor().ApplySmoothingToSelection(on);
    objectsChanged();
}

void TVectorForm::mnitemRoundClick(bool round)
{
    if (!form_)
        return;
    // The choice goes to the selection first and then onto the button, whose shape 0 is round and
    // 1 is flat.
    penEditor().SetLineCapsRound(round);
    ShowPenShape(round ? 0 : 1);
    objectsChanged();
}

// The text and icon are copied from the menu action, so button and menu agree. A value other than
// 0 shows the flat shape. The selected objects are not touched.
void TVectorForm::ShowPenShape(int shape)
{
    const QAction* chosen = shape == 0 ? mnitemRound : mnitemFlat;
    rzbtnPenShape->setText(chosen->text());
    rzbtnPenShape->setIcon(chosen->icon());
}
