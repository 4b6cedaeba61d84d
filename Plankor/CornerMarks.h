// The keys of a keyboard picture: every key has a pure-red pixel at each of its corners,
// and rows of top corners and rows of bottom corners alternate.
#pragma once

#include "stdafx.h"

#include <functional>

// One byte per pixel of a `width` x `height` picture, 1 where the pixel is a corner mark.
std::vector<unsigned char> ReadCornerMarks(CDC& dc, int width, int height);

// Calls `key` with the number (from 1, reading order) and the raw rectangle of every key:
// its top-left mark, the x of the next mark right of it (0 when none) and the y of the next
// mark below it (0 when none). Stops when `key` returns false.
void ForEachMarkedKey(const std::vector<unsigned char>& marks, int width, int height,
                      const std::function<bool(int, const RECT&)>& key);
