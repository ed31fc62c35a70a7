#!/usr/bin/env python3
"""Draws Lumora's icons, the about-box picture and the conflict animation.

Writes the .ico, .bmp and .avi files beside this script; run it again after changing a
drawing. Plain Python: every file format is written by hand."""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from artfiles import write_avi, write_ico  # noqa: E402

# ---- drawing on an RGBA canvas ---------------------------------------------------------


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgb, alpha):
        if 0 <= x < self.w and 0 <= y < self.h and alpha > 0:
            p = self.px[y * self.w + x]
            a = min(1.0, alpha)
            for i in range(3):
                p[i] = round(p[i] * (1 - a) + rgb[i] * a)
            p[3] = max(p[3], round(255 * a))

    def coverage(self, inside, rgb, samples=4):
        """Fills every pixel by the share of its sub-samples for which inside(x, y) holds."""
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                self.blend(x, y, rgb, hits / (samples * samples))


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def thick_curve(points, width):
    def inside(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2:
                return True
        return False
    return inside


def any_of(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# ---- the application icons -------------------------------------------------------------
# One family: a rounded tile in the program's colour, a darker rim and a white sign. The
# bank manager's and the taskbar manager's icons are their programs' own, drawn with them.

WHITE = (255, 255, 255)


def sign_wave(s):        # Caldery: a sine wave
    pts = [(0.18 * s + 0.64 * s * t / 24, 0.5 * s - 0.2 * s * math.sin(2 * math.pi * t / 24)) for t in range(25)]
    return thick_curve(pts, 0.1 * s)


def sign_keys(s):        # Octavo: keyboard keys
    return any_of(*[rect((0.2 + 0.15 * i) * s, 0.26 * s, (0.31 + 0.15 * i) * s, 0.74 * s) for i in range(4)])


def sign_sliders(s):     # effects console: three faders
    shapes = []
    for i, level in enumerate((0.62, 0.36, 0.52)):
        x = (0.3 + 0.2 * i) * s
        shapes.append(rect(x - 0.02 * s, 0.2 * s, x + 0.02 * s, 0.8 * s))
        shapes.append(rounded_rect(x - 0.08 * s, (level - 0.05) * s, x + 0.08 * s, (level + 0.05) * s, 0.02 * s))
    return any_of(*shapes)


def sign_note(s):        # Mirelle: a note
    return any_of(circle(0.4 * s, 0.68 * s, 0.12 * s), rect(0.46 * s, 0.22 * s, 0.53 * s, 0.68 * s),
                  thick_curve([(0.5 * s, 0.25 * s), (0.7 * s, 0.38 * s)], 0.09 * s))


ICONS = [
    ("caldery.ico", (176, 72, 40), sign_wave),
    ("octavo.ico", (96, 64, 160), sign_keys),
    ("ravelo.ico", (32, 136, 104), sign_sliders),
    ("mirelle.ico", (184, 136, 24), sign_note),
]


def draw_icon(size, colour, sign):
    c = Canvas(size, size)
    rim = tuple(v * 3 // 5 for v in colour)
    c.coverage(rounded_rect(0.5, 0.5, size - 0.5, size - 0.5, size * 0.18), rim)
    c.coverage(rounded_rect(1.5, 1.5, size - 1.5, size - 1.5, size * 0.16), colour)
    c.coverage(sign(size), WHITE)
    return c


def icon_image(c):
    """One icon directory image: 32-bit BGRA rows bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b""
    mask = b""
    stride = ((c.w + 31) // 32) * 4
    for y in range(c.h - 1, -1, -1):
        row_mask = bytearray(stride)
        for x in range(c.w):
            r, g, b, a = c.px[y * c.w + x]
            rows += bytes((b, g, r, a))
            if a == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row_mask)
    return header + rows + mask


def write_icon(name, colour, sign):
    write_ico(os.path.join(HERE, name), [(size, icon_image(draw_icon(size, colour, sign))) for size in (32, 16)])


# ---- the about-box picture: 390 x 255, 8 bits with its own palette ------------------------

def about_palette():
    """0-63: night blue ramp; 64-127: teal ramp for the waves; 128: white."""
    pal = []
    for i in range(64):
        t = i / 63
        pal.append((round(4 + 28 * t), round(6 + 36 * t), round(16 + 92 * t)))
    for i in range(64):
        t = i / 63
        pal.append((round(20 + 60 * t), round(60 + 160 * t), round(90 + 150 * t)))
    pal.append((255, 255, 255))
    pal += [(0, 0, 0)] * (256 - len(pal))
    return pal


def about_pixels(w, h):
    pix = bytearray(w * h)
    for y in range(h):
        for x in range(w):
            # dark at the bottom where the texts sit, lighter towards the top
            shade = round(63 * (1 - y / (h - 1)) ** 1.6 * 0.8)
            pix[y * w + x] = shade
    # three wave lines across the upper part, brighter in the middle
    for k, (amp, period, phase, base) in enumerate(((16, 130, 0.0, 52), (11, 90, 1.3, 62), (7, 60, 2.1, 70))):
        for x in range(w):
            yc = base + amp * math.sin(2 * math.pi * x / period + phase)
            for y in range(max(0, int(yc) - 2), min(h, int(yc) + 3)):
                d = abs(y - yc)
                if d < 2.0:
                    level = round((63 - 18 * k) * (1 - d / 2) * (0.55 + 0.45 * math.sin(math.pi * x / w)))
                    idx = 64 + max(0, min(63, level))
                    if idx > pix[y * w + x] or pix[y * w + x] < 64:
                        pix[y * w + x] = idx
    # a thin light rule under the title area
    for x in range(24, w - 24):
        pix[100 * w + x] = 64 + 40
    return pix


def write_bmp(name, w, h, palette, pix):
    stride = (w + 3) & ~3
    bits = b""
    for y in range(h - 1, -1, -1):
        bits += bytes(pix[y * w:(y + 1) * w]) + b"\0" * (stride - w)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(head + info + colours + bits)


# ---- the conflict animation: level meters, uncompressed 8-bit AVI ----------------------

def meter_frames(w, h, count):
    frames = []
    bars = 6
    for f in range(count):
        pix = bytearray(w * h)  # index 0: the dialog face colour
        for b in range(bars):
            level = 0.5 + 0.45 * math.sin(2 * math.pi * (f / count) * (1 + b % 3) + b * 1.1)
            top = round(h - 2 - level * (h - 4))
            x0 = 2 + b * (w - 4) // bars
            x1 = x0 + (w - 4) // bars - 2
            for y in range(top, h - 2):
                colour = 3 if y < h * 0.3 else (2 if y < h * 0.55 else 1)
                for x in range(x0, x1):
                    pix[y * w + x] = colour
        frames.append(pix)
    return frames


if __name__ == "__main__":
    for icon in ICONS:
        write_icon(*icon)
    write_bmp("about.bmp", 390, 255, about_palette(), about_pixels(390, 255))
    write_avi(os.path.join(HERE, "conflict.avi"), 48, 32, meter_frames(48, 32, 12), 10,
              [(212, 208, 200), (40, 176, 72), (224, 192, 32), (216, 56, 40)])
