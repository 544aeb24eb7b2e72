# SPDX-License-Identifier: MIT
"""Soak test: the real editor on a private Xvfb through a long run of pointer events (drags that
paint, one pixel a move) and window resizes (from far smaller to far larger than the map), with
its resident memory, peak memory and open descriptors read from /proc before and after.

Usage: soak.py EDITOR [--events N] [--resizes N] [--max-rss-growth-mib M]
With --max-rss-growth-mib it fails if the resident memory grew by more than M MiB or the number of
open descriptors grew at all; without it, it only reports."""

import argparse
import os
import random
import sys
import time

from harness import CLIENT_HEIGHT, CLIENT_WIDTH, PATTERN, Failure, Session, XClient, pattern_map, wait_until

# Client sizes the resizes choose from, in pixels: far below the map's 819, and far above it.
SMALLEST, LARGEST = 50, 2400
BATCH = 500  # events sent before waiting for the editor to catch up


class Figures:
    """Resident and peak resident memory in KiB, open descriptors and threads of a process."""

    def __init__(self, pid):
        lines = open(f"/proc/{pid}/status").read().splitlines()
        status = {key: value.split() for key, value in (line.split(":", 1) for line in lines if ":" in line)}
        self.rss, self.hwm = int(status["VmRSS"][0]), int(status["VmHWM"][0])
        self.threads = int(status["Threads"][0])
        self.descriptors = len(os.listdir(f"/proc/{pid}/fd"))

    @staticmethod
    def settled(pid):
        """Figures of a moment when no thread was starting or ending (a thread counts before its
        descriptor opens and after it closes): two readings 50 ms apart that agree."""
        last = Figures(pid)

        def agreed():
            nonlocal last
            time.sleep(0.05)
            current = Figures(pid)
            same = (current.threads, current.descriptors) == (last.threads, last.descriptors)
            last = current
            return current if same else None

        return wait_until("the editor's threads to settle", agreed, interval=0)

    def unexplained_descriptors(self):
        """The toolkit's worker threads come and go (each with an event descriptor of its own, and
        as many as there are cores); the descriptors beside them must stay."""
        return self.descriptors - self.threads

    def __str__(self):
        return (f"RSS {self.rss / 1024:.1f} MiB, VmHWM {self.hwm / 1024:.1f} MiB, {self.descriptors} open "
                f"descriptors, {self.threads} threads")


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime and stime


def wait_until_idle(session, quiet=0.06):
    """Waits until the editor has used no processor time for `quiet` seconds: it has handled what
    was sent. Bounded like every wait."""
    pid = session.editor.pid
    state = {"ticks": cpu_ticks(pid), "since": time.monotonic()}

    def idle():
        if session.editor.poll() is not None:
            raise Failure(f"the editor ended (status {session.editor.returncode}):\n{session.stderr()}")
        ticks = cpu_ticks(pid)
        if ticks != state["ticks"]:
            state.update(ticks=ticks, since=time.monotonic())
        return time.monotonic() - state["since"] >= quiet

    wait_until("the editor to catch up", idle, interval=0.02)


class Storm:
    """Sends drags and resizes in a fixed pseudo-random order."""

    def __init__(self, session, client, events, resizes):
        self.session, self.client = session, client
        self.events, self.resizes = events, resizes
        self.random = random.Random(13)
        self.size = (CLIENT_WIDTH, CLIENT_HEIGHT)
        self.sent = 0

    def send(self, count):
        """count pointer events: press, one-pixel moves along a random line, release."""
        mapw = self.session.map_window
        left, top, _, _ = self.session.geometry(mapw)
        width, height = self.size
        while count > 0:
            x, y = self.random.randrange(width), self.random.randrange(height)
            self.client.move(left + x, top + y)
            self.client.button(down=True)
            steps = min(count - 2, self.random.randrange(20, 400))
            dx, dy = self.random.choice([(1, 0), (0, 1), (-1, 0), (0, -1), (1, 1)])
            for _ in range(max(steps, 0)):
                x, y = min(max(x + dx, 0), width - 1), min(max(y + dy, 0), height - 1)
                self.client.move(left + x, top + y)
                self.sent += 1
                if self.sent % BATCH == 0:
                    self.client.sync()
                    wait_until_idle(self.session)
            self.client.button(down=False)
            count -= max(steps, 0) + 3  # the move to the start, the press and the release

    def resize(self):
        self.size = (self.random.randint(SMALLEST, LARGEST), self.random.randint(SMALLEST, LARGEST))
        self.client.resize(self.session.map_window, *self.size)
        self.client.sync()

    def run(self):
        per_resize = self.events // max(self.resizes, 1)
        for _ in range(self.resizes):
            self.send(per_resize)
            self.resize()
            wait_until_idle(self.session)
        self.send(self.events - per_resize * self.resizes)
        # The same last two sizes every time, so that what is measured after one run and after
        # another meet the memory in the same state.
        for self.size in ((LARGEST, LARGEST), (CLIENT_WIDTH, CLIENT_HEIGHT)):
            self.client.resize(self.session.map_window, *self.size)
            self.client.sync()
            wait_until_idle(self.session)


def soak(executable, events, resizes, max_rss_growth_mib=None):
    with Session(executable, PATTERN) as session:
        session.arrange()
        session.expect_view(pattern_map())
        session.choose_tile(7)
        session.move_window(session.palette_window, 3000, 0)  # off the screen, out of the drags' way
        with XClient(session.display) as client:
            # One short round first: what the first drags and resizes allocate for good (the
            # toolkit's caches, say) is no growth.
            Storm(session, client, min(events, 2000), min(resizes, 20)).run()
            before = Figures.settled(session.editor.pid)
            started = time.monotonic()
            Storm(session, client, events, resizes).run()
            seconds = time.monotonic() - started
            after = Figures.settled(session.editor.pid)
        print(f"before: {before}\nafter: {after}")
        print(f"{events} pointer events and {resizes} resizes in {seconds:.1f} s", flush=True)
        if max_rss_growth_mib is not None:
            growth = (after.rss - before.rss) / 1024
            if growth > max_rss_growth_mib:
                raise Failure(f"resident memory grew by {growth:.1f} MiB (at most {max_rss_growth_mib} allowed)")
            if after.unexplained_descriptors() > before.unexplained_descriptors():
                raise Failure(f"open descriptors grew from {before.descriptors} to {after.descriptors} "
                              f"with {before.threads} and {after.threads} threads")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("editor")
    parser.add_argument("--events", type=int, default=100_000)
    parser.add_argument("--resizes", type=int, default=1_000)
    parser.add_argument("--max-rss-growth-mib", type=float)
    options = parser.parse_args(argv)
    try:
        soak(options.editor, options.events, options.resizes, options.max_rss_growth_mib)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("passed" if options.max_rss_growth_mib is not None else "done")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
