// Copies of a selection that reaches far off the canvas stay within what the
// design's reader takes back: a mirror edit ends with its images up to the
// reach and is refused beyond it (the edit goes on; closing the tool keeps
// the edited objects alone); a spray run whose copy would lie or turn beyond
// it is refused with its message and leaves no step; Copy, Reverse Copy and
// Paste float the copies held at the reach. Each design saves and reopens
// with every object.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "foundation/MessageCode.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecReach.h"
#include "vector/VectorUndo.h"
#include "vectortool/VecDraw.h"
#include "vectortool/VectorSprayPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorReachCopiesEndToEnd : public VectorCanvasTest {
protected:
    // Every message noted, every question answered Yes.
    void answerYes()
    {
        SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            return mrYes;
        });
    }

    // A 40 x 40 square at (20, 20) scaled to reach the right and bottom
    // edges of the reach, its top-left corner pulled out to the given x
    // (the left side now runs from there to (20, 160000)), then selected
    // whole.
    static void farShape(TVectorForm& form, int left)
    {
        press(form.sbRect);
        drag({ 20, 20 }, { 60, 60 });
        ASSERT_EQ(objects().size(), 1u);
        press(form.sbObjectEdit);
        click({ 20, 40 });
        press(form.sbProportion);
        for (QLineEdit* edit : { form.eXSize, form.eYSize }) {
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("399950"));
        }
        press(form.btProportionRun);
        ASSERT_EQ(objects()[0]->Bounds.right, int(MaxVecCoordinate));
        press(form.ToolButtons.at(51));
        click({ 20, 20 });
        drag({ 20, 20 }, { left, 20 });
        ASSERT_EQ(leftmost(*objects()[0]), left);
        selectShape(form);
    }
    // A click on the shape's top edge in object editing.
    static void selectShape(TVectorForm& form)
    {
        press(form.sbObjectEdit);
        click({ 100, 20 });
        ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    }
    static double leftmost(const TVecData& o)
    {
        double x = MaxVecCoordinate;
        for (const QPointF& p : o.Points)
            x = std::min(x, p.x());
        return x;
    }
    static double rightmost(const TVecData& o)
    {
        double x = -MaxVecCoordinate;
        for (const QPointF& p : o.Points)
            x = std::max(x, p.x());
        return x;
    }
    size_t savedAndReopenedIn(const char* name)
    {
        const QString folder = scratch.file(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        Messages.clear();
        const size_t count = savedAndReopened(folder + "/" + name + ".tfc");
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        return count;
    }
    static void mirrorButton()
    {
        QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static VQVectorUndo& history() { return VecDraw->UndoOf(*MainImageForm); }
};

// The shape reaches 159990 dots left of the canvas: about an axis at x = 6
// its image would pass the reach by two dots; about x = 5 it ends on it.
TEST_F(VectorReachCopiesEndToEnd, AMirrorEditEndsWithItsImagesWithinTheReach)
{
    TVectorForm& form = openVectorTool();
    farShape(form, int(-MaxVecCoordinate) + 10);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<QPointF> shape = objects()[0]->Points;
    answerYes();
    const QString refused = GetMessageText(WarnBeyondVectorReach);
    const auto startEdit = [](int axis) {
        mirrorButton();
        ASSERT_TRUE(VectorForm->MirrorEditing());
        click({ axis, 100 });
        ASSERT_EQ(MainImageForm->MirrorAxisX, axis);
    };

    // Ending it by the button: refused, the edit goes on.
    startEdit(6);
    ASSERT_FALSE(HasFatalFailure());
    Messages.clear();
    mirrorButton();
    EXPECT_EQ(Messages.size(), 2) << "the question and the refusal";
    EXPECT_EQ(Messages.value(1), refused);
    EXPECT_TRUE(VectorForm->MirrorEditing());
    ASSERT_EQ(objects().size(), 1u);
    // Closing the tool: refused again, the edited object kept alone, and
    // the message says so.
    Messages.clear();
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_EQ(VectorForm, nullptr);
    EXPECT_EQ(Messages.value(1), GetMessageText(WarnMirrorImagesBeyondReach));
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->Points, shape);

    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    selectShape(*VectorForm);
    startEdit(5);
    ASSERT_FALSE(HasFatalFailure());
    Messages.clear();
    mirrorButton();
    EXPECT_FALSE(VectorForm->MirrorEditing());
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(rightmost(*objects()[1]), MaxVecCoordinate);
    EXPECT_TRUE(ListInVecReach(objects()));

    ASSERT_EQ(savedAndReopenedIn("mirror"), 2u);
    EXPECT_EQ(rightmost(*objects()[1]), MaxVecCoordinate);
}

// One copy sprayed at the start of a dragged line: centred on (5, 100) the
// shape ends on the reach; on (6, 100) it would pass it, and turned by the
// line's 45 degrees it would pass it far.
TEST_F(VectorReachCopiesEndToEnd, ASprayWhoseCopyWouldLieBeyondTheReachIsRefused)
{
    TVectorForm& form = openVectorTool();
    farShape(form, int(-MaxVecCoordinate) + 10);
    ASSERT_FALSE(HasFatalFailure());
    press(form.ToolButtons.at(SprayTag));
    press(form.sbSprayImage);
    TVectorSprayPage& page = *form.pnSpray;
    page.ShapeComboBox->setFocus();
    QTest::keyClick(page.ShapeComboBox, Qt::Key_Down);
    ASSERT_EQ(page.ShapeComboBox->currentIndex(), int(SprayOblique));
    ASSERT_TRUE(page.rzcbUseCount->isChecked());
    page.CountEdit->setFocus();
    page.CountEdit->selectAll();
    QTest::keyClicks(page.CountEdit, QStringLiteral("1"));
    QTest::keyClick(page.CountEdit, Qt::Key_Return);

    const QString refused = GetMessageText(WarnBeyondVectorReach);
    const struct {
        const char* what;
        QPoint from, to;
        bool taken;
    } runs[] = { { "one dot beyond", { 6, 100 }, { 106, 100 }, false },
        { "turned beyond", { 5, 100 }, { 105, 0 }, false }, { "on the reach", { 5, 100 }, { 105, 100 }, true } };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const int32_t steps = history().BundleCount();
        Messages.clear();
        drag(r.from, r.to);
        press(page.sbRun);
        EXPECT_EQ(Messages, r.taken ? QStringList() : QStringList { refused });
        ASSERT_EQ(objects().size(), r.taken ? 2u : 1u);
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
        if (!r.taken) {
            EXPECT_EQ(history().BundleCount(), steps) << "no step is left";
        }
    }
    EXPECT_EQ(leftmost(*objects()[1]), -MaxVecCoordinate + 10);
    EXPECT_EQ(rightmost(*objects()[1]), MaxVecCoordinate);
    ASSERT_EQ(savedAndReopenedIn("spray"), 2u);
    EXPECT_EQ(rightmost(*objects()[1]), MaxVecCoordinate);
}

// The shape spans the whole reach less ten dots: a copy placed at the
// canvas's top-left corner would end 159990 dots beyond it. Each copy is
// held on the reach, wherever the pointer puts it down.
TEST_F(VectorReachCopiesEndToEnd, FloatingCopiesAreHeldAtTheReach)
{
    TVectorForm& form = openVectorTool();
    farShape(form, int(-MaxVecCoordinate) + 10);
    ASSERT_FALSE(HasFatalFailure());
    press(form.ToolButtons.at(MoveCopyTag));
    const std::function<void()> roads[] = { [&form] { press(form.btCopy); }, [&form] { press(form.btReverseCopy); },
        [] {
            key(Qt::Key_C, Qt::ControlModifier);
            key(Qt::Key_V, Qt::ControlModifier);
        } };
    size_t count = 1;
    for (const auto& road : roads) {
        SCOPED_TRACE(count);
        road();
        ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
        ASSERT_EQ(objects().size(), ++count);
        EXPECT_TRUE(ListInVecReach(objects())) << "floating from the start within reach";
        click({ 100, 100 });
        ASSERT_FALSE(MainImageForm->VectorState.FloatingActive);
        const TVecData& copy = *objects().back();
        EXPECT_EQ(rightmost(copy), MaxVecCoordinate);
        EXPECT_EQ(leftmost(copy), -MaxVecCoordinate + 10);
        EXPECT_TRUE(ListInVecReach(objects()));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(savedAndReopenedIn("floating"), 4u);
    EXPECT_TRUE(ListInVecReach(objects()));
}

} // namespace
