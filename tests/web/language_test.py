#!/usr/bin/env python3
"""The page in the browser's language, in a real browser (headless
chromium through chromedriver): Czech where the browser asks for Czech
before any English, English otherwise, <html lang> with it. In each
language the controls, a cut text, the refusals and the end are told in its
words and none of the other's, and axe-core finds no violation on the Czech
page at the start and at the end.

Skips (exit status 77) only when the browser cannot be started."""

import os
import random
import sys
import tempfile

from browser import Checks, serve, severe_errors, start_browser
from browser_test import wait_for
from headless import test_arguments, web_site
from page_test import drop_bytes, no_violations, note_after, targets
from visitor_test import drop, faded_in, press

SKIP = 77

# navigator.languages, and the page's language for them.
CHOICES = [
    (["cs"], "cs"),
    (["cs-CZ", "en-US", "en"], "cs"),
    (["de-DE", "cs", "en"], "cs"),
    (["sk", "de", "cs"], "cs"),
    (["en-US", "cs-CZ"], "en"),
    (["de", "en", "cs"], "en"),
    (["sk", "de"], "en"),
    (["en-GB"], "en"),
]

# What each language says: the controls' words, and words that each note
# and the end must hold.
WORDS = {
    "cs": {
        "controls": {"#open": "Otevřít dokument…", "#again": "Spustit znovu"},
        "labels": {"#screen": "Obrazovka prohlížeče; následuje její text", "#keys": "Klávesy",
                   "#text": "Text obrazovky"},
        "header": "Prohlížeč textu z dob DOSu",
        "open title": "nebo na stránku přetáhněte vyx!!!.TXT či text v UTF-8",
        "cut": ["Dokument „tisic.txt“ je zkrácen", "pojme 798 řádků", "od řádku 799 z 1000"],
        "binary": ["„noise.bin“ se neotevře", "binární soubor"],
        "over": ["1 048 577 bajtů", "1 048 576 bajtů (1 MiB)"],
        "large": ["„big.txt“ se neotevře: má 3 MiB", "nejvýše do 1 MiB"],
        "ended": "Prohlížeč skončil (Esc).",
        "status": "návratový kód 255",
    },
    "en": {
        "controls": {"#open": "Open a document…", "#again": "Run again"},
        "labels": {"#screen": "The viewer's screen; its text follows", "#keys": "Keys",
                   "#text": "Text of the screen"},
        "header": "A text viewer from the days of DOS",
        "open title": "or drop a vyx!!!.TXT or a UTF-8 text onto the page",
        "cut": ["“tisic.txt” is cut", "holds 798 lines", "line 799 of 1000"],
        "binary": ["“noise.bin” is not opened", "binary file"],
        "over": ["1,048,577 bytes", "1,048,576 bytes (1 MiB)"],
        "large": ["“big.txt” is not opened: it is 3 MiB", "up to 1 MiB"],
        "ended": "The viewer has ended (Esc).",
        "status": "exit status 255",
    },
}


def plain(text):
    """Text with its no-break and narrow no-break spaces as spaces."""
    return text.replace("\u00a0", " ").replace("\u202f", " ")


def choices(checks, driver, url):
    """The page's language for each list of the browser's languages."""
    agent = driver.execute_script("return navigator.userAgent")
    for languages, want in CHOICES:
        driver.execute_cdp_cmd("Emulation.setUserAgentOverride",
                               {"userAgent": agent, "acceptLanguage": ",".join(languages)})
        driver.get(url)
        wait_for(driver, "return window.vyxPage", "run the page's script")
        got = driver.execute_script(
            "return [navigator.languages, document.documentElement.lang,"
            " document.getElementById('again').textContent]")
        checks.check(f"the browser asking for {languages} gets the page in {want}",
                     got[0] == languages and got[1] == want
                     and got[2] == WORDS[want]["controls"]["#again"], repr(got))


def in_language(checks, driver, url, language):
    """The page's words in `language`, and none of the other's."""
    from selenium.webdriver.common.keys import Keys
    words = WORDS[language]
    other = WORDS["en" if language == "cs" else "cs"]
    driver.get(url)
    faded_in(driver)
    where = f"in {language}"
    lang = driver.execute_script("return document.documentElement.lang")
    checks.check(f"<html lang> is {language}", lang == language, repr(lang))
    for selector, said in words["controls"].items():
        got = driver.execute_script(
            "return document.querySelector(arguments[0]).textContent", selector)
        checks.check(f"{selector} says {said!r}", got == said, repr(got))
    for selector, said in words["labels"].items():
        got = driver.execute_script(
            "return document.querySelector(arguments[0]).getAttribute('aria-label')", selector)
        checks.check(f"{selector} is labelled {said!r}", got == said, repr(got))
    header = driver.execute_script("return document.querySelector('header p').textContent")
    checks.check(f"the header is {where}", header.startswith(words["header"]), repr(header))
    title = driver.execute_script("return document.getElementById('open').title")
    checks.check(f"the open button's title is {where}", title == words["open title"],
                 repr(title))
    if language == "cs":
        no_violations(checks, driver, "on the Czech page at the start")
        targets(checks, driver, "on the Czech page")

    text = "".join(f"řádek {n}\n" for n in range(1, 1001))
    runs = driver.execute_script("return vyxPage.runs")
    notes = {"cut": note_after(driver, lambda: drop_bytes(driver, "tisic.txt", list(text.encode())),
                               "say that the text is cut")}
    wait_for(driver, f"return vyxPage.runs > {runs}", "open the text")
    noise = random.Random(64).randbytes(64 * 1024)
    notes["binary"] = note_after(driver, lambda: drop_bytes(driver, "noise.bin", list(noise)),
                                 "refuse a binary file")
    notes["over"] = note_after(driver, lambda: drop(driver, "over.txt", (1 << 20) + 1, "a"),
                               "refuse a file a byte over the bound")
    notes["large"] = note_after(driver, lambda: drop(driver, "big.txt", 3 << 20, "a"),
                                "refuse a large file")
    for what, note in notes.items():
        note = plain(note)
        checks.check(f"the {what} note is {where}", all(w in note for w in words[what])
                     and not any(w in note for w in other[what]), repr(note))

    press(driver, Keys.ESCAPE)
    wait_for(driver, "return vyxPage.exitStatus !== null", "end")
    ended = driver.execute_script(
        "return [document.getElementById('ended').textContent,"
        " document.getElementById('status').textContent]")
    checks.check(f"the end is told {where}", ended == [words["ended"], words["status"]],
                 repr(ended))
    if language == "cs":
        no_violations(checks, driver, "on the Czech page at the end")
    errors = severe_errors(driver)
    checks.check(f"the page {where} logged no errors", not errors, repr(errors))


def main():
    args = test_arguments()
    site = web_site(args)
    if site is None:
        return 1
    checks = Checks()
    with tempfile.TemporaryDirectory() as scratch, serve(site) as url:
        for name, languages, run in (("choices", None, choices),
                                     ("czech", "cs-CZ,cs,en", "cs"),
                                     ("english", "de-DE,en-US,cs", "en")):
            driver, why = start_browser(os.path.join(scratch, name), window="1280,800",
                                        languages=languages)
            if driver is None:
                print(f"SKIP: the browser cannot start here: {why}")
                return SKIP
            try:
                if callable(run):
                    run(checks, driver, url)
                else:
                    in_language(checks, driver, url, run)
            finally:
                driver.quit()
    print(f"{checks.passed} passed, {checks.failures} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
