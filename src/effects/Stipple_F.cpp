/*
 * Keeps the stipple tool's settings in step between its buttons, boxes, popup menu and the
 * settings file. InitForm puts the window in a plain line state, then ReadIni loads the saved
 * values and the type controls are adjusted to them. Either way of picking a type ends in
 * rzmtbtTypeClick, and palette clicks arrive in ChoiceColorChanged, which sets the current colour
 * and may also add to the colour selector. CloseTool saves settings and selector colours, but only
 * after InitForm has run to its end.
 */
#include "effects/Stipple_F.h"

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/SelectorGlyphs.h"
#include "effects/EffectCanvas.h"
#include "effects/EffectControls.h"
#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/WaitCursor.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TStippleForm* StippleForm = nullptr;

namespace {

enum StippleText { TxtStippleSelect = 1, TxtStippleColor = 3, TxtStippleHorz = 4, TxtStippleVert = 5,
    TxtStippleAngle = 6, TxtStipplePattern = 7 };
enum StippleCommonText { CmnStippleNew = 11, CmnStippleAll = 12, CmnStippleBlockDown = 13, CmnStippleBlock = 14,
    CmnStippleInsertDown = 15, CmnStippleInsert = 16, CmnStippleLine = 28, CmnStippleMax = 39, CmnStippleMin = 40,
    CmnStippleRect = 45, CmnStippleBefore = 57, CmnStippleCircle = 62 };
// The message shown when pattern is picked while no area is selected.
constexpr int StipplePatternMessage = 16;
// Turns degrees into radians: 90 becomes about 1.5708.
constexpr double StippleRadians = 3.141592653589793 / 180;

QToolButton* stippleButton(QWidget* parent, const char* name, const QString& text, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setCheckable(checkable);
    return b;
}

QLabel* stippleLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Callers may use MainImageForm->WorkArea without further checks once this has returned true.
bool hasWorkArea()
{
    const TMainImageForm* c = MainImageForm;
    return c && c->WorkArea && c->WorkArea->Mask;
}

} // namespace

TStippleForm::TStippleForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("StippleForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Stipple"));
    auto common = [](int i) { return CommonStrings.GetString(i); };
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    rzcbSelectColor = new QCheckBox(Strings.GetString(TxtStippleSelect), this);
    rzcbSelectColor->setObjectName(QStringLiteral("rzcbSelectColor"));
    root->addWidget(rzcbSelectColor);
    stColorSelector = new TColorSelector(this);
    stColorSelector->setObjectName(QStringLiteral("stColorSelector"));
    stColorSelector->SetXSquares(4);
    stColorSelector->SetYSquares(2);
    stColorSelector->setMinimumSize(100, 40);
    root->addWidget(stColorSelector);
    auto* row = new QHBoxLayout;
    sbNew = stippleButton(this, "sbNew", common(CmnStippleNew), false);
    sbAll = stippleButton(this, "sbAll", common(CmnStippleAll), false);
    sbOne = stippleButton(this, "sbOne", common(CmnStippleBlock), true);
    sbDelete = stippleButton(this, "sbDelete", common(CmnStippleInsert), true);
    sbBefore = stippleButton(this, "sbBefore", common(CmnStippleBefore), false);
    PutGlyphOnButton(sbNew, SelectorGlyph(TSelectorGlyph::New));
    PutGlyphOnButton(sbAll, SelectorGlyph(TSelectorGlyph::All));
    PutGlyphOnButton(sbOne, SelectorGlyph(TSelectorGlyph::Block));
    PutGlyphOnButton(sbDelete, SelectorGlyph(TSelectorGlyph::Insert));
    PutGlyphOnButton(sbBefore, SelectorGlyph(TSelectorGlyph::Before));
    for (QToolButton* b : { sbNew, sbAll, sbOne, sbDelete, sbBefore }) {
        row->addWidget(b);
        // The selector buttons start disabled; rzcbSelectColorClick switches them with the check
        // box.
        b->setEnabled(false);
    }
    root->addLayout(row);

    auto* types = new QHBoxLayout;
    const char* typeNames[4] = { "rzmtbtLine", "rzmtbtCircle", "rzmtbtRectangle", "rzmtbtPattern" };
    const QString typeTexts[4] = { QStringLiteral("L"), QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("P") };
    const QString typeHints[4] = { common(CmnStippleLine), common(CmnStippleCircle), common(CmnStippleRect),
        Strings.GetString(TxtStipplePattern) };
    for (int tag = 0; tag < 4; ++tag) {
        QToolButton* b = stippleButton(this, typeNames[tag], typeTexts[tag], true);
        b->setToolTip(typeHints[tag]);
        // Buttons with this flag and the same parent release one another. The checkable sbOne and
        // sbDelete lack the flag, so they keep their own state.
        b->setAutoExclusive(true);
        TypeButtons[size_t(tag)] = b;
        types->addWidget(b);
        // clicked comes from a user's click and not from setChecked, so InitForm and ShowType can
        // move the mark without starting another type change.
        connect(b, &QToolButton::clicked, this, [this, tag] { rzmtbtTypeClick(tag); });
    }
    root->addLayout(types);

    auto* grid = new QGridLayout;
    lbMax = stippleLabel(this, "lbMax", common(CmnStippleMax));
    lbMin = stippleLabel(this, "lbMin", common(CmnStippleMin));
    lbGapHorz = stippleLabel(this, "lbGapHorz", Strings.GetString(TxtStippleHorz));
    lbGapVert = stippleLabel(this, "lbGapVert", Strings.GetString(TxtStippleVert));
    lbAngle = stippleLabel(this, "lbAngle", Strings.GetString(TxtStippleAngle));
    lbColor = stippleLabel(this, "lbColor", Strings.GetString(TxtStippleColor));
    spMaxEdit = MakeEffectSpin(this, "spMaxEdit", 10);
    spMinEdit = MakeEffectSpin(this, "spMinEdit", 1);
    spHorzEdit = MakeEffectSpin(this, "spHorzEdit", 20);
    spVertEdit = MakeEffectSpin(this, "spVertEdit", 20);
    spMaxEdit->setRange(StippleSizeLow, StippleSizeHigh);
    spMinEdit->setRange(StippleSizeLow, StippleSizeHigh);
    spHorzEdit->setRange(StippleGapLow, StippleGapHigh);
    spVertEdit->setRange(StippleGapLow, StippleGapHigh);
    cbAngle = new QComboBox(this);
    cbAngle->setObjectName(QStringLiteral("cbAngle"));
    // The box must be editable before lineEdit() is used further down, since a fixed combo box has
    // none. NoInsert keeps typed angles out of the list of eight, 0 to 315 in steps of 45.
    cbAngle->setEditable(true);
    cbAngle->setInsertPolicy(QComboBox::NoInsert);
    for (int a = 0; a < 360; a += 45)
        cbAngle->addItem(QString::number(a));
    UserShape = new QFrame(this);
    UserShape->setObjectName(QStringLiteral("UserShape"));
    UserShape->setFrameShape(QFrame::Box);
    UserShape->setFixedSize(36, 20);
    UserShape->setAutoFillBackground(true);
    grid->addWidget(lbMax, 0, 0);
    grid->addWidget(spMaxEdit, 0, 1);
    grid->addWidget(lbMin, 0, 2);
    grid->addWidget(spMinEdit, 0, 3);
    grid->addWidget(lbGapHorz, 1, 0);
    grid->addWidget(spHorzEdit, 1, 1);
    grid->addWidget(lbGapVert, 1, 2);
    grid->addWidget(spVertEdit, 1, 3);
    grid->addWidget(lbAngle, 2, 0);
    grid->addWidget(cbAngle, 2, 1);
    grid->addWidget(lbColor, 2, 2);
    grid->addWidget(UserShape, 2, 3);
    root->addLayout(grid);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto* typeItems = new QActionGroup(PopupMenu);
    int tag = 0;
    for (const char* name : { "subLine1", "subCircle1", "subRect1", "subPattern1" }) {
        QAction* item = PopupMenu->addAction(QString());
        item->setObjectName(QString::fromLatin1(name));
        item->setData(tag);
        item->setCheckable(true);
        typeItems->addAction(item);
        connect(item, &QAction::triggered, this, [this, tag] { subLine1Click(tag); });
        ++tag;
    }
    ApplyProgramFont(this);
    resize(ClientWidth, ClientHeight);

    spMaxEdit->installEventFilter(this);
    spMinEdit->installEventFilter(this);
    // Typed keys in an editable combo box go to its line edit, so the filter is placed there and
    // not on cbAngle.
    cbAngle->lineEdit()->installEventFilter(this);
    connect(rzcbSelectColor, &QCheckBox::clicked, this, &TStippleForm::rzcbSelectColorClick);
    connect(sbNew, &QToolButton::clicked, this, &TStippleForm::sbNewClick);
    connect(sbAll, &QToolButton::clicked, this, &TStippleForm::sbAllClick);
    connect(sbOne, &QToolButton::clicked, this, &TStippleForm::sbOneClick);
    connect(sbDelete, &QToolButton::clicked, this, &TStippleForm::sbDeleteClick);
    connect(sbBefore, &QToolButton::clicked, this, &TStippleForm::sbBeforeClick);
    connect(cbAngle, &QComboBox::currentTextChanged, this, &TStippleForm::cbAngleChange);
    StippleForm = this;
}

TStippleForm::~TStippleForm()
{
    ReleaseCanvasPen(tiStipple);
    if (StippleForm == this)
        StippleForm = nullptr;
}

void TStippleForm::InitForm(int)
{
    resize(ClientWidth, ClientHeight);
    TMainImageForm* canvas = MainImageForm;
    stColorSelector->SetPalette(canvas ? canvas->Palette.get() : nullptr);
    rzcbSelectColor->setChecked(false);
    // Called by hand because setChecked does not emit clicked; it disables the selector buttons
    // and enables the angle box.
    rzcbSelectColorClick();
    Type = stLine;
    TypeButtons[0]->setChecked(true);
    // Type is already line at this point, so the colour also reaches the swatch. Index 2 is used
    // when there is no palette window.
    ChoiceColorChanged(PaletteForm && PaletteForm->DIB256Palette ? PaletteForm->DIB256Palette->GetChoiceIndex() : 2);
    // Forgets the index just set, so that the first real palette click cannot start a block from
    // it.
    lastPaletteIndex_ = -1;
    ReadIni();
    ShowType();
    UpdateTypeControls();
    KeepCanvasPen(tiStipple);
    opened_ = true;
}

bool TStippleForm::CloseTool(bool)
{
    // If InitForm never finished, the boxes hold only start values, and saving them would
    // overwrite the user's file.
    if (opened_) {
        WriteIni();
        stColorSelector->SaveToFile(StippleSettingsFile(), QStringLiteral("ColorSelect"));
    }
    ReleaseCanvasPen(tiStipple);
    if (MainMenuForm)
        MainMenuForm->setFocus();
    return true;
}

// Loads the values into boxes and fields but does not show the type; InitForm does that next
// through ShowType and UpdateTypeControls.
void TStippleForm::ReadIni()
{
    const TStippleSettings s = ReadStippleSettings(StippleSettingsFile());
    SizeMax = s.SizeMax;
    SizeMin = s.SizeMin;
    spMaxEdit->setValue(SizeMax);
    spMinEdit->setValue(SizeMin);
    spHorzEdit->setValue(s.GapHorz);
    spVertEdit->setValue(s.GapVert);
    cbAngle->setEditText(QString::number(s.Degree));
    // Called directly because unchanged text sends no signal: if the box already shows "0", Angle
    // would otherwise not be set. A whole angle such as 45.0 is written as "45", which
    // StippleAngleOf can read.
    cbAngleChange();
    Type = s.Type;
}

void TStippleForm::WriteIni()
{
    TStippleSettings s;
    s.Type = Type;
    // The sizes come from the fields, which spEditKeyDown has kept in order, while the gaps are
    // taken straight from their boxes. Angle text that is not a number is saved as 0.
    s.SizeMax = SizeMax;
    s.SizeMin = SizeMin;
    s.GapHorz = spHorzEdit->value();
    s.GapVert = spVertEdit->value();
    bool ok = false;
    const double degree = cbAngle->currentText().trimmed().toDouble(&ok);
    s.Degree = ok ? degree : 0;
    WriteStippleSettings(StippleSettingsFile(), s);
}

// Marks the button and the popup item of the current type. Both are looked up by the type's
// number, so they must be created in the order of TStippleType.
void TStippleForm::ShowType()
{
    if (Type < stLine || Type > stPattern)
        return;
    TypeButtons[size_t(Type)]->setChecked(true);
    PopupMenu->actions()[Type]->setChecked(true);
}

// Adjusts the other controls to the type. Line has no use for the vertical gap. Pattern needs a
// selected area; without one the type goes back to line and a message says so, which means Type
// may differ after this call.
void TStippleForm::UpdateTypeControls()
{
    spVertEdit->setEnabled(Type != stLine);
    if (Type == stPattern && !hasWorkArea()) {
        TypeButtons[0]->setChecked(true);
        Type = stLine;
        spVertEdit->setEnabled(false);
        TMessageRequest request;
        request.PlainBox = true;
        request.Text = MessageStrings.GetString(StipplePatternMessage);
        RunMessageDialog(request);
        return;
    }
    if (Type != stPattern) {
        showSwatch(StippleColor, true);
        return;
    }
    showSwatch(0, false);
    const QRect& b = MainImageForm->WorkArea->Bounds;
    // For a pattern the gaps become the width and height of the selected area. The boxes hold them
    // to 1..999, so an area 1200 wide gives 999.
    spHorzEdit->setValue(b.width());
    spVertEdit->setValue(b.height());
}

void TStippleForm::showSwatch(uint32_t colour, bool enabled)
{
    QPalette p = UserShape->palette();
    // The colour has red in its low byte, then green, then blue: 0x0080FF is red 255, green 128,
    // blue 0.
    p.setColor(QPalette::Window, QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    UserShape->setPalette(p);
    UserShape->setEnabled(enabled);
}

void TStippleForm::rzmtbtTypeClick(int tag)
{
    Type = tag;
    UpdateTypeControls();
    // Runs after UpdateTypeControls, which may have turned pattern back into line, so that button
    // and menu mark the type really in force.
    ShowType();
}

void TStippleForm::subLine1Click(int tag)
{
    if (tag < 0 || tag > 3)
        return;
    // Picking from the menu does not press the button, so it is checked here before the shared
    // handler runs.
    TypeButtons[size_t(tag)]->setChecked(true);
    rzmtbtTypeClick(tag);
}

void TStippleForm::ChoiceColorChanged(int index)
{
    const TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->Palette)
        return;
    // Keeps the low eight bits, so indexes wrap around: 256 becomes 0 and -1 becomes 255.
    index &= 0xFF;
    const int previous = lastPaletteIndex_;
    lastPaletteIndex_ = index;
    if (rzcbSelectColor->isChecked() && sbDelete->isChecked()) {
        // "Block Colors": every index since the last palette click as well.
        if (sbOne->isChecked() && previous >= 0 && previous != index) {
            // Walks from the previous index towards the new one in either direction and leaves out
            // both ends. From 10 to 14 it adds 11, 12 and 13, and the call after the loop adds 14;
            // from 14 to 10 it adds 13, 12 and 11, then 10.
            const int step = index > previous ? 1 : -1;
            for (int k = previous + step; k != index; k += step)
                stColorSelector->AddColor(k);
        }
        stColorSelector->AddColor(index);
        stColorSelector->Invalid();
    }
    // The current colour follows each palette click, whether or not the index also went into the
    // selector. The swatch is left alone for a pattern, which shows it disabled.
    StippleColorIndex = uint8_t(index);
    StippleColor = canvas->Palette->GetColorRef(index);
    if (Type != stPattern)
        showSwatch(StippleColor, true);
}

void TStippleForm::rzcbSelectColorClick()
{
    const bool on = rzcbSelectColor->isChecked();
    for (QToolButton* b : { sbNew, sbAll, sbOne, sbDelete, sbBefore })
        b->setEnabled(on);
    // The single angle is closed to editing while several colours are selected.
    cbAngle->setEnabled(!on);
}

void TStippleForm::sbNewClick()
{
    stColorSelector->Initial();
    stColorSelector->Invalid();
}

void TStippleForm::sbAllClick()
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas)
        return;
    TChoiceColor used;
    bool collected;
    {
        // The wait cursor lasts only for this block, while the image is searched. With a selected
        // area only the colours under its mask are collected, otherwise those of the image.
        const TWaitCursor wait;
        collected = hasWorkArea() ? canvas->CollectMaskedColors(used) : canvas->CollectUsedColors(used);
    }
    // If collecting failed, nothing is added and the selector keeps its colours.
    for (int k = 0; collected && k < used.Count; ++k)
        stColorSelector->AddColor(used.Codes[size_t(k)]);
    stColorSelector->Invalid();
}

void TStippleForm::sbOneClick()
{
    sbOne->setToolTip(CommonStrings.GetString(sbOne->isChecked() ? CmnStippleBlockDown : CmnStippleBlock));
}

void TStippleForm::sbDeleteClick()
{
    sbDelete->setToolTip(CommonStrings.GetString(sbDelete->isChecked() ? CmnStippleInsertDown : CmnStippleInsert));
}

void TStippleForm::sbBeforeClick()
{
    // Brings back the colours that CloseTool stored under the same section name; the two names
    // must stay equal.
    stColorSelector->LoadFromFile(StippleSettingsFile(), QStringLiteral("ColorSelect"));
    stColorSelector->Invalid();
}

// Keeps SizeMin <= SizeMax by holding the edited value to the other field. With SizeMax 10, a
// smallest size of 25 becomes 10; with SizeMin 5, a largest size of 3 becomes 5. The corrected
// number is shown in the box before it is stored.
void TStippleForm::spEditKeyDown(QSpinBox* edit)
{
    int v = edit->value();
    if (edit == spMinEdit) {
        if (v > SizeMax)
            v = SizeMax;
        edit->setValue(v);
        SizeMin = v;
    } else if (edit == spMaxEdit) {
        if (v < SizeMin)
            v = SizeMin;
        edit->setValue(v);
        SizeMax = v;
    }
}

void TStippleForm::angleFromText(bool)
{
    int32_t degrees = 0;
    if (!StippleAngleOf(cbAngle->currentText(), degrees)) {
        // Writing "0" changes the text and would call cbAngleChange again from inside itself; the
        // blocker prevents that. Angle is then set from 0, so text and value agree.
        const QSignalBlocker block(cbAngle);
        cbAngle->setEditText(QStringLiteral("0"));
        degrees = 0;
    }
    Angle = degrees * StippleRadians;
}

void TStippleForm::cbAngleChange()
{
    angleFromText(false);
}

bool TStippleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == spMaxEdit || watched == spMinEdit) {
                auto* spin = static_cast<QSpinBox*>(watched);
                // Enter is caught before the spin box handles it, so the typed text must be turned
                // into a value first; otherwise spEditKeyDown could read the old number.
                spin->interpretText();
                spEditKeyDown(spin);
                // Returning true ends the key press here, so neither the box nor the window acts
                // on Enter again.
                return true;
            }
            if (watched == cbAngle->lineEdit()) {
                angleFromText(true);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TStippleForm::closeEvent(QCloseEvent* event)
{
    // Closing is left to the main menu, so that CloseTool can save the settings and release the
    // canvas pen.
    event->ignore();
    if (MainMenuForm && ToolFormOf(tiStipple) == this)
        MainMenuForm->PostCloseActiveTool();
}
