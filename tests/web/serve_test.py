#!/usr/bin/env python3
"""scripts/web serves the site and nothing else of the build: on the port
it is given, on 127.0.0.1 unless told otherwise, index.html and the page's
files answer, the build's own files (CMakeCache.txt, vyx_node.js) are not
found; no file is taken as fresh without asking (Cache-Control: no-cache),
and the page's text and module go gzipped to a browser that takes it.

    serve_test.py SOURCE_DIR"""

import os
import signal
import socket
import subprocess
import sys
import gzip
import time
import urllib.error
import urllib.request

from browser import Checks

WAIT_S = 120  # the script may build first


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def status_of(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, b""


def answer_of(url, headers):
    """Status, headers and body of a GET with these request headers."""
    request = urllib.request.Request(url, headers=headers)
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, b""


def caching_and_compression(check, base, site):
    for name in ("", "index.html", "service_worker.js", "vyx.js"):
        _, headers, _ = answer_of(f"{base}/{name}", {})
        check(f"/{name} is sent with Cache-Control: no-cache",
              headers.get("Cache-Control") == "no-cache", repr(headers.get("Cache-Control")))
    for name in ("vyx.wasm", "vyx.js", "index.html"):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        status, headers, body = answer_of(f"{base}/{name}", {"Accept-Encoding": "gzip, br"})
        unpacked = gzip.decompress(body) if headers.get("Content-Encoding") == "gzip" else None
        check(f"{name} goes gzipped, smaller, to a browser that takes it",
              status == 200 and unpacked == data and len(body) < len(data),
              f"status {status}, {headers.get('Content-Encoding')}, {len(body)} of {len(data)}")
        status, headers, body = answer_of(f"{base}/{name}", {})
        check(f"{name} goes as it is to one that does not",
              status == 200 and body == data and not headers.get("Content-Encoding"),
              f"status {status}, {headers.get('Content-Encoding')}")
        status, _, _ = answer_of(f"{base}/{name}", {"Accept-Encoding": "gzip",
                                                    "If-Modified-Since": headers["Last-Modified"]})
        check(f"{name} unchanged is answered 304", status == 304, f"status {status}")
    _, headers, _ = answer_of(base + "/vyx.wasm", {})
    check("the module goes as application/wasm",
          headers.get("Content-Type") == "application/wasm", repr(headers.get("Content-Type")))


def other_address():
    """An address of this machine that is not the loopback, or None."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.connect(("192.0.2.1", 9))  # no packet is sent
            address = probe.getsockname()[0]
        except OSError:
            return None
    return None if address.startswith("127.") else address


def main():
    source = sys.argv[1]
    checks = Checks()
    check = checks.check

    usage = subprocess.run(["bash", os.path.join(source, "scripts/web"), "--port", "none"],
                           capture_output=True, text=True, check=False)
    check("a port that is no number is a usage error", usage.returncode == 2,
          f"exit {usage.returncode}, {usage.stderr!r}")

    port = free_port()
    server = subprocess.Popen(["bash", os.path.join(source, "scripts/web"), "--port", str(port)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              start_new_session=True)
    try:
        base = f"http://127.0.0.1:{port}"
        deadline = time.monotonic() + WAIT_S
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if server.poll() is not None or time.monotonic() > deadline:
                    print(f"FAIL: scripts/web did not serve on port {port}:\n"
                          f"{server.stdout.read() if server.poll() is not None else ''}")
                    return 1
                time.sleep(0.2)
        status, body = status_of(base + "/index.html")
        check("index.html is served", status == 200 and b"vyx_page.js" in body, f"status {status}")
        status, body = status_of(base + "/")
        check("so is the folder's own address", status == 200 and b"vyx_page.js" in body,
              f"status {status}")
        for name in ("vyx.wasm", "vyx.js", "service_worker.js", "manifest.json", "vyx-64.png"):
            status, _ = status_of(f"{base}/{name}")
            check(f"the page's {name} is served", status == 200, f"status {status}")
        for name in ("CMakeCache.txt", "vyx_node.js", "build.log", "Makefile", "../CMakeCache.txt",
                     "%2e%2e/CMakeCache.txt"):
            status, _ = status_of(f"{base}/{name}")
            check(f"/{name} is not found", status == 404, f"status {status}")
        caching_and_compression(check, base, os.path.join(source, "build-web", "site"))
        address = other_address()
        if address:
            try:
                socket.create_connection((address, port), timeout=2).close()
                reached = True
            except OSError:
                reached = False
            check(f"the server is not reached on {address}", not reached)
        else:
            print("note: this machine has no address but the loopback; that check is left out")
    finally:
        os.killpg(server.pid, signal.SIGTERM)
        said = server.communicate(timeout=10)[0]
    check("it says how a phone on the same network reaches it",
          "phone" in said and "--bind 0.0.0.0" in said, repr(said))
    print(f"{'all passed' if not checks.failures else f'{checks.failures} failed'}")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
