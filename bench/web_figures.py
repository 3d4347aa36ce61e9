#!/usr/bin/env python3
"""Figures of the web build (bash scripts/web build first): the bytes a
browser fetches, raw and gzipped; the time from the page's load event to
its first picture that is not all black, in headless chromium; and the CPU
that the idle page costs the browser's processes.

    /usr/bin/python3 bench/web_figures.py [BUILD_WEB]"""

import gzip
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import serve, start_browser  # noqa: E402

SHIPPED = ["index.html", "vyx_page.js", "vyx.js", "vyx.wasm"]
LOADS = 5
IDLE_S = 10


def process_ticks(root):
    """CPU ticks (user + system) of the processes below `root` (the
    driver, which started this browser), by chromium's kind of process."""
    parents, stats, kinds = {}, {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").split()  # chromium retitles itself
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(pid)] = int(fields[1])
        stats[int(pid)] = int(fields[11]) + int(fields[12])
        kinds[int(pid)] = next((c[7:].decode() for c in command if c.startswith(b"--type=")),
                               "browser")
    ticks = {}
    for pid in stats:
        ancestor = parents.get(pid)
        while ancestor not in (None, 0, 1, root):
            ancestor = parents.get(ancestor)
        if ancestor == root:
            ticks[kinds[pid]] = ticks.get(kinds[pid], 0) + stats[pid]
    return ticks


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    total = total_gzip = 0
    for name in SHIPPED:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        total, total_gzip = total + len(data), total_gzip + packed
        print(f"{name:12} {len(data):8} bytes, {packed:7} gzipped")
    print(f"{'shipped':12} {total:8} bytes, {total_gzip:7} gzipped")

    with tempfile.TemporaryDirectory() as scratch, serve(folder) as url:
        driver, why = start_browser(os.path.join(scratch, "profile"))
        if driver is None:
            print(f"no browser: {why}")
            return 1
        try:
            times = []
            for _ in range(LOADS):
                driver.get(url)
                while driver.execute_script("return vyxPage.firstLight") is None:
                    time.sleep(0.02)
                load, light, start = driver.execute_script(
                    "return [vyxPage.load, vyxPage.firstLight,"
                    " performance.getEntriesByType('navigation')[0].loadEventStart]")
                times.append(light - (load if load is not None else start))
            times.sort()
            print(f"load event to first light: median {times[len(times) // 2]:.0f} ms, "
                  f"{times[0]:.0f} to {times[-1]:.0f} ms over {LOADS} loads")

            time.sleep(3)  # the fade-in is over: the viewer waits for keys
            root = driver.service.process.pid
            before = process_ticks(root)
            time.sleep(IDLE_S)
            after = process_ticks(root)
            hz = os.sysconf("SC_CLK_TCK")
            total = 0
            for kind in sorted(after):
                used = (after[kind] - before.get(kind, 0)) / hz / IDLE_S * 100
                total += used
                print(f"idle CPU, {kind} processes: {used:.1f}% of a core")
            print(f"idle CPU, the whole browser: {total:.1f}% of a core over {IDLE_S} s")
        finally:
            driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
