// The workspace's clean-up filters on small colour grids: speck clean-up,
// outline clean-up and texture removal, whole and inside a selection, and
// their refusal when scratch storage cannot be had.
#include "grouping/FilterArea.h"
#include "grouping/Grouping_lib2.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QRect>
#include <map>
#include <string>

namespace {

using lumora::test::ScratchDir;
using ColourGrid = std::vector<std::string>;

// Colours by letter; 0x00BBGGRR.
const std::map<char, uint32_t> Palette = { { 'a', 0x000010 }, { 'b', 0x00FF00 }, { 'c', 0x000030 },
    { 'p', 0x000020 }, { 'w', 0xFFFFFF } };
// The palette's colours under names the filters' arguments can use. Red is 16, 32 and 48 in a, p
// and c, so p is equally far from a and c, and the outline ties below rest on that.
constexpr uint32_t A = 0x000010, B = 0x00FF00, C = 0x000030, P = 0x000020;

class GroupingFiltersTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }
    // The hook outlives a test, while the function put in it refers to that test's locals, so it
    // is emptied here even when a test ends early.
    void TearDown() override { GroupingScratchFails = nullptr; }

    // The first row's length sets the width, so there must be a row and none may be shorter; a
    // letter missing from the palette makes Palette.at throw.
    static std::unique_ptr<TUnionBitmap> bitmap(const ColourGrid& g)
    {
        auto b = std::make_unique<TUnionBitmap>();
        EXPECT_TRUE(b->Create(int32_t(g[0].size()), int32_t(g.size()), nullptr, 24));
        EXPECT_TRUE(b->BeginLineAccess());
        for (int32_t y = 0; y < b->Height; ++y) {
            uint8_t* row = b->ReadLine(y);
            for (int32_t x = 0; x < b->Width; ++x)
                PutColor(row + 3 * x, Palette.at(g[size_t(y)][size_t(x)]));
            b->WriteLine(y);
        }
        b->EndLineAccess();
        return b;
    }
    // Pixels start as '?', so a colour outside the palette, such as a blend, keeps the '?' and
    // fails the comparison.
    static ColourGrid grid(TUnionBitmap& b)
    {
        ColourGrid g(size_t(b.Height), std::string(size_t(b.Width), '?'));
        EXPECT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            const uint8_t* row = b.ReadLine(y);
            for (int32_t x = 0; x < b.Width; ++x)
                for (const auto& [letter, colour] : Palette)
                    if (ColorAt(row + 3 * x) == colour)
                        g[size_t(y)][size_t(x)] = letter;
        }
        b.EndLineAccess();
        return g;
    }
    static std::string show(const ColourGrid& g)
    {
        std::string s;
        for (const std::string& row : g)
            s += "\n" + row;
        return s;
    }

    ScratchDir scratch;
};

TEST_F(GroupingFiltersTest, SpeckCleanUpBySizeWithDiagonalJoins)
{
    struct Case {
        const char* what;
        ColourGrid in, out;
    };
    // The limit is 10, and a speck of exactly 10 goes. In the first case the left block has 5 x 2
    // = 10 pixels and the right one has one more below it, 11. In the second, runs of 5 and 6 meet
    // only at a corner and count as one speck of 11. In the last the specks are small, but one
    // pixel on the grid's edge keeps the whole speck.
    const Case cases[] = {
        { "ten pixels go, eleven stay",
            { "aaaaaaaaaaaaaaa",
              "abbbbbaaabbbbba",
              "abbbbbaaabbbbba",
              "aaaaaaaaaaaaaba",
              "aaaaaaaaaaaaaaa" },
            { "aaaaaaaaaaaaaaa",
              "aaaaaaaaabbbbba",
              "aaaaaaaaabbbbba",
              "aaaaaaaaaaaaaba",
              "aaaaaaaaaaaaaaa" } },
        { "a diagonal joins two specks into one too big",
            { "aaaaaaaaaaaaa",
              "abbbbbaaaaaaa",
              "aaaaaabbbbbba",
              "aaaaaaaaaaaaa" },
            { "aaaaaaaaaaaaa",
              "abbbbbaaaaaaa",
              "aaaaaabbbbbba",
              "aaaaaaaaaaaaa" } },
        { "apart by one pixel, each is a speck",
            { "aaaaaaaaaaaaaa",
              "abbbbbaabbbbba",
              "aaaaaaaaaaaaaa" },
            { "aaaaaaaaaaaaaa",
              "aaaaaaaaaaaaaa",
              "aaaaaaaaaaaaaa" } },
        { "specks touching the edge stay, inner parts too",
            { "abaaaaa",
              "abaaaab",
              "aaaaaab",
              "baaaaaa" },
            { "abaaaaa",
              "abaaaab",
              "aaaaaab",
              "baaaaaa" } },
    };
    for (const Case& c : cases) {
        auto b = bitmap(c.in);
        ASSERT_TRUE(FilterBigScale(*b, { B }, { A, B, C }, nullptr, nullptr, 10)) << c.what;
        EXPECT_EQ(show(grid(*b)), show(c.out)) << c.what;
    }
}

// Only neighbours whose colour is a candidate vote: offered c and b, the speck turns c with three
// votes although a has five around it. The order of the list matters only when votes are equal.
TEST_F(GroupingFiltersTest, SpeckTakesTheMostVotedCandidateTheLaterOnTies)
{
    const ColourGrid in = { "aaaccc",
                      "aaaccc",
                      "aabccc",
                      "aaaccc" };
    struct Case {
        std::vector<uint32_t> candidates;
        char winner;
    };
    // The speck has five neighbours of a and three of c; without a vote the
    // last candidate.
    const Case cases[] = { { { A, C }, 'a' }, { { C, A }, 'a' }, { { C, B }, 'c' }, { { P }, 'p' } };
    for (const Case& c : cases) {
        auto b = bitmap(in);
        ASSERT_TRUE(FilterBigScale(*b, { B }, c.candidates, nullptr, nullptr, 10));
        EXPECT_EQ(grid(*b)[2][2], c.winner) << c.candidates.size();
    }
    // Four and four: the later candidate wins.
    const ColourGrid tie = { "aaaaa",
                       "aaccc",
                       "aabca",
                       "ccaaa",
                       "aaaaa" };
    for (const auto& [candidates, winner] : { std::pair { std::vector<uint32_t> { A, C }, 'c' },
             std::pair { std::vector<uint32_t> { C, A }, 'a' } }) {
        auto b = bitmap(tie);
        ASSERT_TRUE(FilterBigScale(*b, { B }, candidates, nullptr, nullptr, 10));
        EXPECT_EQ(grid(*b)[2][2], winner);
    }
}

TEST_F(GroupingFiltersTest, SpeckCleanUpInsideASelection)
{
    const ColourGrid in = { "aaaaaaaaaaaaaaaa",
                      "abaaaaaaaaaaaaaa",
                      "aaaaaaaaaaaaaaaa",
                      "aaaaabaaaaabaaaa",
                      "aaaaaaaaaaaaaaaa",
                      "aaaaaaaaaaaaaaaa" };
    struct Case {
        QRect selection;
        int32_t size;
        ColourGrid out;
    };
    // The first selection spans columns 5 to 15: the speck at column 11 goes, the one at column 5
    // lies on the selection's first column and stays, and the one at column 1 is outside. In the
    // second, 9 columns are fewer than 10, so even the speck at column 5, well inside, stays.
    const Case cases[] = {
        // Only the speck inside; the rectangle's own rim is its edge.
        { QRect(5, 0, 11, 6), 3,
            { "aaaaaaaaaaaaaaaa", "abaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaa", "aaaaabaaaaaaaaaa", "aaaaaaaaaaaaaaaa",
                "aaaaaaaaaaaaaaaa" } },
        // Narrower than the size: nothing at all.
        { QRect(3, 0, 9, 6), 10, in },
    };
    for (const Case& c : cases) {
        auto b = bitmap(in);
        TUnionBitmap* carrier = b.get();
        // The area takes the address of the pointer, so carrier is declared first and outlives it.
        VQWorkArea area(&carrier);
        area.SetRect(c.selection);
        ASSERT_TRUE(area.Mask);
        // True means no failure, not that pixels changed: the rectangle that is too narrow returns
        // it as well. Without a selection the width does not matter this way; the 6-column grid
        // above loses its speck at size 10.
        ASSERT_TRUE(FilterBigScale(*b, { B }, { A }, &area, nullptr, c.size));
        EXPECT_EQ(show(grid(*b)), show(c.out));
    }
}

TEST_F(GroupingFiltersTest, OutlineCleanUpRecoloursSeamsBetweenTwoColoursOnly)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> candidates;
        ColourGrid in, out;
    };
    // The first and last rows keep their p throughout, as the grid's rim. In the first two cases a
    // and c are both 16 away from p, so swapping them in the list swaps the result. In the third,
    // b differs from p by 255 in green and 32 in red, c by 16 in red alone.
    const Case cases[] = {
        { "seam between a and c: equally far, the later wins", { A, P, C },
            { "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc" },
            { "aaaapcccc", "aaaaccccc", "aaaaccccc", "aaaaccccc", "aaaaccccc", "aaaapcccc" } },
        { "the same seam with c first", { C, P, A },
            { "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc" },
            { "aaaapcccc", "aaaaacccc", "aaaaacccc", "aaaaacccc", "aaaaacccc", "aaaapcccc" } },
        { "nearer wins: b is far from p", { B, P, C },
            { "bbbbpcccc", "bbbbpcccc", "bbbbpcccc", "bbbbpcccc" },
            { "bbbbpcccc", "bbbbccccc", "bbbbccccc", "bbbbpcccc" } },
        { "a seam inside one colour stays", { A, P, C },
            { "aaaapaaaa", "aaaapaaaa", "aaaapaaaa", "aaaapaaaa", "aaaapaaaa" },
            { "aaaapaaaa", "aaaapaaaa", "aaaapaaaa", "aaaapaaaa", "aaaapaaaa" } },
        { "a colour that is no candidate: nothing", { A, C },
            { "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc" },
            { "aaaapcccc", "aaaapcccc", "aaaapcccc", "aaaapcccc" } },
    };
    for (const Case& c : cases) {
        auto b = bitmap(c.in);
        // The colour to remove must itself be among the candidates; when it is not, the call
        // changes nothing and still returns true.
        ASSERT_TRUE(EraseOutLine_WA_NONE(*b, c.candidates, P, nullptr)) << c.what;
        EXPECT_EQ(show(grid(*b)), show(c.out)) << c.what;
    }
}

TEST_F(GroupingFiltersTest, ThinningFiltersNeverTouchABlockInterior)
{
    ColourGrid in(13, std::string(13, 'a'));
    for (int y = 0; y < 13; ++y)
        for (int x = 7; x < 13; ++x)
            in[size_t(y)][size_t(x)] = 'c';
    // The block covers columns 3 to 9 and rows 2 to 10, across the border of a and c, so it has a
    // different colour on each side as a seam has, but is 7 pixels wide.
    for (int y = 2; y < 11; ++y)
        for (int x = 3; x < 10; ++x)
            in[size_t(y)][size_t(x)] = 'p';
    auto outline = bitmap(in);
    ASSERT_TRUE(EraseOutLine_WA_NONE(*outline, { A, P, C }, P, nullptr));
    auto texture = bitmap(in);
    ASSERT_TRUE(EraseOrganization_WA_NONE(*texture, { A, P, C }, nullptr));
    // A 5 x 3 block reaches 2 columns and 1 row out from its centre, which leaves columns 5 to 7
    // and rows 3 to 9 to check. Pixels nearer the block's sides may change.
    for (TUnionBitmap* b : { outline.get(), texture.get() }) {
        const ColourGrid out = grid(*b);
        // Pixels whose 5 x 3 block is all p.
        for (int y = 3; y < 10; ++y)
            for (int x = 5; x < 8; ++x)
                EXPECT_EQ(out[size_t(y)][size_t(x)], 'p') << x << "," << y << show(out);
    }
}

TEST_F(GroupingFiltersTest, TextureRemovalTakesTheMajorityOfTheFiveByFive)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> colours;
        ColourGrid in, out;
    };
    // A 5 x 5 square centred on the line holds 5 b and 20 a, so a wins. Of the 11 columns only 3
    // to 7 change, since three at each side are rim. In the second case the 20 a are not counted,
    // and b stays with its 5.
    const Case cases[] = {
        { "a thin line of b goes where its block lies inside the rim", { B, A },
            { "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "bbbbbbbbbbb",
                "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa" },
            { "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "bbbaaaaabbb",
                "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa" } },
        { "a colour not in the list does not count", { B, C },
            { "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "bbbbbbbbbbb",
                "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa" },
            { "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "bbbbbbbbbbb",
                "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa", "aaaaaaaaaaa" } },
    };
    for (const Case& c : cases) {
        auto b = bitmap(c.in);
        ASSERT_TRUE(EraseOrganization_WA_NONE(*b, c.colours, nullptr)) << c.what;
        EXPECT_EQ(show(grid(*b)), show(c.out)) << c.what;
    }
    // Inside a selection only the selected part of the line goes.
    auto b = bitmap(cases[0].in);
    TUnionBitmap* carrier = b.get();
    VQWorkArea area(&carrier);
    // The selection covers columns 0 to 8 and has a rim three wide of its own, so only columns 3
    // to 5 change; 6 to 8 are selected but stay b.
    area.SetRect(QRect(0, 0, 9, 11));
    ASSERT_TRUE(EraseOrganization_WA_IRRE(*b, { B, A }, area, nullptr));
    EXPECT_EQ(grid(*b)[5], "bbbaaabbbbb");
}

TEST_F(GroupingFiltersTest, ScratchThatCannotBeHadChangesNothing)
{
    ColourGrid in(16, std::string(16, 'a'));
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            in[size_t(y)][size_t(x)] = 'c';
    // This seam and the two b below reach inside the selection of columns and rows 1 to 14, so a
    // filter that runs to its end has something to change, which the check for a different grid
    // needs.
    for (int y = 0; y < 16; ++y)
        in[size_t(y)][8] = 'p';
    in[4][3] = 'b';
    in[10][12] = 'b';
    const std::function<bool(TUnionBitmap&, const VQWorkArea*)> filters[] = {
        [](TUnionBitmap& b, const VQWorkArea* area) {
            return FilterBigScale(b, { B, P }, { A, B, C, P }, area, nullptr, 10);
        },
        [](TUnionBitmap& b, const VQWorkArea* area) {
            return area ? EraseOutLine_WA_IRRE(b, { A, P, C }, P, *area)
                        : EraseOutLine_WA_NONE(b, { A, P, C }, P, nullptr);
        },
        [](TUnionBitmap& b, const VQWorkArea* area) {
            return area ? EraseOrganization_WA_IRRE(b, { A, B, P, C }, *area, nullptr)
                        : EraseOrganization_WA_NONE(b, { A, B, P, C }, nullptr);
        },
    };
    for (size_t f = 0; f < std::size(filters); ++f)
        for (bool selected : { false, true }) {
            // Fail the first, second, ... request until the filter gets all it asks for.
            bool done = false;
            // Only request number failAt is refused: a filter that asks twice fails at 1 and 2 and
            // finishes at 3. The bound of 20 stops a filter that never finishes, and the check
            // after the loop reports it.
            for (int failAt = 1; !done && failAt < 20; ++failAt) {
                auto b = bitmap(in);
                TUnionBitmap* carrier = b.get();
                VQWorkArea area(&carrier);
                area.SetRect(QRect(1, 1, 14, 14));
                int calls = 0;
                // Set after the bitmap and area are made, so that only requests during the filter
                // count, and cleared before calls, held by reference, goes out of scope.
                GroupingScratchFails = [&] { return ++calls == failAt; };
                done = filters[f](*b, selected ? &area : nullptr);
                GroupingScratchFails = nullptr;
                if (!done)
                    EXPECT_EQ(show(grid(*b)), show(in)) << "filter " << f << " failing at " << failAt;
                else
                    EXPECT_NE(show(grid(*b)), show(in)) << "filter " << f << " did nothing";
                // A false result is right only if the refused request was made. With failAt at 3
                // and only 2 calls, the filter gave up for another reason.
                EXPECT_TRUE(done || failAt <= calls) << "a refusal without a failed request";
            }
            EXPECT_TRUE(done) << "filter " << f;
        }
}

} // namespace
