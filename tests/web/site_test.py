#!/usr/bin/env python3
"""vyx-pack SRC --site DIR in a real browser (headless chromium): the site,
served by a plain static file server, opens SRC's document, titled
by SRC's name; written again with another SRC, the page shows the new
document once its service worker has the new files (the old cache does not
hide it), and without a network too.

Skips (exit status 77) only when the browser cannot be started."""

import contextlib
import functools
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

from browser import severe_errors, start_browser
from browser_test import Run, wait_for
from headless import test_arguments, web_site

SKIP = 77
FIRST = ("moje <poznámky> & \"dopisy\".txt",
         "Vlastní dokument na webu\n\n{11}Modrozelený řádek, ať je vidět.\n")
SECOND = ("druhý.txt", "Druhá verze dokumentu\n\nA v ní jiný text.\n")
WAIT_S = 15    # for the worker to take a new version


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def plain_server(folder):
    """The folder as a plain static server serves it (Python's, with no
    headers of the page's own): the site must need no more."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


def write_site(args, scratch, source, site):
    name, text = source
    path = os.path.join(scratch, name)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    done = subprocess.run([args.pack, path, "--site", site], capture_output=True, text=True,
                          check=False)
    return done.returncode, done.stderr


def cache_names(driver):
    return driver.execute_async_script("caches.keys().then(arguments[0])")


def cached(driver, name):
    """Whether a cache of the page holds the file `name`."""
    return driver.execute_async_script(
        "caches.match(arguments[0]).then((kept) => arguments[1](kept !== undefined))", name)


def worker_version(site):
    with open(os.path.join(site, "service_worker.js"), encoding="utf-8") as worker:
        return re.search(r"const kVersion = '([^']*)'", worker.read()).group(1)


def shows_document(run, source, document, when=""):
    """The page titled by the source's name and showing the data file
    `document` made of it."""
    driver, (name, text) = run.driver, source
    run.faded_in()
    run.check(f"the title names {name}{when}", driver.title == "vyx – " + name, repr(driver.title))
    first_line = text.split("\n")[0]
    shown = driver.execute_script("return document.getElementById('text').textContent")
    run.check(f"the text copy shows {name}'s first line{when}", first_line in shown, repr(shown))
    run.shows(f"the canvas shows {name} as vyx shows its data file{when}", ["wait 2000"], 2000,
              document)


def under_worker(driver, version):
    """Once the page's worker keeps the files of `version`, and no others."""
    driver.execute_async_script(
        "navigator.serviceWorker.getRegistration().then((r) => r && r.update())"
        ".then(() => arguments[0](), () => arguments[0]())")
    deadline = time.monotonic() + WAIT_S
    while cache_names(driver) != ["vyx-" + version] and time.monotonic() < deadline:
        time.sleep(0.1)
    wait_for(driver, "return navigator.serviceWorker.controller !== null",
             "come under its service worker")
    return cache_names(driver) == ["vyx-" + version]


def main():
    args = test_arguments(pack=True)
    if web_site(args) is None:
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        site = os.path.join(scratch, "site")
        document = os.path.join(site, "document.txt")
        status, errors = write_site(args, scratch, FIRST, site)
        if status != 0:
            print(f"FAIL: vyx-pack --site: status {status}: {errors}")
            return 1
        driver, why = start_browser(os.path.join(scratch, "profile"))
        if driver is None:
            print(f"SKIP: the browser cannot start here: {why}")
            return SKIP
        try:
            run = Run(args, driver, scratch)
            # A site whose document has gone: the page says so, and shows
            # the bundled one.
            os.rename(document, document + ".away")
            with plain_server(site) as url:
                driver.get(url)
                run.faded_in()
                note = driver.execute_script(
                    "const note = document.getElementById('note');"
                    "return note.hidden ? '' : note.textContent")
                run.check("a site without its document says so", "could not be loaded" in note,
                          repr(note))
                run.check("and is titled by the bundled document",
                          driver.title == "vyx – vyx!!!.TXT", repr(driver.title))
                run.shows("and shows the bundled document", ["wait 2000"], 2000)
                errors = severe_errors(driver)
                run.check("the missing document is the one error",
                          len(errors) == 1 and "document.txt" in errors[0], repr(errors))
            os.rename(document + ".away", document)
            with plain_server(site) as url:
                driver.get(url)
                shows_document(run, FIRST, document)
                first = worker_version(site)
                run.check("the service worker keeps the site's files", under_worker(driver, first),
                          repr(cache_names(driver)))
                run.check("the service worker keeps the document", cached(driver, "document.txt"))

                status, errors = write_site(args, scratch, SECOND, site)
                run.check("vyx-pack --site again with another SOURCE", status == 0, errors)
                second = worker_version(site)
                run.check("a new document gives the worker a new version", second != first,
                          second)
                run.check("the new worker keeps the new files, the old cache gone",
                          under_worker(driver, second), repr(cache_names(driver)))
                driver.refresh()
                shows_document(run, SECOND, document)
            # The server is gone; the browser's network is off too.
            driver.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                          upload_throughput=0)
            driver.refresh()
            shows_document(run, SECOND, document, " offline")
            errors = severe_errors(driver)
            run.check("the page logged no errors", not errors, repr(errors))
        finally:
            driver.quit()
    print(f"{run.passed} passed, {run.failures} failed")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
