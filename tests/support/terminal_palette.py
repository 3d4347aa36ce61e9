"""Prints what the terminal on standard input answers about its 256 palette
entries (OSC 4 queries), one answer a line, or nothing when it answers none.
A device attributes query goes last: every terminal answers that one, so
its answer ends the wait."""
import os
import re
import select
import sys
import termios
import time
import tty

NET_SECONDS = 5  # only for a terminal that never answers


def main():
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        queries = "".join("\x1b]4;%d;?\x1b\\" % i for i in range(256)) + "\x1b[c"
        os.write(fd, queries.encode())
        answer = b""
        deadline = time.monotonic() + NET_SECONDS
        while not re.search(rb"\x1b\[\?[0-9;]*c", answer):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                break
            answer += os.read(fd, 65536)
    finally:
        termios.tcsetattr(fd, termios.TCSAFLUSH, saved)
    for entry in re.findall(rb"\x1b\]4;(\d+;[^\x07\x1b]*)", answer):
        sys.stdout.write(entry.decode("ascii", "replace") + "\n")


main()
