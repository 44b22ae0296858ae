// The manual repeat tool window: construction, the tool protocol, the six
// modes, the drops, the match steps and "Repeat.ini".
#include "repeat/ManualRepeat.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "colour/Palette.h"
#include "foundation/ProgramFont.h"
#include "foundation/StringTable.h"
#include "foundation/StatusProgress.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "repeat/ManualPreview.h"
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatPreview.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <string_view>

// Set at the end of the constructor and cleared by the destructor, so it is null while no form
// exists.
TManualRepeatForm* ManualRepeatForm = nullptr;

namespace {

// Items of the "Common" section.
enum ManualCommonText { McMax = 39, McHeight = 41, McWidth = 42, McNormal = 43, McHalfDropVer = 73,
    McHalfDropHor = 74 };
// Items of the own "Repeat" section.
enum ManualRepeatText { MrMatchNormal = 0, MrMatchVer = 2, MrMatchHor = 4, MrSizeFalse = 5, MrSize = 7 };
// Item of the "Message" section.
constexpr int MsgPreviewImagesRefused = 6;

// Compared with the key number given to MainImageKeyDown, where digits arrive as characters. The
// event filter works with Qt::Key values instead, and Qt::Key_Return is a different number.
constexpr int ManualKeyReturn = 13;
constexpr int CellSide = 56;
// A saved counter beyond this is taken for a damaged file.
constexpr int32_t MaxSavedCount = 1000000;

// The index is the mode number, so the order must match the mode buttons; tooltips and
// ExecuteCommand both look names up this way.
const char* const CommandNames[6] = { "Normal", "VertDiv", "HorzDiv", "NormalFitIn", "VertFitIn", "HorzFitIn" };

QToolButton* modeButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// The picture of a cell: the unit's quarters A B / C D, in their place
// (backward) or as a forward step lays them (D C / B A), the half that
// carries the drop shifted by half a quarter.
QPixmap cellPicture(bool forward, int shift)
{
    QPixmap pixmap(CellSide, CellSide);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // The letter at place i picks both colour and caption, so a quarter keeps its colour when a
    // forward picture puts it elsewhere.
    const char* order = forward ? "DCBA" : "ABCD";
    const QColor colours[4] = { QColor(230, 120, 120), QColor(120, 190, 120), QColor(120, 140, 230),
        QColor(220, 200, 100) };
    const int half = CellSide / 2;
    for (int i = 0; i < 4; ++i) {
        // Places count row by row: 0 and 1 on top, 2 and 3 below. Shift 1 moves the left column
        // down by 14 pixels and shift 2 moves the top row right by 14; what passes the edge of the
        // 56-pixel picture is cut off.
        int x = (i % 2) * half, y = (i / 2) * half;
        if (shift == 1 && i % 2 == 0)
            y += half / 2;
        if (shift == 2 && i < 2)
            x += half / 2;
        const QRect r(x % CellSide, y % CellSide, half, half);
        p.fillRect(r, colours[order[i] - 'A']);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r, Qt::AlignCenter, QString(QChar(order[i])));
    }
    return pixmap;
}

QPixmap arrowPicture(bool right)
{
    QPixmap pixmap(12, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setBrush(Qt::black);
    const QPolygon tri = right ? QPolygon({ QPoint(2, 2), QPoint(10, 8), QPoint(2, 14) })
                               : QPolygon({ QPoint(10, 2), QPoint(2, 8), QPoint(10, 14) });
    p.drawPolygon(tri);
    return pixmap;
}

QToolButton* cellButton(QWidget* parent, const char* name, bool forward, int shift)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(cellPicture(forward, shift));
    b->setIconSize(QSize(CellSide, CellSide));
    b->setFixedSize(CellSide + 4, CellSide + 4);
    // Marks the button as a step cell. The event filter tests for the property's presence and
    // SelectFocus reads its value to choose the arrow.
    b->setProperty("forwardCell", forward);
    return b;
}

QLabel* namedLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QSpinBox* namedSpin(QWidget* parent, const char* name, int tag)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setProperty("Tag", tag);
    return s;
}

} // namespace

// ---- construction ---------------------------------------------------------------

TManualRepeatForm::TManualRepeatForm(QWidget* owner) : QWidget(owner), Stepper(std::make_unique<TMatchStep>())
{
    setObjectName(QStringLiteral("ManualRepeatForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Repeat"));
    // The controls must exist before the lines below give them fonts and texts, and the strings
    // must be loaded before they are read.
    buildControls();
    ApplyProgramFont(this);
    for (QWidget* w : std::initializer_list<QWidget*> { LabelW, LabelH, LabelMax })
        ApplyProgramFont(w);
    const auto common = [](int i) { return CommonStrings.GetString(i); };
    rzbtNormal->setText(common(McNormal));
    rzbtHDVer->setText(common(McHalfDropVer));
    rzbtHDHor->setText(common(McHalfDropHor));
    LabelMax->setText(common(McMax));
    rzbtMatchNormal->setText(Strings.GetString(MrMatchNormal));
    rzbtMatchVer->setText(Strings.GetString(MrMatchVer));
    rzbtMatchHor->setText(Strings.GetString(MrMatchHor));
    RzCbIsSize->setText(Strings.GetString(MrSize));
    SetCommandHints();
    resize(ClientWidth, PreviewHeight);
    ManualRepeatForm = this;
}

TManualRepeatForm::~TManualRepeatForm()
{
    // Another form may have taken over the global pointer, which must then survive the end of this
    // one.
    if (ManualRepeatForm == this)
        ManualRepeatForm = nullptr;
}

void TManualRepeatForm::buildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    rzbtNormal = modeButton(this, "rzbtNormal");
    rzbtHDVer = modeButton(this, "rzbtHDVer");
    rzbtHDHor = modeButton(this, "rzbtHDHor");
    rzbtMatchNormal = modeButton(this, "rzbtMatchNormal");
    rzbtMatchVer = modeButton(this, "rzbtMatchVer");
    rzbtMatchHor = modeButton(this, "rzbtMatchHor");
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->setExclusive(true);
    // The position in this array is the mode number, and it becomes the button's id in the group.
    // The grid takes three modes to a column: mode 4 goes to row 1, column 1.
    QToolButton* const order[6] = { rzbtNormal, rzbtHDVer, rzbtHDHor, rzbtMatchNormal, rzbtMatchVer, rzbtMatchHor };
    for (uint8_t mode = 0; mode < 6; ++mode) {
        QToolButton* b = order[mode];
        modeGroup_->addButton(b, mode);
        grid->addWidget(b, mode % 3, mode / 3);
        // Qt emits clicked for the user's clicks but not for setChecked, so selecting a mode in
        // code has to go through pressButton to have an effect.
        connect(b, &QToolButton::clicked, this, [this, mode] {
            if (mode < mrMatchNormal)
                FunctionClick(mode);
            else
                FunctionMatchClick(mode);
        });
    }
    rzbtNormal->setChecked(true);

    ManualPanel = new QStackedWidget(this);
    ManualPanel->setObjectName(QStringLiteral("ManualPanel"));
    PreViewPanel = buildPreviewPanel();
    // The plain match has a single forward cell and no drop field, hence the null names. The other
    // two panels have two forward cells sharing one place.
    NormalPanel = buildMatchPanel("NormalPanel", "RepeatCell1", "RepeatCell2", nullptr, "StdArrowL", "StdArrowR",
        "stNormal", nullptr, nullptr, nullptr, nullptr);
    VerPanel = buildMatchPanel("VerPanel", "RepeatCell5", "RepeatCell6", "RepeatCell8", "VerArrowL", "VerArrowR",
        "stVertical", "LabelH", "spEditH", "Panel3", "Panel4");
    HorPanel = buildMatchPanel("HorPanel", "RepeatCell3", "RepeatCell4", "RepeatCell7", "HozArrowL", "HozArrowR",
        "stHorizontal", "LabelW", "spEditW", "Panel1", "Panel2");
    for (QWidget* panel : { PreViewPanel, NormalPanel, VerPanel, HorPanel })
        ManualPanel->addWidget(panel);
    grid->addWidget(ManualPanel, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    // Fills a member by looking the child up by its object name, with the type taken from the
    // member. The names here must equal those given when the panels were built, or the member
    // becomes null and the connections below fail.
    const auto find = [this](auto*& field, const char* name) {
        field = findChild<std::remove_reference_t<decltype(*field)>*>(QString::fromLatin1(name));
    };
    find(RepeatCell1, "RepeatCell1");
    find(RepeatCell2, "RepeatCell2");
    find(RepeatCell3, "RepeatCell3");
    find(RepeatCell4, "RepeatCell4");
    find(RepeatCell5, "RepeatCell5");
    find(RepeatCell6, "RepeatCell6");
    find(RepeatCell7, "RepeatCell7");
    find(RepeatCell8, "RepeatCell8");
    find(Panel1, "Panel1");
    find(Panel2, "Panel2");
    find(Panel3, "Panel3");
    find(Panel4, "Panel4");
    find(StdArrowL, "StdArrowL");
    find(StdArrowR, "StdArrowR");
    find(VerArrowL, "VerArrowL");
    find(VerArrowR, "VerArrowR");
    find(HozArrowL, "HozArrowL");
    find(HozArrowR, "HozArrowR");
    find(stNormal, "stNormal");
    find(stVertical, "stVertical");
    find(stHorizontal, "stHorizontal");
    find(LabelH, "LabelH");
    find(LabelW, "LabelW");
    find(spEditH, "spEditH");
    find(spEditW, "spEditW");
    // These cells step forward and the three in the next loop step back. Cells 7 and 8 are second
    // forward cells and do the same as 4 and 6.
    for (QToolButton* cell : { RepeatCell2, RepeatCell4, RepeatCell6, RepeatCell7, RepeatCell8 })
        connect(cell, &QToolButton::clicked, this, [this] { RepeatABCDDown(); });
    for (QToolButton* cell : { RepeatCell1, RepeatCell3, RepeatCell5 })
        connect(cell, &QToolButton::clicked, this, [this] { RecoverABCDDown(); });
    // Fires for changes made in code too, so setting a value also updates the matching drop unless
    // signals are blocked.
    for (QSpinBox* edit : { spEditW, spEditH })
        connect(edit, &QSpinBox::valueChanged, this, [this, edit] { spEditChange(edit); });

    rptPopupMenu = new QMenu(this);
    rptPopupMenu->setObjectName(QStringLiteral("rptPopupMenu"));
    const char* items[6] = { "Nomal1", "HaltdropVer1", "HalfdropHor1", "MatchNomal1", "HalfDropVer1", "HalfDropHor2" };
    // Menu tags start at 1 where modes start at 0; Nomal1Click takes the one off again.
    for (int tag = 1; tag <= 6; ++tag) {
        QAction* action = rptPopupMenu->addAction(QString());
        action->setObjectName(QString::fromLatin1(items[tag - 1]));
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] { Nomal1Click(tag); });
    }
}

QWidget* TManualRepeatForm::buildPreviewPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PreViewPanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    Image1 = namedLabel(panel, "Image1");
    Image1->setFixedSize(78, 71);
    Image1->setScaledContents(true);
    grid->addWidget(Image1, 0, 0, 3, 1);
    LabelMax = namedLabel(panel, "LabelMax");
    ComboBoxWH = new QComboBox(panel);
    ComboBoxWH->setObjectName(QStringLiteral("ComboBoxWH"));
    ComboBoxWH->setEditable(true);
    // A typed drop stays in the edit field and does not join the list of fractions. Otherwise
    // findText would later take it for a list entry and it would no longer be applied.
    ComboBoxWH->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxWH->addItems({ "1/8", "1/4", "1/2", "3/4", "7/8" });
    ComboBoxWH->setCurrentIndex(-1);
    ComboBoxWH->lineEdit()->installEventFilter(this);
    // The signal activated comes only from a choice by the user, so setting the index in code does
    // not start a preview. The item number is passed on to FractionDrop, so the order of the
    // fractions above matters.
    connect(ComboBoxWH, &QComboBox::activated, this, [this](int item) { ComboBoxWH_Change(item); });
    grid->addWidget(LabelMax, 0, 1, 1, 3);
    grid->addWidget(ComboBoxWH, 1, 1, 1, 3);
    RzCbIsSize = new QCheckBox(panel);
    RzCbIsSize->setObjectName(QStringLiteral("RzCbIsSize"));
    connect(RzCbIsSize, &QCheckBox::clicked, this, [this] { RzCbIsSizeClick(); });
    grid->addWidget(RzCbIsSize, 3, 0);
    spEditX = namedSpin(panel, "spEditX", 0);
    spEditY = namedSpin(panel, "spEditY", 0);
    for (QSpinBox* s : { spEditX, spEditY }) {
        s->setRange(1, 9999);
        s->setValue(1);
        // Both fields stay disabled until the check box is ticked; RzCbIsSizeClick switches them.
        s->setEnabled(false);
    }
    LabelCross = namedLabel(panel, "LabelCross");
    LabelCross->setText(QStringLiteral("X"));
    LabelCross->setEnabled(false);
    grid->addWidget(spEditX, 3, 1);
    grid->addWidget(LabelCross, 3, 2);
    grid->addWidget(spEditY, 3, 3);
    return panel;
}

// One builder for the three match panels. The names decide the layout: a null label leaves out the
// drop field, and a null panelA puts the forward cell straight into the grid.
QWidget* TManualRepeatForm::buildMatchPanel(const char* name, const char* backward, const char* forwardA,
    const char* forwardB, const char* arrowL, const char* arrowR, const char* counter, const char* label,
    const char* spin, const char* panelA, const char* panelB)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // The kind of drop is read from the label's name: LabelH means a vertical drop (1), another
    // label a horizontal one (2), none no drop (0). A renamed label would change the pictures.
    const int shift = label ? (std::string_view(label) == "LabelH" ? 1 : 2) : 0;
    QToolButton* back = cellButton(panel, backward, false, 0);
    back->installEventFilter(this);
    grid->addWidget(back, 0, 0);
    auto* arrows = new QWidget(panel);
    auto* arrowGrid = new QGridLayout(arrows);
    arrowGrid->setContentsMargins(0, 0, 0, 0);
    QLabel* left = namedLabel(arrows, arrowL);
    left->setPixmap(arrowPicture(false));
    QLabel* right = namedLabel(arrows, arrowR);
    right->setPixmap(arrowPicture(true));
    arrowGrid->addWidget(left, 0, 0);
    arrowGrid->addWidget(right, 0, 0);  // the same spot
    left->hide();
    grid->addWidget(arrows, 0, 1);
    // Wraps a forward cell in a widget of its own, so that spEditChange can swap the two cells by
    // showing one wrapper and hiding the other.
    const auto holder = [&](const char* holderName, const char* cellName, int cellShift) {
        auto* box = new QWidget(panel);
        box->setObjectName(QString::fromLatin1(holderName));
        auto* l = new QGridLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        QToolButton* cell = cellButton(box, cellName, true, cellShift);
        cell->installEventFilter(this);
        l->addWidget(cell, 0, 0);
        return box;
    };
    if (panelA) {
        QWidget* a = holder(panelA, forwardA, shift);
        QWidget* b = holder(panelB, forwardB, shift);
        grid->addWidget(a, 0, 2);
        grid->addWidget(b, 0, 2);  // the same spot: one of the two shows
        b->hide();
    } else {
        QToolButton* fwd = cellButton(panel, forwardA, true, 0);
        fwd->installEventFilter(this);
        grid->addWidget(fwd, 0, 2);
    }
    QLabel* count = namedLabel(panel, counter);
    count->setText(QStringLiteral("0"));
    count->setAlignment(Qt::AlignCenter);
    grid->addWidget(count, 1, 0, 1, 3);
    if (label) {
        grid->addWidget(namedLabel(panel, label), 2, 0, 1, 2);
        QSpinBox* edit = namedSpin(panel, spin, shift == 1 ? 1 : 0);
        edit->installEventFilter(this);
        grid->addWidget(edit, 2, 2);
    }
    grid->setRowStretch(3, 1);
    return panel;
}

void TManualRepeatForm::SetCommandHints()
{
    // Without an action manager the buttons simply keep no shortcut hints.
    if (!LumActionManager)
        return;
    const QString category = QStringLiteral("ManualRepeat");
    for (uint8_t mode = 0; mode < 6; ++mode)
        buttonOf(mode)->setToolTip(
            LumActionManager->ShortcutHint(category, QString::fromLatin1(CommandNames[mode])));
}

TMainImageForm* TManualRepeatForm::canvas() const { return MainImageForm; }

QToolButton* TManualRepeatForm::buttonOf(uint8_t mode) const
{
    // The cast holds because the group contains nothing but the tool buttons of buildControls. The
    // mode must be 0 to 5, since the group returns null for an unknown id and callers use the
    // result unchecked.
    return static_cast<QToolButton*>(modeGroup_->button(mode));
}

QString TManualRepeatForm::SettingsFile() { return UserDezudezFile(QStringLiteral("Repeat.ini")); }

// ---- tool protocol -----------------------------------------------------------------

void TManualRepeatForm::InitForm(bool)
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The unit begins as empty, so without a selection its size is 0 and the later steps that need
    // at least one pixel return early.
    UnitRect = TileRect {};
    if (c->WorkArea && c->WorkArea->Mask) {
        const QRect b = c->WorkArea->Bounds;
        // Right and bottom are exclusive: a selection at 10 with a width of 100 ends at 110.
        UnitRect = TileRect { b.left(), b.top(), b.left() + b.width(), b.top() + b.height() };
    }
    UnitWidth = UnitRect.width();
    UnitHeight = UnitRect.height();
    // A repeat already active on the current layer keeps its panel and mode. Otherwise the tool
    // starts over.
    if (!c->IsRepeat || c->CurrentLayerNo != c->RepeatLayerNo) {
        ManualPanel->show();
        Mode = mrNormal;
        c->iMainImage->SubRect = QRect();
        ShowManualPanel();
    }
    QApplication::restoreOverrideCursor();
}

void TManualRepeatForm::ShowManualPanel()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    ManualPanel->show();
    RzCbIsSize->setChecked(false);
    // Unticking in code does not emit clicked, so the handler is called to disable the size
    // fields.
    RzCbIsSizeClick();
    DropXBelowHalf = DropYBelowHalf = false;
    {
        // Narrowing a range can change the value, and spEditChange would then write into the drops
        // before they are set below.
        const QSignalBlocker bw(spEditW), bh(spEditH);
        spEditW->setRange(0, std::max(0, UnitWidth - 1));
        // A drop of the full unit would equal no drop, so the largest is one less than the size;
        // an empty unit gives the range 0 to 0.
        spEditH->setRange(0, std::max(0, UnitHeight - 1));
    }
    // Half the unit is the default. Only a saved half-drop match for the same selection replaces
    // one of the two.
    DropX = UnitWidth / 2;
    DropY = UnitHeight / 2;
    int32_t savedWidth = 0, savedHeight = 0;
    readSettings(savedWidth, savedHeight);
    VQLayerImage& view = *c->iMainImage;
    view.InitBackGround(8);
    view.SetSubEnabled(true);
    view.SetSubVisible(true);
    view.SubCanvasSized = true;
    uint8_t press = mrNormal;
    // MatchReset is false here when the saved state belongs to this canvas and selection; the
    // match mode it was left in is then taken up again.
    if (!MatchReset) {
        if (MatchType == 1) {
            press = mrMatchNormal;
        } else if (MatchType == 2) {
            DropY = savedHeight;
            press = mrMatchVer;
        } else if (MatchType == 3) {
            DropX = savedWidth;
            press = mrMatchHor;
        }
    }
    // The order matters: FunctionMatchClick clears the counter while MatchReset is true. Pressing
    // first keeps a restored count, and setting the flag afterwards makes later changes of match
    // mode begin at zero.
    pressButton(press);
    MatchReset = true;
    // The press may have set one field or none. Both are now brought to their drops without
    // running spEditChange again.
    const QSignalBlocker bw(spEditW), bh(spEditH);
    spEditW->setValue(DropX);
    spEditH->setValue(DropY);
}

void TManualRepeatForm::readSettings(int32_t& savedWidth, int32_t& savedHeight)
{
    const platform::TIniFile ini(SettingsFile());
    const auto read = [&ini](const char* section, const char* key, int fallback) {
        return ini.ReadInteger(QString::fromLatin1(section), QString::fromLatin1(key), fallback);
    };
    const TMainImageForm* c = canvas();
    // Saved steps make sense only for the same canvas and the same rectangle; a difference in one
    // of the five values discards them.
    const bool same = c && read("Key", "Index", -1) == c->CanvasNo && read("WorkArea", "Left", 0) == UnitRect.left
        && read("WorkArea", "Top", 0) == UnitRect.top && read("WorkArea", "Width", 0) == UnitWidth
        && read("WorkArea", "Height", 0) == UnitHeight;
    MatchReset = !same;
    // The caller's saved sizes are left alone here; with MatchReset set they are not used.
    if (!same) {
        MatchCount = 0;
        MatchType = 0;
        return;
    }
    // A damaged file gives defaults or values held to the unit.
    MatchType = read("Match", "Type", 0);
    if (MatchType < 0 || MatchType > 3)
        MatchType = 0;
    // The count may be negative, as steps back are counted down from zero.
    MatchCount = std::clamp(read("Match", "Count", 0), -MaxSavedCount, MaxSavedCount);
    savedWidth = ClampDrop(read("Match", "Width", 0), UnitWidth);
    savedHeight = ClampDrop(read("Match", "Height", 0), UnitHeight);
}

// Stores the state readSettings compares and restores. Type 0 stands for the preview modes, which
// are not resumed: the tool then opens in the plain one.
void TManualRepeatForm::writeSettings()
{
    const TMainImageForm* c = canvas();
    platform::TIniFile ini(SettingsFile());
    const auto write = [&ini](const char* section, const char* key, int value) {
        ini.WriteInteger(QString::fromLatin1(section), QString::fromLatin1(key), value);
    };
    write("Key", "Index", c ? c->CanvasNo : -1);
    write("WorkArea", "Left", UnitRect.left);
    write("WorkArea", "Top", UnitRect.top);
    write("WorkArea", "Width", UnitWidth);
    write("WorkArea", "Height", UnitHeight);
    write("Match", "Type", MatchType);
    write("Match", "Width", DropX);
    write("Match", "Height", DropY);
    write("Match", "Count", MatchCount);
    // A file that cannot be written is only logged, so closing the tool goes on.
    if (!ini.UpdateFile())
        WriteErrorLog(ErrWriteFile, QStringLiteral("ManualRepeat_F"), QStringLiteral("TManualRepeatForm::CloseTool"),
            __LINE__);
}

void TManualRepeatForm::CloseTool()
{
    // Saved before the canvas is looked at, so the state is written even when there is no image
    // left to restore.
    writeSettings();
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    VQLayerImage& view = *c->iMainImage;
    // Undoes what ShowManualPanel switched on in the view, including its background number 8. The
    // image itself is not touched, so completed match steps remain.
    view.SetSubVisible(false);
    view.SetSubEnabled(false);
    view.SubCanvasSized = false;
    view.setSubPaintType(0);
    view.ExitBackGround(8);
    view.Invalidate();
}

void TManualRepeatForm::pressButton(uint8_t mode)
{
    // Checking the button does not emit clicked, so the mode's function is called directly. Unlike
    // a key or a command, a call here runs the mode again even if it is already on.
    buttonOf(mode)->setChecked(true);
    if (mode < mrMatchNormal)
        FunctionClick(mode);
    else
        FunctionMatchClick(mode);
}

void TManualRepeatForm::MainImageKeyDown(int key)
{
    // The digits 1 to 6 select modes 0 to 5. The key of the active mode is swallowed without
    // running it again, which would otherwise reset a match counter.
    if (key >= '1' && key <= '6') {
        const uint8_t mode = uint8_t(key - '1');
        if (!buttonOf(mode)->isChecked())
            pressButton(mode);
        return;
    }
    // Return applies the field just when its text is no list entry; a fraction such as 1/2 was
    // already applied when it was chosen.
    if (key == ManualKeyReturn && ComboBoxWH->findText(ComboBoxWH->currentText()) < 0) {
        applyTypedDrop();
        if (TMainImageForm* c = canvas(); c && c->iMainImage)
            c->iMainImage->Invalidate();
    }
}

void TManualRepeatForm::ExecuteCommand(const QString& name)
{
    // An unknown name matches no mode and is ignored, as is the command of the active mode.
    for (uint8_t mode = 0; mode < 6; ++mode)
        if (name == QLatin1String(CommandNames[mode]) && !buttonOf(mode)->isChecked())
            pressButton(mode);
}

void TManualRepeatForm::Nomal1Click(int tag)
{
    if (tag >= 1 && tag <= 6)
        pressButton(uint8_t(tag - 1));
}

void TManualRepeatForm::closeEvent(QCloseEvent* event)
{
    // The window does not close itself. The request is posted once control is back in the event
    // loop, so the tool is not shut down from inside its own close event, and the main menu form
    // may be gone by then.
    event->ignore();
    QTimer::singleShot(0, [] {
        if (MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
    });
}

bool TManualRepeatForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBoxWH->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The -1 says that no list item was chosen, so the text is read as a typed drop.
                // Returning true keeps the key from the edit field.
                ComboBoxWH_Change(-1);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            ComboBoxWH->setFocus();
            ComboBoxWH->lineEdit()->selectAll();
            return true;
        }
    } else if (event->type() == QEvent::Enter && watched->property("forwardCell").isValid()) {
        // Pointing at a cell is enough to turn the arrow; the event still goes on to the button.
        SelectFocus(watched);
    } else if (event->type() == QEvent::MouseButtonPress && qobject_cast<QSpinBox*>(watched)) {
        auto* edit = static_cast<QSpinBox*>(watched);
        // The press selects the whole number so that typing replaces it, and is then passed on as
        // usual.
        edit->setFocus();
        edit->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

void TManualRepeatForm::SelectFocus(QObject* cell)
{
    const bool forward = cell->property("forwardCell").toBool();
    QWidget* panel = ManualPanel->currentWidget();
    // Left and right arrow lie on the same spot, so one is hidden whenever the other shows. Only
    // the current panel is searched, and labels are told apart by the end of their names.
    for (QLabel* arrow : panel->findChildren<QLabel*>()) {
        const QString name = arrow->objectName();
        if (name.endsWith(QLatin1String("ArrowL")))
            arrow->setVisible(!forward);
        else if (name.endsWith(QLatin1String("ArrowR")))
            arrow->setVisible(forward);
    }
}

void TManualRepeatForm::RzCbIsSizeClick()
{
    const bool on = RzCbIsSize->isChecked();
    spEditX->setEnabled(on);
    spEditY->setEnabled(on);
    LabelCross->setEnabled(on);
}

// ---- modes ---------------------------------------------------------------------------

void TManualRepeatForm::FunctionClick(uint8_t mode)
{
    // Set before the rest because the preview built below reads it.
    Mode = mode;
    const bool drop = mode != mrNormal;
    ComboBoxWH->setEnabled(drop);
    LabelMax->setEnabled(drop);
    if (drop) {
        // Keeps the combo box quiet while its text is replaced by the drop of the new mode.
        const QSignalBlocker block(ComboBoxWH);
        const bool vertical = mode == mrHalfDropVer;
        ComboBoxWH->setCurrentIndex(-1);
        ComboBoxWH->setEditText(QString::number(vertical ? DropY : DropX));
        // The limit shown is that of the hidden spin box, the same one applyTypedDrop holds typed
        // values to.
        LabelMax->setText(CommonStrings.GetString(McMax)
            + QStringLiteral(" : %1").arg(vertical ? spEditH->maximum() : spEditW->maximum()));
    }
    ManualPanel->setCurrentWidget(PreViewPanel);
    drawUnitPicture();
    if (TMainImageForm* c = canvas(); c && c->iMainImage)
        c->iMainImage->SetSubVisible(true);
    SetRepeatImage();
    resize(ClientWidth, PreviewHeight);
    // Marks that no match is in progress, so closing the tool now saves nothing to resume.
    MatchType = 0;
}

void TManualRepeatForm::FunctionMatchClick(uint8_t mode)
{
    // The overlay is hidden because match steps change the design itself, and an old preview would
    // cover the result.
    if (TMainImageForm* c = canvas(); c && c->iMainImage)
        c->iMainImage->SetSubVisible(false);
    Mode = mode;
    // Switching between match modes starts a new count; only the press made while restoring saved
    // state keeps the old one.
    if (MatchReset)
        MatchCount = 0;
    if (mode == mrMatchNormal) {
        ManualPanel->setCurrentWidget(NormalPanel);
        resize(ClientWidth, NormalHeight);
        MatchType = 1;
    } else if (mode == mrMatchVer) {
        ManualPanel->setCurrentWidget(VerPanel);
        resize(ClientWidth, HalfDropHeight);
        spEditH->setValue(DropY);
        // The spin box signals only when its value really changes, so the handler is called as
        // well to show the right forward cell.
        spEditChange(spEditH);
        LabelH->setText(CommonStrings.GetString(McHeight) + QStringLiteral(" (0 - %1)").arg(spEditH->maximum()));
        MatchType = 2;
        spEditH->setFocus();
    } else {
        ManualPanel->setCurrentWidget(HorPanel);
        resize(ClientWidth, HalfDropHeight);
        spEditW->setValue(DropX);
        spEditChange(spEditW);
        LabelW->setText(CommonStrings.GetString(McWidth) + QStringLiteral(" (0 - %1)").arg(spEditW->maximum()));
        MatchType = 3;
        spEditW->setFocus();
    }
    showCounter();
    // For a match mode this builds no preview but replaces the sub bitmaps with new ones, so the
    // last preview is gone from them.
    SetRepeatImage();
}

void TManualRepeatForm::showCounter()
{
    // Each match panel has a counter label of its own, while the count behind them is shared.
    QLabel* counter = Mode == mrMatchVer ? stVertical : Mode == mrMatchHor ? stHorizontal : stNormal;
    counter->setText(QString::number(MatchCount));
}

void TManualRepeatForm::drawUnitPicture()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap || UnitWidth < 1 || UnitHeight < 1)
        return;
    const QImage picture = UnitPicture(*c->iMainImage->CurrentBitmap, UnitRect);
    Image1->setPixmap(QPixmap::fromImage(picture));
}

// ---- drops ---------------------------------------------------------------------------

void TManualRepeatForm::spEditChange(QSpinBox* edit)
{
    // An emptied field still reports its last value; waiting for a digit avoids acting on a number
    // the user has just deleted.
    if (edit->text().isEmpty())
        return;
    const int32_t v = edit->value();
    if (edit == spEditH) {
        // Half is rounded down: with a height of 101 a drop of 49 shows the second forward cell
        // and 50 the first. The two cells differ in place but start the same step.
        DropYBelowHalf = v < UnitHeight / 2;
        Panel4->setVisible(DropYBelowHalf);
        Panel3->setVisible(!DropYBelowHalf);
        DropY = v;
    } else {
        DropXBelowHalf = v < UnitWidth / 2;
        Panel2->setVisible(DropXBelowHalf);
        Panel1->setVisible(!DropXBelowHalf);
        DropX = v;
    }
}

// A choice from the list is turned into pixels from the unit's width or height. With item -1 the
// text counts as a typed number, unless it equals a list entry.
void TManualRepeatForm::ComboBoxWH_Change(int item)
{
    if (item >= 0 && (Mode == mrHalfDropHor || Mode == mrHalfDropVer)) {
        const bool horizontal = Mode == mrHalfDropHor;
        const int32_t drop = FractionDrop(horizontal ? UnitWidth : UnitHeight, item);
        (horizontal ? DropX : DropY) = drop;
        (horizontal ? spEditW : spEditH)->setValue(drop);
        SetRepeatImage();
        return;
    }
    if (ComboBoxWH->findText(ComboBoxWH->currentText()) >= 0)
        return;
    applyTypedDrop();
}

void TManualRepeatForm::applyTypedDrop()
{
    bool number = false;
    // Signs, spaces at the ends and very long numbers are accepted as input; what does not fit 64
    // bits counts as no number.
    const qlonglong typed = ComboBoxWH->currentText().trimmed().toLongLong(&number);
    const QSignalBlocker block(ComboBoxWH);
    if (!number) {
        // Only the field goes back to 0; the drop in use and the preview stay as they were.
        ComboBoxWH->setEditText(QStringLiteral("0"));
        return;
    }
    // The checked button decides which drop is meant. In the plain mode and the match modes there
    // is none, and the typed text has no effect.
    QSpinBox* edit = rzbtHDVer->isChecked() ? spEditH : rzbtHDHor->isChecked() ? spEditW : nullptr;
    if (!edit)
        return;
    // With a unit of 100 a typed 150 becomes 99 and -5 becomes 0, and the field is corrected to
    // show it.
    const int32_t drop = int32_t(std::clamp<qlonglong>(typed, 0, edit->maximum()));
    if (drop != typed)
        ComboBoxWH->setEditText(QString::number(drop));
    edit->setValue(drop);
    (edit == spEditH ? DropY : DropX) = drop;
    SetRepeatImage();
}

// ---- the preview -----------------------------------------------------------------------

void TManualRepeatForm::SetRepeatImage()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap || UnitWidth < 1 || UnitHeight < 1)
        return;
    VQLayerImage& view = *c->iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    // The view may have dropped its sub bitmaps; enabling them again gives it a chance to supply
    // them, and the test further down catches the case where it did not.
    if (!view.SubBitmap || !view.SubMask)
        view.SetSubEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The selection inside the unit, one byte a pixel.
    VQWorkArea* area = c->WorkArea.get();
    // Without a work area the bytes are all zero, so nothing counts as selected and the piece
    // comes out empty. The vector must outlive the build, because the source only points into it.
    const std::vector<uint8_t> inside = area ? area->SelectedBytes(UnitWidth, UnitHeight)
                                             : std::vector<uint8_t>(size_t(UnitWidth) * size_t(UnitHeight), 0);
    std::array<bool, 256> protectedEntries {};
    // Protection needs palette entries, so it applies to 8-bit images alone; the flags are copied
    // into an array the builder can index by pixel value.
    const bool protect = c->Protect && image.BitsPerPixel == 8 && c->Palette;
    for (int i = 0; protect && i < 256; ++i)
        protectedEntries[size_t(i)] = c->Palette->GetColorData(i).GetProtect();
    TPreviewSource s;
    s.Image = &image;
    s.LayerMask = view.CurrentMask;
    s.Composite = view.BackBitmap.get();
    s.AreaInside = inside.data();
    s.ViewMask = c->MaskArea ? view.Mask.get() : nullptr;
    s.Protected = protect ? protectedEntries.data() : nullptr;
    s.BackgroundColour = c->BackgroundColorFor(24);
    s.OverlayMode = Hooks::Overview().FloatingShowMode();
    s.Unit = UnitRect;
    s.Mode = Mode;
    // The drops come from the spin boxes, not from the members, so both fields must be up to date
    // before a half-drop preview.
    s.DropX = spEditW->value();
    s.DropY = spEditH->value();
    s.Progress = StatusProgress;
    // Starts as true when the view has no sub bitmaps, which leads to the same message and closing
    // as a refusal during the build. The global function needs the leading colons, as this method
    // hides its name.
    bool refused = !view.SubBitmap || !view.SubMask;
    const TMessageCode code = refused ? ErrNoMemory : ::SetRepeatImage(s, *view.SubBitmap, *view.SubMask, &refused);
    view.SubRect = QRect(0, 0, image.Width, image.Height);
    view.setSubPaintType(0);
    // The wait cursor is taken back before any message can open.
    QApplication::restoreOverrideCursor();
    view.Invalidate();
    if (code == NoError)
        return;
    if (refused) {
        // Without its preview images the tool cannot show anything: it says
        // so and closes.
        TMessageRequest request;
        request.Kind = mtError;
        request.Text = MessageStrings.GetString(MsgPreviewImagesRefused);
        RunMessageDialog(request);
        if (MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
        return;
    }
    // Other failures leave the tool open: the sub bitmaps exist and a later change can build
    // again.
    WriteErrorLog(code, QStringLiteral("ManualRepeat_F"), QStringLiteral("TManualRepeatForm::SetRepeatImage"),
        __LINE__);
    ShowMessageCode(code, mbOK);
}

// ---- the match steps ---------------------------------------------------------------------

void TManualRepeatForm::RepeatABCDDown() { runStep(true); }
void TManualRepeatForm::RecoverABCDDown() { runStep(false); }

void TManualRepeatForm::runStep(bool forward)
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap || Mode < mrMatchNormal)
        return;
    // The undo step is recorded before a pixel changes; if it is refused, the step does not run
    // and the count stays.
    if (!c->SaveUndo(hkImage, UnitRect))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The fields are read again here, so the step uses the numbers the user sees.
    DropX = spEditW->value();
    DropY = spEditH->value();
    TUnionBitmap* layerMask = c->iMainImage->CurrentMask;
    const TMessageCode code
        = Stepper->Run(*c->iMainImage->CurrentBitmap, layerMask, UnitRect, Mode, DropX, DropY, forward);
    QApplication::restoreOverrideCursor();
    if (code != NoError) {
        // The log entry names the direction and whether the layer had a mask, which tells apart
        // four cases that share this code.
        const char* method = forward ? (layerMask ? "TManualRepeatForm::RepeatABCDDown_layer"
                                                  : "TManualRepeatForm::RepeatABCDDown_none")
                                     : (layerMask ? "TManualRepeatForm::RecoverABCDDown_layer"
                                                  : "TManualRepeatForm::RecoverABCDDown_none");
        WriteErrorLog(code, QStringLiteral("ManualRepeat_F"), QString::fromLatin1(method), __LINE__);
        // The undo step saved above belongs to a step that did not succeed, so it is cancelled.
        if (c->Undo)
            c->Undo->CancelNewest();
        ShowMessageCode(code, mbOK);
        return;
    }
    // Reached only after success, so the counter holds forward steps minus steps back and goes
    // below zero when more were taken back.
    MatchCount += forward ? 1 : -1;
    showCounter();
    RefreshImageViews();
}
