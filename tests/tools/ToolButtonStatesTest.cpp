// The tool palette's enabling rules as one table over depth, layers, work
// area, repeat and reflection, and the layout of the chosen buttons.
#include "ToolsFixture.h"

#include "platform/IniFile.h"
#include "tools/ToolButtonLayout.h"
#include "tools/ToolButtonStates.h"

#include <set>
#include <string>

namespace {

using T = TToolTag;
using I = TToolItem;

// Names only what a rule changes. A button or item in none of the sets must be left as the rule
// found it, so an empty Expectation says that the rule touches nothing in the two arrays.
struct Expectation {
    std::set<T> buttonsOn, buttonsOff;
    std::set<I> itemsOn, itemsOff;
};

// A uniform start makes each change visible as a value that differs from the rest. The flags
// listed singly lie outside the two arrays and have to be set on their own.
TToolButtonStates filled(bool value)
{
    TToolButtonStates s;
    s.Button.fill(value);
    s.Item.fill(value);
    s.FScanningItem = s.FResizeCanvasItem = s.FEnlargeCanvasItem = s.WorkArea1 = s.Motive1 = s.PenKindButtons = value;
    return s;
}

// A rule touches exactly what the expectation names: from all-off the named
// "on" states are the only ones set, from all-on the named "off" states are
// the only ones cleared.
void expectRule(const std::string& name, const Expectation& e, const std::function<void(TToolButtonStates&)>& rule,
    bool scanningItem = true)
{
    // One start is not enough: switching on something that is already on cannot be seen, and
    // neither can clearing something that is already off.
    for (bool start : { false, true }) {
        TToolButtonStates s = filled(start);
        // Set after the fill, because the scanner's button and item follow this flag. With the
        // default of true they can come on even in the pass that starts from all-off.
        s.FScanningItem = scanningItem;
        rule(s);
        for (int b = 0; b < ToolButtonCount; ++b) {
            const T tag = T(b);
            // From all-on, a button stays on unless it is named in buttonsOff. From all-off, it
            // stays off unless it is named in buttonsOn. The items below follow the same logic;
            // the single flags are not compared here.
            const bool want = start ? !e.buttonsOff.count(tag) : bool(e.buttonsOn.count(tag));
            EXPECT_EQ(s.Button[size_t(b)], want) << name << (start ? " from on" : " from off") << ", button " << b;
        }
        for (int i = 0; i < ToolItemCount; ++i) {
            const I item = I(i);
            const bool want = start ? !e.itemsOff.count(item) : bool(e.itemsOn.count(item));
            EXPECT_EQ(s.Item[size_t(i)], want) << name << (start ? " from on" : " from off") << ", item " << i;
        }
    }
}

TCanvasToolState canvas(int bpp, int layers, bool region, bool repeat, bool reflection)
{
    TCanvasToolState c;
    c.HasCanvas = true;
    c.BitsPerPixel = bpp;
    c.LayerCount = layers;
    c.WorkAreaRegion = region;
    // One argument drives both repeat flags, so the tables cover only canvases where the two
    // agree. Fields that are not assigned here, such as VectorMode and OutlineHoldsMove, keep
    // their defaults, and a test sets them itself.
    c.RepeatActive = c.OnRepeatLayer = repeat;
    c.ReflectionRunning = reflection;
    return c;
}

TEST(ToolButtonStates, UpdateToolButtonsTable)
{
    // What every 8-bit and 24-bit canvas shares, before the layer and work-area steps.
    const std::set<T> eightOn = { T::sbPrint, T::sbColorChange, T::sbGrouping, T::sbFill, T::sbSpreadFill,
        T::sbStipple, T::sbStyle, T::sbStripe, T::sbSmooth, T::sbScratch, T::sbVector, T::sbImageAssemble, T::sbScan };
    const std::set<T> eightOff = { T::sbMoveCopy, T::sbManualRepeat, T::sbAutoRepeat, T::sbRepro,
        T::sbPatternRepeat, T::sb3D, T::sbShadow };
    const std::set<I> eightItemsOn = { I::Printing1, I::ColorChange1, I::Grouping1, I::Fill1, I::SpreadFill1,
        I::Stipple1, I::Style1, I::Stripe1, I::Smooth1, I::Scratch1, I::Scanning1 };
    const std::set<I> eightItemsOff = { I::MoveCopy1, I::repeat1, I::Reproportion1, I::PatternRepeat1,
        I::Mapping3D1, I::Shadow1 };
    // On an 8-bit canvas these come on with a single layer and go off with two. On a repeat layer
    // only Combo and Jacquard go off, while Separate is left untouched and so appears in neither
    // set of that row.
    const std::set<T> comboTools = { T::sbCombo, T::sbJacquard, T::sbSeparate };
    const std::set<I> comboItems = { I::ColorCombo1, I::Jacquard1, I::ColorSeparate1 };
    // Off without a work area and on with one, at both depths. The 3D button is not among them: it
    // stays off at 8 bits and on at 24 bits whether or not there is a work area.
    const std::set<T> regionTools = { T::sbMoveCopy, T::sbManualRepeat, T::sbAutoRepeat, T::sbRepro,
        T::sbPatternRepeat, T::sbShadow };
    const std::set<I> regionItems = { I::MoveCopy1, I::repeat1, I::Reproportion1, I::PatternRepeat1, I::Shadow1 };

    // The first set is taken by value, so the shared sets stay intact and each row can build its
    // own variation from them. The same holds for minus.
    auto join = [](auto a, const auto& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    auto minus = [](auto a, const auto& b) {
        for (const auto& x : b)
            a.erase(x);
        return a;
    };

    const std::set<T> fullOn = { T::sbPrint, T::sbColorChange, T::sbGrouping, T::sbFill, T::sbSpreadFill, T::sbStyle,
        T::sbStripe, T::sbScratch, T::sbVector, T::sbImageAssemble, T::sb3D, T::sbScan };
    const std::set<T> fullOff = { T::sbMoveCopy, T::sbManualRepeat, T::sbAutoRepeat, T::sbRepro, T::sbStipple,
        T::sbPatternRepeat, T::sbCombo, T::sbSmooth, T::sbSeparate, T::sbJacquard, T::sbShadow };
    const std::set<I> fullItemsOn = { I::Printing1, I::Fill1, I::SpreadFill1, I::Stripe1, I::Scratch1, I::Mapping3D1,
        I::Scanning1 };
    // Buttons and menu items do not always agree at 24 bits. Color Change, Grouping and Style have
    // their buttons on but their items off, and a work area brings back only the Color Change
    // item.
    const std::set<I> fullItemsOff = { I::MoveCopy1, I::ColorChange1, I::Grouping1, I::repeat1, I::Reproportion1,
        I::Stipple1, I::Style1, I::PatternRepeat1, I::ColorCombo1, I::Smooth1, I::ColorSeparate1, I::Jacquard1,
        I::Shadow1 };

    // The rules E with false, then Move/Copy by the work area.
    const std::set<T> imageTools = { T::sbMoveCopy, T::sbColorChange, T::sbGrouping, T::sbManualRepeat,
        T::sbAutoRepeat, T::sbFill, T::sbSpreadFill, T::sbStipple, T::sbStyle, T::sbPatternRepeat, T::sbRepro,
        T::sbAfter, T::sbStripe, T::sbSeparate, T::sbStitch, T::sbText, T::sbCombo, T::sbSmooth, T::sbScratch,
        T::sbJacquard, T::sbVector, T::sbShadow, T::sbPrint, T::sbScan, T::sb3D, T::sbImageAssemble };
    std::set<I> imageItems;  // every item but the 3D one, whose button alone the rules name
    for (int i = 0; i < ToolItemCount; ++i)
        if (I(i) != I::Mapping3D1)
            imageItems.insert(I(i));

    // Each row pairs a canvas with the complete set of changes it should cause, so a new rule in
    // UpdateToolButtons needs its buttons added to every row it affects.
    struct Row {
        std::string name;
        TCanvasToolState canvas;
        Expectation e;
    };
    // The rows build on the plain 8-bit and 24-bit cases. At 24 bits more layers give the same
    // result as one, because the tools that need a single layer are off anyway. A 16-bit canvas
    // only switches printing on and clears nothing, even with a work area.
    const std::vector<Row> table = {
        { "8-bit plain", canvas(8, 1, false, false, false),
            { join(eightOn, comboTools), eightOff, join(eightItemsOn, comboItems), eightItemsOff } },
        { "8-bit two layers", canvas(8, 2, false, false, false),
            { eightOn, join(eightOff, comboTools), eightItemsOn, join(eightItemsOff, comboItems) } },
        { "8-bit repeat layer", canvas(8, 1, false, true, false),
            { eightOn, join(eightOff, std::set<T> { T::sbCombo, T::sbJacquard }), eightItemsOn,
                join(eightItemsOff, std::set<I> { I::ColorCombo1, I::Jacquard1 }) } },
        { "8-bit work area", canvas(8, 1, true, false, false),
            { join(join(eightOn, comboTools), regionTools), minus(eightOff, regionTools),
                join(join(eightItemsOn, comboItems), regionItems), minus(eightItemsOff, regionItems) } },
        // With the repeat active the work area does not bring Manual Repeat back.
        { "8-bit work area on repeat layer", canvas(8, 1, true, true, false),
            { join(eightOn, minus(regionTools, std::set<T> { T::sbManualRepeat })),
                join(minus(eightOff, regionTools), std::set<T> { T::sbCombo, T::sbJacquard, T::sbManualRepeat }),
                join(eightItemsOn, regionItems),
                join(minus(eightItemsOff, regionItems), std::set<I> { I::ColorCombo1, I::Jacquard1 }) } },
        { "24-bit plain", canvas(24, 1, false, false, false), { fullOn, fullOff, fullItemsOn, fullItemsOff } },
        { "24-bit two layers", canvas(24, 3, false, false, false), { fullOn, fullOff, fullItemsOn, fullItemsOff } },
        { "24-bit work area", canvas(24, 1, true, false, false),
            { join(fullOn, regionTools), minus(fullOff, regionTools),
                join(join(fullItemsOn, regionItems), std::set<I> { I::ColorChange1 }),
                minus(minus(fullItemsOff, regionItems), std::set<I> { I::ColorChange1 }) } },
        { "reflection without work area", canvas(8, 1, false, false, true), { {}, imageTools, {}, imageItems } },
        { "reflection with work area", canvas(24, 2, true, true, true),
            { { T::sbMoveCopy }, minus(imageTools, std::set<T> { T::sbMoveCopy }), { I::MoveCopy1 },
                minus(imageItems, std::set<I> { I::MoveCopy1 }) } },
        { "16-bit", canvas(16, 1, true, false, false), { { T::sbPrint }, {}, { I::Printing1 }, {} } },
    };
    for (const Row& row : table)
        expectRule(row.name, row.e, [&](TToolButtonStates& s) { UpdateToolButtons(row.canvas, s); });

    // An outline still being drawn holds Move/Copy and Pattern Repeat back.
    const std::set<T> held = { T::sbMoveCopy, T::sbPatternRepeat };
    // Both sets move from the "on" side to the "off" side of the work-area case. Of the six
    // buttons a work area enables, four still come on and these two are cleared.
    const std::set<I> heldItems = { I::MoveCopy1, I::PatternRepeat1 };
    // The hold applies equally at both depths, so the work-area expectation of each depth is
    // rebuilt here and then corrected by the held sets.
    for (int bits : { 8, 24 }) {
        TCanvasToolState outline = canvas(bits, 1, true, false, false);
        outline.OutlineHoldsMove = true;
        const std::set<T> on = bits == 8 ? join(join(eightOn, comboTools), regionTools) : join(fullOn, regionTools);
        const std::set<T> off = bits == 8 ? minus(eightOff, regionTools) : minus(fullOff, regionTools);
        const std::set<I> itemsOn = bits == 8 ? join(join(eightItemsOn, comboItems), regionItems)
                                              : join(join(fullItemsOn, regionItems), std::set<I> { I::ColorChange1 });
        const std::set<I> itemsOff = bits == 8
            ? minus(eightItemsOff, regionItems)
            : minus(minus(fullItemsOff, regionItems), std::set<I> { I::ColorChange1 });
        expectRule("outline held " + std::to_string(bits),
            { minus(on, held), join(off, held), minus(itemsOn, heldItems), join(itemsOff, heldItems) },
            [&](TToolButtonStates& s) { UpdateToolButtons(outline, s); });
    }

    TCanvasToolState vector = canvas(8, 1, true, false, false);
    vector.VectorMode = vector.VectorFormExists = true;
    // The empty expectation means that the states must come through unchanged from both starts,
    // although this canvas has a work area that would otherwise enable tools.
    expectRule("vector mode", {}, [&](TToolButtonStates& s) { UpdateToolButtons(vector, s); });
    // A default canvas state stands for no open canvas. The rule must then leave the states as
    // they are and not clear them.
    TCanvasToolState none;
    expectRule("no canvas", {}, [&](TToolButtonStates& s) { UpdateToolButtons(none, s); });
}

TEST(ToolButtonStates, ScannerFollowsTheMainWindowsScanningItem)
{
    for (int bpp : { 8, 24 }) {
        TToolButtonStates s = filled(true);
        // Everything else starts on, so the two checks below can pass only if the rule actively
        // clears the scanner's button and item and does not merely refrain from enabling them.
        s.FScanningItem = false;
        UpdateToolButtons(canvas(bpp, 1, false, false, false), s);
        EXPECT_FALSE(s[T::sbScan]) << bpp;
        EXPECT_FALSE(s[I::Scanning1]) << bpp;
    }
}

TEST(ToolButtonStates, LayerBaseDisableAndImageRules)
{
    const std::set<T> layerOff = { T::sbMoveCopy, T::sbAfter, T::sbRepro, T::sbManualRepeat, T::sbGrouping,
        T::sbJacquard, T::sbStipple, T::sbStyle, T::sbPatternRepeat, T::sbCombo, T::sbSmooth, T::sbSeparate,
        T::sbScratch, T::sb3D, T::sbPrint, T::sbScan, T::sbImageAssemble };
    const std::set<I> layerItemsOff = { I::MoveCopy1, I::After1, I::Reproportion1, I::Grouping1, I::Jacquard1,
        I::Stipple1, I::Style1, I::PatternRepeat1, I::ColorCombo1, I::Smooth1, I::ColorSeparate1, I::Scratch1,
        I::Mapping3D1, I::Printing1, I::Scanning1 };
    const std::set<T> layerOn = { T::sbWindow, T::sbDraw, T::sbAutoRepeat, T::sbColorChange, T::sbStitch, T::sbText,
        T::sbStripe, T::sbReflection };
    // The repeat item comes on although the Manual Repeat button goes off, since the Auto Repeat
    // button stays available.
    const std::set<I> layerItemsOn = { I::repeat1, I::Stitch1, I::Text1, I::Stripe1 };

    // The Color Change button is on at both depths, but its item depends on the depth: on at 8
    // bits, off at 24 bits. The small lambdas add it to a copy of the shared set for one case
    // only.
    expectRule("layer 8-bit", { layerOn, layerOff, [&] { auto s = layerItemsOn; s.insert(I::ColorChange1); return s; }(),
                                  layerItemsOff },
        [](TToolButtonStates& s) { UpdateToolButtonsForLayer(canvas(8, 2, false, true, false), s); });
    expectRule("layer 24-bit", { layerOn, layerOff, layerItemsOn, [&] { auto s = layerItemsOff; s.insert(I::ColorChange1); return s; }() },
        [](TToolButtonStates& s) { UpdateToolButtonsForLayer(canvas(24, 2, false, true, false), s); });
    {
        auto on = layerOn;
        // A work area moves Move/Copy and Reproportion from off to on. At 24 bits it also enables
        // the Color Change item, which is in neither of the shared item sets and so needs no erase
        // below.
        on.insert({ T::sbMoveCopy, T::sbRepro });
        auto off = layerOff;
        off.erase(T::sbMoveCopy);
        off.erase(T::sbRepro);
        auto itemsOn = layerItemsOn;
        itemsOn.insert({ I::MoveCopy1, I::Reproportion1, I::ColorChange1 });
        auto itemsOff = layerItemsOff;
        itemsOff.erase(I::MoveCopy1);
        itemsOff.erase(I::Reproportion1);
        expectRule("layer 24-bit work area", { on, off, itemsOn, itemsOff },
            [](TToolButtonStates& s) { UpdateToolButtonsForLayer(canvas(24, 2, true, true, false), s); });
    }
    // expectRule does not compare the single flags, so they are checked here. The order matters:
    // the layer rule clears the three flags first, and the base rule then has to set them again on
    // the same states.
    TToolButtonStates s = filled(true);
    UpdateToolButtonsForLayer(canvas(8, 2, false, true, false), s);
    EXPECT_FALSE(s.FScanningItem || s.FResizeCanvasItem || s.FEnlargeCanvasItem);
    EnableBaseToolButtons(s);
    EXPECT_TRUE(s.FScanningItem && s.FResizeCanvasItem && s.FEnlargeCanvasItem);

    // The base rule only switches on. Its empty off sets require that, from all-on, nothing is
    // cleared.
    expectRule("base",
        { { T::sbWindow, T::sbClear, T::sbGrouping, T::sbDraw, T::sbUndo, T::sbManualRepeat, T::sbReflection,
              T::sbImageAssemble, T::sbStitch, T::sbText, T::sbPrint, T::sbScan, T::sbAfter },
            {}, { I::Stitch1, I::Text1, I::Printing1, I::Scanning1, I::After1 }, {} },
        [](TToolButtonStates& s) { EnableBaseToolButtons(s); });

    std::set<T> allButFile;
    for (int b = 0; b < ToolButtonCount; ++b)
        if (T(b) != T::sbFile)
            allButFile.insert(T(b));
    // File is switched on and not just spared, so it must come on even from all-off. The menu
    // items are outside this rule and stay as they were.
    expectRule("disable", { { T::sbFile }, allButFile, {}, {} }, [](TToolButtonStates& s) { DisableToolButtons(s); });

    // Starting from all-off shows what the call itself enables: the three flags and every item but
    // the 3D one. The six buttons checked at the end are not part of the rule and have to stay
    // off.
    TToolButtonStates image = filled(false);
    EnableImageToolButtons(true, image);
    EXPECT_TRUE(image.PenKindButtons && image.WorkArea1 && image.Motive1);
    for (int i = 0; i < ToolItemCount; ++i)
        EXPECT_EQ(image.Item[size_t(i)], I(i) != I::Mapping3D1) << i;
    EXPECT_FALSE(image[T::sbWindow] || image[T::sbClear] || image[T::sbDraw] || image[T::sbUndo]
        || image[T::sbFile] || image[T::sbReflection]);
}

TEST(ToolButtonStates, SavedStatesRestoreByMaskAndKeepFortyEntries)
{
    // One button more than the forty that are kept. The remainders by 2, 3 and 5 give the three
    // states different patterns, so a mix-up between them would show.
    std::vector<TControlState> buttons(41), items(3);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = { i % 2 == 0, i % 3 == 0, i % 5 == 0 };
    items = { { true, false, true }, { false, true, false }, { true, true, true } };
    TSavedControlStates saved;
    // Mask 7 selects all three states; the enabled state is the one with value 2.
    saved.Save(7, buttons.data(), int(buttons.size()), items.data(), int(items.size()));

    // The targets start as all true and all false, so a restore that wrote nothing would fail on
    // the saved values that differ.
    std::vector<TControlState> b2(41, TControlState { true, true, true }), i2(3, TControlState { false, false, false });
    saved.Restore(7, b2.data(), int(b2.size()), i2.data(), int(i2.size()));
    for (size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(b2[i].Visible, buttons[i].Visible) << i;
        EXPECT_EQ(b2[i].Enabled, buttons[i].Enabled) << i;
        EXPECT_EQ(b2[i].Down, buttons[i].Down) << i;
    }
    // The source for index 40 was not enabled, as 40 is not divisible by 3. Enabled being still
    // true here shows that the entry was not restored.
    EXPECT_TRUE(b2[40].Visible && b2[40].Enabled && b2[40].Down);  // the 41st is left alone
    EXPECT_TRUE(i2[0].Visible && !i2[0].Enabled && i2[0].Down);

    // A mask without bit 1 disables every control it restores.
    saved.Restore(5, b2.data(), int(b2.size()), i2.data(), int(i2.size()));
    // Some of these were saved as enabled, index 0 for one, and still come back disabled, because
    // mask 5 lacks the value 2.
    for (size_t i = 0; i < 40; ++i)
        EXPECT_FALSE(b2[i].Enabled) << i;
    for (const TControlState& c : i2)
        EXPECT_FALSE(c.Enabled);
    // A save with mask 2 keeps only the enabled bits.
    saved.Save(2, buttons.data(), int(buttons.size()), items.data(), int(items.size()));
    EXPECT_EQ(saved.Buttons[0], 2);  // visible, enabled and down: only enabled kept
    // The first item was visible and down but not enabled, so nothing of it is left under this
    // mask.
    EXPECT_EQ(saved.Items[0], 0);
}

// ---- layout ------------------------------------------------------------------

TEST(ToolButtonLayout, ThreeListedTagsFillTheFirstRowAndHideTheRest)
{
    const TMenuLayout layout = MenuLayoutOf(3, "0 7 30");
    ASSERT_TRUE(layout.Custom);
    EXPECT_EQ(layout.MenuOrder, (std::vector<int> { 0, 7, 30 }));
    // Places are 24 pixels apart, starting at 9 from the left and 5 from the top. The third listed
    // button therefore sits at 2 x 24 + 9 = 57, still in the first row.
    const std::vector<std::tuple<int, int, int>> shown = { { 0, 9, 5 }, { 7, 33, 5 }, { 30, 57, 5 } };
    for (const auto& [tag, left, top] : shown) {
        const TButtonPlacement& p = layout.Placements[size_t(tag)];
        EXPECT_TRUE(p.Visible) << tag;
        EXPECT_EQ(p.Left, left) << tag;
        EXPECT_EQ(p.Top, top) << tag;
    }
    // Hidden buttons get places as well, following the shown ones in ascending Tag order. Tag 1
    // takes place 3, and Tag 6 takes place 8, which starts the second row at left 9 and top 29.
    int position = 3;
    for (int tag = 0; tag < 32; ++tag) {
        if (tag == 0 || tag == 7 || tag == 30)
            continue;
        const TButtonPlacement& p = layout.Placements[size_t(tag)];
        EXPECT_FALSE(p.Visible) << tag;
        EXPECT_EQ(p.Position, position) << tag;
        EXPECT_EQ(p.Left, (position % 8) * 24 + 9) << tag;
        EXPECT_EQ(p.Top, (position / 8) * 24 + 5) << tag;
        ++position;
    }
    // Three shown and 29 hidden buttons use up all 32 places exactly once.
    EXPECT_EQ(position, 32);
    EXPECT_EQ(layout.PaletteHeight, 53);
}

TEST(ToolButtonLayout, HeightsAndOrderPieces)
{
    QString all;
    // Builds the descending list without a space at the end, so Tag 31 comes first and Tag 0 last.
    for (int t = 31; t >= 0; --t)
        all += QString::number(t) + (t ? " " : "");
    // The height is 53 for one row and grows by 24 for each further row: nine buttons need two
    // rows and 77. An empty order still gets the height of one row. The number does not cut the
    // list, as the last row shows with a number of 1 and two entries.
    const std::vector<std::tuple<int, QString, int, std::vector<int>>> table = {
        { 9, "0 1 2 3 4 5 6 7 8", 77, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 1, "8", 53, { 8 } },
        { 1, "", 53, {} },
        // Pieces that are not button Tags take no place.
        { 5, "0  x 7 40 -1 30 ", 53, { 0, 7, 30 } },
        { 1, "3 3", 53, { 3, 3 } },
    };
    for (const auto& [number, order, height, tags] : table) {
        // Unlike TMenuSelection, which drops a repeated id, this layout keeps both entries of "3
        // 3" in MenuOrder.
        const TMenuLayout layout = MenuLayoutOf(number, order);
        EXPECT_EQ(layout.MenuOrder, tags) << order.toStdString();
        EXPECT_EQ(layout.PaletteHeight, height) << order.toStdString();
    }
    const TMenuLayout full = MenuLayoutOf(32, all);
    EXPECT_EQ(full.PaletteHeight, 125);
    EXPECT_EQ(full.Placements[31].Position, 0);
    // Tag 0 is last, at place 31: column 7 and row 3, since 31 = 3 x 8 + 7.
    EXPECT_EQ(full.Placements[0].Left, 7 * 24 + 9);
    EXPECT_EQ(full.Placements[0].Top, 3 * 24 + 5);

    // A Tag listed twice keeps its later place and is shown.
    const TMenuLayout twice = MenuLayoutOf(1, "3 3");
    EXPECT_EQ(twice.Placements[3].Position, 1);
    EXPECT_TRUE(twice.Placements[3].Visible);
    // The repeated Tag used up two places, so the first hidden button begins at place 2 and not at
    // 1.
    EXPECT_EQ(twice.Placements[0].Position, 2);

    // A number of zero or less turns the custom layout off, however valid the order text is.
    EXPECT_FALSE(MenuLayoutOf(0, "1 2 3").Custom);
    EXPECT_FALSE(MenuLayoutOf(-1, "1 2 3").Custom);
}

class MenuSelection : public lumora::test::ToolsFixture {};

TEST_F(MenuSelection, ReadFromStatusIni)
{
    const QString path = UserDezudezFolder + "/status.ini";
    // Loaded before the file is written, so this covers the case where there is no stored
    // selection.
    EXPECT_FALSE(LoadMenuSelection(path).Custom);
    // Section and key names are written in a different letter case on purpose: the lookup has to
    // ignore case.
    writeText(path, "[menuselect]\nnumber=2\nORDER=24 25\n");
    const TMenuLayout layout = LoadMenuSelection(path);
    ASSERT_TRUE(layout.Custom);
    EXPECT_EQ(layout.MenuOrder, (std::vector<int> { 24, 25 }));
    // Tag 25 is second in the order, so it takes place 1 at 24 + 9 = 33.
    EXPECT_EQ(layout.Placements[25].Left, 33);
}

} // namespace
