/*
 * Builds the preferences dialog from fixed coordinates, fills its controls from the settings file
 * and writes them back on O.K. The constructor loads the texts, makes the pages, applies captions
 * and font, widens the window for long tool names and only then reads the stored values. Numbers
 * are checked against a range on reading, and unit and paper pass through conversions in both
 * directions because the stored keys are not the item numbers. The tool lists live in Menu and are
 * filled separately by LoadMenuSelection, which must run before O.K if the stored palette is to be
 * kept.
 */
#include "tools/EnvironmentForm.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusKeys.h"
#include "platform/IniFile.h"
#include "tools/GridControls.h"
#include "tools/GridSettings.h"
#include "viewer/AutosaveMinutes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <utility>
#include <vector>

std::function<void(QWidget* parent, const QString& text)> TEnvironmentForm::ShowSaved;

namespace {

// Indexed by the item number of RadioGroup2, so the order must match its captions: item 0 (A4)
// gives cstA4, item 7 (Tabloid) gives cstTabloid. A new paper also needs the bound in
// PaperSizeNameOf raised.
const char* const PaperNames[] = { "cstA4", "cstA3", "cstA2", "cstA1", "cstA0", "cstLetter", "cstLegal",
    "cstTabloid" };
// Same order as the items of RadioGroup1: Cm, Inch, Dot.
const char* const UnitNames[] = { "uCm", "uInch", "uDot" };

// Hands back the widget with its own type, so a control can be made, named, placed and stored in
// one expression.
template <class T> T* envNamed(T* widget, const char* name, int x, int y, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

QWidget* envPage(QTabWidget* tabs, const char* name, const char* caption)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, QString::fromLatin1(caption));
    return page;
}

QSpinBox* envSpin(QWidget* page, const char* name, int x, int y, int low, int high)
{
    // The range is set before a value is, and QSpinBox clamps later values to it.
    auto* spin = envNamed(new QSpinBox(page), name, x, y, 80, 22);
    spin->setRange(low, high);
    return spin;
}

// A radio group of the items given, one column; the items are named after the
// group with their index.
QGroupBox* envRadioGroup(QWidget* page, const char* name, const char* caption, const std::vector<const char*>& items,
    QButtonGroup*& group, int x, int y, int width)
{
    // The height follows from the number of items: eight papers give 24 + 22 * 8 = 200, and the
    // last button, at 20 + 22 * 7 = 174, ends at 194 inside the box.
    auto* box = envNamed(new QGroupBox(QString::fromLatin1(caption), page), name, x, y, width, 24 + 22 * int(items.size()));
    group = new QButtonGroup(box);
    for (int i = 0; i < int(items.size()); ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(items[size_t(i)]), box);
        item->setObjectName(QStringLiteral("%1Item%2").arg(QLatin1String(name)).arg(i));
        item->setGeometry(10, 20 + 22 * i, width - 20, 20);
        // The button's id is its index, so checkedId() gives the item number that the name tables
        // and key conversions expect.
        group->addButton(item, i);
    }
    // The list must not be empty, as button 0 is used unchecked. The group is exclusive, so once
    // this button is set some item stays chosen.
    group->button(0)->setChecked(true);
    return box;
}

// An id without a button leaves the present choice as it is.
void envCheck(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

// An integer key within low..high, else the default.
int envInt(const platform::TIniFile& status, const char* section, const char* key, int fallback, int low, int high)
{
    // A value out of range is replaced by the default, not clamped: a MaxUndo of 5000 with the
    // range 2..1000 reads as 100, not as 1000.
    const int value = status.ReadInteger(QLatin1String(section), QLatin1String(key), fallback);
    return value >= low && value <= high ? value : fallback;
}

bool envBool(const platform::TIniFile& status, const char* section, const char* key)
{
    // Only 1 reads as true; a missing key, or a number such as 2, gives false.
    return envInt(status, section, key, 0, 0, 1) != 0;
}

} // namespace

QString PaperSizeNameOf(int item)
{
    // The check also covers -1, which checkedId() returns when nothing is chosen; the name is then
    // empty.
    return item >= 0 && item < 8 ? QString::fromLatin1(PaperNames[item]) : QString();
}

QString UnitNameOf(int item)
{
    return item >= 0 && item < 3 ? QString::fromLatin1(UnitNames[item]) : QString();
}

TEnvironmentForm::TEnvironmentForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("EnvironmentForm"));
    setWindowTitle(QStringLiteral("Environment"));
    // Must come before the pages are built: the Menu Select page already asks ToolName for its
    // button hints.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Environment"));
    PageControl = envNamed(new QTabWidget(this), "PageControl", 6, 6, 428, 300);
    buildGridPage();
    buildOptionPages();
    buildMenuSelectPage();
    btnOK = envNamed(new QPushButton(QStringLiteral("O.K"), this), "btnOK", 250, 312, 86, 26);
    btnCancel = envNamed(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel", 344, 312, 86, 26);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Captions need the controls of all pages, and the font must be set before
    // widenPoolForToolNames, which measures the tool names with it.
    setTexts();
    ApplyProgramFont(this);
    const int wider = widenPoolForToolNames();
    // The extra width goes to the tabs, the two buttons and the window alike, which keeps the
    // margins: with wider = 30 the tabs become 458 wide and the window 470.
    PageControl->resize(PageControl->width() + wider, PageControl->height());
    for (QPushButton* button : { btnOK, btnCancel })
        button->move(button->x() + wider, button->y());
    setFixedSize(440 + wider, 346);
    // Last, since it sets values in controls from every page. It does not touch the tool lists:
    // Menu holds all tools in id order until LoadMenuSelection is called.
    FormCreate();
}

TEnvironmentForm::~TEnvironmentForm() = default;

QString TEnvironmentForm::statusPath() const { return UserDezudezFile(QStringLiteral("status.ini")); }

void TEnvironmentForm::buildGridPage()
{
    TabSheet1 = envPage(PageControl, "TabSheet1", "Grid");
    // The callback reads seDPI when it is called, not here. seDPI is still null at this point and
    // is made at the end of this method, so TGridControls must not call it while being
    // constructed.
    Grid = new TGridControls(TabSheet1, [this] { return seDPI->value(); });
    Label9 = envNamed(new QLabel(QStringLiteral("Dots Per Pixel :"), TabSheet1), "Label9", 8, 232, 300, 22);
    Label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    seDPI = envSpin(TabSheet1, "seDPI", 312, 232, MinResolutionDPI, MaxResolutionDPI);
}

void TEnvironmentForm::buildOptionPages()
{
    TabSheet2 = envPage(PageControl, "TabSheet2", "Option");
    Label6 = envNamed(new QLabel(QStringLiteral("MAX Undo No :"), TabSheet2), "Label6", 10, 12, 140, 22);
    // Same limits as the MaxUndo check in FormCreate and as the text of Label7; change the three
    // together.
    spEditUndo = envSpin(TabSheet2, "spEditUndo", 154, 12, 2, 1000);
    Label7 = envNamed(new QLabel(QStringLiteral("Limit : 2 - 1000"), TabSheet2), "Label7", 240, 12, 120, 22);
    RadioGroup1 = envRadioGroup(TabSheet2, "RadioGroup1", "Main Image Unit", { "Cm", "Inch", "Dot" },
        RadioGroup1Items, 10, 48, 160);

    TabSheet3 = envPage(PageControl, "TabSheet3", "Auto Save");
    CheckBox1 = envNamed(new QCheckBox(QStringLiteral("Auto Save"), TabSheet3), "CheckBox1", 10, 12, 160, 22);
    spMinute = envSpin(TabSheet3, "spMinute", 10, 40, 1, 60);
    LabelMin = envNamed(new QLabel(QStringLiteral("min"), TabSheet3), "LabelMin", 96, 40, 60, 22);
    rzcbAutoSaveJpeg =
        envNamed(new QCheckBox(QStringLiteral("Auto Save Jpeg"), TabSheet3), "rzcbAutoSaveJpeg", 10, 70, 200, 22);

    SizeType = envPage(PageControl, "SizeType", "SizeType");
    // The captions' order is tied to PaperNames and to the list index used by ListIndexOfPaperKind
    // and PaperKindOfListIndex.
    RadioGroup2 = envRadioGroup(SizeType, "RadioGroup2", "SizeType",
        { "A4", "A3", "A2", "A1", "A0", "Letter", "Legal", "Tabloid" }, RadioGroup2Items, 10, 8, 160);

    tabshtVectorMode = envPage(PageControl, "tabshtVectorMode", "Vector");
    rdogrpVectorMode = envRadioGroup(tabshtVectorMode, "rdogrpVectorMode", "Vector Mode", { "Quality", "Speed" },
        rdogrpVectorModeItems, 10, 8, 160);

}

void TEnvironmentForm::setTexts()
{
    // An empty text keeps the English caption given when the control was made, so a missing
    // translation does not blank it.
    auto set = [](auto* control, const QString& text) {
        if (!text.isEmpty())
            control->setText(text);
    };
    // The tab is looked up by its page, so the tabs can be reordered without touching these calls.
    auto page = [this](QWidget* tab, const QString& text) {
        if (!text.isEmpty())
            PageControl->setTabText(PageControl->indexOf(tab), text);
    };
    page(TabSheet1, Strings.GetString(0));
    set(Label9, Strings.GetString(1));
    set(Grid->LabelGridColor, Strings.GetString(2));
    set(Grid->LabelSection, Strings.GetString(3));
    set(Grid->LabelSectionColor, Strings.GetString(4));
    set(Grid->LabelCatalog, Strings.GetString(5));
    set(Label6, Strings.GetString(6));
    set(Label7, Strings.GetString(7));
    page(TabSheet2, Strings.GetString(9));
    page(SizeType, Strings.GetString(10));
    // Group boxes have a title instead of a text, so they cannot go through set.
    if (const QString caption = Strings.GetString(11); !caption.isEmpty())
        RadioGroup2->setTitle(caption);
    page(tabshtVectorMode, Strings.GetString(18));
    if (const QString caption = Strings.GetString(19); !caption.isEmpty())
        rdogrpVectorMode->setTitle(caption);
    set(rdogrpVectorModeItems->button(0), Strings.GetString(20));
    set(rdogrpVectorModeItems->button(1), Strings.GetString(21));
    page(tsMenuSelect, Strings.GetString(54));
    set(rzckPenAndFullView, Strings.GetString(55));
    set(rzbitbtnGoBackDefault, Strings.GetString(57));
    set(rzcbAutoSaveJpeg, Strings.GetString(58));
    // Text 58 of the common table, not the Environment text 58 used just above for the Jpeg check
    // box.
    if (const QString unit = CommonStrings.GetString(58); !unit.isEmpty())
        Grid->rgUnit->setTitle(unit);
    // The page and its check box share one common text.
    page(TabSheet3, CommonStrings.GetString(89));
    set(CheckBox1, CommonStrings.GetString(89));
    set(Grid->LabelGapX, CommonStrings.GetString(4));
    set(Grid->LabelGapY, CommonStrings.GetString(5));
    set(LabelMin, CommonStrings.GetString(90));
    set(btnOK, CommonStrings.GetString(7));
    set(btnCancel, CommonStrings.GetString(8));
}

// ---- reading and writing "status.ini" ------------------------------------------------------

void TEnvironmentForm::FormCreate()
{
    // Reading only: nothing is written to the settings file here.
    const platform::TIniFile status(statusPath());
    seDPI->setValue(envInt(status, "CanvasInfor", "DPI", DefaultResolutionDPI, MinResolutionDPI, MaxResolutionDPI));
    const int unit = envInt(status, "Grid", "Unit", 0, 0, 2);
    envCheck(Grid->rgUnitItems, unit);
    Grid->GapUnit = uint8_t(unit);
    for (auto [edit, key] : { std::pair { Grid->rceGapX, "GapX" }, std::pair { Grid->rceGapY, "GapY" } }) {
        // A text that GridGapValue does not accept becomes "1.0", as does a missing key; an
        // accepted one is shown just as it was stored.
        const QString text = status.ReadString(QStringLiteral("Grid"), QLatin1String(key), QStringLiteral("1.0"));
        edit->setText(GridGapValue(text) ? text : QStringLiteral("1.0"));
    }
    Grid->lbGrid->addItems(ReadGridCatalog(status));
    // Colors are limited to 24 bits; anything outside 0..0xFFFFFF reads as 0.
    Grid->SetGridColor(uint32_t(envInt(status, "Grid", "Color", 0, 0, 0xFFFFFF)));
    Grid->seSectionNumber->setValue(envInt(status, "Grid", "LinesPerSection", 0, 0, 1000));
    Grid->SetSectionColor(uint32_t(envInt(status, "Grid", "SectionColor", 0, 0, 0xFFFFFF)));
    spEditUndo->setValue(envInt(status, "Window", "MaxUndo", 100, 2, 1000));
    // The stored unit is not the item number. UnitChoiceOfUnitKey converts it here and
    // UnitKeyOfUnitChoice converts it back in writeKeys, so the two must stay inverse to each
    // other.
    envCheck(RadioGroup1Items, UnitChoiceOfUnitKey(envInt(status, "MainImage", "Unit", 0, 0, 2)));
    // Two steps lead from the stored size to a paper kind and from there to a list index. A
    // negative index, for a kind the list does not have, falls back to item 0, A4.
    const int paper = ListIndexOfPaperKind(PaperKindOfSizeKey(status.ReadInteger(QStringLiteral("MainImage"),
        QStringLiteral("Size"), 0)));
    envCheck(RadioGroup2Items, paper >= 0 ? paper : 0);
    CheckBox1->setChecked(envBool(status, "AutoSave", "Check"));
    spMinute->setValue(AutosaveMinutesOf(status));
    rzcbAutoSaveJpeg->setChecked(envBool(status, "AutoSave", "JPG"));
    envCheck(rdogrpVectorModeItems, envInt(status, "VectorForm", "VectorMode", 0, 0, 1));
    rzckPenAndFullView->setChecked(envBool(status, "MenuView", "PenAndFullView"));
    // Called once the grid's unit, gaps, catalog, colors and section count are all in place.
    Grid->View();
    PageControl->setCurrentWidget(TabSheet1);
}

// Takes the values from the controls and Menu and writes them under the keys that FormCreate and
// LoadMenuSelection read. The result is that of UpdateFile, on which btnOKClick decides whether
// the dialog may close.
bool TEnvironmentForm::writeKeys()
{
    platform::TIniFile status(statusPath());
    const QString grid = QStringLiteral("Grid");
    status.WriteInteger(QStringLiteral("CanvasInfor"), QStringLiteral("DPI"), seDPI->value());
    status.WriteInteger(grid, QStringLiteral("Unit"), Grid->SelectedUnit());
    status.WriteString(grid, QStringLiteral("GapX"), Grid->rceGapX->text());
    status.WriteString(grid, QStringLiteral("GapY"), Grid->rceGapY->text());
    // The catalog is saved in the order of the list's rows.
    QStringList entries;
    for (int i = 0; i < Grid->lbGrid->count(); ++i)
        entries << Grid->lbGrid->item(i)->text();
    WriteGridCatalog(status, entries);
    status.WriteInteger(grid, QStringLiteral("Color"), int(Grid->GridColor()));
    status.WriteInteger(grid, QStringLiteral("LinesPerSection"), Grid->seSectionNumber->value());
    status.WriteInteger(grid, QStringLiteral("SectionColor"), int(Grid->SectionColor()));
    status.WriteInteger(QStringLiteral("Window"), QStringLiteral("MaxUndo"), spEditUndo->value());
    const int unitItem = RadioGroup1Items->checkedId();
    const int paperItem = RadioGroup2Items->checkedId();
    status.WriteInteger(QStringLiteral("MainImage"), QStringLiteral("Unit"), UnitKeyOfUnitChoice(unitItem));
    status.WriteInteger(QStringLiteral("MainImage"), QStringLiteral("Size"),
        SizeKeyOfPaperKind(PaperKindOfListIndex(paperItem)));
    // With item 5 chosen, PaperSizeName becomes cstLetter, and TREG_Size below stores that name
    // beside the numeric Size key. Without a chosen item the earlier name is kept, so this must
    // precede the write.
    if (paperItem >= 0)
        PaperSizeName = PaperSizeNameOf(paperItem);
    if (unitItem >= 0)
        MeasureUnit = UnitNameOf(unitItem);
    status.WriteString(QStringLiteral("Common"), QStringLiteral("TREG_Size"), PaperSizeName);
    status.WriteString(QStringLiteral("Common"), QStringLiteral("TUnits"), UnitNameOf(unitItem));
    status.WriteBool(QStringLiteral("AutoSave"), QStringLiteral("Check"), CheckBox1->isChecked());
    status.WriteInteger(QStringLiteral("AutoSave"), QStringLiteral("Min"), spMinute->value());
    status.WriteBool(QStringLiteral("AutoSave"), QStringLiteral("JPG"), rzcbAutoSaveJpeg->isChecked());
    // checkedId() is -1 when nothing is chosen; that is stored as 0, Quality, which FormCreate
    // accepts.
    status.WriteInteger(QStringLiteral("VectorForm"), QStringLiteral("VectorMode"),
        std::max(0, rdogrpVectorModeItems->checkedId()));
    // An empty list would leave the palette without a button: the palette
    // then keeps every button at its own place.
    status.WriteInteger(QStringLiteral("MenuSelect"), QStringLiteral("Number"), int(Menu.Palette.size()));
    status.WriteString(QStringLiteral("MenuSelect"), QStringLiteral("Order"), Menu.OrderText());
    status.WriteBool(QStringLiteral("MenuView"), QStringLiteral("PenAndFullView"), rzckPenAndFullView->isChecked());
    return status.UpdateFile();
}

// A settings file that could not be written is said so, and the window stays
// open: the user may cancel or try again once the folder can be written.
void TEnvironmentForm::btnOKClick()
{
    // Returning before accept() is what keeps the dialog and its entries in place after a failed
    // write.
    if (!writeKeys()) {
        ShowFileNotWritten(statusPath());
        return;
    }
    // Text 56 is the confirmation. Text 59 follows on a line of its own if the palette order
    // differs from MenuAtOpen, which LoadMenuSelection records; moving a tool away and back to its
    // old place adds nothing.
    QString text = Strings.GetString(56);
    if (Menu.OrderText() != MenuAtOpen)
        text += u'\n' + Strings.GetString(59);
    if (ShowSaved)
        ShowSaved(this, text);
    else
        QMessageBox::information(this, QStringLiteral("Information"), text);
    // Reached only after a successful write and once the confirmation has returned.
    accept();
}
