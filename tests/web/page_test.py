#!/usr/bin/env python3
"""The page as the tools that judge it find it, in a real browser (headless
chromium through chromedriver): no layout shift as it loads, on a desktop
and on a phone; no axe-core violation, best practices included, at the
start, at the end and on a phone; every control a finger's target on
small phones, and one way to open a document at a time; a text copy
without the frame, announcements without the ticking clock that leave the
live region again; a cut text, a binary file and a file just over the
bound told in words; and a changed build shown within two reloads, and
offline after.

Skips (exit status 77) only when the browser cannot be started."""

import os
import random
import shutil
import sys
import tempfile
import time

from audit import AXE, axe_violations
from browser import Checks, serve, severe_errors, start_browser
from browser_test import wait_for
from headless import test_arguments, web_site
from visitor_test import drop, faded_in, press

SKIP = 77
STATUS_ROW = 22
TARGET_PX = 44
FRAME_GLYPHS = range(0x2500, 0x25A0)  # box drawing and blocks


def phone_of(width, height, ratio=3.0):
    return {"deviceMetrics": {"width": width, "height": height, "pixelRatio": ratio,
                              "touch": True},
            "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML,"
                         " like Gecko) Chrome/120.0 Mobile Safari/537.36"}


# The layout shifts of the page since it started loading, as chromium
# reports them to a performance observer, with where they happened.
LAYOUT_SHIFT = """
    const done = arguments[0];
    new PerformanceObserver((list, observer) => {
      observer.disconnect();
      done(list.getEntries().filter((e) => !e.hadRecentInput).map((e) =>
        [e.value, e.sources.map((s) => s.node ? s.node.nodeName + '#' + s.node.id : '?')]));
    }).observe({type: 'layout-shift', buffered: true});
    setTimeout(() => done([]), 1000);  // none came"""


# The boxes of the page's parts: x, y, width, height.
BOX_NAMES = ["header", "#screen", "#keys"]
BOXES = f"""
    return {BOX_NAMES!r}.map((what) => {{
      const e = document.querySelector(what), r = e && e.getBoundingClientRect();
      return r ? [r.x, r.y, r.width, r.height] : []; }})"""


def layout_shift(checks, scratch, url, name, phone=None, window="1024,768"):
    driver, why = start_browser(os.path.join(scratch, "shift-" + name), phone=phone,
                                window=window)
    if driver is None:
        return why
    try:
        # The page as it is laid out before any script ran (on a slow
        # network, its first paint), and once they all did.
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*.js"]})
        driver.get(url)
        before = driver.execute_script(BOXES)
        driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        driver.get(url)
        faded_in(driver)  # the module loaded and ran: whatever it moves has moved
        after = driver.execute_script(BOXES)
        moved = [(what, b, a) for what, b, a in zip(BOX_NAMES, before, after)
                 if any(abs(x - y) > 1 for x, y in zip(b, a))]
        checks.check(f"the style lays the page out before any script, {name}", not moved,
                     f"moved (before scripts, after): {moved!r}")
        shifts = driver.execute_async_script(LAYOUT_SHIFT)
        total = sum(value for value, _ in shifts)
        checks.check(f"no layout shift as the page loads, {name}", total < 0.01,
                     f"{total:.3f}: {shifts!r}")
    finally:
        driver.quit()
    return None


def no_violations(checks, driver, where):
    found = axe_violations(driver)
    checks.check(f"axe-core finds no violation, best practices on, {where}", not found,
                 repr(found))


# The page's controls a visitor can reach (shown, not hidden), with their
# boxes, and the buttons that open a document (in English or Czech).
CONTROLS = """
    return Array.from(document.querySelectorAll('button, input, a[href]'))
      .filter((e) => e.checkVisibility({visibilityProperty: true}))
      .map((e) => { const r = e.getBoundingClientRect();
                    return [e.id || e.textContent.trim(), r.width, r.height,
                            /Open|Otevřít/.test(e.textContent)]; })"""


def targets(checks, driver, where):
    controls = driver.execute_script(CONTROLS)
    small = [(name, round(w), round(h)) for name, w, h, _ in controls
             if w < TARGET_PX or h < TARGET_PX]
    checks.check(f"every control is {TARGET_PX}x{TARGET_PX} px at least, {where}",
                 controls and not small, f"smaller: {small!r}")
    opens = [name for name, _, _, is_open in controls if is_open]
    checks.check(f"one way to open a document shows, {where}", len(opens) == 1, repr(opens))


def phone_page(checks, scratch, url, width, height):
    where = f"on a {width}x{height} phone"
    driver, why = start_browser(os.path.join(scratch, f"phone-{width}"),
                                phone=phone_of(width, height))
    if driver is None:
        return why
    try:
        driver.get(url)
        faded_in(driver)
        targets(checks, driver, where + " at the start")
        if width == 390:
            no_violations(checks, driver, where)
        driver.execute_script("Module.vyxPressKey('Esc')")
        wait_for(driver, "return vyxPage.exitStatus !== null", "end")
        targets(checks, driver, where + " at the end")
        errors = severe_errors(driver)
        checks.check(f"the page logged no errors {where}", not errors, repr(errors))
    finally:
        driver.quit()
    return None


def ax_nodes(driver):
    driver.execute_cdp_cmd("Accessibility.enable", {})
    return [node for node in driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
            if not node.get("ignored")]


def drop_bytes(driver, name, data):
    """Drops a file of these bytes (a list of numbers) onto the page."""
    driver.execute_script(
        "const transfer = new DataTransfer();"
        "transfer.items.add(new File([new Uint8Array(arguments[1])], arguments[0]));"
        "window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));",
        name, data)


def note_after(driver, action, what):
    driver.execute_script("document.getElementById('note').textContent = ''")
    action()
    return wait_for(driver, "const n = document.getElementById('note');"
                    "return !n.hidden && n.textContent", what)


def desktop(checks, driver, url):
    from selenium.webdriver.common.keys import Keys
    driver.get(url)
    faded_in(driver)
    no_violations(checks, driver, "at the start")
    landmarks = driver.execute_script(
        "return [document.querySelectorAll('main').length, document.querySelectorAll('h1').length,"
        " document.querySelector('h1').checkVisibility(),"
        " document.querySelector('meta[name=description]').content.length]")
    checks.check("one main landmark, one visible level-one heading, a description",
                 landmarks[:3] == [1, 1, True] and landmarks[3] > 40, repr(landmarks))
    targets(checks, driver, "on a desktop")

    # The text copy: the screen's words, no frame, the status row among them.
    rows = driver.execute_script(
        "return Array.from(document.getElementById('text').children, (r) => r.textContent)")
    glyphs = sum(1 for row in rows for c in row if ord(c) in FRAME_GLYPHS)
    checks.check("the text copy holds no frame or shade glyphs", glyphs == 0,
                 f"{glyphs} in {rows!r}")
    checks.check("the text copy holds the status row",
                 rows[STATUS_ROW].startswith("Zobrazeny řádky 1-20 z "), repr(rows[STATUS_ROW]))
    checks.check("the text copy holds the document's text",
                 any("Vítejte!" in row for row in rows), repr(rows))
    unnamed = [node.get("role", {}).get("value") for node in ax_nodes(driver)
               if node.get("role", {}).get("value") in ("canvas", "image", "img")
               and not node.get("name", {}).get("value")]
    checks.check("no canvas or image in the accessibility tree is unnamed", not unnamed,
                 repr(unnamed))
    live = driver.execute_script("return document.getElementById('said').getAttribute('aria-live')")
    checks.check("the live region is polite", live == "polite", repr(live))
    time.sleep(2)  # the clock ticks: its row is known to tick
    count = driver.execute_script("return vyxPage.announced.length")
    press(driver, Keys.PAGE_DOWN)
    announced = wait_for(driver, f"return vyxPage.announced[{count}]", "announce the new page")
    first = announced.split("\n")[0]
    checks.check("the new page's announcement leaves the title row and the clock out",
                 "Prohlížeč" not in announced and ":" not in first[-3:], repr(announced))
    checks.check("it holds the status row", "Zobrazeny řádky" in announced
                 and "Strana:1" in announced, repr(announced))
    emptied = wait_for(driver, "return document.getElementById('said').textContent === ''",
                       "empty the live region after its announcement")
    checks.check("the live region empties after it announced", emptied)

    # Documents told in words.
    text = "".join(f"řádek {n}\n" for n in range(1, 1001))
    runs = driver.execute_script("return vyxPage.runs")
    note = note_after(driver, lambda: drop_bytes(driver, "tisic.txt", list(text.encode())),
                      "say that the text is cut")
    runs = wait_for(driver, f"return vyxPage.runs > {runs} && vyxPage.runs", "open the text")
    checks.check("a cut text is told in words, with the line numbers",
                 "tisic.txt" in note and "798 lines" in note and "line 799 of 1000" in note,
                 repr(note))
    noise = random.Random(64).randbytes(64 * 1024)
    note = note_after(driver, lambda: drop_bytes(driver, "noise.bin", list(noise)),
                      "refuse a binary file")
    checks.check("a binary file is refused in words", "noise.bin" in note and "binary" in note
                 and "not opened" in note, repr(note))
    note = note_after(driver, lambda: drop(driver, "over.txt", (1 << 20) + 1, "a"),
                      "refuse a file over the bound")
    checks.check("a file a byte over the bound is refused with sizes that differ",
                 "1,048,577 bytes" in note and "1,048,576 bytes" in note, repr(note))
    note = note_after(driver, lambda: drop(driver, "big.txt", 3 << 20, "a"),
                      "refuse a large file")
    checks.check("a file well over the bound is refused in MiB", "3 MiB" in note
                 and "up to 1 MiB" in note, repr(note))
    state = driver.execute_script("return vyxPage.runs")
    checks.check("the refusals leave the run alone", state == runs, f"{runs} then {state}")

    press(driver, Keys.ESCAPE)
    wait_for(driver, "return vyxPage.exitStatus !== null", "end")
    no_violations(checks, driver, "at the end")
    targets(checks, driver, "on a desktop at the end")
    errors = severe_errors(driver)
    checks.check("the page logged no errors", not errors, repr(errors))


def set_old(folder, days):
    """Gives every file in `folder` a modification time `days` ago: the
    files of a build that was served for a while."""
    when = time.time() - days * 86400
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (when, when))


def worker_settled(driver, other_than=()):
    """Waits until one worker controls the page and its cache alone is kept,
    one not named in `other_than` (for a few seconds at most: a worker
    that does not come is what the caller finds); the caches kept."""
    return driver.execute_async_script(
        "const [others, done] = arguments, until = performance.now() + 5000;"
        "navigator.serviceWorker.ready.then(async (ready) => {"
        "  const kept = async () => { const names = await caches.keys();"
        "    return names.length === 1 && !others.includes(names[0]) && names; };"
        "  while ((!navigator.serviceWorker.controller || ready.installing || ready.waiting"
        "          || !(await kept())) && performance.now() < until)"
        "    await new Promise((resolve) => setTimeout(resolve, 50));"
        "  done(await caches.keys());"
        "});", list(other_than))


def new_build(checks, scratch, site):
    """A returning visitor: a build served for days, then a new one."""
    served = os.path.join(scratch, "served")
    shutil.copytree(site, served)
    set_old(served, 10)
    driver, why = start_browser(os.path.join(scratch, "returning"))
    if driver is None:
        return why
    try:
        with serve(served) as url:
            driver.get(url)
            faded_in(driver)
            old = worker_settled(driver)
            driver.refresh()  # the page now comes from the worker
            faded_in(driver)
            # The new build: another page and another worker, as a build makes.
            for name in ("index.html", "service_worker.js"):
                path = os.path.join(served, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace("<h1>vyx</h1>", "<h1>vyx, new</h1>")
                            .replace(f"const kVersion = '{old[0][4:]}'",
                                     "const kVersion = 'new-build'"))
            shown = []
            for _ in range(2):
                driver.refresh()
                faded_in(driver)
                worker_settled(driver, old)
                shown.append(driver.execute_script("return document.querySelector('h1').textContent"))
            checks.check("a changed build shows within two reloads", shown[-1] == "vyx, new",
                         f"{old} then {shown}")
        driver.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                      upload_throughput=0)
        driver.refresh()
        faded_in(driver)
        heading = driver.execute_script("return document.querySelector('h1').textContent")
        checks.check("and opens without a network, as the new build", heading == "vyx, new",
                     repr(heading))
    finally:
        driver.quit()
    return None


def main():
    args = test_arguments()
    site = web_site(args)
    if site is None:
        return 1
    if not os.path.exists(AXE):
        print(f"FAIL: no axe-core in {AXE} (bash scripts/web build --tests)")
        return 1
    checks = Checks()
    with tempfile.TemporaryDirectory() as scratch:
        with serve(site) as url:
            steps = [
                lambda: layout_shift(checks, scratch, url, "at 1280x800", window="1280,800"),
                lambda: layout_shift(checks, scratch, url, "on a 412x823 phone",
                                     phone=phone_of(412, 823, 2.625)),
                lambda: phone_page(checks, scratch, url, 390, 844),
                lambda: phone_page(checks, scratch, url, 360, 640),
            ]
            for step in steps:
                why = step()
                if why:
                    print(f"SKIP: the browser cannot start here: {why}")
                    return SKIP
            driver, why = start_browser(os.path.join(scratch, "desktop"), window="1280,800")
            if driver is None:
                print(f"SKIP: the browser cannot start here: {why}")
                return SKIP
            try:
                desktop(checks, driver, url)
            finally:
                driver.quit()
        why = new_build(checks, scratch, site)
        if why:
            print(f"SKIP: the browser cannot start here: {why}")
            return SKIP
    print(f"{checks.passed} passed, {checks.failures} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
