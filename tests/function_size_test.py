"""No function of the tree runs past 70 lines: a reader takes one in at a
glance. clang-tidy's readability-function-size measures each function of
every source the native build compiles (its compile_commands.json), the
tests' own included. The web host's two Emscripten-only sources are not in
it: clang-tidy cannot parse them without Emscripten's driver.

usage: function_size_test.py SOURCE_DIR BUILD_DIR
"""

import concurrent.futures
import json
import os
import pathlib
import subprocess
import sys

kMostLines = 70
kConfig = (
    "{CheckOptions: [{key: readability-function-size.LineThreshold, value: %d}]}" % kMostLines
)


def Sources(source, build):
    database = build / "compile_commands.json"
    if not database.exists():
        return []
    found = []
    for entry in json.loads(database.read_text()):
        file = pathlib.Path(entry["directory"], entry["file"]).resolve()
        try:
            file.relative_to(source)
        except ValueError:
            continue  # a generated source, outside the tree
        if not any(part.startswith("build") for part in file.relative_to(source).parts):
            found.append((file, build))
    return found


def Oversized(file, build):
    run = subprocess.run(
        ["clang-tidy", "-p", str(build), "--quiet", "--checks=-*,readability-function-size",
         "--config=" + kConfig, str(file)],
        capture_output=True, text=True)
    return [line for line in run.stdout.splitlines() if "readability-function-size" in line]


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    build = pathlib.Path(sys.argv[2]).resolve()
    sources = dict(Sources(source, build))
    if not sources:
        print(f"no compile database in {build}", file=sys.stderr)
        return 1
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        found = pool.map(lambda item: Oversized(*item), sorted(sources.items()))
        oversized = sorted({line for lines in found for line in lines})
    for line in oversized:
        print(line)
    print(f"{len(sources)} sources measured; {len(oversized)} functions over {kMostLines} lines")
    return 1 if oversized else 0


if __name__ == "__main__":
    sys.exit(main())
