"""Headless chromium through chromedriver, and a server for the web build:
what the browser test and the web figures share."""

import contextlib
import os
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "hosts",
                                "web"))
import site_server  # noqa: E402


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


@contextlib.contextmanager
def serve(folder):
    """The site in `folder`, served as scripts/web serves it."""
    server = site_server.server(folder, quiet=True)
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


def chromium_flags(profile, window="1024,768"):
    """Headless chromium's flags, with a fresh profile in `profile`."""
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + profile, "--window-size=" + window]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # chromium's sandbox refuses to run as root
    return flags


def start_browser(profile, phone=False, window="1024,768", languages=None):
    """The browser (a phone's when `phone`, else with a window of
    `window`; asking for `languages`, as "cs-CZ,cs", where given), or the
    reason why it cannot start."""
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
    for flag in chromium_flags(profile, window):
        options.add_argument(flag)
    if languages:
        options.add_argument("--lang=" + languages.split(",")[0])
        options.add_experimental_option("prefs", {"intl.accept_languages": languages})
    if phone:
        options.add_experimental_option("mobileEmulation", phone if isinstance(phone, dict)
                                        else PHONE)
    try:
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options), None
    except Exception as error:  # any failure to start is the browser's
        return None, f"chromium did not start: {str(error).splitlines()[0]}"
