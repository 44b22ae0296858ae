// The vector tool window following the selection as a user meets it: what
// the edit panel and the canvas popup offer with nothing, one and several
// objects selected; the tool keys in the drawing, object and point modes;
// the Arrange panel; quick selection sets; and the Lock/Unlock item after
// Ctrl+Z took a lock back.
#include "FrameInput.h"
#include "LanguageFileCopy.h"
#include "VectorCanvasInput.h"
#include "LayoutChecks.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectortool/VectorForm.h"
#include "vectortool/VectorMotivePage.h"
#include "vectortool/VectorPopupMenu.h"
#include "vectortool/VectorSprayPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <set>

namespace {

using namespace lumora::test;

// The pixels of an icon as shown at its first size, for comparing icons.
QByteArray shownIcon(const QIcon& icon)
{
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return {};
    const QImage image = icon.pixmap(icon.availableSizes().front()).toImage().convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

constexpr QPoint Empty { 200, 150 };

class VectorPanelsEndToEnd : public VectorCanvasTest {
protected:
    // Three squares drawn with the Rectangle tool: A (20, 20), B (80, 20)
    // and C (20, 80), 40 pixels wide, pen width 2; the tool left open.
    TVectorForm& drawThree()
    {
        openVectorTool();
        press(VectorForm->sbRect);
        drag({ 20, 20 }, { 60, 60 });
        drag({ 80, 20 }, { 120, 60 });
        drag({ 20, 80 }, { 60, 120 });
        EXPECT_EQ(objects().size(), 3u);
        return *VectorForm;
    }
    // The objects bottom first, each as left * 1000 + top.
    static std::vector<int> places()
    {
        return eachObject([](const TVecData& o) { return o.Bounds.left * 1000 + o.Bounds.top; });
    }
    static int shownDashEdits(const TVectorForm& form)
    {
        int shown = 0;
        for (size_t i = 0; i < form.eSet.size(); ++i) {
            EXPECT_EQ(form.eSet[i]->isVisible(), form.stSet[i]->isVisible());
            shown += form.eSet[i]->isVisible() ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(VectorPanelsEndToEnd, EditPanelAndPopupFollowTheSelection)
{
    TVectorForm& form = drawThree();
    // Fixtures of kinds the tool does not draw yet: C gets a custom dash of
    // four lengths, B arrow heads, and a plain text at 45 degrees joins.
    TVecData& dashed = *objects()[2];
    dashed.DashStyle = 5;
    dashed.DashCount = 4;
    dashed.DashLengths = { 3, 1, 2, 1.5, 0, 0 };
    TVecData& arrowed = *objects()[1];
    arrowed.SetArrowFlag(0, 1);
    ASSERT_NE(arrowed.ArrowCap, nullptr);
    arrowed.ArrowCap->Fill = 0;
    arrowed.ArrowCap->Both = 1;
    arrowed.ArrowCap->WidthScale = 5;
    arrowed.ArrowCap->Width = 3;
    arrowed.ArrowCap->Height = 4;
    auto text = std::make_unique<TVecData>(objects()[0]->LayerKey);
    text->Kind = VecPlainText;
    text->Text = QStringLiteral("Warp");
    text->Font.lfEscapement = 450;
    text->Bounds = { 150, 20, 200, 40 };
    objects().push_back(std::move(text));

    press(form.sbObjectEdit);
    TVectorPopupMenu& menu = *form.VectorPopupMenu;
    const struct {
        const char* name;
        std::vector<std::pair<QPoint, Qt::KeyboardModifiers>> clicks;
        int widthItem;  // -1: not looked at
        QString width;
        QString style;
        int dashEdits;
        bool several;
    } rows[] = {
        { "nothing", { { Empty, Qt::NoModifier } }, -1, {}, {}, -1, false },
        { "plain text: its angle", { { { 170, 30 }, Qt::NoModifier } }, 0, "45", {}, -1, false },
        { "custom dash of four", { { { 40, 80 }, Qt::NoModifier } }, 0, "2", "DASHDOT", 4, false },
        { "arrow heads", { { { 100, 20 }, Qt::NoModifier } }, 0, "2", "ARROW", 0, false },
        { "solid", { { { 40, 20 }, Qt::NoModifier } }, 0, "2", "SOLID", 0, false },
        { "several", { { { 40, 20 }, Qt::NoModifier }, { { 40, 80 }, Qt::ShiftModifier } }, 1, "--------", {}, 0,
            true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [p, shift] : row.clicks)
            click(p, shift);
        const bool any = row.widthItem >= 0;
        EXPECT_EQ(MainImageForm->VectorState.HasSelection != 0, any);
        EXPECT_EQ(MainImageForm->VectorState.SeveralSelected != 0, row.several);
        for (QAbstractButton* needsSelection : std::initializer_list<QAbstractButton*> { form.sbColor,
                 form.sbArrange, form.btFront, form.btBack, form.btFoward, form.btBackword, form.btColorChange })
            EXPECT_EQ(needsSelection->isEnabled(), any) << needsSelection->objectName().toStdString();
        EXPECT_EQ(menu.PopupGroup->isEnabled(), any);
        EXPECT_EQ(menu.PopupArrange->isEnabled(), any);
        EXPECT_EQ(menu.PopupLock->isEnabled(), any);
        EXPECT_EQ(menu.PopupLock->text(), QStringLiteral("Lock"));
        for (QWidget* pen : std::initializer_list<QWidget*> { form.EditPenComboBox, form.EditPenStyleBox,
                 form.EditPenThickDown, form.EditPenThickUp })
            EXPECT_EQ(pen->isEnabled(), any) << pen->objectName().toStdString();
        if (!any)
            continue;
        EXPECT_EQ(form.EditPenComboBox->currentIndex(), row.widthItem);
        EXPECT_EQ(form.EditPenComboBox->currentText(), row.width);
        if (!row.style.isEmpty())
            EXPECT_EQ(form.EditPenStyleBox->currentText(), row.style);
        if (row.dashEdits >= 0)
            EXPECT_EQ(shownDashEdits(form), row.dashEdits);
    }
    EXPECT_EQ(form.SelectedText, QStringLiteral("Warp"));

    // The four dash and gap lengths of C, in pixels of its pen width 2.
    click({ 40, 80 });
    const QString lengths[] = { "6 pt", "2 pt", "4 pt", "3 pt" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(form.eSet[i]->text(), lengths[i]);
    // B's arrow heads in the arrow panel.
    click({ 100, 20 });
    EXPECT_TRUE(form.pnArrowEdit->isVisible());
    EXPECT_FALSE(form.cbArrowFillEdit->isChecked());
    EXPECT_TRUE(form.cbArrowBothEdit->isChecked());
    EXPECT_EQ(form.rzspCapWidthScaleEdit->value(), 5);
    EXPECT_EQ(form.rzspCapWidthEdit->value(), 3);
    EXPECT_EQ(form.rzspCapHeightEdit->value(), 4);
    click({ 40, 20 });
    EXPECT_FALSE(form.pnArrowEdit->isVisible());

    // Locked objects with nothing selected offer Unlock; Ctrl+Z takes the
    // lock back and with it the Unlock item, and the object is selected
    // again as it was when it was locked.
    popupItem({ 40, 20 }, menu.PopupLock);
    ASSERT_TRUE(objects()[0]->Locked);
    EXPECT_TRUE(menu.PopupLock->isEnabled());
    EXPECT_EQ(menu.PopupLock->text(), QStringLiteral("Unlock"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(objects()[0]->Locked);
    EXPECT_FALSE(MainImageForm->VectorState.HasLockedObjects);
    EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    EXPECT_TRUE(MainImageForm->VectorState.HasSelection);
    EXPECT_TRUE(menu.PopupLock->isEnabled());
    EXPECT_EQ(menu.PopupLock->text(), QStringLiteral("Lock"));
    EXPECT_TRUE(form.btFront->isEnabled());
    click(Empty);
    EXPECT_FALSE(menu.PopupLock->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorPanelsEndToEnd, ToolKeysInTheThreeModes)
{
    TVectorForm& form = drawThree();
    auto tool = [&] { return int(form.VectorToolType); };

    // Drawing mode: the digits pick the drawing tools; "7" asks for the
    // path colour (the dialog cancelled here), "0" does nothing.
    MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers shift;
        int tool;
    } drawing[] = {
        { Qt::Key_1, Qt::NoModifier, 1 },
        { Qt::Key_2, Qt::NoModifier, 2 },
        { Qt::Key_3, Qt::NoModifier, 8 },
        { Qt::Key_6, Qt::NoModifier, 7 },  // Text Edit
        { Qt::Key_7, Qt::NoModifier, 91 },  // Changing Path Color
        { Qt::Key_0, Qt::NoModifier, 91 },
        { Qt::Key_5, Qt::NoModifier, 6 },
        { Qt::Key_Shift, Qt::ShiftModifier, 5 },  // Ellipse becomes Circle
        { Qt::Key_4, Qt::NoModifier, 4 },
        { Qt::Key_Shift, Qt::ShiftModifier, 3 },  // Rectangle becomes Square
        { Qt::Key_Shift, Qt::ShiftModifier, 3 },  // once
    };
    for (const auto& row : drawing) {
        key(row.key, row.shift);
        EXPECT_EQ(tool(), row.tool) << "key " << row.key;
        EXPECT_EQ(form.ToolMode, 1);
    }
    EXPECT_TRUE(form.sbRect->isChecked());
    EXPECT_EQ(form.sbRect->toolTip(), form.Strings.GetString(73));
    // The Square tool draws squares without Shift.
    drag({ 150, 20 }, { 190, 40 });
    ASSERT_EQ(objects().size(), 4u);
    const TileRect square = objects()[3]->Bounds;
    EXPECT_EQ(square.right - square.left, square.bottom - square.top);
    key(Qt::Key_4);
    EXPECT_EQ(tool(), 4);
    EXPECT_EQ(form.sbRect->toolTip(), form.Strings.GetString(74));
    // X ends an open line.
    key(Qt::Key_1);
    click({ 150, 60 });
    click({ 190, 70 });
    key(Qt::Key_X);
    ASSERT_EQ(objects().size(), 5u);
    EXPECT_EQ(objects()[4]->Count, 1);
    EXPECT_EQ(MainImageForm->VectorState.DrawState, 0);
    // Shift+Z takes the last segment of the line under way back; Shift+X
    // closes it back to its first point.
    click({ 150, 90 });
    click({ 190, 90 });
    click({ 190, 130 });
    key(Qt::Key_Z, Qt::ShiftModifier);
    key(Qt::Key_X, Qt::ShiftModifier);
    ASSERT_EQ(objects().size(), 6u);
    EXPECT_TRUE(objects()[5]->Closed);
    EXPECT_EQ(objects()[5]->Count, 2);
    EXPECT_EQ(objects()[5]->Points[3], QPointF(190, 90));
    EXPECT_EQ(objects()[5]->Points.back(), QPointF(150, 90));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(objects()[5]->Closed);

    // Object mode: with nothing selected the tools that need a selection
    // stay as they are.
    press(form.sbObjectEdit);
    click(Empty);
    const struct {
        Qt::Key key;
        QPoint select;  // (-1, -1): keep the selection
        int tool;
    } object[] = {
        { Qt::Key_2, { -1, -1 }, 31 },  // Move/Copy: disabled
        { Qt::Key_3, { -1, -1 }, 31 },
        { Qt::Key_7, { -1, -1 }, 31 },
        { Qt::Key_3, { 40, 20 }, 33 },
        { Qt::Key_1, { -1, -1 }, 31 },
        { Qt::Key_7, { -1, -1 }, 37 },
        { Qt::Key_4, { -1, -1 }, 34 },  // Proportion
        { Qt::Key_8, { -1, -1 }, 34 },
        { Qt::Key_1, { -1, -1 }, 31 },
    };
    for (const auto& row : object) {
        if (row.select.x() >= 0)
            click(row.select);
        key(row.key);
        EXPECT_EQ(tool(), row.tool) << "key " << row.key;
        EXPECT_EQ(form.ToolMode, 2);
    }
    EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    press(form.sbColor);
    EXPECT_TRUE(form.ColorChangePanel->isVisible());
    key(Qt::Key_7);
    EXPECT_TRUE(form.ArrangePanel->isVisible());
    EXPECT_FALSE(form.ColorChangePanel->isVisible());

    // Q: a click picks one member of a group.
    key(Qt::Key_1);
    click({ 100, 20 }, Qt::ShiftModifier);
    popupItem({ 100, 20 }, form.VectorPopupMenu->PopupGroup);
    click(Empty);
    click({ 40, 20 });
    EXPECT_EQ(selected(), (std::vector<int> { 0, 1 }));
    key(Qt::Key_Q);
    click(Empty);
    click({ 40, 20 });
    EXPECT_EQ(selected(), (std::vector<int> { 0 }));

    // Delete is refused while Proportion or Rotation is the tool (their
    // buttons come later; the tool is set as they will set it).
    for (int refusing : { 34, 36 }) {
        form.VectorToolType = uint8_t(refusing);
        key(Qt::Key_Delete);
        EXPECT_EQ(objects().size(), 6u) << "tool " << refusing;
    }
    key(Qt::Key_1);
    key(Qt::Key_Delete);
    EXPECT_EQ(objects().size(), 5u);

    // Point mode: "1" Direct Select, "7" Undo/Redo; "2" (Convert
    // Direction) waits for a selection.
    press(form.sbUndoRedo);
    click(Empty);
    const std::pair<Qt::Key, int> pointKeys[] = { { Qt::Key_1, 51 }, { Qt::Key_2, 51 }, { Qt::Key_7, 71 } };
    for (const auto& [k, expected] : pointKeys) {
        key(k);
        EXPECT_EQ(tool(), expected);
        EXPECT_EQ(form.ToolMode, 3);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorPanelsEndToEnd, ArrangePanelAndQuickSelectionSets)
{
    TVectorForm& form = drawThree();
    press(form.sbObjectEdit);
    click({ 40, 20 });
    press(form.sbArrange);
    ASSERT_TRUE(form.ArrangePanel->isVisible());
    const int a = 20020, b = 80020, c = 20080;
    const struct {
        QPushButton* button;
        std::vector<int> order;
    } steps[] = {
        { form.btFront, { b, c, a } },
        { form.btBackword, { b, a, c } },
        { form.btBack, { a, b, c } },
        { form.btFoward, { b, a, c } },
    };
    for (const auto& step : steps) {
        press(step.button);
        EXPECT_EQ(places(), step.order) << step.button->objectName().toStdString();
    }
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(places(), (std::vector<int> { a, b, c }));

    // A quick selection set: nothing selected gives the window's message.
    TVectorPopupMenu& menu = *form.VectorPopupMenu;
    key(Qt::Key_1);
    click(Empty);
    popupItem(Empty, menu.mGroup[2], menu.MakeGroup);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], form.Strings.GetString(70));
    EXPECT_FALSE(Messages[0].isEmpty());
    EXPECT_FALSE(menu.sGroup[2]->isEnabled()) << "no set stored yet";
    // Stored with B and C selected, recalled after the selection is gone.
    click({ 100, 20 });
    click({ 40, 80 }, Qt::ShiftModifier);
    popupItem({ 40, 80 }, menu.mGroup[2], menu.MakeGroup);
    click(Empty);
    ASSERT_TRUE(selected().empty());
    popupItem(Empty, menu.sGroup[2], menu.SelectGroup);
    EXPECT_EQ(selected(), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(Messages.size(), 1);
}

} // namespace

namespace {

// The edit panel's pen controls change the pen of the selection, each
// change one Ctrl+Z step: the width typed (clamped), stepped and chosen,
// the style, typed dash lengths and the arrow heads.
TEST_F(VectorPanelsEndToEnd, EditPanelChangesThePenOfTheSelection)
{
    TVectorForm& form = drawThree();
    press(form.sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const auto widths = [] { return eachObject([](const TVecData& o) { return o.LineWidth; }); };
    const auto typeWidth = [&](const QString& text) {
        QLineEdit* edit = form.EditPenComboBox->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const struct {
        const char* typed;
        double width;
        const char* shown;
    } typed[] = {
        { "5", 5, "5" },
        { "0.0001", 0.001, "0.001" },
        { "5000", 1000, "1000" },
        { "wide", 1, "1" },
    };
    for (const auto& row : typed) {
        SCOPED_TRACE(row.typed);
        typeWidth(QString::fromLatin1(row.typed));
        EXPECT_EQ(objects()[0]->LineWidth, row.width);
        EXPECT_EQ(form.EditPenComboBox->currentText(), QLatin1String(row.shown));
    }
    press(form.EditPenThickUp);
    EXPECT_EQ(objects()[0]->LineWidth, 2);
    press(form.EditPenThickDown);
    press(form.EditPenThickDown);
    EXPECT_EQ(objects()[0]->LineWidth, 0.75);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->LineWidth, 1);
    // A list pick: the separator takes 0.25.
    form.EditPenComboBox->setFocus();
    QTest::keyClick(form.EditPenComboBox, Qt::Key_Home);
    QTest::keyClick(form.EditPenComboBox, Qt::Key_Down);
    EXPECT_EQ(objects()[0]->LineWidth, 0.25);

    // Several selected: the steps go from each object's own width.
    click({ 100, 60 }, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));
    press(form.EditPenThickUp);
    EXPECT_EQ(widths(), (std::vector<double> { 0.5, 3, 2 }));
    EXPECT_EQ(form.EditPenComboBox->currentIndex(), 1);

    // DASHDOT: four lengths of the width shown, then typed.
    click({ 40, 80 });
    ASSERT_EQ(selected(), (std::vector<int> { 2 }));
    form.EditPenStyleBox->setFocus();
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    EXPECT_EQ(objects()[2]->DashStyle, 3);
    EXPECT_EQ(form.eSet[0]->text(), QStringLiteral("6 pt"));
    EXPECT_TRUE(form.eSet[3]->isVisible());
    EXPECT_FALSE(form.eSet[4]->isVisible());
    const struct {
        int edit;
        const char* typed;
        const char* shown;
    } dashes[] = { { 0, "4 pt", "4 pt" }, { 1, "junk", "2 pt" }, { 2, "20000", "10000 pt" } };
    for (const auto& row : dashes) {
        QLineEdit* edit = form.eSet[size_t(row.edit)];
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(row.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), QLatin1String(row.shown)) << row.typed;
    }
    EXPECT_EQ(objects()[2]->DashStyle, 5);
    EXPECT_EQ(objects()[2]->DashCount, 4);
    EXPECT_EQ(objects()[2]->DashLengths, (std::array<double, 6> { 2, 1, 5000, 1, 0, 0 }));

    // ARROW: a solid line with the drawing panel's heads; the arrow panel
    // changes them.
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    ASSERT_EQ(form.EditPenStyleBox->currentIndex(), 5);
    EXPECT_EQ(objects()[2]->DashStyle, 0);
    ASSERT_NE(objects()[2]->ArrowCap, nullptr);
    EXPECT_TRUE(form.pnArrowEdit->isVisible());
    EXPECT_FALSE(form.eSet[0]->isVisible());
    QTest::mouseClick(form.cbArrowBothEdit, Qt::LeftButton);
    EXPECT_EQ(objects()[2]->GetArrowFlag(1), 1);
    form.rzspCapHeightEdit->setFocus();
    QTest::keyClick(form.rzspCapHeightEdit, Qt::Key_Up);
    EXPECT_EQ(objects()[2]->ArrowCap->Height, 2);
    // ZIGZAG opens the zigzag dialog; cancelled, it changes nothing.
    const int dialogsBefore = dialogsRun;
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    EXPECT_EQ(dialogsRun, dialogsBefore + 1);
    EXPECT_EQ(form.EditPenStyleBox->currentIndex(), 5);

    // Each change was one step.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[2]->ArrowCap->Height, 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[2]->GetArrowFlag(1), 0);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[2]->ArrowCap, nullptr);
    EXPECT_EQ(objects()[2]->DashStyle, 4);  // DASHDOTDOT, passed on the way
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[2]->DashStyle, 5);

    // Anti-aliasing and the line ends.
    ASSERT_EQ(objects()[2]->AntiAlias, 1);
    QTest::mouseClick(form.cbObjAntialiasing2, Qt::LeftButton, {}, QPoint(6, form.cbObjAntialiasing2->height() / 2));
    EXPECT_EQ(objects()[2]->AntiAlias, 0);
    // Drawn with the round pen, its ends are round until Flat is chosen.
    EXPECT_EQ(objects()[2]->RoundCaps, 1);
    EXPECT_EQ(form.rzbtnPenShape->text(), form.mnitemRound->text());
    QTimer::singleShot(0, &form, [&form] { clickItem(*form.rzbtnPenShape->menu(), form.mnitemFlat); });
    QTest::mouseClick(form.rzbtnPenShape, Qt::LeftButton);
    EXPECT_EQ(objects()[2]->RoundCaps, 0);
    EXPECT_EQ(form.rzbtnPenShape->text(), form.mnitemFlat->text());
    EXPECT_EQ(shownIcon(form.rzbtnPenShape->icon()), shownIcon(form.mnitemFlat->icon())) << "the button shows Flat's glyph";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[2]->RoundCaps, 1);
    EXPECT_EQ(form.rzbtnPenShape->text(), form.mnitemRound->text());
    EXPECT_EQ(shownIcon(form.rzbtnPenShape->icon()), shownIcon(form.mnitemRound->icon()));
    EXPECT_NE(shownIcon(form.mnitemRound->icon()), shownIcon(form.mnitemFlat->icon()));
    // Each line style of the pen style boxes shows a picture of its own.
    for (QComboBox* box : { form.EditPenStyleBox, form.PenStyleComboBox }) {
        std::set<QByteArray> pictures;
        for (int i = 0; i < box->count(); ++i) {
            ASSERT_FALSE(box->itemIcon(i).isNull()) << box->itemText(i).toStdString();
            pictures.insert(shownIcon(box->itemIcon(i)));
        }
        EXPECT_EQ(pictures.size(), size_t(box->count())) << box->objectName().toStdString();
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// Proportion and Rotation as a user reaches them: the frame's corner dragged
// (with Shift keeping the ratio), typed percentages and an angle run, and a
// drag about the frame; each one Ctrl+Z step.
TEST_F(VectorPanelsEndToEnd, ProportionAndRotationByFrameAndByTypedValues)
{
    TVectorForm& form = drawThree();
    const auto box = [] { return objects()[0]->Bounds; };
    press(form.sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));

    press(form.sbProportion);
    EXPECT_TRUE(form.ProportionPanel->isVisible());
    const QImage framed = canvas()->grab().toImage();
    EXPECT_EQ(framed.pixelColor(at({ 60, 60 }) + QPoint(3, 0)), QColor(0, 255, 255)) << "the corner handle";
    const struct {
        QPoint to;
        Qt::KeyboardModifiers shift;
        TileRect bounds;
    } drags[] = {
        { { 100, 80 }, Qt::NoModifier, { 20, 20, 100, 80 } },  // 200 % x 150 %
        { { 100, 80 }, Qt::ShiftModifier, { 20, 20, 80, 80 } },  // both 150 %
    };
    for (const auto& row : drags) {
        drag({ 60, 60 }, row.to, row.shift);
        EXPECT_EQ(box(), row.bounds);
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box(), (TileRect { 20, 20, 60, 60 }));
    }
    // Typed: 50 % by 200 %, Run. A click into an edit selects its whole
    // text, so the typed value replaces it.
    for (const auto& [edit, text] : { std::pair { form.eXSize, "50" }, std::pair { form.eYSize, "200" } }) {
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->text().isEmpty());
        EXPECT_EQ(edit->selectedText(), edit->text());
        QTest::keyClicks(edit, QLatin1String(text));
    }
    press(form.btProportionRun);
    EXPECT_EQ(box(), (TileRect { 20, 20, 40, 100 }));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box(), (TileRect { 20, 20, 60, 60 }));

    // Rotation: 45 degrees typed and run turns the square about its centre.
    press(form.sbRotation);
    EXPECT_TRUE(form.RotationPanel->isVisible());
    QTest::mouseClick(form.eAngle, Qt::LeftButton, Qt::NoModifier, QPoint(4, form.eAngle->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.eAngle->selectedText(), form.eAngle->text());
    QTest::keyClicks(form.eAngle, QStringLiteral("45"));
    press(form.btRotationRun);
    const double half = 20 * std::sqrt(2.0);
    EXPECT_EQ(box(), (TileRect { int(40 - half), int(40 - half), int(40 + half), int(40 + half) }));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box(), (TileRect { 20, 20, 60, 60 }));
    // Filled with the current colour from the Filling tool.
    press(form.sbFill);
    EXPECT_TRUE(form.PatternPanel->isVisible());
    EXPECT_FALSE(form.sbPatternFill->isEnabled());
    press(form.btColorFill);
    EXPECT_TRUE(objects()[0]->Filled);
    EXPECT_EQ(objects()[0]->FillColor, objects()[0]->LineColor);
    EXPECT_NE(canvas()->grab().toImage().pixelColor(at({ 40, 40 })), QColor(Qt::white));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(objects()[0]->Filled);
    press(form.sbRotation);
    // A drag about the frame from straight right of it to straight above:
    // a quarter turn.
    drag({ 90, 40 }, { 40, 5 });
    EXPECT_NEAR(objects()[0]->Points[0].x(), 20, 1e-6);
    EXPECT_NEAR(objects()[0]->Points[0].y(), 60, 1e-6);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points[0], QPointF(20, 20));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The tool window keeps one width whichever panel its buttons show, so the
// buttons stay under the pointer; the panels' buttons carry their captions,
// spelled right; the Line and Curve hints say how a path ends.
TEST_F(VectorPanelsEndToEnd, OneWidthAcrossPanelsAndCaptionedButtons)
{
    TVectorForm& form = drawThree();
    press(form.sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const int width = form.width();
    auto widthKept = [&](QToolButton* button) {
        press(button);
        EXPECT_EQ(form.width(), width) << button->objectName().toStdString();
    };
    for (QToolButton* tool : { form.sbColor, form.sbProportion, form.sbRotation, form.sbFill })
        widthKept(tool);
    for (QToolButton* page : { form.sbPatternFill, form.sbGradientFill, form.sbColorFill })
        if (page->isEnabled())
            widthKept(page);
    for (QPushButton* button : { form.btProportionRun, form.btProportionReset, form.btRotationRun })
        EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
    widthKept(form.sbArrange);
    const std::pair<QPushButton*, QString> arrange[] = { { form.btFront, "Bring To Front" },
        { form.btFoward, "Bring Forward" }, { form.btBackword, "Send Backward" }, { form.btBack, "Send To Back" } };
    for (const auto& [button, caption] : arrange)
        EXPECT_EQ(button->text(), caption);
    for (QToolButton* tool : { form.sbUndoRedo, form.sbLine, form.sbCurve, form.sbRect, form.sbObjectEdit })
        widthKept(tool);
    // Line and Curve say how a path ends.
    for (QToolButton* tool : { form.sbLine, form.sbCurve })
        EXPECT_TRUE(tool->toolTip().contains(QStringLiteral("double-click"))) << tool->toolTip().toStdString();
}

// Moving between the panels of the object tools, the window is as tall as
// the panel now shown asks, never left as tall as an earlier one (a taller
// panel once shown left every later panel with an empty band below it,
// growing at each change).
TEST_F(VectorPanelsEndToEnd, NoEmptyBandBelowAPanelAfterATallerOne)
{
    TVectorForm& form = drawThree();
    press(form.sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const int width = form.width();
    for (const int tag : { 33, SprayTag, CuttingTag, 33, ProportionTag, 33, FillTag, 37, SprayTag, 33 }) {
        QToolButton* tool = form.ToolButtons.at(tag);
        ASSERT_TRUE(tool->isEnabled()) << tool->objectName().toStdString();
        press(tool);
        EXPECT_EQ(form.height(), form.sizeHint().height()) << tool->objectName().toStdString();
        EXPECT_EQ(form.width(), width) << tool->objectName().toStdString();
    }
}

// The window left low on the screen, beside the design, with room below
// for its tallest panel, stays where it was put while the user moves
// between the tools' panels of different heights: it neither jumps up over
// the design nor moves at all (a panel change once passed through a size
// holding the old and the new panel, which ran off the screen and moved
// the window).
TEST_F(VectorPanelsEndToEnd, TheWindowKeepsItsPlaceAcrossPanels)
{
    TVectorForm& form = drawThree();
    press(form.sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QWidget& design = *MainImageForm->parentWidget();
    const QRect designPlace(design.mapToGlobal(QPoint()), design.size());
    // Room below for the tallest of the panels (Spray), not for two at once.
    const int tallest = form.frameGeometry().height() - form.height() + 360;
    const QPoint placed(screen.left() + 6, screen.bottom() - tallest);
    form.move(placed);
    QApplication::processEvents();
    ASSERT_EQ(form.pos(), placed);
    ASSERT_FALSE(form.frameGeometry().intersects(designPlace));
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &form && other->isVisible() && other->windowType() == Qt::Tool)
            ASSERT_FALSE(form.frameGeometry().intersects(other->frameGeometry())) << other->objectName().toStdString();

    for (const int tag : { 7, int(vtRectangle), 31, SprayTag, 7, int(vtLine), 31 }) {
        QToolButton* tool = form.ToolButtons.at(tag);
        press(tool);
        QApplication::processEvents();
        ASSERT_LE(form.height(), 360) << tool->objectName().toStdString();
        EXPECT_EQ(form.pos(), placed) << tool->objectName().toStdString() << ", " << form.height() << " high";
        EXPECT_FALSE(form.frameGeometry().intersects(designPlace)) << tool->objectName().toStdString();
    }
}

// With ARROW chosen as the line style, each arrow size box has its label,
// in the drawing panel and in the object edit panel.
TEST_F(VectorPanelsEndToEnd, ArrowSizeBoxesCarryLabels)
{
    TVectorForm& form = drawThree();
    auto expectLabelled = [&form](std::initializer_list<QSpinBox*> spins) {
        for (QSpinBox* spin : spins) {
            const QLabel* label = nullptr;
            for (const QLabel* candidate : form.findChildren<QLabel*>())
                if (candidate->buddy() == spin)
                    label = candidate;
            ASSERT_NE(label, nullptr) << spin->objectName().toStdString();
            EXPECT_TRUE(label->isVisible()) << spin->objectName().toStdString();
            EXPECT_FALSE(label->text().isEmpty()) << spin->objectName().toStdString();
        }
        for (const QString& fault : LayoutFaults(&form, QStringLiteral("Vector"), MainForm))
            EXPECT_FALSE(fault.contains(QStringLiteral("Cap"))) << fault.toStdString();
    };
    press(form.sbLine);
    form.PenStyleComboBox->setFocus();
    QTest::keyClick(form.PenStyleComboBox, Qt::Key_End);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.PenStyleComboBox->currentText(), QStringLiteral("ARROW"));
    expectLabelled({ form.rzspCapWidthScale, form.rzspCapWidth, form.rzspCapHeight });

    // SOLID, then five steps down: ARROW.
    press(form.sbObjectEdit);
    click({ 40, 20 });
    form.EditPenStyleBox->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.EditPenStyleBox->currentText(), QStringLiteral("ARROW"));
    ASSERT_TRUE(form.pnArrowEdit->isVisible());
    expectLabelled({ form.rzspCapWidthScaleEdit, form.rzspCapWidthEdit, form.rzspCapHeightEdit });
}

// Under Rotation a corner of the frame is the handle that turns it: the
// press there neither starts a rubber band nor drops the selection.
TEST_F(VectorPanelsEndToEnd, RotationFrameCornerDragTurnsTheSelection)
{
    TVectorForm& form = drawThree();
    press(form.sbObjectEdit);
    click({ 40, 20 });
    press(form.sbRotation);
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    EXPECT_EQ(canvas()->grab().toImage().pixelColor(at({ 60, 60 }) + QPoint(3, 0)), QColor(0, 255, 255))
        << "the corner shows its handle, in the selection colour";
    // From the bottom-right corner to straight above it: a quarter turn
    // about the centre (40, 40), counter-clockwise on the screen.
    drag({ 60, 60 }, { 60, 20 });
    EXPECT_EQ(selected(), (std::vector<int> { 0 })) << "the turned square stays selected";
    EXPECT_NEAR(objects()[0]->Points[0].x(), 20, 1e-6);
    EXPECT_NEAR(objects()[0]->Points[0].y(), 60, 1e-6);
    EXPECT_EQ(objects()[1]->Points[0], QPointF(80, 20)) << "the others stay";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points[0], QPointF(20, 20));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

// The document's mirror buttons start a mirror edit of the selection only
// where it can keep what is edited: not from the Text Edit tool, and during
// the edit no text or pattern fill can be made.
TEST_F(VectorPanelsEndToEnd, MirrorButtonsFollowTheToolAndTheSelection)
{
    TVectorForm& form = drawThree();
    QAbstractButton* textTool = form.ToolButtons[7];
    ASSERT_NE(textTool, nullptr);
    auto mirrorOffered = [] {
        const bool vertical = MainImageForm->sbVertical->isEnabled();
        EXPECT_EQ(MainImageForm->sbHorizontal->isEnabled(), vertical);
        return vertical;
    };
    press(form.sbObjectEdit);
    click({ 40, 20 });
    EXPECT_TRUE(mirrorOffered());
    press(textTool);
    EXPECT_FALSE(mirrorOffered()) << "the Text Edit tool";
    QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
    EXPECT_FALSE(form.MirrorEditing());
    press(form.sbObjectEdit);
    click({ 40, 20 });
    EXPECT_TRUE(mirrorOffered());

    int asked = 0;
    struct Answering {
        TMessageDialogHandler previous;
        ~Answering() { SetMessageDialogHandler(previous); }
    } answering { SetMessageDialogHandler([&](const TMessageRequest&) {
        ++asked;
        return int(mrNo);
    }) };
    QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.MirrorEditing());
    // Nothing that the edit would drop at its end can be started.
    EXPECT_FALSE(textTool->isEnabled());
    EXPECT_FALSE(form.sbPatternFill->isEnabled());
    press(form.sbLine);
    EXPECT_FALSE(form.sbCurveTextDraw->isEnabled());
    QTest::mouseClick(textTool, Qt::LeftButton);
    EXPECT_NE(int(form.VectorToolType), 7);

    // Ended with No: the three objects back and the tools with them.
    QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(form.MirrorEditing());
    EXPECT_EQ(objects().size(), 3u);
    EXPECT_TRUE(textTool->isEnabled());
    EXPECT_TRUE(form.sbCurveTextDraw->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

namespace {

// The captions, items and hints of the tool window and its popup come from
// the language file (the popup items that name a shortcut action take the
// action's caption): with its items changed, the window opened afterwards
// shows the changed texts.
class VectorCaptionsEndToEnd : public VectorCanvasTest {
protected:
    ScratchDir scratch;
    LanguageFileCopy language;
};

TEST_F(VectorCaptionsEndToEnd, TheToolWindowTextsFollowTheLanguageFile)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    using Shown = std::function<QString(TVectorForm&)>;
    const std::pair<int, Shown> texts[] = {
        { 41, [](TVectorForm& f) { return f.VectorPopupMenu->PopupForward->text(); } },
        { 37, [](TVectorForm& f) { return f.VectorPopupMenu->PopupCopy->text(); } },
        { 33, [](TVectorForm& f) { return f.VectorPopupMenu->PopupCut->text(); } },
        { 35, [](TVectorForm& f) { return f.VectorPopupMenu->MakeGroup->title(); } },
        { 40, [](TVectorForm& f) { return f.VectorPopupMenu->PopupArrange->title(); } },
        { 49, [](TVectorForm& f) { return f.VectorPopupMenu->PopupAverage->title(); } },
        { 102, [](TVectorForm& f) { return f.findChild<QLabel*>(QStringLiteral("stSet1d"))->text(); } },
        { 114, [](TVectorForm& f) { return f.cbPatternSize->text(); } },
        { 115, [](TVectorForm& f) { return f.sbPastSize->toolTip(); } },
        { 133, [](TVectorForm& f) { return f.sbCutBottom->toolTip(); } },
        { 137, [](TVectorForm& f) { return f.sbSprayImage->text(); } },
        { 141, [](TVectorForm& f) { return f.pnSpray->rzcbUseCount->text(); } },
        { 142, [](TVectorForm& f) { return f.sbGradientFill->text(); } },
        { 111, [](TVectorForm& f) { return f.sbGradientRun->text(); } },
        { 18, [](TVectorForm& f) { return f.pnMotive->cbMotiveCurveConti->text(); } },
        { 152, [](TVectorForm& f) { return f.rzcbobxRepeatMode->itemText(1); } },
    };
    for (const auto& [item, shown] : texts)
        LanguageFileCopy::ChangeItem(QStringLiteral("Vector"), item, QStringLiteral("Changed %1").arg(item));
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    TVectorForm& form = *VectorForm;
    for (const auto& [item, shown] : texts)
        EXPECT_EQ(shown(form), QStringLiteral("Changed %1").arg(item)) << "item " << item;
}

} // namespace
