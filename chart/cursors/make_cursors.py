#!/usr/bin/env python3
"""Writes the chart's seven 32x32 cursor pictures as small PNG files next to this script, and
a 64x64 version of each (NAME@2x.png) drawn at twice the resolution for high-density screens.

Each picture is drawn in black; every transparent pixel touching a black one becomes white,
so the cursor stays visible on dark and light backgrounds. The hot spots live in the code
that loads the cursors (chart/GtCursors.cpp), not in the files.
Run it again after changing a picture: python3 chart/cursors/make_cursors.py
"""
import os
import struct
import zlib

SIZE = 32


class Picture:
    """Drawn in the 32x32 grid's coordinates; each of its pixels is Scale x Scale pixels."""

    def __init__(self, scale=1):
        self.scale = scale
        self.size = SIZE * scale
        self.px = [[0] * self.size for _ in range(self.size)]

    def dot(self, x, y):
        s = self.scale
        for yy in range(y * s, y * s + s):
            for xx in range(x * s, x * s + s):
                if 0 <= xx < self.size and 0 <= yy < self.size:
                    self.px[yy][xx] = 1

    def hline(self, x1, x2, y, thick=1):
        for t in range(thick):
            for x in range(x1, x2 + 1):
                self.dot(x, y + t)

    def vline(self, x, y1, y2, thick=1):
        for t in range(thick):
            for y in range(y1, y2 + 1):
                self.dot(x + t, y)

    def arrow_right(self, x1, x2, y):
        self.hline(x1, x2, y)
        for k in range(1, 4):
            self.vline(x2 - k, y - k, y + k)

    def arrow_left(self, x1, x2, y):
        self.hline(x1, x2, y)
        for k in range(1, 4):
            self.vline(x1 + k, y - k, y + k)

    def ring(self, cx, cy, r):
        # Judged per device pixel, so the finer grid gets a rounder ring.
        s = self.scale
        for y in range((cy - r - 1) * s, (cy + r + 2) * s):
            for x in range((cx - r - 1) * s, (cx + r + 2) * s):
                d = ((x + 0.5) / s - 0.5 - cx) ** 2 + ((y + 0.5) / s - 0.5 - cy) ** 2
                if (r - 0.7) ** 2 <= d <= (r + 0.5) ** 2 and 0 <= x < self.size and 0 <= y < self.size:
                    self.px[y][x] = 1

    def outlined(self):
        n = self.size
        out = [row[:] for row in self.px]
        for y in range(n):
            for x in range(n):
                if self.px[y][x]:
                    continue
                near = any(
                    0 <= x + dx < n and 0 <= y + dy < n and self.px[y + dy][x + dx]
                    for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                )
                if near:
                    out[y][x] = 2
        return out


def left_arrow(scale=1):
    p = Picture(scale)
    p.vline(11, 6, 24, 2)
    p.arrow_left(14, 26, 15)
    return p


def right_arrow(scale=1):
    p = Picture(scale)
    p.vline(16, 6, 24, 2)
    p.arrow_right(19, 29, 15)
    return p


def drop_move(scale=1):
    p = Picture(scale)
    p.hline(11, 17, 11)
    p.hline(11, 17, 17)
    p.vline(11, 11, 17)
    p.vline(17, 11, 17)
    p.arrow_left(2, 9, 14)
    p.arrow_right(19, 26, 14)
    return p


def new_task(scale=1):
    p = Picture(scale)
    p.hline(5, 25, 16)
    p.vline(15, 6, 26)
    return p


def link(scale=1):
    p = Picture(scale)
    p.hline(7, 23, 13, 3)
    p.vline(14, 6, 22, 3)
    return p


def rate(scale=1):
    p = Picture(scale)
    p.ring(10, 10, 3)
    p.ring(18, 20, 3)
    for k in range(0, 13):
        p.dot(19 - k, 8 + k)
        p.dot(20 - k, 8 + k)
    p.arrow_right(21, 29, 15)
    return p


def blast(scale=1):
    p = Picture(scale)
    p.vline(7, 6, 24, 2)
    p.vline(12, 6, 24, 2)
    p.arrow_right(15, 27, 15)
    return p


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    palette = bytes([0, 0, 0, 0, 0, 0, 255, 255, 255])
    alpha = bytes([0, 255, 255])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    size = len(pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"PLTE", palette))
        f.write(chunk(b"tRNS", alpha))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


PICTURES = {
    "LeftArrowCursor": left_arrow,
    "RightArrowCursor": right_arrow,
    "DropMoveCursor": drop_move,
    "NEWTASKCURSOR": new_task,
    "LinkCursor": link,
    "RATECURSOR": rate,
    "BLASTCURSOR": blast,
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in PICTURES.items():
        write_png(os.path.join(here, name + ".png"), draw().outlined())
        write_png(os.path.join(here, name + "@2x.png"), draw(2).outlined())
