#!/usr/bin/env python3
"""Draws the editor's icons and decorative bitmaps.

Usage: haldur_art.py OUTDIR

Writes OUTDIR/icon<ID>.ico (32-bit with AND mask, 16, 32 and 48 pixels) and
OUTDIR/bitmap<ID>.bmp (24-bit).  The decorative bitmaps are painted with white
as the transparent colour, so their background is pure white and no drawn
pixel is ever pure white; anti-aliased edges are blended with the dialog face
colour so they lie cleanly on the dialog.

Only the standard library is used.  Every picture is a list of filled shapes
in a unit square, rendered with 4 x 4 supersampling.
"""
import math
import os
import struct
import sys

FACE = (240, 240, 240)      # dialog background the decorations lie on
PURPLE = (142, 53, 147)
SS = 4                      # supersampling per axis


# ---- shapes -----------------------------------------------------------------
# Each shape is (bbox, inside(x, y) -> bool, colour) in unit coordinates;
# colour is an (r, g, b) tuple or a function of (x, y) giving one.

def _c(col):
    return col if callable(col) else (lambda x, y: col)


def rect(x0, y0, x1, y1, col, r=0.0):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        if r <= 0:
            return True
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return ((x0, y0, x1, y1), inside, _c(col))


def ellipse(cx, cy, rx, ry, col):
    def inside(x, y):
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
    return ((cx - rx, cy - ry, cx + rx, cy + ry), inside, _c(col))


def circle(cx, cy, r, col):
    return ellipse(cx, cy, r, r, col)


def ring(cx, cy, r0, r1, col, a0=None, a1=None):
    """Annulus between radii r0 < r1; optionally only angles a0..a1 (degrees,
    counter-clockwise from +x with y pointing down the picture)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d < r0 or d > r1:
            return False
        if a0 is None:
            return True
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    return ((cx - r1, cy - r1, cx + r1, cy + r1), inside, _c(col))


def polygon(pts, col):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]

    def inside(x, y):
        c = False
        n = len(pts)
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y):
                if x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
            j = i
        return c
    return ((min(xs), min(ys), max(xs), max(ys)), inside, _c(col))


def line(x0, y0, x1, y1, w, col):
    """A stroke with round caps."""
    h = w / 2.0
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= h * h
    return ((min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h), inside, _c(col))


def vgrad(y0, y1, c0, c1):
    def col(x, y):
        t = 0.0 if y1 == y0 else max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))
    return col


def hgrad(x0, x1, c0, c1):
    def col(x, y):
        t = 0.0 if x1 == x0 else max(0.0, min(1.0, (x - x0) / (x1 - x0)))
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))
    return col


def shade(col, f):
    return tuple(max(0, min(255, int(c * f))) for c in col)


# ---- renderer ---------------------------------------------------------------

def render(shapes, w, h, unit_w=None, unit_h=None):
    """Returns rows of (r, g, b, a) floats 0..1 (a = coverage).  Shapes use
    unit coordinates: x in 0..unit_w, y in 0..unit_h (default: the square
    picture 0..1; wide pictures give their own units)."""
    uw = unit_w or 1.0
    uh = unit_h or 1.0
    W, H = w * SS, h * SS
    sx, sy = uw / W, uh / H
    # Supersampled buffer: colour and alpha per sample.
    buf = [[None] * W for _ in range(H)]
    for (bx0, by0, bx1, by1), inside, col in shapes:
        i0 = max(0, int(bx0 / sx) - 1)
        i1 = min(W, int(bx1 / sx) + 2)
        j0 = max(0, int(by0 / sy) - 1)
        j1 = min(H, int(by1 / sy) + 2)
        for j in range(j0, j1):
            y = (j + 0.5) * sy
            row = buf[j]
            for i in range(i0, i1):
                x = (i + 0.5) * sx
                if inside(x, y):
                    row[i] = col(x, y)
    out = []
    for j in range(h):
        orow = []
        for i in range(w):
            r = g = b = n = 0
            for jj in range(j * SS, j * SS + SS):
                for ii in range(i * SS, i * SS + SS):
                    c = buf[jj][ii]
                    if c is not None:
                        r += c[0]; g += c[1]; b += c[2]; n += 1
            if n:
                orow.append((r / n, g / n, b / n, n / (SS * SS)))
            else:
                orow.append((0, 0, 0, 0.0))
        out.append(orow)
    return out


# ---- file writers -------------------------------------------------------------

def ico_image(px):
    """One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, AND mask."""
    h = len(px)
    w = len(px[0])
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((w + 31) // 32) * 4
    for row in reversed(px):
        bits = bytearray(mask_stride)
        for i, (r, g, b, a) in enumerate(row):
            A = int(round(a * 255))
            xor += bytes((int(round(b)), int(round(g)), int(round(r)), A)) if A else b'\0\0\0\0'
            if A == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    hdr = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return hdr + bytes(xor) + bytes(mask)


def write_ico(path, images):
    count = len(images)
    head = struct.pack('<HHH', 0, 1, count)
    offset = 6 + 16 * count
    entries = b''
    data = b''
    for px in images:
        img = ico_image(px)
        w = len(px[0])
        h = len(px)
        entries += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(img), offset + len(data))
        data += img
    with open(path, 'wb') as f:
        f.write(head + entries + data)


def write_bmp(path, px, background=(255, 255, 255), blend=FACE):
    """24-bit bitmap.  Uncovered pixels get the background colour; partly
    covered ones are blended with `blend` and kept off pure white."""
    h = len(px)
    w = len(px[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(px):
        line_ = bytearray()
        for (r, g, b, a) in row:
            if a <= 0.0:
                c = background
            else:
                c = tuple(int(round(v * a + f * (1 - a))) for v, f in zip((r, g, b), blend))
                if c == (255, 255, 255):
                    c = (254, 254, 254)
            line_ += bytes((c[2], c[1], c[0]))
        line_ += b'\0' * (stride - len(line_))
        data += line_
    fh = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54)
    ih = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(fh + ih + bytes(data))


# ---- pictures -------------------------------------------------------------------

INK = (40, 40, 48)


def sheet(x0, y0, x1, y1, lines=4, fold=0.0):
    """A sheet of paper with text lines."""
    # A dark outline and dark text lines, so that the greyed look of a disabled
    # button (which keeps only the dark pixels) still shows the sheet.
    s = [rect(x0 - 0.05, y0 - 0.05, x1 + 0.05, y1 + 0.05, (60, 60, 72), 0.04),
         rect(x0, y0, x1, y1, (252, 252, 250), 0.015)]
    lh = (y1 - y0) / (lines + 1)
    for k in range(lines):
        y = y0 + lh * (k + 1)
        s.append(line(x0 + 0.07, y, x1 - 0.07 - (0.12 if k == lines - 1 else 0), y, 0.05, (70, 85, 130)))
    return s


def printer_shapes():
    body = vgrad(0.40, 0.85, (120, 130, 150), (60, 66, 82))
    return (sheet(0.27, 0.08, 0.73, 0.50, lines=3)
            + [rect(0.06, 0.38, 0.94, 0.86, (30, 32, 40), 0.08),
               rect(0.09, 0.41, 0.91, 0.83, body, 0.06),
               rect(0.20, 0.44, 0.80, 0.50, (25, 25, 30), 0.02),
               rect(0.16, 0.62, 0.60, 0.74, (150, 230, 170), 0.02),
               rect(0.16, 0.62, 0.60, 0.74, vgrad(0.62, 0.74, (160, 235, 175), (90, 170, 110)), 0.02),
               circle(0.72, 0.68, 0.055, (230, 70, 60)),
               circle(0.84, 0.68, 0.055, (80, 200, 90))])


def pic_program():
    return printer_shapes() + [rect(0.06, 0.86, 0.94, 0.90, PURPLE, 0.02)]


def pic_delete():
    red = vgrad(0.1, 0.9, (240, 80, 70), (170, 20, 20))
    return [line(0.2, 0.2, 0.8, 0.8, 0.26, (110, 10, 10)), line(0.8, 0.2, 0.2, 0.8, 0.26, (110, 10, 10)),
            line(0.2, 0.2, 0.8, 0.8, 0.18, red), line(0.8, 0.2, 0.2, 0.8, 0.18, red)]


def pic_logos():
    return [rect(0.06, 0.14, 0.94, 0.86, (90, 70, 40), 0.04),
            rect(0.11, 0.19, 0.89, 0.81, vgrad(0.19, 0.81, (120, 190, 245), (215, 240, 255)), 0.02),
            circle(0.70, 0.36, 0.09, (255, 205, 40)),
            polygon([(0.11, 0.81), (0.38, 0.44), (0.58, 0.70), (0.68, 0.58), (0.89, 0.81)], (60, 150, 70)),
            polygon([(0.38, 0.44), (0.46, 0.55), (0.30, 0.55)], (235, 245, 235))]


def pic_search():
    return [line(0.60, 0.60, 0.88, 0.88, 0.17, (60, 45, 30)),
            line(0.60, 0.60, 0.86, 0.86, 0.11, (150, 100, 50)),
            circle(0.40, 0.40, 0.32, (50, 55, 70)),
            circle(0.40, 0.40, 0.25, vgrad(0.15, 0.65, (215, 240, 255), (140, 190, 235))),
            ellipse(0.33, 0.31, 0.09, 0.05, (245, 250, 255))]


def pic_copy():
    return sheet(0.10, 0.06, 0.62, 0.70, lines=4) + sheet(0.38, 0.30, 0.90, 0.94, lines=4)


def pic_modify():
    return (sheet(0.08, 0.06, 0.62, 0.94, lines=6)
            + [polygon([(0.86, 0.12), (0.96, 0.22), (0.46, 0.72), (0.36, 0.62)], (40, 40, 40)),
               polygon([(0.86, 0.16), (0.92, 0.22), (0.46, 0.68), (0.40, 0.62)], (250, 190, 40)),
               polygon([(0.36, 0.62), (0.46, 0.72), (0.30, 0.78)], (230, 200, 160)),
               polygon([(0.33, 0.71), (0.37, 0.75), (0.30, 0.78)], (30, 30, 30)),
               polygon([(0.86, 0.12), (0.96, 0.22), (0.91, 0.27), (0.81, 0.17)], (230, 110, 130))])


def pic_insert():
    g = vgrad(0.1, 0.9, (110, 210, 100), (30, 140, 40))
    return [rect(0.38, 0.10, 0.62, 0.90, (20, 90, 25), 0.06), rect(0.10, 0.38, 0.90, 0.62, (20, 90, 25), 0.06),
            rect(0.42, 0.14, 0.58, 0.86, g, 0.04), rect(0.14, 0.42, 0.86, 0.58, g, 0.04)]


def gear(cx, cy, r_out, r_in, teeth, col):
    pts = []
    n = teeth * 4
    for k in range(n):
        a = 2 * math.pi * k / n + math.pi / n
        r = r_out if (k % 4) in (0, 1) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts, col)


def pic_options():
    return [gear(0.5, 0.5, 0.46, 0.34, 8, (70, 80, 100)),
            gear(0.5, 0.5, 0.41, 0.30, 8, vgrad(0.1, 0.9, (120, 130, 150), (70, 80, 100))), circle(0.5, 0.5, 0.16, (70, 80, 100)), circle(0.5, 0.5, 0.11, (250, 250, 250))]


def pic_refresh():
    g = (40, 160, 60)
    d = (20, 100, 30)
    return [ring(0.5, 0.5, 0.24, 0.38, d, 30, 170), ring(0.5, 0.5, 0.27, 0.35, g, 32, 168),
            polygon([(0.16, 0.50), (0.48, 0.50), (0.32, 0.68)], g),
            ring(0.5, 0.5, 0.24, 0.38, d, 210, 350), ring(0.5, 0.5, 0.27, 0.35, g, 212, 348),
            polygon([(0.84, 0.50), (0.52, 0.50), (0.68, 0.32)], g)]


def pic_help():
    return [circle(0.5, 0.5, 0.46, (20, 60, 140)),
            circle(0.5, 0.5, 0.42, vgrad(0.1, 0.9, (90, 150, 235), (30, 80, 180))),
            ring(0.5, 0.38, 0.09, 0.19, (255, 255, 255), 340, 180),
            line(0.66, 0.42, 0.52, 0.52, 0.10, (250, 250, 250)),
            line(0.52, 0.52, 0.52, 0.60, 0.10, (250, 250, 250)),
            circle(0.52, 0.75, 0.065, (250, 250, 250))]


def cylinder(x0, x1, y0, y1, body, top):
    cx = (x0 + x1) / 2
    rx = (x1 - x0) / 2
    ry = rx * 0.32
    return [ellipse(cx, y1, rx + 0.02, ry + 0.02, (30, 40, 60)),
            rect(x0 - 0.02, y0, x1 + 0.02, y1, (30, 40, 60)),
            ellipse(cx, y0, rx + 0.02, ry + 0.02, (30, 40, 60)),
            ellipse(cx, y1, rx, ry, body),
            rect(x0, y0, x1, y1, body),
            ellipse(cx, y0, rx, ry, top)]


def pic_new_database():
    body = hgrad(0.08, 0.70, (120, 150, 200), (50, 75, 130))
    shapes = cylinder(0.08, 0.70, 0.22, 0.78, body, (175, 200, 235))
    g = (40, 160, 60)
    shapes += [circle(0.74, 0.74, 0.22, (20, 90, 25)), circle(0.74, 0.74, 0.19, (60, 180, 70)),
               rect(0.715, 0.62, 0.765, 0.86, (250, 250, 250)), rect(0.62, 0.715, 0.86, 0.765, (250, 250, 250))]
    return shapes


def pic_zeroing():
    return (sheet(0.16, 0.04, 0.84, 0.96, lines=0)
            + [line(0.30, 0.26, 0.70, 0.26, 0.12, (180, 30, 40)),
               line(0.70, 0.26, 0.30, 0.74, 0.12, (180, 30, 40)),
               line(0.30, 0.74, 0.70, 0.74, 0.12, (180, 30, 40)),
               line(0.26, 0.88, 0.74, 0.88, 0.03, (120, 135, 170))])


def pic_ethernet():
    cable = (40, 90, 170)
    return [line(0.5, 0.60, 0.5, 0.98, 0.20, cable),
            rect(0.36, 0.50, 0.64, 0.70, (30, 60, 120), 0.04),
            rect(0.18, 0.06, 0.82, 0.56, (60, 60, 60), 0.05),
            rect(0.21, 0.09, 0.79, 0.53, vgrad(0.09, 0.53, (235, 235, 225), (180, 180, 170)), 0.04),
            rect(0.38, 0.53, 0.62, 0.62, (60, 60, 60)),
            ] + [rect(0.26 + k * 0.062, 0.11, 0.26 + k * 0.062 + 0.035, 0.30, (210, 170, 40)) for k in range(8)]


def pic_scroll_text():
    return [rect(0.04, 0.24, 0.96, 0.76, (30, 30, 35), 0.08),
            rect(0.09, 0.30, 0.91, 0.70, (15, 60, 25), 0.04),
            ] + [rect(0.14 + k * 0.13, 0.40, 0.14 + k * 0.13 + 0.08, 0.60, (110, 250, 120), 0.01) for k in range(5)] + [
            polygon([(0.30, 0.84), (0.30, 0.96), (0.18, 0.90)], PURPLE),
            line(0.30, 0.90, 0.80, 0.90, 0.05, PURPLE)]


def pic_save():
    return [rect(0.08, 0.08, 0.92, 0.92, (30, 50, 100), 0.06),
            rect(0.11, 0.11, 0.89, 0.89, vgrad(0.1, 0.9, (80, 120, 200), (40, 70, 150)), 0.04),
            rect(0.26, 0.11, 0.74, 0.40, (235, 235, 240)),
            rect(0.58, 0.15, 0.68, 0.36, (40, 70, 150)),
            rect(0.22, 0.54, 0.78, 0.89, (250, 250, 250), 0.02),
            line(0.30, 0.66, 0.70, 0.66, 0.03, (120, 135, 170)),
            line(0.30, 0.77, 0.70, 0.77, 0.03, (120, 135, 170))]


def pic_check():
    g = (30, 150, 50)
    return [line(0.16, 0.52, 0.40, 0.78, 0.16, (20, 90, 30)), line(0.40, 0.78, 0.86, 0.22, 0.16, (20, 90, 30)),
            line(0.18, 0.52, 0.40, 0.75, 0.10, g), line(0.40, 0.75, 0.84, 0.24, 0.10, g)]


def pic_cross():
    r = (200, 30, 35)
    return [line(0.20, 0.20, 0.80, 0.80, 0.18, (120, 15, 20)), line(0.80, 0.20, 0.20, 0.80, 0.18, (120, 15, 20)),
            line(0.22, 0.22, 0.78, 0.78, 0.11, r), line(0.78, 0.22, 0.22, 0.78, 0.11, r)]


def pic_add_logo():
    g = vgrad(0.5, 0.98, (110, 210, 100), (30, 140, 40))
    return (glyph_shapes(pic_logos, 0.0, 0.0, 0.86, 1)
            + [circle(0.75, 0.75, 0.24, (20, 90, 25)), circle(0.75, 0.75, 0.20, g),
               rect(0.72, 0.62, 0.78, 0.88, (250, 250, 250)), rect(0.62, 0.72, 0.88, 0.78, (250, 250, 250))])


def pic_delete_logo():
    r = vgrad(0.5, 0.98, (240, 80, 70), (170, 20, 20))
    return (glyph_shapes(pic_logos, 0.0, 0.0, 0.86, 1)
            + [circle(0.75, 0.75, 0.24, (110, 10, 10)), circle(0.75, 0.75, 0.20, r),
               line(0.66, 0.66, 0.84, 0.84, 0.06, (250, 250, 250)), line(0.84, 0.66, 0.66, 0.84, 0.06, (250, 250, 250))])


def wizard_picture():
    """The new-database wizard's picture: a column of database disks on a
    purple fade, 171 x 473 pixels (unit = the width)."""
    w, h = 171, 473
    u = h / w
    shapes = [rect(0, 0, 1, u, vgrad(0, u, (95, 35, 100), (215, 190, 220)))]
    for k in range(5):
        y0 = 0.28 + k * 0.50
        body = hgrad(0.22, 0.78, (150, 175, 220), (50, 75, 130))
        shapes += cylinder(0.22, 0.78, y0, y0 + 0.30, body, (190, 210, 240))
    return render(shapes, w, h, 1.0, u)


ICONS = {
    128: pic_program,
    191: pic_check,
    192: pic_cross,
    178: pic_delete,
    184: pic_logos,
    185: pic_search,
    186: pic_copy,
    187: pic_modify,
    188: pic_insert,
    189: pic_options,
    195: pic_refresh,
    200: pic_help,
    213: pic_new_database,
    230: pic_zeroing,
    235: pic_ethernet,
    256: pic_scroll_text,
    257: pic_save,
    193: pic_add_logo,
    194: pic_delete_logo,
}


def glyph_shapes(fn, x, y, size, unit_h):
    """Places a unit-square picture at (x, y) of `size` in a strip whose
    height is 1 unit = unit_h pixels (all coordinates in strip units)."""
    out = []
    for (bx0, by0, bx1, by1), inside, col in fn():
        out.append(((x + bx0 * size, y + by0 * size, x + bx1 * size, y + by1 * size),
                    (lambda ins: lambda px, py: ins((px - x) / size, (py - y) / size))(inside),
                    (lambda c: lambda px, py: c((px - x) / size, (py - y) / size))(col)))
    return out


def pic_list():
    shapes = []
    for k in range(4):
        y = 0.14 + k * 0.21
        shapes += [rect(0.08, y, 0.26, y + 0.14, PURPLE, 0.03), rect(0.34, y + 0.03, 0.92, y + 0.11, (70, 80, 100), 0.02)]
    return shapes


def pic_categories():
    return [rect(0.06, 0.20, 0.50, 0.36, (200, 150, 40), 0.04),
            rect(0.06, 0.28, 0.94, 0.86, (120, 80, 20), 0.05),
            rect(0.09, 0.31, 0.91, 0.83, vgrad(0.3, 0.85, (250, 210, 100), (225, 165, 50)), 0.04)]


def pic_values():
    return (sheet(0.12, 0.06, 0.70, 0.94, lines=5)
            + [circle(0.64, 0.60, 0.22, (50, 55, 70)), circle(0.64, 0.60, 0.16, (200, 230, 250)),
               line(0.80, 0.76, 0.94, 0.90, 0.10, (60, 45, 30))])


def header_strip(width, glyph):
    """A section header: glyph at the left margin and a fading rule along the
    bottom, on white (transparent)."""
    h = 24
    u = width / h  # strip is u units wide, 1 unit high
    shapes = glyph_shapes(glyph, 10 / h, 2 / h, 19 / h, h)
    shapes.append(rect(10 / h, 21.5 / h, (width - 6) / h, 23.5 / h,
                       hgrad(10 / h, (width - 6) / h, PURPLE, (215, 190, 220))))
    return render(shapes, width, h, u, 1.0)


WHITE = (255, 255, 255)


def about_banner(w, h):
    """The About box's banner: the printer in a white disc on a purple band
    fading to lilac, with three light rules."""
    u = w / h
    band = hgrad(0.0, u, PURPLE, (222, 200, 226))
    shapes = [rect(0.02, 0.08, u - 0.02, 0.92, band, 0.18),
              circle(0.5, 0.5, 0.40, WHITE)]
    shapes += glyph_shapes(printer_shapes, 0.18, 0.18, 0.64, h)
    for k, length in enumerate((0.62, 0.48, 0.55)):
        y = 0.30 + k * 0.20
        shapes.append(line(1.15, y, 1.15 + (u - 1.5) * length, y, 0.07, (250, 246, 252)))
    return render(shapes, w, h, u, 1.0)


def about_picture(w, h):
    """The About box's side picture: a long receipt leaving the printer."""
    v = h / w  # the picture is 1 unit wide and v units high
    paper = [rect(0.20, 0.04, 0.80, v * 0.70, (60, 60, 72), 0.03),
             rect(0.23, 0.07, 0.77, v * 0.70, (252, 252, 250), 0.02)]
    y = 0.20
    k = 0
    while y < v * 0.64:
        right = 0.70 - (0.18 if k % 3 == 2 else 0.0)
        paper.append(line(0.30, y, right, y, 0.04, (70, 85, 130) if k % 4 else PURPLE))
        y += 0.11
        k += 1
    body = vgrad(v * 0.66, v * 0.96, (120, 130, 150), (60, 66, 82))
    printer = [rect(0.04, v * 0.64, 0.96, v * 0.97, (30, 32, 40), 0.08),
               rect(0.07, v * 0.65, 0.93, v * 0.955, body, 0.06),
               rect(0.16, v * 0.675, 0.84, v * 0.695, (25, 25, 30), 0.01),
               rect(0.16, v * 0.76, 0.60, v * 0.84, vgrad(v * 0.76, v * 0.84, (160, 235, 175), (90, 170, 110)), 0.02),
               circle(0.72, v * 0.80, 0.055, (230, 70, 60)),
               circle(0.84, v * 0.80, 0.055, (80, 200, 90)),
               rect(0.04, v * 0.975, 0.96, v * 0.995, PURPLE, 0.01)]
    return render(paper + printer, w, h, 1.0, v)


def lamps():
    shapes = []
    for k, col in enumerate(((210, 40, 35), (40, 175, 60))):
        cx = k + 0.5
        shapes += [circle(cx, 0.5, 0.40, shade(col, 0.55)), circle(cx, 0.5, 0.33, col),
                   circle(cx - 0.1, 0.38, 0.11, shade(col, 1.6))]
    return render(shapes, 32, 16, 2.0, 1.0)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(out, exist_ok=True)
    for rid, fn in ICONS.items():
        shapes = fn()
        big = render(shapes, 48, 48)
        images = [render(shapes, 16, 16), render(shapes, 32, 32), big]
        write_ico(os.path.join(out, 'icon%d.ico' % rid), images)
    # Decorative pictures of the main window.
    write_bmp(os.path.join(out, 'bitmap148.bmp'),
              render(printer_shapes(), 40, 40))
    write_bmp(os.path.join(out, 'bitmap154.bmp'), header_strip(124, pic_categories))
    write_bmp(os.path.join(out, 'bitmap155.bmp'), header_strip(258, pic_list))
    write_bmp(os.path.join(out, 'bitmap156.bmp'), header_strip(266, pic_values))
    write_bmp(os.path.join(out, 'bitmap157.bmp'), header_strip(186, pic_options))
    # The About box's pictures lie on white and are copied opaque.
    write_bmp(os.path.join(out, 'bitmap206.bmp'), about_banner(196, 47), blend=WHITE)
    write_bmp(os.path.join(out, 'bitmap207.bmp'), about_picture(122, 189), blend=WHITE)
    # The new-database wizard's picture.
    write_bmp(os.path.join(out, 'bitmap212.bmp'), wizard_picture())
    # The zeroing list's lamps, red (off) and green (on), on magenta (transparent).
    write_bmp(os.path.join(out, 'bitmap229.bmp'), lamps(), background=(255, 0, 255))


if __name__ == '__main__':
    main()
