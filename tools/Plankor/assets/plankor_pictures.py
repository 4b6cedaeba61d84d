#!/usr/bin/env python3
"""Draws the keyboard designer's pictures.

Usage: plankor_pictures.py OUTDIR

Writes OUTDIR/bitmap<ID>.bmp (24-bit), OUTDIR/icon<ID>.ico and
OUTDIR/cursor<ID>.cur.

Keyboard pictures are drawn on magenta RGB(255, 0, 255), the colour the main
window leaves transparent.  Every key carries four pure-red RGB(255, 0, 0)
pixels at its corners: the grid scan of the designer finds the keys by them,
so the key geometry below is what the program shows.  No other pixel of a
keyboard picture is pure red.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'HaldurXG', 'art'))
import haldur_art as art  # noqa: E402  (icon shapes and the .ico writer)

MAGENTA = (255, 0, 255)
MARKER = (255, 0, 0)
WHITE = (255, 255, 255)
FACE = (240, 240, 240)

# Keyboard pictures: model -> (resource id, width, height, key lefts, row tops,
# key width(s), key height, picture offset x).  Lefts and tops are client
# coordinates of the main window; the picture lies at (offset, 50).
def _steps(a, b, step):
    return list(range(a, b + 1, step))


KEYBOARDS = {
    0: (131, 551, 550, [246, 301, 356, 411, 466], _steps(171, 501, 55), 42, 42, 0),
    1: (161, 642, 534, _steps(324, 549, 45), _steps(209, 479, 45), 35, 35, 0),
    2: (246, 651, 527, _steps(133, 583, 50), _steps(189, 489, 50), 37, 29, 0),
    3: (288, 642, 534, _steps(324, 549, 45), _steps(209, 479, 45), 35, 35, 0),
    4: (275, 738, 498, [79, 142, 205, 268, 331, 394, 491, 539, 587, 635], _steps(238, 473, 47),
        {491: 31, 539: 31, 587: 31}, 31, 0),
    5: (290, 651, 546, _steps(328, 553, 45), _steps(237, 507, 45), 35, 35, 0),
    6: (294, 649, 540, _steps(374, 566, 32), _steps(254, 478, 32), 23, 23, 0),
    7: (302, 551, 550, [246, 301, 356, 411, 466], _steps(61, 501, 55), 42, 42, 0),
    8: (346, 550, 421, [289, 345, 400, 455, 510, 565], _steps(169, 389, 55), 42, 42, 100),
}

# Display of the keyboards with display: model -> (client rectangle, first
# resource with the keyboard image shown, first resource without it).
DISPLAYS = {2: ((109, 89, 226, 176), 253, 259), 4: ((623, 126, 702, 199), 276, 282)}

# Overlays: (merged shapes 1, 2, 3 ids), (split ids), sizes, key size, pitch.
OVERLAYS = [
    ((214, 215, 216), (217, 218, 219), (103, 48), 42, 55),
    ((234, 236, 238), (235, 237, 239), (86, 41), 35, 45),
    ((247, 249, 251), (248, 250, 252), (98, 48), 37, 50),
    ((296, 298, 300), (297, 299, 301), (61, 29), 23, 32),
]

# Panel-key pictures of the touch model (face, background and text of each panel key).
PANEL_PICTURES = [330, 331, 332, 333, 329, 335, 336, 337, 338, 334, 339, 340, 341, 342, 343]


class Canvas:
    def __init__(self, w, h, colour):
        self.w = w
        self.h = h
        self.rows = [bytearray(bytes(colour) * w) for _ in range(h)]

    def rect(self, x0, y0, x1, y1, colour):
        """Fills [x0, x1) x [y0, y1), clipped."""
        x0, x1 = max(0, x0), min(self.w, x1)
        y0, y1 = max(0, y0), min(self.h, y1)
        if x0 >= x1:
            return
        run = bytes(colour) * (x1 - x0)
        for y in range(y0, y1):
            self.rows[y][x0 * 3:x1 * 3] = run

    def frame(self, x0, y0, x1, y1, colour, t=1):
        self.rect(x0, y0, x1, y0 + t, colour)
        self.rect(x0, y1 - t, x1, y1, colour)
        self.rect(x0, y0, x0 + t, y1, colour)
        self.rect(x1 - t, y0, x1, y1, colour)

    def rounded(self, x0, y0, x1, y1, r, colour):
        for y in range(y0, y1):
            dy = max(y0 + r - y - 0.5, y - (y1 - r) + 0.5, 0)
            inset = 0
            if dy > 0:
                inset = int(r - (max(r * r - dy * dy, 0)) ** 0.5 + 0.5)
            self.rect(x0 + inset, y, x1 - inset, y + 1, colour)

    def pixel(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x * 3:x * 3 + 3] = bytes(colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i // n
            y = y0 + (y1 - y0) * i // n
            self.rect(x - width // 2, y - width // 2, x - width // 2 + width, y - width // 2 + width, colour)

    def text(self, x, y, s, colour, scale=1):
        for ch in s:
            glyph = FONT.get(ch.upper())
            if glyph:
                for gy, bits in enumerate(glyph):
                    for gx, b in enumerate(bits):
                        if b == '#':
                            self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 4 * scale

    def save(self, path):
        stride = (self.w * 3 + 3) & ~3
        data = bytearray()
        pad = b'\0' * (stride - self.w * 3)
        for row in reversed(self.rows):
            bgr = bytearray(row)
            bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
            data += bgr + pad
        fh = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54)
        ih = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(data), 3780, 3780, 0, 0)
        with open(path, 'wb') as f:
            f.write(fh + ih + bytes(data))


# A 3 x 5 pixel font for the few texts of the pictures.
FONT = {
    '0': ['###', '#.#', '#.#', '#.#', '###'], '1': ['.#.', '##.', '.#.', '.#.', '###'],
    '2': ['###', '..#', '###', '#..', '###'], '3': ['###', '..#', '.##', '..#', '###'],
    '4': ['#.#', '#.#', '###', '..#', '..#'], '5': ['###', '#..', '###', '..#', '###'],
    '6': ['###', '#..', '###', '#.#', '###'], '7': ['###', '..#', '..#', '..#', '..#'],
    '8': ['###', '#.#', '###', '#.#', '###'], '9': ['###', '#.#', '###', '..#', '###'],
    'P': ['###', '#.#', '###', '#..', '#..'], 'L': ['#..', '#..', '#..', '#..', '###'],
    'U': ['#.#', '#.#', '#.#', '#.#', '###'], 'K': ['#.#', '##.', '#..', '##.', '#.#'],
    'T': ['###', '.#.', '.#.', '.#.', '.#.'], 'O': ['###', '#.#', '#.#', '#.#', '###'],
    'A': ['###', '#.#', '###', '#.#', '#.#'], 'E': ['###', '#..', '##.', '#..', '###'],
    'S': ['###', '#..', '###', '..#', '###'], 'N': ['##.', '#.#', '#.#', '#.#', '#.#'],
    'R': ['##.', '#.#', '##.', '#.#', '#.#'], 'D': ['##.', '#.#', '#.#', '#.#', '##.'],
    'I': ['###', '.#.', '.#.', '.#.', '###'], 'Y': ['#.#', '#.#', '.#.', '.#.', '.#.'],
    'V': ['#.#', '#.#', '#.#', '#.#', '.#.'], 'C': ['###', '#..', '#..', '#..', '###'],
    ':': ['...', '.#.', '...', '.#.', '...'], '.': ['...', '...', '...', '...', '.#.'],
    ' ': ['...', '...', '...', '...', '...'], '-': ['...', '...', '###', '...', '...'],
}

BODY = (72, 76, 84)
BODY_EDGE = (44, 46, 52)
CAP = (214, 216, 222)
CAP_TOP = (236, 237, 241)
CAP_SHADOW = (120, 124, 132)


def key_cap(cv, x, y, w, h, cap=CAP, top=CAP_TOP):
    """One key with its corner markers; (x, y) is its top-left pixel."""
    cv.rect(x, y, x + w, y + h, CAP_SHADOW)
    cv.rect(x + 1, y + 1, x + w - 2, y + h - 3, cap)
    cv.rect(x + 3, y + 3, x + w - 4, y + h - 6, top)
    for px, py in ((x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)):
        cv.pixel(px, py, MARKER)


def keys_of(model):
    rid, w, h, lefts, tops, kw, kh, shift = KEYBOARDS[model]
    out = []
    for t in tops:
        for l in lefts:
            width = kw.get(l, 46) if isinstance(kw, dict) else kw
            out.append((l - shift, t - 50, width, kh))
    return out


def keyboard_picture(model):
    rid, w, h, *_ = KEYBOARDS[model]
    cv = Canvas(w, h, MAGENTA)
    keys = keys_of(model)
    kx0 = min(k[0] for k in keys)
    ky0 = min(k[1] for k in keys)
    kx1 = max(k[0] + k[2] for k in keys)
    ky1 = max(k[1] + k[3] for k in keys)
    integrated = model in (1, 3, 5, 6, 8)
    if integrated:
        # A printer with its keypad: paper slot above, keypad at the front.
        bx0, by0, bx1, by1 = max(4, kx0 - 200), 8, min(w - 4, kx1 + 30), min(h - 4, ky1 + 30)
        cv.rounded(bx0, by0, bx1, by1, 18, BODY_EDGE)
        cv.rounded(bx0 + 3, by0 + 3, bx1 - 3, by1 - 3, 16, BODY)
        cv.rect(bx0 + 30, by0 + 24, bx1 - 30, by0 + 34, (20, 20, 24))
        cv.rect(bx0 + 60, by0 + 4, bx1 - 60, by0 + 28, (250, 250, 246))
        cv.rounded(bx0 + 20, ky0 - 40, kx0 - 24, ky0 + 60, 6, (30, 40, 36))
        cv.rect(bx0 + 26, ky0 - 34, kx0 - 30, ky0 + 54, (110, 170, 120))
        cv.text(bx0 + 32, ky0 - 26, 'TOT 0.00', (20, 50, 30), 3)
    elif model == 7:
        # A touch panel: a screen with five panels of tiles.
        cv.rounded(kx0 - 40, 2, kx1 + 40, ky1 + 40, 14, BODY_EDGE)
        cv.rect(kx0 - 20, 6, kx1 + 20, ky1 + 10, (26, 36, 58))
    else:
        cv.rounded(kx0 - 30, ky0 - 30, kx1 + 30, ky1 + 30, 16, BODY_EDGE)
        cv.rounded(kx0 - 26, ky0 - 26, kx1 + 26, ky1 + 26, 14, BODY)
    if model in DISPLAYS:
        (l, t, r, b), _, _ = DISPLAYS[model]
        top = min(t - 50 - 20, ky0 - 30)
        cv.rounded(l - 20, top, r + 20, b - 50 + 20, 10, BODY_EDGE)
        cv.rect(l - 4, t - 54, r + 4, b - 46, (20, 20, 24))
    for i, (x, y, kw, kh) in enumerate(keys):
        if model == 7 and i % 45 >= 40:
            key_cap(cv, x, y, kw, kh, (230, 180, 90), (250, 210, 130))
        elif model == 7:
            key_cap(cv, x, y, kw, kh, (90, 130, 200), (130, 170, 230))
        else:
            key_cap(cv, x, y, kw, kh)
    return cv


def pc_keyboard_picture():
    """The 102-key keyboard of the default project that has no key layout: caps drawn
    without corner markers, so the designer finds no keys on it."""
    unit, gap = 26, 3
    rows = [  # widths in units of a key, 0 for a gap
        [1, .5, 1, 1, 1, 1, .5, 1, 1, 1, 1, .5, 1, 1, 1, 1, .25, 1, 1, 1],
        [1] * 13 + [2, .25, 1, 1, 1, .25, 1, 1, 1, 1],
        [1.5] + [1] * 12 + [1.5, .25, 1, 1, 1, .25, 1, 1, 1, 1],
        [1.75] + [1] * 12 + [1.25, 4.25, 1, 1, 1, 1],
        [1.25] + [1] * 11 + [2.75, 1.25, 1, 1.25, 1, 1, 1, 1],
        [1.5, 1, 1.5, 7, 1.5, 1, 1.5, .25, 1, 1, 1, .25, 2, 1, 1],
    ]
    gaps = {(0, 1), (0, 6), (0, 11), (0, 16), (1, 14), (1, 18), (2, 14), (2, 18), (3, 14), (4, 15),
            (5, 7), (5, 11)}
    w, h = 640, 250
    cv = Canvas(w, h, MAGENTA)
    cv.rounded(8, 8, w - 8, h - 8, 16, BODY_EDGE)
    cv.rounded(12, 12, w - 12, h - 12, 14, BODY)
    y = 28
    for r, widths in enumerate(rows):
        x = 26
        for i, kw in enumerate(widths):
            px = int(kw * unit)
            if (r, i) not in gaps:
                cv.rect(x, y, x + px - gap, y + unit - gap, CAP_SHADOW)
                cv.rect(x + 1, y + 1, x + px - gap - 2, y + unit - gap - 3, CAP)
                cv.rect(x + 3, y + 3, x + px - gap - 4, y + unit - gap - 6, CAP_TOP)
            x += px
        y += unit + (8 if r == 0 else 2)
    return cv


def overlay(size, key, pitch, shape, split):
    """Merged (one big cap) or split (the single caps) overlay of shape 1-3."""
    w, h = size
    cv = Canvas(w, h, BODY)
    across = 2 if shape in (1, 3) else 1
    down = 2 if shape in (2, 3) else 1
    span_w = key + pitch * (across - 1)
    span_h = key + pitch * (down - 1)
    x0 = max(0, (w - span_w) // 2)
    y0 = max(0, (h - span_h) // 2)
    if split:
        for j in range(down):
            for i in range(across):
                key_cap(cv, x0 + i * pitch, y0 + j * pitch, key, key)
    else:
        key_cap(cv, x0, y0, min(span_w, w - x0), min(span_h, h - y0))
    return cv


def display_picture(w, h, state, lit):
    cv = Canvas(w, h, (20, 20, 24))
    bg = (150, 200, 150) if lit else (180, 186, 180)
    ink = (20, 60, 30) if lit else (70, 74, 70)
    cv.rect(3, 3, w - 3, h - 3, bg)
    scale = 2 if w < 100 else 3
    cv.text(8, 8, 'DISP %d' % (state + 1), ink, scale)
    for i in range(6):
        colour = ink if i <= state else (bg[0] - 30, bg[1] - 30, bg[2] - 30)
        cv.rect(8 + i * (w - 16) // 6, h - 20, 6 + (i + 1) * (w - 16) // 6, h - 10, colour)
    return cv


def panel_picture(index):
    """The faces of the touch keyboard's panel keys, in the order of PANEL_PICTURES: the
    finished faces of panels 1-5, then their backgrounds, then their text layers."""
    part, panel = divmod(index, 5)
    cv = Canvas(165, 165, (230, 180, 90))
    cv.rect(8, 8, 157, 157, (250, 210, 130))
    if part != 1:      # the background has no text
        cv.text(23, 68, 'PAN %d' % (panel + 1), (60, 40, 10), 6)
    return cv


def emblem():
    """Bitmap 182: a small keyboard emblem on white (transparent)."""
    cv = Canvas(120, 150, WHITE)
    cv.rounded(10, 30, 110, 120, 10, BODY_EDGE)
    cv.rounded(13, 33, 107, 117, 8, BODY)
    for j in range(4):
        for i in range(5):
            cv.rect(20 + i * 18, 42 + j * 18, 34 + i * 18, 56 + j * 18, CAP)
    cv.text(22, 128, 'PLANKOR', (60, 60, 120), 2)
    return cv


def about_banner():
    """Bitmap 195: the About box's banner."""
    cv = Canvas(240, 50, WHITE)
    cv.rect(0, 40, 240, 44, (156, 60, 156))
    cv.text(4, 8, 'PLANKOR', (156, 60, 156), 4)
    return cv


def about_picture():
    """Bitmap 196: the About box's picture, a keyboard seen from above."""
    cv = Canvas(120, 180, WHITE)
    cv.rounded(6, 20, 114, 170, 10, BODY_EDGE)
    cv.rounded(9, 23, 111, 167, 8, BODY)
    for j in range(7):
        for i in range(5):
            cv.rect(16 + i * 19, 32 + j * 19, 30 + i * 19, 46 + j * 19, CAP)
    return cv


def union_bitmap():
    """Bitmap 221 of the Union Mode button: two keys joining, on RGB(192, 192, 192)."""
    cv = Canvas(32, 32, (192, 192, 192))
    cv.rect(3, 8, 14, 24, CAP_SHADOW)
    cv.rect(4, 9, 13, 22, CAP)
    cv.rect(18, 8, 29, 24, CAP_SHADOW)
    cv.rect(19, 9, 28, 22, CAP)
    cv.line(12, 16, 20, 16, (30, 90, 200), 2)
    return cv


# ---- icons and cursors ---------------------------------------------------------

def pic_keyboard():
    shapes = [art.rect(0.04, 0.22, 0.96, 0.82, (60, 64, 72), 0.06)]
    for j in range(3):
        for i in range(5):
            x = 0.1 + i * 0.17
            y = 0.3 + j * 0.16
            shapes.append(art.rect(x, y, x + 0.13, y + 0.12, (225, 226, 232), 0.02))
    return shapes


def pic_print():
    return [art.rect(0.22, 0.08, 0.78, 0.40, (250, 250, 250)),
            art.rect(0.06, 0.34, 0.94, 0.74, (90, 96, 110), 0.06),
            art.rect(0.22, 0.60, 0.78, 0.94, (250, 250, 250)),
            art.line(0.30, 0.72, 0.70, 0.72, 0.04, (60, 60, 60)),
            art.line(0.30, 0.82, 0.62, 0.82, 0.04, (60, 60, 60)),
            art.circle(0.82, 0.44, 0.04, (80, 220, 90))]


def pic_edit_key():
    return [art.rect(0.06, 0.30, 0.66, 0.90, (120, 124, 132), 0.05),
            art.rect(0.10, 0.34, 0.62, 0.82, (225, 226, 232), 0.04),
            art.line(0.40, 0.66, 0.88, 0.18, 0.10, (230, 170, 40)),
            art.polygon([(0.34, 0.74), (0.38, 0.60), (0.46, 0.68)], (60, 40, 20))]


def pic_delete_key():
    return [art.rect(0.06, 0.20, 0.74, 0.88, (120, 124, 132), 0.05),
            art.rect(0.10, 0.24, 0.70, 0.80, (225, 226, 232), 0.04),
            art.line(0.52, 0.10, 0.94, 0.52, 0.10, (210, 40, 40)),
            art.line(0.94, 0.10, 0.52, 0.52, 0.10, (210, 40, 40))]


def pic_step(direction):
    # A blue arrow pointing left (-1) or right (1).
    tip, back = (0.88, 0.16) if direction > 0 else (0.12, 0.84)
    return [art.polygon([(back, 0.18), (tip, 0.50), (back, 0.82)], (40, 90, 200))]


def pic_face_tool(kind):
    """The tool icons of the key face editor: a key face with the tool's sign."""
    face = [art.rect(0.04, 0.10, 0.70, 0.90, (120, 124, 132), 0.05),
            art.rect(0.08, 0.14, 0.66, 0.84, (225, 226, 232), 0.04)]
    blue, red, green = (40, 90, 200), (210, 40, 40), (40, 160, 70)
    letter = [art.line(0.20, 0.74, 0.37, 0.26, 0.07, blue), art.line(0.37, 0.26, 0.54, 0.74, 0.07, blue),
              art.line(0.27, 0.56, 0.47, 0.56, 0.06, blue)]
    star = [art.polygon([(0.37, 0.22), (0.45, 0.44), (0.62, 0.46), (0.48, 0.58), (0.53, 0.78),
                         (0.37, 0.66), (0.21, 0.78), (0.26, 0.58), (0.12, 0.46), (0.29, 0.44)], (240, 190, 30))]
    signs = {
        'colour': [art.circle(0.37, 0.50, 0.22, (230, 120, 40))],
        'image': [art.polygon([(0.12, 0.80), (0.32, 0.45), (0.48, 0.66), (0.58, 0.52), (0.64, 0.80)], green),
                  art.circle(0.50, 0.30, 0.08, (240, 200, 40))],
        'font': letter,
        'add': letter + [art.line(0.82, 0.30, 0.82, 0.70, 0.08, green), art.line(0.62, 0.50, 0.98, 0.50, 0.08, green)],
        'modify': letter + [art.line(0.60, 0.80, 0.94, 0.30, 0.09, (230, 170, 40))],
        'delete': letter + [art.line(0.62, 0.30, 0.96, 0.70, 0.08, red), art.line(0.96, 0.30, 0.62, 0.70, 0.08, red)],
        'adapt': letter + [art.line(0.74, 0.20, 0.74, 0.80, 0.06, green), art.line(0.86, 0.20, 0.86, 0.80, 0.06, green)],
        'centre_h': [art.line(0.14, 0.50, 0.60, 0.50, 0.08, blue), art.line(0.37, 0.30, 0.37, 0.70, 0.05, red)],
        'centre_v': [art.line(0.37, 0.22, 0.37, 0.78, 0.08, blue), art.line(0.16, 0.50, 0.58, 0.50, 0.05, red)],
        'delete_all': letter + [art.line(0.04, 0.10, 0.70, 0.90, 0.06, red), art.line(0.70, 0.10, 0.04, 0.90, 0.06, red)],
        'add_symbol': star + [art.line(0.84, 0.30, 0.84, 0.70, 0.08, green),
                              art.line(0.66, 0.50, 0.98, 0.50, 0.08, green)],
        'delete_symbol': star + [art.line(0.64, 0.30, 0.96, 0.70, 0.08, red),
                                 art.line(0.96, 0.30, 0.64, 0.70, 0.08, red)],
    }
    return face + signs[kind]


FACE_TOOLS = {201: 'colour', 212: 'image', 206: 'font', 204: 'add', 203: 'modify', 205: 'delete', 233: 'adapt',
              207: 'centre_h', 208: 'centre_v', 209: 'delete_all', 231: 'add_symbol', 232: 'delete_symbol'}


ICONS = {128: pic_keyboard, 183: art.pic_help, 185: art.pic_options, 186: pic_print,
         187: art.pic_check, 188: art.pic_cross,
         198: pic_edit_key, 210: pic_delete_key, 193: lambda: pic_step(-1), 194: lambda: pic_step(1)}


def write_cur(path, px, hotspot):
    img = art.ico_image(px)
    w, h = len(px[0]), len(px)
    head = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, hotspot[0], hotspot[1], len(img), 6 + 16)
    with open(path, 'wb') as f:
        f.write(head + entry + img)


def cursor_shapes(badge):
    arrow = art.polygon([(0.02, 0.02), (0.02, 0.62), (0.16, 0.50), (0.26, 0.74), (0.34, 0.70),
                         (0.24, 0.47), (0.42, 0.47)], (0, 0, 0))
    inner = art.polygon([(0.05, 0.10), (0.05, 0.54), (0.16, 0.45), (0.27, 0.67), (0.30, 0.65),
                         (0.20, 0.43), (0.34, 0.43)], (255, 255, 255))
    box = [art.rect(0.46, 0.56, 0.94, 0.94, (0, 0, 0)), art.rect(0.50, 0.60, 0.90, 0.90, badge)]
    return [arrow, inner] + box


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(out, exist_ok=True)
    save = lambda cv, rid: cv.save(os.path.join(out, 'bitmap%d.bmp' % rid))
    for model, spec in KEYBOARDS.items():
        save(keyboard_picture(model), spec[0])
    for merged, split, size, key, pitch in OVERLAYS:
        for shape in (1, 2, 3):
            sz = size if shape == 1 else ((size[1], size[0]) if shape == 2 else (size[0], size[0]))
            save(overlay(sz, key, pitch, shape, False), merged[shape - 1])
            save(overlay(sz, key, pitch, shape, True), split[shape - 1])
    for model, ((l, t, r, b), lit_id, dark_id) in DISPLAYS.items():
        for s in range(6):
            save(display_picture(r - l, b - t, s, True), lit_id + s)
            save(display_picture(r - l, b - t, s, False), dark_id + s)
    for i, rid in enumerate(PANEL_PICTURES):
        save(panel_picture(i), rid)
    pc_keyboard_picture().save(os.path.join(out, 'keyboard102.bmp'))
    save(emblem(), 182)
    save(union_bitmap(), 221)
    save(about_banner(), 195)
    save(about_picture(), 196)
    tools = {rid: (lambda kind=kind: pic_face_tool(kind)) for rid, kind in FACE_TOOLS.items()}
    for rid, fn in list(ICONS.items()) + list(tools.items()):
        shapes = fn()
        art.write_ico(os.path.join(out, 'icon%d.ico' % rid),
                      [art.render(shapes, 16, 16), art.render(shapes, 32, 32), art.render(shapes, 48, 48)])
    write_cur(os.path.join(out, 'cursor165.cur'), art.render(cursor_shapes((60, 140, 230)), 32, 32), (0, 0))
    write_cur(os.path.join(out, 'cursor166.cur'), art.render(cursor_shapes((60, 200, 90)), 32, 32), (0, 0))


if __name__ == '__main__':
    main()
