#!/usr/bin/env python3
"""Draws the printer model pictures of the editor.

Usage: haldur_models.py OUTDIR

Writes OUTDIR/model<ID>.bmp for every picture id of the model catalogue: 24-bit
bottom-up BMP files of 320 x 240 pixels, the size of the editor's model preview.
Each picture is a simple receipt printer: a body in the model's colour, a paper
roll outlet with a receipt, and the model's own front (keypad, display, touch
screen, handle ...), so that every model looks different.

Only the standard library is used. Shapes are filled with 2 x 2 supersampling.
"""
import os
import struct
import sys

W, H = 320, 240
SS = 2


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0)] * W for _ in range(H)]
        for y in range(H):
            t = y / (H - 1)
            c = (int(236 - 26 * t), int(240 - 22 * t), int(246 - 14 * t))
            self.px[y] = [c] * W

    def shape(self, x0, y0, x1, y1, inside, colour):
        """Blends colour over the pixels of a box where inside(x, y) holds (sub-pixel samples)."""
        for y in range(max(0, int(y0)), min(H, int(y1) + 1)):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(W, int(x1) + 1)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    a = hits / (SS * SS)
                    old = row[x]
                    row[x] = tuple(int(round(old[i] * (1 - a) + colour[i] * a)) for i in range(3))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        r = radius

        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            if r <= 0:
                return True
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

        self.shape(x0, y0, x1, y1, inside, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        def inside(x, y):
            return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0

        self.shape(cx - rx, cy - ry, cx + rx, cy + ry, inside, colour)

    def polygon(self, pts, colour):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            n = len(pts)
            c = False
            j = n - 1
            for i in range(n):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c

        self.shape(min(xs), min(ys), max(xs), max(ys), inside, colour)

    def save(self, path):
        row_bytes = W * 3
        pad = (4 - row_bytes % 4) % 4
        data = bytearray()
        for y in range(H - 1, -1, -1):
            for (r, g, b) in self.px[y]:
                data += bytes((b, g, r))
            data += b"\0" * pad
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c)


# ---- parts of a printer ---------------------------------------------------------

def receipt(cv, x0, x1, top, base, lines=5):
    """A receipt coming out of a slot at height base, torn at top."""
    cv.rect(x0, top, x1, base, (252, 252, 250))
    teeth = max(3, int((x1 - x0) / 8))
    step = (x1 - x0) / teeth
    pts = [(x0, top + 1)]
    for i in range(teeth):
        pts.append((x0 + (i + 0.5) * step, top - 4))
        pts.append((x0 + (i + 1) * step, top + 1))
    pts.append((x1, top + 6))
    pts.append((x0, top + 6))
    cv.polygon(pts, (252, 252, 250))
    for i in range(lines):
        y = top + 8 + i * 7
        if y + 3 > base:
            break
        w = (x1 - x0 - 10) * (0.9 if i % 3 else 0.55)
        cv.rect(x0 + 5, y, x0 + 5 + w, y + 2, (150, 150, 160))


def keypad(cv, x0, y0, cols, rows, key, gap, colour, accent):
    for r in range(rows):
        for c in range(cols):
            kx = x0 + c * (key + gap)
            ky = y0 + r * (key + gap)
            col = accent if (c == cols - 1 and r >= rows - 2) else colour
            cv.rect(kx, ky + 1.5, kx + key, ky + key + 1.5, shade(col, 0.6), key * 0.2)
            cv.rect(kx, ky, kx + key, ky + key, col, key * 0.2)


def display(cv, x0, y0, x1, y1, glow=(120, 230, 140)):
    cv.rect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, (40, 42, 48), 3)
    cv.rect(x0, y0, x1, y1, (18, 40, 28))
    h = y1 - y0
    cv.rect(x0 + 4, y0 + h * 0.3, x0 + (x1 - x0) * 0.7, y0 + h * 0.3 + 2, glow)
    if h > 14:
        cv.rect(x0 + 4, y0 + h * 0.6, x0 + (x1 - x0) * 0.45, y0 + h * 0.6 + 2, glow)


def leds(cv, x, y, colours):
    for i, c in enumerate(colours):
        cv.ellipse(x + i * 10, y, 3, 3, c)


def body(cv, x0, y0, x1, y1, colour, radius=10):
    cv.ellipse((x0 + x1) / 2, y1 + 4, (x1 - x0) * 0.55, 9, (190, 194, 204))
    cv.rect(x0, y0, x1, y1, shade(colour, 0.75), radius)
    cv.rect(x0, y0, x1, y1 - 8, colour, radius)
    cv.rect(x0 + 6, y0 + 3, x1 - 6, y0 + 6, shade(colour, 1.25), 1.5)


def slot(cv, x0, x1, y):
    cv.rect(x0, y - 2, x1, y + 3, (30, 30, 34), 2)


# ---- the models -----------------------------------------------------------------

def desk_keypad(cv):            # large desktop register with full keypad
    c = (70, 74, 84)
    body(cv, 40, 70, 280, 210, c)
    receipt(cv, 60, 120, 22, 74, 6)
    slot(cv, 54, 126, 74)
    display(cv, 150, 84, 262, 108)
    keypad(cv, 60, 118, 10, 5, 14, 3, (214, 216, 222), (230, 120, 60))
    leds(cv, 70, 98, [(90, 220, 90), (240, 200, 60)])


def compact(cv):                # compact printer, no keypad
    c = (222, 224, 228)
    body(cv, 90, 100, 230, 200, c, 16)
    receipt(cv, 125, 195, 40, 104, 6)
    slot(cv, 118, 202, 104)
    cv.rect(105, 150, 215, 156, (120, 126, 140), 3)
    leds(cv, 112, 176, [(80, 200, 90), (230, 80, 70)])


def pole_display(cv):           # register with a customer pole display
    c = (54, 88, 120)
    cv.rect(246, 60, 254, 120, (90, 92, 100))
    display(cv, 220, 30, 282, 58, (120, 200, 250))
    body(cv, 30, 110, 250, 212, c)
    receipt(cv, 48, 100, 64, 114, 5)
    slot(cv, 42, 106, 114)
    display(cv, 124, 122, 232, 140)
    keypad(cv, 52, 150, 9, 3, 14, 3, (220, 224, 232), (240, 190, 60))


def slim_blue(cv):              # slim printer with a small keypad
    c = (46, 96, 178)
    body(cv, 70, 96, 250, 206, c, 14)
    receipt(cv, 92, 146, 42, 100, 5)
    slot(cv, 86, 152, 100)
    display(cv, 168, 108, 236, 126)
    keypad(cv, 160, 138, 4, 3, 14, 4, (230, 234, 240), (250, 200, 70))
    leds(cv, 96, 130, [(90, 230, 110)])


def touch(cv):                  # touch screen terminal with a printer base
    c = (150, 38, 48)
    body(cv, 60, 150, 260, 214, c, 12)
    cv.rect(150, 120, 170, 156, (60, 60, 66))
    cv.rect(96, 24, 224, 126, (34, 34, 40), 8)
    cv.rect(104, 32, 216, 118, (60, 130, 190))
    for i in range(3):
        for j in range(2):
            cv.rect(112 + i * 34, 42 + j * 36, 140 + i * 34, 70 + j * 36, (220, 236, 250), 4)
    receipt(cv, 200, 246, 130, 160, 3)
    slot(cv, 194, 252, 160)


def wide_green(cv):             # wide paper printer with round buttons
    c = (40, 130, 90)
    body(cv, 50, 104, 270, 204, c, 18)
    receipt(cv, 80, 240, 44, 108, 6)
    slot(cv, 72, 248, 108)
    for i in range(4):
        cv.ellipse(90 + i * 28, 160, 9, 9, shade(c, 1.5))
    leds(cv, 220, 160, [(250, 240, 120), (250, 120, 90)])


def cutter(cv):                 # tall printer with an auto-cutter lid
    c = (112, 104, 96)
    body(cv, 100, 60, 220, 212, c, 10)
    cv.rect(100, 60, 220, 104, shade(c, 1.2), 10)
    receipt(cv, 126, 194, 14, 64, 5)
    slot(cv, 118, 202, 64)
    cv.rect(118, 68, 202, 72, (60, 60, 64))
    keypad(cv, 118, 130, 4, 3, 16, 4, (236, 230, 222), (90, 160, 230))


def tower(cv):                  # kiosk tower with a screen and printer head
    c = (88, 70, 130)
    cv.ellipse(160, 222, 70, 10, (190, 194, 204))
    cv.rect(120, 40, 200, 220, shade(c, 0.8), 10)
    cv.rect(124, 44, 196, 212, c, 8)
    display(cv, 134, 56, 186, 100, (250, 220, 120))
    receipt(cv, 136, 184, 112, 140, 3)
    slot(cv, 130, 190, 140)
    keypad(cv, 136, 156, 3, 2, 12, 6, (230, 226, 240), (250, 150, 70))


def portable(cv):               # portable printer with a handle
    c = (230, 150, 40)
    cv.rect(110, 60, 210, 76, (70, 70, 74), 8)
    cv.rect(122, 68, 198, 92, (236, 240, 246))
    body(cv, 80, 88, 240, 206, c, 20)
    receipt(cv, 200, 236, 60, 100, 3)
    display(cv, 100, 104, 190, 124)
    keypad(cv, 100, 136, 5, 3, 13, 4, (250, 244, 230), (60, 120, 200))


def dual_roll(cv):              # wide printer with two paper rolls
    c = (60, 60, 64)
    body(cv, 20, 100, 300, 206, c, 12)
    receipt(cv, 40, 100, 46, 104, 6)
    slot(cv, 34, 106, 104)
    receipt(cv, 220, 280, 56, 104, 5)
    slot(cv, 214, 286, 104)
    display(cv, 124, 112, 196, 132)
    keypad(cv, 116, 146, 6, 3, 10, 3, (210, 212, 220), (230, 80, 80))
    leds(cv, 42, 150, [(90, 220, 90), (90, 220, 90)])


MODELS = {
    202: desk_keypad,
    205: compact,
    224: pole_display,
    231: slim_blue,
    232: touch,
    233: wide_green,
    234: cutter,
    238: tower,
    239: portable,
    240: dual_roll,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for pid, draw in MODELS.items():
        cv = Canvas()
        draw(cv)
        cv.save(os.path.join(out, "model%d.bmp" % pid))


if __name__ == "__main__":
    main()
