// The spray panel of the vector tool as the canvas unit changes under it:
// the unit button of the document window steps Dot, Inch, Cm, and the
// outline margin's label and the spray gap follow (the gap at 160 dots per
// inch); the Circle shape keeps its angle; the settings file fills only the
// edit its check box shows.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "foundation/Configuration.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectortool/VectorSprayPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorUnitsEndToEnd : public VectorCanvasTest {
protected:
    // The vector tool with an 80 x 40 rectangle drawn and selected, the
    // canvas unit in dots.
    TVectorForm& selectedBox()
    {
        TVectorForm& form = openVectorTool();
        while (MainImageForm->UnitType != 0)
            stepUnit();
        press(form.sbRect);
        drag({ 10, 10 }, { 90, 50 });
        press(form.sbObjectEdit);
        click({ 10, 30 });
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
        return form;
    }
    // The unit button of the document window: Dot, Inch, Cm in turn.
    static void stepUnit()
    {
        QTest::mouseClick(MainImageForm->sbUnit, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void tick(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCoreApplication::processEvents();
    }
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(VectorUnitsEndToEnd, TheSprayGapAndMarginFollowTheCanvasUnit)
{
    TVectorForm& form = selectedBox();
    press(form.ToolButtons.at(SprayTag));
    EXPECT_EQ(form.lbMargin->text(), QStringLiteral("Dot"));
    press(form.sbSprayImage);
    TVectorSprayPage& page = *form.pnSpray;
    tick(page.rzcbUseCount);
    ASSERT_FALSE(page.rzcbUseCount->isChecked());
    ASSERT_TRUE(page.CmEdit->isVisible());
    EXPECT_FALSE(page.CountEdit->isVisible());
    // The gap starts as the selection's width.
    EXPECT_EQ(page.CmEdit->text(), QStringLiteral("80.00"));

    const struct {
        const char* typed;  // typed into the gap edit first, without Enter
        int unit;
        const char* label;
        const char* shown;
    } steps[] = {
        { nullptr, 1, "Inch", "0.50" },  // 80 dots at 160 per inch
        { nullptr, 2, "Cm", "1.27" },
        { "5", 0, "Dot", "314.00" },  // a typed distance is not lost
        { "400", 1, "Inch", "2.50" },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        if (s.typed)
            type(page.CmEdit, QLatin1String(s.typed));
        stepUnit();
        ASSERT_EQ(MainImageForm->UnitType, s.unit);
        EXPECT_EQ(page.CmLabel->text(), QLatin1String(s.label));
        EXPECT_EQ(page.CmEdit->text(), QLatin1String(s.shown));
        EXPECT_TRUE(page.CmEdit->isVisible());
        EXPECT_EQ(form.lbMargin->text(), QLatin1String(s.label));
    }
    // Use Count on and off again: the gap stays as shown.
    tick(page.rzcbUseCount);
    tick(page.rzcbUseCount);
    EXPECT_EQ(page.CmEdit->text(), QStringLiteral("2.50"));

    // The Circle shape reads degrees from the edit, whatever the unit.
    page.ShapeComboBox->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(page.ShapeComboBox, Qt::Key_Down);
    ASSERT_EQ(page.ShapeComboBox->currentText(), QStringLiteral("Circle"));
    EXPECT_EQ(page.CmEdit->text(), QStringLiteral("90"));
    stepUnit();
    EXPECT_EQ(page.CmLabel->text(), QStringLiteral("Deg"));
    EXPECT_EQ(page.CmEdit->text(), QStringLiteral("90"));
    EXPECT_EQ(form.lbMargin->text(), QStringLiteral("Cm"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorUnitsEndToEnd, TheSettingsFileFillsOnlyTheEditItsCheckBoxShows)
{
    TVectorForm& form = selectedBox();
    TVectorSprayPage& page = *form.pnSpray;
    const QString countShown = page.CountEdit->text();
    QFile file(UserDezudezFile(QStringLiteral("VectorSpray.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Spray]\nrzcbUseCount=0\nCmEdit=2.5\nCountEdit=9\n");
    file.close();
    press(form.ToolButtons.at(SprayTag));
    EXPECT_FALSE(page.rzcbUseCount->isChecked());
    EXPECT_EQ(page.CmEdit->text(), QStringLiteral("2.5"));
    EXPECT_EQ(page.CountEdit->text(), countShown);
}

// A stored count is kept within 1 to 50 as one typed into the edit is.
TEST_F(VectorUnitsEndToEnd, AStoredSprayCountIsKeptWithinItsRange)
{
    TVectorForm& form = selectedBox();
    TVectorSprayPage& page = *form.pnSpray;
    const std::pair<const char*, QString> cases[] = { { "0", QStringLiteral("1.00") },
        { "73", QStringLiteral("50.00") }, { "9", QStringLiteral("9") } };
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        QFile file(UserDezudezFile(QStringLiteral("VectorSpray.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Spray]\nrzcbUseCount=1\nCountEdit=") + stored + "\n");
        file.close();
        press(form.ToolButtons.at(SprayTag));
        EXPECT_EQ(page.CountEdit->text(), shown);
        press(form.sbObjectEdit);
    }
}

// A stored distance and shape hold when the Image Spray page opens over a
// selection; Enter in the gap or the count edit hands the gap to the spray
// and the keys to the canvas.
TEST_F(VectorUnitsEndToEnd, TheStoredSprayDistanceAndShapeHoldAndEnterGivesTheKeysBack)
{
    TVectorForm& form = selectedBox();
    TVectorSprayPage& page = *form.pnSpray;
    QFile file(UserDezudezFile(QStringLiteral("VectorSpray.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Spray]\nShapeCombo=6\nrzcbUseCount=0\nCmEdit=2.5\n");
    file.close();
    press(form.ToolButtons.at(SprayTag));
    press(form.sbSprayImage);
    EXPECT_EQ(page.CmEdit->text(), QStringLiteral("2.5")) << "the selection's width took the stored distance's place";
    ASSERT_EQ(page.ShapeComboBox->currentText(), QStringLiteral("Curve"));
    EXPECT_TRUE(page.checkboxContinue->isVisible()) << "the stored Curve shape left Continuous hidden";

    // The window the click lands in takes the keyboard, as on a desktop.
    const auto enterInto = [](QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QApplication::setActiveWindow(edit->window());
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    enterInto(page.CmEdit, QStringLiteral("40"));
    EXPECT_EQ(page.Spray.SprayGap, 40);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == canvas(); }, 1000)) << "Enter in the gap edit";

    QTest::mouseClick(page.rzcbUseCount, Qt::LeftButton, {}, QPoint(6, page.rzcbUseCount->height() / 2));
    ASSERT_TRUE(page.CountEdit->isVisible());
    enterInto(page.CountEdit, QStringLiteral("70"));
    EXPECT_EQ(page.CountEdit->text(), QStringLiteral("50.00"));
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == canvas(); }, 1000)) << "Enter in the count edit";
}

// Without a settings file the spray panel shows the defaults: no outline
// copies, no margin, five copies.
TEST_F(VectorUnitsEndToEnd, WithoutASettingsFileTheSprayPanelShowsItsDefaults)
{
    TVectorForm& form = selectedBox();
    ASSERT_FALSE(QFile::exists(UserDezudezFile(QStringLiteral("VectorSpray.ini"))));
    press(form.ToolButtons.at(SprayTag));
    EXPECT_EQ(form.edCount->text(), QStringLiteral("0"));
    EXPECT_EQ(form.edMargin->text(), QStringLiteral("0"));
    EXPECT_EQ(form.pnSpray->CountEdit->text(), QStringLiteral("5"));
}

} // namespace
