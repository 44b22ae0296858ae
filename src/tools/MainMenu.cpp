/*
 * Builds the tool palette window, a grid of tool buttons plus a popup menu, and routes its clicks
 * and window events. A click ends in an open routine, in subModeClick or, for file, print and
 * scan, in a callback of the main window. ActiveToolId and ToolOpenedFlags carry the state between
 * clicks: syncButtons derives the pressed button from the first, and some menu items test the
 * second before they open a tool. Construction has a fixed order, texts before controls and
 * controls before tool tips. A tool that ends itself and a palette being closed both go through
 * CloseActiveTool, which may refuse.
 */
#include "tools/MainMenu.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "tools/LumActionManager.h"
#include "tools/ToolButtonGlyphs.h"

#include <QCloseEvent>
#include <QApplication>
#include <algorithm>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

// A plain pointer that owns nothing. The constructor sets it before it builds any control, and the
// destructor clears it.
TMainMenuForm* MainMenuForm = nullptr;

namespace {

// The custom event of a tool that ends itself (the window message WM_USER + 853).
const QEvent::Type CloseActiveToolEvent = QEvent::Type(QEvent::User + 853);

// One row per button, and the row number is the button's Tag. The same number indexes buttons_ and
// converts to TToolTag, so moving a row gives a button another button's name and hint.
struct ButtonInfo {
    const char* name;
    char section;  // 'M' "MainMenu", 'C' "Common"
    // Index into the string table that section selects, so equal numbers in different sections are
    // different texts: 'M' 49 belongs to sbAutoRepeat, 'C' 49 to sbWindow.
    int hint;
};

// By Tag (layout number).
constexpr ButtonInfo ButtonTable[ToolButtonCount] = {
    { "sbWindow", 'C', 49 }, { "sbMoveCopy", 'M', 1 }, { "sbColorChange", 'M', 2 }, { "sbClear", 'M', 3 },
    { "sbGrouping", 'M', 4 }, { "sbManualRepeat", 'M', 45 }, { "sbAutoRepeat", 'M', 49 }, { "sbDraw", 'C', 50 },
    { "sbFill", 'M', 6 }, { "sbSpreadFill", 'M', 7 }, { "sbStipple", 'M', 8 }, { "sbStyle", 'M', 9 },
    { "sbPatternRepeat", 'M', 10 }, { "sb3D", 'M', 11 }, { "sbRepro", 'M', 5 }, { "sbAfter", 'M', 23 },
    { "sbStripe", 'M', 12 }, { "sbSeparate", 'M', 13 }, { "sbStitch", 'M', 14 }, { "sbText", 'M', 15 },
    { "sbCombo", 'M', 74 }, { "sbSmooth", 'M', 17 }, { "sbScratch", 'M', 18 }, { "sbJacquard", 'M', 19 },
    { "sbFile", 'C', 36 }, { "sbPrint", 'M', 20 }, { "sbScan", 'M', 21 }, { "sbVector", 'M', 76 },
    { "sbImageAssemble", 'M', 75 }, { "sbShadow", 'M', 22 }, { "sbUndo", 'C', 30 }, { "sbReflection", 'M', 77 },
};

// These three start a main window command instead of becoming the active tool. They are therefore
// made non-checkable, and syncButtons passes over them.
bool isCommandButton(TToolTag tag)
{
    return tag == TToolTag::sbFile || tag == TToolTag::sbPrint || tag == TToolTag::sbScan;
}

} // namespace

TMainMenuForm::TMainMenuForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("MainMenuForm"));
    MainMenuForm = this;
    // ToolForms is not a member, so its entries may hold values from before this palette. The
    // three ids named in the test keep whatever they hold; the destructor's loop does cover them.
    for (int id = 0; id < ToolIdCount; ++id)
        if (id != tiNewGrouping && id != tiImageVectorizer && id != tiReflection)
            ToolForms[size_t(id)] = nullptr;
    // Must come before buildPopupMenu, because menu captions are read once, when each item is
    // made. CommonStrings is shared beyond this class and is loaded here only if it is still
    // empty.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("MainMenu"));
    if (CommonStrings.Count() == 0)
        CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
    ApplyProgramFont(this);
    buildButtons();
    buildPopupMenu();
    setTexts();
    SetVectorEditMode(false);
    // Runs after setTexts because it replaces whole tool tips; in the other order setTexts would
    // overwrite the hints that show the current keys.
    UpdateShortcutHints();

    // FormCreate
    resize(ClientWidth, ClientHeight);
    SavedClientWidth = ClientWidth;
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    // Every key press asks first which keys can act now.
    qApp->installEventFilter(this);
}

// Frees every form still in ToolForms, whether or not its tool is the active one. Entry 0 is
// skipped. No tool gets the chance to refuse here, unlike in closeEvent.
TMainMenuForm::~TMainMenuForm()
{
    // Tool forms live while their tool is active; none outlives the palette.
    for (int id = 1; id < ToolIdCount; ++id)
        if (ToolForms[size_t(id)])
            freeTool(id);
    ActiveToolId = tiNone;
    // Clears the pointer only if it still refers to this palette, so destroying an older one does
    // not detach a newer one.
    if (MainMenuForm == this)
        MainMenuForm = nullptr;
}

QString TMainMenuForm::text(char section, int index) const
{
    // Any section other than 'M' reads the common table. The section 0 of some popup items must
    // not come through here; MenuBuilder::item handles it.
    return section == 'M' ? StringTable.GetString(index) : CommonStrings.GetString(index);
}

// ---- buttons -----------------------------------------------------------------

void TMainMenuForm::buildButtons()
{
    // The grid has 8 columns at a pitch of 24 pixels. Tag 10 gives column 2, row 1 and so position
    // (57, 29); tag 31 gives (177, 77) and ends at 197 by 97, inside the 204 by 102 client area.
    // PlaceToolButton uses the same formula and must change with it.
    for (int tag = 0; tag < ToolButtonCount; ++tag) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(ButtonTable[tag].name));
        button->setProperty("Tag", tag);
        button->setAutoRaise(true);
        button->setFixedSize(20, 20);
        // A click on the palette leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(ToolButtonGlyph(TToolTag(tag)));
        button->setIconSize(QSize(16, 16));
        // All tool buttons share one group in which all may be up; File,
        // Printer and Scanner run commands and never stay down.
        button->setCheckable(!isCommandButton(TToolTag(tag)));
        button->move((tag % 8) * 24 + 9, (tag / 8) * 24 + 5);
        button->installEventFilter(this);
        // Connected to clicked, not toggled: setChecked in syncButtons does not emit clicked, so
        // refreshing the buttons cannot open or close a tool again. The tag is captured by value
        // because the loop variable is gone by then.
        connect(button, &QToolButton::clicked, this, [this, tag] { toolButtonClick(tag); });
        buttons_[size_t(tag)] = button;
    }
    // These two start disabled, like their popup items Mapping3D1 and Shadow1 at the end of
    // buildPopupMenu.
    Button(TToolTag::sb3D)->setEnabled(false);
    Button(TToolTag::sbShadow)->setEnabled(false);
}

// Maps a tool id to its button. Ids and tags are separate numberings, and two grouping ids share
// one button. An id without a button, such as tiImageVectorizer, gives nullptr, which syncButtons
// takes as "no button down".
QToolButton* TMainMenuForm::ToolButton(int id) const
{
    using T = TToolTag;
    switch (id) {
    case tiWindow: return Button(T::sbWindow);
    case tiMoveCopy: return Button(T::sbMoveCopy);
    case tiColorChange: return Button(T::sbColorChange);
    case tiClear: return Button(T::sbClear);
    case tiGrouping:
    case tiNewGrouping: return Button(T::sbGrouping);
    case tiAutoRepeat: return Button(T::sbAutoRepeat);
    case tiManualRepeat: return Button(T::sbManualRepeat);
    case tiDraw: return Button(T::sbDraw);
    case tiRepro: return Button(T::sbRepro);
    case tiFill: return Button(T::sbFill);
    case tiSpreadFill: return Button(T::sbSpreadFill);
    case tiStipple: return Button(T::sbStipple);
    case tiStyle: return Button(T::sbStyle);
    case tiStripe: return Button(T::sbStripe);
    case tiSeparate: return Button(T::sbSeparate);
    case tiStitch: return Button(T::sbStitch);
    case tiText: return Button(T::sbText);
    case tiCombo: return Button(T::sbCombo);
    case tiSmooth: return Button(T::sbSmooth);
    case tiScratch: return Button(T::sbScratch);
    case tiJacquard: return Button(T::sbJacquard);
    case tiUndo: return Button(T::sbUndo);
    case tiPatternRepeat: return Button(T::sbPatternRepeat);
    case ti3DMapping: return Button(T::sb3D);
    case tiShadow: return Button(T::sbShadow);
    case tiAfter: return Button(T::sbAfter);
    case tiVector: return Button(T::sbVector);
    case tiImageAssemble: return Button(T::sbImageAssemble);
    case tiReflection: return Button(T::sbReflection);
    default: return nullptr;
    }
}

// Qt has already flipped the checked state of a checkable button when this runs, so each tool case
// must break and reach syncButtons, which sets the real state. The three commands return early
// because they leave the active tool as it is.
void TMainMenuForm::toolButtonClick(int tag)
{
    using T = TToolTag;
    switch (TToolTag(tag)) {
    case T::sbFile:
        // Calling an empty std::function throws, so the callback is tested at each click. The main
        // window can only assign it after the palette has been constructed.
        if (FileManagerClick)
            FileManagerClick();
        return;
    case T::sbPrint:
        if (PrintingClick)
            PrintingClick();
        return;
    case T::sbScan:
        if (ScanningClick)
            ScanningClick();
        return;
    case T::sbWindow: OpenWindowTool(); break;
    case T::sbMoveCopy: OpenMoveCopyTool(); break;
    case T::sbColorChange: OpenColorChangeTool(); break;
    case T::sbClear: OpenClearTool(); break;
    case T::sbGrouping: OpenGroupingTool(); break;
    case T::sbManualRepeat: OpenManualRepeatTool(); break;
    case T::sbAutoRepeat: OpenAutoRepeatTool(); break;
    case T::sbDraw: OpenDrawTool(); break;
    case T::sbFill: OpenFillTool(); break;
    case T::sbSpreadFill: OpenSpreadFillTool(); break;
    case T::sbStipple: OpenStippleTool(); break;
    case T::sbStyle: OpenStyleTool(); break;
    case T::sbPatternRepeat: OpenPatternRepeatTool(); break;
    case T::sb3D: Open3DMappingTool(); break;
    case T::sbRepro: OpenReproportionTool(); break;
    case T::sbAfter: OpenAfterProcessingTool(); break;
    case T::sbStripe: OpenStripeTool(); break;
    case T::sbSeparate: OpenSeparateTool(); break;
    case T::sbStitch: OpenStitchTool(); break;
    case T::sbText: OpenTextTool(); break;
    case T::sbCombo: OpenComboTool(); break;
    case T::sbSmooth: OpenSmoothTool(); break;
    case T::sbScratch: OpenScratchTool(); break;
    case T::sbJacquard: OpenJacquardTool(); break;
    case T::sbVector: OpenVectorTool(0); break;
    case T::sbImageAssemble: OpenImageAssembleTool(); break;
    case T::sbShadow: OpenShadowTool(); break;
    case T::sbUndo: OpenUndoWindow(true); break;
    case T::sbReflection: OpenReflectionTool(); break;
    }
    // The clicked button shows whether its tool is active now (a refused
    // close leaves the active tool's button down instead).
    syncButtons();
}

void TMainMenuForm::syncButtons()
{
    // With a null result no button matches and all checkable ones go up. Comparing pointers also
    // keeps it to one pressed button at most.
    QToolButton* down = ToolButton(ActiveToolId);
    for (QToolButton* button : buttons_)
        if (button->isCheckable())
            button->setChecked(button == down);
    // Which shortcut commands can act depends on the active tool, so their states are refreshed
    // together with the buttons.
    UpdateShortcutStates();
}

// ---- popup menu ----------------------------------------------------------------

namespace {

// Makes named menu entries for buildPopupMenu. The form is the context object of every connection,
// so Qt drops the handlers when the form is destroyed.
struct MenuBuilder {
    TMainMenuForm* form;

    QString caption(char section, int index) const
    {
        return section == 'M' ? form->StringTable.GetString(index) : CommonStrings.GetString(index);
    }
    QAction* item(QMenu* menu, const char* name, char section, int index, std::function<void()> click) const
    {
        // Section 0 means the entry has no text in either table and shows its own name, as HLS and
        // CMY do.
        QAction* action = menu->addAction(section ? caption(section, index) : QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, form, std::move(click));
        return action;
    }
    QMenu* submenu(QMenu* menu, const char* name, char section, int index) const
    {
        QMenu* sub = menu->addMenu(caption(section, index));
        sub->setObjectName(QString::fromLatin1(name));
        // The menu and the action that opens it are two objects; both get the name, so a search by
        // object name finds either.
        sub->menuAction()->setObjectName(QString::fromLatin1(name));
        return sub;
    }
};

// One sub-mode entry. The tag is a number within its own tool and may repeat inside one menu, so
// the entry is identified by its path together with the tag.
struct SubItem {
    const char* name;
    char section;
    int index;
    int tag;
};

} // namespace

// Builds the whole popup once. A tool with sub-modes gets a submenu whose entries go to
// subModeClick; a tool without them gets a plain item that calls its open routine. Top-level
// actions are kept in items_ or in a named member so that their state can be changed later.
void TMainMenuForm::buildPopupMenu()
{
    using I = TToolItem;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TMainMenuForm::PopupMenu1Popup);
    const MenuBuilder b { this };
    // The prefix keeps equal names apart: "SToS" occurs as "ByWindow/SToS" and as "ByPen/SToS".
    // The click handler captures id, path and tag by value, since the list and the builder exist
    // only while the menu is being built.
    auto subItems = [this, &b](QMenu* menu, int id, const QString& prefix, std::initializer_list<SubItem> list) {
        for (const SubItem& s : list) {
            const QString path = prefix + QString::fromLatin1(s.name);
            b.item(menu, s.name, s.section, s.index, [this, id, path, tag = s.tag] { subModeClick(id, path, tag); });
        }
    };

    QMenu* window = b.submenu(PopupMenu1, "Window1", 'C', 49);
    Window1 = window->menuAction();
    QMenu* shape = b.submenu(window, "subshape", 'M', 24);
    subItems(shape, tiWindow, "subshape/",
        { { "subRectangle", 'C', 45, 0 }, { "subSquare", 'M', 59, 1 }, { "subCircle", 'M', 62, 2 },
            { "subEllipse", 'C', 46, 3 } });
    subItems(window, tiWindow, "", { { "subIrreegular", 'M', 25, 0 } });
    QMenu* outline = b.submenu(window, "subOutline", 'C', 48);
    subItems(outline, tiWindow, "subOutline/",
        { { "subSurfaceM", 'M', 26, 1 }, { "subSurfaceS", 'M', 27, 2 }, { "subBorder", 'M', 28, 3 } });
    b.item(window, "subfull", 'M', 29, [this] { subModeClick(tiWindow, QStringLiteral("subfull"), 0); });
    subOff = b.item(window, "subOff", 'M', 30, [this] { subModeClick(tiWindow, QStringLiteral("subOff"), 0); });

    QMenu* moveCopy = b.submenu(PopupMenu1, "MoveCopy1", 'M', 1);
    items_[size_t(I::MoveCopy1)] = moveCopy->menuAction();
    // Copy and Move get the same seven entries with the same tags, so only the path tells them
    // apart: "Copy/Bend" and "Move/Bend" both carry tag 7.
    for (const auto& [name, index] : { std::pair { "Copy", 63 }, std::pair { "Move", 64 } }) {
        QMenu* kind = b.submenu(moveCopy, name, 'C', index);
        subItems(kind, tiMoveCopy, QString::fromLatin1(name) + u'/',
            { { "Normal", 'C', 43, 1 }, { "UpDown", 'C', 66, 2 }, { "Mirror", 'C', 67, 3 },
                { "RotatingMirror", 'M', 31, 4 }, { "UpdownMirror", 'C', 65, 5 }, { "Rotate", 'M', 32, 6 },
                { "Bend", 'M', 33, 7 } });
    }

    QMenu* colorChange = b.submenu(PopupMenu1, "ColorChange1", 'M', 2);
    items_[size_t(I::ColorChange1)] = colorChange->menuAction();
    QMenu* byWindow = b.submenu(colorChange, "ByWindow", 'M', 34);
    subItems(byWindow, tiColorChange, "ByWindow/",
        { { "Swap", 'M', 35, 0 }, { "SToS", 'M', 36, 1 }, { "MToS", 'M', 37, 2 } });
    QMenu* byPen = b.submenu(colorChange, "ByPen", 'M', 38);
    subItems(byPen, tiColorChange, "ByPen/", { { "SToS", 'M', 36, 1 }, { "MToS", 'M', 37, 2 } });
    // Both entries carry tag 0, so the path alone distinguishes them.
    subItems(colorChange, tiColorChange, "", { { "HLS", 0, 0, 0 }, { "CMY", 0, 0, 0 } });

    QMenu* clear = b.submenu(PopupMenu1, "Clear1", 'M', 3);
    Clear1 = clear->menuAction();
    subItems(clear, tiClear, "",
        { { "subwholeclear", 'C', 35, 1 }, { "subwindowin", 'M', 39, 2 }, { "subwindowout", 'M', 40, 3 } });

    QMenu* grouping = b.submenu(PopupMenu1, "Grouping1", 'M', 4);
    items_[size_t(I::Grouping1)] = grouping->menuAction();
    subItems(grouping, tiGrouping, "",
        { { "subType", 'M', 41, 1 }, { "subUserchoose", 'M', 42, 2 }, { "subFilter", 'M', 43, 3 },
            { "subRearrange", 'M', 44, 4 } });

    QMenu* repeat = b.submenu(PopupMenu1, "repeat1", 'C', 32);
    items_[size_t(I::repeat1)] = repeat->menuAction();
    ManualRepeatMenu = b.submenu(repeat, "ManualRepeat", 'M', 45);
    // These items have no command of their own: they stay disabled.
    for (const SubItem& s : { SubItem { "Normal", 'C', 43, 0 }, SubItem { "halfVer", 'C', 73, 0 },
             SubItem { "halfHor", 'C', 74, 0 }, SubItem { "MatchNormal", 'M', 46, 0 },
             SubItem { "MatchVer", 'M', 47, 0 }, SubItem { "MatchHor", 'M', 48, 0 } })
        b.item(ManualRepeatMenu, s.name, s.section, s.index, [] {})->setEnabled(false);
    AutoRepeatMenu = b.submenu(repeat, "AutoRepeat", 'M', 49);
    items_[size_t(I::AutoRepeat1)] = AutoRepeatMenu->menuAction();
    for (const SubItem& s : { SubItem { "Normal", 'C', 43, 0 }, SubItem { "halfDHor", 'C', 74, 0 },
             SubItem { "halfDVer", 'C', 73, 0 } })
        b.item(AutoRepeatMenu, s.name, s.section, s.index, [this] {
            // OpenAutoRepeatTool closes the tool when it is already active. This test keeps a
            // second choice in the menu from doing that. All three entries run the same handler,
            // whichever was chosen.
            if (ToolOpenedFlags[tfRepeat])
                return;
            OpenAutoRepeatTool();
            RepeatClose->setEnabled(true);
            ManualRepeatMenu->menuAction()->setEnabled(false);
        });
    RepeatClose = b.item(repeat, "close", 'C', 24, [this] {
        if (!ToolOpenedFlags[tfRepeat])
            OpenManualRepeatTool();
        RepeatClose->setEnabled(false);
        ManualRepeatMenu->menuAction()->setEnabled(true);
    });
    RepeatClose->setEnabled(false);

    QMenu* draw = b.submenu(PopupMenu1, "Draw1", 'C', 50);
    Draw1 = draw->menuAction();
    subItems(draw, tiDraw, "",
        { { "Line", 'C', 28, 1 }, { "Curve", 'C', 47, 2 }, { "Rectangle", 'C', 45, 3 }, { "Square", 'C', 68, 4 },
            { "Ellipse", 'C', 46, 5 }, { "Circle", 'C', 62, 6 }, { "OutLine", 'C', 48, 7 } });

    QMenu* repro = b.submenu(PopupMenu1, "Reproportion1", 'M', 5);
    items_[size_t(I::Reproportion1)] = repro->menuAction();
    subItems(repro, tiRepro, "",
        { { "subRectangle", 'C', 45, 1 }, { "subpull", 'M', 50, 2 }, { "subPerspX", 'M', 51, 3 },
            { "subPerspY", 'M', 52, 4 } });

    QMenu* fill = b.submenu(PopupMenu1, "Fill1", 'M', 6);
    items_[size_t(I::Fill1)] = fill->menuAction();
    // Tags are values handed on to the tool, not positions in the menu: the second entry has tag
    // 2, and 1 is not used.
    subItems(fill, tiFill, "",
        { { "StoS", 'M', 36, 0 }, { "StoPattern", 'M', 60, 2 }, { "StoRotate", 'M', 61, 3 }, { "MtoS", 'M', 37, 4 },
            { "MtoM", 'M', 63, 5 }, { "MtoPattern", 'M', 64, 6 }, { "MtoRotate", 'M', 65, 7 } });

    items_[size_t(I::SpreadFill1)] = b.item(PopupMenu1, "SpreadFill1", 'M', 7, [this] { OpenSpreadFillTool(); });

    QMenu* stipple = b.submenu(PopupMenu1, "Stipple1", 'M', 8);
    items_[size_t(I::Stipple1)] = stipple->menuAction();
    subItems(stipple, tiStipple, "",
        { { "subLine", 'C', 28, 0 }, { "subCircle", 'C', 62, 1 }, { "subRect", 'C', 45, 2 },
            { "subpattern", 'M', 53, 3 } });

    items_[size_t(I::Style1)] = b.item(PopupMenu1, "Style1", 'M', 9, [this] { OpenStyleTool(); });

    QMenu* pattern = b.submenu(PopupMenu1, "PatternRepeat1", 'M', 10);
    items_[size_t(I::PatternRepeat1)] = pattern->menuAction();
    subItems(pattern, tiPatternRepeat, "", { { "subRegular", 'M', 54, 0 }, { "subIrregular", 'M', 25, 0 } });
    QMenu* spray = b.submenu(pattern, "subImagespray", 'M', 55);
    // These tags do not match those of the Draw menu, although the names overlap: Curve is 5 here
    // and 2 there.
    subItems(spray, tiPatternRepeat, "subImagespray/",
        { { "FreeLine", 'C', 50, 0 }, { "ObliqueLine", 'M', 66, 1 }, { "HVLine", 'M', 67, 2 },
            { "Rectangle", 'C', 45, 3 }, { "Ellipse", 'C', 46, 4 }, { "Curve", 'C', 47, 5 },
            { "Circle", 'C', 62, 6 } });

    QMenu* mapping = b.submenu(PopupMenu1, "N3DMapping1", 'M', 11);
    items_[size_t(I::Mapping3D1)] = mapping->menuAction();
    // All four entries open the same tool without telling it which one was chosen.
    for (const SubItem& s : { SubItem { "SubMGrid", 'M', 68, 0 }, SubItem { "SubFile", 'C', 36, 0 },
             SubItem { "SubCopy", 'M', 69, 0 }, SubItem { "SubFabric", 'M', 70, 0 } }) {
        QAction* action = b.item(mapping, s.name, s.section, s.index, [this] { Open3DMappingTool(); });
        if (QLatin1String(s.name) == QLatin1String("SubCopy"))
            action->setEnabled(false);
    }

    items_[size_t(I::Stripe1)] = b.item(PopupMenu1, "Stripe1", 'M', 12, [this] { OpenStripeTool(); });
    items_[size_t(I::ColorSeparate1)] = b.item(PopupMenu1, "ColorSeparate1", 'M', 13, [this] { OpenSeparateTool(); });
    items_[size_t(I::Stitch1)] = b.item(PopupMenu1, "Stitch1", 'M', 14, [this] { OpenStitchTool(); });
    // Opens only: the item never toggles the text tool off again.
    items_[size_t(I::Text1)] = b.item(PopupMenu1, "Text1", 'M', 15, [this] {
        if (!ToolOpenedFlags[tfText])
            OpenTextTool();
    });
    items_[size_t(I::ColorCombo1)] = b.item(PopupMenu1, "ColorCombo1", 'M', 74, [this] { OpenComboTool(); });

    QMenu* smooth = b.submenu(PopupMenu1, "Smooth1", 'M', 17);
    items_[size_t(I::Smooth1)] = smooth->menuAction();
    subItems(smooth, tiSmooth, "",
        { { "subchoosecolor", 'M', 56, 0 }, { "subchoosearea", 'M', 57, 1 }, { "subwhole", 'M', 58, 2 } });

    items_[size_t(I::Scratch1)] = b.item(PopupMenu1, "Scratch1", 'M', 18, [this] { OpenScratchTool(); });
    items_[size_t(I::Jacquard1)] = b.item(PopupMenu1, "Jacquard1", 'M', 19, [this] { OpenJacquardTool(); });
    items_[size_t(I::Shadow1)] = b.item(PopupMenu1, "Shadow1", 'M', 22, [this] { OpenShadowTool(); });

    QMenu* after = b.submenu(PopupMenu1, "After1", 'M', 23);
    items_[size_t(I::After1)] = after->menuAction();
    subItems(after, tiAfter, "", { { "Rearrange", 'M', 44, 1 }, { "File", 'C', 36, 2 } });

    PopupMenu1->addSeparator();
    File1 = b.item(PopupMenu1, "File1", 'C', 36, [this] {
        if (FileManagerClick)
            FileManagerClick();
    });
    items_[size_t(I::Printing1)] = b.item(PopupMenu1, "Printing1", 'M', 20, [this] {
        if (PrintingClick)
            PrintingClick();
    });
    items_[size_t(I::Scanning1)] = b.item(PopupMenu1, "Scanning1", 'M', 21, [this] {
        if (ScanningClick)
            ScanningClick();
    });
    PopupMenu1->addSeparator();
    BitmapReflection1 = b.item(PopupMenu1, "BitmapReflection1", 'M', 77, [this] { OpenReflectionTool(); });
    items_[size_t(I::Vector1)] = b.item(PopupMenu1, "Vector1", 'M', 76, [this] { OpenVectorTool(0); });

    items_[size_t(I::Mapping3D1)]->setEnabled(false);
    items_[size_t(I::Shadow1)]->setEnabled(false);
    // Has to follow the creation of the Printing and Scanning items. The callbacks are still empty
    // during construction.
    disableMissingCommands();
    buildPopupExtras();
}

// ---- texts ---------------------------------------------------------------------

void TMainMenuForm::setTexts()
{
    setWindowTitle(StringTable.GetString(0));
    for (int tag = 0; tag < ToolButtonCount; ++tag) {
        QString hint = text(ButtonTable[tag].section, ButtonTable[tag].hint);
        QToolButton* button = buttons_[size_t(tag)];
        // The key text of these two is fixed here and not read from the shortcut set.
        if (TToolTag(tag) == TToolTag::sbFile)
            hint += QStringLiteral(" (Ctrl + O)");
        else if (TToolTag(tag) == TToolTag::sbPrint)
            hint += QStringLiteral(" (Ctrl + P)");
        button->setToolTip(hint);
    }
}

void TMainMenuForm::UpdateShortcutHints()
{
    // Without a manager the tool tips from setTexts stay. With one, the listed buttons get a text
    // copied at this moment, so this must run again after a shortcut changes.
    if (!LumActionManager)
        return;
    for (const TShortcutHintPair& pair : ToolButtonShortcutHints)
        buttons_[size_t(pair.Tag)]->setToolTip(
            LumActionManager->ShortcutHint(QStringLiteral("MainMenu"), QString::fromLatin1(pair.Caption)));
}

// ---- layout --------------------------------------------------------------------

void TMainMenuForm::LoadMenuSelection()
{
    // The leading :: is needed: inside the class the plain name finds this method, which takes no
    // argument, and hides the free function.
    MenuLayout = ::LoadMenuSelection(UserDezudezFile(QStringLiteral("status.ini")));
    if (!MenuLayout.Custom)
        return;
    for (int tag = 0; tag < ToolButtonCount; ++tag) {
        const TButtonPlacement& place = MenuLayout.Placements[size_t(tag)];
        // A negative position leaves the button at its default cell with its visibility unchanged.
        if (place.Position >= 0)
            PlaceToolButton(tag, place.Position, place.Visible);
    }
    resize(width(), MenuLayout.PaletteHeight);
}

// Positions count along the rows from 0, so position 9 is column 1, row 1, at (33, 29). A tag out
// of range is ignored. If two visible buttons get the same position, raise puts the one placed
// last on top.
void TMainMenuForm::PlaceToolButton(int tag, int position, bool visible)
{
    if (tag < 0 || tag >= ToolButtonCount)
        return;
    QToolButton* button = buttons_[size_t(tag)];
    button->move((position % 8) * 24 + 9, (position / 8) * 24 + 5);
    button->setVisible(visible);
    button->raise();
}

// ---- window events ----------------------------------------------------------------

void TMainMenuForm::PostCloseActiveTool()
{
    // Posting delays the close until control is back in the event loop; closing at once would free
    // the tool's form while its own handler is still running. The event queue takes ownership of
    // the event, so it must be allocated with new.
    QCoreApplication::postEvent(this, new QEvent(CloseActiveToolEvent));
}

bool TMainMenuForm::event(QEvent* event)
{
    if (event->type() == CloseActiveToolEvent) {
        // The result is not used: the event counts as handled even if the tool refuses and stays
        // active.
        CloseActiveTool(true);
        return true;
    }
    return QWidget::event(event);
}

void TMainMenuForm::closeEvent(QCloseEvent* event)
{
    // A tool that refuses to close keeps the palette open too, and OnClose is not called then.
    if (!CloseActiveTool(true)) {
        event->ignore();
        return;
    }
    event->accept();
    if (OnClose)
        OnClose(this);
}

// Installed on the application as well as on each button, so it receives events of objects all
// over the program. Every branch must therefore be narrow and let the rest pass.
bool TMainMenuForm::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event before it matches a key press against shortcuts, so the states set here
    // already count for the same press. Returning false lets the event continue; true would
    // swallow it.
    if (event->type() == QEvent::ShortcutOverride) {
        UpdateShortcutStates();
        return false;
    }
    // The parent test is a cheap first check before the search through the buttons. Shift with the
    // right button opens the help movie, and returning true keeps that press from the button; a
    // right click without Shift goes on as usual.
    if (event->type() == QEvent::MouseButtonPress && watched->parent() == this
        && std::find(buttons_.begin(), buttons_.end(), watched) != buttons_.end()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ShiftModifier)) {
            ToolMovieHelp(watched->property("Tag").toInt());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
