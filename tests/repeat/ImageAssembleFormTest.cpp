// The image assembly window's buttons by kind, mode and selection, and the
// mode steps of its handlers.
#include "RepeatCanvas.h"

#include "repeat/ImageAssemble.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

namespace {

using F = TImageAssembleForm;

// Checks the assembly window in two ways: first by writing its state fields directly and comparing
// the buttons with a table, then by clicking through the handlers and watching the mode they
// reach. In both, the selection on the canvas is part of the state, and it is changed from outside
// the form. UpdateControls therefore has to be called after each such change, before the buttons
// can be trusted to match.
TEST(ImageAssembleFormTest, UpdateControlsTable)
{
    repeattest::Canvas c(8, 60, 40);
    F form;
    // Each row gives the state and then the names of the buttons that must be down and enabled; a
    // button not named must be up or disabled. Run needs a complete input: four points and not
    // three when merging, and the modify mode, not the set mode, when repeating.
    const struct {
        uint8_t kind, mode;
        bool selection;
        int points;
        const char* down;  // object names
        const char* enabled;
    } rows[] = {
        { 0, F::amIdle, false, 0, "rzbtIAMerge", "rzbtIASetWorkArea rzbtIAWorkArea" },
        { 0, F::amWorkArea, false, 0, "rzbtIAMerge rzbtIASetWorkArea rzbtIAWorkArea",
            "rzbtIASetWorkArea rzbtIAWorkArea" },
        { 0, F::amWorkArea, true, 0, "rzbtIAMerge rzbtIASetWorkArea rzbtIAWorkArea",
            "rzbtIASetWorkArea rzbtIAWorkArea rzbtIASetGrid rzchbIASetPoints" },
        { 0, F::amSetPoints, true, 3, "rzbtIAMerge rzchbIASetPoints",
            "rzbtIASetWorkArea rzbtIAWorkArea rzchbIASetPoints" },
        { 0, F::amSetPoints, true, 4, "rzbtIAMerge rzchbIASetPoints",
            "rzbtIASetWorkArea rzbtIAWorkArea rzchbIASetPoints rzbtRun" },
        { 1, F::amGridSet, true, 0, "rzbtIARepeat rzbtIASetGrid",
            "rzbtIASetWorkArea rzbtIAWorkArea rzbtIASetGrid rzbtIAModifyGrid" },
        { 1, F::amGridModify, true, 0, "rzbtIARepeat rzbtIAModifyGrid",
            "rzbtIASetWorkArea rzbtIAWorkArea rzbtIASetGrid rzbtIAModifyGrid rzbtRun" },
    };
    const QList<QAbstractButton*> all = { form.rzbtIAMerge, form.rzbtIARepeat, form.rzbtIASetWorkArea,
        form.rzbtIAWorkArea, form.rzbtIASetGrid, form.rzbtIAModifyGrid, form.rzbtRun, form.rzchbIASetPoints };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << " mode " << int(r.mode) << " selection "
                                        << r.selection << " points " << r.points);
        // The canvas is shared by the rows, so a row without a selection has to free the one left
        // by the row before it.
        if (r.selection)
            c.Select(QRect(5, 5, 10, 10));
        else
            c.Form->WorkArea->FreeMask();
        form.AssembleKind = r.kind;
        form.AssembleMode = r.mode;
        form.PointCount = r.points;
        form.UpdateControls();
        const QStringList down = QString::fromLatin1(r.down).split(' ');
        const QStringList enabled = QString::fromLatin1(r.enabled).split(' ');
        for (QAbstractButton* b : all) {
            // The two kind buttons are left out of the enabled column; their checked state is
            // still compared below.
            if (b != form.rzbtIAMerge && b != form.rzbtIARepeat)
                EXPECT_EQ(b->isEnabled(), enabled.contains(b->objectName())) << b->objectName().toStdString();
            EXPECT_EQ(b->isChecked(), down.contains(b->objectName())) << b->objectName().toStdString();
        }
        // The form is not shown in this test, so isVisible would be false for both panels;
        // isVisibleTo asks whether they would appear with the form.
        EXPECT_EQ(form.pnMerge->isVisibleTo(&form), r.kind == 0);
        EXPECT_EQ(form.pnRepeat->isVisibleTo(&form), r.kind == 1);
    }
}

TEST(ImageAssembleFormTest, HandlersStepThroughTheModes)
{
    repeattest::Canvas c(8, 60, 40);
    F form;
    form.show();
    QTest::mouseClick(form.rzbtIASetWorkArea, Qt::LeftButton);
    EXPECT_EQ(form.AssembleMode, F::amWorkArea);
    EXPECT_FALSE(form.rzchbIASetPoints->isEnabled());
    c.Select(QRect(10, 10, 20, 12));
    form.UpdateControls();
    // A check box reacts to clicks on its box and label and not on its whole width, so the click
    // is aimed near the left edge.
    QTest::mouseClick(form.rzchbIASetPoints, Qt::LeftButton, Qt::NoModifier, QPoint(8, form.rzchbIASetPoints->height() / 2));
    EXPECT_EQ(form.AssembleMode, F::amSetPoints);
    // A point not yet set is held as (-1, -1).
    EXPECT_EQ(form.AlignPoints[0], QPoint(-1, -1));
    // Enter does nothing while Run is disabled.
    form.MainImageKeyDown(13, Qt::NoModifier);
    EXPECT_EQ(form.AssembleMode, F::amSetPoints);
    QTest::mouseClick(form.rzchbIASetPoints, Qt::LeftButton, Qt::NoModifier, QPoint(8, form.rzchbIASetPoints->height() / 2));
    EXPECT_EQ(form.AssembleMode, F::amWorkArea);

    // Grid Modify drops the selection; a rectangle makes the grid.
    QTest::mouseClick(form.rzbtIARepeat, Qt::LeftButton);
    EXPECT_EQ(form.AssembleKind, 1);
    EXPECT_FALSE(c.Form->WorkArea->Mask);
    c.Select(QRect(10, 10, 20, 12));
    form.UpdateControls();
    QTest::mouseClick(form.rzbtIASetGrid, Qt::LeftButton);
    EXPECT_EQ(form.AssembleMode, F::amGridSet);
    ASSERT_EQ(form.Lattice.Cells.size(), 1u);
    // Corner 2 is the lower right one, just past the last selected pixel: 10 + 20 = 30 and 10 + 12
    // = 22.
    EXPECT_EQ(form.Lattice.Cells[0].Corners[2], QPoint(30, 22));
    QTest::mouseClick(form.rzbtIAModifyGrid, Qt::LeftButton);
    EXPECT_EQ(form.AssembleMode, F::amGridModify);
    // A vertex is looked up by its original place even after it has moved, which is why the check
    // below asks for (30, 22) again.
    form.Lattice.Current({ 30, 22 }) = QPoint(35, 25);
    // Set Grid from the modify mode puts the vertices back.
    form.rzbtIASetGrid->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly.
    form.SetGridClick();
    EXPECT_EQ(form.Lattice.Current({ 30, 22 }), QPoint(30, 22));
    EXPECT_EQ(form.AssembleMode, F::amGridSet);
}

} // namespace
