#!/usr/bin/env python3
"""Counts the bytes a full-screen program writes to its terminal.

Runs the program in a pseudo-terminal of 80 x 25 with TERM=xterm-256color
(and LC_ALL=C.UTF-8), in the given directory, and reads everything it
writes. The output counts as settled once nothing more has come for
--settle ms. Prints one line per step, "NAME BYTES":

  start        from the start until the output first settles (the first frame,
               with the terminal's modes and the switch of screens)
  then for each --step NAME=KEYS in order: the keys are sent, one key at a
  time, each waiting for the output to settle; the line gives the bytes
  from the first key to the settling after the last, then those of each
  key.

KEYS is a Python string literal's body ("Dear Senator Smith," or
"\\x1b[C"); the names <right>, <left>, <down>, <up>, <home>, <end>, <esc>,
<enter> inside it stand for those keys, sent as the terminal would: the
arrows in the application form (ESC O) once the program has asked for it
with ESC [ ? 1 h. A step whose name starts with "_" is sent but not
printed (to get somewhere). After the last step the program is killed.

Nothing but the standard library: pty, os, select.
"""
import argparse
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

KEYS = {
    "right": ("\x1b[C", "\x1bOC"),
    "left": ("\x1b[D", "\x1bOD"),
    "up": ("\x1b[A", "\x1bOA"),
    "down": ("\x1b[B", "\x1bOB"),
    "home": ("\x1b[H", "\x1bOH"),
    "end": ("\x1b[F", "\x1bOF"),
    "esc": ("\x1b", "\x1b"),
    "enter": ("\r", "\r"),
}


def split_keys(text):
    """The keys of a step: one character or one named key each."""
    text = text.encode("latin-1").decode("unicode_escape")
    keys = []
    for named, char in re.findall(r"<([a-z]+)>|(.)", text, re.S):
        keys.append(named if named else char)
    return keys


class Terminal:
    def __init__(self, argv, cwd, settle_ms):
        self.settle = settle_ms / 1000.0
        self.application_cursor = False
        self.tail = b""
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(cwd)
                env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
                env.update(TERM="xterm-256color", LC_ALL="C.UTF-8", COLUMNS="80", LINES="25")
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def read_until_settled(self, timeout=10.0):
        """All output until none has come for the settle time."""
        got = bytearray()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], self.settle)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        self.watch(bytes(got))
        return bytes(got)

    def watch(self, data):
        # The cursor keys' form follows the last DECCKM the program set.
        seen = self.tail + data
        for match in re.finditer(rb"\x1b\[\?1([hl])", seen):
            self.application_cursor = match.group(1) == b"h"
        self.tail = seen[-8:]

    def send(self, key):
        if len(key) > 1:
            key = KEYS[key][1 if self.application_cursor else 0]
        os.write(self.fd, key.encode("utf-8"))

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cwd", default=".")
    parser.add_argument("--settle", type=int, default=250, help="ms without output that end a step")
    parser.add_argument("--step", action="append", default=[], help="NAME=KEYS")
    parser.add_argument("argv", nargs="+")
    args = parser.parse_args()
    term = Terminal(args.argv, args.cwd, args.settle)
    try:
        print("start", len(term.read_until_settled()))
        for step in args.step:
            name, _, keys = step.partition("=")
            per_key = []
            for key in split_keys(keys):
                term.send(key)
                per_key.append(len(term.read_until_settled()))
            if not name.startswith("_"):
                print(name, sum(per_key), *per_key)
            sys.stdout.flush()
    finally:
        term.close()


if __name__ == "__main__":
    main()
