/*
 * Implements union mode's rules on a cell map numbered row by row: whether a key may pair with a
 * chosen single key, whether a key completes a 2 x 2 square, where the square's fourth cell lies,
 * how a merge numbers its keys and which offsets a split gives back. Each function reads only the
 * UnionGrid or the numbers it is passed and keeps no state, so calls need no set order.
 */
#include "UnionRules.h"

#include <algorithm>
#include <cstdlib>

bool JoinsAsNeighbour(const UnionGrid& g, int c, int key)
{
    // With no columns the modulo and division below would divide by zero, so such a grid joins
    // nothing.
    if (c < 0 || g.columns <= 0)
        return false;
    // Each slot holds the owner of a single-cell neighbour, or 0. The modulo tests stop left and
    // right from wrapping rows: with 5 columns, cell 5 has no left neighbour even though cell 4
    // exists.
    const int neighbours[4] = {
        c % g.columns != 0 && g.Single(c - 1) ? g.Owner(c - 1) : 0,
        c % g.columns != g.columns - 1 && g.Single(c + 1) ? g.Owner(c + 1) : 0,
        c - g.columns >= 0 && g.Single(c - g.columns) ? g.Owner(c - g.columns) : 0,
        c + g.columns < g.cells && g.Single(c + g.columns) ? g.Owner(c + g.columns) : 0,
    };
    // Key 0 is refused, because 0 fills the empty slots.
    return key != 0 && std::find(std::begin(neighbours), std::end(neighbours), key) != std::end(neighbours);
}

bool CompletesSquare(const UnionGrid& g, int c1, int c2, int key)
{
    if (g.columns <= 0)
        return false;
    const bool horizontal = PairIsHorizontal(c1, c2);
    const int rows = g.cells / g.columns;
    auto inside = [&](int cell, int row, int col) {
        return cell >= 0 && cell < g.cells && row >= 0 && row < rows && col >= 0 && col < g.columns;
    };
    for (int side : {-1, 1}) {
        int a, b;
        bool ok;
        if (horizontal) {
            a = c1 + side * g.columns;
            b = c2 + side * g.columns;
            ok = inside(a, c1 / g.columns + side, c1 % g.columns) && inside(b, c2 / g.columns + side, c2 % g.columns);
        } else {
            a = c1 + side;
            b = c2 + side;
            // The column test stops a vertical pair at the edge from wrapping: with 4 columns,
            // cells 3 and 7 shifted by +1 give 4 and 8, which are in range but have column 4, so
            // the pair fails.
            ok = inside(a, c1 / g.columns, c1 % g.columns + side) && inside(b, c2 / g.columns, c2 % g.columns + side);
        }
        if (ok && g.Single(a) && g.Single(b) && (g.Owner(a) == key || g.Owner(b) == key))
            return true;
    }
    return false;
}

int FourthSquareCell(int columns, int c1, int c2, int c3)
{
    if (columns <= 0)
        return -1;
    if (PairIsHorizontal(c1, c2)) {
        // c3 lies above or below one member of the pair; the fourth cell lies beside c3,
        // above or below the other member.
        const int partner = (c3 % columns == c1 % columns) ? c2 : c1;
        // With 4 columns, pair 5,6 and c3 = 1: c3 shares c1's column, so the partner is 6 and the
        // result is 1 + (2 - 1) = 2.
        return c3 + (partner % columns - c3 % columns);
    }
    const int partner = (c3 / columns == c1 / columns) ? c2 : c1;
    return c3 + (partner / columns - c3 / columns) * columns;
}

MergePlan PlanMerge(const int selected[4], const int first[4], int columns)
{
    MergePlan plan;
    if (selected[2] != 0) {
        plan.kind = 3;
        const int a = first[0] < first[1] ? selected[0] : selected[1];
        const int b = first[2] < first[3] ? selected[2] : selected[3];
        plan.newKey = std::min(a, b);
        plan.keys[0] = selected[3];
        plan.keys[1] = selected[1];
        plan.keys[2] = selected[2];
        plan.keys[3] = selected[0];
        plan.count = 4;
        return plan;
    }
    const int d = std::abs(first[0] - first[1]);
    // The gap between the first cells picks the kind: 1 is side by side and columns is one above
    // the other, so cells 6 and 10 with 4 columns give 2; any other gap gives 0.
    plan.kind = d == 1 ? 1 : d == columns ? 2 : 0;
    plan.newKey = first[0] < first[1] ? selected[0] : selected[1];
    plan.keys[0] = std::max(selected[0], selected[1]);
    plan.keys[1] = std::min(selected[0], selected[1]);
    plan.count = 2;
    return plan;
}

const char* MergedMultiplicity(int kind)
{
    return kind == 3 ? "4" : kind == 1 ? "2" : "3";
}

std::vector<int> SplitOffsets(int multiplicity, int columns)
{
    switch (multiplicity) {
    case 2:
        return {1};
    case 3:
        return {columns};
    case 4:
        return {1, columns, columns + 1};
    default:
        return {};
    }
}
