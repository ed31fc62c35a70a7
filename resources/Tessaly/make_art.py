#!/usr/bin/env python3
"""Draws Tessaly's icons and its bank download animation.

Writes the .ico and .avi files beside this script; run it again after changing a
drawing. Plain Python, every format written by hand."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from artfiles import write_avi, write_ico  # noqa: E402

BOARD = (34, 120, 60)
CHIP = (40, 40, 48)
GOLD = (222, 180, 40)
BLUE = (40, 96, 200)
GREY = (150, 150, 150)
WHITE = (250, 250, 250)
RED = (200, 60, 50)


def blank(n):
    return [[None] * n for _ in range(n)]


def rect(px, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px), x1)):
            px[y][x] = c


def frame(px, x0, y0, x1, y1, c):
    rect(px, x0, y0, x1, y0 + 1, c)
    rect(px, x0, y1 - 1, x1, y1, c)
    rect(px, x0, y0, x0 + 1, y1, c)
    rect(px, x1 - 1, y0, x1, y1, c)


def disc(px, cx, cy, r, c, inner=0):
    for y in range(len(px)):
        for x in range(len(px)):
            d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if inner * inner <= d <= r * r:
                px[y][x] = c


def card(px, s):
    """A sound card: board, chip and gold contacts, scaled to the icon size s."""
    u = s / 32
    rect(px, int(2 * u), int(10 * u), int(30 * u), int(26 * u), BOARD)
    rect(px, int(12 * u), int(13 * u), int(22 * u), int(21 * u), CHIP)
    for i in range(5):
        x = int((6 + 4 * i) * u)
        rect(px, x, int(26 * u), x + max(1, int(2 * u)), int(29 * u), GOLD)


def arrow(px, s, top, c):
    u = s / 32
    rect(px, int(13 * u), int(top * u), int(19 * u), int((top + 7) * u), c)
    for i in range(int(6 * u) + 1):
        rect(px, int(10 * u) + i, int((top + 7) * u) + i, int(22 * u) - i, int((top + 8) * u) + i, c)


def draw_app(s):
    px = blank(s)
    card(px, s)
    arrow(px, s, 1, BLUE)
    return px


def draw_downloader(s):
    px = blank(s)
    card(px, s)
    arrow(px, s, 0, BLUE)
    return px


def draw_explorer(s):
    px = blank(s)
    u = s / 32
    disc(px, 13 * u, 13 * u, 10 * u, BLUE, 7 * u)
    disc(px, 13 * u, 13 * u, 7 * u, (200, 224, 250))
    for i in range(int(9 * u)):
        rect(px, int(20 * u) + i, int(20 * u) + i, int(24 * u) + i, int(24 * u) + i, CHIP)
    return px


def draw_compiler(s):
    px = blank(s)
    u = s / 32
    for i, c in enumerate((RED, GOLD, BLUE)):
        y = int((4 + 9 * i) * u)
        rect(px, int(4 * u), y, int(28 * u), y + int(7 * u), c)
        frame(px, int(4 * u), y, int(28 * u), y + int(7 * u), CHIP)
    return px


def draw_free(s):
    px = blank(s)
    u = s / 32
    frame(px, int(4 * u), int(8 * u), int(28 * u), int(24 * u), GREY)
    return px


def draw_startup(s):
    px = blank(s)
    u = s / 32
    for y in range(int(4 * u), int(28 * u)):
        w = int((14 - abs(y - 16 * u) * 14 / (12 * u)))
        rect(px, int(8 * u), y, int(8 * u) + w * (1 if u >= 1 else 1), y + 1, BOARD)
    return px


def draw_startup_none(s):
    """An empty start-up slot: a dotted outline."""
    px = blank(s)
    u = s / 32
    for x in range(int(6 * u), int(26 * u), max(2, int(3 * u))):
        rect(px, x, int(10 * u), x + max(1, int(u)), int(10 * u) + max(1, int(u)), GREY)
        rect(px, x, int(22 * u), x + max(1, int(u)), int(22 * u) + max(1, int(u)), GREY)
    for y in range(int(10 * u), int(23 * u), max(2, int(3 * u))):
        rect(px, int(6 * u), y, int(6 * u) + max(1, int(u)), y + max(1, int(u)), GREY)
        rect(px, int(25 * u), y, int(25 * u) + max(1, int(u)), y + max(1, int(u)), GREY)
    return px


def keyboard(px, s, white, black):
    """Piano keys: five white keys with three black ones, drawn on whole pixels."""
    k = 3 if s < 32 else 5
    x0 = (s - 5 * k - 1) // 2
    top, bottom = s // 4, s - s // 4
    rect(px, x0, top, x0 + 5 * k + 1, bottom + 1, black)
    for i in range(5):
        rect(px, x0 + 1 + i * k, top + 1, x0 + (i + 1) * k, bottom, white)
    width = 2 if s < 32 else 3
    for i in (1, 2, 4):
        x = x0 + i * k - (width - 1) // 2
        rect(px, x, top + 1, x + width, top + 1 + (bottom - top) * 3 // 5, black)


def drum(px, s, skin, shell):
    """A drum seen from the side with two sticks."""
    u = s / 32
    rect(px, int(5 * u), int(14 * u), int(27 * u), int(26 * u), shell)
    rect(px, int(5 * u), int(11 * u), int(27 * u), int(15 * u), skin)
    for i in range(int(8 * u)):
        rect(px, int(8 * u) + i, int(3 * u) + i, int(10 * u) + i, int(5 * u) + i, CHIP)
        rect(px, int(23 * u) - i, int(3 * u) + i, int(25 * u) - i, int(5 * u) + i, CHIP)


def drawn(part, *colours):
    """A drawing of one part on a blank icon."""
    def draw(s):
        px = blank(s)
        part(px, s, *colours)
        return px
    return draw


def icon_image(px):
    s = len(px)
    xor = b""
    for y in range(s - 1, -1, -1):
        for x in range(s):
            c = px[y][x]
            xor += bytes((c[2], c[1], c[0], 255)) if c else b"\0\0\0\0"
    stride = ((s + 31) // 32) * 4
    mask = b""
    for y in range(s - 1, -1, -1):
        row = bytearray(stride)
        for x in range(s):
            if px[y][x] is None:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    header = struct.pack("<IiiHHIIiiII", 40, s, 2 * s, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def write_icon(name, draw):
    write_ico(os.path.join(HERE, name), [(s, icon_image(draw(s))) for s in (32, 16)])


def download_frames(w, h, count):
    """An arrow falling into a card, one step per frame; palette 0 face, 1 board, 2 gold, 3 blue, 4 chip."""
    frames = []
    for n in range(count):
        pix = [0] * (w * h)

        def fill(x0, y0, x1, y1, c):
            for y in range(max(0, y0), min(h, y1)):
                for x in range(max(0, x0), min(w, x1)):
                    pix[y * w + x] = c

        fill(6, 24, w - 6, 36, 1)
        fill(26, 26, 38, 33, 4)
        for i in range(6):
            fill(12 + 8 * i, 36, 15 + 8 * i, 39, 2)
        top = -8 + n * 3
        fill(29, top, 35, top + 8, 3)
        for i in range(6):
            fill(26 + i, top + 8 + i, 38 - i, top + 9 + i, 3)
        frames.append(pix)
    return frames


if __name__ == "__main__":
    write_icon("tessaly.ico", draw_app)
    write_icon("downloader.ico", draw_downloader)
    write_icon("explorer.ico", draw_explorer)
    write_icon("compiler.ico", draw_compiler)
    write_icon("freeslot.ico", draw_free)
    write_icon("startup.ico", draw_startup)
    write_icon("startupnone.ico", draw_startup_none)
    write_icon("instrument.ico", drawn(keyboard, WHITE, CHIP))
    write_icon("backupinstrument.ico", drawn(keyboard, (215, 215, 215), GREY))
    write_icon("drumset.ico", drawn(drum, WHITE, RED))
    write_icon("backupdrumset.ico", drawn(drum, (215, 215, 215), GREY))
    write_avi(os.path.join(HERE, "download.avi"), 64, 40, download_frames(64, 40, 12), 10,
              [(212, 208, 200), BOARD, GOLD, BLUE, CHIP])
