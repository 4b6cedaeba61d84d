// Union mode's rules on the key grid, on small grids written out cell by cell.
#include "UnionRules.h"

#include <gtest/gtest.h>

namespace {

// A 3 x 4 grid: key 1 covers cells 0 and 1 (a wide key); every other cell is its own key.
//   1 1 2 3
//   4 5 6 7
//   8 9 10 11
struct Grid {
    int owners[12] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    int single[12] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    UnionGrid View() const { return UnionGrid{owners, single, 12, 12, 4}; }
};

} // namespace

TEST(UnionRules, TheSecondKeyOfAPairIsASingleNeighbour)
{
    const Grid g;
    struct Case {
        int firstCell, key;
        bool joins;
    } cases[] = {
        {5, 4, true},   {5, 6, true},  {5, 9, true},   {5, 1, false}, // above cell 5 lies the wide key
        {5, 10, false}, {3, 7, true},  {7, 8, false},                 // diagonal; no wrap to the next row
        {4, 3, false},  {8, 4, true},  {11, 0, false}, {-1, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinsAsNeighbour(g.View(), c.firstCell, c.key), c.joins) << c.firstCell << " with " << c.key;
}

TEST(UnionRules, AThirdKeyCompletesASquareOfSingleCells)
{
    const Grid g;
    struct Case {
        int c1, c2, key;
        bool completes;
    } cases[] = {
        {5, 6, 9, true},   {5, 6, 10, true},  {5, 6, 2, false}, // above 5 lies the wide key: not free
        {6, 7, 2, true},   {6, 7, 3, true},   {6, 7, 11, true}, {6, 7, 8, false},
        {5, 9, 4, true},   {5, 9, 8, true},   {5, 9, 6, true},  {5, 9, 7, false},
        {7, 11, 6, true},  {7, 11, 12, false}, // nothing right of the last column
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompletesSquare(g.View(), c.c1, c.c2, c.key), c.completes)
            << c.c1 << "+" << c.c2 << " with " << c.key;
}

TEST(UnionRules, TheFourthCellClosesTheSquare)
{
    struct Case {
        int c1, c2, c3, fourth;
    } cases[] = {
        {5, 6, 9, 10}, {5, 6, 10, 9}, {6, 5, 1, 2}, // side by side, third below or above
        {5, 9, 4, 8},  {5, 9, 10, 6}, {9, 5, 6, 10}, // one above the other, third left or right
    };
    for (const Case& c : cases)
        EXPECT_EQ(FourthSquareCell(4, c.c1, c.c2, c.c3), c.fourth) << c.c1 << "+" << c.c2 << "+" << c.c3;
}

TEST(UnionRules, AMergeKeepsTheNumberOfTheKeyWithTheFirstCell)
{
    struct Case {
        int selected[4];
        int first[4];
        int kind, newKey, count;
        int keys[4];
    } cases[] = {
        {{7, 6, 0, 0}, {7, 6, 0, 0}, 1, 6, 2, {7, 6, 0, 0}},
        {{5, 9, 0, 0}, {5, 9, 0, 0}, 2, 5, 2, {9, 5, 0, 0}},
        {{9, 5, 0, 0}, {9, 5, 0, 0}, 2, 5, 2, {9, 5, 0, 0}},
        {{5, 6, 9, 10}, {5, 6, 9, 10}, 3, 5, 4, {10, 6, 9, 5}},
        {{10, 9, 6, 5}, {10, 9, 6, 5}, 3, 5, 4, {5, 9, 6, 10}},
    };
    for (const Case& c : cases) {
        const MergePlan plan = PlanMerge(c.selected, c.first, 4);
        EXPECT_EQ(plan.kind, c.kind) << c.selected[0];
        EXPECT_EQ(plan.newKey, c.newKey) << c.selected[0];
        ASSERT_EQ(plan.count, c.count) << c.selected[0];
        for (int i = 0; i < plan.count; ++i)
            EXPECT_EQ(plan.keys[i], c.keys[i]) << c.selected[0] << " key " << i;
    }
}

TEST(UnionRules, ASplitGivesBackTheCellsItsMultiplicityCovered)
{
    EXPECT_STREQ(MergedMultiplicity(1), "2");
    EXPECT_STREQ(MergedMultiplicity(2), "3");
    EXPECT_STREQ(MergedMultiplicity(3), "4");
    EXPECT_EQ(SplitOffsets(2, 9), std::vector<int>({1}));
    EXPECT_EQ(SplitOffsets(3, 9), std::vector<int>({9}));
    EXPECT_EQ(SplitOffsets(4, 9), std::vector<int>({1, 9, 10}));
    EXPECT_TRUE(SplitOffsets(1, 9).empty());
}
