#!/usr/bin/env python3
"""Writes the chart's seven 32x32 cursor pictures as small PNG files next to this script.

Each picture is drawn in black; every transparent pixel touching a black one becomes white,
so the cursor stays visible on dark and light backgrounds. The hot spots live in the code
that loads the cursors (gantt/GtCursors.cpp), not in the files.
Run it again after changing a picture: python3 gantt/cursors/make_cursors.py
"""
import os
import struct
import zlib

SIZE = 32


class Picture:
    def __init__(self):
        self.px = [[0] * SIZE for _ in range(SIZE)]

    def dot(self, x, y):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = 1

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
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if (r - 0.7) ** 2 <= d <= (r + 0.5) ** 2:
                    self.dot(x, y)

    def outlined(self):
        out = [row[:] for row in self.px]
        for y in range(SIZE):
            for x in range(SIZE):
                if self.px[y][x]:
                    continue
                near = any(
                    0 <= x + dx < SIZE and 0 <= y + dy < SIZE and self.px[y + dy][x + dx]
                    for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                )
                if near:
                    out[y][x] = 2
        return out


def left_arrow():
    p = Picture()
    p.vline(11, 6, 24, 2)
    p.arrow_left(14, 26, 15)
    return p


def right_arrow():
    p = Picture()
    p.vline(16, 6, 24, 2)
    p.arrow_right(19, 29, 15)
    return p


def drop_move():
    p = Picture()
    p.hline(11, 17, 11)
    p.hline(11, 17, 17)
    p.vline(11, 11, 17)
    p.vline(17, 11, 17)
    p.arrow_left(2, 9, 14)
    p.arrow_right(19, 26, 14)
    return p


def new_task():
    p = Picture()
    p.hline(5, 25, 16)
    p.vline(15, 6, 26)
    return p


def link():
    p = Picture()
    p.hline(7, 23, 13, 3)
    p.vline(14, 6, 22, 3)
    return p


def rate():
    p = Picture()
    p.ring(10, 10, 3)
    p.ring(18, 20, 3)
    for k in range(0, 13):
        p.dot(19 - k, 8 + k)
        p.dot(20 - k, 8 + k)
    p.arrow_right(21, 29, 15)
    return p


def blast():
    p = Picture()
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

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0)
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
