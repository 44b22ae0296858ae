/*
 * Runs the zigzag of the selected paths from the check of the selection to the kept or undone
 * result. OpenZigZag builds the engine on the canvas's objects and hands it to a modal dialog,
 * whose track bars hold the values in force; edits and type buttons feed into these and each
 * change asks the engine for a new preview. PrepareZigZag has to come before the dialog is shown,
 * since it starts the engine and sets the ranges. Every way out goes through finish, which ends
 * the engine once and puts the tool window back.
 */
#include "vectortool/ZigZagDialog.h"

#include "files/DesignDocument.h"
#include "foundation/Configuration.h"
#include "foundation/EditConventions.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"
#include "tools/MainMenu.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The tool window's message for a selection that cannot be zigzagged.
constexpr int NoZigZagMessage = 159;
constexpr int SegmentMost = 100;
// Below the tool window's button rows.
constexpr int DialogDrop = 65;

QSlider* trackBar(QWidget* parent, const char* name)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    return bar;
}

// A number box held to 0 .. its track bar's maximum: a value typed above it
// shows the maximum at once.
TNumEdit* numberEdit(QWidget* parent, const char* name)
{
    auto* edit = new TNumEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetIntegerOnly(false);
    edit->SetCheckRange(true);
    edit->SetValue(0);
    return edit;
}

} // namespace

// Builds the controls and connects them last, so nothing set here starts a preview. The dialog
// keeps references to tool and engine, so both must outlive it. The size bar gets its range only
// in PrepareZigZag, where the limit is known.
TZigZagDialog::TZigZagDialog(TVectorForm& tool, TVecZigZag& engine)
    : QDialog(&tool)
    , tool_(tool)
    , engine_(engine)
{
    setObjectName(QStringLiteral("ZigZagDialog"));
    setWindowTitle(tr("Zig Zag"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("ZigZag"));
    if (ProgramFont)
        setFont(*ProgramFont);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ZigZagPanel = new QWidget(this);
    ZigZagPanel->setObjectName(QStringLiteral("ZigZagPanel"));
    outer->addWidget(ZigZagPanel);
    auto* panel = new QVBoxLayout(ZigZagPanel);
    gbZigZag = new QGroupBox(ZigZagPanel);
    gbZigZag->setObjectName(QStringLiteral("gbZigZag"));
    panel->addWidget(gbZigZag);
    auto* grid = new QGridLayout(gbZigZag);
    lbZigZagSize = new QLabel(gbZigZag);
    lbZigZagSize->setObjectName(QStringLiteral("lbZigZagSize"));
    lbZigZagSegment = new QLabel(gbZigZag);
    lbZigZagSegment->setObjectName(QStringLiteral("lbZigZagSegment"));
    trbZigZagSize = trackBar(gbZigZag, "trbZigZagSize");
    trbZigZagSegment = trackBar(gbZigZag, "trbZigZagSegment");
    trbZigZagSegment->setRange(0, SegmentMost);
    edZigZagSize = numberEdit(gbZigZag, "edZigZagSize");
    edZigZagSegment = numberEdit(gbZigZag, "edZigZagSegment");
    edZigZagSegment->SetMax(SegmentMost);
    grid->addWidget(lbZigZagSize, 0, 0);
    grid->addWidget(trbZigZagSize, 0, 1);
    grid->addWidget(edZigZagSize, 0, 2);
    grid->addWidget(lbZigZagSegment, 1, 0);
    grid->addWidget(trbZigZagSegment, 1, 1);
    grid->addWidget(edZigZagSegment, 1, 2);
    auto* types = new QHBoxLayout;
    rbtnZigZagSmooth = new QRadioButton(gbZigZag);
    rbtnZigZagSmooth->setObjectName(QStringLiteral("rbtnZigZagSmooth"));
    rbtnZigZagCorner = new QRadioButton(gbZigZag);
    rbtnZigZagCorner->setObjectName(QStringLiteral("rbtnZigZagCorner"));
    rbtnFlower = new QRadioButton(gbZigZag);
    rbtnFlower->setObjectName(QStringLiteral("rbtnFlower"));
    rbtnZigZagSmooth->setChecked(true);
    for (QRadioButton* type : { rbtnZigZagSmooth, rbtnZigZagCorner, rbtnFlower }) {
        types->addWidget(type);
        // Uses clicked rather than toggled: clicked does not fire for setChecked, so TypeClick can
        // set the buttons without calling itself again.
        connect(type, &QRadioButton::clicked, this, [this, type] { TypeClick(type); });
    }
    grid->addLayout(types, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    btZigZagOK = new QPushButton(gbZigZag);
    btZigZagOK->setObjectName(QStringLiteral("btZigZagOK"));
    btZigZagClose = new QPushButton(gbZigZag);
    btZigZagClose->setObjectName(QStringLiteral("btZigZagClose"));
    // Enter in the edits applies the value; it must not end the dialog.
    for (QPushButton* button : { btZigZagOK, btZigZagClose }) {
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 3, 0, 1, 3);

    // The order is that of the string table: entry 0 is the box title, entry 3 the Run button,
    // entry 7 Flower. Moving a pair changes which string its control gets; the caption here serves
    // when the entry is empty.
    const std::pair<QWidget*, const char*> texts[] = { { gbZigZag, "Zig Zag" }, { lbZigZagSize, "Size" },
        { lbZigZagSegment, "Segment" }, { btZigZagOK, "Run" }, { btZigZagClose, "Cancel" },
        { rbtnZigZagSmooth, "Smooth" }, { rbtnZigZagCorner, "Corner" }, { rbtnFlower, "Flower" } };
    int index = 0;
    for (const auto& [control, caption] : texts) {
        QString text = Strings.GetString(index++);
        if (text.isEmpty())
            text = tr(caption);
        if (auto* box = qobject_cast<QGroupBox*>(control))
            box->setTitle(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
    }

    connect(trbZigZagSize, &QSlider::valueChanged, this, &TZigZagDialog::trbZigZagSizeChange);
    connect(trbZigZagSegment, &QSlider::valueChanged, this, &TZigZagDialog::trbZigZagSegmentChange);
    connect(edZigZagSize, &QLineEdit::returnPressed, this, &TZigZagDialog::edZigZagSizeEnter);
    connect(edZigZagSegment, &QLineEdit::returnPressed, this, &TZigZagDialog::edZigZagSegmentEnter);
    // Qt sends editingFinished after returnPressed on Enter too, so applyTyped compares before it
    // applies.
    for (QLineEdit* edit : { edZigZagSize, edZigZagSegment })
        connect(edit, &QLineEdit::editingFinished, this, &TZigZagDialog::applyTyped);
    connect(btZigZagOK, &QPushButton::clicked, this, &TZigZagDialog::btZigZagOKClick);
    connect(btZigZagClose, &QPushButton::clicked, this, &TZigZagDialog::btZigZagCloseClick);
}

void TZigZagDialog::PrepareZigZag(int limit)
{
    // Comes first because the starting segment count below, and the segment rule later, depend on
    // SelectionState.
    engine_.BeginZigZag(SelectionState);
    // Blocked to the end of the method: setting ranges and values would otherwise run the change
    // slots and preview half-set controls.
    const QSignalBlocker size(trbZigZagSize), segment(trbZigZagSegment);
    edZigZagSize->SetValue(0);
    // A negative limit becomes 0, which leaves 0 as the single possible size.
    trbZigZagSize->setRange(0, std::max(0, limit));
    edZigZagSize->SetMax(trbZigZagSize->maximum());
    trbZigZagSize->setValue(0);
    const int segments = SelectionState != ZigZagAllOpen ? 4 : 0;
    edZigZagSegment->SetValue(segments);
    trbZigZagSegment->setValue(segments);
    // Visibility and height are noted before the panel is hidden and the window refitted, as
    // RestoreToolWindow needs the earlier values. isHidden tells whether the panel itself was
    // hidden, whatever the state of its parents.
    editPanelShown_ = tool_.EditPanel && !tool_.EditPanel->isHidden();
    savedToolHeight_ = tool_.height();
    if (tool_.EditPanel)
        tool_.EditPanel->hide();
    // The tool window keeps its menu and the room the dialog's panel takes.
    tool_.fitToPanel();
    tool_.resize(tool_.width(), tool_.height() + ZigZagPanel->sizeHint().height());
    // Under the tool window's menu, at the tool palette's left inside its
    // border.
    const int left = MainMenuForm
        ? MainMenuForm->x() + (MainMenuForm->frameGeometry().width() - MainMenuForm->width()) / 2
        : tool_.x();
    const int menu = (tool_.VectorMenuPanel ? tool_.VectorMenuPanel->height() : 0)
        + (tool_.RzSeparator ? tool_.RzSeparator->height() : 0);
    move(left, tool_.y() + menu + DialogDrop);
}

// Undoes the tool window changes of PrepareZigZag. A saved height of 0 means nothing was prepared,
// and the height is then left alone.
void TZigZagDialog::RestoreToolWindow()
{
    if (tool_.EditPanel && editPanelShown_)
        tool_.EditPanel->show();
    if (savedToolHeight_ > 0)
        tool_.resize(tool_.width(), savedToolHeight_);
}

int TZigZagDialog::zigZagType() const
{
    if (rbtnZigZagSmooth->isChecked())
        return ZigZagSmooth;
    if (rbtnZigZagCorner->isChecked())
        return ZigZagCorner;
    return rbtnFlower->isChecked() ? ZigZagFlower : ZigZagSmooth;
}

// Reads the track bars, not the edits, so a handler must bring its bar up to date before calling
// this.
void TZigZagDialog::preview()
{
    engine_.ApplyZigZagPreview(trbZigZagSegment->value(), zigZagType(), trbZigZagSize->value());
    tool_.repaintView();
}

// Writing the edit does not loop back here, since only Enter and leaving the edit are connected.
void TZigZagDialog::trbZigZagSizeChange(int position)
{
    edZigZagSize->SetValue(position);
    preview();
}

void TZigZagDialog::trbZigZagSegmentChange(int position)
{
    // The rule may replace the position according to the selection. The bar is then moved with its
    // signal blocked, so this slot does not run a second time for the corrected value.
    const int held = ZigZagSegmentRule(position, SelectionState);
    if (held != position) {
        const QSignalBlocker quiet(trbZigZagSegment);
        trbZigZagSegment->setValue(held);
    }
    // Read back from the bar, which holds the value to its own range.
    edZigZagSegment->SetValue(trbZigZagSegment->value());
    preview();
}

// Drops the fraction, so 12.7 sets the bar to 12; text that is not a number counts as 0. The bar
// clamps the value to its range, and its blocked signal leaves the typed text alone and the
// preview to the call below.
void TZigZagDialog::edZigZagSizeEnter()
{
    const QSignalBlocker quiet(trbZigZagSize);
    trbZigZagSize->setValue(int(std::trunc(edZigZagSize->text().toDouble())));
    preview();
}

void TZigZagDialog::edZigZagSegmentEnter()
{
    // A typed count passes the same rule as a dragged one, and the edit shows the held value at
    // once.
    const int held = ZigZagSegmentRule(int(std::trunc(edZigZagSegment->text().toDouble())), SelectionState);
    edZigZagSegment->SetValue(held);
    const QSignalBlocker quiet(trbZigZagSegment);
    trbZigZagSegment->setValue(held);
    preview();
}

void TZigZagDialog::applyTyped()
{
    // An edit whose text already matches its bar is skipped, which spares a needless preview.
    if (edZigZagSize->text() != QString::number(trbZigZagSize->value()))
        edZigZagSizeEnter();
    if (edZigZagSegment->text() != QString::number(trbZigZagSegment->value()))
        edZigZagSegmentEnter();
}

void TZigZagDialog::TypeClick(QRadioButton* clicked)
{
    for (QRadioButton* type : { rbtnZigZagSmooth, rbtnZigZagCorner, rbtnFlower })
        type->setChecked(type == clicked);
    preview();
}

// Ends the zigzag and sets Result. The first call decides: after Run has finished, a later reject
// cannot undo what was kept.
void TZigZagDialog::finish(bool keep)
{
    if (finished_)
        return;
    finished_ = true;
    const bool inReach = engine_.EndZigZag(keep);
    // Run gives 1 only if the engine also reports the result in reach; otherwise Result is 0 as
    // after Cancel.
    Result = keep && inReach ? 1 : 0;
    // The tool window is back in shape before the modal message opens.
    RestoreToolWindow();
    if (!inReach)
        ShowMessageCode(WarnBeyondVectorReach, mbOK);
}

void TZigZagDialog::btZigZagOKClick()
{
    // Has to precede finish, which keeps the last preview: a value still only typed would be lost.
    applyTyped();
    finish(true);
    accept();
}

void TZigZagDialog::btZigZagCloseClick()
{
    reject();
}

void TZigZagDialog::reject()
{
    // The engine ends before QDialog closes the window, so Result is set by the time the modal
    // loop returns.
    finish(false);
    QDialog::reject();
}

int ExecuteZigZagDialog(TVectorForm& tool, TVecZigZag& engine, int limit)
{
    TZigZagDialog dialog(tool, engine);
    dialog.PrepareZigZag(limit);
    // The main form's own modal runner is used when one is set, otherwise Qt's.
    if (MainForm && MainForm->ExecModal)
        MainForm->ExecModal(dialog);
    else
        dialog.exec();
    // However the dialog ended, nothing is left half done.
    if (engine.Active())
        dialog.reject();
    // Result is returned rather than the dialog code, because Run also accepts the dialog when the
    // zigzag was out of reach.
    return dialog.Result;
}

void OpenZigZag(TVectorForm& tool)
{
    TMainImageForm* form = tool.form_;
    if (!form || !VecDraw)
        return;
    const int w = form->iMainImage ? form->iMainImage->GetCanvasWidth() : 0;
    const int h = form->iMainImage ? form->iMainImage->GetCanvasHeight() : 0;
    const int32_t key = TVecDraw::LayerKeyOf(*form);
    TVecZigZag engine(form->VectorObjects(), key, &VecDraw->UndoOf(*form), w, h);
    if (!engine.CanZigZag()) {
        tool.errorMessage(tool.Strings.GetString(NoZigZagMessage));
        tool.UpdatePanels();
        return;
    }
    // The size limit is half the shorter canvas side: 800 by 600 gives 300. Without an image both
    // sides are 0, and so is the limit.
    ExecuteZigZagDialog(tool, engine, (w / 2 < h / 2 ? w : h) / 2);
    // Done after Run and Cancel alike, and before objectsChanged so that it finds the selection
    // state renewed.
    RefreshSelectionState(form->VectorObjects(), key, form->VectorState);
    tool.objectsChanged();
}
