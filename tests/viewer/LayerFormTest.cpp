// The layer window: which commands it allows, what each command does to the
// document's layers, rows and repeat layer, reordering by dragging with the
// mouse, visibility and row clicks, and the selection made from a layer.
#include "NavTestSupport.h"

#include "platform/kit/KitRegion.h"
#include "viewer/Layer_f.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace navtest;

namespace {

// Drives a layer window against a small document and checks both sides: what the window shows, and
// what becomes of the document's layers, current layer and repeat layer. Plain tests cover the
// window's static rules; the fixture tests press its buttons or send mouse events to its grid. A
// fixture test first makes a Document, then calls open, and sets up a dialog or message answer
// before the command that needs it. Two numberings run side by side: rows, CurrentLayerNo and
// RepeatLayerNo count from 1 at the bottom layer, while CurrentIndex and Layers count from 0.
class LayerFormTest : public NavFixture {
protected:
    // The window finds the document through the program's own state, not through the parameter,
    // which is not read. The Document therefore has to exist before this call.
    void open(Document& document)
    {
        window = std::make_unique<TLayerForm>();
        window->show();
        window->UpdateLayerList();
        (void)document;
    }

    // Column 0 takes the visibility click and column 1 holds the name; row 1 is the bottom layer.
    QPoint cell(int column, int row) const { return window->CellRect(column, row).center(); }

    // The events go to the viewport, because a Qt item view gets its mouse input there. The point
    // is worked out again for the release, so if the press rebuilds the rows, the release still
    // lands on the cell's present place.
    void click(int column, int row, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        QWidget* grid = window->LayerGrid->viewport();
        QTest::mousePress(grid, Qt::LeftButton, shift, cell(column, row));
        QTest::mouseRelease(grid, Qt::LeftButton, shift, cell(column, row));
    }

    // Presses a name, moves and lets go over `target` (a widget point).
    void drag(int fromRow, QWidget* target, const QPoint& at)
    {
        QWidget* grid = window->LayerGrid->viewport();
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, cell(1, fromRow));
        // This move of 3 pixels is what makes a drag of it; a press and release alone count as a
        // click.
        QTest::mouseMove(grid, cell(1, fromRow) + QPoint(0, 3));
        // The grid keeps the pointer while the button is down: the release
        // reaches it wherever it happens.
        const QPoint there = grid->mapFromGlobal(target->mapToGlobal(at));
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, there);
    }

    // The name dialog's next run: checks caption and offered name, then
    // gives `name` (none: cancels).
    void answerName(const QString& caption, const QString& offered, const QString& name)
    {
        // A null name passes an empty function, the sign for cancelling. The test is isNull, so an
        // empty but non-null string would still be typed into the dialog.
        answerDialog<TDialogForm>(name.isNull() ? std::function<void(TDialogForm&)>()
                                                : [caption, offered, name](TDialogForm& dialog) {
                                                      EXPECT_EQ(dialog.windowTitle(), caption);
                                                      EXPECT_EQ(dialog.EditCopy->text(), offered);
                                                      dialog.EditCopy->setText(name);
                                                  });
    }

    std::unique_ptr<TLayerForm> window;
};

// Exchange needs three layers, as the bottom one takes no part in it. Delete needs a current layer
// above the bottom, so index 0 of 3 gives false and index 2 gives true. Merge and Flatten need two
// layers.
TEST(LayerFormRules, EnableTableByLayerCountAndCurrentIndex)
{
    struct Case {
        bool document;
        int layers, current;
        bool newCopy, exchange, del, mergeFlatten;
    };
    const Case cases[] = {
        {false, 0, -1, false, false, false, false},
        {true, 1, 0, true, false, false, false},
        {true, 2, 0, true, false, false, true},
        {true, 2, 1, true, false, true, true},
        {true, 3, 0, true, true, false, true},
        {true, 3, 2, true, true, true, true},
        {true, 98, 97, true, true, true, true},
        {true, 99, 98, false, true, true, true},  // a design holds at most 99 layers
    };
    for (const Case& c : cases) {
        const TLayerForm::TCommandStates s = TLayerForm::CommandStates(c.document, c.layers, c.current);
        const std::string at = std::to_string(c.layers) + " layers, current " + std::to_string(c.current);
        EXPECT_EQ(s.New, c.newCopy) << at;
        EXPECT_EQ(s.Copy, c.newCopy) << at;
        EXPECT_EQ(s.Exchange, c.exchange) << at;
        EXPECT_EQ(s.Delete, c.del) << at;
        EXPECT_EQ(s.Merge, c.mergeFlatten) << at;
        EXPECT_EQ(s.Flatten, c.mergeFlatten) << at;
        // Insert hangs on the layer count alone here, so it is expected on without a document (0 <
        // 99) and off at 99.
        EXPECT_EQ(s.Insert, c.layers < 99) << at;
        EXPECT_TRUE(s.Rename) << at;
    }
}

// DragPlan takes the dragged row, the row dropped on and the repeat layer, counted from 1, and
// answers with pairs of indices counted from 0. Row 4 onto row 2 becomes index 3 with 2, then 2
// with 1. The layers passed move up by one, so repeat layer 2 becomes 3.
TEST(LayerFormRules, DraggingMovesByNeighbourExchangesAndCarriesTheRepeatLayer)
{
    using Plan = std::vector<std::pair<int, int>>;
    TLayerForm::TDragPlan plan = TLayerForm::DragPlan(4, 2, 2);
    EXPECT_EQ(plan.Exchanges, (Plan {{3, 2}, {2, 1}}));
    EXPECT_EQ(plan.RepeatLayer, 3);
    plan = TLayerForm::DragPlan(2, 4, 4);
    // Dragging upwards starts at the nearest neighbour again, so the pairs come in rising order,
    // still with the higher index first. The layers passed move down by one, and repeat layer 4
    // becomes 3.
    EXPECT_EQ(plan.Exchanges, (Plan {{2, 1}, {3, 2}}));
    EXPECT_EQ(plan.RepeatLayer, 3);
    EXPECT_EQ(TLayerForm::DragPlan(3, 5, 3).RepeatLayer, 5);  // the dragged layer is the repeat layer
    // Layer 1 lies outside the dragged stretch of 3 to 5 and keeps its number.
    EXPECT_EQ(TLayerForm::DragPlan(5, 3, 1).RepeatLayer, 1);
    EXPECT_TRUE(TLayerForm::DragPlan(3, 3, 2).Exchanges.empty());
}

TEST(LayerFormRules, TheWindowGrowsUpToFiveLayerRows)
{
    // Small caption 17, menu 19, 38 more, and 41 for each layer row up to five.
    const int heights[] = {74, 115, 156, 197, 238, 279, 279, 279, 279};
    // The row count is one more than the layers, so 1 row means no layer: 17 + 19 + 38 = 74. Six
    // rows are five layers, 74 + 5 * 41 = 279, and further rows keep that height.
    for (int rows = 1; rows <= 9; ++rows)
        EXPECT_EQ(TLayerForm::FitHeightFor(rows), heights[rows - 1]) << rows;
}

TEST_F(LayerFormTest, TheWindowFollowsTheDocument)
{
    Document document(64, 48, 8, 3);
    open(document);
    // RowCount is one more than the layers, while the grid itself holds one row for each layer.
    EXPECT_EQ(window->RowCount(), 4);
    EXPECT_EQ(window->LayerGrid->rowCount(), 3);
    EXPECT_TRUE(window->sbExchange->isEnabled());
    EXPECT_TRUE(window->sbDelete->isEnabled());
    // With the bottom layer current, the next UpdateLayerList works the states out again and turns
    // deleting off, while inserting stays on.
    document.view->SetIndex(0);
    window->UpdateLayerList();
    EXPECT_FALSE(window->sbDelete->isEnabled());
    EXPECT_FALSE(window->Delete1->isEnabled());
    EXPECT_TRUE(window->sbInsert->isEnabled());
    // A null MainImageForm is how the window sees that no document is open; Rename stays on even
    // then.
    MainImageForm = nullptr;
    window->UpdateLayerList();
    EXPECT_FALSE(window->sbNew->isEnabled());
    EXPECT_FALSE(window->Merge1->isEnabled());
    EXPECT_TRUE(window->sbRename->isEnabled());
}

TEST_F(LayerFormTest, NewOffersANumberedNameAndAddsTheCurrentTopLayer)
{
    Document document(64, 48, 8, 1);
    open(document);
    answerName("New Layer", "Layer 1", QString());
    window->sbNewClick();
    EXPECT_EQ(document.form->NextLayerNo, 2);  // taken even when cancelled
    EXPECT_EQ(document.view->LayerCount(), 1);
    EXPECT_FALSE(document.form->Modified);
    answerName("New Layer", "Layer 2", "Sky");
    window->sbNewClick();
    ASSERT_EQ(document.view->LayerCount(), 2);
    EXPECT_EQ(document.view->Layers[1]->Name, "Sky");
    // The new layer lands on top and becomes current: index 1, number 2, and one more row.
    EXPECT_EQ(document.view->CurrentIndex, 1);
    EXPECT_EQ(document.form->CurrentLayerNo, 2);
    EXPECT_EQ(window->RowCount(), 3);
    EXPECT_TRUE(document.form->Modified);
    // The layer takes the document's depth, and palette entry 1 as its background.
    EXPECT_EQ(document.view->Layers[1]->Image->BitsPerPixel, 8);
    EXPECT_EQ(document.view->Layers[1]->Image->BackgroundColor, kit::paletteIndexColor(1));
}

TEST_F(LayerFormTest, InsertGoesBelowTheCurrentLayerButNeverBelowTheBottom)
{
    Document document(64, 48, 8, 3);
    open(document);
    document.view->SetIndex(0);
    // SetIndex moves the view and CurrentLayerNo belongs to the form. The test sets both by hand,
    // and they must agree: the number is the index plus 1.
    document.form->CurrentLayerNo = 1;
    window->sbInsertClick();
    ASSERT_EQ(messages.size(), 1u);
    // With the bottom layer current the command stops at this message and asks for no name, so no
    // dialog answer is set up.
    EXPECT_EQ(messages[0].Text, GetMessageText(0xC0000012u));
    EXPECT_EQ(document.view->LayerCount(), 3);

    document.view->SetIndex(1);
    document.form->CurrentLayerNo = 2;
    document.form->RepeatLayerNo = 3;
    answerName("Insert Layer", "Layer 1", "Under");
    window->sbInsertClick();
    EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "Under", "L1", "L2"}));
    EXPECT_EQ(document.view->CurrentIndex, 1);
    EXPECT_EQ(document.form->CurrentLayerNo, 2);
    // The new layer takes index 1 and pushes L1 and L2 up. The repeat layer's number goes from 3
    // to 4 to stay with L2, while number 2 now means the new layer.
    EXPECT_EQ(document.form->RepeatLayerNo, 4);
    EXPECT_TRUE(document.form->Modified);
}

TEST_F(LayerFormTest, ALayerThatCannotBeAddedLeavesRowsAndRepeatLayerAsTheyWere)
{
    // The view holds at most 99 layers: New, Insert and Copy say so before
    // they ask for a name, and change nothing.
    Document document(8, 8, 8, VQLayerImage::MaxLayers);
    open(document);
    // The repeat layer lies above the current one, so an insert that went partly through would
    // show as 9 turned into 10.
    document.view->SetIndex(5);
    document.form->CurrentLayerNo = 6;
    document.form->RepeatLayerNo = 9;
    const int rows = window->RowCount();
    window->sbNewClick();
    window->sbInsertClick();
    window->sbCopyClick();
    EXPECT_EQ(document.view->LayerCount(), VQLayerImage::MaxLayers);
    EXPECT_EQ(document.form->CurrentLayerNo, 6);
    EXPECT_EQ(document.form->RepeatLayerNo, 9);
    EXPECT_EQ(window->RowCount(), rows);
    EXPECT_FALSE(document.form->Modified);
    ASSERT_EQ(messages.size(), 3u);
    for (const TMessageRequest& m : messages)
        EXPECT_EQ(m.Text, GetMessageText(InfoLayerLimit));
}

TEST_F(LayerFormTest, CopyOffersItsCaptionAsTheName)
{
    Document document(64, 48, 8, 2);
    open(document);
    document.view->SetIndex(0);
    answerName("Copy Layer", "Copy Layer", "Copy Layer");
    window->sbCopyClick();
    // The copy of L0 goes to the top of the stack, not next to its source, and becomes current.
    EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "L1", "Copy Layer"}));
    EXPECT_EQ(document.view->CurrentIndex, 2);
    EXPECT_EQ(document.form->CurrentLayerNo, 3);
    EXPECT_TRUE(document.form->Modified);
}

TEST_F(LayerFormTest, ExchangeForcesItsRowsIntoRangeAndSwapsTheRowNumbers)
{
    Document document(64, 48, 8, 4);
    open(document);
    document.form->RepeatLayerNo = 2;
    document.form->CurrentLayerNo = 4;
    answerDialog<TDialogForm>([](TDialogForm& dialog) {
        EXPECT_EQ(dialog.spSrc->maximum(), 4);
        EXPECT_EQ(dialog.spDst->maximum(), 4);
        dialog.spSrc->setValue(1);  // below 2: 2
        dialog.spDst->setValue(9);  // above the count: 4
    });
    window->sbExchangeClick();
    // Rows 2 and 4 change places, which swaps L1 with L3. The numbers follow the layers: repeat
    // layer 2 becomes 4, and current layer 4 becomes 2.
    EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "L3", "L2", "L1"}));
    EXPECT_EQ(document.form->RepeatLayerNo, 4);
    EXPECT_EQ(document.form->CurrentLayerNo, 2);
    EXPECT_EQ(document.view->CurrentIndex, 1);  // the current layer went along
    EXPECT_TRUE(document.form->Modified);
}

TEST_F(LayerFormTest, RenameChangesTheNameAndMarksTheDesign)
{
    Document document(64, 48, 8, 2);
    open(document);
    // The first run is cancelled and must leave the design unmarked; the second gives a name and
    // sets the mark.
    answerName("Rename Layer", "L1", QString());
    window->sbRenameClick();
    EXPECT_FALSE(document.form->Modified);
    answerName("Rename Layer", "L1", "Clouds");
    window->sbRenameClick();
    EXPECT_EQ(document.view->Layers[1]->Name, "Clouds");
    EXPECT_TRUE(document.form->Modified);
}

TEST_F(LayerFormTest, DeletingTheTopOfThreeMovesCurrentAndRepeatLayerDown)
{
    // The repeat layer is tried once as the deleted layer itself, where 3 falls to 2, and once
    // below it, where 1 stays.
    for (const auto& [repeatBefore, repeatAfter] : {std::pair {3, 2}, std::pair {1, 1}}) {
        Document document(64, 48, 8, 3);
        open(document);
        document.form->RepeatLayerNo = repeatBefore;
        ASSERT_TRUE(document.form->SaveUndoAll(hkImage));  // a step of the top layer
        const int steps = document.form->Undo->Count();
        // The question is refused first, so the layer count of 3 shows that Delete waits for the
        // answer. The line also replaces the mrOk left by the pass before.
        answer = mrCancel;
        window->sbDeleteClick();
        EXPECT_EQ(document.view->LayerCount(), 3);
        answer = mrOk;
        window->sbDeleteClick();
        EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "L1"}));
        EXPECT_EQ(document.form->CurrentLayerNo, 2);
        EXPECT_EQ(document.form->RepeatLayerNo, repeatAfter);
        // The top layer's step stays; the delete is one more, which gives
        // the layer back.
        EXPECT_EQ(document.form->Undo->Count(), steps + 1);
        EXPECT_EQ(window->RowCount(), 3);
        EXPECT_EQ(messages.back().Text, GetMessageText(0x80000011u));
    }
}

TEST_F(LayerFormTest, TheRepeatRefusesDeleteWhereItAppliesAndMergeAndFlattenAlways)
{
    Document document(64, 48, 8, 3);
    open(document);
    document.form->IsRepeat = true;
    document.form->RepeatLayerNo = 2;  // the current layer is 3: delete is allowed
    window->sbDeleteClick();
    EXPECT_EQ(document.view->LayerCount(), 2);
    // The first delete leaves two layers, so number 2 is now the top one. Making it both the
    // current and the repeat layer is what gets Delete refused.
    document.form->RepeatLayerNo = 2;
    document.form->CurrentLayerNo = 2;
    // Drops what the allowed delete reported, so the count of 3 below belongs to the refused
    // commands.
    messages.clear();
    window->sbDeleteClick();
    window->sbMergeClick();
    window->sbFlattenClick();
    ASSERT_EQ(messages.size(), 3u);
    for (const TMessageRequest& m : messages)
        EXPECT_EQ(m.Text, MessageStrings.GetString(67));
    EXPECT_EQ(document.view->LayerCount(), 2);
}

TEST_F(LayerFormTest, MergeAndFlattenRecordAWholeImageStepFirst)
{
    Document document(64, 48, 8, 4);
    open(document);
    document.view->Layers[2]->Visible = 0;
    document.view->LayerVisibleChange(2, false);
    // Taken after the visibility change, so the differences below count the steps of the two
    // commands alone.
    const int steps = document.form->Undo->Count();
    window->sbMergeClick();
    // The visible layers went into the lowest; the hidden one stays above it.
    EXPECT_EQ(document.view->LayerCount(), 2);
    EXPECT_EQ(document.form->Undo->Count(), steps + 1);
    EXPECT_EQ(document.form->CurrentLayerNo, 2);
    EXPECT_EQ(window->RowCount(), 3);
    // Merging indices 0, 1 and 3 left two of the four layers; Flatten takes in the hidden one as
    // well and leaves one.
    window->sbFlattenClick();
    EXPECT_EQ(document.view->LayerCount(), 1);
    EXPECT_EQ(document.form->CurrentLayerNo, 1);
    EXPECT_EQ(window->RowCount(), 2);
    EXPECT_EQ(document.form->Undo->Count(), steps + 2);
}

TEST_F(LayerFormTest, DraggingRowFourOntoRowTwoExchangesThreeTwoThenTwoOne)
{
    Document document(64, 48, 8, 4);
    open(document);
    document.form->RepeatLayerNo = 2;
    // L3 first passes L2, then L1, and ends in row 2. L1 was the repeat layer in row 2 and is
    // pushed to row 3, so the number becomes 3.
    drag(4, window->LayerGrid->viewport(), cell(1, 2));
    EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "L3", "L1", "L2"}));
    EXPECT_EQ(document.form->CurrentLayerNo, 2);
    EXPECT_EQ(document.view->CurrentIndex, 1);  // the dragged layer stays current
    EXPECT_EQ(document.form->RepeatLayerNo, 3);
    EXPECT_TRUE(document.form->Modified);

    // Onto the bottom row, or from it, nothing moves.
    drag(3, window->LayerGrid->viewport(), cell(1, 1));
    drag(1, window->LayerGrid->viewport(), cell(1, 3));
    EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "L3", "L1", "L2"}));
    // A press and release without a move is no drag.
    click(1, 4);
    EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "L3", "L1", "L2"}));
    EXPECT_EQ(document.form->CurrentLayerNo, 4);

    // Dropped on the Delete picture, the dragged layer goes.
    drag(3, window->imgDelete, QPoint(4, 4));
    // Row 3 held L1, so that is the layer gone, though row 4 was picked just before.
    EXPECT_EQ(document.names(), (std::vector<QString> {"L0", "L3", "L2"}));
}

TEST_F(LayerFormTest, ClicksShowOrHideALayerAndPickTheCurrentOne)
{
    Document document(64, 48, 8, 3);
    open(document);
    // A click in column 0 switches Visible between 1 and 0 and marks the design; row 2 is
    // Layers[1].
    click(0, 2);
    EXPECT_EQ(document.view->Layers[1]->Visible, 0);
    EXPECT_TRUE(document.form->Modified);
    click(0, 2);
    EXPECT_EQ(document.view->Layers[1]->Visible, 1);
    click(1, 1);
    EXPECT_EQ(document.form->CurrentLayerNo, 1);
    EXPECT_EQ(document.view->CurrentIndex, 0);
    // In vector editing the window does nothing.
    document.form->VectorMode = true;
    click(1, 3);
    click(0, 3);
    EXPECT_EQ(document.form->CurrentLayerNo, 1);
    EXPECT_EQ(document.view->Layers[2]->Visible, 1);
    // The question would be answered with yes, so three layers left show that vector editing
    // itself stopped the delete.
    answer = mrOk;
    window->sbDeleteClick();
    EXPECT_EQ(document.view->LayerCount(), 3);
    document.form->VectorMode = false;
    // With one layer, clicks change nothing.
    Document single(64, 48, 8, 1);
    // The window has to take in the new document's single row before that row is clicked.
    window->UpdateLayerList();
    click(0, 1);
    EXPECT_EQ(single.view->Layers[0]->Visible, 1);
}

TEST_F(LayerFormTest, CtrlClickSelectsTheLayersContent)
{
    Document document(64, 48, 8, 2);
    open(document);
    // The bottom layer: background (index 1) but for a block; the layer
    // above: its mask covers another block.
    fillImage(*document.view->Layers[0]->Image, [](int32_t x, int32_t y) {
        // Index 7 fills x 8 to 23 and y 4 to 11, which is the rectangle of 16 by 8 at (8, 4)
        // expected below.
        return x >= 8 && x < 24 && y >= 4 && y < 12 ? 7u : 1u;
    });
    fillImage(*document.view->Layers[1]->Mask, [](int32_t x, int32_t y) {
        // In a layer mask 0 marks the covered pixels and 255 the transparent ones, so the content
        // of this layer comes from its mask and not from its colours.
        return x >= 30 && x < 40 && y >= 20 && y < 30 ? 0u : 255u;
    });
    struct Case {
        int row;
        QRect selected;
    };
    for (const Case c : {Case {1, QRect(8, 4, 16, 8)}, Case {2, QRect(30, 20, 10, 10)}}) {
        // Ctrl turns a click in the visibility column into a selection.
        click(0, c.row, Qt::ControlModifier);
        kit::KitBitmap* carrier = document.form->WorkArea->Carrier();
        ASSERT_NE(carrier, nullptr);
        QRegion region;
        // The selection is checked in several forms that have to agree: the region read from the
        // carrier bitmap, the mask's presence and the bounds.
        ASSERT_EQ(kit::GetRegionHandle(*carrier, region), kit::Success) << c.row;
        EXPECT_EQ(region, QRegion(c.selected)) << c.row;
        ASSERT_TRUE(document.form->WorkArea->Mask);
        EXPECT_EQ(document.form->WorkArea->Bounds, c.selected);
    }
    // The selection is a history step: the region before it comes back.
    EXPECT_TRUE(document.form->UndoStep());
    QRegion region;
    kit::GetRegionHandle(*document.form->WorkArea->Carrier(), region);
    EXPECT_EQ(region, QRegion(QRect(8, 4, 16, 8)));
}

TEST(LayerFormContent, FullColourLayersSelectWhatIsNotTheBackgroundColour)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    VQLayer layer(false);
    ASSERT_TRUE(layer.Image->Create(20, 10, nullptr, 24));
    // Bytes B, G, R: 0x00BBGGRR 0x00FF8040 is B 0xFF, G 0x80, R 0x40.
    fillImage(*layer.Image, [](int32_t x, int32_t) { return x < 5 ? 0x4080FFu : 0x123456u; });
    // The background is passed with blue in the high byte, 0x00FF8040, while the fill value has
    // red there, 0x4080FF. Both mean R 0x40, G 0x80, B 0xFF, so x 0 to 4 count as background.
    std::unique_ptr<TSarvikBitmap> mask = TLayerForm::ContentMask(layer, 0x00FF8040);
    ASSERT_TRUE(mask);
    // The mask has one bit for each pixel, the leftmost in the top bit, so x 5, 6 and 7 are the
    // low three bits of the first byte.
    EXPECT_EQ(mask->KitHandle.row(3)[0], 0x07);  // x 5, 6, 7 selected
    EXPECT_EQ(mask->KitHandle.row(3)[2], 0xF0);  // x 16 .. 19, the rest of the row unset
}

} // namespace
