/*
 * The tool window that regroups the colours of an 8-bit layer image: automatic grouping into N
 * colours, mapping to the nearest chosen colour, a majority filter, and a reorder of the palette.
 * InitForm picks a mode from the open design, SetMode shows that mode's panel, and View refreshes
 * what the panel displays. Palette clicks arrive through ChoiceColorChanged and edit the list of
 * the shown selector. The type, user and filter runs fetch the canvas afresh and record a history
 * step before any pixel changes; the type and filter runs cancel that step when a later one fails.
 */
#include "grouping/Grouping_F.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/PaletteReorder.h"
#include "colour_controls/PaletteWindow.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "grouping/AutoGrouping.h"
#include "grouping/GroupingRuns.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteCanvas.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/SpinRangeGuard.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

// Set by the constructor and cleared by the destructor of the form it points to.
TGroupingForm* GroupingForm = nullptr;
// While set, it can make a chosen step of a run report failure, so that the cancel and message
// paths can be exercised. When empty, no step is forced to fail.
std::function<bool(TGroupingStep step)> GroupingStepFails;

// CloseTool saves the lists under these section names and the "bef" buttons load them again, so a
// changed name cuts off the lists already saved.
const QString TGroupingForm::FilterSection = QStringLiteral("ColorSelector(Filter)");
const QString TGroupingForm::UserSection = QStringLiteral("ColorSelector(UserChoose)");

namespace {

// Items of the "Grouping" section.
constexpr int TxtType = 0, TxtFilter = 1, TxtUser = 2, TxtRearrange = 3, TxtColors = 4, TxtSize = 5;
// Items of the "Common" section.
constexpr int CmnNew = 11, CmnAll = 12, CmnOneOn = 13, CmnOne = 14, CmnDeleteOn = 15, CmnDelete = 16, CmnRun = 26,
              CmnBefore = 57;
constexpr int KeyEnter = 13;
constexpr int ClientWidth = 204;
constexpr int HeightType = 107, HeightUser = 152, HeightFilter = 190, HeightRearrange = 51, HeightRepeat = 70;
constexpr int PanelTop = 58;

const QString Source = QStringLiteral("Grouping_F");

bool stepFails(TGroupingStep step)
{
    return GroupingStepFails && GroupingStepFails(step);
}

template <class T> T* named(T* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& face, QRect geometry, bool checkable)
{
    auto* b = named(new QToolButton(parent), name, geometry);
    b->setText(face);
    b->setCheckable(checkable);
    return b;
}

// Null unless there is a current bitmap of 8 bits per pixel with its palette and history. Callers
// that get a canvas use those members without testing them again, so a condition dropped here
// would have to be tested in each of them.
TMainImageForm* eightBitCanvas()
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->iMainImage || !canvas->iMainImage->CurrentBitmap || !canvas->Palette || !canvas->Undo)
        return nullptr;
    return canvas->iMainImage->CurrentBitmap->BitsPerPixel == 8 ? canvas : nullptr;
}

// A work area without a mask counts as no area at all: callers then work on the whole image.
const VQWorkArea* maskedArea(const TMainImageForm& canvas)
{
    return canvas.WorkArea && canvas.WorkArea->Mask ? canvas.WorkArea.get() : nullptr;
}

// A colour reference holds red in its low byte, while RGBQUAD starts with blue: 0x00102030 becomes
// blue 0x10, green 0x20, red 0x30.
std::array<RGBQUAD, 256> paletteQuads(const TPalette& palette)
{
    std::array<RGBQUAD, 256> quads {};
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = palette.GetColorRef(i);
        quads[size_t(i)] = RGBQUAD { uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0 };
    }
    return quads;
}

} // namespace

QString TGroupingForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("Grouping.Ini"));
}

// The order matters: the strings are loaded before setTexts reads them, SetButtonHints replaces
// tooltips that setTexts has just set, and the mode buttons are laid out last because their widths
// are measured from the final font and captions.
TGroupingForm::TGroupingForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("GroupingForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Grouping"));
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    SetButtonHints();
    layoutModeButtons();
    setClientHeight(HeightType);
    GroupingForm = this;
}

// Should another form have taken over the global meanwhile, it is left alone.
TGroupingForm::~TGroupingForm()
{
    if (GroupingForm == this)
        GroupingForm = nullptr;
}

// ---- construction --------------------------------------------------------------------

void TGroupingForm::buildControls()
{
    rzbtType = toolButton(this, "rzbtType", QStringLiteral("Type"), QRect(4, 4, 47, 24), true);
    rzbtUser = toolButton(this, "rzbtUser", QStringLiteral("User"), QRect(53, 4, 47, 24), true);
    rzbtFilter = toolButton(this, "rzbtFilter", QStringLiteral("Filter"), QRect(102, 4, 47, 24), true);
    rzbtRearrange = toolButton(this, "rzbtRearrange", QStringLiteral("Rearr."), QRect(151, 4, 49, 24), false);
    // Rearrange stays out of the group and is not checkable: it is an action done at once, not a
    // mode that stays selected.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    for (QToolButton* b : { rzbtType, rzbtUser, rzbtFilter })
        modes->addButton(b);
    connect(rzbtType, &QToolButton::clicked, this, [this] { SetMode(ModeType); });
    connect(rzbtUser, &QToolButton::clicked, this, [this] { SetMode(ModeUser); });
    connect(rzbtFilter, &QToolButton::clicked, this, [this] { SetMode(ModeFilter); });
    connect(rzbtRearrange, &QToolButton::clicked, this, &TGroupingForm::rzbtRearrangeClick);

    pl1 = named(new QWidget(this), "pl1", QRect(0, 32, ClientWidth, 75));
    atLabel1 = named(new QLabel(QStringLiteral("Colors"), pl1), "atLabel1", QRect(4, 4, 52, 20));
    TypeEdit = named(new QSpinBox(pl1), "TypeEdit", QRect(58, 2, 56, 24));
    TypeEdit->setRange(1, 250);
    TypeEdit->setValue(1);
    TypeEdit->findChild<QLineEdit*>()->setReadOnly(true);  // the arrows change it, typing does not
    TypeEdit->installEventFilter(this);
    TSpinRangeGuard::Watch(TypeEdit, [this] { return std::clamp(UsedColorCount, 1, 250); });
    atLabel2 = named(new QLabel(pl1), "atLabel2", QRect(118, 4, 84, 20));
    ButtonTypeRun = named(new QPushButton(QStringLiteral("Run"), pl1), "ButtonTypeRun", QRect(4, 36, 196, 28));
    connect(TypeEdit, &QSpinBox::valueChanged, this, &TGroupingForm::TypeEdit_Change);
    connect(ButtonTypeRun, &QPushButton::clicked, this, &TGroupingForm::ButtonTypeRunClick);

    QToolButton* userButtons[5];
    pl3 = buildSelectorPanel("pl3", "rzmtUser", ColorSelectorUser, userButtons, ButtonUserRun, UserSection);
    rzmtUserNew = userButtons[0], rzmtUserAll = userButtons[1], rzmtUserOne = userButtons[2];
    rzmtUserDelete = userButtons[3], rzmtUserBefore = userButtons[4];
    pl3->setGeometry(0, PanelTop, ClientWidth, HeightUser - PanelTop);
    ButtonUserRun->setObjectName(QStringLiteral("ButtonUserRun"));
    connect(ButtonUserRun, &QPushButton::clicked, this, &TGroupingForm::ButtonUserRunClick);

    QToolButton* filterButtons[5];
    pl2 = buildSelectorPanel("pl2", "rzmtFilter", ColorSelectorFilter, filterButtons, ButtonFilterRun, FilterSection);
    rzmtFilterNew = filterButtons[0], rzmtFilterAll = filterButtons[1], rzmtFilterOne = filterButtons[2];
    rzmtFilterDelete = filterButtons[3], rzmtFilterBefore = filterButtons[4];
    pl2->setGeometry(0, PanelTop, ClientWidth, HeightFilter - PanelTop);
    ButtonFilterRun->setObjectName(QStringLiteral("ButtonFilterRun"));
    connect(ButtonFilterRun, &QPushButton::clicked, this, &TGroupingForm::ButtonFilterRunClick);
    // The filter's own row above its selector.
    for (QWidget* w : pl2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->move(w->x(), w->y() + 34);
    // This row is created after the shift above, so it keeps its place at the top of the panel
    // while the selector and its buttons sit 34 pixels lower.
    lbSize = named(new QLabel(QStringLiteral("Size:"), pl2), "lbSize", QRect(4, 6, 34, 20));
    rzrgFilterSize = named(new QGroupBox(pl2), "rzrgFilterSize", QRect(38, 0, 96, 30));
    rzrgFilterSize->setFlat(true);
    auto* sizes = new QButtonGroup(rzrgFilterSize);
    const char* sizeFaces[3] = { "3", "5", "9" };
    // The faces give the number of cells in the pattern, not the side of a block: a line of 3, a
    // cross of 5, the full 9. The button id is the size index that FilterPattern takes.
    for (int i = 0; i < 3; ++i) {
        FilterSizeItems[i] = named(new QRadioButton(QLatin1String(sizeFaces[i]), rzrgFilterSize),
            ("rzrgFilterSize" + std::to_string(i)).c_str(), QRect(2 + 31 * i, 4, 31, 22));
        sizes->addButton(FilterSizeItems[i], i);
    }
    // idClicked comes from a user's click and not from setChecked, so View may tick an item
    // without starting this handler again.
    connect(sizes, &QButtonGroup::idClicked, this, &TGroupingForm::rzrgFilterSizeClick);
    UpDown = named(new QSpinBox(pl2), "UpDown", QRect(136, 2, 34, 24));
    UpDown->setRange(0, 3);
    UpDown->setWrapping(false);
    UpDown->findChild<QLineEdit*>()->setReadOnly(true);
    connect(UpDown, &QSpinBox::valueChanged, this, [this] { postView(); });
    Image = named(new QLabel(pl2), "Image", QRect(174, 2, 26, 26));

    GroupingPopupMenu = new QMenu(this);
    GroupingPopupMenu->setObjectName(QStringLiteral("GroupingPopupMenu"));
    const char* items[4] = { "Type1", "UserColor1", "Filter1", "Rearrange1" };
    // Tags count from 1 in the order Type, User, Filter, Rearrange. menuTag, modeButton and
    // syncPopupMenu all rely on it, so an item added in between would shift them.
    for (int tag = 1; tag <= 4; ++tag) {
        QAction* a = GroupingPopupMenu->addAction(QLatin1String(items[tag - 1]));
        a->setObjectName(QLatin1String(items[tag - 1]));
        connect(a, &QAction::triggered, this, [this, tag] { menuTag(tag); });
    }
    // A mode its button does not offer (Type on a layered design, all but
    // Rearrange on a repeat) is not offered by the menu either.
    connect(GroupingPopupMenu, &QMenu::aboutToShow, this, &TGroupingForm::syncPopupMenu);
}

// Takes the enabled state from the mode buttons, which are the one place where it is decided.
// Actions are matched by position, so the menu must keep its first four entries in tag order.
void TGroupingForm::syncPopupMenu()
{
    const QList<QAction*> actions = GroupingPopupMenu->actions();
    for (int tag = 1; tag <= 4 && tag <= actions.size(); ++tag)
        actions[tag - 1]->setEnabled(modeButton(tag)->isEnabled());
}

QToolButton* TGroupingForm::modeButton(int tag) const
{
    return tag == 1 ? rzbtType : tag == 2 ? rzbtUser : tag == 3 ? rzbtFilter : rzbtRearrange;
}

// The mode buttons as wide as their captions, the window as wide as they need.
void TGroupingForm::layoutModeButtons()
{
    int x = 4;
    for (int tag = 1; tag <= 4; ++tag) {
        QToolButton* b = modeButton(tag);
        // 12 pixels of padding around the caption, but never narrower than 47: a caption of 60
        // pixels gives a button of 72, one of 20 still gives 47.
        const int width = std::max(47, b->fontMetrics().horizontalAdvance(b->text()) + 12);
        b->setGeometry(x, 4, width, 24);
        x += width + 2;
    }
    // x already includes the gap of 2 after the last button, so 2 more make a margin of 4. Four
    // buttons of 47 end with x at 200, and the window stays at 204.
    setFixedWidth(std::max(ClientWidth, x + 2));
}

// A selector with its five list buttons and its Run button.
QWidget* TGroupingForm::buildSelectorPanel(const char* name, const char* prefix, TColorSelector*& selector,
    QToolButton* buttons[5], QPushButton*& run, const QString& section)
{
    // The geometry is left empty here; the caller sets it, as the two panels differ in height.
    auto* panel = named(new QWidget(this), name, QRect());
    const std::string p(prefix);
    selector = named(new TColorSelector(panel), (p == "rzmtUser" ? "ColorSelectorUser" : "ColorSelectorFilter"),
        QRect(4, 0, 140, 60));
    selector->SetXSquares(5);
    selector->SetYSquares(3);
    const char* suffixes[5] = { "New", "All", "One", "Delete", "Before" };
    const char* faces[5] = { "-", "+", "one", "del", "bef" };
    for (int i = 0; i < 5; ++i)
        buttons[i] = toolButton(panel, (p + suffixes[i]).c_str(), QLatin1String(faces[i]), QRect(4 + 28 * i, 62, 27, 22),
            i == 2 || i == 3);
    run = new QPushButton(QStringLiteral("Run"), panel);
    run->setGeometry(148, 0, 52, 60);
    // The handlers below outlive this call, so they capture a copy of the pointer rather than the
    // reference parameter.
    TColorSelector* s = selector;
    connect(buttons[0], &QToolButton::clicked, this, [s] { s->Initial(); });
    connect(buttons[1], &QToolButton::clicked, this, [this, s] { rzmtAllClick(s); });
    QToolButton* one = buttons[2];
    QToolButton* del = buttons[3];
    // The click only swaps the tooltip to match the pressed state. Nothing is stored: for "del"
    // too, ChoiceColorChanged reads the state from the button when a colour is clicked.
    connect(one, &QToolButton::clicked, this,
        [one] { one->setToolTip(CommonStrings.GetString(one->isChecked() ? CmnOneOn : CmnOne)); });
    connect(del, &QToolButton::clicked, this,
        [del] { del->setToolTip(CommonStrings.GetString(del->isChecked() ? CmnDeleteOn : CmnDelete)); });
    connect(buttons[4], &QToolButton::clicked, this, [this, s, section] { rzmtBeforeClick(s, section); });
    return panel;
}

void TGroupingForm::setTexts()
{
    // An empty string leaves the face given in buildControls, so a missing translation does not
    // blank a button. The tooltip repeats whichever caption remains, which helps where the caption
    // is cut short.
    auto text = [this](int i, QAbstractButton* b) {
        if (!Strings.GetString(i).isEmpty())
            b->setText(Strings.GetString(i));
        b->setToolTip(b->text());
    };
    text(TxtType, rzbtType);
    text(TxtFilter, rzbtFilter);
    text(TxtUser, rzbtUser);
    text(TxtRearrange, rzbtRearrange);
    if (!Strings.GetString(TxtColors).isEmpty())
        atLabel1->setText(Strings.GetString(TxtColors));
    if (!Strings.GetString(TxtSize).isEmpty())
        lbSize->setText(Strings.GetString(TxtSize) + QLatin1Char(':'));
    const QString run = CommonStrings.GetString(CmnRun);
    for (QPushButton* b : { ButtonTypeRun, ButtonUserRun, ButtonFilterRun })
        if (!run.isEmpty())
            b->setText(run);
    for (auto [button, item] : { std::pair { rzmtUserNew, CmnNew }, { rzmtFilterNew, CmnNew }, { rzmtUserAll, CmnAll },
             { rzmtFilterAll, CmnAll }, { rzmtUserOne, CmnOne }, { rzmtFilterOne, CmnOne },
             { rzmtUserDelete, CmnDelete }, { rzmtFilterDelete, CmnDelete }, { rzmtUserBefore, CmnBefore },
             { rzmtFilterBefore, CmnBefore } })
        button->setToolTip(CommonStrings.GetString(item));
}

void TGroupingForm::SetButtonHints()
{
    // Without the action manager the captions that setTexts put in the tooltips remain.
    if (!LumActionManager)
        return;
    const QString category = QStringLiteral("ColorGrouping");
    rzbtType->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("AutoBy256")));
    rzbtFilter->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("FilterBy256")));
    rzbtUser->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("ColorChooseBy256")));
    rzbtRearrange->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("RearrangeBy256")));
}

void TGroupingForm::setClientHeight(int height)
{
    setFixedHeight(height);
}

// ---- the window's own events -----------------------------------------------------------

void TGroupingForm::closeEvent(QCloseEvent* event)
{
    // The form does not close itself; it asks the main menu to close the active tool. Without a
    // main menu, postClose does nothing and the window stays open.
    event->ignore();
    postClose();
}

bool TGroupingForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TypeEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the count box starts the run just as Enter over the image does. Returning
            // true keeps the key from the spin box as well.
            MainImageKeyDown(KeyEnter);
            return true;
        }
    }
    // Selecting waits for the next turn of the event loop, when the spin box has finished handling
    // the release. TypeEdit is the timer's context, so the call is dropped if the box is destroyed
    // first.
    if (watched == TypeEdit && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, TypeEdit, [edit = TypeEdit] {
            edit->selectAll();
            edit->setFocus();
        });
    return QWidget::eventFilter(watched, event);
}

// Defers View until the current signal handler has returned. The form is the context, so nothing
// runs after its destruction.
void TGroupingForm::postView()
{
    QTimer::singleShot(0, this, [this] { View(); });
}

void TGroupingForm::postClose()
{
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

void TGroupingForm::menuTag(int tag)
{
    // Tested again here, since the tag alone does not show that the mode is allowed for the
    // current design.
    if (tag < 1 || tag > 4 || !modeButton(tag)->isEnabled())
        return;
    // Tags 1 to 3 are the modes plus one; tag 4 has no mode and runs at once.
    if (tag <= 3)
        SetMode(tag - 1);
    else if (tag == 4)
        RunRearrange();
}

// The method name and number are passed by the caller and only serve to tell failures apart in the
// log: RunType gives 845 for the history step and 854 for line access. The user sees the same
// out-of-memory message in each case.
void TGroupingForm::fail(const char* method, int line)
{
    WriteErrorLog(ErrNoMemory, Source, QString::fromLatin1(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
}

// ---- tool protocol ---------------------------------------------------------------------

void TGroupingForm::InitForm(int)
{
    initModes();
    // Must follow initModes, which decides which buttons are enabled.
    syncPopupMenu();
}

// Three outcomes. Without an 8-bit canvas all four buttons go off. A repeat leaves only Rearrange
// and hides the panels, without calling SetMode. Otherwise the form starts in Type mode, or in
// User mode with Type disabled when the image has more than one layer.
void TGroupingForm::initModes()
{
    TMainImageForm* canvas = eightBitCanvas();
    if (!canvas) {
        for (QToolButton* b : { rzbtType, rzbtUser, rzbtFilter, rzbtRearrange })
            b->setEnabled(false);
        return;
    }
    if (canvas->IsRepeat) {
        setClientHeight(HeightRepeat);
        for (QToolButton* b : { rzbtType, rzbtUser, rzbtFilter })
            b->setEnabled(false);
        pl1->hide();
        pl2->hide();
        pl3->hide();
        return;
    }
    FilterSizeIndex = 0;
    // A provisional upper bound. In Type mode the SetMode call below leads to View, which replaces
    // it with the real count.
    UsedColorCount = 255;
    ColorSelectorUser->Initial();
    ColorSelectorFilter->Initial();
    if (canvas->iMainImage->LayerCount() <= 1) {
        rzbtType->setChecked(true);
        SetMode(ModeType);
    } else {
        rzbtUser->setChecked(true);
        rzbtType->setEnabled(false);
        SetMode(ModeUser);
    }
}

bool TGroupingForm::CloseTool(bool)
{
    // Both lists are saved whichever mode was in use, so "bef" can bring back either one next
    // time.
    ColorSelectorFilter->SaveToFile(SettingsFile(), FilterSection);
    ColorSelectorUser->SaveToFile(SettingsFile(), UserSection);
    return true;
}

void TGroupingForm::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    // The run is chosen by the pressed button, not by Mode. The three buttons exclude each other,
    // so the order of the tests below does not matter.
    if (key != KeyEnter)
        return;
    if (rzbtUser->isChecked())
        ButtonUserRunClick();
    else if (rzbtType->isChecked())
        ButtonTypeRunClick();
    else if (rzbtFilter->isChecked())
        ButtonFilterRunClick();
}

void TGroupingForm::ExecuteCommand(const QString& name)
{
    auto select = [this](QToolButton* button, int mode) {
        if (!button->isEnabled())
            return;
        // SetMode is skipped for a mode already selected. Repeating the filter command would
        // otherwise put the size back to 3, because SetMode resets it on entry.
        if (!button->isChecked())
            SetMode(mode);
        button->setChecked(true);
    };
    if (name == QLatin1String("AutoBy256"))
        select(rzbtType, ModeType);
    else if (name == QLatin1String("FilterBy256"))
        select(rzbtFilter, ModeFilter);
    else if (name == QLatin1String("ColorChooseBy256"))
        select(rzbtUser, ModeUser);
    else if (name == QLatin1String("RearrangeBy256") && rzbtRearrange->isEnabled())
        RunRearrange();
}

// A palette click joins the shown selector's list, or leaves it while that
// selector's "del" is down.
void TGroupingForm::ChoiceColorChanged(int index)
{
    TColorSelector* selector = nullptr;
    QToolButton* del = nullptr;
    // The mode alone is not enough: the panel must also be visible, so a click while the window is
    // hidden changes no list. In Type mode both tests fail and the click is ignored.
    if (Mode == ModeUser && pl3->isVisible()) {
        selector = ColorSelectorUser;
        del = rzmtUserDelete;
    } else if (Mode == ModeFilter && pl2->isVisible()) {
        selector = ColorSelectorFilter;
        del = rzmtFilterDelete;
    }
    if (!selector)
        return;
    if (del->isChecked())
        selector->DeleteColor(index);
    else
        selector->AddColor(index);
}

// ---- modes and the view ------------------------------------------------------------------

void TGroupingForm::SetMode(int mode)
{
    Mode = mode;
    if (mode == ModeType) {
        setClientHeight(HeightType);
        pl1->show();
        pl2->hide();
        pl3->hide();
        rzbtType->setChecked(true);
    } else if (mode == ModeUser) {
        setClientHeight(HeightUser);
        pl1->hide();
        pl2->hide();
        pl3->move(0, PanelTop);
        pl3->show();
        rzbtUser->setChecked(true);
    } else {
        setClientHeight(HeightFilter);
        // Entering the filter mode starts at size 3 again. setChecked does not emit idClicked, so
        // the handler is called directly to set the size index and the limit of the orientation.
        FilterSizeItems[0]->setChecked(true);
        rzrgFilterSizeClick(0);
        pl1->hide();
        pl2->move(0, PanelTop);
        pl2->show();
        pl3->hide();
        rzbtFilter->setChecked(true);
    }
    if (TMainImageForm* canvas = eightBitCanvas())
        canvas->iMainImage->Invalidate();
    View();
}

// User and filter modes only need their selector's palette, plus the pattern picture for the
// filter. Type mode goes on to read the whole image or masked area for the count, so its cost
// grows with the image.
void TGroupingForm::View()
{
    TMainImageForm* canvas = eightBitCanvas();
    if (!canvas)
        return;
    if (Mode == ModeUser) {
        ColorSelectorUser->SetPalette(canvas->Palette.get());
        return;
    }
    if (Mode == ModeFilter) {
        FilterSizeItems[std::clamp(FilterSizeIndex, 0, 2)]->setChecked(true);
        drawFilterPreview();
        ColorSelectorFilter->SetPalette(canvas->Palette.get());
        return;
    }
    const VQWorkArea* area = maskedArea(*canvas);
    const int used = stepFails(TGroupingStep::LineAccess)
        ? -1
        : CountUsedGroupingColors(*canvas->iMainImage->CurrentBitmap, area);
    // Only -1 means failure. A count of 0 is a valid result, for instance when the area holds
    // nothing but background. UsedColorCount keeps its former value on failure.
    if (used < 0) {
        fail("TGroupingForm::View", area ? 755 : 780);
        canvas->iMainImage->Invalidate();
        return;
    }
    UsedColorCount = used;
    // The count can reach 251 while the box ends at 250, and 0 lies below its range; in both cases
    // the box keeps its value and only the label shows the count.
    if (used >= 1 && used <= 250) {
        // Blocked so that setting the value here does not start TypeEdit_Change.
        const QSignalBlocker block(TypeEdit);
        TypeEdit->setValue(used);
    }
    TypeEdit->selectAll();
    atLabel2->setText(QStringLiteral("( 1 -> ") + QString::asprintf("%i", used) + QStringLiteral(" )"));
}

void TGroupingForm::drawFilterPreview()
{
    QPixmap picture(26, 26);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(0, 0, 25, 25);
    const TFilterPattern& pattern = FilterPattern(FilterSizeIndex, UpDown->value());
    for (int k = 0; k < 9; ++k) {
        if (!pattern[size_t(k)])
            continue;
        // Cells lie 9 pixels apart and are 7 wide: cell 5 is column 2 of row 1, at (18, 9), and
        // ends inside the 26-pixel picture. An outline drawn by drawRect comes out one pixel
        // larger than its rectangle, hence the smaller rectangle for the outer cells.
        const QRect cell(9 * (k % 3), 9 * (k / 3), 7, 7);
        painter.setPen(Qt::black);
        if (k == 4)
            painter.fillRect(cell, Qt::black);
        else
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    painter.end();
    Image->setPixmap(picture);
}

// The limit follows the size: at orientation 3, a change to size 5 lowers the position to 1, and
// size 9 leaves only 0. If the position moves, valueChanged posts a View too; the one posted here
// covers the case where it does not.
void TGroupingForm::rzrgFilterSizeClick(int item)
{
    FilterSizeIndex = std::clamp(item, 0, 2);
    const int maximum = FilterOrientationMax(FilterSizeIndex);
    UpDown->setMaximum(maximum);  // lowers a position above it
    postView();
}

// Keeps the requested number of groups within the colours in use. With 40 in use, 41 goes back to
// 40; with none in use, the box falls to 1, its minimum. The signals are blocked because setValue
// would call this handler again.
void TGroupingForm::TypeEdit_Change()
{
    const QSignalBlocker block(TypeEdit);
    if (TypeEdit->value() > UsedColorCount)
        TypeEdit->setValue(std::max(UsedColorCount, 1));
}

void TGroupingForm::rzmtAllClick(TColorSelector* selector)
{
    TWaitCursor wait;
    TMainImageForm* canvas = eightBitCanvas();
    if (!canvas)
        return;
    // With a mask only the colours under it are collected, in line with the runs, which leave
    // colours outside the mask out of their choice.
    if (maskedArea(*canvas))
        CanvasCollectMaskedColors(*selector);
    else
        CanvasCollectUsedColors(*selector);
    selector->Invalid();
}

void TGroupingForm::rzmtBeforeClick(TColorSelector* selector, const QString& section)
{
    // Reads what CloseTool last wrote, so lists changed since the tool was opened are not found
    // here until it has been closed.
    selector->LoadFromFile(SettingsFile(), section);
    selector->Invalid();
}

// ---- the runs ----------------------------------------------------------------------------

void TGroupingForm::ButtonTypeRunClick()
{
    {
        // The inner block ends the wait cursor before the refresh.
        TWaitCursor wait;
        RunType();
    }
    RefreshImageAndPalette();
}

void TGroupingForm::ButtonUserRunClick()
{
    if (Mode != ModeUser)
        return;
    {
        TWaitCursor wait;
        RunUser();
    }
    RefreshImageAndPalette();
    // The tool closes after a user run, also when RunUser returned early; the type and filter runs
    // leave it open.
    postClose();
}

void TGroupingForm::ButtonFilterRunClick()
{
    if (Mode != ModeFilter)
        return;
    TWaitCursor wait;
    TMainImageForm* canvas = eightBitCanvas();
    // Only chooses the variant. Without a canvas the call goes to the unmasked one, and runFilter
    // returns when it finds none.
    if (canvas && maskedArea(*canvas))
        RunFilter_WA_IRRE();
    else
        RunFilter_WA_NONE();
}

void TGroupingForm::rzbtRearrangeClick()
{
    setClientHeight(HeightRearrange);
    RunRearrange();
}

void TGroupingForm::RunType()
{
    TMainImageForm* canvas = eightBitCanvas();
    if (!canvas)
        return;
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    const VQWorkArea* area = maskedArea(*canvas);
    const int n = TypeEdit->value();
    // Recorded before anything changes, so that each later failure can drop it with CancelNewest.
    // No step is cancelled here, since none was recorded.
    if (stepFails(TGroupingStep::SaveUndo) || !canvas->SaveUndo(hkAll, TileRect { 0, 0, image.Width, image.Height })) {
        fail("TGroupingForm::RunType", 845);
        return;
    }
    QRect rect(0, 0, image.Width, image.Height);
    // An area reaching past the image edge is cut to it, so the grouping gets no coordinates
    // outside the rows.
    if (area)
        rect = area->Bounds.intersected(rect);
    const auto quads = paletteQuads(*canvas->Palette);
    TAutoGrouping grouping(&image, area);
    // The channels are the palette entries of the pixels themselves: read
    // through the palette during the run rather than copied out here.
    grouping.UseIndexedPixels(quads.data());
    // The right and bottom limits are exclusive. QRect::right() would give left + width - 1 and
    // lose the last column.
    grouping.SetRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
    // Line access is opened and closed at once as a trial: an image that cannot be read is
    // reported before the grouping starts.
    const bool readable = !stepFails(TGroupingStep::LineAccess) && image.BeginLineAccess();
    if (readable)
        image.EndLineAccess();
    if (!readable) {
        canvas->Undo->CancelNewest();
        fail("TGroupingForm::RunType", 854);
        return;
    }
    grouping.TargetN = n;
    // The groups take entries 2 .. N + 1 whoever used them: the rest of the
    // image becomes index 1, so nothing outside the area changes colour with
    // the new entries.
    if (!grouping.Run() || stepFails(TGroupingStep::Postprocessing) || !FillOutsideArea(image, area, 1)) {
        canvas->Undo->CancelNewest();
        WriteErrorLog(ErrNoMemory, Source, QStringLiteral("TAutoGrouping::Postprocessing"), 454);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    // Group g goes to entry g + 2, and GroupColors counts from 1. With n = 3 the entries are 2, 3
    // and 4; fewer groups found leave the remaining entries as they were.
    for (int g = 0; g < grouping.BoxCount && g + 2 <= n + 1; ++g) {
        const RGBQUAD& c = grouping.GroupColors[size_t(g + 1)];
        TColorData colour = canvas->Palette->GetColorData(g + 2);
        // Group colours are 6-bit channels, as the grouping works with bytes shifted right by 2.
        // Times 4 brings them back to bytes in steps of 4, so the brightest value 63 becomes 252,
        // not 255.
        colour.SetRGB(uint8_t(c.red * 4), uint8_t(c.green * 4), uint8_t(c.blue * 4));
        canvas->Palette->SetColorData(g + 2, colour);
    }
    // The highest index in use, not the number of groups: entry 1 is the background, so 3 groups
    // give 4.
    canvas->Palette->SetUseColor(uint16_t(n + 1));
    if (PaletteWindow && PaletteWindow->DIB256Palette)
        PaletteWindow->DIB256Palette->SetChoiceIndex(2);
}

void TGroupingForm::RunUser()
{
    TMainImageForm* canvas = eightBitCanvas();
    if (!canvas)
        return;
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    // The run ends with a reorder of the palette, which renumbers every
    // layer: the step records what that reorder would record.
    canvas->SaveUndo(PaletteReorderStepKind(), TileRect { 0, 0, image.Width, image.Height });
    // Kept in selector order, because the nearest-colour search lets the earlier entry win a tie.
    // The code is cut to one byte, as it is written into 8-bit pixels.
    std::vector<TChosenColor> chosen;
    for (int i = 0; i < ColorSelectorUser->GetCount(); ++i) {
        const TColorData* c = ColorSelectorUser->GetColorMap(i);
        if (c)
            chosen.push_back({ ColorSelectorUser->GetCode(i) & 0xFF, c->GetRed(), c->GetGreen(), c->GetBlue() });
    }
    const auto quads = paletteQuads(*canvas->Palette);
    if (stepFails(TGroupingStep::LineAccess)
        || !ChooseNearestColors(image, maskedArea(*canvas), quads.data(), chosen)) {
        // The number in the log differs for an empty list, where the whole area was to become
        // index 1.
        fail("TGroupingForm::RunUser_none", chosen.empty() ? 1029 : 1005);
        return;
    }
    canvas->ApplyPaletteToLayers();
    canvas->iMainImage->Invalidate();
    RunArrangePaletteByUsage(false);
}

// Serves the masked and the unmasked filter; the flag selects the area, the recorded rectangle and
// the names used in the log.
void TGroupingForm::runFilter(bool workArea)
{
    TMainImageForm* canvas = eightBitCanvas();
    if (!canvas)
        return;
    const char* method = workArea ? "TGroupingForm::RunFilter_WA_IRRE" : "TGroupingForm::RunFilter_WA_NONE";
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    const VQWorkArea* area = workArea ? maskedArea(*canvas) : nullptr;
    TileRect rect { 0, 0, image.Width, image.Height };
    if (area)
        rect = { area->Bounds.left(), area->Bounds.top(), area->Bounds.left() + area->Bounds.width(),
            area->Bounds.top() + area->Bounds.height() };
    // This step is also the filter's input: FilterByMajority reads the before-state of the newest
    // step. Nothing else may be recorded between here and that call.
    if (stepFails(TGroupingStep::SaveUndo) || !canvas->SaveUndo(hkAll, rect)) {
        fail(method, workArea ? 1289 : 1195);
        return;
    }
    // Indexed by palette code for a direct lookup per pixel. A marked colour is neither replaced
    // nor allowed to replace another.
    std::array<bool, 256> chosen {};
    for (int i = 0; i < ColorSelectorFilter->GetCount(); ++i)
        chosen[size_t(ColorSelectorFilter->GetCode(i) & 0xFF)] = true;
    TStatusProgress* progress = StatusProgress;
    // The first and last row are not filtered. A rectangle of 100 rows gives 98 steps, a maximum
    // of 99, and positions from 1 up to 99, as each report is raised by one. Heights below 2 are
    // held at 0.
    const int rows = std::max(rect.bottom - rect.top - 2, 0);
    if (progress) {
        progress->SetMax(rows + 1);
        progress->SetPosition(1);
    }
    const bool done = !stepFails(TGroupingStep::LineAccess)
        && FilterByMajority(image, area, FilterPattern(FilterSizeIndex, UpDown->value()), chosen,
            [progress](int row) {
                if (progress)
                    progress->SetPosition(row + 1);
            });
    // Done before the result is tested, so the progress display also ends when the filter fails.
    if (progress)
        progress->Finish();
    if (!done) {
        canvas->Undo->CancelNewest();
        fail(method, workArea ? 1317 : 1216);
        return;
    }
    canvas->iMainImage->Invalidate();
}

// Reached from the button, the menu and the RearrangeBy256 command; only the button shrinks the
// window first. It does not look for an 8-bit canvas itself: the menu and the command test whether
// the button is enabled, and initModes disables it when there is no such canvas.
void TGroupingForm::RunRearrange()
{
    if (MainMenuForm)
        MainMenuForm->ToolOpenedFlags[tfGrouping] = 0;
    {
        TWaitCursor wait;
        RunArrangePaletteByUsage(true);
    }
    RefreshImageAndPalette();
}
