#!/usr/bin/env python3
"""The server of the page's site (scripts/web, and the web tests): Python's
file server, with what a browser needs of it beyond the files.

- The page and its service worker are sent with Cache-Control: no-cache:
  without it a browser takes a page that was on the server for days as
  fresh for hours, and a returning visitor meets the old build. Every other
  file is asked again too (its name stays from build to build), and a 304
  answers while it is unchanged.
- Scripts, the module, the page and the manifest go gzipped to a browser
  that takes it (the module is a third of its size so).

    site_server.py [--bind ADDR] [--port N] FOLDER"""

import argparse
import email.utils
import functools
import gzip
import http.server
import io
import os
import socket
import sys
import threading

COMPRESSED = {".html", ".js", ".wasm", ".json", ".txt", ".css"}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".json": "application/json"}
    # The gzipped files, by path, with the modification time they were made from.
    packed = {}
    packed_lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def gzipped(self, path):
        """The file's bytes gzipped, made once for each version of it."""
        stamp = os.stat(path).st_mtime_ns
        with self.packed_lock:
            kept = self.packed.get(path)
        if kept and kept[0] == stamp:
            return kept[1]
        with open(path, "rb") as f:
            data = gzip.compress(f.read(), 6, mtime=0)
        with self.packed_lock:
            self.packed[path] = (stamp, data)
        return data

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(path):
                return super().send_head()  # a redirect, or the folder's listing
        accepted = "gzip" in self.headers.get("Accept-Encoding", "")
        if (not accepted or os.path.splitext(path)[1] not in COMPRESSED
                or not os.path.isfile(path)):
            return super().send_head()
        stamp = os.stat(path).st_mtime
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if int(stamp) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(http.HTTPStatus.NOT_MODIFIED)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        data = self.gzipped(path)
        self.send_response(http.HTTPStatus.OK)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Last-Modified", self.date_time_string(int(stamp)))
        self.end_headers()
        return io.BytesIO(data)


class QuietSiteHandler(SiteHandler):
    def log_message(self, *args):
        pass


class SixServer(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6


def server(folder, bind="127.0.0.1", port=0, quiet=False):
    """A server of `folder`, not yet serving (serve_forever)."""
    handler = QuietSiteHandler if quiet else SiteHandler
    family = SixServer if ":" in bind else http.server.ThreadingHTTPServer
    return family((bind, port), functools.partial(handler, directory=folder))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("folder")
    args = parser.parse_args()
    with server(args.folder, args.bind, args.port) as site:
        try:
            site.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
