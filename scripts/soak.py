#!/usr/bin/env python3
"""Long runs of vyx, not part of CI (scripts/soak runs this).

headless: 24 hours of machine time with a random key now and then (a seeded
  script), sampled at the start and at the end in idle stretches: the clock
  must show the same time of day 24 hours later, and the blink of DAC entry
  5 must switch with the same period; the memory of vyx (VmRSS, sampled
  every 0.2 s of real time) must stay flat once the script is parsed.
terminal: vyx --terminal in a pseudo-terminal with a key every 50 ms, its
  CPU time (from /proc/PID/stat) and memory (from /proc/PID/status) sampled
  every 10 s: both must stay flat.
Each prints its figures and ends with status 1 when a check fails.
"""

import json
import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DAY_MS = 24 * 3600 * 1000
START_MS = 3000       # past the fade-in
SAMPLE_EVERY_MS = 1   # idle-stretch dumps
SAMPLE_MS = 2500      # each idle stretch: five switches of the blink
RANDOM_KEYS = ["Up", "Down", "PgUp", "PgDn", "Home", "End", "G", "H", "I", "O", "P", "Q",
               "Left", "Right", "Tab", "Enter", "F1", "x"]
TERMINAL_KEYS = [b"\x1b[A", b"\x1b[B", b"\x1b[5~", b"\x1b[6~", b"\x1b[H", b"\x1b[F", b"x"]
RSS_GROWTH_KIB = 1024  # what "flat" allows
FRAMES_PER_1000_S = 70086  # pc/machine_time.h: the blink switches at a retrace


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def idle_stretch(lines, name):
    for i in range(SAMPLE_MS // SAMPLE_EVERY_MS):
        lines.append(f"dump {name}/{i:04d}.json")
        lines.append(f"wait {SAMPLE_EVERY_MS}")


def soak_script(seed):
    """The script and the machine times of the two idle stretches."""
    rng = random.Random(seed)
    lines = [f"wait {START_MS}"]
    idle_stretch(lines, "start")
    now = START_MS + SAMPLE_MS
    end = START_MS + DAY_MS
    while True:
        wait = rng.randint(20, 4000)
        if now + wait > end - 5000:  # the last seconds idle, before the end's stretch
            break
        lines.append(f"wait {wait}")
        lines.append("key " + " ".join(rng.choice(RANDOM_KEYS) for _ in range(rng.randint(1, 3))))
        now += wait
    lines.append(f"wait {end - now}")
    idle_stretch(lines, "end")
    return "\n".join(lines) + "\n"


def frame_of(ms):
    """The display frame a machine time falls in (FrameStartUs inverted)."""
    return int(ms * 1000) * FRAMES_PER_1000_S // 1_000_000_000


def blink_switches(folder):
    """Machine times (ms) at which DAC entry 5 was seen changed, in a stretch."""
    switches, last = [], None
    for name in sorted(os.listdir(folder)):
        dump = json.load(open(os.path.join(folder, name)))
        colour = tuple(dump["dac"][15:18])
        if last is not None and colour != last:
            switches.append(dump["time_ms"])
        last = colour
    return switches


def clock_text(folder):
    first = json.load(open(os.path.join(folder, sorted(os.listdir(folder))[0])))
    return first["text"][0][70:78], first["time_ms"]


def headless(vyx, document):
    work = tempfile.mkdtemp(prefix="vyx-soak-")
    try:
        shutil.copy(document, os.path.join(work, "vyx!!!.TXT"))
        for stretch in ("start", "end"):
            os.mkdir(os.path.join(work, stretch))
        script = soak_script(seed=24)
        with open(os.path.join(work, "soak.txt"), "w") as out:
            out.write(script)
        limit = START_MS + DAY_MS + SAMPLE_MS + 100
        began = time.monotonic()
        run = subprocess.Popen([vyx, "--headless", "--script", "soak.txt", "--limit", str(limit),
                                "--dump", "final.json"], cwd=work)
        rss = []
        while run.poll() is None:
            try:
                rss.append(status_kib(run.pid, "VmRSS"))
            except (FileNotFoundError, ProcessLookupError):
                break
            time.sleep(0.2)
        run.wait()
        seconds = time.monotonic() - began
        failures = []
        if run.returncode != 124:
            failures.append(f"exit status {run.returncode}, not 124 (the limit)")
        clock_start, at_start = clock_text(os.path.join(work, "start"))
        clock_end, at_end = clock_text(os.path.join(work, "end"))
        switches = {s: blink_switches(os.path.join(work, s)) for s in ("start", "end")}
        halves = {s: [round(b - a, 1) for a, b in zip(v, v[1:])] for s, v in switches.items()}
        # The switch comes right after a retrace starts: whole frames apart.
        periods = {s: [frame_of(b) - frame_of(a) for a, b in zip(v, v[2:])]
                   for s, v in switches.items()}
        steady = rss[len(rss) // 10:] if len(rss) >= 10 else rss
        print(f"headless soak: {DAY_MS // 3600000} h of machine time in {seconds:.1f} s,"
              f" script {len(script)} bytes, {script.count(chr(10))} lines")
        print(f"  clock at {at_start:.0f} ms: {clock_start}; at {at_end:.0f} ms: {clock_end}")
        print(f"  blink switches apart (ms), start: {halves['start']}; end: {halves['end']}")
        print(f"  blink cycles (frames), start: {periods['start']}; end: {periods['end']}")
        if rss:
            print(f"  VmRSS: {len(rss)} samples, first {rss[0]} KiB, after the first tenth"
                  f" {min(steady)}-{max(steady)} KiB, last {rss[-1]} KiB")
        if clock_start != clock_end:
            failures.append("the clock drifted")
        if not periods["start"] or len(set(periods["start"] + periods["end"])) != 1:
            failures.append("the blink period changed")
        if steady and max(steady) - steady[0] > RSS_GROWTH_KIB:
            failures.append("memory grew")
        return failures
    finally:
        shutil.rmtree(work)


def terminal(vyx, document, seconds):
    work = tempfile.mkdtemp(prefix="vyx-soak-")
    shutil.copy(document, os.path.join(work, "vyx!!!.TXT"))
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.environ.update(TERM="xterm-256color", LC_ALL="C.UTF-8", COLORTERM="truecolor")
        os.execv(vyx, [vyx, "--terminal"])
    rng = random.Random(50)
    samples = []  # (seconds since start, CPU seconds, VmRSS KiB)
    began = time.monotonic()
    next_key = began + 1.5
    next_sample = began + 10
    while time.monotonic() - began < seconds:
        now = time.monotonic()
        ready, _, _ = select.select([master], [], [], max(0, min(next_key, next_sample) - now))
        if ready:
            try:
                os.read(master, 1 << 16)
            except OSError:
                break
        now = time.monotonic()
        if now >= next_key:
            os.write(master, rng.choice(TERMINAL_KEYS))
            next_key += 0.05
        if now >= next_sample:
            samples.append((now - began, cpu_seconds(pid), status_kib(pid, "VmRSS")))
            next_sample += 10
    os.kill(pid, signal.SIGTERM)
    _, status = os.waitpid(pid, 0)
    shutil.rmtree(work)
    failures = []
    if os.WEXITSTATUS(status) != 128 + signal.SIGTERM:
        failures.append(f"status {status:#x} after SIGTERM")
    usage = [(b[1] - a[1]) / (b[0] - a[0]) * 100 for a, b in zip(samples, samples[1:])]
    rss = [s[2] for s in samples]
    print(f"terminal soak: {seconds} s, a key every 50 ms, {len(samples)} samples")
    if usage:
        quarter = max(1, len(usage) // 4)
        first, last = sum(usage[:quarter]) / quarter, sum(usage[-quarter:]) / quarter
        print(f"  CPU: {min(usage):.1f}-{max(usage):.1f} % of a core; first quarter {first:.1f} %,"
              f" last quarter {last:.1f} %")
        if last > first * 1.5 + 1:
            failures.append("CPU use grew")
    if rss:
        print(f"  VmRSS: first {rss[0]} KiB, {min(rss)}-{max(rss)} KiB, last {rss[-1]} KiB")
        if max(rss) - rss[0] > RSS_GROWTH_KIB:
            failures.append("memory grew")
    return failures


def main():
    vyx, document, which = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    if which in ("headless", "all"):
        failures += headless(vyx, document)
    if which in ("terminal", "all"):
        failures += terminal(vyx, document, int(sys.argv[4]))
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
