// The Text window on a real document (160 dpi) with a glyph source that
// draws 3 x 4 blocks: defaults without "Text.ini", the unit cycle, the
// shape and size-type rules, a font that is not TrueType, and the history
// step the window keeps open.
#include "text/Text_F.h"

#include "imaging/Undo.h"
#include "palette/PaletteTestDocument.h"
#include "platform/IniFile.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using palettetest::Document;

namespace {

// Draws the same solid block for every character, so a test can tell from the base line alone
// which pixels a letter inks. The size setters do nothing: the form's size rules are tested
// through its own fields, not through the glyphs.
class FormBlocks : public IGlyphSource {
public:
    explicit FormBlocks(bool trueType) : trueType_(trueType) {}
    TMessageCode Render(TTextGlyph& glyph, const TGlyphMatrix&) override
    {
        glyph.BlackBoxX = 3;
        glyph.BlackBoxY = 4;
        // With the pen at (x, y) the block covers columns x + 1 to x + 3 and rows y - 4 to y - 1.
        // The tests therefore probe (x + 2, y - 2), which lies inside the first letter.
        glyph.OriginX = 1;
        glyph.OriginY = 4;
        glyph.CellIncX = 6;
        // Four rows of four bytes, as rows are padded to 32 bits. 0xE0 sets the three leftmost
        // bits of a row, the width of the block.
        glyph.Bitmap.assign(16, 0);
        for (int r = 0; r < 4; ++r)
            glyph.Bitmap[size_t(r) * 4] = 0xE0;
        glyph.Rendered = true;
        return NoError;
    }
    bool IsTrueType() const override { return trueType_; }
    void SetPointSize(int) override {}
    void SetCellHeight(int) override {}
    int Height() const override { return 5; }
    int Descent() const override { return 1; }
    int CharWidth(uint32_t) override { return 6; }

private:
    bool trueType_;
};

// Holds one document and at most one open form. A test calls open() when its preparations are
// done, so settings written or history steps saved before that call are what the form meets.
class TextFormTest : public ::testing::Test {
protected:
    TTextForm& open(bool trueType = true)
    {
        // Choice 12 is the colour index the history test later looks for in inked pixels.
        doc.Grid().SetChoiceIndex(12);
        form = std::make_unique<TTextForm>(nullptr, std::make_unique<FormBlocks>(trueType));
        form->show();
        EXPECT_TRUE(form->InitForm());
        return *form;
    }
    void TearDown() override
    {
        // The tool is closed before the form goes. A test that has reset the form itself leaves
        // nothing to close here.
        if (form)
            form->CloseTool();
        form.reset();
    }
    // An item picked by typing the start of its text, as the keyboard
    // picks in a closed drop-down list.
    static void choose(QComboBox* box, const char* start)
    {
        // Keys typed within the input interval join into one search string. Waiting it out makes
        // each pick start a new search, so "T" after "F" does not look for "FT".
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        box->setFocus();
        // "End" is a marker for the key and not the start of an item's text.
        if (QLatin1String(start) == QLatin1String("End"))
            QTest::keyClick(box, Qt::Key_End);  // the last item
        else
            QTest::keyClicks(box, QLatin1String(start));
    }
    static void typeInto(QDoubleSpinBox* box, const QString& text)
    {
        box->setFocus();
        // Selecting all first makes the typed text replace the old value instead of being put into
        // it.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Declared before the form, so the document outlives it on destruction.
    Document doc {8, 80, 60};
    std::unique_ptr<TTextForm> form;
};

TEST_F(TextFormTest, DefaultsAndTheUnitCycle)
{
    TTextForm& f = open();
    EXPECT_DOUBLE_EQ(f.seHeight->value(), 1.0);
    EXPECT_DOUBLE_EQ(f.seInterval->value(), 0.0);
    EXPECT_EQ(f.rxHeight->text(), QStringLiteral("Cm"));
    EXPECT_EQ(f.ComboBoxShape->currentIndex(), 0);
    EXPECT_EQ(f.rzcbSizeType->currentIndex(), 0);
    EXPECT_EQ(f.seTCnt->value(), 5);
    // 160 / 2.54 is 62.99, and the fraction is cut off, not rounded.
    EXPECT_EQ(f.PixelHeight, 62);  // 1 cm at 160 dpi
    EXPECT_FALSE(f.RzCheckBox1->isEnabled());

    typeInto(f.seInterval, QStringLiteral("0.5"));
    // Each unit is converted from the value shown before it, so the rounding adds up. 1 cm becomes
    // 62 dots, 62 / 160 is 0.388 inch at three decimals, and 0.388 * 2.54 comes back as 0.986 cm,
    // not 1. The interval goes from 0.5 cm to 31 dots, 0.194 inch and 0.493 cm in the same way.
    const struct {
        const char* unit;
        double height, interval, step;
    } cycle[] = {
        {"Dot", 62, 31, 1.0},  // whole numbers
        {"Inch", 0.388, 0.194, 0.1},  // three decimals
        {"Cm", 0.986, 0.493, 0.1},
    };
    for (const auto& c : cycle) {
        QTest::mouseClick(f.rxHeight, Qt::LeftButton);
        EXPECT_EQ(f.rxHeight->text(), QLatin1String(c.unit));
        EXPECT_EQ(f.rxInterval->text(), QLatin1String(c.unit));
        EXPECT_NEAR(f.seHeight->value(), c.height, 0.0006) << c.unit;
        EXPECT_NEAR(f.seInterval->value(), c.interval, 0.0006) << c.unit;
        EXPECT_DOUBLE_EQ(f.seHeight->singleStep(), c.step);
    }
    // A height of 5 cm is 314 dots: the box holds 100.
    typeInto(f.seHeight, QStringLiteral("5"));
    // The interval's unit button turns the unit for both boxes. The cycle above ended at Cm, so
    // this click leads to Dot.
    QTest::mouseClick(f.rxInterval, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f.seHeight->value(), 100.0);
    EXPECT_EQ(f.PixelHeight, 100);
    // A negative height becomes one centimetre in the unit shown.
    typeInto(f.seHeight, QStringLiteral("-3"));
    // The unit is still Dot, so one centimetre reads as 62.
    EXPECT_DOUBLE_EQ(f.seHeight->value(), 62.0);
    EXPECT_EQ(f.PixelHeight, 62);
}

TEST_F(TextFormTest, ShapeAndSizeTypeRulesPutTheBoxBack)
{
    palettetest::Messages messages;
    TTextForm& f = open();
    // The steps build on each other: each starts from the shape and size type the one before it
    // left. "T" is refused with message 63 while the size type is 0, and accepted as shape 3 once
    // "F" has set size type 1. From then on "N" is refused with 62, because shape 3 does not go
    // with size type 0.
    const struct {
        QComboBox* box;
        const char* item;
        int shapeAfter, sizeTypeAfter;
        int message;  // -1: none
    } steps[] = {
        {f.ComboBoxShape, "T", 0, 0, 63},
        {f.ComboBoxShape, "End", 0, 0, 66},  // Curve
        {f.rzcbSizeType, "F", 0, 1, -1},
        {f.ComboBoxShape, "T", 3, 1, -1},
        {f.rzcbSizeType, "N", 3, 1, 62},
        {f.ComboBoxShape, "End", 4, 1, -1},
        {f.rzcbSizeType, "F", 4, 1, 66},  // Free, the next after Fix Size
    };
    for (const auto& s : steps) {
        messages.Shown.clear();
        choose(s.box, s.item);
        EXPECT_EQ(f.Shape, s.shapeAfter) << s.item;
        EXPECT_EQ(f.SizeType, s.sizeTypeAfter) << s.item;
        // The form's own field and the box are checked separately: a refused pick has already
        // moved the box, which must return to the old item.
        EXPECT_EQ(f.ComboBoxShape->currentIndex(), s.shapeAfter);
        EXPECT_EQ(f.rzcbSizeType->currentIndex(), s.sizeTypeAfter);
        // A refusal shows exactly one message. Putting the box back must not set off a second.
        ASSERT_EQ(messages.Shown.size(), s.message < 0 ? 0u : 1u) << s.item;
        if (s.message >= 0) {
            EXPECT_EQ(messages.Shown[0].Text, MessageStrings.GetString(s.message));
        }
    }
    // Curve with Fix Size: the curve options are on.
    EXPECT_TRUE(f.RzCheckBox1->isEnabled());
    EXPECT_TRUE(f.RzCheckBox2->isEnabled());
}

TEST_F(TextFormTest, AFontThatIsNotTrueTypeDisablesTheControls)
{
    TTextForm& f = open(false);
    for (QWidget* w : std::initializer_list<QWidget*> {f.ComboBoxShape, f.seInterval, f.rzcbSizeType, f.seHeight,
             f.seTCnt, f.spReArrange, f.Edit, f.ButtonOK, f.spRun})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The font box stays usable, which leaves a way to pick another font.
    EXPECT_TRUE(f.FontNameBox->isEnabled());
}

TEST_F(TextFormTest, HostileSettingsReadAsDefaults)
{
    {
        // The inner block ends the settings object before the form is opened, so the form reads a
        // finished file.
        platform::TIniFile ini(TTextForm::SettingsFile());
        ini.WriteString(QStringLiteral("Font"), QStringLiteral("Size"), QStringLiteral("nan"));
        ini.WriteString(QStringLiteral("Font"), QStringLiteral("Interval"), QStringLiteral("-1e308"));
        ini.WriteInteger(QStringLiteral("Font"), QStringLiteral("Shape"), 77);
        ini.WriteInteger(QStringLiteral("Font"), QStringLiteral("SizeType"), -4);
        ini.WriteInteger(QStringLiteral("Font"), QStringLiteral("TunnelCount"), 1000000);
        ini.WriteString(QStringLiteral("Font"), QStringLiteral("Unit"), QStringLiteral("Parsec"));
        ini.UpdateFile();
    }
    TTextForm& f = open();
    EXPECT_DOUBLE_EQ(f.seHeight->value(), 1.0);
    EXPECT_DOUBLE_EQ(f.seInterval->value(), 0.0);
    EXPECT_EQ(f.Shape, 0);
    EXPECT_EQ(f.SizeType, 0);
    // The count alone does not fall back to its default of 5: 1000000 ends at 19.
    EXPECT_EQ(f.seTCnt->value(), 19);
    EXPECT_EQ(f.rxHeight->text(), QStringLiteral("Cm"));
}

TEST_F(TextFormTest, TheOpenStepIsTheToolsOwn)
{
    TUndo& history = *doc.Form->Undo;
    // History counts through the test: this step makes 1, opening the tool 2, closing it unsaved
    // 1, opening it again 2, O.K 3, and the foreign step 4, which the last close leaves alone.
    ASSERT_TRUE(doc.Form->SaveUndo(hkImage, TileRect {}));
    const uint64_t earlier = history.Entries.back()->Serial;
    TTextForm& f = open();
    ASSERT_EQ(history.Count(), 2);

    // Text typed on a dragged base line and closed without O.K is gone.
    VQLayerImage* view = doc.View;
    // Turns an image pixel into the view's coordinates, which mouse events use.
    auto at = [&](QPoint p) { return QPoint(view->BitmapToCanvasX(p.x()), view->BitmapToCanvasY(p.y())); };
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at({10, 30}));
    QTest::mouseMove(view, at({40, 31}));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at({40, 31}));
    ASSERT_TRUE(f.Edit->isEnabled());
    // The drag ends one row lower than it began, yet the base line is expected to be level.
    EXPECT_EQ(f.Layout.P2, QPoint(f.Layout.P2.x(), f.Layout.P1.y()));
    QTest::keyClicks(f.Edit, QStringLiteral("ab"));
    const QPoint p1 = f.Layout.P1;
    EXPECT_EQ(doc.Pixel(p1.x() + 2, p1.y() - 2), 12u);
    f.CloseTool();
    // Closing puts the paper's index 1 back where the letter had index 12.
    EXPECT_EQ(doc.Pixel(p1.x() + 2, p1.y() - 2), 1u);
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Entries.back()->Serial, earlier);

    // O.K keeps the text and opens the next step.
    ASSERT_TRUE(f.InitForm());
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at({10, 30}));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at({10, 30}));  // one point: to the right
    QTest::keyClicks(f.Edit, QStringLiteral("a"));
    QTest::mouseClick(f.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(history.Count(), 3);
    const uint32_t inked = doc.Pixel(f.Layout.P1.x() + 2, f.Layout.P1.y() - 2);
    EXPECT_EQ(inked, 12u);
    // A step someone else opened after the tool's is not the tool's to drop.
    ASSERT_TRUE(doc.Form->SaveUndo(hkImage, TileRect {}));
    f.CloseTool();
    EXPECT_EQ(history.Count(), 4);
    EXPECT_EQ(doc.Pixel(f.Layout.P1.x() + 2, f.Layout.P1.y() - 2), inked);
    // The tool is closed already. Without a form, TearDown() does not close it a second time.
    form.reset();
}

} // namespace
