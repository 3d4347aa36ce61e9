#!/usr/bin/env python3
"""The web build's module under node (vyx_node.js, built with SINGLE_FILE)
runs headless scripts as the native headless host does: the same exit
status, machine time, tones and text screen; and a text opened on the page
is converted as `vyx FILE` converts it."""

import os
import shutil
import subprocess
import sys
import tempfile

from headless import run_headless, test_arguments

# The names that uchardet gives natively for an encoding the page names otherwise.
SAME_ENCODING = {"IBM852": "CP852"}

# Scripts that cross the module's seams: Asyncify sleeps in every frame, keys
# between them, an exception thrown through them at the end.
CASES = [
    ("a page on, then the time limit", ["wait 2000", "key PgDn", "wait 300"], 3000),
    ("End, then Esc: tone, fade, exit", ["wait 1500", "key End", "wait 300", "key Esc"], 10000),
    ("Ctrl-Break", ["wait 1200", "key Down Down", "wait 100", "break"], 10000),
]

# Texts with one code unit that is no character, as a person may drop them:
# (name, code unit bytes, byte order, the bad unit). Iconv writes no bad
# unit, so the units are written here.
BAD_UNIT_TEXTS = [
    ("UTF-16LE, a lone high surrogate", 2, "little", 0xD800),
    ("UTF-16BE, a lone low surrogate", 2, "big", 0xDC00),
    ("UTF-32LE, past U+10FFFF", 4, "little", 0x110000),
    ("UTF-32BE, a surrogate", 4, "big", 0xDFFF),
]
BAD_UNIT_LINES = ["line one", "bad ? here", "line three", "line four"]


def bad_unit_text(width, order, bad):
    units = [0xFEFF] + [ord(c) for c in "line one\nbad "] + [bad]
    units += [ord(c) for c in " here\nline three\nline four\n"]
    return b"".join(unit.to_bytes(width, order) for unit in units)


def panel_line(row):
    """A row of the panel's text, without its frame and trailing blanks."""
    return row[3:-2].rstrip()


def node_screen(node, module, steps, limit_ms, document=None):
    given = ["--document", document.hex()] if document is not None else []
    out = subprocess.run([node, module, str(limit_ms)] + given + steps, capture_output=True,
                         text=True, check=True, timeout=120).stdout
    status, time_ms, tones, text = None, None, [], []
    for line in out.splitlines():
        word, _, rest = line.partition(" ")
        if word == "exit":
            status = int(rest)
        elif word == "time_ms":
            time_ms = float(rest)
        elif word == "tone":
            hz, start, length = rest.split()
            tones.append((int(hz), float(start), float(length)))
        elif word == "text":
            text.append(rest)
    return status, time_ms, tones, text


def node_decoded(node, module, document, encoding=None):
    """The page's answer for a text: (encoding, assumed, UTF-8 hex); None
    when it does not know the encoding asked for."""
    given = [encoding] if encoding is not None else []
    run = subprocess.run([node, module, "--decode", document.hex()] + given, capture_output=True,
                         text=True, check=False, timeout=120)
    if run.returncode != 0:
        return None
    answer = dict(line.split(" ", 1) for line in run.stdout.splitlines())
    return answer["encoding"], answer["assumed"] == "1", answer["utf8"]


def czech_texts(node, module, args, scratch):
    """The table of Czech texts that `vyx FILE` is tested on (vyx_czech_texts
    writes it), on the page's path: the same encoding detected, the same text
    decoded, and the same screen, which shows the Czech lines; and texts of
    every byte of each 8-bit set and of UTF-16 and UTF-32, decoded alike.
    Answers (passed, failed)."""
    table = subprocess.run([args.texts, scratch], capture_output=True, text=True, check=True,
                           timeout=60).stdout
    lines, passed, failed = [], 0, 0
    for row in table.splitlines():
        kind, *fields = row.split("\t")
        if kind == "line":
            lines.append(fields[0])
            continue
        path = os.path.join(scratch, fields[0])
        with open(path, "rb") as text:
            document = text.read()
        if kind == "text":
            _, label, encoding, assumed, utf8 = fields
            name = f"{label} ({fields[0]})"
            want = (SAME_ENCODING.get(encoding, encoding), assumed == "1", utf8)
            got = node_decoded(node, module, document)
            problems = [f"{part}: vyx FILE {w!r}, the page {g!r}"
                        for part, w, g in zip(("encoding", "assumed", "text"), want, got)
                        if w != g and part != "assumed"]
            # The page has no uchardet, whose choice vyx FILE takes as sure:
            # it may be unsure where vyx FILE is sure, never sure where it is not.
            if want[1] and not got[1]:
                problems.append("sure on the page, assumed by vyx FILE")
            _, dump = run_headless(args.vyx, args.document, ["wait 2000"], 2000, path)
            screen = node_screen(node, module, ["wait 2000"], 2000, document)[3]
            shown = [panel_line(row) for row in screen[3:3 + len(lines)]]
            if screen != dump["text"]:
                problems.append("the screen differs from vyx FILE's")
            if shown != lines:
                problems.append(f"the page shows {shown!r}")
        else:
            _, encoding, utf8 = fields
            name = f"{encoding}, every character ({fields[0]})"
            got = node_decoded(node, module, document, encoding)
            got = got[2] if got else "nothing (no such encoding)"
            problems = [] if got == utf8 else [f"vyx FILE decodes {utf8}, the page {got}"]
        for problem in problems:
            print(f"  {name}: {problem}")
        passed, failed = passed + (not problems), failed + bool(problems)
        print(f"{'FAIL' if problems else 'ok'}: {name}")
    return passed, failed


def main():
    args = test_arguments(texts=True)
    module = os.path.join(args.web, "vyx_node.js")
    node = shutil.which("node")
    if not os.path.exists(module) or node is None:
        print(f"FAIL: needs node and {module} (bash scripts/web build)")
        return 1
    failed = 0
    for name, steps, limit_ms in CASES:
        want_status, dump = run_headless(args.vyx, args.document, steps, limit_ms)
        want = (want_status, dump["time_ms"],
                [(t["hz"], t["start_ms"], t["ms"]) for t in dump["tones"]], dump["text"])
        got = node_screen(node, module, steps, limit_ms)
        for part, w, g in zip(("exit status", "time_ms", "tones", "text"), want, got):
            if w != g:
                print(f"  {name}: {part}: headless {w!r}, node {g!r}")
        failed += want != got
        print(f"{'ok' if want == got else 'FAIL'}: {name} (exit {got[0]})")
    # Each bad unit is one "?" and every later line is kept, as vyx FILE
    # shows the same file.
    with tempfile.TemporaryDirectory() as scratch:
        for name, width, order, bad in BAD_UNIT_TEXTS:
            path = os.path.join(scratch, "bad.txt")
            document = bad_unit_text(width, order, bad)
            with open(path, "wb") as out:
                out.write(document)
            _, dump = run_headless(args.vyx, args.document, ["wait 2000"], 2000, path)
            text = node_screen(node, module, ["wait 2000"], 2000, document)[3]
            shown = [panel_line(row) for row in text[3:3 + len(BAD_UNIT_LINES)]]
            ok = text == dump["text"] and shown == BAD_UNIT_LINES
            if not ok:
                print(f"  {name}: the page shows {shown!r}; vyx FILE "
                      f"{[panel_line(row) for row in dump['text'][3:7]]!r}")
            failed += not ok
            print(f"{'ok' if ok else 'FAIL'}: {name}")
        table_passed, table_failed = czech_texts(node, module, args, scratch)
    failed += table_failed
    passed = len(CASES) + len(BAD_UNIT_TEXTS) + table_passed + table_failed - failed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
