#!/usr/bin/env python3
"""Draws the journal viewer's icon and its emblem bitmap.

Usage: murvant_art.py OUTDIR

Writes OUTDIR/icon128.ico and OUTDIR/bitmap141.bmp (white is its transparent
colour).  The shape primitives and file writers are the editor's picture
generator's.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'HaldurXG', 'art'))
import haldur_art as art  # noqa: E402

PURPLE = (156, 60, 156)
GREEN = (49, 178, 74)
PAPER = (250, 248, 236)
INK = (60, 60, 70)


def roll_shapes(x0, y0, x1, y1):
    """A receipt roll unwinding into a strip with printed lines."""
    w = x1 - x0
    h = y1 - y0
    s = [art.rect(x0 + 0.10 * w, y0 + 0.05 * h, x0 + 0.62 * w, y1 - 0.02 * h, (170, 170, 160), 0.02 * w),
         art.rect(x0 + 0.12 * w, y0 + 0.06 * h, x0 + 0.60 * w, y1 - 0.04 * h, PAPER, 0.02 * w),
         art.ellipse(x0 + 0.36 * w, y0 + 0.08 * h, 0.27 * w, 0.07 * h, PURPLE),
         art.ellipse(x0 + 0.36 * w, y0 + 0.08 * h, 0.08 * w, 0.03 * h, (230, 210, 230))]
    for k in range(7):
        yy = y0 + (0.24 + k * 0.095) * h
        s.append(art.rect(x0 + 0.17 * w, yy, x0 + (0.55 if k % 3 else 0.42) * w, yy + 0.03 * h, INK))
    return s


def lens_shapes(cx, cy, r):
    return [art.line(cx + 0.6 * r, cy + 0.6 * r, cx + 1.5 * r, cy + 1.5 * r, 0.28 * r, GREEN),
            art.ring(cx, cy, 0.78 * r, r, GREEN),
            art.circle(cx, cy, 0.78 * r, (210, 240, 220))]


def icon_shapes():
    return roll_shapes(0.0, 0.0, 1.0, 1.0) + lens_shapes(0.62, 0.55, 0.22)


def emblem():
    # 201 x 186 pixels, drawn at (10, 10) of the main window: the roll and the lens above
    # three bands across the whole width (rows 130 to 186), which the window's own bands
    # (client rows 140 to 196) carry on to its edges.
    w, h = 201, 186
    uw, uh = w / h, 1.0
    shapes = roll_shapes(0.30, 0.02, 0.95, 0.66) + lens_shapes(0.80, 0.40, 0.14)
    for (top, bottom), col in zip(((130, 152), (152, 169), (169, 186)), (PURPLE, GREEN, PURPLE)):
        shapes.append(art.rect(0.0, top / h, uw, bottom / h, col))
    return art.render(shapes, w, h, uw, uh)


def banner():
    # 210 x 70 pixels: the roll lying on its side between two green bands.
    uw, uh = 3.0, 1.0
    shapes = [art.rect(0.0, 0.05, uw, 0.2, GREEN, 0.05), art.rect(0.0, 0.8, uw, 0.95, GREEN, 0.05)]
    for k in range(9):
        x = 0.25 + k * 0.3
        shapes.append(art.rect(x, 0.35, x + 0.2, 0.65, PURPLE if k % 2 else INK, 0.04))
    return art.render(shapes, 210, 70, uw, uh)


def picture():
    # 120 x 180 pixels: the emblem's roll and lens, standing.
    uw, uh = 1.0, 1.5
    shapes = roll_shapes(0.05, 0.05, 0.95, 1.45) + lens_shapes(0.66, 0.9, 0.26)
    return art.render(shapes, 120, 180, uw, uh)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(out, exist_ok=True)
    shapes = icon_shapes()
    art.write_ico(os.path.join(out, 'icon128.ico'),
                  [art.render(shapes, n, n) for n in (16, 32, 48)])
    art.write_bmp(os.path.join(out, 'bitmap141.bmp'), emblem())
    art.write_bmp(os.path.join(out, 'bitmap155.bmp'), banner())
    art.write_bmp(os.path.join(out, 'bitmap156.bmp'), picture())


if __name__ == '__main__':
    main()
