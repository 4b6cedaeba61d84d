// The pointer's cursor as the X server shows it, for the tests that run on an X server of
// their own (a suite named "...OnXServer": platform/testing/main). The offscreen platform
// keeps a cursor per window but shows none; only the server tells what a person sees, the
// cursor of the X window under the pointer or, where that window has none, its parent's
// (without a window manager, the server's own black X).
#pragma once

#include <QPoint>

#include <string>
#include <vector>

struct ScreenCursor {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;  // ARGB
    std::string name;                   // the cursor theme's name, when it has one
    bool operator==(const ScreenCursor& o) const
    {
        return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
    }
    bool operator!=(const ScreenCursor& o) const { return !(*this == o); }
};

// True when Qt runs on an X server (the xcb platform).
bool OnXServer();
// Moves the pointer to `global` (screen pixels), lets Qt handle what the move told it and
// reads the cursor the server shows there.
ScreenCursor ScreenCursorAt(const QPoint& global);
// The arrow as Qt shows it on this server, read once over a window of its own (a test reads
// it before it waits on anything).
const ScreenCursor& ScreenArrow();
// The server's own cursor, shown over no window of the program, read once.
const ScreenCursor& ScreenDefaultCursor();
// The cursor in a few words, for a failure message: "the arrow", "the X server's default
// cursor", else its name and size.
std::string DescribeScreenCursor(const ScreenCursor& c);
