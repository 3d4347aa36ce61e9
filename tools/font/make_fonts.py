#!/usr/bin/env python3
"""Writes the two 8x16 font tables from the glyph art in glyphs.txt.

    python3 tools/font/make_fonts.py            writes display/screen_font.cpp
                                                and pc/builtin_font.cpp
    python3 tools/font/make_fonts.py --sheets   also writes /tmp/screen_font.png
                                                and /tmp/builtin_font.png
    python3 tools/font/make_fonts.py --check    only parses and checks the art
    python3 tools/font/make_fonts.py --out DIR  writes the two files under DIR
                                                (DIR/display/..., DIR/pc/...)

glyphs.txt holds one block per glyph: a header line "== XX CHAR" (the glyph
of code XXh in both fonts), "== XX screen CHAR" (the program's own font only)
or "== XX builtin CHAR" (the adapter's ROM font only), then 16 rows of 8
pixels, '#' set and '.' clear, the top row first. CHAR is the character the
glyph depicts, written as itself or as U+XXXX; for the screen font it becomes
the glyph's entry in kScreenFontMeanings, for the built-in font it only names
the glyph in a comment (pc::kKamenicky holds those meanings). A screen header
may end in "seen TEXT": what a reader sees in the glyph where that is no
single character ("== 40 screen @ seen CH"). Lines starting with ';' and
blank lines between blocks are ignored.

kScreenFontSeenAs lists what a reader sees of every screen glyph that shows
something else than the code page's character: its TEXT, else its CHAR where
that differs from the built-in glyph's. A blank glyph is not listed: a
no-break space (FFh) shown as a space is what its author means.

Standard library only; the generated .cpp files are committed, so the build
never runs this.
"""

import argparse
import os
import struct
import sys
import unicodedata
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "tools", "font", "glyphs.txt")

GLYPHS = 256
ROWS = 16
EMPTY_CODES = {0x00, 0x20, 0xFF}  # the only blank cells, in both fonts


class ArtError(Exception):
    pass


def parse_char(text, where):
    if text.startswith("U+"):
        return chr(int(text[2:], 16))
    if len(text) != 1:
        raise ArtError(f"{where}: expected one character or U+XXXX, got {text!r}")
    return text


def parse_art(path):
    """Returns {font: {code: (rows, char)}} for font 'screen' and 'builtin',
    and {code: TEXT} of the screen headers that say what a reader sees."""
    fonts = {"screen": {}, "builtin": {}}
    seen = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        i += 1
        if not line or line.startswith(";"):
            continue
        where = f"{path}:{i}"
        parts = line.split(" ")
        seen_text = None
        if len(parts) >= 5 and parts[-2] == "seen":
            seen_text, parts = parts[-1], parts[:-2]
        if parts[0] != "==" or len(parts) not in (3, 4):
            raise ArtError(f"{where}: expected a '== XX [screen|builtin] CHAR [seen TEXT]' header")
        code = int(parts[1], 16)
        if not 0 <= code < GLYPHS or len(parts[1]) != 2:
            raise ArtError(f"{where}: bad code {parts[1]!r}")
        targets = ["screen", "builtin"]
        if len(parts) == 4:
            if parts[2] not in targets:
                raise ArtError(f"{where}: unknown font {parts[2]!r}")
            targets = [parts[2]]
        if seen_text is not None and targets != ["screen"]:
            raise ArtError(f"{where}: only a screen glyph says what a reader sees")
        char = parse_char(parts[-1], where)
        rows = []
        for k in range(ROWS):
            if i >= len(lines):
                raise ArtError(f"{where}: glyph {code:02X}h has fewer than {ROWS} rows")
            art = lines[i].rstrip()
            i += 1
            if len(art) != 8 or set(art) - {"#", "."}:
                raise ArtError(f"{path}:{i}: a row is 8 of '#' and '.', got {art!r}")
            rows.append(int(art.replace("#", "1").replace(".", "0"), 2))
        for t in targets:
            if code in fonts[t]:
                raise ArtError(f"{where}: second {t} glyph for {code:02X}h")
            fonts[t][code] = (rows, char)
        if seen_text is not None:
            seen[code] = seen_text
    return fonts, seen


def seen_as(fonts, seen):
    """{code: what a reader sees} of the screen glyphs that show something
    else than the code page's character. A blank glyph is left out: a
    no-break space shown as a space is what its author means."""
    font, builtin = fonts["screen"], fonts["builtin"]
    table = {}
    for code in range(GLYPHS):
        rows, char = font[code]
        if code in seen:
            table[code] = seen[code]
        elif char != builtin[code][1] and any(rows):
            table[code] = char
    return table


def check(fonts):
    for name, font in fonts.items():
        missing = [f"{c:02X}h" for c in range(GLYPHS) if c not in font]
        if missing:
            raise ArtError(f"{name} font lacks glyphs {', '.join(missing)}")
        for code, (rows, char) in font.items():
            if (not any(rows)) != (code in EMPTY_CODES):
                state = "empty" if not any(rows) else "not empty"
                raise ArtError(f"{name} glyph {code:02X}h is {state}")
    # A terminal host draws a cell as its meaning, so each must take one cell.
    for code, (_, char) in fonts["screen"].items():
        if unicodedata.category(char) in ("Cc", "Cf", "Cs", "Co", "Cn", "Mn", "Me", "Zl", "Zp"):
            raise ArtError(f"screen meaning of {code:02X}h, U+{ord(char):04X}, is not a glyph")
        if unicodedata.east_asian_width(char) in ("W", "F"):
            raise ArtError(f"screen meaning of {code:02X}h, U+{ord(char):04X}, is double width")


# ---- C++ output -------------------------------------------------------------

def label(code, rows, char):
    if not any(rows):
        return "space" if code == 0x20 else "empty"
    if not char.isprintable() or char.isspace():
        return f"U+{ord(char):04X}"
    if char == "\\":
        return "backslash"  # a backslash ending a // comment would swallow the next line
    return char


def char_literal(char):
    if char in ("'", "\\"):
        return f"U'\\{char}'"
    if char == "\u00a0" or not char.isprintable():
        return f"U'\\u{ord(char):04X}'"
    return f"U'{char}'"


def glyph_lines(font):
    out = []
    for code in range(GLYPHS):
        rows, char = font[code]
        data = ", ".join(f"0x{r:02X}" for r in rows)
        out.append(f"    {data},  // {code:02X}h {label(code, rows, char)}")
    return out


HEADER = """\
// Generated by tools/font/make_fonts.py from tools/font/glyphs.txt: edit the
// glyph art there and run `python3 tools/font/make_fonts.py`, not this file.
// Each line is one glyph, 16 rows from the top, bit 7 the leftmost pixel.
"""


def string_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def screen_font_cpp(fonts, seen):
    font, builtin = fonts["screen"], fonts["builtin"]
    lines = [HEADER, '#include "display/screen_font.h"', "", '#include "pc/code_page.h"', "",
             "namespace display {", "", "// clang-format off", "const uint8_t ScreenFont[4096] = {"]
    lines += glyph_lines(font)
    # The built-in font's glyphs mean what the code page says (pc::kKamenicky);
    # only the program's own glyphs that depict something else are listed.
    lines += ["};", "// clang-format on", "", "namespace {", "",
              "struct OwnMeaning {", "  uint8_t code;", "  char32_t meaning;", "};", "",
              "// The program's own glyphs that depict something else than the code page's.",
              "constexpr OwnMeaning kOwnMeanings[] = {"]
    for code in range(GLYPHS):
        if font[code][1] != builtin[code][1]:
            lines.append(f"    {{0x{code:02X}, {char_literal(font[code][1])}}},  "
                         f"// {label(code, builtin[code][0], builtin[code][1])} in the code page")
    lines += ["};", "",
              "constexpr std::array<char32_t, 256> Meanings() {",
              "  std::array<char32_t, 256> meanings{};",
              "  for (int code = 0; code < 256; ++code) meanings[code] = pc::kKamenicky[code];",
              "  for (const OwnMeaning& own : kOwnMeanings) meanings[own.code] = own.meaning;",
              "  return meanings;", "}", "",
              "struct SeenAs {", "  uint8_t code;", "  const char* seen;", "};", "",
              "// What a reader sees of the glyphs that show something else than the code",
              "// page's character. FFh, blank, is left out: a no-break space shown as a",
              "// space is what its author means.",
              "constexpr SeenAs kSeen[] = {"]
    for code, text in sorted(seen_as(fonts, seen).items()):
        lines.append(f"    {{0x{code:02X}, {string_literal(text)}}},  "
                     f"// {label(code, builtin[code][0], builtin[code][1])} in the code page")
    lines += ["};", "",
              "constexpr std::array<const char*, 256> SeenAsTable() {",
              "  std::array<const char*, 256> table{};",
              "  for (const SeenAs& own : kSeen) table[own.code] = own.seen;",
              "  return table;", "}", "", "}  // namespace", "",
              "const std::array<char32_t, 256> kScreenFontMeanings = Meanings();",
              "const std::array<const char*, 256> kScreenFontSeenAs = SeenAsTable();", "",
              "}  // namespace display", ""]
    return "\n".join(lines)


def builtin_font_cpp(font):
    lines = [HEADER, '#include "pc/builtin_font.h"', "", "namespace pc {", "",
             "// clang-format off", "const uint8_t kBuiltinFont[4096] = {"]
    lines += glyph_lines(font)
    lines += ["};", "// clang-format on", "", "}  // namespace pc", ""]
    return "\n".join(lines)


def write_if_changed(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        print(f"wrote {path}")


# ---- PNG sheets ---------------------------------------------------------------

SAMPLE_LINES = [
    "Prohlížeč textů Čeština ŘÍŠE ďábel ťuk Ľubo ĺ ô ä",
    "ÁČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ ÄÖÜ  Ĺubo Ľubo Ĺĺ Ľľ",
    "áčďéěíĺľňóôŕřšťúůýž äöü  ďť ďábel ťava",
    "Žluťoučký kůň úpěl ďábelské ódy. 0123456789",
    "THE QUICK BROWN FOX the quick brown fox 1Il|O0",
]


def png_bytes(width, height, pixels):
    """pixels: list of rows, each a bytes object of RGB triples."""
    raw = b"".join(b"\x00" + row for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.px = [[colour] * width for _ in range(height)]

    def cell(self, font, code, x, y, fg, bg):
        """Draws a 9x16 mode 3 cell: the 9th column copies the 8th for C0h-DFh."""
        rows = font[code][0]
        for r in range(ROWS):
            bits = rows[r] << 1 | (rows[r] & 1 if 0xC0 <= code <= 0xDF else 0)
            for c in range(9):
                self.px[y + r][x + c] = fg if bits & (0x100 >> c) else bg

    def text(self, font, codes, x, y, fg, bg):
        for k, code in enumerate(codes):
            self.cell(font, code, x + 9 * k, y, fg, bg)

    def png(self, scale):
        rows = []
        for line in self.px:
            row = b"".join(bytes(p) * scale for p in line)
            rows += [row] * scale
        return png_bytes(self.width * scale, self.height * scale, rows)


def encode(text, font, extra):
    codes = []
    table = {}
    for code in range(GLYPHS - 1, -1, -1):
        table[font[code][1]] = code
    table.update(extra)
    for ch in text:
        codes.append(table.get(ch, 0x3F))
    return codes


def sheet(font, scale):
    gap, pitch_x, pitch_y = 2, 11, 18
    grid_x, grid_y = 9 * 2 + 6, 16 + 6
    samples_y = grid_y + 16 * pitch_y + 10
    width = max(grid_x + 16 * pitch_x, 9 * 52 + 8)
    height = samples_y + (len(SAMPLE_LINES) + 8) * 16 + 8
    grey, black, frame = (170, 170, 170), (0, 0, 0), (60, 60, 90)
    yellow, white, blue = (255, 255, 85), (255, 255, 255), (0, 0, 170)
    cv = Canvas(width, height, frame)
    digits = encode("0123456789ABCDEF", font, {})
    for k in range(16):
        cv.cell(font, digits[k], grid_x + k * pitch_x, 2, yellow, frame)
        cv.text(font, [digits[k], ord("_")], 2, grid_y + k * pitch_y, yellow, frame)
    for code in range(GLYPHS):
        x = grid_x + (code % 16) * pitch_x
        y = grid_y + (code // 16) * pitch_y
        cv.cell(font, code, x, y, grey, black)
    # Text as the viewer shows it, contiguous cells on a black panel.
    y = samples_y
    extra = {" ": 0x20}
    for line in SAMPLE_LINES:
        cv.text(font, [0x20] * 52, 4, y, white, black)
        cv.text(font, encode(line, font, extra), 4, y, white, black)
        y += 16
    # The background texture around a double frame, and the box pieces.
    cv.text(font, [0xB0] * 52, 4, y, grey, blue)
    cv.text(font, [0xB0] * 3 + [0xC9] + [0xCD] * 20 + [0xBB] + [0xB0] * 27, 4, y + 16, grey, blue)
    cv.text(font, [0xB0] * 3 + [0xBA] + encode(" Kůň ďábel Ťuk ", font, extra)
            + [0x20] * 5 + [0xBA] + [0xB0] * 27, 4, y + 32, grey, blue)
    cv.text(font, [0xB0] * 3 + [0xC8] + [0xCD] * 20 + [0xBC] + [0xB0] * 27, 4, y + 48, grey, blue)
    cv.text(font, [0xB0] * 52, 4, y + 64, grey, blue)
    boxes = [[0xDA, 0xC4, 0xC2, 0xC4, 0xBF, 0x20, 0xC9, 0xCD, 0xCB, 0xCD, 0xBB, 0x20,
              0xD5, 0xCD, 0xD1, 0xCD, 0xB8, 0x20, 0xD6, 0xC4, 0xD2, 0xC4, 0xB7, 0x20,
              0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0x20, 0xAD, 0xAD, 0xE1, 0xE1,
              0xE3, 0xE3],
             [0xC3, 0xC4, 0xC5, 0xC4, 0xB4, 0x20, 0xCC, 0xCD, 0xCE, 0xCD, 0xB9, 0x20,
              0xC6, 0xCD, 0xD8, 0xCD, 0xB5, 0x20, 0xC7, 0xC4, 0xD7, 0xC4, 0xB6, 0x20,
              0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0x20, 0xAD, 0xAD, 0xE1, 0xE1,
              0xE3, 0xE3],
             [0xC0, 0xC4, 0xC1, 0xC4, 0xD9, 0x20, 0xC8, 0xCD, 0xCA, 0xCD, 0xBC, 0x20,
              0xD4, 0xCD, 0xCF, 0xCD, 0xBE, 0x20, 0xD3, 0xC4, 0xD0, 0xC4, 0xBD, 0x20,
              0x18, 0x19, 0x1A, 0x1B, 0x12, 0x0F, 0x20, 0x40, 0x7B, 0x7D, 0x7C, 0xFE, 0xF0,
              0xAC, 0xE2]]
    for k, codes in enumerate(boxes):
        cv.text(font, [0x20] * 52, 4, y + 80 + 16 * k, white, black)
        cv.text(font, codes, 4, y + 80 + 16 * k, white, black)
    return cv.png(scale)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="only check the glyph art")
    ap.add_argument("--sheets", nargs="?", const="/tmp", metavar="DIR",
                    help="also write a PNG sheet of each font into DIR (default /tmp)")
    ap.add_argument("--scale", type=int, default=3, help="pixel size in the sheets")
    ap.add_argument("--out", default=ROOT, metavar="DIR",
                    help="write the sources under DIR instead of the source tree")
    args = ap.parse_args()
    try:
        fonts, seen = parse_art(ART)
        check(fonts)
    except ArtError as e:
        sys.exit(f"make_fonts: {e}")
    if args.check:
        return
    for folder in ("display", "pc"):
        os.makedirs(os.path.join(args.out, folder), exist_ok=True)
    write_if_changed(os.path.join(args.out, "display", "screen_font.cpp"), screen_font_cpp(fonts, seen))
    write_if_changed(os.path.join(args.out, "pc", "builtin_font.cpp"),
                     builtin_font_cpp(fonts["builtin"]))
    if args.sheets:
        for name in ("screen", "builtin"):
            path = os.path.join(args.sheets, f"{name}_font.png")
            with open(path, "wb") as f:
                f.write(sheet(fonts[name], args.scale))
            print(f"wrote {path}")


if __name__ == "__main__":
    main()
