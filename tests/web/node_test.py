#!/usr/bin/env python3
"""The web build's module under node (vyx_node.js, built with SINGLE_FILE)
runs headless scripts as the native headless host does: the same exit
status, machine time, tones and text screen."""

import os
import shutil
import subprocess
import sys

from headless import run_headless, test_arguments

# Scripts that cross the module's seams: Asyncify sleeps in every frame, keys
# between them, an exception thrown through them at the end.
CASES = [
    ("a page on, then the time limit", ["wait 2000", "key PgDn", "wait 300"], 3000),
    ("End, then Esc: tone, fade, exit", ["wait 1500", "key End", "wait 300", "key Esc"], 10000),
    ("Ctrl-Break", ["wait 1200", "key Down Down", "wait 100", "break"], 10000),
]


def node_screen(node, module, steps, limit_ms):
    out = subprocess.run([node, module, str(limit_ms)] + steps, capture_output=True,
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


def main():
    args = test_arguments()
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
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
