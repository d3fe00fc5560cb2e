#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the pictures of the tuner control panel into this folder.

Only the Python 3 standard library is needed (zlib, struct), so the
result is the same on every machine:

    python3 draw_pictures.py            # writes next to this script
    python3 draw_pictures.py OUT_DIR    # writes into OUT_DIR

Pictures:
  status_no_link.png   36x36  red disc with a white X       (no connection)
  status_no_lock.png   36x36  yellow triangle with "!"      (PLL not locked)
  status_locked.png    36x36  green tick                    (PLL locked)
  arrow_up_cyan.png    13x13  cyan arrow up,    transparent background
  arrow_down_cyan.png  13x13  cyan arrow down,  transparent background
  arrow_up_blue.png    22x21  blue arrow up,    transparent background
  arrow_down_blue.png  21x21  blue arrow down,  transparent background
  tuner-panel.png      32x32  application icon, 16-colour palette
  tuner-panel.ico      32x32  the same icon, 4 bits per pixel

The status pictures lie on pure black (0,0,0): the program makes the
colour of the bottom-left pixel transparent.  The motifs therefore never
use pure black and are not blended into the background at their edges;
smoothing is done only between colours inside the motif.
"""

import math
import os
import struct
import sys
import zlib

BLACK = (0, 0, 0)
NEAR_BLACK = (16, 16, 16)


# --------------------------------------------------------------------------
# File writers
# --------------------------------------------------------------------------

def _png_chunk(kind, data):
    body = kind + data
    return (struct.pack(">I", len(data)) + body
            + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))


def _png(width, height, colour_type, bit_depth, rows, extra_chunks=()):
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type,
                         0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header)
    for kind, data in extra_chunks:
        out += _png_chunk(kind, data)
    out += _png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += _png_chunk(b"IEND", b"")
    return out


def write_png_rgb(path, pixels):
    """pixels: list of rows of (r, g, b)."""
    rows = [bytes(c for px in row for c in px) for row in pixels]
    with open(path, "wb") as f:
        f.write(_png(len(pixels[0]), len(pixels), 2, 8, rows))


def write_png_rgba(path, pixels):
    """pixels: list of rows of (r, g, b, a)."""
    rows = [bytes(c for px in row for c in px) for row in pixels]
    with open(path, "wb") as f:
        f.write(_png(len(pixels[0]), len(pixels), 6, 8, rows))


def _pack4(indices):
    if len(indices) % 2:
        indices = indices + [0]
    return bytes((indices[i] << 4) | indices[i + 1]
                 for i in range(0, len(indices), 2))


def write_png_palette16(path, indices, palette):
    """indices: rows of palette indices 0..15; 4 bits per pixel."""
    plte = b"".join(bytes(c) for c in palette)
    rows = [_pack4(list(row)) for row in indices]
    with open(path, "wb") as f:
        f.write(_png(len(indices[0]), len(indices), 3, 4, rows,
                     [(b"PLTE", plte)]))


def write_ico16(path, indices, palette):
    """Classic icon file: one 4-bit image, fully opaque (empty AND mask)."""
    h = len(indices)
    w = len(indices[0])
    xor_stride = ((w + 1) // 2 + 3) // 4 * 4
    and_stride = ((w + 7) // 8 + 3) // 4 * 4
    xor = b""
    for row in reversed(indices):           # bitmaps are stored bottom-up
        xor += _pack4(list(row)).ljust(xor_stride, b"\x00")
    and_mask = b"\x00" * (and_stride * h)
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0,
                       len(xor) + len(and_mask), 0, 0, 16, 0)
    image = info + pal + xor + and_mask
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 16, 0, 1, 4,
                        len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


# --------------------------------------------------------------------------
# Small geometry helpers
# --------------------------------------------------------------------------

def mix(a, b, t):
    """Linear blend of two colours, t=0 gives a, t=1 gives b."""
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def seg_dist(px, py, ax, ay, bx, by):
    """Distance from point P to segment AB."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def render_on_black(size, shade, samples=8, keep=0.5):
    """Supersampled drawing on a black background.

    shade(x, y) gives the colour of the motif at a point, or None outside.
    A pixel belongs to the motif when at least `keep` of its samples do;
    its colour is then the mean of the motif samples only, so nothing is
    ever blended into the black background.
    """
    img = []
    n = samples
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = shade(px + (sx + 0.5) / n, py + (sy + 0.5) / n)
                    if c is not None:
                        hits += 1
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
            if hits >= keep * n * n:
                c = tuple(int(round(v / hits)) for v in acc)
                if c == BLACK:                  # never masked by mistake
                    c = NEAR_BLACK
                row.append(c)
            else:
                row.append(BLACK)
        img.append(row)
    # The program takes the transparent colour from this pixel.
    assert img[size - 1][0] == BLACK
    return img


# --------------------------------------------------------------------------
# Status pictures, 36 x 36
# --------------------------------------------------------------------------

def status_no_link():
    cx = cy = 18.0
    radius = 16.9
    rim = 1.25
    arm = 6.4          # half length of each stroke of the X along x and y
    half_w = 2.35      # half width of the strokes

    def shade(x, y):
        d = math.hypot(x - cx, y - cy)
        if d > radius:
            return None
        if d > radius - rim:
            return (120, 8, 8)
        # soft light from the upper left
        t = ((x - cx) * 0.45 + (y - cy) * 0.9) / radius * 0.5 + 0.5
        body = mix((244, 72, 60), (178, 18, 18), t)
        # thin inner light ring just inside the rim
        if d > radius - rim - 1.0:
            body = mix(body, (255, 140, 120), 0.25 * (1 - t))
        dx1 = seg_dist(x, y, cx - arm, cy - arm, cx + arm, cy + arm)
        dx2 = seg_dist(x, y, cx - arm, cy + arm, cx + arm, cy - arm)
        if min(dx1, dx2) <= half_w:
            return (255, 255, 255)
        return body

    return render_on_black(36, shade)


def status_no_lock():
    # rounded triangle: the corners of a smaller triangle widened by r
    r = 2.2
    top = (18.0, 2.2 + r)
    left = (1.4 + r * 1.732, 33.3 - r)
    right = (34.6 - r * 1.732, 33.3 - r)
    rim = 1.3
    edges = [(top, right), (right, left), (left, top)]

    def signed(x, y):
        # signed distance to the inner (sharp) triangle
        inside = True
        best = 1e9
        for (ax, ay), (bx, by) in edges:
            cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
            if cross < 0:
                inside = False
            best = min(best, seg_dist(x, y, ax, ay, bx, by))
        return -best if inside else best

    def shade(x, y):
        d = signed(x, y) - r
        if d > 0:
            return None
        if d > -rim:
            return (150, 96, 0)
        t = (y - 4.0) / 29.0
        body = mix((255, 232, 70), (250, 178, 0), t)
        # exclamation mark: tapered bar and a round dot
        bar_top, bar_bot = 12.0, 23.6
        if bar_top - 2.0 <= y <= bar_bot:
            k = (y - bar_top) / (bar_bot - bar_top)
            hw = 2.25 - 0.85 * max(0.0, k)
            if y < bar_top:                    # rounded top of the bar
                if math.hypot(x - 18.0, y - bar_top) <= 2.25:
                    return NEAR_BLACK
            elif abs(x - 18.0) <= hw:
                return NEAR_BLACK
        if math.hypot(x - 18.0, y - 27.6) <= 1.95:
            return NEAR_BLACK
        return body

    return render_on_black(36, shade)


def status_locked():
    pts = [(6.6, 19.2), (14.2, 26.6), (29.6, 9.4)]
    half_w = 3.6
    rim = 1.25

    def shade(x, y):
        d = min(seg_dist(x, y, *pts[0], *pts[1]),
                seg_dist(x, y, *pts[1], *pts[2]))
        if d > half_w:
            return None
        if d > half_w - rim:
            return (0, 92, 20)
        t = (y - 8.0) / 22.0
        body = mix((120, 232, 100), (20, 160, 40), t)
        return body

    return render_on_black(36, shade)


# --------------------------------------------------------------------------
# Arrows: pixel art, 45 degree head, outline where a neighbour is empty
# --------------------------------------------------------------------------

def arrow_mask(width, height, head_rows, shaft_half):
    """Mask of an arrow pointing up.

    The tip is 1 pixel wide for odd widths and 2 for even ones; each head
    row grows by one pixel at each side.  The shaft spans shaft_half pixels
    left and right of the middle (outline included).
    """
    left_mid = (width - 1) // 2
    right_mid = width // 2
    mask = [[False] * width for _ in range(height)]
    for y in range(height):
        if y < head_rows:
            a, b = left_mid - y, right_mid + y
        else:
            a, b = left_mid - shaft_half, right_mid + shaft_half
        for x in range(max(0, a), min(width - 1, b) + 1):
            mask[y][x] = True
    return mask


def paint_arrow(mask, fill, outline, light=None, shadow=None):
    h = len(mask)
    w = len(mask[0])

    def inside(x, y):
        return 0 <= x < w and 0 <= y < h and mask[y][x]

    def is_outline(x, y):
        return inside(x, y) and not all(
            inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))

    img = []
    for y in range(h):
        row = []
        for x in range(w):
            if not mask[y][x]:
                row.append((0, 0, 0, 0))
            elif is_outline(x, y):
                row.append(outline + (255,))
            else:
                c = fill
                if light and (is_outline(x - 1, y) or is_outline(x, y - 1)) \
                        and not is_outline(x + 1, y):
                    c = light
                elif shadow and (is_outline(x + 1, y) or is_outline(x, y + 1)):
                    c = shadow
                row.append(c + (255,))
        img.append(row)
    return img


def flip_vertical(img):
    return [list(r) for r in reversed(img)]


CYAN = (0, 255, 255)
TEAL = (0, 128, 128)
BLUE = (0, 0, 255)
NAVY = (0, 0, 128)


def arrow_cyan(down):
    mask = arrow_mask(13, 13, 7, 2)
    if down:
        mask = flip_vertical(mask)
    return paint_arrow(mask, CYAN, TEAL)


def arrow_blue(width, height, down):
    mask = arrow_mask(width, height, (width + 1) // 2, 4)
    if down:
        mask = flip_vertical(mask)
    return paint_arrow(mask, BLUE, NAVY, light=(96, 96, 255),
                       shadow=(0, 0, 200))


# --------------------------------------------------------------------------
# Application icon, 32 x 32, classic 16-colour palette
# --------------------------------------------------------------------------

VGA = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 maroon
    (0, 128, 0),      # 2 green
    (128, 128, 0),    # 3 olive
    (0, 0, 128),      # 4 navy
    (128, 0, 128),    # 5 purple
    (0, 128, 128),    # 6 teal
    (192, 192, 192),  # 7 silver
    (128, 128, 128),  # 8 grey
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 lime
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 fuchsia
    (0, 255, 255),    # 14 aqua
    (255, 255, 255),  # 15 white
]
K, NV, GR, SI, BL, AQ, WH, YE = 0, 4, 8, 7, 12, 14, 15, 11


def icon_indices():
    S = 32
    img = [[BL] * S for _ in range(S)]

    # background: blue tile with a navy frame
    for y in range(S):
        for x in range(S):
            if x == 0 or y == 0 or x == S - 1 or y == S - 1:
                img[y][x] = NV

    # the dish: local frame, u faces up-right, v runs along the rim
    cx, cy = 13.0, 17.5
    ux, uy = 1 / math.sqrt(2), -1 / math.sqrt(2)
    vx, vy = -uy, ux            # (0.707, 0.707): down-right
    a, b, back = 11.6, 4.4, 8.0

    def local(x, y):
        dx, dy = x - cx, y - cy
        return dx * vx + dy * vy, dx * ux + dy * uy      # (s, t)

    def face_q(x, y):
        s, t = local(x, y)
        return (s / a) ** 2 + (t / b) ** 2

    def in_back(x, y):
        s, t = local(x, y)
        return t <= 0 and (s / a) ** 2 + (t / back) ** 2 <= 1.0

    # pole behind the dish and a foot on the ground
    px = 7
    for y in range(20, 28):
        img[y][px] = SI
        img[y][px + 1] = GR
        img[y][px - 1] = K
        img[y][px + 2] = K
    foot = [(27, 2), (28, 3), (29, 4)]
    for y, w in foot:
        for x in range(px - w + 1, px + w + 1):
            img[y][x] = GR
        img[y][px - w] = K
        img[y][px + w + 1] = K
    for x in range(px - 4, px + 6):
        img[30][x] = K
    for y, w in foot[:-1]:
        img[y][px - w + 1] = SI

    dish = [[None] * S for _ in range(S)]
    for y in range(S):
        for x in range(S):
            X, Y = x + 0.5, y + 0.5
            q = face_q(X, Y)
            s, t = local(X, Y)
            if q <= 1.0:
                if q > 0.62 and t < 0.5:
                    dish[y][x] = WH          # near lip catches the light
                elif t > 0.45 * b and q > 0.45:
                    dish[y][x] = GR          # far inside wall, in shadow
                else:
                    dish[y][x] = SI          # the bowl
            elif in_back(X, Y):
                dish[y][x] = GR
    # outline around the whole dish
    for y in range(S):
        for x in range(S):
            if dish[y][x] is None:
                near = any(0 <= x + dx < S and 0 <= y + dy < S
                           and dish[y + dy][x + dx] is not None
                           for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if near:
                    img[y][x] = K
            else:
                img[y][x] = dish[y][x]

    # feed arm from the middle of the face to the receiver at the focus
    L = 9.0
    for i in range(61):
        t = 0.5 + (L - 0.5) * i / 60
        x = int(cx + ux * t)
        y = int(cy + uy * t)
        img[y][x] = K
    hx, hy = int(cx + ux * L), int(cy + uy * L)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            img[hy + dy][hx + dx] = K
    img[hy][hx] = SI
    img[hy - 1][hx] = WH
    img[hy - 1][hx + 1] = K
    # signal arcs coming in from the upper right
    ox, oy = hx + 0.5, hy + 0.5
    for radius in (4.5, 7.5):
        for yy in range(1, S - 1):
            for xx in range(1, S - 1):
                dx, dy = xx + 0.5 - ox, yy + 0.5 - oy
                ang = math.degrees(math.atan2(-dy, dx))
                if 10 <= ang <= 80 and abs(math.hypot(dx, dy) - radius) < 0.5:
                    img[yy][xx] = WH if radius < 5 else AQ
    return img


# --------------------------------------------------------------------------

def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)

    def p(name):
        return os.path.join(out, name)

    write_png_rgb(p("status_no_link.png"), status_no_link())
    write_png_rgb(p("status_no_lock.png"), status_no_lock())
    write_png_rgb(p("status_locked.png"), status_locked())

    write_png_rgba(p("arrow_up_cyan.png"), arrow_cyan(down=False))
    write_png_rgba(p("arrow_down_cyan.png"), arrow_cyan(down=True))
    write_png_rgba(p("arrow_up_blue.png"), arrow_blue(22, 21, down=False))
    write_png_rgba(p("arrow_down_blue.png"), arrow_blue(21, 21, down=True))

    icon = icon_indices()
    write_png_palette16(p("tuner-panel.png"), icon, VGA)
    write_ico16(p("tuner-panel.ico"), icon, VGA)


if __name__ == "__main__":
    main()
