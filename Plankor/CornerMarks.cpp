/*
 * Finds the keys in a keyboard picture from its pure-red corner pixels. ReadCornerMarks turns a
 * device context into a one-byte-per-pixel mark grid, and ForEachMarkedKey scans that grid in
 * reading order, handing each key's raw rectangle to a callback until the callback returns false.
 * The grid, width and height passed to the second call must be the ones the first call produced,
 * since rows are indexed as y times width.
 */
#include "stdafx.h"
#include "CornerMarks.h"

std::vector<unsigned char> ReadCornerMarks(CDC& dc, int width, int height)
{
    // Negative sizes give an empty grid instead of a wrapped huge allocation, and the loops below
    // then do nothing.
    std::vector<unsigned char> marks((size_t)std::max(width, 0) * std::max(height, 0), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            marks[(size_t)y * width + x] = dc.GetPixel(x, y) == RGB(255, 0, 0) ? 1 : 0;
    return marks;
}

void ForEachMarkedKey(const std::vector<unsigned char>& marks, int width, int height,
                      const std::function<bool(int, const RECT&)>& key)
{
    int counter = 0;
    int topRow = 0;
    int keys = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = &marks[(size_t)y * width];
        // Rows with at least one mark take turns being top-corner rows and bottom-corner rows, so
        // the flag flips on each marked row; rows without marks leave it alone.
        if (std::find(row, row + width, 1) != row + width)
            topRow ^= 1;
        for (int x = 0; x < width; ++x) {
            if (!row[x])
                continue;
            // The counter runs over the whole scan, not per row, so odd marks are left corners
            // only while every marked row holds an even number of marks; e.g. marks at x 2, 10,
            // 14, 22 give keys at 2 (right 10) and 14 (right 22).
            ++counter;
            if (!(counter & 1) || !topRow)
                continue;
            int right = 0;
            for (int i = x + 1; i < width; ++i)
                if (row[i]) {
                    right = i;
                    break;
                }
            int below = 0;
            for (int j = y + 1; j < height; ++j)
                if (marks[(size_t)j * width + x]) {
                    below = j;
                    break;
                }
            if (!key(++keys, RECT{x, y, right, below}))
                return;
        }
    }
}
