#!/usr/bin/env python3
"""Writes font_data.cpp: the loader's vector font and its banner picture.

Glyphs are drawn with an 8 x 8 unit pen along polylines on the 132-unit design grid
(baseline at unit 30, small letters up to 83, capitals and digits up to 120, descenders
down to 1), then encoded column by column: a run is "first unit, count"; 0x80 | n emits
the current column n times and empties it; above 0xC0 it is the glyph's last command.
Every glyph ends with one empty column.  Run: python3 make_font.py > font_data.cpp
"""
import math

B, X, C, D = 34, 80, 117, 5          # pen centres: baseline, x-height, cap height, descender
XM, CM = (B + X) // 2, (B + C) // 2  # middles of small letters and capitals


def arc(cx, cy, rx, ry, a0, a1, steps=None):
    steps = steps or max(4, int(abs(a1 - a0) / 12))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def ring(cx, cy, rx, ry):
    return arc(cx, cy, rx, ry, 0, 360, 30)


# Each glyph: total width (the empty last column included) and a function of (L, R, M)
# giving its strokes; L and R are the pen centres of the leftmost and rightmost ink.
G = {}


def glyph(ch, width):
    def put(fn):
        G[ch] = (width, fn)
        return fn
    return put


def g(ch, width, fn):
    G[ch] = (width, fn)


# Capitals
g('A', 56, lambda L, R, M: [[(L, B), (M, C), (R, B)], [((L + M) / 2 + 2, CM - 6), ((M + R) / 2 - 2, CM - 6)]])
g('B', 48, lambda L, R, M: [[(L, B), (L, C), (R - 8, C)] + arc(R - 8, (C + CM) / 2, 8, (C - CM) / 2, 90, -90) + [(L, CM)],
                            [(L, CM), (R - 6, CM)] + arc(R - 6, (CM + B) / 2, 6, (CM - B) / 2, 90, -90) + [(L, B)]])
g('C', 50, lambda L, R, M: [arc(M, CM, M - L, (C - B) / 2, 40, 320)])
g('D', 50, lambda L, R, M: [[(L, B), (L, C), (M - 4, C)] + arc(M - 4, CM, R - M + 4, (C - B) / 2, 90, -90) + [(L, B)]])
g('E', 44, lambda L, R, M: [[(R, C), (L, C), (L, B), (R, B)], [(L, CM), (R - 6, CM)]])
g('F', 42, lambda L, R, M: [[(R, C), (L, C), (L, B)], [(L, CM), (R - 6, CM)]])
g('G', 52, lambda L, R, M: [arc(M, CM, M - L, (C - B) / 2, 40, 360) + [(R, CM - 4), (M + 2, CM - 4)]])
g('H', 50, lambda L, R, M: [[(L, B), (L, C)], [(R, B), (R, C)], [(L, CM), (R, CM)]])
g('I', 18, lambda L, R, M: [[(M, B), (M, C)], [(L, B), (R, B)], [(L, C), (R, C)]])
g('J', 40, lambda L, R, M: [[(R, C), (R, B + 16)] + arc(M, B + 16, R - M, 16, 0, -180)])
g('K', 48, lambda L, R, M: [[(L, B), (L, C)], [(R, C), (L + 2, CM)], [(L + 10, CM + 8), (R, B)]])
g('L', 42, lambda L, R, M: [[(L, C), (L, B), (R, B)]])
g('M', 60, lambda L, R, M: [[(L, B), (L, C), (M, B + 20), (R, C), (R, B)]])
g('N', 50, lambda L, R, M: [[(L, B), (L, C), (R, B), (R, C)]])
g('O', 54, lambda L, R, M: [ring(M, CM, M - L, (C - B) / 2)])
g('P', 46, lambda L, R, M: [[(L, B), (L, C), (R - 10, C)] + arc(R - 10, (C + CM) / 2, 10, (C - CM) / 2, 90, -90) + [(L, CM)]])
g('Q', 54, lambda L, R, M: [ring(M, CM, M - L, (C - B) / 2), [(M + 4, B + 18), (R, B - 2)]])
g('R', 48, lambda L, R, M: [[(L, B), (L, C), (R - 10, C)] + arc(R - 10, (C + CM) / 2, 10, (C - CM) / 2, 90, -90) + [(L, CM)],
                            [(M, CM), (R, B)]])
g('S', 46, lambda L, R, M: [arc(M, (C + CM) / 2, M - L, (C - CM) / 2, 20, 270) + arc(M, (CM + B) / 2, M - L, (CM - B) / 2, 90, -200)])
g('T', 48, lambda L, R, M: [[(L, C), (R, C)], [(M, C), (M, B)]])
g('U', 50, lambda L, R, M: [[(L, C), (L, B + 18)] + arc(M, B + 18, M - L, 18, 180, 360) + [(R, C)]])
g('V', 52, lambda L, R, M: [[(L, C), (M, B), (R, C)]])
g('W', 63, lambda L, R, M: [[(L, C), ((L + M) / 2, B), (M, C - 30), ((M + R) / 2, B), (R, C)]])
g('X', 50, lambda L, R, M: [[(L, C), (R, B)], [(L, B), (R, C)]])
g('Y', 50, lambda L, R, M: [[(L, C), (M, CM)], [(R, C), (M, CM), (M, B)]])
g('Z', 46, lambda L, R, M: [[(L, C), (R, C), (L, B), (R, B)]])

# Small letters
g('a', 42, lambda L, R, M: [ring(M - 2, (B + XM) / 2 + 2, M - L - 2, (XM - B) / 2 + 2), arc(M - 2, XM + 4, R - M + 2, X - XM - 4, 160, 0) + [(R, B)]])
g('b', 42, lambda L, R, M: [[(L, B), (L, C)], ring(M, XM, M - L, (X - B) / 2)])
g('c', 40, lambda L, R, M: [arc(M, XM, M - L, (X - B) / 2, 45, 315)])
g('d', 42, lambda L, R, M: [[(R, B), (R, C)], ring(M, XM, M - L, (X - B) / 2)])
g('e', 42, lambda L, R, M: [[(L, XM), (R, XM)] + arc(M, XM, M - L, (X - B) / 2, 0, 315)])
g('f', 30, lambda L, R, M: [[(M - 2, B)] + [(M - 2, C - 12)] + arc(M + 6, C - 12, 8, 12, 180, 60)[1:], [(L, X), (R, X)]])
g('g', 42, lambda L, R, M: [ring(M, XM, M - L, (X - B) / 2), [(R, X), (R, B - 10)] + arc(M, B - 10, R - M, B - 10 - D, 0, -160)])
g('h', 42, lambda L, R, M: [[(L, B), (L, C)], [(L, XM)] + arc(M, XM + 4, R - M, X - XM - 4, 180, 0) + [(R, B)]])
g('j', 22, lambda L, R, M: [[(R, X), (R, B - 12)] + arc(M - 4, B - 12, R - M + 4, B - 12 - D, 0, -150), [(R, C - 10), (R, C - 4)]])
g('k', 40, lambda L, R, M: [[(L, B), (L, C)], [(R, X), (L + 2, XM - 4)], [(L + 10, XM + 2), (R, B)]])
g('m', 60, lambda L, R, M: [[(L, B), (L, X)], [(L, XM)] + arc((L + M) / 2, XM + 4, (M - L) / 2, X - XM - 4, 180, 0) + [(M, B)],
                            [(M, XM)] + arc((M + R) / 2, XM + 4, (R - M) / 2, X - XM - 4, 180, 0) + [(R, B)]])
g('n', 42, lambda L, R, M: [[(L, B), (L, X)], [(L, XM)] + arc(M, XM + 4, R - M, X - XM - 4, 180, 0) + [(R, B)]])
g('o', 42, lambda L, R, M: [ring(M, XM, M - L, (X - B) / 2)])
g('p', 42, lambda L, R, M: [[(L, D), (L, X)], ring(M, XM, M - L, (X - B) / 2)])
g('q', 42, lambda L, R, M: [[(R, D), (R, X)], ring(M, XM, M - L, (X - B) / 2)])
g('r', 32, lambda L, R, M: [[(L, B), (L, X)], [(L, XM)] + arc(R, XM, R - L, X - XM, 180, 80)])
g('s', 38, lambda L, R, M: [arc(M, (X + XM) / 2, M - L, (X - XM) / 2, 20, 270) + arc(M, (XM + B) / 2, M - L, (XM - B) / 2, 90, -200)])
g('t', 30, lambda L, R, M: [[(M - 2, C - 20), (M - 2, B + 8)] + arc(M + 6, B + 8, 8, 8, 180, 300)[1:], [(L, X), (R, X)]])
g('u', 42, lambda L, R, M: [[(L, X), (L, XM - 4)] + arc(M, XM - 4, M - L, XM - 4 - B, 180, 360), [(R, X), (R, B)]])
g('v', 40, lambda L, R, M: [[(L, X), (M, B), (R, X)]])
g('w', 58, lambda L, R, M: [[(L, X), ((L + M) / 2, B), (M, X - 20), ((M + R) / 2, B), (R, X)]])
g('x', 40, lambda L, R, M: [[(L, X), (R, B)], [(L, B), (R, X)]])
g('y', 40, lambda L, R, M: [[(L, X), (M, B + 2)], [(R, X), (M - 6, D + 2), (L, D)]])
g('z', 38, lambda L, R, M: [[(L, X), (R, X), (L, B), (R, B)]])

# Digits
g('0', 44, lambda L, R, M: [ring(M, CM, M - L, (C - B) / 2), [(L + 6, B + 16), (R - 6, C - 16)]])
g('1', 44, lambda L, R, M: [[(L + 4, C - 16), (M + 2, C), (M + 2, B)], [(L + 4, B), (R - 2, B)]])
g('2', 44, lambda L, R, M: [arc(M, C - 22, M - L, 22, 160, -40) + [(L, B), (R, B)]])
g('3', 44, lambda L, R, M: [arc(M, (C + CM) / 2, M - L - 2, (C - CM) / 2, 150, -90) + arc(M, (CM + B) / 2, M - L, (CM - B) / 2, 90, -150)])
g('4', 44, lambda L, R, M: [[(R - 8, B), (R - 8, C), (L, B + 28), (R, B + 28)]])
g('5', 44, lambda L, R, M: [[(R, C), (L + 2, C), (L, CM + 6)] + arc(M, (CM + B) / 2 + 4, M - L, (CM - B) / 2 + 4, 130, -150)])
g('6', 44, lambda L, R, M: [arc(M, CM + 8, M - L, C - CM - 8, 40, 180) + [(L, (CM + B) / 2)], ring(M, (CM + B) / 2, M - L, (CM - B) / 2)])
g('7', 44, lambda L, R, M: [[(L, C), (R, C), (M - 2, B)]])
g('8', 44, lambda L, R, M: [ring(M, (C + CM) / 2 + 2, M - L - 3, (C - CM) / 2 - 2), ring(M, (CM + B) / 2, M - L, (CM - B) / 2)])
g('9', 44, lambda L, R, M: [ring(M, (C + CM) / 2, M - L, (C - CM) / 2), [(R, (C + CM) / 2)] + arc(M, CM - 8, R - M, CM - 8 - B, 0, -140)])

# Punctuation
g('!', 17, lambda L, R, M: [[(M, C), (M, B + 24)], [(M, B), (M, B + 4)]])
g('"', 30, lambda L, R, M: [[(L, C), (L, C - 24)], [(R, C), (R, C - 24)]])
g('#', 56, lambda L, R, M: [[(L + 12, B), (L + 20, C)], [(R - 20, B), (R - 12, C)], [(L, CM + 16), (R, CM + 16)], [(L, CM - 16), (R, CM - 16)]])
g('$', 46, lambda L, R, M: [arc(M, (C + CM) / 2 - 4, M - L, (C - CM) / 2 - 4, 20, 270) + arc(M, (CM + B) / 2 + 4, M - L, (CM - B) / 2 - 4, 90, -200), [(M, C + 2), (M, B - 4)]])
g('%', 56, lambda L, R, M: [[(L, B), (R, C)], ring(L + 8, C - 14, 8, 12), ring(R - 8, B + 14, 8, 12)])
g('&', 52, lambda L, R, M: [[(R, B), (L + 10, C - 30)] + arc(M - 6, C - 18, 12, 14, 210, -30) + [(L, B + 22)] + arc(M - 4, B + 16, M - L - 4, 16, 180, 320) + [(R, B + 34)]])
g("'", 13, lambda L, R, M: [[(M, C), (M, C - 24)]])
g('(', 24, lambda L, R, M: [arc(R + 10, CM, R - L + 10, (C - B) / 2 + 10, 120, 240)])
g(')', 24, lambda L, R, M: [arc(L - 10, CM, R - L + 10, (C - B) / 2 + 10, 60, -60)])
g('*', 40, lambda L, R, M: [[(M, C), (M, CM + 8)], [(L, C - 8), (R, CM + 16)], [(L, CM + 16), (R, C - 8)]])
g('+', 46, lambda L, R, M: [[(L, CM - 14), (R, CM - 14)], [(M, CM - 34), (M, CM + 6)]])
g(',', 17, lambda L, R, M: [[(M, B + 4), (M, B - 4), (L, B - 14)]])
g('.', 17, lambda L, R, M: [[(M, B), (M, B + 4)]])
g('/', 36, lambda L, R, M: [[(L, B - 4), (R, C)]])
g(':', 17, lambda L, R, M: [[(M, B), (M, B + 4)], [(M, X - 4), (M, X)]])
g(';', 17, lambda L, R, M: [[(M, B + 4), (M, B - 4), (L, B - 14)], [(M, X - 4), (M, X)]])
g('=', 46, lambda L, R, M: [[(L, CM), (R, CM)], [(L, CM - 28), (R, CM - 28)]])
g('?', 44, lambda L, R, M: [arc(M, C - 20, M - L, 20, 160, -60) + [(M, CM - 10), (M, B + 24)], [(M, B), (M, B + 4)]])
g('@', 60, lambda L, R, M: [ring(M + 2, CM - 6, 10, 16), [(M + 12, CM + 10), (M + 12, CM - 18)] + arc(M, CM, M - L, (C - B) / 2, -20, -340)])
g('`', 20, lambda L, R, M: [[(L, C), (R, C - 16)]])


def cells(width, strokes):
    """Filled units of each ink column."""
    cols = [set() for _ in range(width - 1)]
    for stroke in strokes:
        for (x0, y0), (x1, y1) in zip(stroke, stroke[1:] or stroke):
            steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
            for i in range(steps + 1):
                px = round(x0 + (x1 - x0) * i / steps)
                py = round(y0 + (y1 - y0) * i / steps)
                for c in range(px - 4, px + 4):
                    if 0 <= c < width - 1:
                        for u in range(py - 4, py + 4):
                            if 1 <= u <= 123:
                                cols[c].add(u)
    return cols


def runs(units):
    out, u = [], sorted(units)
    i = 0
    while i < len(u):
        j = i
        while j + 1 < len(u) and u[j + 1] == u[j] + 1:
            j += 1
        out.append((u[i], j - i + 1))
        i = j + 1
    return out


def encode(cols):
    data, i = [], 0
    while i < len(cols):
        j = i
        while j + 1 < len(cols) and cols[j + 1] == cols[i] and j + 1 - i < 63:
            j += 1
        for b, n in runs(cols[i]):
            data += [b, n]
        data.append(0x80 | (j - i + 1))
        i = j + 1
    return data + [0xC1]


HAND = {  # glyphs whose bytes are fixed by the format's reference examples
    ' ': [0xE3],
    '-': [0x3C, 0x04, 0x98, 0xC1],
    'l': [0x1E, 0x04, 0x75, 0x04, 0x82, 0x1E, 0x5B, 0x88, 0x1E, 0x04, 0x82, 0xC1],
    'i': [0x1E, 0x04, 0x50, 0x04, 0x82, 0x1E, 0x36, 0x6A, 0x0A, 0x88, 0x1E, 0x04, 0x82, 0xC1],
}


def build():
    data, index = [0], [0] * 128
    for code in range(32, 127):
        ch = chr(code)
        if ch in HAND:
            body = HAND[ch]
        elif ch in G:
            width, fn = G[ch]
            L, R = 4, width - 5
            body = encode(cells(width, fn(L, R, (L + R) / 2)))
        else:
            continue
        index[code] = len(data)
        data += body
    return index, data


def columns_of(data, at):
    """Decodes one glyph back into columns (used for the banner)."""
    cols, cur = [], set()
    while True:
        b = data[at]
        if b < 0x80:
            cur |= set(range(b, b + data[at + 1]))
            at += 2
            continue
        cols += [set(cur)] * (b & 0x3F)
        cur = set()
        at += 1
        if b > 0xC0:
            return cols


def banner(index, data, text="Tunerkeeper Ovix", w=25, h=250, size=23):
    used = sorted({i * 132 // size for i in range(size)})
    pic = [[40 + r * 150 // (h - 1) for _ in range(w)] for r in range(h)]
    y = 10
    for ch in text:
        for c, units in enumerate(columns_of(data, index[ord(ch)])):
            if c not in used:
                continue
            if y >= h:
                break
            for k, u in enumerate(used):
                if u in units:
                    pic[y][1 + k] = 250
            y += 1
    return bytes(v for row in pic for v in row)


def main():
    index, data = build()
    pic = banner(index, data)
    out = ["// Generated by make_font.py: the loader's vector font and its banner picture.",
           '#include "font.h"', "", "namespace tkboot {", "",
           "const uint32_t kGlyphDataSize = %d;" % len(data), "",
           "const uint32_t kGlyphIndex[128] = {"]
    for i in range(0, 128, 8):
        out.append("    " + " ".join("%d," % v for v in index[i:i + 8]))
    out += ["};", "", "const uint8_t kGlyphData[] = {"]
    for i in range(0, len(data), 16):
        out.append("    " + " ".join("0x%02X," % v for v in data[i:i + 16]))
    out += ["};", "", "const uint8_t kBanner[kBannerWidth * kBannerHeight] = {"]
    for i in range(0, len(pic), 25):
        out.append("    " + " ".join("%d," % v for v in pic[i:i + 25]))
    out += ["};", "", "}  // namespace tkboot", ""]
    print("\n".join(out))
    import sys
    print("glyph data: %d bytes" % len(data), file=sys.stderr)


if __name__ == "__main__":
    main()
