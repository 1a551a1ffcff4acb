#!/usr/bin/env python3
"""Draws the installer's skin images (PNG, 8-bit RGBA) and the application icon.

Pure Python (zlib + struct), so it runs on any machine without imaging libraries. The output goes to
install/res/skin/ and is committed; run this script again after changing a drawing.

Rules the program relies on (the window regions are built from the images):
  * a pixel that is fully transparent or pure black is cut out of a window's outline, so shapes that
    form an outline (3001, 3014, 3046) use hard alpha (0 or 255) at their edges and never pure black;
  * sizes and transparent margins are fixed by the code that places the controls.
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "install", "res", "skin")

# Palette: a calm green accent on light neutral faces.
ACCENT = (38, 150, 92)
ACCENT_DARK = (27, 112, 68)
ACCENT_LIGHT = (92, 190, 132)
ACCENT_PALE = (226, 243, 233)
BORDER = (58, 84, 72)
FACE = (255, 255, 255)
FACE_TINT = (244, 248, 246)
LINE = (222, 229, 225)
GREY = (160, 168, 164)
GREY_LIGHT = (214, 219, 216)
GREY_PALE = (238, 240, 239)
INK = (52, 62, 58)
BLUE = (52, 120, 190)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[list(fill) for _ in range(w)] for _ in range(h)]

    def blend(self, x, y, rgb, a):
        """Source-over with straight alpha; a in 0..1."""
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        d = self.px[y][x]
        da = d[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            d[i] = (rgb[i] * a + d[i] * da * (1 - a)) / oa
        d[3] = oa * 255.0

    def set(self, x, y, rgb, a=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = [rgb[0], rgb[1], rgb[2], a]

    def rect(self, x0, y0, x1, y1, color):
        """Hard-edged fill of [x0, x1) x [y0, y1); color may be a function of (x, y)."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                c = color(x, y) if callable(color) else color
                self.set(x, y, c)

    def shape(self, inside, color, box=None, alpha=1.0, ss=4):
        """Anti-aliased fill of the set inside(fx, fy) (pixel centres at +0.5)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(ss):
                    for sx in range(ss):
                        if inside(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss):
                            hits += 1
                if hits:
                    c = color(x, y) if callable(color) else color
                    self.blend(x, y, c, alpha * hits / (ss * ss))

    def save(self, name):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for p in row:
                a = max(0, min(255, int(round(p[3]))))
                rgb = [max(0, min(255, int(round(v)))) for v in p[:3]]
                if a == 0:
                    rgb = [0, 0, 0]
                raw.extend((rgb[0], rgb[1], rgb[2], a))
        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, (y - y0) / max(1, y1 - y0 - 1))


def rrect(x0, y0, x1, y1, r):
    """Inside test of a rounded rectangle with corner radius r (float coordinates)."""

    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def capsule(ax, ay, bx, by, r):
    """A stroked segment with round ends."""

    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = ((x - ax) * dx + (y - ay) * dy) / max(1e-9, dx * dx + dy * dy)
        t = max(0.0, min(1.0, t))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= r * r

    return inside


def polyline(points, r):
    parts = [capsule(*points[i], *points[i + 1], r) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c

    return inside


# ---------------------------------------------------------------------------------------------------
# Window background 3001: 550 x 368, transparent margin 11 left/top, 9 right, 16 bottom.


def background():
    c = Canvas(550, 368)
    x0, y0, x1, y1 = 11, 11, 541, 352  # visible [x0, x1) x [y0, y1): 530 x 341
    band = 312
    c.rect(x0, y0, x1, y1, FACE)
    # title bar under the logo and the (white) title, then the light step strip
    c.rect(x0, y0, x1, 45, vgrad(ACCENT, ACCENT_DARK, y0, 45))
    c.rect(x0, 45, x1, 104, vgrad(FACE_TINT, FACE, 45, 104))
    c.rect(x0 + 1, 103, x1 - 1, 104, LINE)
    c.rect(x0, band, x1, y1, vgrad(ACCENT_LIGHT, ACCENT, band, y1))
    c.rect(x0, band, x1, band + 1, ACCENT_DARK)
    # frame: a 1-pixel dark border
    c.rect(x0, y0, x1, y0 + 1, BORDER)
    c.rect(x0, y1 - 1, x1, y1, BORDER)
    c.rect(x0, y0, x0 + 1, y1, BORDER)
    c.rect(x1 - 1, y0, x1, y1, BORDER)
    c.save("3001.png")


def message_background():
    c = Canvas(311, 207)
    x0, y0, x1, y1 = 6, 6, 305, 199
    c.rect(x0, y0, x1, y1, FACE)
    c.rect(x0, y0, x1, y0 + 6, ACCENT)
    c.rect(x0, 144, x1, y1, FACE_TINT)
    c.rect(x0 + 1, 144, x1 - 1, 145, LINE)
    c.rect(x0, y0, x1, y0 + 1, BORDER)
    c.rect(x0, y1 - 1, x1, y1, BORDER)
    c.rect(x0, y0, x0 + 1, y1, BORDER)
    c.rect(x1 - 1, y0, x1, y1, BORDER)
    # The shadow is pure black with partial alpha: it is cut from the outline with the margin.
    for y in range(y0 + 3, y1 + 4):
        for x in range(x0 + 3, x1 + 4):
            if x >= x1 or y >= y1:
                c.set(x, y, (0, 0, 0), 40)
    c.save("3014.png")


def close_button(name, glyph, disc=None):
    c = Canvas(17, 17)
    if disc:
        c.shape(circle(8.5, 8.5, 8.4), disc)
    cross = lambda x, y: capsule(5, 5, 12, 12, 1.0)(x, y) or capsule(12, 5, 5, 12, 1.0)(x, y)
    c.shape(cross, glyph)
    c.save(name)


def push_button(name, face_top, face_bottom, border, shine=True):
    c = Canvas(90, 30)
    body = rrect(0.5, 0.5, 89.5, 29.5, 5)
    inner = rrect(1.5, 1.5, 88.5, 28.5, 4)
    c.shape(body, border)
    c.shape(inner, vgrad(face_top, face_bottom, 1, 29))
    if shine:
        c.shape(lambda x, y: inner(x, y) and y < 2.6, (255, 255, 255), alpha=0.7)
    c.save(name)


def combo_parts():
    h = 26
    left = Canvas(5, h)
    left.shape(rrect(0.5, 0.5, 12, h - 0.5, 4), BORDER_SOFT)
    left.shape(rrect(1.5, 1.5, 12, h - 1.5, 3), FACE)
    left.save("3017.png")
    mid = Canvas(1, h)
    mid.rect(0, 0, 1, h, FACE)
    mid.set(0, 0, BORDER_SOFT)
    mid.set(0, h - 1, BORDER_SOFT)
    mid.save("3015.png")
    right = Canvas(4, h)
    right.rect(0, 0, 4, h, FACE)
    right.rect(0, 0, 4, 1, BORDER_SOFT)
    right.rect(0, h - 1, 4, h, BORDER_SOFT)
    right.save("3023.png")
    arrow = Canvas(24, h)
    arrow.shape(rrect(-6, 0.5, 23.5, h - 0.5, 4), BORDER_SOFT)
    arrow.shape(rrect(-6, 1.5, 22.5, h - 1.5, 3), vgrad(FACE_TINT, GREY_PALE, 1, h - 1))
    arrow.rect(0, 4, 1, h - 4, LINE)
    arrow.shape(polyline([(8, 11), (12, 15), (16, 11)], 1.1), ACCENT_DARK)
    arrow.save("3016.png")


BORDER_SOFT = (150, 165, 158)


def list_rows():
    # The selected row is a green bar under white (highlight) text.
    sel = Canvas(8, 23)
    sel.rect(0, 0, 8, 23, vgrad((52, 168, 106), ACCENT, 0, 23))
    sel.save("3018.png")
    row = Canvas(1, 21)
    row.rect(0, 0, 1, 21, FACE)
    row.save("3019.png")


def scroll_parts():
    for name, up in (("3021.png", True), ("3020.png", False)):
        c = Canvas(18, 18)
        c.shape(rrect(1.5, 1.5, 16.5, 16.5, 3), GREY_PALE)
        pts = [(5.5, 11), (9, 7.5), (12.5, 11)] if up else [(5.5, 7), (9, 10.5), (12.5, 7)]
        c.shape(polyline(pts, 1.1), INK)
        c.save(name)
    thumb = Canvas(18, 18)
    thumb.shape(rrect(4, 1, 14, 17, 4), GREY_LIGHT)
    thumb.shape(rrect(5, 2, 13, 16, 3), (196, 204, 200))
    thumb.save("3047.png")


def folder():
    c = Canvas(30, 30)
    c.shape(rrect(0.5, 0.5, 29.5, 29.5, 5), ACCENT_PALE)
    c.shape(rrect(0.5, 0.5, 29.5, 29.5, 5), ACCENT, alpha=0.0)
    back = polygon([(5, 9), (12, 9), (14, 11), (25, 11), (25, 22), (5, 22)])
    c.shape(back, ACCENT_DARK)
    front = polygon([(5, 13.5), (25, 13.5), (25, 22), (5, 22)])
    c.shape(front, vgrad(ACCENT_LIGHT, ACCENT, 13, 22))
    c.shape(lambda x, y: 6 < x < 24 and 14 < y < 15.2, (255, 255, 255), alpha=0.45)
    c.save("3025.png")


def product_picture():
    """A phone beside a USB broadband stick, with signal arcs: the package's two devices."""
    w, h = 180, 152
    c = Canvas(w, h)
    # soft disc behind the devices
    c.shape(circle(92, 80, 66), ACCENT_PALE)
    c.shape(ring(92, 80, 66, 64.8), (205, 232, 216))
    # phone body
    c.shape(rrect(56, 22, 112, 134, 10), BORDER)
    c.shape(rrect(59, 31, 109, 120, 3), vgrad((84, 186, 128), (30, 120, 78), 31, 120))
    c.shape(lambda x, y: rrect(59, 31, 109, 120, 3)(x, y) and (y - 31) < (109 - x) * 0.9,
            (255, 255, 255), alpha=0.16)
    c.shape(capsule(78, 26.5, 90, 26.5, 1.2), (110, 130, 120))
    c.shape(circle(84, 127, 3.2), (110, 130, 120))
    # app tiles on the screen
    for i in range(3):
        for j in range(3):
            x = 65 + i * 14
            y = 40 + j * 14
            c.shape(rrect(x, y, x + 10, y + 10, 2.5), (255, 255, 255), alpha=0.85)
    # signal arcs
    for r in (9, 15, 21):
        def arc(x, y, r=r):
            d = math.hypot(x - 84, y - 104)
            ang = math.atan2(y - 104, x - 84)
            return abs(d - r) <= 1.4 and -2.45 < ang < -0.69
        c.shape(arc, (255, 255, 255), box=(60, 78, 110, 106))
    c.shape(circle(84, 104, 2.4), (255, 255, 255))
    # broadband stick with its plug
    c.shape(rrect(124, 58, 132, 74, 1.5), GREY)
    c.shape(rrect(125.5, 60, 127.5, 63, 0.4), (255, 255, 255))
    c.shape(rrect(128.5, 60, 130.5, 63, 0.4), (255, 255, 255))
    c.shape(rrect(118, 72, 138, 128, 6), BORDER)
    c.shape(rrect(120, 74, 136, 126, 5), vgrad((250, 252, 251), (220, 228, 224), 74, 126))
    c.shape(circle(128, 86, 2.6), ACCENT)
    c.shape(rrect(123, 112, 133, 114, 1), GREY_LIGHT)
    c.shape(rrect(123, 117, 133, 119, 1), GREY_LIGHT)
    c.save("3026.png")


def check_boxes():
    specs = {
        "3027.png": ("checked", GREY, GREY_PALE),
        "3028.png": ("checked", ACCENT, ACCENT),
        "3029.png": ("clear", GREY_LIGHT, GREY_PALE),
        "3030.png": ("clear", ACCENT, FACE),
    }
    for name, (state, border, fill) in specs.items():
        c = Canvas(20, 20)
        c.shape(rrect(1.5, 1.5, 18.5, 18.5, 3.5), border)
        if state == "clear":
            c.shape(rrect(3, 3, 17, 17, 2.2), fill)
        else:
            c.shape(rrect(1.5, 1.5, 18.5, 18.5, 3.5), fill)
            c.shape(polyline([(5.6, 10.2), (8.6, 13.2), (14.4, 6.8)], 1.35), (255, 255, 255))
        c.save(name)


def radios():
    specs = {
        "3031.png": (True, GREY, GREY_PALE),
        "3032.png": (True, ACCENT, FACE),
        "3033.png": (False, GREY_LIGHT, GREY_PALE),
        "3034.png": (False, ACCENT, FACE),
    }
    for name, (selected, border, fill) in specs.items():
        c = Canvas(14, 14)
        c.shape(circle(7, 7, 6.5), border)
        c.shape(circle(7, 7, 5.2), fill)
        if selected:
            c.shape(circle(7, 7, 3.0), border)
        c.save(name)


def strip(name, w, h, rows, color):
    """An image whose pixels in `rows` (a range) are `color` and the others transparent."""
    c = Canvas(w, h)
    for y in rows:
        for x in range(w):
            c.set(x, y, color(x, y) if callable(color) else color)
    c.save(name)


def step_bar():
    track = GREY_LIGHT
    # The step names are highlighted in blue ("LabelTextHighColor"); the segment under them matches.
    fill = lambda x, y: mix((40, 150, 230), (0, 120, 212), (y - 4) / 3)
    strip("3035.png", 1, 12, range(5, 7), track)
    strip("3036.png", 1, 12, range(5, 7), track)
    strip("3037.png", 1, 12, range(5, 7), track)
    strip("3038.png", 1, 12, range(4, 8), fill)
    strip("3039.png", 1, 12, range(4, 8), fill)
    strip("3040.png", 1, 12, range(4, 8), fill)


def progress_bar():
    # Track: left cap 5 x 12, middle 1 x 25, right cap 5 x 25; all are stretched to the bar height.
    def cap(w, h, left, face, border, name):
        c = Canvas(w, h)
        r = min(w, h / 2) - 0.5
        x0, x1 = (0.5, w + 8) if left else (-8, w - 0.5)
        c.shape(rrect(x0, 0.5, x1, h - 0.5, r), border)
        c.shape(rrect(x0 + 1, 1.5, x1 - 1, h - 1.5, r - 1), face)
        c.save(name)

    track_face = vgrad(GREY_PALE, (246, 247, 247), 1, 24)
    cap(5, 12, True, vgrad(GREY_PALE, (246, 247, 247), 1, 11), GREY_LIGHT, "3041.png")
    cap(5, 25, False, track_face, GREY_LIGHT, "3044.png")
    mid = Canvas(1, 25)
    mid.rect(0, 0, 1, 25, track_face)
    mid.set(0, 0, GREY_LIGHT)
    mid.set(0, 24, GREY_LIGHT)
    mid.save("3045.png")
    # Fill: left cap 5 x 12, middle 1 x 25, right cap 5 x 12.
    cap(5, 12, True, vgrad(ACCENT_LIGHT, ACCENT, 1, 11), ACCENT_DARK, "3042.png")
    cap(5, 12, False, vgrad(ACCENT_LIGHT, ACCENT, 1, 11), ACCENT_DARK, "3043.png")
    fm = Canvas(1, 25)
    fm.rect(0, 0, 1, 25, vgrad(ACCENT_LIGHT, ACCENT, 1, 24))
    fm.set(0, 0, ACCENT_DARK)
    fm.set(0, 24, ACCENT_DARK)
    fm.save("3049.png")


def drop_window():
    c = Canvas(90, 26)
    c.rect(0, 0, 90, 26, BLUE)
    c.rect(1, 1, 89, 25, FACE)
    c.save("3046.png")


def logo(size=25, name="3048.png"):
    c = Canvas(size, size)
    s = size / 25.0
    c.shape(rrect(0.5 * s, 0.5 * s, 24.5 * s, 24.5 * s, 6 * s), vgrad(ACCENT_LIGHT, ACCENT_DARK, 0, size))
    for r in (5.5, 9.5):
        def arc(x, y, r=r * s):
            d = math.hypot(x - 8 * s, y - 17 * s)
            ang = math.atan2(y - 17 * s, x - 8 * s)
            return abs(d - r) <= 1.3 * s and -math.pi / 2 - 0.05 < ang < 0.05
        c.shape(arc, (255, 255, 255))
    c.shape(circle(8 * s, 17 * s, 2.1 * s), (255, 255, 255))
    if name:
        c.save(name)
    return c


def unused_images():
    # Present in the resources for completeness; nothing draws them.
    c = Canvas(17, 17)
    c.rect(0, 0, 17, 17, GREY_PALE)
    c.save("3006.png")
    push = Canvas(90, 30)
    push.shape(rrect(0.5, 0.5, 89.5, 29.5, 5), GREY_LIGHT)
    push.save("3011.png")
    s = Canvas(18, 18)
    s.rect(0, 0, 18, 18, GREY_PALE)
    s.save("3022.png")
    s.save("3024.png")


def write_icon(path, draw):
    """An .ico file of 16, 32 and 48 pixel images as 32-bit DIBs (readable by every Windows version)."""
    images = []
    for size in (16, 32, 48):
        c = draw(size)
        xor = bytearray()
        for row in reversed(c.px):
            for p in row:
                a = max(0, min(255, int(round(p[3]))))
                b, g, r = (int(round(p[2])), int(round(p[1])), int(round(p[0])))
                xor.extend((b, g, r, a))
        mask_row = ((size + 31) // 32) * 4
        andmask = bytearray()
        for row in reversed(c.px):
            bits = bytearray(mask_row)
            for x, p in enumerate(row):
                if p[3] < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            andmask.extend(bits)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
        images.append((size, header + bytes(xor) + bytes(andmask)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def uninstall_logo(size):
    """The logo with a red disc and a white bar in its lower right corner."""
    c = logo(size, None)
    s = size / 25.0
    c.shape(circle(18 * s, 18 * s, 6.5 * s), (255, 255, 255))
    c.shape(circle(18 * s, 18 * s, 5.5 * s), (204, 62, 52))
    c.shape(lambda x, y: abs(x - 18 * s) <= 3.4 * s and abs(y - 18 * s) <= 1.0 * s, (255, 255, 255))
    return c


def icon():
    """install.ico, and the icons of the launchers that ship as Setup.exe and Uninstall.exe."""
    launchers = os.path.join(OUT, "..", "..", "..", "launchers")
    write_icon(os.path.join(OUT, "install.ico"), lambda size: logo(size, None))
    write_icon(os.path.join(launchers, "setuplaunch", "setup.ico"), lambda size: logo(size, None))
    write_icon(os.path.join(launchers, "uninstall", "uninstall.ico"), uninstall_logo)


def main():
    os.makedirs(OUT, exist_ok=True)
    background()
    message_background()
    # The close button sits on the dark title bar.
    close_button("3002.png", (226, 240, 232))
    close_button("3004.png", (255, 255, 255), disc=(214, 76, 64))
    close_button("3003.png", (104, 160, 128))
    # Captions: normal and pressed in the dark text colour, hover in white, disabled in the system's
    # highlight colour (white), so hover and disabled faces are mid-tone.
    push_button("3010.png", (255, 255, 255), (240, 244, 242), (120, 150, 135))
    push_button("3012.png", (52, 168, 106), (34, 138, 84), ACCENT_DARK)
    push_button("3009.png", (196, 226, 208), (214, 236, 223), ACCENT_DARK, shine=False)
    push_button("3008.png", (186, 196, 191), (176, 186, 181), (160, 170, 165), shine=False)
    plain = Canvas(70, 30)
    plain.rect(0, 0, 70, 30, FACE)
    plain.save("3007.png")
    combo_parts()
    list_rows()
    scroll_parts()
    folder()
    product_picture()
    check_boxes()
    radios()
    step_bar()
    progress_bar()
    drop_window()
    logo()
    unused_images()
    icon()


if __name__ == "__main__":
    sys.exit(main())
