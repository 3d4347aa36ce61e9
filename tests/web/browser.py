"""Headless chromium through chromedriver, and a server for the web build:
what the browser test and the web figures share."""

import contextlib
import functools
import http.server
import os
import threading


class Checks:
    """Named checks, each printed as it is made, and their count."""

    def __init__(self):
        self.passed = self.failures = 0

    def check(self, name, ok, detail=""):
        print(f"{'ok' if ok else 'FAIL'}: {name}{'' if ok else ': ' + detail}", flush=True)
        self.passed += bool(ok)
        self.failures += not ok


def severe_errors(driver):
    """What the page logged as errors."""
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=folder))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/index.html"
    finally:
        server.shutdown()


# A phone in portrait, as chromium's device emulation gives one: its
# viewport, its pixels, and touch.
PHONE = {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0, "touch": True},
         "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like"
                      " Gecko) Chrome/120.0 Mobile Safari/537.36"}


def start_browser(profile, phone=False):
    """The browser (a phone's when `phone`), or the reason why it cannot
    start."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as error:
        return None, f"python3-selenium is missing ({error})"
    for path in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.path.exists(path):
            return None, f"{path} is missing (Debian's chromium and chromium-driver)"
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + profile, "--window-size=1024,768"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # chromium's sandbox refuses to run as root
    for flag in flags:
        options.add_argument(flag)
    if phone:
        options.add_experimental_option("mobileEmulation", PHONE)
    try:
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options), None
    except Exception as error:  # any failure to start is the browser's
        return None, f"chromium did not start: {str(error).splitlines()[0]}"
