#!/usr/bin/env python3
"""Draws the FTP library's two progress animations as frame strips.

Usage: porthold_art.py OUTDIR

Writes OUTDIR/transfer126.png (31 frames, 15 per second: a sheet flying from
a folder to a computer) and OUTDIR/login402.png (26 frames, 10 per second: a
plug moving into a socket, with sparks once it is in). Each is one palette PNG
with the frames of 272 x 60 pixels side by side and the text keys "Frames" and
"Rate". The background is one flat colour (the top-left pixel), which the
animation control shows as transparent. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib

W, H = 272, 60
BG = (240, 240, 240)
FOLDER = (230, 180, 60)
FOLDER_DARK = (190, 140, 30)
SHEET = (255, 255, 255)
INK = (90, 90, 110)
SCREEN = (60, 110, 190)
CASE = (150, 150, 160)
PLUG = (70, 70, 80)
SPARK = (250, 200, 40)


class Frame:
    def __init__(self):
        self.px = [[BG] * W for _ in range(H)]

    def rect(self, x0, y0, x1, y1, col):
        for y in range(max(0, int(y0)), min(H, int(y1))):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(W, int(x1))):
                row[x] = col

    def frame(self, x0, y0, x1, y1, col):
        self.rect(x0, y0, x1, y0 + 1, col)
        self.rect(x0, y1 - 1, x1, y1, col)
        self.rect(x0, y0, x0 + 1, y1, col)
        self.rect(x1 - 1, y0, x1, y1, col)

    def disc(self, cx, cy, r, col):
        for y in range(max(0, int(cy - r)), min(H, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(W, int(cx + r) + 1)):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = col


def folder(f, x, y):
    f.rect(x, y, x + 14, y + 4, FOLDER_DARK)
    f.rect(x, y + 4, x + 40, y + 30, FOLDER)
    f.frame(x, y + 4, x + 40, y + 30, FOLDER_DARK)


def computer(f, x, y):
    f.rect(x, y, x + 44, y + 30, CASE)
    f.rect(x + 4, y + 4, x + 40, y + 26, SCREEN)
    f.rect(x + 16, y + 30, x + 28, y + 36, CASE)
    f.rect(x + 8, y + 36, x + 36, y + 40, CASE)


def sheet(f, x, y):
    f.rect(x, y, x + 14, y + 18, SHEET)
    f.frame(x, y, x + 14, y + 18, INK)
    for i in range(4):
        f.rect(x + 3, y + 4 + 3 * i, x + 11, y + 5 + 3 * i, INK)


def transfer_frame(i, n):
    f = Frame()
    folder(f, 20, 14)
    computer(f, 206, 8)
    t = i / (n - 1)
    x = 44 + t * (200 - 44)
    y = 30 - math.sin(t * math.pi) * 24
    sheet(f, x, y)
    return f


def login_frame(i, n):
    f = Frame()
    # the socket on the right, the cable and plug coming from the left
    f.rect(170, 16, 200, 44, CASE)
    f.rect(176, 24, 180, 36, PLUG)
    f.rect(188, 24, 192, 36, PLUG)
    t = min(1.0, i / (n * 0.6))
    px = 60 + t * (150 - 60)
    f.rect(10, 29, px, 31, PLUG)
    f.rect(px, 20, px + 18, 40, PLUG)
    f.rect(px + 18, 25, px + 24, 27, CASE)
    f.rect(px + 18, 33, px + 24, 35, CASE)
    if t >= 1.0:
        k = i - int(n * 0.6)
        for j in range(3):
            a = (k * 0.7 + j * 2.1)
            f.disc(220 + 12 * math.cos(a), 30 + 12 * math.sin(a), 3, SPARK)
    return f


def png_chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_strip(path, frames, rate):
    n = len(frames)
    # A palette image (the background its first colour): a byte a pixel to unpack.
    palette = [BG]
    index = {BG: 0}
    raw = bytearray()
    for y in range(H):
        raw.append(0)
        for f in frames:
            for col in f.px[y]:
                if col not in index:
                    index[col] = len(palette)
                    palette.append(col)
                raw.append(index[col])
    ihdr = struct.pack(">IIBBBBB", W * n, H, 8, 3, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    out += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += png_chunk(b"tEXt", b"Frames\x00" + str(n).encode())
    out += png_chunk(b"tEXt", b"Rate\x00" + str(rate).encode())
    out += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += png_chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as fh:
        fh.write(out)
    os.replace(tmp, path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_strip(os.path.join(out, "transfer126.png"), [transfer_frame(i, 31) for i in range(31)], 15)
    write_strip(os.path.join(out, "login402.png"), [login_frame(i, 26) for i in range(26)], 10)


if __name__ == "__main__":
    main()
