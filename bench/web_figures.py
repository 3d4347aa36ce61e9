#!/usr/bin/env python3
"""Figures of the web build (bash scripts/web build first): the bytes of the
site (build-web/site/), each file raw and as gzip -9 packs it, the whole
site beside the last round's figures and the goal, and the bytes a browser
fetches for the page's first load; the time
from the page's load event to its first picture that is not all black, in
headless chromium (and to the program's start, when the module is ready);
and the CPU (the scheduler's run time of every thread) and the wakeups (the
browser's context switches) that the idle page costs over 20 s, beside an
empty page, a page that only does what the viewer's clock must (a strip of
the canvas once a second, a line of text every 5 s) and a page with a bare
timer at the display's 70 Hz, in the same browser; and the page again after
a key (which lets it sound) beside the page before any key. More builds given (an
older one to compare) are measured in turn.

    /usr/bin/python3 bench/web_figures.py [BUILD_WEB ...]

The idle figures are the whole browser's CPU and wakeups, and the
renderer's (the page's own process) apart: the page is to keep the
renderer at 20 wakeups a second or fewer while the screen is still, and
the browser at 1 % of a core or less."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import serve, start_browser  # noqa: E402

SHIPPED = ["index.html", "vyx_page.js", "vyx.js", "vyx.wasm"]  # what a first load fetches
# The whole site, raw and gzipped (KiB): the last round's (before the page
# converted dropped texts), and what the site is to stay within.
LAST_ROUND_KIB = (267, 87)
GOAL_KIB = (320, 100)
LOADS = 15
IDLE_S = 20
# Served as vyx is: a page from a data: URL costs chromium less.
OTHER_PAGES = {
    "an empty page": "<!doctype html><title>empty</title>",
    # What the viewer's idle screen must do at the least, its clock's tick:
    # once a second, 16 rows of pixels onto a canvas as vyx puts them, and
    # every 5 s a line of text changed where vyx keeps its text copy, as vyx
    # copies a ticking clock.
    "a 1 Hz tick alone": "<!doctype html><title>tick</title>"
                         "<canvas id=c width=720 height=400></canvas>"
                         "<canvas width=0 height=0 style='position:absolute'><div id=t></div>"
                         "</canvas><script>"
                         "const c = document.getElementById('c')"
                         ".getContext('2d', {alpha: false, desynchronized: true});"
                         "const strip = new ImageData(720, 16), t = document.getElementById('t');"
                         "let n = 0; setInterval(() => {"
                         " strip.data.fill(++n % 2 ? 255 : 64); c.putImageData(strip, 0, 0);"
                         " if (n % 5 === 0) t.textContent = 'tick ' + n; }, 1000)</script>",
    "a bare 70 Hz timer": "<!doctype html><title>timer</title>"
                          "<script>setInterval(() => {}, 1000 / 70)</script>",
}


def run_time(pid):
    """CPU time (ns) and context switches of all the threads of a process so
    far. The scheduler's run time of each thread, not the process's CPU
    ticks: a tick is 10 ms, and an idle page costs a few of them a second in
    each of the browser's processes."""
    used = woken = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0, 0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                used += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        woken += int(line.split()[1])
        except OSError:
            continue
    return used, woken


def process_times(root):
    """CPU time (ns) and context switches of the processes below `root` (the
    driver, which started this browser), by chromium's kind of process."""
    parents, kinds = {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").split()  # chromium retitles itself
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(pid)] = int(fields[1])
        kinds[int(pid)] = next((c[7:].decode() for c in command if c.startswith(b"--type=")),
                               "browser")
    times = {}
    for pid in parents:
        ancestor = parents.get(pid)
        while ancestor not in (None, 0, 1, root):
            ancestor = parents.get(ancestor)
        if ancestor == root:
            used, woken = times.get(kinds[pid], (0, 0))
            more_used, more_woken = run_time(pid)
            times[kinds[pid]] = (used + more_used, woken + more_woken)
    return times


def site(folder):
    """The served folder of a build (older builds served the build itself)."""
    inner = os.path.join(folder, "site")
    return inner if os.path.isdir(inner) else folder


def gzipped_size(data):
    """The bytes of `data` as gzip -9 packs it (Python's zlib at level 9
    where there is no gzip)."""
    if shutil.which("gzip"):
        return len(subprocess.run(["gzip", "-9", "-n", "-c"], input=data, capture_output=True,
                                  check=True).stdout)
    return len(gzip.compress(data, 9, mtime=0))


def sizes(folder):
    folder = site(folder)
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        files[name] = (len(data), gzipped_size(data))
        print(f"{name:18} {len(data):8} bytes, {files[name][1]:7} gzipped")
    for what, names in (("first load", SHIPPED), ("the site", sorted(files))):
        raw = sum(files[name][0] for name in names if name in files)
        packed = sum(files[name][1] for name in names if name in files)
        print(f"{what:18} {raw:8} bytes, {packed:7} gzipped ({raw / 1024:.0f} KiB, "
              f"{packed / 1024:.0f} KiB gzipped)")
    print(f"{'the last round':18} {LAST_ROUND_KIB[0]:5} KiB, {LAST_ROUND_KIB[1]:10} KiB gzipped; "
          f"the goal: at most {GOAL_KIB[0]} KiB, {GOAL_KIB[1]} KiB gzipped")


def first_light(driver, url):
    """The load event to the first lit picture, and to the program's start."""
    lights, starts = [], []
    for _ in range(LOADS):
        driver.get(url)
        while driver.execute_script("return vyxPage.firstLight") is None:
            time.sleep(0.02)
        load, light, started, navigation = driver.execute_script(
            "return [vyxPage.load, vyxPage.firstLight, vyxPage.started,"
            " performance.getEntriesByType('navigation')[0].loadEventStart]")
        load = load if load is not None else navigation
        lights.append(light - load)
        if started is not None:
            starts.append(started - load)
    for what, times in (("first light", lights), ("the program's start", starts)):
        if times:
            times.sort()
            print(f"load event to {what}: median {times[len(times) // 2]:.0f} ms, "
                  f"{times[0]:.0f} to {times[-1]:.0f} ms over {len(times)} loads")


def idle(driver, name):
    """CPU and wakeups a second of the browser showing the page now."""
    time.sleep(5)  # a fade-in and the browser's start are over: the viewer waits for keys
    root = driver.service.process.pid
    before = process_times(root)
    start = time.monotonic()
    time.sleep(IDLE_S)
    after = process_times(root)
    wall = time.monotonic() - start
    cpu = woken = 0
    parts = []
    for kind in sorted(after):
        used = (after[kind][0] - before.get(kind, (0, 0))[0]) / 1e9 / wall * 100
        wakeups = (after[kind][1] - before.get(kind, (0, 0))[1]) / wall
        cpu, woken = cpu + used, woken + wakeups
        parts.append(f"{kind} {used:.2f}%, {wakeups:.0f}/s")
    print(f"idle, {name:22} {cpu:5.2f}% of a core, {woken:5.0f} wakeups/s  ({'; '.join(parts)})")


def idle_in_own_browser(scratch, name, url, key=False):
    """The idle figures of a page in a browser of its own: the one before
    it, and a page left, would be counted too. With `key`, a key (Down, and
    Up to come back to the first page) is typed once the fade-in is over:
    a key lets the page sound, and its audio is to sleep again while silent."""
    driver, why = start_browser(os.path.join(scratch, name.replace(" ", "-")))
    if driver is None:
        print(f"no browser: {why}")
        return
    try:
        driver.get(url)
        if key:
            from selenium.webdriver.common.action_chains import ActionChains
            from selenium.webdriver.common.keys import Keys
            time.sleep(3)
            ActionChains(driver).send_keys(Keys.ARROW_DOWN).pause(0.5).send_keys(
                Keys.ARROW_UP).perform()
        idle(driver, name)
    finally:
        driver.quit()


def main():
    folders = sys.argv[1:] or ["build-web"]
    for folder in folders:
        print(f"{folder}:")
        sizes(folder)
    with tempfile.TemporaryDirectory() as scratch:
        driver, why = start_browser(os.path.join(scratch, "profile"))
        if driver is None:
            print(f"no browser: {why}")
            return 1
        try:
            for folder in folders:
                with serve(site(folder)) as url:
                    print(f"{folder}:")
                    first_light(driver, url)
        finally:
            driver.quit()
        for folder in folders:
            with serve(site(folder)) as url:
                idle_in_own_browser(scratch, f"vyx of {os.path.basename(folder)}", url)
                idle_in_own_browser(scratch, "vyx after a key", url, key=True)
        pages = os.path.join(scratch, "pages")
        os.mkdir(pages)
        for name, text in OTHER_PAGES.items():
            with open(os.path.join(pages, "index.html"), "w") as page:
                page.write(text)
            with serve(pages) as url:
                idle_in_own_browser(scratch, name, url)
    return 0


if __name__ == "__main__":
    sys.exit(main())
