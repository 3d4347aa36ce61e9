#!/usr/bin/env python3
"""The web page in a real browser (headless chromium through chromedriver):
its canvas shows what the headless host shows for the same keys, Esc ends
the run with exit status 255 on the page, and a document dropped onto the
page or opened through its file input is shown.

Skips (exit status 77) only when the browser cannot be started."""

import base64
import os
import sys
import tempfile
import time

from browser import Checks, serve, severe_errors, start_browser
from headless import run_headless, test_arguments, web_site
from png import read_png

SKIP = 77
COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 80, 25, 9, 16
CLOCK_ROW, CLOCK_COLUMNS = 0, range(70, 80)  # HH:MM:SS and two spaces: the local time here
BLINK_COLOUR = 5  # the program blinks DAC entry 5 in real time
FADE_MS = 1500     # from the first light to well after the fade-in
KEY_MS = 500       # for a key to take effect
WAIT_S = 15        # for anything the page is waited for

# A document of our own, as a person would drop it: UTF-8 with Czech letters.
DROPPED_TEXT = "Příliš žluťoučký kůň\núpěl ďábelské ódy.\n\n{14}Žlutě, s barvou.\n"
OPENED_TEXT = "Druhý dokument\n\n{12}Červený řádek ve vyx.\n"
# Texts in the 8-bit sets that the page decodes through the browser's
# TextDecoder (Windows-1250) and through its own table (CP852).
DROPPED_8_BIT = [("windows-1250", "cp1250"), ("CP852", "cp852")]


def wait_for(driver, script, what):
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value is not None and value is not False:
            return value
        time.sleep(0.05)
    raise AssertionError(f"the page did not {what} within {WAIT_S} s")


def canvas_rows(driver):
    url = driver.execute_script("return document.getElementById('screen').toDataURL('image/png')")
    width, height, rows = read_png(base64.b64decode(url.split(",", 1)[1]))
    assert (width, height) == (720, 400), f"a canvas of {width}x{height}"
    return rows


def masked(dump, row, column):
    """Cells that differ with real time: the clock, and colour 5 (the blink)."""
    if row == CLOCK_ROW and column in CLOCK_COLUMNS:
        return True
    attribute = dump["attrs"][row][column]
    return BLINK_COLOUR in (attribute & 0x0F, attribute >> 4, (attribute >> 4) & 0x07)


def differing_cells(page, reference, dump):
    cells = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            if masked(dump, row, column):
                continue
            ys = range(row * CELL_HEIGHT, (row + 1) * CELL_HEIGHT)
            xs = slice(column * CELL_WIDTH, (column + 1) * CELL_WIDTH)
            if any(page[y][xs] != reference[y][xs] for y in ys):
                cells.append((row + 1, column + 1))
    return cells


class Run(Checks):
    def __init__(self, args, driver, scratch):
        super().__init__()
        self.args, self.driver, self.scratch = args, driver, scratch

    def shows(self, name, steps, limit_ms, document=None):
        """The canvas against the headless frame after the same steps."""
        png = os.path.join(self.scratch, "reference.png")
        run_headless(self.args.vyx, self.args.document, steps, limit_ms, document, png)
        _, dump = run_headless(self.args.vyx, self.args.document, steps, limit_ms, document)
        with open(png, "rb") as frame:
            _, _, reference = read_png(frame.read())
        cells = differing_cells(canvas_rows(self.driver), reference, dump)
        self.check(name, not cells, f"{len(cells)} cells differ, first (row, column) {cells[:6]}")

    def faded_in(self):
        wait_for(self.driver, "return vyxPage.firstLight", "light up")
        time.sleep(FADE_MS / 1000)

    def press(self, key):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(key).perform()

    def ended(self):
        return wait_for(self.driver, "return vyxPage.exitStatus !== null && vyxPage.exitStatus",
                        "report an exit status")

    def runs(self):
        return self.driver.execute_script("return vyxPage.runs")

    def restarted(self, runs):
        wait_for(self.driver, f"return vyxPage.runs > {runs}", "start the program again")


def document_file(scratch, name, text, encoding="utf-8"):
    path = os.path.join(scratch, name)
    with open(path, "w", encoding=encoding, newline="") as out:
        out.write(text)
    return path


def drop_file(driver, path):
    """Drops the file's bytes onto the page, as a person drops a file."""
    with open(path, "rb") as dropped:
        data = list(dropped.read())
    driver.execute_script(
        "const transfer = new DataTransfer();"
        "transfer.items.add(new File([new Uint8Array(arguments[0])], 'dropped.txt'));"
        "window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer,"
        " cancelable: true}));", data)


def main():
    args = test_arguments()
    site = web_site(args)
    if site is None:
        return 1
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    with tempfile.TemporaryDirectory() as scratch, serve(site) as url:
        driver, why = start_browser(os.path.join(scratch, "profile"))
        if driver is None:
            print(f"SKIP: the browser cannot start here: {why}")
            return SKIP
        try:
            run = Run(args, driver, scratch)
            driver.get(url)
            run.faded_in()
            run.press(Keys.PAGE_DOWN)
            time.sleep(KEY_MS / 1000)
            run.shows("PgDn after the fade-in", ["wait 2000", "key PgDn", "wait 500"], 2500)
            scrolled = driver.execute_script("return window.scrollY")
            run.check("the page itself does not scroll", scrolled == 0, f"scrollY {scrolled}")

            run.press(Keys.ESCAPE)
            status = run.ended()
            run.check("Esc: the page reports exit status 255", status == 255, f"status {status}")
            shown = driver.find_element(By.ID, "status")
            run.check("the status is shown", shown.is_displayed() and "255" in shown.text,
                      repr(shown.text))
            tones, sounded = driver.execute_script("return [vyxPage.tones, vyxPage.sounded]")
            run.check("Esc sounds its 400 Hz tone through Web Audio",
                      [400, -1] in tones and sounded == len(tones), f"{tones}, {sounded} sounded")

            runs = run.runs()
            driver.find_element(By.ID, "again").click()
            run.restarted(runs)
            time.sleep(0.3)  # the run goes on while the document is dropped
            runs = run.runs()
            driver.execute_script(
                "const transfer = new DataTransfer();"
                "transfer.items.add(new File([arguments[0]], 'notes.txt'));"
                "window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer,"
                " cancelable: true}));", DROPPED_TEXT)
            run.restarted(runs)
            run.faded_in()
            dropped = document_file(scratch, "dropped.txt", DROPPED_TEXT)
            run.shows("a dropped UTF-8 text is shown", ["wait 2000"], 2000, dropped)
            for name, codec in DROPPED_8_BIT:
                runs = run.runs()
                dropped = document_file(scratch, f"{codec}.txt", DROPPED_TEXT.replace("\n", "\r\n"),
                                        codec)
                drop_file(driver, dropped)
                run.restarted(runs)
                run.faded_in()
                run.shows(f"a dropped {name} text is shown as vyx FILE shows it", ["wait 2000"],
                          2000, dropped)

            run.press(Keys.ESCAPE)
            run.ended()
            opened = document_file(scratch, "opened.txt", OPENED_TEXT)
            runs = run.runs()
            driver.find_element(By.ID, "file").send_keys(opened)
            run.restarted(runs)
            run.faded_in()
            run.shows("a document opened through the file input is shown", ["wait 2000"], 2000,
                      opened)
            errors = severe_errors(driver)
            run.check("the page logged no errors", not errors, repr(errors))
        finally:
            driver.quit()
    print(f"{run.passed} passed, {run.failures} failed")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
