#!/usr/bin/env python3
"""The page as Lighthouse scores it (bench/audit/package-lock.json pins
it; installed from there with npm ci on the first run): Performance, Accessibility, Best Practices
and SEO on a desktop and on a phone, with the largest paint, the layout
shift and the blocking time behind Performance, served as scripts/web
serves it. Performance depends on this machine's speed and load, which is
why it is measured here and not in a test. More builds given (an older one
to compare) are scored in turn; each is scored RUNS times, the median
shown.

    /usr/bin/python3 bench/web_audit.py [--runs N] [BUILD_WEB ...]"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import chromium_flags, serve  # noqa: E402

AUDIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "audit")
LIGHTHOUSE = os.path.join(AUDIT, "node_modules", "lighthouse", "cli", "index.js")


def install_lighthouse():
    """Lighthouse as bench/audit's lock file pins it, once."""
    if not os.path.exists(LIGHTHOUSE):
        subprocess.run(["npm", "ci", "--prefix", AUDIT, "--no-audit", "--no-fund",
                        "--loglevel=error"], check=True)

CATEGORIES = ["performance", "accessibility", "best-practices", "seo"]
METRICS = {"largest-contentful-paint": "LCP", "cumulative-layout-shift": "CLS",
           "total-blocking-time": "TBT", "first-contentful-paint": "FCP"}


def lighthouse(url, desktop, profile):
    command = ["node", LIGHTHOUSE, url, "--output=json", "--output-path=stdout", "--quiet",
               "--only-categories=" + ",".join(CATEGORIES),
               "--chrome-flags=" + " ".join(chromium_flags(profile))]
    if desktop:
        command.append("--preset=desktop")
    env = dict(os.environ, CHROME_PATH="/usr/bin/chromium")
    done = subprocess.run(command, capture_output=True, text=True, env=env, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"lighthouse failed: {done.stderr.strip()[-500:]}")
    return json.loads(done.stdout)


def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if values else None


def score(report, category):
    value = report["categories"][category]["score"]
    return None if value is None else round(value * 100)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("builds", nargs="*", default=["build-web"])
    args = parser.parse_args()
    install_lighthouse()
    with tempfile.TemporaryDirectory() as scratch:
        for folder in args.builds:
            site = os.path.join(folder, "site")
            with serve(site if os.path.isdir(site) else folder) as url:
                for desktop in (True, False):
                    reports = [lighthouse(url, desktop, os.path.join(scratch, f"p{desktop}{run}"))
                               for run in range(args.runs)]
                    scores = ", ".join(
                        f"{name} {median([score(r, name) for r in reports])}"
                        for name in CATEGORIES)
                    metrics = ", ".join(
                        f"{short} {median([r['audits'][key].get('numericValue') for r in reports]):.3g}"
                        for key, short in METRICS.items())
                    failing = sorted({key for r in reports for key, audit in r["audits"].items()
                                      if audit.get("score") is not None and audit["score"] < 0.9
                                      and audit.get("scoreDisplayMode") in ("binary", "numeric",
                                                                             "metricSavings")})
                    print(f"{folder}, {'desktop' if desktop else 'phone'}: {scores}")
                    print(f"  {metrics} (ms, CLS unitless); below 0.9: {', '.join(failing) or 'none'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
