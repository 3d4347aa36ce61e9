"""The native headless host as the web tests' oracle: runs a script and
returns the exit status with the dump (and a PNG frame when asked)."""

import argparse
import json
import os
import subprocess
import tempfile


def run_headless(vyx, folder, steps, limit_ms, document=None, png=None):
    """Runs `vyx --headless` in `folder` with the steps (lines of a script);
    returns (exit status, dump)."""
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "script.txt")
        dump = os.path.join(scratch, "dump.json")
        with open(script, "w", encoding="utf-8") as out:
            out.write("\n".join(steps) + "\n")
        command = [vyx, "-C", folder, "--headless", "--script", script,
                   "--limit", str(limit_ms), "--dump", dump]
        if png:
            command += ["--png", png]
        if document:
            command.append(document)
        status = subprocess.run(command, stdout=subprocess.DEVNULL, check=False).returncode
        with open(dump, encoding="utf-8") as dumped:
            return status, json.load(dumped)


def test_arguments(texts=False, pack=False):
    """What every web test is given: the native vyx, the web build, and the
    bundled document's folder; with `texts`, vyx_czech_texts, which writes
    the text tests' Czech texts; with `pack`, vyx-pack."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--vyx", required=True)
    parser.add_argument("--web", required=True, help="the web build's folder")
    parser.add_argument("--document", required=True, help="the bundled document's folder")
    if texts:
        parser.add_argument("--texts", required=True, help="vyx_czech_texts")
    if pack:
        parser.add_argument("--pack", required=True, help="vyx-pack")
    return parser.parse_args()


def web_site(args):
    """The web build's served folder, or None, said, when there is no build."""
    site = os.path.join(args.web, "site")
    if not os.path.exists(os.path.join(site, "vyx.wasm")):
        print(f"FAIL: no web build in {args.web} (bash scripts/web build)")
        return None
    return site
