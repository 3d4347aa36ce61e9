#!/usr/bin/env python3
"""The page as its visitors meet it, in a real browser (headless chromium
through chromedriver): a phone (390x844, touch) pages with the on-screen
keys and with swipes; a screen reader finds the canvas named and a text
copy of the screen that follows it, announcing new lines and not the clock;
the keyboard reaches every control; the end is told in words; the title
names the document and the favicon is the build's icon; the page opens
again with the network off; and no document dropped onto it, however
large, stops it.

Skips (exit status 77) only when the browser cannot be started."""

import os
import sys
import tempfile
import time

from browser import Checks, serve, severe_errors, start_browser
from browser_test import FADE_MS, wait_for
from headless import run_headless, test_arguments, web_site
from png import read_png

SKIP = 77
STATUS_ROW = 22   # the panel's lower frame: the lines shown and the page
KEYS = ["Up", "Down", "PgUp", "PgDn", "Home", "End", "Esc"]
MIB = 1 << 20
LARGEST = 1 * MIB  # the page's bound, as web_main.cpp has it


def text_row(driver, row):
    return driver.execute_script(
        "return document.getElementById('text').children[arguments[0]].textContent", row)


def said(driver):
    """What the live region announced last (it empties a while after)."""
    return driver.execute_script("return vyxPage.announced[vyxPage.announced.length - 1] || ''")


def press(driver, *keys):
    from selenium.webdriver.common.action_chains import ActionChains
    ActionChains(driver).send_keys(*keys).perform()


def faded_in(driver):
    wait_for(driver, "return vyxPage.firstLight", "light up")
    time.sleep(FADE_MS / 1000)


def headless_text(args, steps, limit_ms, document=None):
    return run_headless(args.vyx, args.document, steps, limit_ms, document)[1]["text"]


def wait_row(driver, row, want):
    """The text copy's row once it holds `want` (or what it holds at the end)."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        got = text_row(driver, row)
        if got == want:
            return got
        time.sleep(0.05)
    return got


def spoken(row):
    """A row as the text copy holds it and the live region reads it: no
    frame glyphs, spaces collapsed."""
    return " ".join("".join(" " if 0x2500 <= ord(c) <= 0x259F else c for c in row).split())


def focus_by_tab(driver, element_id, most=12):
    """Tabs from the top of the page until `element_id` has the focus; the
    number of Tabs, or None."""
    from selenium.webdriver.common.keys import Keys
    driver.execute_script("document.activeElement && document.activeElement.blur()")
    for count in range(1, most + 1):
        press(driver, Keys.TAB)
        if driver.execute_script("return document.activeElement.id") == element_id:
            return count
    return None


def focus_visible(driver):
    return driver.execute_script(
        "const style = getComputedStyle(document.activeElement);"
        "return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0")


def drop(driver, name, size, fill):
    """Drops a file of `size` bytes of `fill` (one character) onto the page,
    made of one block repeated, so that even a GiB costs the page nothing
    until it reads it."""
    driver.execute_script(
        "const [name, size, fill] = arguments;"
        "const block = new Uint8Array(Math.min(size, 1 << 20)).fill(fill.charCodeAt(0));"
        "const parts = [];"
        "for (let left = size; left > 0; left -= block.length)"
        "  parts.push(left >= block.length ? block : block.subarray(0, left));"
        "const transfer = new DataTransfer();"
        "transfer.items.add(new File(parts, name));"
        "window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));",
        name, size, fill)


def in_accessibility_tree(driver, row):
    """Whether the browser's accessibility tree holds `row` as text, and a
    polite live region: what a screen reader is given, which CSS that hides
    an element from sight may take away too."""
    driver.execute_cdp_cmd("Accessibility.enable", {})
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    names, live = set(), False
    for node in nodes:
        if node.get("ignored"):
            continue
        names.add(node.get("name", {}).get("value", ""))
        live = live or any(p["name"] == "live" and p["value"].get("value") == "polite"
                           for p in node.get("properties", []))
    return row in names and live


# The seconds the text copy's clock row shows, in turn, over `ms`: from the
# first copy after the first of `keys` (pressed every 130 ms), or from the
# start when there are none.
CLOCK_SECONDS = """
    const [ms, keys, done] = arguments, row = document.getElementById('text').children[0];
    const seen = [];
    const read = () => {
      const time = /(\\d\\d):(\\d\\d):(\\d\\d)/.exec(row.textContent);
      if (!time) return;
      const second = (+time[1] * 60 + +time[2]) * 60 + +time[3];
      if (seen[seen.length - 1] !== second) seen.push(second);
    };
    let n = 0;  // keys pressed
    const watch = new MutationObserver(() => { if (n > 0 || keys.length === 0) read(); });
    watch.observe(row, {childList: true, characterData: true, subtree: true});
    if (keys.length === 0) read();
    const pressing = setInterval(() => {
      if (n === keys.length) return clearInterval(pressing);
      Module.vyxPressKey(keys[n++]);
    }, 130);
    setTimeout(() => { watch.disconnect(); done(seen); }, ms);"""


def clock_while_keys(driver):
    """The seconds the text copy's clock shows over four seconds while Down
    and Up come every 130 ms: a key gives up the PC's lead on real time,
    which must not bring a tick back or skip one. Each key's change copies
    the clock with it."""
    keys = ["Down", "Up"] * 15  # the page is left as it was
    return driver.execute_async_script(CLOCK_SECONDS, 4200, keys)


def clock_while_idle(driver):
    """The seconds the text copy's clock shows over 6.5 s without a key."""
    return driver.execute_async_script(CLOCK_SECONDS, 6500, [])


def desktop(args, checks, driver, url, scratch):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    driver.get(url)
    faded_in(driver)

    canvas = driver.find_element(By.ID, "screen")
    checks.check("the canvas is an image with a name",
                 canvas.get_attribute("role") == "img" and len(canvas.accessible_name) > 10,
                 f"role {canvas.get_attribute('role')!r}, name {canvas.accessible_name!r}")
    languages = driver.execute_script(
        "return [document.documentElement.lang, document.getElementById('text').lang,"
        " document.getElementById('said').lang]")
    checks.check("the page's words are English, the screen's text Czech",
                 languages == ["en", "cs", "cs"], repr(languages))
    title = driver.title
    checks.check("the title names the document", title == "vyx – vyx!!!.TXT", repr(title))
    icon = driver.execute_async_script(
        "const done = arguments[0];"
        "fetch(document.querySelector('link[rel=icon]').href).then((r) => r.arrayBuffer())"
        ".then((b) => done(Array.from(new Uint8Array(b))), () => done(null))")
    icon_size = read_png(bytes(icon))[:2] if icon else None
    checks.check("the favicon is the build's 64x64 icon", icon_size == (64, 64), repr(icon_size))
    manifest = driver.execute_async_script(
        "const done = arguments[0];"
        "fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())"
        ".then(done, () => done(null))")
    sizes = sorted(icon["sizes"] for icon in (manifest or {}).get("icons", []))
    checks.check("the manifest names the app and an icon large enough to install",
                 manifest and manifest.get("display") == "standalone"
                 and manifest.get("start_url") and "512x512" in sizes, repr(manifest))
    keys_shown = driver.find_element(By.ID, "keys").is_displayed()
    checks.check("no on-screen keys without a touch screen", not keys_shown)

    # The text copy against the headless host's text of the same screen.
    want = headless_text(args, ["wait 2500"], 2500)
    got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
    checks.check("the text copy holds the status row after the fade", got == spoken(want[STATUS_ROW]),
                 f"{got!r}, headless {spoken(want[STATUS_ROW])!r}")
    checks.check("a screen reader finds the text copy and its live region",
                 in_accessibility_tree(driver, spoken(want[STATUS_ROW])))
    first_said = said(driver)
    checks.check("the first screen is announced", spoken(want[3]) in first_said, repr(first_said))
    press(driver, Keys.PAGE_DOWN)
    want = headless_text(args, ["wait 2000", "key PgDn", "wait 500"], 2500)
    got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
    checks.check("the text copy holds the status row after PgDn", got == spoken(want[STATUS_ROW]),
                 f"{got!r}, headless {spoken(want[STATUS_ROW])!r}")
    rows = [text_row(driver, row) for row in range(25)]
    want_rows = [spoken(row) for row in want]  # the clock's row apart, which is real time
    checks.check("the text copy is the whole screen, without its frame",
                 rows[1:] == want_rows[1:], f"{rows!r}, headless {want_rows!r}")
    announced = said(driver)
    checks.check("the new page is announced", spoken(want[3]) in announced
                 and spoken(want[21]) in announced, repr(announced))
    time.sleep(2.5)  # two clock ticks
    checks.check("a clock tick is not announced", said(driver) == announced,
                 f"{announced!r}, then {said(driver)!r}")
    ticks = clock_while_keys(driver)
    checks.check("the clock ticks a second at a time while keys come, never back",
                 len(ticks) >= 4 and all(b - a == 1 for a, b in zip(ticks, ticks[1:])),
                 repr(ticks))
    # Each copy of the clock alone costs the browser a frame of the page: an
    # idle clock is copied every 5 s, not every second, and not never.
    ticks = clock_while_idle(driver)
    checks.check("an idle clock is copied every 5 s", 2 <= len(ticks) <= 3
                 and all(b - a >= 4 for a, b in zip(ticks, ticks[1:])), repr(ticks))

    # The keyboard: Tab reaches the way to open a document, shows where the
    # focus is, and Enter opens the file picker.
    tabs = focus_by_tab(driver, "open")
    checks.check("Tab reaches the file picker", tabs is not None)
    checks.check("the focus is visible on it", tabs is not None and focus_visible(driver))
    driver.execute_script("window.pickerOpened = 0;"
                          "document.getElementById('file').addEventListener('click',"
                          " () => { window.pickerOpened += 1; })")
    press(driver, Keys.ENTER)
    opened = driver.execute_script("return window.pickerOpened")
    checks.check("Enter on it opens the file picker", opened == 1, f"{opened} opened")

    # Drops the page cannot take are refused in words; the run goes on.
    runs = driver.execute_script("return vyxPage.runs")
    for name, size in (("two.txt", 2 * MIB), ("four.txt", 4 * MIB), ("sixty-five.txt", 65 * MIB),
                       ("huge.txt", 1024 * MIB), ("just-over.txt", LARGEST + 1)):
        refused = driver.execute_script("return vyxPage.refused")
        drop(driver, name, size, "a")
        wait_for(driver, f"return vyxPage.refused > {refused}", f"refuse {name}")
        note = driver.find_element(By.ID, "note")
        checks.check(f"a drop of {size} bytes is refused in words",
                     note.is_displayed() and name in note.text and "not opened" in note.text,
                     repr(note.text))
    opened = os.path.join(scratch, "opened-large.txt")
    with open(opened, "wb") as out:
        out.truncate(2 * MIB)
    refused = driver.execute_script("return vyxPage.refused")
    driver.find_element(By.ID, "file").send_keys(opened)
    wait_for(driver, f"return vyxPage.refused > {refused}", "refuse a large opened file")
    note = driver.find_element(By.ID, "note").text
    checks.check("a file of 2 MiB opened with the picker is refused in words",
                 "opened-large.txt" in note and "not opened" in note, repr(note))
    state = driver.execute_script("return [vyxPage.runs, vyxPage.exitStatus]")
    checks.check("the running document goes on", state == [runs, None], repr(state))
    before = text_row(driver, STATUS_ROW)
    press(driver, Keys.PAGE_DOWN)
    want = headless_text(args, ["wait 2000", "key PgDn PgDn", "wait 500"], 2500)
    got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
    checks.check("keys still page after the refusals", got == spoken(want[STATUS_ROW]) and got != before,
                 f"{got!r}, headless {spoken(want[STATUS_ROW])!r}")
    checks.check("the title still names the document", driver.title == "vyx – vyx!!!.TXT",
                 driver.title)

    # The largest documents the page takes, of the lines and the tabs that
    # cost the conversion the most memory, are shown.
    for name, fill in (("lines.txt", "\n"), ("tabs.txt", "\t")):
        runs = driver.execute_script("return vyxPage.runs")
        drop(driver, name, LARGEST, fill)
        wait_for(driver, f"return vyxPage.runs > {runs}", f"take {name}")
        faded_in(driver)
        path = os.path.join(scratch, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(fill * LARGEST)
        want = headless_text(args, ["wait 2000"], 2000, path)
        got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
        checks.check(f"{LARGEST} bytes of {fill!r} are shown", got == spoken(want[STATUS_ROW]),
                     f"{got!r}, headless {spoken(want[STATUS_ROW])!r}")
        checks.check(f"the title names {name}", driver.title == "vyx – " + name, driver.title)

    # A name that would set a terminal's title is shown escaped, as vyx's
    # messages show it.
    runs = driver.execute_script("return vyxPage.runs")
    drop(driver, "\x1b]0;PWNED\x07\x9b.txt", 10, "a")
    wait_for(driver, f"return vyxPage.runs > {runs}", "take a hostile name")
    faded_in(driver)
    checks.check("the title quotes a hostile name",
                 driver.title == "vyx – $'\\033]0;PWNED\\a\\302\\233.txt'", repr(driver.title))

    # The end in words, with Run again focused and reached by Tab.
    press(driver, Keys.ESCAPE)
    wait_for(driver, "return vyxPage.exitStatus !== null", "end")
    words = driver.find_element(By.ID, "ended").text
    small = driver.find_element(By.ID, "status")
    checks.check("Esc: the end in words", words == "The viewer has ended (Esc).", repr(words))
    checks.check("the exit status in small print",
                 small.text == "exit status 255" and small.tag_name == "small", repr(small.text))
    focused = driver.execute_script("return document.activeElement.id")
    checks.check("Run again has the focus", focused == "again", repr(focused))
    checks.check("Tab reaches Run again", focus_by_tab(driver, "again") is not None)
    runs = driver.execute_script("return vyxPage.runs")
    press(driver, Keys.ENTER)
    wait_for(driver, f"return vyxPage.runs > {runs}", "run again on Enter")
    faded_in(driver)
    from selenium.webdriver.common.action_chains import ActionChains
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    wait_for(driver, "return vyxPage.exitStatus !== null", "end on Ctrl-Break")
    words = driver.find_element(By.ID, "ended").text
    checks.check("Ctrl-Break: the end in words", words == "The viewer has ended with Ctrl-Break.",
                 repr(words))
    errors = severe_errors(driver)
    checks.check("the page logged no errors", not errors, repr(errors))


def touch(driver, kind, points):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})


def tap(driver, element):
    box = driver.execute_script("const r = arguments[0].getBoundingClientRect();"
                                "return [r.x + r.width / 2, r.y + r.height / 2]", element)
    touch(driver, "touchStart", [box])
    touch(driver, "touchEnd", [])


def swipe(driver, canvas, dy):
    x, y = driver.execute_script("const r = arguments[0].getBoundingClientRect();"
                                 "return [r.x + r.width / 2, r.y + r.height / 2]", canvas)
    touch(driver, "touchStart", [(x, y - dy / 2)])
    for step in range(1, 6):
        touch(driver, "touchMove", [(x, y - dy / 2 + dy * step / 5)])
    touch(driver, "touchEnd", [])


def phone(args, checks, driver, url):
    from selenium.webdriver.common.by import By
    driver.get(url)
    faded_in(driver)
    bar = driver.find_element(By.ID, "keys")
    buttons = bar.find_elements(By.TAG_NAME, "button")
    names = [button.accessible_name for button in buttons]
    checks.check("a phone shows the on-screen keys", bar.is_displayed() and names == KEYS,
                 f"shown {bar.is_displayed()}, names {names}")
    layout = driver.execute_script(
        "const c = document.getElementById('screen').getBoundingClientRect();"
        "const k = document.getElementById('keys').getBoundingClientRect();"
        "return [innerWidth, c.width, c.height, c.bottom, k.top, k.bottom, innerHeight]")
    width, canvas_width, canvas_height, canvas_bottom, keys_top, keys_bottom, height = layout
    checks.check("the picture fills the phone's width, 4:3, the keys below it",
                 abs(canvas_width - width) <= 1 and abs(canvas_height * 4 / 3 - canvas_width) <= 2
                 and keys_top >= canvas_bottom - 1 and keys_bottom <= height, repr(layout))
    pgdn = next(button for button in buttons if button.accessible_name == "PgDn")
    tap(driver, pgdn)
    want = headless_text(args, ["wait 2000", "key PgDn", "wait 500"], 2500)
    got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
    checks.check("a tap on PgDn turns the page", got == spoken(want[STATUS_ROW]),
                 f"{got!r}, headless {spoken(want[STATUS_ROW])!r}")
    canvas = driver.find_element(By.ID, "screen")
    swipe(driver, canvas, -200)  # the finger moves up: the next page
    want = headless_text(args, ["wait 2000", "key PgDn PgDn", "wait 500"], 2500)
    got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
    checks.check("a swipe up turns the page on", got == spoken(want[STATUS_ROW]),
                 f"{got!r}, headless {spoken(want[STATUS_ROW])!r}")
    swipe(driver, canvas, 200)
    want = headless_text(args, ["wait 2000", "key PgDn PgDn PgUp", "wait 500"], 2500)
    got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
    checks.check("a swipe down turns it back", got == spoken(want[STATUS_ROW]),
                 f"{got!r}, headless {spoken(want[STATUS_ROW])!r}")
    scrolled = driver.execute_script("return [scrollX, scrollY]")
    checks.check("the page itself does not move", scrolled == [0, 0], repr(scrolled))
    esc = next(button for button in buttons if button.accessible_name == "Esc")
    tap(driver, esc)
    status = wait_for(driver, "return vyxPage.exitStatus !== null && vyxPage.exitStatus", "end")
    checks.check("a tap on Esc ends the viewer", status == 255, repr(status))
    errors = severe_errors(driver)
    checks.check("the page logged no errors on the phone", not errors, repr(errors))


def offline(args, checks, driver, site):
    with serve(site) as url:
        driver.get(url)
        faded_in(driver)
        driver.execute_async_script(
            "navigator.serviceWorker.ready.then(() => arguments[0]())")
        if not driver.execute_script("return navigator.serviceWorker.controller !== null"):
            driver.refresh()  # a page that the worker did not open yet
        wait_for(driver, "return navigator.serviceWorker.controller !== null",
                 "come under its service worker")
        kept = driver.execute_async_script(
            "caches.keys().then((names) => Promise.all(names.map((name) =>"
            " caches.open(name).then((cache) => cache.keys()))))"
            ".then((lists) => arguments[0](lists.flat().length))")
    # The server is gone; the browser's network is off too.
    driver.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                  upload_throughput=0)
    driver.refresh()
    faded_in(driver)
    want = headless_text(args, ["wait 2500"], 2500)
    got = wait_row(driver, STATUS_ROW, spoken(want[STATUS_ROW]))
    checks.check("the page opens again without a network", got == spoken(want[STATUS_ROW]),
                 f"{got!r} ({kept} files kept), headless {spoken(want[STATUS_ROW])!r}")


def main():
    args = test_arguments()
    site = web_site(args)
    if site is None:
        return 1
    checks = Checks()
    with tempfile.TemporaryDirectory() as scratch:
        for name, is_phone, run in (("desktop", False, desktop), ("phone", True, phone),
                                    ("offline", False, offline)):
            driver, why = start_browser(os.path.join(scratch, name), phone=is_phone)
            if driver is None:
                print(f"SKIP: the browser cannot start here: {why}")
                return SKIP
            try:
                if run is offline:
                    run(args, checks, driver, site)
                else:
                    with serve(site) as url:
                        if run is desktop:
                            run(args, checks, driver, url, scratch)
                        else:
                            run(args, checks, driver, url)
            finally:
                driver.quit()
    print(f"{checks.passed} passed, {checks.failures} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
