// Union mode's rules on the key grid, apart from the window: which key may join a chosen
// one, which keys complete a 2 x 2 square, how a merge numbers its key, and which cells a
// split key gives back. Cells count row by row from 0; keys are numbered from 1.
#pragma once

#include <vector>

// The cells of the current panel as union mode sees them.
struct UnionGrid {
    const int* owners = nullptr; // key of each cell of the cell map
    const int* single = nullptr; // 1 where that key covers one cell only
    int mapped = 0;              // cells in the map
    int cells = 0;               // cells of the model's panel
    int columns = 0;             // cells a row

    int Owner(int cell) const { return cell >= 0 && cell < mapped ? owners[cell] : 0; }
    bool Single(int cell) const { return cell >= 0 && cell < mapped && single[cell] == 1; }
};

// Whether `key` owns a single cell left of, right of, above or below `firstCell`: the
// second key of a pair with a single first key.
bool JoinsAsNeighbour(const UnionGrid& grid, int firstCell, int key);

// Whether the pair whose first cells are c1 and c2 lie side by side (else one above the other).
inline bool PairIsHorizontal(int c1, int c2) { return c2 == c1 - 1 || c2 == c1 + 1; }

// Whether `key` owns a cell of a pair of single cells that makes a 2 x 2 square with the
// chosen pair c1, c2 (the square's third key).
bool CompletesSquare(const UnionGrid& grid, int c1, int c2, int key);

// The square's fourth cell, beside the third cell c3 and across from the other member of the
// pair c1, c2.
int FourthSquareCell(int columns, int c1, int c2, int c3);

// A merge of the chosen keys (two, or four when the third is set), from each one's first cell.
struct MergePlan {
    int kind = 0;    // 1 side by side, 2 one above the other, 3 a square, 0 neither
    int newKey = 0;  // the key that keeps its number: the one with the first cell
    int keys[4] = {0, 0, 0, 0}; // the keys merged, in the order they are reset
    int count = 0;
};
MergePlan PlanMerge(const int selected[4], const int firstCells[4], int columns);

// Multiplicity (as the structure database stores it) of a merged key, the flags that go with
// it on a touch keyboard, and the cell offsets from its first cell that a split gives back.
const char* MergedMultiplicity(int kind);
std::vector<int> SplitOffsets(int multiplicity, int columns);
