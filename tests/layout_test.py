#!/usr/bin/env python3
"""Holds every #include of the code against the README's Layout table.

Each row of the table names a room (a folder), what it holds and the rooms
it may use. A source file belongs to the room of the longest folder that
holds it; an include of another room's header must name a room that the
file's room may use. Every code file must lie in a room of the table.

    python3 tests/layout_test.py SOURCE_DIR
"""

import os
import re
import sys

CODE = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SKIP = {"build", ".git"}


def layout(readme):
    """{room: set of rooms it may use, or None for any}, from the README."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n## Layout\n", 1)[1].split("\n## ", 1)[0]
    rooms = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        names = re.findall(r"`([^`]+/)`", cells[0])
        uses = None if cells[2] == "any room" else set(re.findall(r"`([^`]+/)`", cells[2]))
        for name in names:
            rooms[name] = uses
    return rooms


def room_of(path, rooms):
    best = None
    for room in rooms:
        if path.startswith(room) and (best is None or len(room) > len(best)):
            best = room
    return best


def faults(root, rooms):
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not (rel == "." and (d in SKIP or d.startswith("build"))))
        for name in sorted(files):
            if not name.endswith(CODE):
                continue
            path = os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")
            room = room_of(path, rooms)
            if room is None:
                found.append(f"{path}: in no room of the README's Layout table")
                continue
            uses = rooms[room]
            with open(os.path.join(root, path), encoding="utf-8") as f:
                includes = INCLUDE.findall(f.read())
            for header in includes:
                if not os.path.exists(os.path.join(root, header)):
                    continue  # a header beside the file, or a room's own relative include
                target = room_of(header, rooms)
                if target is None:
                    found.append(f"{path}: includes {header}, in no room of the table")
                elif target != room and uses is not None and target not in uses:
                    found.append(f"{path}: includes {header}, but {room} may not use {target}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    rooms = layout(os.path.join(root, "README.md"))
    if len(rooms) < 10:
        sys.exit(f"layout_test: the README's Layout table names only {len(rooms)} rooms")
    found = faults(root, rooms)
    for fault in found:
        print(fault)
    if found:
        sys.exit(1)
    print(f"{len(rooms)} rooms, every include runs down")


if __name__ == "__main__":
    main()
