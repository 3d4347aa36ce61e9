#!/usr/bin/env python3
"""The site's service worker from its template: the files it keeps, and a
version that is their hash, so that a new build brings a new worker.

    make_service_worker.py TEMPLATE OUT SITE_FOLDER FILE..."""

import hashlib
import json
import os
import sys


def main():
    template, out, site, *files = sys.argv[1:]
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = (text.replace("@VERSION@", digest.hexdigest()[:16])
            .replace("@FILES@", ", ".join(json.dumps(name) for name in files)))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
