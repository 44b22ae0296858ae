// The environment preferences, their Menu Select page and the grid dialog
// against a real "status.ini": every key read and written back, the gap unit
// conversion, the preset list, the button lists, and files that hold garbage.
#include "ToolsFixture.h"

#include "foundation/StringTable.h"
#include "platform/IniFile.h"
#include "tools/EnvironmentForm.h"
#include "tools/GridControls.h"
#include "tools/GridForm.h"
#include "tools/MenuSelection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

using namespace lumora::test;

// The form reports a save through the static hook ShowSaved. The fixture puts a recorder there, so
// a test can count the reports in saved and look up the stored values with key.
class PreferencesTest : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        CommonStrings.LoadStrings(BinFolder, LanguageName, "Common");
        status = UserDezudezFile(QStringLiteral("status.ini"));
        TEnvironmentForm::ShowSaved = [this](QWidget*, const QString& text) { saved << text; };
    }
    void TearDown() override
    {
        // The hook is static and its lambda captures this fixture. It has to be cleared before the
        // fixture is destroyed, or a form in a later test would call into a dead object.
        TEnvironmentForm::ShowSaved = nullptr;
        ToolsFixture::TearDown();
    }
    QString key(const char* section, const char* name) const
    {
        return platform::TIniFile(status).ReadString(QLatin1String(section), QLatin1String(name), QStringLiteral("<none>"));
    }
    QByteArray statusBytes() const
    {
        QFile file(status);
        // A file that cannot be opened gives the same empty array as an empty file, so a
        // comparison of two snapshots means something only when the file is known to exist.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A radio button takes a click on its indicator or its text only.
    static void clickItem(QButtonGroup* group, int id)
    {
        QAbstractButton* button = group->button(id);
        // The default click position is the centre of the widget, which can lie to the right of a
        // short caption on a wide button and miss it. Six pixels from the left edge at half height
        // hits the indicator. The id must exist in the group, since the button is used without a
        // null check.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    }
    static QStringList buttonNames(QWidget* list)
    {
        QStringList names;
        // Only direct children count, in child order, which the tests take as the order of the
        // list. Tool buttons without an object name are skipped.
        for (QToolButton* b : list->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (!b->objectName().isEmpty())
                names << b->objectName();
        return names;
    }

    QString status;
    QStringList saved;
};

// ---- every key --------------------------------------------------------------------------------

struct KeyValue {
    const char* section;
    const char* name;
    // Held as text because the same string is written before the form opens and compared after OK.
    // A number therefore has to be spelled the way the dialog writes it, such as 0.25.
    const char* value;
};

// Values other than the defaults, as the dialog writes them back.
const KeyValue StoredKeys[] = {
    { "CanvasInfor", "DPI", "300" },
    { "Grid", "Unit", "1" },
    { "Grid", "GapX", "0.25" },
    { "Grid", "GapY", "0.5" },
    { "Grid", "Catalog-Count", "2" },
    { "Grid", "Catalog-0", "Inch) 0.25 x 0.50" },
    { "Grid", "Catalog-1", "Dot) 8.00 x 8.00" },
    { "Grid", "Color", "255" },
    { "Grid", "LinesPerSection", "4" },
    { "Grid", "SectionColor", "65280" },
    { "Window", "MaxUndo", "40" },
    { "MainImage", "Unit", "1" },
    { "MainImage", "Size", "6" },  // Letter
    { "AutoSave", "Check", "1" },
    { "AutoSave", "Min", "12" },
    { "AutoSave", "JPG", "1" },
    { "VectorForm", "VectorMode", "1" },
    { "MenuView", "PenAndFullView", "1" },
    { "MenuSelect", "Number", "3" },
    { "MenuSelect", "Order", "5 0 3" },
};

// Nothing is edited between loading and OK, so a key that the form fails to read or to write back
// shows up as a changed value. The file object lives in its own block and is gone before the form
// opens.
TEST_F(PreferencesTest, EveryKeyRoundTripsThroughOk)
{
    {
        platform::TIniFile file(status);
        for (const KeyValue& k : StoredKeys)
            file.WriteString(QLatin1String(k.section), QLatin1String(k.name), QLatin1String(k.value));
        // Without the written file the form would show defaults and every later check would
        // mislead, so the test stops here.
        ASSERT_TRUE(file.UpdateFile());
    }
    TEnvironmentForm form;
    // The button order is loaded by this separate call, and it has to come before OK for the
    // stored order "5 0 3" to be what gets written back.
    form.LoadMenuSelection();
    // The stored size is the button id plus one: 6 in the file checks button 5. The unit has its
    // own mapping, where 1 is button 1 and 0 is button 2.
    EXPECT_EQ(form.RadioGroup2Items->checkedId(), 5) << "Letter";
    EXPECT_EQ(form.RadioGroup1Items->checkedId(), 1) << "Inch";
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    for (const KeyValue& k : StoredKeys)
        EXPECT_EQ(key(k.section, k.name), QLatin1String(k.value)) << k.section << " " << k.name;
    // These two keys were not in the file beforehand. OK derives them as names from the chosen
    // size and unit.
    EXPECT_EQ(key("Common", "TREG_Size"), QStringLiteral("cstLetter"));
    EXPECT_EQ(key("Common", "TUnits"), QStringLiteral("uInch"));
    EXPECT_EQ(saved.size(), 1);
}

TEST_F(PreferencesTest, GarbageValuesReadAsDefaultsAndCancelChangesNothing)
{
    {
        platform::TIniFile file(status);
        for (const KeyValue& k : StoredKeys)
            file.WriteString(QLatin1String(k.section), QLatin1String(k.name), QStringLiteral("x9"));
        // From here on four keys get readable numbers in place of the garbage, so that range
        // checks are tested as well as parsing. For example, 5000 dots per inch must fall back to
        // 160, and 0 minutes to 5.
        file.WriteString(QStringLiteral("CanvasInfor"), QStringLiteral("DPI"), QStringLiteral("5000"));
        file.WriteString(QStringLiteral("Grid"), QStringLiteral("Catalog-Count"), QStringLiteral("99999999"));
        file.WriteString(QStringLiteral("MainImage"), QStringLiteral("Size"), QStringLiteral("5"));  // custom
        file.WriteString(QStringLiteral("AutoSave"), QStringLiteral("Min"), QStringLiteral("0"));
        ASSERT_TRUE(file.UpdateFile());
    }
    // Taken after the file is written and before the form is built, so a write made while the form
    // is opening would be noticed too.
    const QByteArray before = statusBytes();
    {
        TEnvironmentForm form;
        form.LoadMenuSelection();
        EXPECT_EQ(form.seDPI->value(), 160);
        EXPECT_EQ(form.Grid->SelectedUnit(), 0);
        EXPECT_EQ(form.Grid->rceGapX->text(), QStringLiteral("1.0"));
        EXPECT_EQ(form.Grid->GridColor(), 0u);
        EXPECT_EQ(form.spEditUndo->value(), 100);
        EXPECT_EQ(form.spMinute->value(), 5);
        EXPECT_EQ(form.RadioGroup2Items->checkedId(), 0);
        EXPECT_EQ(form.RadioGroup1Items->checkedId(), 2) << "unit type 0 is dots";
        EXPECT_FALSE(form.CheckBox1->isChecked());
        EXPECT_EQ(form.rdogrpVectorModeItems->checkedId(), 0);
        // No number of buttons: the palette shows them all, and so does the list.
        EXPECT_EQ(form.Menu.Palette.size(), 32u);
        EXPECT_EQ(form.Menu.Pool.size(), 0u);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // Compared once the form has been destroyed, so closing and destruction are covered as well as
    // the Cancel click.
    EXPECT_EQ(statusBytes(), before);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(PreferencesTest, DotMainImageUnitWritesUnitTypeAndName)
{
    // OK changes MeasureUnit, which outlives this test, so its value is kept here and put back at
    // the end. A failed EXPECT does not leave the function, so the restore still runs.
    const QString unitBefore = MeasureUnit;
    TEnvironmentForm form;
    clickItem(form.RadioGroup1Items, 2);
    clickItem(form.RadioGroup2Items, 7);
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(key("MainImage", "Unit"), QStringLiteral("0")) << "dots";
    EXPECT_EQ(key("Common", "TUnits"), QStringLiteral("uDot"));
    EXPECT_EQ(key("MainImage", "Size"), QStringLiteral("8")) << "Tabloid";
    EXPECT_EQ(key("Common", "TREG_Size"), QStringLiteral("cstTabloid"));
    EXPECT_EQ(MeasureUnit, QStringLiteral("uDot"));
    MeasureUnit = unitBefore;
}

// ---- the gaps ----------------------------------------------------------------------------------

struct UnitStep {
    int unit;
    const char* text;
};

// The steps run in sequence, each converting the result of the one before, so rounding that builds
// up would show. At 160 dots per inch, 0.5 inch is 80 dots, and 80 / 160 x 2.54 gives 1.27 for
// unit 2.
TEST_F(PreferencesTest, GapsConvertThroughDots)
{
    TEnvironmentForm form;
    form.seDPI->setValue(160);
    // The unit is chosen before the gaps are typed, because switching the unit converts whatever
    // text is in the fields.
    clickItem(form.Grid->rgUnitItems, 1);
    form.Grid->rceGapX->setText(QStringLiteral("0.5"));
    form.Grid->rceGapY->setText(QStringLiteral("0.5"));
    for (const UnitStep& s : { UnitStep { 2, "1.27" }, UnitStep { 1, "0.5" }, UnitStep { 0, "80" } }) {
        clickItem(form.Grid->rgUnitItems, s.unit);
        EXPECT_EQ(form.Grid->rceGapX->text(), QLatin1String(s.text)) << s.unit;
        EXPECT_EQ(form.Grid->rceGapY->text(), QLatin1String(s.text)) << s.unit;
    }
}

TEST_F(PreferencesTest, AGapThatIsNoNumberBlocksConversionAndAddAndIsWrittenAsTyped)
{
    TEnvironmentForm form;
    form.Grid->rceGapX->setText(QStringLiteral("wide"));
    clickItem(form.Grid->rgUnitItems, 1);
    // The conversion is all or nothing: one unreadable gap keeps GapUnit at 0 and leaves the valid
    // vertical gap at 1.0, even though another unit button was clicked.
    EXPECT_EQ(form.Grid->GapUnit, 0);
    EXPECT_EQ(form.Grid->rceGapY->text(), QStringLiteral("1.0"));
    QTest::mouseClick(form.Grid->sbCatalogAdd, Qt::LeftButton);
    EXPECT_EQ(form.Grid->lbGrid->count(), 0);
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(key("Grid", "GapX"), QStringLiteral("wide"));
}

TEST_F(PreferencesTest, CuttingFiveCatalogEntriesToThreeDeletesTheirKeys)
{
    {
        platform::TIniFile file(status);
        file.WriteInteger(QStringLiteral("Grid"), QStringLiteral("Catalog-Count"), 5);
        for (int i = 0; i < 5; ++i)
            file.WriteString(QStringLiteral("Grid"), QStringLiteral("Catalog-%1").arg(i), QStringLiteral("Dot) %1.00 x 1.00").arg(i + 1));
        ASSERT_TRUE(file.UpdateFile());
    }
    TEnvironmentForm form;
    QListWidget* list = form.Grid->lbGrid;
    ASSERT_EQ(list->count(), 5);
    for (int i = 0; i < 2; ++i) {
        // Row 1 is removed twice. The first pass takes 2.00 and the list moves up, so the second
        // takes 3.00. That leaves 1.00, 4.00 and 5.00, which puts 4.00 under Catalog-1.
        list->setCurrentRow(1);
        QTest::mouseClick(form.Grid->sbCatalogDelete, Qt::LeftButton);
    }
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(key("Grid", "Catalog-Count"), QStringLiteral("3"));
    EXPECT_EQ(key("Grid", "Catalog-1"), QStringLiteral("Dot) 4.00 x 1.00"));
    // Writing a smaller count is not enough: the keys past the new end have to be removed from the
    // file as well.
    EXPECT_EQ(key("Grid", "Catalog-3"), QStringLiteral("<none>"));
    EXPECT_EQ(key("Grid", "Catalog-4"), QStringLiteral("<none>"));
}

// ---- the Menu Select page ----------------------------------------------------------------------

struct OrderCase {
    const char* order;
    std::vector<int> palette;
};

// The selection is loaded from plain text, so these cases need no status file and no form.
class MenuOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(MenuOrderTest, PaletteTakesTheValidIdsAndThePoolTheRest)
{
    TMenuSelection menu;
    menu.Load(QString::fromLatin1(GetParam().order));
    EXPECT_EQ(menu.Palette, GetParam().palette);
    // A tool is either on the palette or in the pool. For "3 32 -1 3 9" the ids outside 0 to 31
    // and the second 3 are dropped, which leaves two on the palette and thirty in the pool.
    EXPECT_EQ(menu.Palette.size() + menu.Pool.size(), 32u);
    EXPECT_TRUE(std::is_sorted(menu.Pool.begin(), menu.Pool.end()));
}

INSTANTIATE_TEST_SUITE_P(Orders, MenuOrderTest,
    ::testing::Values(OrderCase { "", {} }, OrderCase { "0 1 2", { 0, 1, 2 } }, OrderCase { "0 1 2 ", { 0, 1, 2 } },
        OrderCase { "0 x 2", { 0, 2 } }, OrderCase { " 4  7", { 4, 7 } }, OrderCase { "3 32 -1 3 9", { 3, 9 } },
        OrderCase { "1.5 6", { 6 } }));

TEST_F(PreferencesTest, MenuSelectPageMovesToolsBetweenTheLists)
{
    platform::TIniFile file(status);
    file.WriteInteger(QStringLiteral("MenuSelect"), QStringLiteral("Number"), 3);
    file.WriteString(QStringLiteral("MenuSelect"), QStringLiteral("Order"), QStringLiteral("0 1 2 "));
    ASSERT_TRUE(file.UpdateFile());
    TEnvironmentForm form;
    form.LoadMenuSelection();
    EXPECT_EQ(buttonNames(form.MainMenuGroup),
        QStringList({ "MainMenuGroupItems0", "MainMenuGroupItems1", "MainMenuGroupItems2" }));
    EXPECT_EQ(buttonNames(form.bgMainMenu).size(), 29);
    EXPECT_EQ(buttonNames(form.bgMainMenu).first(), QStringLiteral("bgMainMenuItems3"));

    QTest::mouseClick(form.MainMenuGroup->findChild<QToolButton*>(QStringLiteral("MainMenuGroupItems1")), Qt::LeftButton);
    // This button exists only after the click above has moved tool 1 into the pool, so it cannot
    // be looked up earlier. Clicking it appends the tool at the end of the palette, which turns 0
    // 1 2 into 0 2 1.
    QTest::mouseClick(form.bgMainMenu->findChild<QToolButton*>(QStringLiteral("bgMainMenuItems1")), Qt::LeftButton);
    EXPECT_EQ(form.Menu.Palette, (std::vector<int> { 0, 2, 1 }));
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(key("MenuSelect", "Number"), QStringLiteral("3"));
    // OrderText ends in a space, while the value read back from the file does not.
    EXPECT_EQ(form.Menu.OrderText(), QStringLiteral("0 2 1 "));
    EXPECT_EQ(key("MenuSelect", "Order"), QStringLiteral("0 2 1"));
}

TEST_F(PreferencesTest, DefaultPutsEveryToolOnThePaletteWithClearThirtieth)
{
    TEnvironmentForm form;
    form.LoadMenuSelection();
    QTest::mouseClick(form.rzbitbtnGoBackDefault, Qt::LeftButton);
    const QStringList palette = buttonNames(form.MainMenuGroup);
    ASSERT_EQ(palette.size(), 32);
    // The object name carries the tool id and not the position: index 29, the thirtieth place,
    // holds tool 3.
    EXPECT_EQ(palette[29], QStringLiteral("MainMenuGroupItems3"));
    EXPECT_TRUE(buttonNames(form.bgMainMenu).isEmpty());
    EXPECT_EQ(form.MainMenuGroup->findChild<QToolButton*>(QStringLiteral("MainMenuGroupItems3"))->toolTip(),
        form.ToolName(3));
}

// ---- the grid dialog ---------------------------------------------------------------------------

TEST_F(PreferencesTest, GridDialogConvertsToTheDocumentUnit)
{
    TGridForm form;
    form.Dpi = 200;
    form.SetGridSpacing(1, 0.25, 0.25);
    // Unit 3 causes no conversion, so both the gap and its unit stay as they were. Unit 0 below
    // converts at the form's own resolution: 0.25 x 200 = 50 dots.
    form.SetGridUnit(3);
    EXPECT_EQ(form.Grid->rceGapX->text(), QStringLiteral("0.25"));
    EXPECT_EQ(form.GetGridSpacing().Unit, 1);
    form.SetGridUnit(0);
    EXPECT_EQ(form.Grid->rceGapX->text(), QStringLiteral("50"));
    EXPECT_EQ(form.Grid->rceGapY->text(), QStringLiteral("50"));
}

TEST_F(PreferencesTest, GridDialogOkWaitsForPositiveGaps)
{
    TGridForm form;
    // The vertical gap is left at its initial value, so the horizontal text alone decides the
    // button. The valid 2.5 afterwards shows that the button comes back on.
    for (const char* text : { "abc", "0", "-2", "" }) {
        form.Grid->rceGapX->setText(QString::fromLatin1(text));
        EXPECT_FALSE(form.OKBtn->isEnabled()) << text;
    }
    form.Grid->rceGapX->setText(QStringLiteral("2.5"));
    EXPECT_TRUE(form.OKBtn->isEnabled());
}

TEST_F(PreferencesTest, GridDialogKeepsPresetsAfterCancelAndDefaultAddsOneEachTime)
{
    {
        TGridForm form;
        form.Grid->rceGapX->setText(QStringLiteral("3"));
        QTest::mouseClick(form.Grid->sbCatalogAdd, Qt::LeftButton);
        QTest::mouseClick(form.btnDefault, Qt::LeftButton);
        QTest::mouseClick(form.btnDefault, Qt::LeftButton);
        EXPECT_EQ(form.Grid->SelectedUnit(), 0);
        EXPECT_EQ(form.Grid->rceGapX->text(), QStringLiteral("1"));
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    }
    // Three presets remain: one from Add, whose untouched vertical gap gives 1.00, and one from
    // each Default click. Equal presets are not merged, and Cancel does not take them back.
    EXPECT_EQ(key("Grid", "Catalog-Count"), QStringLiteral("3"));
    EXPECT_EQ(key("Grid", "Catalog-0"), QStringLiteral("Dot) 3.00 x 1.00"));
    EXPECT_EQ(key("Grid", "Catalog-1"), QStringLiteral("Dot) 1.00 x 1.00"));
    EXPECT_EQ(key("Grid", "Catalog-2"), QStringLiteral("Dot) 1.00 x 1.00"));
}

} // namespace
