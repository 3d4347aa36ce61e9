#!/usr/bin/env python3
"""vyx and vyx-pack speak Czech under a Czech locale and English under C.

Makes cs_CZ.UTF-8 and cs_CZ.ISO-8859-2 with localedef (for LOCPATH), then
holds a few refusals to their Czech words, the Latin-2 locale's messages to
its own character set, the C locale to the English text, the Czech
--help to every option and key of the English one, and its pointer at the
manual to the build's Czech pages.

usage: czech_messages_test.py VYX VYX_PACK
"""
import os
import re
import subprocess
import sys
import tempfile


def make_locales(folder):
    for charset in ("UTF-8", "ISO-8859-2"):
        made = subprocess.run(["localedef", "-i", "cs_CZ", "-f", charset,
                               f"{folder}/cs_CZ.{charset}"], capture_output=True)
        if not os.path.isdir(f"{folder}/cs_CZ.{charset}"):
            sys.exit(f"localedef cannot make cs_CZ.{charset}: {made.stderr!r}")


def run(command, locale, locales):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env.update({"LANG": locale, "LOCPATH": locales})
    return subprocess.run(command, capture_output=True, env=env)


def option_names(help_text):
    """The options a help page lists: the names at column 2 or 6."""
    return {m.group(1) for m in re.finditer(r"^  (?:    )?([-+][^ ]*(?: [A-Z:]+)?)", help_text, re.M)}


def key_names(help_text):
    """The keys of the help's last table: the names at columns 2 and 40."""
    lines = help_text.split("\n")
    rows = [line for line in lines if line.startswith("  Esc ") or line.startswith("  Up, ")
            or line.startswith("  PgUp, ")]
    return [name.strip() for row in rows for name in (row[2:15], row[40:53])]


def main():
    vyx, vyx_pack = sys.argv[1:3]
    faults = []
    with tempfile.TemporaryDirectory() as locales:
        make_locales(locales)
        missing = os.path.join(locales, "no such file")
        cases = [  # command, English, Czech
            ([vyx, "--bogus"], "vyx: unknown option --bogus\nTry 'vyx --help'.\n",
             "vyx: neznámá volba --bogus\nViz 'vyx --help'.\n"),
            ([vyx, "--headless", "--scale", "2"], "vyx: --scale is for the window only\n",
             "vyx: --scale platí jen pro okno\n"),
            ([vyx, "+0", "x"], "vyx: +N counts from 1\n", "vyx: +N se počítá od 1\n"),
            # The option library's own refusals, said anew in the locale's words.
            ([vyx, "--window", "--scale", "9"], "vyx: --scale: Value 9 not in range 1 to 8\n",
             "vyx: --scale: hodnota 9 není v rozsahu 1 až 8\n"),
            ([vyx, "-C"], "vyx: -C: 1 required DIR missing\n",
             "vyx: -C: chybí 1 požadovaná hodnota DIR\n"),
            ([vyx_pack, "--decode", "--wrap", "x"], "--wrap and --encoding are for packing only",
             "--wrap a --encoding platí jen pro balení"),
            ([vyx_pack, missing], ": cannot read: No such file or directory",
             ": nelze přečíst: "),
        ]
        for command, english, czech in cases:
            said = {loc: run(command, loc, locales).stderr
                    for loc in ("C", "cs_CZ.UTF-8", "cs_CZ.ISO-8859-2")}
            shown = " ".join(command[1:])
            if english.encode() not in said["C"]:
                faults.append(f"{shown}: under C, {said['C']!r} does not hold {english!r}")
            if czech.encode("utf-8") not in said["cs_CZ.UTF-8"]:
                faults.append(f"{shown}: under cs_CZ.UTF-8, {said['cs_CZ.UTF-8']!r} "
                              f"does not hold {czech!r}")
            if czech.encode("iso-8859-2") not in said["cs_CZ.ISO-8859-2"]:
                faults.append(f"{shown}: under cs_CZ.ISO-8859-2, {said['cs_CZ.ISO-8859-2']!r} "
                              f"does not hold {czech!r} in Latin-2")
        # The Czech help lists every option and key of the English one.
        for program in (vyx, vyx_pack):
            english = run([program, "--help"], "C", locales).stdout.decode()
            czech = run([program, "--help"], "cs_CZ.UTF-8", locales).stdout.decode()
            if english == czech:
                faults.append(f"{program} --help: the same under cs_CZ.UTF-8 as under C")
            names_en, names_cs = option_names(english), option_names(czech)
            if len(names_en) < 6 or names_en != names_cs:
                faults.append(f"{program} --help: options of the English help only: "
                              f"{sorted(names_en - names_cs)}, of the Czech only: "
                              f"{sorted(names_cs - names_en)}")
            if program == vyx:
                # The keys, two a line at fixed columns, as in English.
                en, cs = key_names(english), key_names(czech)
                if len(en) != 6 or en != cs:
                    faults.append(f"vyx --help: keys {en} in English, {cs} in Czech")
        # From the build tree, the help points at the build's pages in its
        # own language.
        pages = os.path.join(os.path.dirname(os.path.realpath(vyx)), "packaging")
        for locale, folder in (("C", pages), ("cs_CZ.UTF-8", os.path.join(pages, "cs")),
                               ("cs_CZ.ISO-8859-2", os.path.join(pages, "cs"))):
            told = run([vyx, "--help"], locale, locales).stdout.decode("utf-8", "replace")
            want = f"  man -l {folder}/vyx.1\n  man -l {folder}/vyx-pack.1\n"
            if not told.endswith(want):
                faults.append(f"vyx --help under {locale} does not end {want!r} but "
                              f"{told[-200:]!r}")
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
